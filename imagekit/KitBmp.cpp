// Windows bitmaps: 1, 4, 8, 16, 24 and 32 bits, bottom-up or top-down,
// uncompressed, RLE8, RLE4 or with bit fields on read. Written uncompressed
// and bottom-up: palette pictures at their own depth, RGB at 24 bits, and RGB
// with alpha at 32 bits with a V4 header whose masks name the alpha byte.
#include "KitCodecs.h"

#include <cstring>

#include "KitImage.h"

namespace {

// Values of the info header's compression field; CheckCoding refuses any other.
constexpr uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6;

uint32_t Get16(const uint8_t* p) { return p[0] | (p[1] << 8); }
uint32_t Get32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
void Put16(std::vector<uint8_t>& o, uint32_t v) {
  o.push_back(uint8_t(v));
  o.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& o, uint32_t v) {
  Put16(o, v & 0xFFFF);
  Put16(o, v >> 16);
}

// One channel of a bit-field pixel, scaled to 8 bits.
struct Channel {
  // shift is the position of the mask's lowest set bit and max the field's largest value once
  // shifted down; a zero mask leaves max 0, and Of then returns 0 without dividing.
  uint32_t mask = 0, shift = 0, max = 0;
  // Refuses a mask whose set bits are not one run. For 0x7C00, shift is 10 and bits is 0x1F; 0x1F
  // & 0x20 is 0, so the mask is kept with max 31. For 0x5, bits is 5 and 5 & 6 is 4, so it is
  // refused.
  bool Set(uint32_t m) {
    mask = m;
    if (m == 0) return true;
    while (!((m >> shift) & 1)) ++shift;
    uint32_t bits = m >> shift;
    if (bits & (bits + 1)) return false;  // not contiguous
    max = bits;
    return true;
  }
  // Scales by value * 255 / max: with max 31, the value 31 gives 255 and 16 gives 131.
  uint8_t Of(uint32_t v) const { return mask ? uint8_t(((v & mask) >> shift) * 255u / max) : 0; }
};

// Height is stored positive, with its sign kept in topDown. paletteAt is where the colour table
// starts. Core headers have 3-byte palette entries and Windows headers 4-byte ones.
struct Header {
  uint32_t offBits = 0, infoSize = 0, width = 0, height = 0, bpp = 0, compression = 0, colours = 0;
  bool topDown = false;
  Channel r, g, b, a;
  size_t paletteAt = 0, paletteEntryBytes = 4;
};

// The first 26 bytes hold the file header and a 12-byte core header, whose sizes are unsigned
// 16-bit. Windows headers of 40 to 124 bytes carry signed 32-bit sizes and must lie wholly in the
// data before their fields are read.
bool ReadHeader(const uint8_t* d, size_t size, Header& h, std::string& err) {
  if (size < 26 || d[0] != 'B' || d[1] != 'M') return err = "no bitmap file header", false;
  h.offBits = Get32(d + 10);
  h.infoSize = Get32(d + 14);
  int64_t w, hh;
  if (h.infoSize == 12) {
    w = Get16(d + 18);
    hh = Get16(d + 20);
    h.bpp = Get16(d + 24);
    h.paletteEntryBytes = 3;
  } else if (h.infoSize == 40 || h.infoSize == 52 || h.infoSize == 56 || h.infoSize == 108 || h.infoSize == 124) {
    if (size < 14 + size_t(h.infoSize)) return err = "truncated bitmap header", false;
    w = int32_t(Get32(d + 18));
    hh = int32_t(Get32(d + 22));
    h.bpp = Get16(d + 28);
    h.compression = Get32(d + 30);
    h.colours = Get32(d + 46);
  } else {
    return err = "unsupported bitmap header of " + std::to_string(h.infoSize) + " bytes", false;
  }
  if (size < 14 + size_t(h.infoSize)) return err = "truncated bitmap header", false;
  // A negative height marks top-down rows; the 64-bit type keeps the negation of the smallest
  // 32-bit value from overflowing.
  h.topDown = hh < 0;
  if (hh < 0) hh = -hh;
  if (!KitImage::SizeFits(w, hh)) return err = KitImage::BadSize(w, hh), false;
  h.width = uint32_t(w);
  h.height = uint32_t(hh);
  h.paletteAt = 14 + h.infoSize;
  return true;
}

// Accepts only the pairs the readers handle: RLE8 at 8 bits, RLE4 at 4, bit fields at 16 or 32,
// and uncompressed at every depth.
bool CheckCoding(const uint8_t* d, size_t size, Header& h, std::string& err) {
  const uint32_t bpp = h.bpp, c = h.compression;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) {
    return err = "unsupported depth of " + std::to_string(bpp) + " bits", false;
  }
  bool ok = c == kRgb || (c == kRle8 && bpp == 8) || (c == kRle4 && bpp == 4) ||
            ((c == kBitFields || c == kAlphaBitFields) && (bpp == 16 || bpp == 32));
  if (!ok)
    return err = "unsupported compression " + std::to_string(c) + " at " + std::to_string(bpp) + " bits", false;
  // ReadRle stores rows bottom-up and never consults topDown.
  if ((c == kRle8 || c == kRle4) && h.topDown) return err = "a top-down bitmap cannot be run-length coded", false;
  if (c == kBitFields || c == kAlphaBitFields) {
    // Masks follow a 40-byte header, or are part of the larger ones.
    size_t at = 14 + 40, n = c == kAlphaBitFields ? 4 : 3;
    // A 40-byte header is followed by 3 masks, or 4 with alpha bit fields, and the palette offset
    // must skip them. Headers of 52 bytes hold 3 masks and those of 56 or more hold 4, all
    // starting at byte 54.
    if (h.infoSize == 40)
      h.paletteAt += 4 * n;
    else if (h.infoSize == 12)
      return err = "bit fields need a Windows header", false;
    else
      n = h.infoSize >= 56 ? 4 : 3;
    if (size < at + 4 * n) return err = "truncated bit masks", false;
    if (!h.r.Set(Get32(d + at)) || !h.g.Set(Get32(d + at + 4)) || !h.b.Set(Get32(d + at + 8)) ||
        (n == 4 && !h.a.Set(Get32(d + at + 12)))) {
      return err = "bit masks are not contiguous", false;
    }
  } else if (bpp == 16) {
    // 16-bit pixels without masks are 5-5-5. Uncompressed 32-bit pixels use no channels and are
    // read byte by byte.
    h.r.Set(0x7C00), h.g.Set(0x03E0), h.b.Set(0x001F);
  }
  return true;
}

