// A range of 32-bit values, used by generator range lists and by coverage.
#ifndef KRV_RANGE_H
#define KRV_RANGE_H

#include <cstdint>

struct KrvRange {
  uint32_t from = 0xFFFFFFFFu;
  uint32_t to = 0xFFFFFFFFu;
};

#endif
