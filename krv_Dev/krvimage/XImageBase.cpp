/*
 * Reads a picture file through the imaging kit into a KrvImage. decode checks and loads the file,
 * GetImageInfo copies the size, depth and colour type, and GetImagePixels fills a matrix of 32-bit
 * words. The matrix is a table of row pointers over one contiguous block, made by AllocRows and
 * released by FreeRows, and it holds the rows in the reverse order of the kit. ParseImage reuses
 * the matrix when the new picture has the same size and frees it otherwise, while ParseImageInfo
 * only drops a matrix whose size no longer matches. PixToRgbQuad and RgbQuadToPix convert between
 * words and colours at 15, 16, 24 and 32 bits.
 */
#include "XImageBase.h"

#include "KrvFileIo.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "KitImage.h"
#include "KrvImage.h"
#include "KrvImageReport.h"

namespace {

RgbQuad to_Quad(const KitRgba& c) { return RgbQuad{c.blue, c.green, c.red, c.alpha}; }

// The kit names the file first; the report line names it already.
std::string kit_Reason(const KitImage& kit, const std::string& file) {
  const std::string& text = kit.last_Error();
  const std::string head = file + ": ";
  // Strips a leading "file: " from the kit's text, so for a.bmp the text "a.bmp: bad header"
  // becomes "bad header"; text without that head is kept whole.
  return text.compare(0, head.size(), head) == 0 ? text.substr(head.size()) : text;
}

}  // namespace

bool XImageBase::decode(const std::string& file, KrvImage* image, KitImage& kit) {
  // Opened without blocking and only when regular: a FIFO would stall the run.
  KrvFileResult opened;
  std::FILE* f = krv_Open_Regular_File(file, opened);
  if (!f) {
    KrvImageReport::line("ERROR - Parse Image - File:" + file +
                         (opened.missing() ? " not found: " : " cannot be decoded: ") + opened.describe(file) +
                         ", on time-" + KrvImageReport::time());
    return false;
  }
  // The file is only probed here and closed at once; Load opens it again by name.
  std::fclose(f);
  // The name is set before loading, so a failed load still leaves it on the image.
  image->name = file;
  if (!Load(file, &kit, &image->format)) {
    // A handler refuses an empty file before the kit sees it, so no kit text.
    std::string reason = kit.last_Error().empty() ? "empty file" : kit_Reason(kit, file);
    if (kit.OverPixelLimit()) reason += "; KrvImage::SetPixelLimit raises the bound";
    KrvImageReport::line("ERROR - Parse Image - File:" + file + " cannot be decoded: " + reason + ", on time-" +
                         KrvImageReport::time());
    return false;
  }
  return true;
}

bool XImageBase::ParseImage(const std::string& file, KrvImage* image) {
  KitImage kit;
  if (!decode(file, image, kit)) return false;
  // At the same size the old matrix is zeroed and kept; at any other size it is freed, so that
  // AllocRows can make one of the new size.
  if (image->rows) {
    if (kit.GetWidth() == image->width && kit.GetHeight() == image->height) {
      ClearImage(&image->rows, image->width, image->height, 0);
    } else {
      FreeRows(&image->rows, image->height);
    }
  }
  GetImageInfo(kit, image);
  // AllocRows refuses a kept matrix and changes nothing; if allocation fails the rows stay null
  // and GetImagePixels returns false.
  AllocRows(&image->rows, image->width, image->height);
  return GetImagePixels(kit, image);
}

bool XImageBase::ParseImageInfo(const std::string& file, KrvImage* image) {
  KitImage kit;
  if (!decode(file, image, kit)) return false;
  // The matrix keeps its old size: only a load may change both together.
  if (image->rows && (kit.GetWidth() != image->width || kit.GetHeight() != image->height)) {
    FreeRows(&image->rows, image->height);
  }
  return GetImageInfo(kit, image);
}

void XImageBase::FreeRows(uint32_t*** rows, uint32_t /*height*/) {
  // The height is not needed, since all rows share one block.
  if (!*rows) return;
  // The words of all rows are one block that the first row points to.
  delete[](*rows)[0];
  delete[] * rows;
  *rows = nullptr;
}

bool XImageBase::AllocRows(uint32_t*** rows, uint32_t width, uint32_t height) {
  // Refuses a matrix that already exists or more than max_Pixels words; the 64-bit product stops
  // 70000x70000, which wraps in 32 bits, from passing the check.
  if (*rows || uint64_t(width) * height > KrvImage::max_Pixels) return false;
  uint32_t* words = new (std::nothrow) uint32_t[size_t(width) * height];
  // The first row pointer holds the block even when there are no rows, so a
  // picture without pixels still has a matrix that FreeRows can release.
  uint32_t** list = words ? new (std::nothrow) uint32_t*[std::max(height, 1u)] : nullptr;
  if (!list) {
    delete[] words;
    KrvImageReport::line("ERROR - XImageBase::AllocRows - No memory for " + std::to_string(width) + "x" +
                         std::to_string(height) + " pixels, on time-" + KrvImageReport::time());
    return false;
  }
  list[0] = words;
  // Row y starts y*width words into the block, so with width 4, row 2 starts at words+8.
  for (uint32_t y = 1; y < height; ++y) list[y] = words + size_t(y) * width;
  *rows = list;
  return true;
}