// Creates the picture at the file's depth and copies the colour table. CheckData has already
// placed all n entries inside the data. Entries are blue, green, red, as in KitRgba, with the
// fourth byte set to 0.
bool ReadPalette(const uint8_t* d, const Header& h, KitImage& img) {
  uint32_t n = h.colours ? h.colours : (1u << h.bpp);
  if (!img.Create(h.width, h.height, h.bpp, KitFormat::kBmp)) return false;
  img.SetPaletteSize(n);
  for (uint32_t i = 0; i < n; ++i) {
    const uint8_t* p = d + h.paletteAt + size_t(i) * h.paletteEntryBytes;
    img.SetPaletteColor(i, KitRgba{p[0], p[1], p[2], 0});
  }
  return true;
}

// KitImage row 0 is the bottom line, so only top-down files are mirrored: with height 10, file row
// 0 goes to row 9.
uint32_t KitRow(const Header& h, uint32_t fileRow) { return h.topDown ? h.height - 1 - fileRow : fileRow; }

// Rows are padded to 4 bytes: 5 pixels at 4 bits take 20 bits, giving 4 bytes; at 24 bits they
// take 120 bits, giving 16.
uint64_t Stride(const Header& h) { return (uint64_t(h.width) * h.bpp + 31) / 32 * 4; }

// Checked before the picture is allocated, so a short file never costs its claimed size.
bool CheckData(size_t size, const Header& h, std::string& err) {
  if (h.bpp <= 8) {
    uint32_t n = h.colours ? h.colours : (1u << h.bpp);
    // Refusing a count above what the depth can index bounds ReadPalette to 1 << bpp entries.
    if (n > (1u << h.bpp))
      return err = "palette of " + std::to_string(n) + " entries for " + std::to_string(h.bpp) + " bits", false;
    if (h.paletteAt + size_t(n) * h.paletteEntryBytes > size) return err = "truncated palette", false;
  }
  // Testing offBits first keeps size - offBits from wrapping. Run-length data has no fixed size,
  // so ReadRle bounds it step by step.
  if (h.offBits > size) return err = "truncated pixel data", false;
  bool rle = h.compression == kRle8 || h.compression == kRle4;
  if (!rle && Stride(h) * h.height > size - h.offBits) return err = "truncated pixel data", false;
  return true;
}

