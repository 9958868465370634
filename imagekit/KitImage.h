// One picture of the imaging kit: a palette picture of 1, 4 or 8 bits or an
// RGB picture of 24 bits with an optional 8-bit alpha channel. Rows are
// counted from the BOTTOM: row 0 is the last row of the picture as shown.
#ifndef KIT_IMAGE_H
#define KIT_IMAGE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "KitFormat.h"

// A colour record: blue, green, red, alpha in memory order.
struct KitRgba {
  uint8_t blue = 0;
  uint8_t green = 0;
  uint8_t red = 0;
  uint8_t alpha = 0;
};

class KitImage {
 public:
  // The image layer counts a picture's pixels in 32 bits: no picture holds
  // more, and Create refuses more.
  static constexpr uint64_t kMaxPixels = 0xFFFFFFFFu;
  // The decoders refuse a file that declares more pixels than the bound, from
  // its header and before any picture memory is taken, so a file of a few
  // bytes cannot cost gigabytes. 64 Mi pixels (8192 x 8192) holds 8K video
  // frames and costs at most 192 MiB here and 256 MiB as 32-bit words above;
  // a program that loads larger pictures raises the bound, up to kMaxPixels.
  static constexpr uint64_t kDefaultPixelLimit = uint64_t(1) << 26;
  static uint64_t PixelLimit() { return PixelLimitRef(); }
  static void SetPixelLimit(uint64_t pixels) { PixelLimitRef() = pixels < kMaxPixels ? pixels : kMaxPixels; }
  // A declared size the decoders accept: both sides positive, within the bound.
  static bool SizeFits(int64_t width, int64_t height) { return SizeWithin(width, height, PixelLimit()); }
  // Why a declared size was refused; over the bound, the text begins with
  // kOverBound so that a caller can tell how to raise it.
  static std::string BadSize(int64_t width, int64_t height) {
    if (width > 0 && height > 0)
      return std::string(kOverBound) + std::to_string(width) + " x " + std::to_string(height) +
             " pixels, over the bound of " + std::to_string(PixelLimit()) + " pixels";
    return "bad picture size " + std::to_string(width) + " x " + std::to_string(height);
  }
  static constexpr const char* kOverBound = "the file declares a picture of ";

  KitImage() = default;  // no pixels, type 0

  // Files. Load tries `type` first and then the type found in the content.
  bool Load(const std::string& file, uint32_t type);
  bool Save(const std::string& file, uint32_t type);
  // The same on bytes in memory; `name` picks the JPEG 2000 flavour.
  bool Decode(const uint8_t* data, size_t size, uint32_t type);
  bool Encode(std::vector<uint8_t>& out, uint32_t type, const std::string& name = "");

  // Creation and whole-picture edits. bpp rounds up to 1, 4, 8 or 24. A size
  // that does not fit or cannot be allocated leaves no picture and fails.
  bool Create(uint32_t width, uint32_t height, uint32_t bpp, uint32_t type);
  void Destroy();
  void Clear(uint8_t value = 0);
  void SetGrayPalette();
  bool SetPaletteColor(uint32_t index, KitRgba colour);
  KitRgba GetPaletteColor(uint32_t index) const;
  uint32_t GetPaletteSize() const { return static_cast<uint32_t>(m_Palette.size()); }
  bool SetPaletteSize(uint32_t entries);  // 1 to 2^bpp
  void AlphaCreate();
  void AlphaDelete() { m_Alpha.clear(); }

  // Pixels, y counted from the bottom.
  bool SetPixelIndex(uint32_t x, uint32_t y, uint32_t index);
  uint32_t GetPixelIndex(uint32_t x, uint32_t y) const;
  bool SetPixelColor(uint32_t x, uint32_t y, KitRgba colour, bool setAlpha = false);
  bool SetPixelColor(uint32_t x, uint32_t y, uint32_t rgb);  // red in the low byte
  KitRgba GetPixelColor(uint32_t x, uint32_t y, bool withAlpha = true) const;
  uint8_t GetPixelGray(uint32_t x, uint32_t y) const;

  // Description.
  bool IsValid() const { return m_Width != 0; }
  uint32_t GetWidth() const { return m_Width; }
  uint32_t GetHeight() const { return m_Height; }
  uint32_t GetBpp() const { return m_Bpp; }
  uint32_t GetType() const { return m_Type; }
  bool IsGrayScale() const;
  uint32_t GetColorType() const;  // 1 palette, 2 RGB, 4 RGB with alpha
  bool AlphaIsValid() const { return !m_Alpha.empty(); }
  const std::string& last_Error() const { return m_Error; }
  // The last Load or Decode failed because the file declares more pixels
  // than the bound allows.
  bool OverPixelLimit() const { return m_OverLimit; }

  // Raw rows for the codecs: one byte per pixel (palette index) or three
  // (red, green, blue); alpha one byte per pixel.
  uint8_t* RowBits(uint32_t y) { return &m_Pix[size_t(y) * m_Width * PixBytes()]; }
  const uint8_t* RowBits(uint32_t y) const { return &m_Pix[size_t(y) * m_Width * PixBytes()]; }
  uint8_t* AlphaRow(uint32_t y) { return &m_Alpha[size_t(y) * m_Width]; }
  const uint8_t* AlphaRow(uint32_t y) const { return &m_Alpha[size_t(y) * m_Width]; }

 private:
  uint32_t PixBytes() const { return m_Bpp <= 8 ? 1 : 3; }
  bool Inside(uint32_t x, uint32_t y) const { return x < m_Width && y < m_Height; }
  bool DecodeAs(const uint8_t* data, size_t size, uint32_t type, std::string& err);
  bool Fail(const std::string& text);

  uint32_t m_Width = 0;
  uint32_t m_Height = 0;
  uint32_t m_Bpp = 0;
  uint32_t m_Type = 0;
  std::vector<uint8_t> m_Pix;
  std::vector<uint8_t> m_Alpha;
  std::vector<KitRgba> m_Palette;
  std::string m_Error;
  bool m_OverLimit = false;

  static bool SizeWithin(int64_t width, int64_t height, uint64_t limit) {
    return width > 0 && height > 0 && uint64_t(width) <= limit && uint64_t(height) <= limit &&
           uint64_t(width) * uint64_t(height) <= limit;
  }
  static uint64_t& PixelLimitRef() {
    static uint64_t limit = kDefaultPixelLimit;
    return limit;
  }
};

#endif
