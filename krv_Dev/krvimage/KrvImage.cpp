/*
 * Holds a picture as a matrix of 32-bit pixel words, one row pointer per row, together with the
 * size and format fields that describe it. Create sizes the matrix, and describe resets the name
 * and both cursors whenever the size changes. The read and write cursors walk the pixels in
 * row-major order by a step, and the position codes they return tell the caller where each pixel
 * lies in its row and in the picture. Loading and saving go through the formats object, which
 * fills or reads this picture. The pixel bound itself is kept by KitImage.
 */
#include "KrvImage.h"

#include <algorithm>

#include "KitImage.h"
#include "KrvImageReport.h"
#include "XImageFormats.h"

// The constants are declared twice, once here and once in the kit, so these checks stop the build
// if the two ever differ.
static_assert(KrvImage::default_Pixel_Limit == KitImage::kDefaultPixelLimit, "one default bound");
static_assert(KrvImage::max_Pixels == KitImage::kMaxPixels, "one largest picture");

KrvImage::KrvImage() : formats(std::make_unique<XImageFormats>()) {}

// The kit's decoders hold the bound: every load goes through them.
void KrvImage::SetPixelLimit(uint64_t pixels) { KitImage::SetPixelLimit(pixels); }

uint64_t KrvImage::GetPixelLimit() { return KitImage::PixelLimit(); }

// FreeMatrix frees as many rows as height says, so width and height must always describe the
// matrix that is held.
KrvImage::~KrvImage() { FreeMatrix(); }

void KrvImage::describe(uint32_t w, uint32_t h, uint32_t fmt, uint32_t depth, uint32_t bits, uint32_t type,
                        uint8_t alpha) {
  // describe only sets fields and never touches rows; each caller frees or allocates the matrix to
  // match.
  name = "TEMP";
  width = w;
  height = h;
  read_Cursor = Cursor();
  write_Cursor = Cursor();
  bpp = bits;
  alpha_Flag = alpha;
  color_Type = type;
  bit_Depth = depth;
  format = fmt;
}

// The product is taken in 64 bits, so 100000 x 100000 = 10^10 is refused instead of wrapping
// around to a small count.
bool KrvImage::Create(uint32_t w, uint32_t h, uint32_t fmt, uint32_t depth, uint32_t bits, uint32_t type,
                      uint8_t alpha) {
  // A side of 0 is a picture without pixels, such as the odd field of a
  // one-row picture; only what the matrix cannot hold is refused.
  if (uint64_t(w) * h > max_Pixels) {
    KrvImageReport::error("Create", size_Refused(w, h));
    FreeMatrix();
    describe(0, 0, fmt, depth, bits, type, alpha);
    return false;
  }
  // A matrix of the same size is zeroed in place. Any other matrix is freed here, while height
  // still counts its rows, before describe changes the size.
  if (rows && w == width && h == height) {
    for (uint32_t y = 0; y < height; ++y) std::fill(rows[y], rows[y] + width, 0u);
  } else {
    FreeMatrix();
  }
  describe(w, h, fmt, depth, bits, type, alpha);
  // rows is set at this point only when it was reused above. When allocation fails, the size is
  // set to 0x0 so that it matches the missing matrix.
  if (rows || AllocMatrix()) return true;
  describe(0, 0, fmt, depth, bits, type, alpha);
  return false;
}

std::string KrvImage::size_Refused(uint64_t w, uint64_t h) {
  return "Size " + std::to_string(w) + "x" + std::to_string(h) + " is refused: a picture holds at most " +
         std::to_string(max_Pixels) + " pixels";
}

void KrvImage::FreeMatrix() { XImageBase::FreeRows(&rows, height); }

// Every word starts at 0, and Create and CompareImageFiles rely on that.
bool KrvImage::AllocMatrix() {
  if (!XImageBase::AllocRows(&rows, width, height)) return false;
  for (uint32_t y = 0; y < height; ++y) std::fill(rows[y], rows[y] + width, 0u);
  return true;
}

// ---- pixels ---------------------------------------------------------------

bool KrvImage::GetPix(uint32_t x, uint32_t y, uint32_t& value) const {
  // Without a matrix this fails silently, whereas SetPix reports it.
  if (!rows) return false;
  if (x >= width || y >= height) {
    KrvImageReport::out_Of_Bound("ERROR - KrvImage::GetPix - Getting pixel out of bound:\n", x, y, width, height);
    return false;
  }
  value = rows[y][x];
  return true;
}

bool KrvImage::SetPix(uint32_t x, uint32_t y, uint32_t value) {
  if (!rows) return PrintMatrixNotFound();
  if (x >= width || y >= height) {
    KrvImageReport::out_Of_Bound("ERROR - KrvImage::SetPix - Setting pixel out of bound -", x, y, width, height);
    return false;
  }
  rows[y][x] = value;
  return true;
}

// The checks run in order. (0,0) is first even in a 1x1 picture. width 0 is tested before width -
// 1 can wrap. For width 3 and height 2: (2,1) is last, (0,1) is a line start, (2,0) is a line end
// and (1,0) is inside. A column of 1 reports pos_Line_Start, because x == 0 is tested first.
uint32_t KrvImage::GetPixPosition(uint32_t x, uint32_t y) const {
  if (x == 0 && y == 0) return pos_First;
  if (width == 0) return pos_None;
  if (x == width - 1 && y == height - 1) return pos_Last;
  if (x == 0) return pos_Line_Start;
  if (x == width - 1) return pos_Line_End;
  if (x < width - 1) return pos_Inside;
  return pos_None;
}

