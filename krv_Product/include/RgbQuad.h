// A colour record: blue, green, red and a reserved byte that carries alpha,
// in memory order.
#ifndef RGB_QUAD_H
#define RGB_QUAD_H

#include <cstdint>

struct RgbQuad {
  uint8_t blue = 0;
  uint8_t green = 0;
  uint8_t red = 0;
  uint8_t reserved = 0;
};

#endif
