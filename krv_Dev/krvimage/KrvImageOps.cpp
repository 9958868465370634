// Whole-picture operations of KrvImage.
#include <algorithm>
#include <cstdlib>

#include "KrvImage.h"
#include "KrvImageReport.h"
#include "XImageBase.h"

bool KrvImage::Fill(uint32_t value) {
  if (!rows) return PrintMatrixNotFound();
  for (uint32_t y = 0; y < height; ++y) std::fill(rows[y], rows[y] + width, value);
  return true;
}

bool KrvImage::ReplaceColor(uint32_t old_Value, uint32_t new_Value) {
  if (!rows) return PrintMatrixNotFound();
  for (uint32_t y = 0; y < height; ++y) std::replace(rows[y], rows[y] + width, old_Value, new_Value);
  return true;
}

// Example: height 5 swaps rows 0 and 4, then rows 1 and 3; the middle row stays where it is.
bool KrvImage::FlipImage() {
  if (!rows) return PrintMatrixNotFound();
  // Row contents move, not row pointers: the first row pointer owns the words.
  for (uint32_t y = 0; y < height / 2; ++y) std::swap_ranges(rows[y], rows[y] + width, rows[height - 1 - y]);
  return true;
}

bool KrvImage::MirrorImage() {
  if (!rows) return PrintMatrixNotFound();
  for (uint32_t y = 0; y < height; ++y) std::reverse(rows[y], rows[y] + width);
  return true;
}

// The new matrix has the old height as its width and the old width as its height. Clockwise,
// turned[r][c] takes the old pixel at row height-1-c, column r, so the old bottom-left pixel
// becomes the new top-left. If allocation fails, the picture is left unchanged.
bool KrvImage::Rotate90(bool clockwise) {
  if (!rows) return PrintMatrixNotFound();
  uint32_t** turned = nullptr;
  if (!XImageBase::AllocRows(&turned, height, width)) return false;
  for (uint32_t r = 0; r < width; ++r) {
    for (uint32_t c = 0; c < height; ++c) {
      turned[r][c] = clockwise ? rows[height - 1 - c][r] : rows[c][width - 1 - r];
    }
  }
  // The old matrix is freed before the sizes are swapped, because FreeMatrix frees as many rows as
  // the old height.
  FreeMatrix();
  rows = turned;
  std::swap(width, height);
  // Swapping the cursor coordinates keeps each cursor inside the turned picture.
  std::swap(read_Cursor.x, read_Cursor.y);
  std::swap(write_Cursor.x, write_Cursor.y);
  return true;
}

// The corners may come in any order and are inclusive. They are clamped to the picture: in a 10x10
// picture, (8,2)-(15,4) gives 2x3. The output is always described as 24-bit RGB BMP, but the words
// are copied unchanged.
bool KrvImage::Crop(uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2, KrvImage& out) const {
  if (!rows) return false;
  // Cropping into this picture goes through a temporary, because out.Create would replace the
  // matrix that is being read.
  if (&out == this) {
    KrvImage part;
    if (!Crop(x1, y1, x2, y2, part)) return false;
    out.take_Pixels(part);
    return true;
  }
  uint32_t x_Min = std::min(x1, x2), y_Min = std::min(y1, y2);
  if (x_Min >= width || y_Min >= height) return false;
  uint32_t x_Max = std::min(std::max(x1, x2), width - 1), y_Max = std::min(std::max(y1, y2), height - 1);
  if (!out.Create(x_Max - x_Min + 1, y_Max - y_Min + 1, format_Bmp, 24, 24, color_Rgb, 0)) return false;
  for (uint32_t y = y_Min; y <= y_Max; ++y) {
    std::copy(rows[y] + x_Min, rows[y] + x_Max + 1, out.rows[y - y_Min]);
  }
  return true;
}

// Unlike Crop, the larger corner is excluded: (1,1)-(3,3) fills 2x2, and equal corners fill
// nothing. The first pixel that SetPix rejects stops the fill, and the pixels already set stay
// set.
bool KrvImage::FillRect(uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2, uint32_t value) {
  uint32_t x_Min = std::min(x1, x2), x_Max = std::max(x1, x2);
  uint32_t y_Min = std::min(y1, y2), y_Max = std::max(y1, y2);
  for (uint32_t y = y_Min; y < y_Max; ++y) {
    for (uint32_t x = x_Min; x < x_Max; ++x) {
      if (!SetPix(x, y, value)) return false;
    }
  }
  return true;
}

