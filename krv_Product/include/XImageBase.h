// Base of the picture-file format handlers: turns a picture of the imaging
// kit into a KrvImage's description and pixel words, and back in the
// handlers. Kit rows count from the bottom, KrvImage rows from the top.
#ifndef X_IMAGE_BASE_H
#define X_IMAGE_BASE_H

#include <cstdint>
#include <string>

#include "KrvImageInfo.h"
#include "RgbQuad.h"

class KitImage;
class KrvImage;

class XImageBase {
 public:
  virtual ~XImageBase() = default;

  // File into description and pixel matrix.
  virtual bool ParseImage(const std::string& file, KrvImage* image);
  // Decodes file into kit; *format := the handler's format index in any case.
  virtual bool Load(const std::string& file, KitImage* kit, uint32_t* format) = 0;
  // Writes info's pixels; *written := file (keep_Name) or a numbered free name.
  virtual bool Save(KrvImageInfo info, const std::string& file, std::string* written, bool keep_Name) = 0;
  // File into description only.
  virtual bool ParseImageInfo(const std::string& file, KrvImage* image);

  // Row matrices: height row pointers, each to width words.
  static void FreeRows(uint32_t*** rows, uint32_t height);
  // Only when there is no matrix yet; the words are not cleared.
  static bool AllocRows(uint32_t*** rows, uint32_t width, uint32_t height);
  static bool ClearImage(uint32_t*** rows, uint32_t width, uint32_t height, uint32_t value);

  static bool GetImageInfo(const KitImage& kit, KrvImage* image);
  static bool GetImagePixels(const KitImage& kit, KrvImage* image);

  // Pixel word <-> colour record for 15, 16, 24 and 32 bits per pixel (17 to
  // 23 read as 15, 25 to 31 as 24); false, and nothing written, otherwise.
  static bool PixToRgbQuad(uint32_t word, RgbQuad* colour, uint32_t bpp);
  static bool RgbQuadToPix(const RgbQuad& colour, uint32_t* word, uint32_t bpp);

 private:
  bool decode(const std::string& file, KrvImage* image, KitImage& kit);
};

#endif