// The colour is converted only when the word could be read.
bool KrvImage::GetPixRgb(uint32_t x, uint32_t y, RgbQuad& colour) const {
  uint32_t word;
  return GetPix(x, y, word) && PixToRgb(word, colour);
}

bool KrvImage::PixToRgb(uint32_t word, RgbQuad& colour) const {
  return XImageBase::PixToRgbQuad(word, &colour, bpp);
}

// ---- cursors --------------------------------------------------------------

bool KrvImage::set_Cursor(Cursor& cursor, uint32_t x, uint32_t y, uint32_t step) const {
  // A position outside the picture leaves the cursor unchanged and returns false.
  if (x >= width || y >= height) return false;
  cursor = Cursor{x, y, step};
  return true;
}

bool KrvImage::SetReadCursor(uint32_t x, uint32_t y, uint32_t step) { return set_Cursor(read_Cursor, x, y, step); }

bool KrvImage::SetWriteCursor(uint32_t x, uint32_t y, uint32_t step) {
  return set_Cursor(write_Cursor, x, y, step);
}

// Example: width 4, cursor (3,0), step 2 gives x = 5, so the cursor moves to (1,1). The sum is
// taken in 64 bits, and y is clamped rather than wrapped, so a cursor past the end stays past it,
// and ReadNext then returns pos_None.
void KrvImage::advance(Cursor& cursor) const {
  // Without a row there is nothing to wrap around.
  if (width == 0) return;
  uint64_t x = uint64_t(cursor.x) + cursor.step;
  uint64_t y = cursor.y + x / width;
  cursor.x = uint32_t(x % width);
  cursor.y = uint32_t(std::min<uint64_t>(y, UINT32_MAX));
}

// Returns the position code of the pixel it read, or pos_None past the last row or without a
// matrix; in those cases value is left untouched.
uint32_t KrvImage::ReadNext(uint32_t& value) {
  if (read_Cursor.y >= height) return pos_None;
  uint32_t word;
  if (!GetPix(read_Cursor.x, read_Cursor.y, word)) return pos_None;
  value = word;
  uint32_t position = GetPixPosition(read_Cursor.x, read_Cursor.y);
  advance(read_Cursor);
  return position;
}

// The coordinates are copied before ReadNext advances the cursor, so the record names the pixel
// that was read.
bool KrvImage::ReadNext(KrvImageCursor& cursor) {
  cursor.step = read_Cursor.step;
  cursor.x = read_Cursor.x;
  cursor.y = read_Cursor.y;
  cursor.position = ReadNext(cursor.value);
  return cursor.position != pos_None;
}

uint32_t KrvImage::WriteNext(uint32_t value) {
  // SetPix's result is not checked: a refused word is reported there, and the cursor still reports
  // its position and advances.
  SetPix(write_Cursor.x, write_Cursor.y, value);
  uint32_t position = GetPixPosition(write_Cursor.x, write_Cursor.y);
  advance(write_Cursor);
  return position;
}

bool KrvImage::WriteNext(uint32_t value, KrvImageCursor& cursor) {
  cursor.value = value;
  cursor.step = write_Cursor.step;
  cursor.x = write_Cursor.x;
  cursor.y = write_Cursor.y;
  cursor.position = WriteNext(value);
  return cursor.position != pos_None;
}

// ---- printing -------------------------------------------------------------

bool KrvImage::PrintPixel(uint32_t x, uint32_t y) const {
  if (!rows) return PrintMatrixNotFound();
  // A position that GetPix rejects, and reports, prints the value 0.
  uint32_t word = 0;  // what a rejected position prints
  GetPix(x, y, word);
  std::string text = "Pix(" + std::to_string(x) + "," + std::to_string(y) + ")=" + std::to_string(word);
  // Channels are printed only for words of 15 bits or more; PixToRgb's result is not checked.
  if (bpp >= 15) {
    RgbQuad c;
    PixToRgb(word, c);
    text += " Red=" + std::to_string(c.red) + ", Green=" + std::to_string(c.green) +
            " Blue=" + std::to_string(c.blue) + " Alpha=" + std::to_string(c.reserved);
  }
  KrvImageReport::line(text);
  return true;
}

bool KrvImage::PrintImage() const {
  if (!rows) return PrintMatrixNotFound();
  // Pixels are printed row by row, and printing stops at the first pixel that fails.
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      if (!PrintPixel(x, y)) return false;
    }
  }
  return true;
}

// Returns false so that callers can write return PrintMatrixNotFound().
bool KrvImage::PrintMatrixNotFound() const {
  KrvImageReport::matrix_Not_Found();
  return false;
}

// ---- files ----------------------------------------------------------------

bool KrvImage::LoadImage(const std::string& file, uint32_t fmt) { return formats->ParseImage(file, fmt, this); }

bool KrvImage::LoadImageInfo(const std::string& file, uint32_t fmt) {
  return formats->ParseImageInfo(file, fmt, this);
}

bool KrvImage::SaveImage() const {
  std::string written;
  // The picture is saved under its own name; the path that was written is discarded.
  return formats->SaveImage(*this, name, &written, true);
}

// Returns the path that was written, or an empty string on failure.
std::string KrvImage::SaveImage(const std::string& file) const {
  std::string written;
  return formats->SaveImage(*this, file, &written, false) ? written : std::string();
}

// The new format, colour type and depth stay in the picture after the save.
std::string KrvImage::SaveImage(uint32_t fmt, const std::string& file, uint32_t type, uint32_t depth) {
  format = fmt;
  color_Type = type;
  bit_Depth = depth;
  return SaveImage(file);
}
