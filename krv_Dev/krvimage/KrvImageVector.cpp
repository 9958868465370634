// KrvImage and bit vectors: packing, unpacking and the interlaced fields.
#include <algorithm>
#include <cstring>

#include "KrvImage.h"
#include "KrvImageReport.h"
#include "XImageBase.h"

namespace {

// count (1 to 32) bits of v from bit lo; bits past the width read 0.
uint32_t read_Bits(const KrvBitVec& v, uint32_t lo, uint32_t count) {
  // Precondition: lo lies inside the vector's words. The next word is joined above the first, so a
  // field that spans two words reads whole. With lo 30 and count 4, the field is bits 30-31 of
  // word 0 followed by bits 0-1 of word 1. The case count == 32 avoids 1u << 32.
  const uint32_t* words = v.GetWords();
  const uint32_t index = lo / 32;
  uint64_t bits = words[index];
  if (index + 1 < v.GetWordCount()) bits |= uint64_t(words[index + 1]) << 32;
  bits >>= lo % 32;
  return count == 32 ? uint32_t(bits) : uint32_t(bits) & ((1u << count) - 1);
}

}  // namespace

// ---- helpers --------------------------------------------------------------

void KrvImage::take_Pixels(KrvImage& other) {
  if (&other == this) return;
  FreeMatrix();
  // The base copy brings other's row pointer along, so this picture now owns the matrix.
  // other.rows is then cleared so that the matrix is not freed twice; other keeps its size fields.
  static_cast<KrvImageInfo&>(*this) = other;
  read_Cursor = other.read_Cursor;
  write_Cursor = other.write_Cursor;
  other.rows = nullptr;
}

void KrvImage::copy_Pixels(const KrvImage& other) {
  FreeMatrix();
  // The base copy also copies other's row pointer, so it is cleared before AllocMatrix, which lets
  // the two pictures never share a matrix. If allocation fails, this picture keeps other's size
  // but no matrix.
  static_cast<KrvImageInfo&>(*this) = other;
  rows = nullptr;
  read_Cursor = other.read_Cursor;
  write_Cursor = other.write_Cursor;
  if (other.rows && AllocMatrix()) {
    for (uint32_t y = 0; y < height; ++y) std::copy(other.rows[y], other.rows[y] + width, rows[y]);
  }
}

// The total bit count arrives as a 64-bit value and is checked against 32 bits before the resize.
// The resize is confirmed by reading the size back.
bool KrvImage::pack_Check(const char* method, uint32_t bits_Per_Pixel, uint64_t bits, KrvBitVec& v) const {
  if (bits_Per_Pixel == 0 || bits_Per_Pixel > 32) {
    KrvImageReport::error(method, "Pixel size of " + std::to_string(bits_Per_Pixel) + " bits is not 1 to 32");
    return false;
  }
  if (bits > UINT32_MAX) {
    KrvImageReport::error(method, std::to_string(bits) + " bits do not fit in a bit vector");
    return false;
  }
  v.Resize(uint32_t(bits));
  if (v.GetSize() != bits) {
    KrvImageReport::error(method, "Vector of " + std::to_string(v.GetSize()) + " bits cannot be resized to " +
                                      std::to_string(bits) + " bits");
    return false;
  }
  return true;
}

bool KrvImage::pack_Field(Field field, KrvBitVec& v, const char* method, const std::string& read_Error) const {
  if (!rows) return PrintMatrixNotFound();
  // The even field is rows 0, 2, 4 and so on, and the odd field is rows 1, 3 and so on. For height
  // 5 the even field has 3 rows and the odd field has 2.
  const uint32_t count = field == Field::all ? height : field == Field::even ? height - height / 2 : height / 2;
  const uint32_t n = bit_Depth;
  // Pixels are packed at bit_Depth bits each, in row-major order, with the first pixel at bit 0.
  if (!pack_Check(method, n, uint64_t(count) * width * n, v)) return false;
  uint32_t position = 0;
  for (uint32_t r = 0; r < count; ++r) {
    const uint32_t y = field == Field::all ? r : field == Field::even ? 2 * r : 2 * r + 1;
    for (uint32_t x = 0; x < width; ++x) {
      uint32_t word;
      if (!GetPix(x, y, word)) {
        KrvImageReport::out_Of_Bound(read_Error, x, y, width, height);
        return false;
      }
      v.SetRange(position, position + n - 1, word);
      position += n;
    }
  }
  return true;
}

// ---- whole picture --------------------------------------------------------

bool KrvImage::GetImageVector(KrvBitVec& v) const {
  return pack_Field(Field::all, v, "GetImageVector",
                    "ERROR - KrvImage::GetImageVector - Getting pixel out of bound:\n");
}