bool XImageBase::ClearImage(uint32_t*** rows, uint32_t width, uint32_t height, uint32_t value) {
  if (!*rows) {
    KrvImageReport::line("WARNING - XImageBase::ClearImage while mem doesn't exist, on time-" +
                         KrvImageReport::time());
    return false;
  }
  for (uint32_t y = 0; y < height; ++y) std::fill((*rows)[y], (*rows)[y] + width, value);
  return true;
}

bool XImageBase::GetImageInfo(const KitImage& kit, KrvImage* image) {
  image->height = kit.GetHeight();
  image->width = kit.GetWidth();
  image->bit_Depth = kit.GetBpp();
  if (kit.IsGrayScale()) {
    image->color_Type = KrvImageInfo::color_Gray;
    image->alpha_Flag = 0;  // a gray kit picture has no alpha channel
    return true;
  }
  image->color_Type = kit.GetColorType();
  image->alpha_Flag = kit.AlphaIsValid() ? 1 : 0;
  // A picture with alpha keeps the kit's 24 colour bits: words and packed
  // vectors carry red, green and blue only.
  image->bpp = image->color_Type == KrvImageInfo::color_Indexed ? 24 : image->bit_Depth;
  return true;
}

bool XImageBase::GetImagePixels(const KitImage& kit, KrvImage* image) {
  if (!image->rows) return false;
  const uint32_t type = image->color_Type, bpp = image->bpp;
  uint32_t probe;
  // Packing an empty colour only tests whether bpp is 15, 16, 24 or 32, before any pixel is
  // touched.
  if ((type == KrvImageInfo::color_Rgb || type == KrvImageInfo::color_Rgb_Alpha) &&
      !RgbQuadToPix(RgbQuad{}, &probe, bpp)) {
    KrvImageReport::line("ERROR - XImageBase::GetImagePixels - RGB Color when color depth=" + std::to_string(bpp) +
                         ", on time-" + KrvImageReport::time());
    return false;
  }
  if (type != KrvImageInfo::color_Gray && type != KrvImageInfo::color_Indexed && type != KrvImageInfo::color_Rgb &&
      type != KrvImageInfo::color_Rgb_Alpha) {
    KrvImageReport::line("ERROR - XImageBase::GetImagePixels - Unknown color type=" + std::to_string(type) +
                         ", on time-" + KrvImageReport::time());
    return false;
  }
  const uint32_t w = image->width, h = image->height;
  for (uint32_t i = 0; i < h; ++i) {
    // Kit row i lands in matrix row h-1-i, so with h=3, kit row 0 fills rows[2].
    uint32_t* row = image->rows[h - 1 - i];
    for (uint32_t x = 0; x < w; ++x) {
      if (type == KrvImageInfo::color_Gray) {
        row[x] = kit.GetPixelGray(x, i);
      } else if (type == KrvImageInfo::color_Indexed) {
        // Palette colours are packed without alpha at 24 bits, matching the bpp GetImageInfo set.
        RgbQuadToPix(to_Quad(kit.GetPixelColor(x, i, false)), &row[x], 24);
      } else {
        RgbQuadToPix(to_Quad(kit.GetPixelColor(x, i, true)), &row[x], bpp);
      }
    }
  }
  return true;
}

bool XImageBase::PixToRgbQuad(uint32_t word, RgbQuad* colour, uint32_t bpp) {
  // Only 15 to 32 bits are read: 24 and above take a byte per channel, and lower depths take five
  // bits each.
  if (bpp < 15 || bpp > 32) return false;
  if (bpp >= 24) {
    // At 24 bits, word 0x00FF8040 gives red 0x40, green 0x80 and blue 0xFF.
    colour->red = uint8_t(word);
    colour->green = uint8_t(word >> 8);
    colour->blue = uint8_t(word >> 16);
    colour->reserved = bpp == 32 ? uint8_t(word >> 24) : 0;
  } else {
    colour->red = word & 0x1F;
    colour->green = (word >> 5) & 0x1F;
    colour->blue = (word >> 10) & 0x1F;
    // The 16-bit form keeps one alpha bit at bit 15; the 15-bit form has none.
    colour->reserved = bpp == 16 ? (word >> 15) & 1 : 0;
  }
  return true;
}

bool XImageBase::RgbQuadToPix(const RgbQuad& colour, uint32_t* word, uint32_t bpp) {
  const uint32_t r = colour.red, g = colour.green, b = colour.blue, a = colour.reserved;
  switch (bpp) {
    case 24:
      *word = r | g << 8 | b << 16;
      return true;
    case 32:
      *word = r | g << 8 | b << 16 | a << 24;
      return true;
    case 15:
      *word = r | g << 5 | b << 10;
      return true;
    case 16:
      *word = r | g << 5 | b << 10 | a << 15;
      return true;
    // Any other depth returns false and leaves the word untouched.
    default:
      return false;
  }
}
