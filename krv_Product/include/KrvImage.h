// One picture in memory: a KrvImageInfo whose matrix holds height rows of
// width 32-bit pixel words, row 0 at the top. A word is a gray level, or red,
// green, blue and alpha from the least significant byte (15 and 16 bits per
// pixel: five bits per colour). Indexed pictures are held as the RGB words of
// their palette colours.
//
// Failures are reported with "ERROR - " lines on the console and in the log
// and give false (or an empty name); nothing stops the simulation.
#ifndef KRV_IMAGE_H
#define KRV_IMAGE_H

#include <cstdint>
#include <memory>
#include <string>

#include "KrvBitVec.h"
#include "KrvImageCursor.h"
#include "KrvImageInfo.h"
#include "RgbQuad.h"

class XImageFormats;

class KrvImage : public KrvImageInfo {
 public:
  // The pixel count is a 32-bit number: no picture holds more pixels.
  static constexpr uint64_t max_Pixels = 0xFFFFFFFFu;
  // The most pixels a picture file may declare to be loaded: a file over it
  // is refused from its header ("ERROR - Parse Image - ... over the bound"),
  // before any picture memory is taken. 64 Mi pixels (8192 x 8192) by
  // default; a bench that loads larger pictures raises it, up to max_Pixels,
  // before loading them. It bounds loading only, never Create.
  static constexpr uint64_t default_Pixel_Limit = uint64_t(1) << 26;
  static void SetPixelLimit(uint64_t pixels);
  static uint64_t GetPixelLimit();

  // Position classes of GetPixPosition.
  enum : uint32_t {
    pos_None = 0,
    pos_First = 1,
    pos_Last = 2,
    pos_Line_Start = 3,
    pos_Line_End = 4,
    pos_Inside = 5
  };

  KrvImage();
  ~KrvImage();
  KrvImage(const KrvImage&) = delete;
  KrvImage& operator=(const KrvImage&) = delete;

  // A picture of every word 0, named "TEMP", cursors at (0, 0) step 1. A
  // side of 0 gives a picture without pixels whose matrix has no words. More
  // than max_Pixels pixels, or a matrix that cannot be allocated, is refused:
  // the picture is left empty (0 x 0, no matrix) and the result is false.
  bool Create(uint32_t width, uint32_t height, uint32_t format, uint32_t bit_Depth, uint32_t bpp,
              uint32_t color_Type, uint8_t alpha_Flag);
  bool CreateTransposed(uint32_t height, uint32_t width, uint32_t format, uint32_t bit_Depth, uint32_t bpp,
                        uint32_t color_Type, uint8_t alpha_Flag) {
    return Create(width, height, format, bit_Depth, bpp, color_Type, alpha_Flag);
  }

  uint32_t GetFormat() const { return format; }
  uint32_t GetColorType() const { return color_Type; }
  uint32_t GetWidth() const { return width; }
  uint32_t GetHeight() const { return height; }
  uint32_t GetBpp() const { return bpp; }
  uint32_t GetBitDepth() const { return bit_Depth; }
  uint32_t GetPixCount() const { return width * height; }
  bool HasMatrix() const { return rows != nullptr; }

  // Width and height are kept.
  void FreeMatrix();
  // Only when there is no matrix yet: a zeroed one of the current size.
  bool AllocMatrix();

  // Pixels by column x and row y from the top.
  bool GetPix(uint32_t x, uint32_t y, uint32_t& value) const;
  bool SetPix(uint32_t x, uint32_t y, uint32_t value);
  uint32_t GetPixPosition(uint32_t x, uint32_t y) const;
  bool GetPixRgb(uint32_t x, uint32_t y, RgbQuad& colour) const;
  bool PixToRgb(uint32_t word, RgbQuad& colour) const;

  // Cursors walk row by row, step pixels at a time.
  bool SetReadCursor(uint32_t x, uint32_t y, uint32_t step);
  bool SetWriteCursor(uint32_t x, uint32_t y, uint32_t step);
  // The position class of the pixel read; 0 past the last row or on failure.
  uint32_t ReadNext(uint32_t& value);
  bool ReadNext(KrvImageCursor& cursor);
  // The position class of the position written.
  uint32_t WriteNext(uint32_t value);
  bool WriteNext(uint32_t value, KrvImageCursor& cursor);

