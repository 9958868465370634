// Shared helper of the bit-vector tests: a vector built from its words.
#ifndef BIT_VEC_TEST_SUPPORT_H
#define BIT_VEC_TEST_SUPPORT_H

#include <algorithm>
#include <cstdint>
#include <vector>

#include "KrvBitVec.h"

using Words = std::vector<uint32_t>;

// A vector of the width holding the words, word 0 first; words beyond the
// width are dropped.
inline KrvBitVec make(uint32_t width, const Words& words) {
  KrvBitVec v(0, width);
  for (uint32_t i = 0; i < words.size() && 32 * i < width; ++i)
    v.SetRange(32 * i, std::min(32 * i + 31, width - 1), words[i]);
  return v;
}

#endif