// The depth is checked before the matrix. Writing restarts at (0,0) with step 1, and the vector is
// cut into bit_Depth-bit chunks; a vector of 20 bits at depth 8 gives chunks of 8, 8 and 4 bits. A
// shorter vector leaves the remaining pixels unchanged.
bool KrvImage::SetImageVector(const KrvBitVec& v) {
  const uint32_t n = bit_Depth;
  if (n == 0 || n > 32) {
    KrvImageReport::error("SetImageVector", "Pixel size of " + std::to_string(n) + " bits is not 1 to 32");
    return false;
  }
  // No matrix takes no bits: a failure, reported once.
  if (!rows) return PrintMatrixNotFound();
  SetWriteCursor(0, 0, 1);
  const uint64_t size = v.GetSize();
  for (uint64_t low = 0; low < size; low += n) {
    const uint32_t count = uint32_t(std::min<uint64_t>(n, size - low));
    if (WriteNext(read_Bits(v, uint32_t(low), count)) == pos_None) return false;
  }
  return true;
}

// ---- interlaced fields ----------------------------------------------------

bool KrvImage::GetInterlacedEvenHeight(uint32_t& h) const {
  if (!rows) return PrintMatrixNotFound();
  h = height - height / 2;
  return true;
}

// Without a matrix this returns 0 and reports nothing.
uint32_t KrvImage::GetInterlacedEvenHeight() const { return rows ? height - height / 2 : 0; }

bool KrvImage::GetInterlacedOddHeight(uint32_t& h) const {
  if (!rows) return PrintMatrixNotFound();
  h = height / 2;
  return true;
}

uint32_t KrvImage::GetInterlacedOddHeight() const { return rows ? height / 2 : 0; }

bool KrvImage::GetInterlacedEvenVector(KrvBitVec& v) const {
  return pack_Field(Field::even, v, "GetInterlacedEvenVector",
                    "ERROR - KrvImage::GetInterlacedEvenVector - Even Image Getting pixel out of bound:\n");
}

bool KrvImage::GetInterlacedOddVector(KrvBitVec& v) const {
  return pack_Field(Field::odd, v, "GetInterlacedOddVector",
                    "ERROR - KrvImage::GetInterlacedOddVector - Getting pixel out of bound:\n");
}

bool KrvImage::GetInterlacedVectors(KrvBitVec& odd, KrvBitVec& even) const {
  // The even field is packed first; if that fails, odd is left untouched.
  return GetInterlacedEvenVector(even) && GetInterlacedOddVector(odd);
}

bool KrvImage::GetInterlacedImages(KrvImage& odd, KrvImage& even) const {
  if (!rows) return PrintMatrixNotFound();
  // When an output aliases this picture or the other output, the fields are built in temporaries.
  // If odd and even are the same picture, the even field is taken last and is the one that
  // remains.
  if (&odd == this || &even == this || &odd == &even) {
    KrvImage o, e;
    if (!fill_Fields(o, e)) return false;
    odd.take_Pixels(o);
    even.take_Pixels(e);
    return true;
  }
  return fill_Fields(odd, even);
}

// Row r of a field comes from picture row 2r + first; for height 5, even rows 0, 2 and 4 become
// field rows 0, 1 and 2.
bool KrvImage::fill_Fields(KrvImage& odd, KrvImage& even) const {
  const uint32_t even_Height = height - height / 2, odd_Height = height / 2;
  // The odd field of a one-row picture has no rows but a matrix all the same,
  // so that it packs, unpacks and merges like any other field.
  odd.Create(width, odd_Height, format, bit_Depth, bpp, color_Type, alpha_Flag);
  even.Create(width, even_Height, format, bit_Depth, bpp, color_Type, alpha_Flag);
  struct Pass {
    KrvImage& field;
    uint32_t count;
    uint32_t first;
    const char* name;
  } const passes[] = {{even, even_Height, 0, "Even"}, {odd, odd_Height, 1, "Odd"}};
  for (const Pass& p : passes) {
    for (uint32_t r = 0; r < p.count; ++r) {
      const uint32_t y = 2 * r + p.first;
      for (uint32_t x = 0; x < width; ++x) {
        uint32_t word;
        if (!GetPix(x, y, word)) {
          KrvImageReport::out_Of_Bound(std::string("ERROR - KrvImage::GetInterlacedImages - ") + p.name +
                                           " Image Getting pixel out of bound:\n",
                                       x, y, width, height);
          return false;
        }
        if (!p.field.SetPix(x, r, word)) {
          KrvImageReport::line("ERROR - KrvImage::GetInterlacedImages - Setting pixel[x=" + std::to_string(x) +
                               "][y=" + std::to_string(r) + "] on " + p.name + " Image Failed! on time-" +
                               KrvImageReport::time());
          return false;
        }
      }
    }
  }
  return true;
}

