// What one cursor access of a KrvImage did.
#ifndef KRV_IMAGE_CURSOR_H
#define KRV_IMAGE_CURSOR_H

#include <cstdint>

struct KrvImageCursor {
  uint32_t value = 0;  // the pixel word read or written
  uint32_t step = 0;
  uint32_t x = 0;  // position before the access
  uint32_t y = 0;
  uint32_t position = 0;  // position class of the access (KrvImage::GetPixPosition)
};

#endif
