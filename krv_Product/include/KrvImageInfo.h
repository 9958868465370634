// The description of a picture: name, size, pixel layout, file format and
// the pixel matrix. A copy shares the matrix of its source; the KrvImage that
// made the matrix owns it.
#ifndef KRV_IMAGE_INFO_H
#define KRV_IMAGE_INFO_H

#include <cstdint>
#include <string>

struct KrvImageInfo {
  // Colour types.
  enum : uint32_t { color_Gray = 0, color_Indexed = 1, color_Rgb = 2, color_Rgb_Alpha = 4 };
  // Format indexes: 2 is unused, 4 and 5 are both JPEG 2000.
  enum : uint32_t { format_Bmp = 0, format_Jpeg = 1, format_Gif = 3, format_J2k = 4, format_Jp2 = 5 };

  std::string name = "TEMP";
  uint32_t width = 0;
  uint32_t height = 0;
  // Width of the colour value in each pixel word; chooses the word layout.
  uint32_t bpp = 24;
  // Bits per pixel in the file, and in packed bit vectors.
  uint32_t bit_Depth = 24;
  uint8_t alpha_Flag = 0;
  uint32_t color_Type = color_Rgb;
  // height row pointers, each to width words; row 0 is the top row.
  uint32_t** rows = nullptr;
  uint32_t format = format_Bmp;
};

#endif
