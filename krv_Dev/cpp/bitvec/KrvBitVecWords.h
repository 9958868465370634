// Word-array kernels behind the wide paths of KrvBitVec. Positions are in
// bits and 64 bits wide, so that pos + 32 never wraps; words past the array
// read as 0.
#ifndef KRV_BIT_VEC_WORDS_H
#define KRV_BIT_VEC_WORDS_H

#include <algorithm>
#include <cstdint>

namespace krv_words {

inline uint32_t at(const uint32_t* w, uint32_t count, uint64_t i) { return i < count ? w[i] : 0; }

// The 32 bits from bit pos up.
inline uint32_t read32(const uint32_t* w, uint32_t count, uint64_t pos) {
  uint64_t i = pos / 32;
  uint32_t s = pos % 32;
  uint32_t low = at(w, count, i);
  if (s == 0) return low;
  return (low >> s) | (at(w, count, i + 1) << (32 - s));
}

// The low n (1..32) bits of value into bits pos .. pos + n - 1.
inline void write_Bits(uint32_t* w, uint64_t pos, uint32_t value, uint32_t n) {
  uint64_t i = pos / 32;
  uint32_t s = pos % 32;
  uint64_t field_Mask = (n >= 32 ? 0xFFFFFFFFull : (1ull << n) - 1) << s;
  uint64_t field = (static_cast<uint64_t>(value) << s) & field_Mask;
  w[i] = (w[i] & ~static_cast<uint32_t>(field_Mask)) | static_cast<uint32_t>(field);
  if (field_Mask >> 32)
    w[i + 1] = (w[i + 1] & ~static_cast<uint32_t>(field_Mask >> 32)) | static_cast<uint32_t>(field >> 32);
}

// len bits from src at src_Pos to dst at dst_Pos; the two must not overlap.
inline void copy_Bits(uint32_t* dst, uint64_t dst_Pos, const uint32_t* src, uint32_t src_Count, uint64_t src_Pos,
                      uint64_t len) {
  for (uint64_t done = 0; done < len; done += 32)
    write_Bits(dst, dst_Pos + done, read32(src, src_Count, src_Pos + done),
               static_cast<uint32_t>(std::min<uint64_t>(32, len - done)));
}

// Clears every bit at and above `bits`.
inline void cut_At(uint32_t* w, uint32_t count, uint32_t bits) {
  for (uint32_t i = bits / 32; i < count; ++i) {
    uint32_t keep = bits - std::min(bits, i * 32);
    w[i] &= keep >= 32 ? ~0u : (1u << keep) - 1;
  }
}

// The whole array shifted towards bit 0 by n; zeros come in at the top.
inline void shift_Right(uint32_t* w, uint32_t count, uint64_t n) {
  for (uint32_t i = 0; i < count; ++i) w[i] = read32(w, count, uint64_t{i} * 32 + n);
}

// The whole array shifted up by n; bits leaving the top word are dropped.
inline void shift_Left(uint32_t* w, uint32_t count, uint64_t n) {
  uint64_t k = n / 32;
  uint32_t s = n % 32;
  for (uint32_t i = count; i-- > 0;) {
    uint32_t high = i >= k ? w[i - k] << s : 0;
    uint32_t low = s != 0 && i >= k + 1 ? w[i - k - 1] >> (32 - s) : 0;
    w[i] = high | low;
  }
}

// -1, 0 or 1 as the value of a is below, equal to or above that of b.
inline int compare(const uint32_t* a, uint32_t ac, const uint32_t* b, uint32_t bc) {
  for (uint32_t i = std::max(ac, bc); i-- > 0;) {
    uint32_t x = at(a, ac, i), y = at(b, bc, i);
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

// r = a + b, or a - b, word by word from word 0; r may be a or b.
void add_Sub(uint32_t* r, uint32_t rc, const uint32_t* a, uint32_t ac, const uint32_t* b, uint32_t bc, bool sub);

}  // namespace krv_words

#endif
