// One fuzz step: decode with one codec and, for small pictures, read every
// pixel and encode the picture again in the same format.
#ifndef FUZZ_DECODE_H
#define FUZZ_DECODE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "KitCodecs.h"
#include "KitImage.h"

// A few-byte file may declare gigapixels, which is a valid picture but not a
// fault to find here: each target bounds a picture to 16M pixels.
inline void FuzzBoundPictures() { KitImage::SetPixelLimit(uint64_t(1) << 24); }

template <typename Decode, typename Encode>
int FuzzDecode(const uint8_t* data, size_t size, Decode decode, Encode encode) {
  static const bool bounded = (FuzzBoundPictures(), true);
  (void)bounded;
  KitImage img;
  std::string err;
  if (!decode(data, size, img, err)) {
    if (err.empty()) __builtin_trap();  // every failure must say why
    return 0;
  }
  if (uint64_t(img.GetWidth()) * img.GetHeight() > 1u << 16) return 0;
  unsigned sum = img.GetColorType() + img.IsGrayScale();
  for (uint32_t y = 0; y < img.GetHeight(); ++y) {
    for (uint32_t x = 0; x < img.GetWidth(); ++x) sum += img.GetPixelColor(x, y).red + img.GetPixelGray(x, y);
  }
  std::vector<uint8_t> out;
  if (!encode(img, out, err)) __builtin_trap();    // a decoded picture can always be written
  [[maybe_unused]] static volatile unsigned sink;  // keeps the pixel reads
  sink = sum;
  return 0;
}

#endif