bool KrvImage::SetInterlacedImages(const KrvImage& odd, const KrvImage& even) {
  // The widths must match, and the total height must fit in 32 bits and under max_Pixels.
  // odd.width is widened to 64 bits by full_Height before the product.
  if (odd.width != even.width) {
    KrvImageReport::line("ERROR - KrvImage::SetInterlacedImages - Even Image Width=" + std::to_string(even.width) +
                         " != Odd Image Width=" + std::to_string(odd.width) + " on time-" +
                         KrvImageReport::time());
    return false;
  }
  const uint64_t full_Height = uint64_t(odd.height) + even.height;
  if (full_Height > UINT32_MAX || odd.width * full_Height > max_Pixels) {
    KrvImageReport::error("SetInterlacedImages", size_Refused(odd.width, full_Height));
    return false;
  }
  // merge_Fields frees this picture's matrix first, so a field that is this picture is copied
  // beforehand.
  if (&odd == this || &even == this) {
    // The fields are read after this picture's matrix is replaced.
    KrvImage o, e;
    o.copy_Pixels(odd);
    e.copy_Pixels(even);
    return merge_Fields(o, e);
  }
  return merge_Fields(odd, even);
}

// The picture keeps its own format fields. Even rows go to rows 0, 2, 4 and so on, and odd rows go
// to rows 1, 3 and so on. The even field needs ceil(height/2) rows: an even field of 2 rows with
// an odd field of 3 rows fails at row 4, after it is reported.
bool KrvImage::merge_Fields(const KrvImage& odd, const KrvImage& even) {
  FreeMatrix();
  height = odd.height + even.height;
  width = odd.width;
  if (!AllocMatrix()) return false;
  for (uint32_t y = 0, r = 0; y < height; y += 2, ++r) {
    for (uint32_t x = 0; x < width; ++x) {
      uint32_t word;
      if (!even.GetPix(x, r, word)) {
        KrvImageReport::line("ERROR - KrvImage::SetInterlacedImages - Getting pixel[x=" + std::to_string(x) +
                             "][y=" + std::to_string(r) + "] on Even Image Failed! on time-" +
                             KrvImageReport::time());
        return false;
      }
      if (!SetPix(x, y, word)) {
        KrvImageReport::out_Of_Bound(
            "ERROR - KrvImage::SetInterlacedImages - Even Image Setting pixel out of bound:\n", x, y, width,
            height);
        return false;
      }
    }
  }
  for (uint32_t y = 1, r = 0; y < height; y += 2, ++r) {
    for (uint32_t x = 0; x < width; ++x) {
      uint32_t word;
      if (!odd.GetPix(x, r, word)) {
        KrvImageReport::line("ERROR - KrvImage::GetInterlacedImages - Getting pixel[x=" + std::to_string(x) +
                             "][y=" + std::to_string(r) + "] on Odd Image Failed! on time-" +
                             KrvImageReport::time());
        return false;
      }
      if (!SetPix(x, y, word)) {
        KrvImageReport::out_Of_Bound(
            "ERROR - KrvImage::GetInterlacedImages - Odd Image Setting pixel out of bound:\n", x, y, width,
            height);
        return false;
      }
    }
  }
  return true;
}

// ---- rows and rectangles --------------------------------------------------

bool KrvImage::GetLineVector(uint32_t y, KrvBitVec& v) const {
  // The line is packed at bpp bits per pixel, not at bit_Depth as the fields are, with pixel x at
  // bit x*bpp. The vector is resized before y is checked, so a bad row still leaves it resized.
  if (!rows) return false;
  const uint32_t n = bpp;
  if (!pack_Check("GetLineVector", n, uint64_t(width) * n, v)) return false;
  if (y >= height) return false;
  for (uint32_t x = 0; x < width; ++x) v.SetRange(x * n, x * n + n - 1, rows[y][x]);
  return true;
}

// Returns the member vector, which the next GetLineVector or GetCropVector call overwrites.
KrvBitVec& KrvImage::GetLineVector(uint32_t y) {
  GetLineVector(y, line_Vector);
  return line_Vector;
}

// Crop always produces a 24-bit picture, so each pixel takes 24 bits. If the crop or the resize
// fails, the vector is cleared.
KrvBitVec& KrvImage::GetCropVector(uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2) {
  KrvImage crop;
  if (!Crop(x1, y1, x2, y2, crop) ||
      !pack_Check("GetCropVector", 24, uint64_t(crop.GetPixCount()) * 24, line_Vector)) {
    line_Vector.Clear();
    return line_Vector;
  }
  crop.SetReadCursor(0, 0, 1);
  uint32_t word, position = 0;
  // Stepping past the crop's last pixel moves the cursor below its last row, and ReadNext then
  // returns pos_None, which ends the loop.
  while (crop.ReadNext(word) != pos_None) {
    line_Vector.SetRange(position, position + 23, word);
    position += 24;
  }
  return line_Vector;
}
