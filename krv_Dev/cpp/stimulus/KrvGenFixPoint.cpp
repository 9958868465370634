/*
 * Fixed-point values built from two range generators, one for the integer part and one for the
 * fraction bits. set checks the sizes and bounds and marks the generator initialised only on
 * success. gen packs both draws into one 32-bit word with the fraction in the low bits. gen_Double
 * adds the fraction bits to the integer as binary weights. Both draws refuse to run until set has
 * succeeded.
 */
#include "KrvGenFixPoint.h"

#include <string>
#include <utility>

#include "KrvConfig.h"
#include "KrvErrorBlock.h"

void KrvGenFixPoint::set(uint32_t intBits, uint32_t fracBits, uint32_t lo, uint32_t hi) {
  initialised = false;
  if (intBits > 32 || fracBits > 32) {
    krv_Report(KrvMsg::gen_Fix_Point, {"size " + std::to_string(intBits) + "." + std::to_string(fracBits) +
                                       " cannot create KrvGenFixPoint generator"});
    return;
  }
  uint32_t m = krv_Gen_Top(intBits);
  // A hi of 0xFFFFFFFF asks for the top of the integer width.
  if (hi == 0xFFFFFFFFu) hi = m;
  if (lo > hi) std::swap(lo, hi);
  // The check comes after the swap, so it tests the larger bound.
  if (hi > m) {
    krv_Report(KrvMsg::gen_Fix_Point,
               {std::to_string(hi) + " > " + std::to_string(m) + " cannot create KrvGenFixPoint generator"});
    return;
  }
  // Only a warning: set still succeeds, but gen later refuses this size through check_Ready, and
  // only gen_Double serves it.
  if (intBits + fracBits > 32)
    krv_Report(KrvMsg::gen_Fix_Point_Wide,
               {"Warning *** the mutual size is > 32 could not use GenD without problems"});
  int_Bits = intBits;
  frac_Bits = fracBits;
  min = lo;
  max = hi;
  int_Gen.set_Range(intBits, lo, hi);
  frac_Gen.set_Range(fracBits, 0, krv_Gen_Top(fracBits));
  initialised = true;
}

bool KrvGenFixPoint::check_Ready(bool packed) {
  if (!initialised) {
    krv_Report(KrvMsg::gen_Fix_Point, {"KrvGenFixPoint object not initial please init it"});
    return false;
  }
  // The 32-bit form has no room for the bits above 31.
  if (packed && int_Bits + frac_Bits > 32) {
    krv_Report(KrvMsg::gen_Fix_Point,
               {"KrvGenFixPoint size " + std::to_string(int_Bits + frac_Bits) + " is beyond the 32 bit vector"});
    return false;
  }
  return true;
}

// Fraction draw in bits [0, fracBits - 1], integer draw above it.
uint32_t KrvGenFixPoint::gen() {
  if (!check_Ready(true)) return 0;
  uint64_t fraction = frac_Gen.gen() & krv_Gen_Top(frac_Bits);
  // The parts are held in 64 bits so the shift stays defined when frac_Bits is 32. With 4.4 bits,
  // integer 9 and fraction 3 give 9 << 4 | 3 = 147.
  uint64_t integer = int_Gen.gen() & krv_Gen_Top(int_Bits);
  return static_cast<uint32_t>(fraction | (integer << frac_Bits));
}

double KrvGenFixPoint::gen_Double() {
  if (!check_Ready(false)) return 0.0;
  double value = int_Gen.gen();
  uint32_t fraction = frac_Gen.gen();
  double weight = 0.5;
  // Bit k of the fraction adds 2^-(k+1), so bit 0 adds 0.5. With 2 fraction bits, 0b01 adds 0.5
  // and 0b10 adds 0.25.
  for (uint32_t k = 0; k < frac_Bits; ++k, weight /= 2) {
    if (fraction >> k & 1u) value += weight;
  }
  return value;
}