bool ReadPlain(const uint8_t* d, const Header& h, KitImage& img) {
  const uint64_t stride = Stride(h);
  bool anyAlpha = false;
  // Uncompressed 32-bit pixels take alpha from their fourth byte; bit-field pixels get alpha only
  // with an alpha mask.
  if (h.bpp == 32 && h.compression == kRgb) img.AlphaCreate();
  if (h.a.mask) img.AlphaCreate();
  for (uint32_t fr = 0; fr < h.height; ++fr) {
    const uint8_t* s = d + h.offBits + fr * stride;
    uint32_t y = KitRow(h, fr);
    uint8_t* row = img.RowBits(y);
    for (uint32_t x = 0; x < h.width; ++x) {
      if (h.bpp <= 8) {
        uint32_t bit = x * h.bpp;
        // Indexes are packed from the high bits. At 4 bits, pixel 1 starts at bit 4, so the shift
        // is 8 - 4 - 4 = 0 and the pixel is the low nibble of byte 0.
        row[x] = uint8_t((s[bit / 8] >> (8 - h.bpp - bit % 8)) & ((1u << h.bpp) - 1));
      } else if (h.bpp == 24) {
        // File bytes are blue, green, red; KitImage rows hold red, green, blue.
        row[3 * x] = s[3 * x + 2], row[3 * x + 1] = s[3 * x + 1], row[3 * x + 2] = s[3 * x];
      } else if (h.bpp == 32 && h.compression == kRgb) {
        row[3 * x] = s[4 * x + 2], row[3 * x + 1] = s[4 * x + 1], row[3 * x + 2] = s[4 * x];
        img.AlphaRow(y)[x] = s[4 * x + 3];
        anyAlpha |= s[4 * x + 3] != 0;
      } else {
        uint32_t v = h.bpp == 16 ? Get16(s + 2 * x) : Get32(s + 4 * x);
        row[3 * x] = h.r.Of(v), row[3 * x + 1] = h.g.Of(v), row[3 * x + 2] = h.b.Of(v);
        if (h.a.mask) img.AlphaRow(y)[x] = h.a.Of(v);
      }
    }
  }
  // Plain 32-bit bitmaps mostly leave the fourth byte 0: then it is no alpha.
  if (h.bpp == 32 && h.compression == kRgb && !anyAlpha) img.AlphaDelete();
  return true;
}

// Run-length data into the index rows; every overrun is an error.
bool ReadRle(const uint8_t* d, size_t size, const Header& h, KitImage& img, std::string& err) {
  const uint8_t* p = d + h.offBits;
  const uint8_t* end = d + size;
  const bool four = h.compression == kRle4;
  uint32_t x = 0, y = 0;
  // Writers code the row padding too: pixels up to the padded width are dropped.
  const uint64_t padded = Stride(h) * 8 / h.bpp;
  // Stores one index at (x, y) and advances x. Indexes between the width and the padded width are
  // counted but dropped, so at width 5 and 8 bits a row may run to 8 pixels.
  auto put = [&](uint8_t v) {
    if (y >= h.height) return err = "run-length data past the last row", false;
    if (x >= padded) return err = "run-length data past the end of a row", false;
    if (x < h.width) img.RowBits(y)[x] = v;
    ++x;
    return true;
  };
  img.Clear(0);
  for (;;) {
    if (end - p < 2) return err = "run-length data ends without its end mark", false;
    // A nonzero count repeats the value, alternating its high and low nibble in RLE4. A zero count
    // makes the value an escape: 0 ends the line, 1 ends the picture, 2 jumps, and 3 or more start
    // a literal run.
    uint32_t n = p[0], v = p[1];
    p += 2;
    if (n > 0) {
      for (uint32_t i = 0; i < n; ++i) {
        if (!put(uint8_t(four ? ((i & 1) ? v & 15 : v >> 4) : v))) return false;
      }
    } else if (v == 0) {
      x = 0, ++y;
    } else if (v == 1) {
      return true;
    } else if (v == 2) {
      if (end - p < 2) return err = "run-length data ends without its end mark", false;
      x += p[0], y += p[1];
      p += 2;
      // A jump may land exactly on the padded width or the row count; the next put then refuses to
      // store there.
      if (x > padded || y > h.height) return err = "run-length jump past the picture", false;
    } else {
      // A literal run of v pixels takes v bytes, or v/2 rounded up in RLE4, padded to an even
      // count: 5 RLE4 pixels take 3 bytes, read as 4.
      size_t bytes = four ? (v + 1) / 2 : v;
      bytes += bytes & 1;
      if (size_t(end - p) < bytes) return err = "run-length data ends without its end mark", false;
      for (uint32_t i = 0; i < v; ++i) {
        if (!put(uint8_t(four ? ((i & 1) ? p[i / 2] & 15 : p[i / 2] >> 4) : p[i]))) return false;
      }
      p += bytes;
    }
  }
}