// Only the overlapping area is combined. Each channel saturates: 200+100 gives 255, and 50-80
// gives 0. A failed conversion stops the pass with the earlier pixels already changed.
KrvImage& KrvImage::combine(const KrvImage& other, bool add) {
  if (!rows || !other.rows) return *this;
  const uint32_t h = std::min(height, other.height), w = std::min(width, other.width);
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      RgbQuad a, b;
      if (!GetPixRgb(x, y, a) || !other.GetPixRgb(x, y, b)) return *this;
      auto mix = [add](uint8_t p, uint8_t q) { return uint8_t(add ? std::min(p + q, 255) : std::max(p - q, 0)); };
      RgbQuad sum{mix(a.blue, b.blue), mix(a.green, b.green), mix(a.red, b.red), mix(a.reserved, b.reserved)};
      uint32_t word;
      if (!XImageBase::RgbQuadToPix(sum, &word, bpp) || !SetPix(x, y, word)) return *this;
    }
  }
  return *this;
}

KrvImage& KrvImage::operator+=(const KrvImage& other) { return combine(other, true); }

KrvImage& KrvImage::operator-=(const KrvImage& other) { return combine(other, false); }

// Raw words are compared, so pictures whose formats differ can still be equal.
bool KrvImage::operator==(const KrvImage& other) const {
  if (width != other.width || height != other.height) return false;
  // Without a matrix, pictures are equal only to pictures of the same size without one.
  if (!rows) return !other.rows;
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      uint32_t word;
      if (!other.GetPix(x, y, word) || word != rows[y][x]) return false;
    }
  }
  return true;
}

namespace {

// A word of a bit width without a colour layout is read as 24-bit RGB.
RgbQuad colour_Of(uint32_t word, uint32_t bpp) {
  RgbQuad c;
  if (!XImageBase::PixToRgbQuad(word, &c, bpp)) XImageBase::PixToRgbQuad(word, &c, 24);
  return c;
}

}  // namespace

// The diff picture takes the larger width and the larger height; 4x2 against 3x3 gives 4x3. Equal
// pixels stay 0. A different pair stores the absolute red, green and blue differences in bits 0-7,
// 8-15 and 16-23. A pixel present in only one picture is copied raw. A pixel in neither picture,
// such as (3,2) here, stays 0 and is not counted.
bool KrvImage::CompareImageFiles(const std::string& file1, uint32_t format1, const std::string& file2,
                                 uint32_t format2, const std::string& diff_File, uint32_t& diff_Count,
                                 bool& load_Failed) {
  diff_Count = 0;
  KrvImage a, b;
  if (!a.LoadImage(file1, format1) || !b.LoadImage(file2, format2)) {
    // load_Failed is only ever set here, never cleared, so the caller must start it at false.
    load_Failed = true;
    return false;
  }
  KrvImage diff;
  diff.Create(std::max(a.width, b.width), std::max(a.height, b.height), format_Bmp, 24, 24, color_Rgb, 0);
  for (uint32_t y = 0; y < diff.height; ++y) {
    for (uint32_t x = 0; x < diff.width; ++x) {
      bool in_A = x < a.width && y < a.height, in_B = x < b.width && y < b.height;
      uint32_t& out = diff.rows[y][x];
      if (in_A && in_B) {
        uint32_t wa = a.rows[y][x], wb = b.rows[y][x];
        if (wa == wb) continue;
        RgbQuad ca = colour_Of(wa, a.bpp), cb = colour_Of(wb, b.bpp);
        // The channels are promoted to int, so red 50 against 200 gives 150, not a wrapped byte.
        out = uint32_t(std::abs(ca.red - cb.red)) | uint32_t(std::abs(ca.green - cb.green)) << 8 |
              uint32_t(std::abs(ca.blue - cb.blue)) << 16;
        ++diff_Count;
      } else if (in_A || in_B) {
        out = in_A ? a.rows[y][x] : b.rows[y][x];
        ++diff_Count;
      }
    }
  }
  if (!diff_File.empty()) diff.SaveImage(diff_File);
  return true;
}

// Returns false only when a file fails to load; no diff file is written.
bool KrvImage::CompareImageFiles(const std::string& file1, uint32_t format1, const std::string& file2,
                                 uint32_t format2, uint32_t& diff_Count) {
  bool load_Failed = false;
  return CompareImageFiles(file1, format1, file2, format2, "", diff_Count, load_Failed);
}
