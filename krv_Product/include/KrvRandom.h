// The framework's random generator: the Mersenne twister MT11213A.
#ifndef KRV_RANDOM_H
#define KRV_RANDOM_H

#include <cstdint>

// A given seed yields the same sequence on every machine.
class KrvRandom {
 public:
  static constexpr uint32_t state_Size = 351;

  explicit KrvRandom(uint32_t s = 1) { seed(s); }

  // Fills the state by x = x * 29943829 - 1; the first draw regenerates it.
  void seed(uint32_t s);
  uint32_t next_Word();
  // A draw y as y / 2^32: in [0, 1), never 1.0.
  double next_Double();
  // min + floor((max - min + 1) * next_Double()), at most max. max < min
  // gives INT32_MIN (0x80000000); a draw is consumed all the same.
  int32_t next_In_Range(int32_t min, int32_t max);

  uint32_t get_State_Word(uint32_t k) const { return state[k % state_Size]; }

 private:
  void regenerate();

  uint32_t state[state_Size];
  uint32_t index;
};

// The one generator of the whole system, seed 1 at load.
KrvRandom& krv_Random();

// A value from [min(a, b), max(a, b)] drawn from krv_Random(): the smaller
// bound + next_Word modulo the span; a span of all 2^32 values is one next_Word.
uint32_t get_Rand_In_Range(uint32_t a, uint32_t b);
// The same for signed bounds; the result is the value's 32-bit pattern.
uint32_t get_Rand_In_Int_Range(int32_t a, int32_t b);

#endif
