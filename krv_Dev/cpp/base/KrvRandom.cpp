/*
 * Produces pseudo-random numbers from a 351-word state: seed fills it, regenerate rewrites it
 * whole, and next_Word tempers one word per call. Every other draw is built on next_Word, and the
 * free functions share the generator that krv_Random returns.
 */
#include "KrvRandom.h"

#include <cstring>

namespace {

// MT11213A: 351 words, middle offset 175, separation point 19.
constexpr uint32_t middle_Offset = 175;
constexpr uint32_t upper_Mask = 0xFFF80000u;
constexpr uint32_t lower_Mask = 0x0007FFFFu;
constexpr uint32_t twist_Matrix = 0xE4BD75F5u;

uint32_t temper(uint32_t y) {
  y ^= y >> 11;
  y ^= (y << 7) & 0x655E5280u;
  y ^= (y << 15) & 0xFFD58000u;
  y ^= y >> 17;
  return y;
}

}  // namespace

void KrvRandom::seed(uint32_t s) {
  uint32_t x = s;
  for (uint32_t& word : state) {
    x = x * 29943829u - 1u;  // unsigned: wraps modulo 2^32
    word = x;
  }
  // With the index past the end, the first next_Word regenerates before it reads.
  index = state_Size;
}

// In place and in order, so the last words already see the new early ones.
void KrvRandom::regenerate() {
  for (uint32_t k = 0; k < state_Size; ++k) {
    uint32_t y = (state[k] & upper_Mask) | (state[(k + 1) % state_Size] & lower_Mask);
    state[k] = state[(k + middle_Offset) % state_Size] ^ (y >> 1) ^ ((y & 1u) ? twist_Matrix : 0u);
  }
  index = 0;
}

uint32_t KrvRandom::next_Word() {
  if (index >= state_Size) regenerate();
  return temper(state[index++]);
}

// y fills the top 32 bits of the mantissa of a double in [1, 2).
double KrvRandom::next_Double() {
  uint32_t y = next_Word();
  uint32_t low = y << 20;
  uint32_t high = (y >> 12) | 0x3FF00000u;
  uint64_t bits = (static_cast<uint64_t>(high) << 32) | low;
  double d;
  std::memcpy(&d, &bits, sizeof d);
  // d lies in [1, 2), so the result lies in [0, 1) in steps of 2^-32.
  return d - 1.0;
}

int32_t KrvRandom::next_In_Range(int32_t min, int32_t max) {
  // A word is drawn even when max < min, which returns INT32_MIN. With min -2 and max 2 the span
  // is 5, and d 0.99 gives -2 + 4 = 2.
  double d = next_Double();
  if (max < min) return INT32_MIN;
  int64_t span = static_cast<int64_t>(max) - min + 1;  // up to 2^32
  int64_t value = min + static_cast<int64_t>(static_cast<double>(span) * d);
  return static_cast<int32_t>(value > max ? max : value);
}

KrvRandom& krv_Random() {
  // Seeded with 1 on first use, so each run repeats the same sequence unless it is reseeded.
  static KrvRandom generator(1);
  return generator;
}

uint32_t get_Rand_In_Range(uint32_t a, uint32_t b) {
  uint32_t lo = a < b ? a : b;
  uint64_t span = static_cast<uint64_t>(a < b ? b - a : a - b) + 1;  // up to 2^32
  uint32_t word = krv_Random().next_Word();
  // For a = 0 and b = UINT32_MAX the span is 2^32, so the raw word is returned.
  if (span > UINT32_MAX) return word;
  return lo + static_cast<uint32_t>(word % span);
}

uint32_t get_Rand_In_Int_Range(int32_t a, int32_t b) {
  int32_t lo = a < b ? a : b;
  int32_t hi = a < b ? b : a;
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo) + 1;  // up to 2^32
  uint32_t word = krv_Random().next_Word();
  if (span > UINT32_MAX) return word;
  // For a = -3 and b = 2, lo is -3 and the span is 6; the unsigned sum wraps, so read as an
  // int32_t the result lies in -3..2.
  return static_cast<uint32_t>(lo) + static_cast<uint32_t>(word % span);
}