  // Whole-picture operations.
  bool Fill(uint32_t value);
  bool ReplaceColor(uint32_t old_Value, uint32_t new_Value);
  bool FlipImage();    // top row to bottom
  bool MirrorImage();  // left column to right
  bool Rotate90(bool clockwise);
  // The rectangle between the corners (both included, clipped to the
  // picture) into out, as a 24-bit RGB picture of the same words.
  bool Crop(uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2, KrvImage& out) const;
  // The larger corner is excluded.
  bool FillRect(uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2, uint32_t value);
  // Per colour byte, saturated, over the area both pictures cover.
  KrvImage& operator+=(const KrvImage& other);
  KrvImage& operator-=(const KrvImage& other);
  bool operator==(const KrvImage& other) const;

  // Loads both files and counts the differing pixels; a non-empty diff_File
  // receives the difference picture under a numbered name.
  static bool CompareImageFiles(const std::string& file1, uint32_t format1, const std::string& file2,
                                uint32_t format2, const std::string& diff_File, uint32_t& diff_Count,
                                bool& load_Failed);
  static bool CompareImageFiles(const std::string& file1, uint32_t format1, const std::string& file2,
                                uint32_t format2, uint32_t& diff_Count);

  bool PrintPixel(uint32_t x, uint32_t y) const;
  bool PrintImage() const;
  bool PrintMatrixNotFound() const;

  // Files, through the picture's format handlers. The content follows the
  // format index, whatever the file name's extension.
  bool LoadImage(const std::string& file, uint32_t format);
  bool LoadImageInfo(const std::string& file, uint32_t format);
  // Writes exactly the picture's name.
  bool SaveImage() const;
  // Writes the first free numbered name made from file (pic.bmp: pic0.bmp,
  // pic1.bmp, ...) and returns it; "" when nothing was written.
  std::string SaveImage(const std::string& file) const;
  // Takes the format index, colour type and bit depth first.
  std::string SaveImage(uint32_t format, const std::string& file, uint32_t color_Type, uint32_t bit_Depth);

  // Bit vectors: pixels row by row from the top-left, each in n bits, the
  // first pixel in the lowest bits. n is the bit depth unless noted.
  bool GetImageVector(KrvBitVec& v) const;
  bool SetImageVector(const KrvBitVec& v);
  // Interlaced fields: even rows 0, 2, 4 ... (half the height rounded up),
  // odd rows 1, 3, 5 ...; operations taking both take the odd one first.
  bool GetInterlacedEvenHeight(uint32_t& h) const;
  uint32_t GetInterlacedEvenHeight() const;
  bool GetInterlacedOddHeight(uint32_t& h) const;
  uint32_t GetInterlacedOddHeight() const;
  bool GetInterlacedEvenVector(KrvBitVec& v) const;
  bool GetInterlacedOddVector(KrvBitVec& v) const;
  bool GetInterlacedVectors(KrvBitVec& odd, KrvBitVec& even) const;
  bool GetInterlacedImages(KrvImage& odd, KrvImage& even) const;
  bool SetInterlacedImages(const KrvImage& odd, const KrvImage& even);
  // Row y packed with the bits per pixel.
  bool GetLineVector(uint32_t y, KrvBitVec& v) const;
  KrvBitVec& GetLineVector(uint32_t y);
  // The rectangle of Crop packed with 24 bits per pixel.
  KrvBitVec& GetCropVector(uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2);

 private:
  struct Cursor {
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t step = 1;
  };
  enum class Field { all, even, odd };

  static std::string size_Refused(uint64_t w, uint64_t h);
  void describe(uint32_t w, uint32_t h, uint32_t fmt, uint32_t depth, uint32_t bits, uint32_t type, uint8_t alpha);
  void advance(Cursor& cursor) const;
  bool set_Cursor(Cursor& cursor, uint32_t x, uint32_t y, uint32_t step) const;
  KrvImage& combine(const KrvImage& other, bool add);
  // Description, cursors and matrix of other; take_Pixels leaves other without matrix.
  void take_Pixels(KrvImage& other);
  void copy_Pixels(const KrvImage& other);
  bool pack_Check(const char* method, uint32_t bits_Per_Pixel, uint64_t bits, KrvBitVec& v) const;
  bool pack_Field(Field field, KrvBitVec& v, const char* method, const std::string& read_Error) const;
  bool fill_Fields(KrvImage& odd, KrvImage& even) const;
  bool merge_Fields(const KrvImage& odd, const KrvImage& even);

  std::unique_ptr<XImageFormats> formats;
  Cursor read_Cursor;
  Cursor write_Cursor;
  KrvBitVec line_Vector;
};

#endif