// A colour count below 1 << bpp leaves some index values without an entry, and any decoder may
// produce them, so every pixel is checked after decoding.
bool CheckIndexes(const KitImage& img, std::string& err) {
  if (img.GetBpp() > 8) return true;
  uint32_t n = img.GetPaletteSize();
  for (uint32_t y = 0; y < img.GetHeight(); ++y) {
    const uint8_t* row = img.RowBits(y);
    for (uint32_t x = 0; x < img.GetWidth(); ++x) {
      if (row[x] >= n) {
        return err = "palette index " + std::to_string(row[x]) + " beyond the palette of " + std::to_string(n) +
                     " entries",
               false;
      }
    }
  }
  return true;
}

}  // namespace

// All header and size checks run before allocation. Palette pictures keep the file's depth; the
// others become 24-bit RGB. A picture created before a failure is destroyed.
bool KitBmp::Decode(const uint8_t* data, size_t size, KitImage& img, std::string& err) {
  Header h;
  if (!ReadHeader(data, size, h, err) || !CheckCoding(data, size, h, err) || !CheckData(size, h, err))
    return false;
  if (!(h.bpp <= 8 ? ReadPalette(data, h, img) : img.Create(h.width, h.height, 24, KitFormat::kBmp))) {
    return err = img.last_Error(), false;
  }
  bool ok = (h.compression == kRle8 || h.compression == kRle4) ? ReadRle(data, size, h, img, err)
                                                               : ReadPlain(data, h, img);
  if (ok) ok = CheckIndexes(img, err);
  if (!ok) img.Destroy();
  return ok;
}

bool KitBmp::Encode(const KitImage& img, std::vector<uint8_t>& out, std::string& /*err*/) {
  const uint32_t w = img.GetWidth(), h = img.GetHeight();
  const bool alpha = img.AlphaIsValid();
  // Palette pictures keep their depth; RGB goes out at 24 bits, or at 32 when an alpha plane is
  // valid.
  const uint32_t bpp = img.GetBpp() <= 8 ? img.GetBpp() : (alpha ? 32 : 24);
  const uint32_t colours = bpp <= 8 ? img.GetPaletteSize() : 0;
  const uint32_t infoSize = alpha ? 108 : 40;
  const uint32_t stride = (w * bpp + 31) / 32 * 4;
  const uint32_t offBits = 14 + infoSize + colours * 4;
  out.clear();
  out.reserve(offBits + size_t(stride) * h);
  out.push_back('B'), out.push_back('M');
  Put32(out, offBits + stride * h), Put32(out, 0), Put32(out, offBits);
  // A positive height means bottom-up rows, which matches KitImage's order, so rows go out from y
  // = 0.
  Put32(out, infoSize), Put32(out, w), Put32(out, h), Put16(out, 1), Put16(out, bpp);
  Put32(out, alpha ? kBitFields : kRgb), Put32(out, stride * h);
  // colours is the palette count, and 0 for RGB.
  Put32(out, 2835), Put32(out, 2835), Put32(out, colours), Put32(out, 0);  // 72 dpi
  if (alpha) {
    // These masks place red, green, blue and alpha in bytes 2, 1, 0 and 3 of each pixel, as the
    // loop below writes them.
    Put32(out, 0x00FF0000), Put32(out, 0x0000FF00), Put32(out, 0x000000FF), Put32(out, 0xFF000000);
    Put32(out, 0x73524742);          // sRGB
    // 16 bytes of masks, 4 of colour space and these 48 bring the header to 108 bytes.
    out.resize(out.size() + 48, 0);  // end points and gamma, unused for sRGB
  }
  for (uint32_t i = 0; i < colours; ++i) {
    KitRgba c = img.GetPaletteColor(i);
    out.push_back(c.blue), out.push_back(c.green), out.push_back(c.red), out.push_back(0);
  }
  for (uint32_t y = 0; y < h; ++y) {
    size_t at = out.size();
    // Each row starts zeroed so that packed indexes can be ORed in and the padding stays 0.
    out.resize(at + stride, 0);
    uint8_t* d = &out[at];
    const uint8_t* s = img.RowBits(y);
    for (uint32_t x = 0; x < w; ++x) {
      if (bpp <= 8) {
        uint32_t bit = x * bpp;
        d[bit / 8] |= uint8_t(s[x] << (8 - bpp - bit % 8));
      } else {
        uint8_t* q = d + size_t(x) * (bpp / 8);
        q[0] = s[3 * x + 2], q[1] = s[3 * x + 1], q[2] = s[3 * x];
        if (alpha) q[3] = img.AlphaRow(y)[x];
      }
    }
  }
  return true;
}
