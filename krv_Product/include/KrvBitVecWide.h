// A number of up to 256 bits as four 64-bit words, word 0 least significant:
// the hot paths of KrvBitVec for vectors of 129 to 256 bits, which keep their
// words inline. Plain word arithmetic, so that the compiler keeps the four
// words in registers and unrolls every loop.
#ifndef KRV_BIT_VEC_WIDE_H
#define KRV_BIT_VEC_WIDE_H

#include <cstdint>
#include <cstring>

namespace krv_bit_vec_detail {

__extension__ typedef unsigned __int128 u128;

struct U256 {
  uint64_t w[4];
};

inline U256 load256(const uint32_t* words) {
  U256 x;
  std::memcpy(x.w, words, sizeof x.w);
  return x;
}

inline void store256(uint32_t* words, const U256& x) { std::memcpy(words, x.w, sizeof x.w); }

inline U256 u256(uint64_t low) { return U256{{low, 0, 0, 0}}; }

// The low `width` bits set, width 0 to 256.
inline U256 mask256(uint32_t width) {
  U256 m;
  for (uint32_t k = 0; k < 4; ++k) {
    uint32_t bits = width > 64 * k ? width - 64 * k : 0;
    m.w[k] = bits >= 64 ? ~0ull : (1ull << bits) - 1;
  }
  return m;
}

template <class F>
inline U256 each256(const U256& a, const U256& b, F f) {
  U256 r;
  for (uint32_t k = 0; k < 4; ++k) r.w[k] = f(a.w[k], b.w[k]);
  return r;
}

inline U256 operator|(const U256& a, const U256& b) {
  return each256(a, b, [](uint64_t x, uint64_t y) { return x | y; });
}
inline U256 operator^(const U256& a, const U256& b) {
  return each256(a, b, [](uint64_t x, uint64_t y) { return x ^ y; });
}
inline U256 operator&(const U256& a, const U256& b) {
  return each256(a, b, [](uint64_t x, uint64_t y) { return x & y; });
}
inline U256 operator~(const U256& a) {
  return each256(a, a, [](uint64_t x, uint64_t) { return ~x; });
}

inline U256 operator+(const U256& a, const U256& b) {
  U256 r;
  uint64_t carry = 0;
  for (uint32_t k = 0; k < 4; ++k) {
    u128 sum = static_cast<u128>(a.w[k]) + b.w[k] + carry;
    r.w[k] = static_cast<uint64_t>(sum);
    carry = static_cast<uint64_t>(sum >> 64);
  }
  return r;
}

inline U256 operator-(const U256& a, const U256& b) {
  U256 r;
  uint64_t borrow = 0;
  for (uint32_t k = 0; k < 4; ++k) {
    u128 difference = static_cast<u128>(a.w[k]) - b.w[k] - borrow;
    r.w[k] = static_cast<uint64_t>(difference);
    borrow = static_cast<uint64_t>(difference >> 127);
  }
  return r;
}

// Shifts by n below 256. The words sit in a zero-padded array so that every
// word is read without a branch; x >> 1 >> (63 - s) is x >> (64 - s), and 0
// for s = 0.
inline U256 shift_Left(const U256& a, uint32_t n) {
  const uint64_t padded[8] = {0, 0, 0, 0, a.w[0], a.w[1], a.w[2], a.w[3]};
  uint32_t q = n / 64, s = n % 64;
  U256 r;
  for (uint32_t k = 0; k < 4; ++k) r.w[k] = padded[4 + k - q] << s | padded[3 + k - q] >> 1 >> (63 - s);
  return r;
}

inline U256 shift_Right(const U256& a, uint32_t n) {
  const uint64_t padded[8] = {a.w[0], a.w[1], a.w[2], a.w[3], 0, 0, 0, 0};
  uint32_t q = n / 64, s = n % 64;
  U256 r;
  for (uint32_t k = 0; k < 4; ++k) r.w[k] = padded[k + q] >> s | padded[k + q + 1] << 1 << (63 - s);
  return r;
}

inline bool operator==(const U256& a, const U256& b) {
  return ((a.w[0] ^ b.w[0]) | (a.w[1] ^ b.w[1]) | (a.w[2] ^ b.w[2]) | (a.w[3] ^ b.w[3])) == 0;
}

inline bool operator<(const U256& a, const U256& b) {
  for (uint32_t k = 4; k-- > 1;)
    if (a.w[k] != b.w[k]) return a.w[k] < b.w[k];
  return a.w[0] < b.w[0];
}

// Anything above the low 64 bits.
inline bool above64(const U256& a) { return (a.w[1] | a.w[2] | a.w[3]) != 0; }

}  // namespace krv_bit_vec_detail

#endif
