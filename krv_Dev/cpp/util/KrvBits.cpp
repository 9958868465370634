/*
 * Word-level helpers on 32-bit values: reading and writing bit fields, byte and half-word swaps,
 * and bit reversal through a mirror table built once. Also finding the first set or differing bit,
 * counting the bits a value needs, ordering a pair, and joining or splitting 64-bit values.
 */
#include "KrvBits.h"

#include <array>

#include "KrvConfig.h"
#include "KrvErrorBlock.h"

namespace {

// A mask of the low width bits; widths of 64 and more give all ones.
uint64_t low_Mask(uint64_t width) { return width >= 64 ? ~uint64_t{0} : (uint64_t{1} << width) - 1; }

// Built once on first call. Each entry is its index's 8 bits in mirrored order; for example, 0x01
// maps to 0x80.
const std::array<uint8_t, 256>& byte_Reverse_Table() {
  static const std::array<uint8_t, 256> table = [] {
    std::array<uint8_t, 256> t{};
    for (unsigned v = 0; v < 256; ++v) {
      unsigned r = 0;
      for (unsigned k = 0; k < 8; ++k)
        if (v & (1u << k)) r |= 0x80u >> k;
      t[v] = static_cast<uint8_t>(r);
    }
    return t;
  }();
  return table;
}

}  // namespace

// The bounds are ordered first, and a field starting above bit 31 leaves the word as it is. The
// mask is built in 64 bits so a full 0..31 field does not overflow the shift. Example: lo 4, hi 7,
// word 0xFFFF, value 3 gives mask 0xF0, field 0x30 and result 0xFF3F.
uint32_t set_Bit_Field(uint32_t lo, uint32_t hi, uint32_t word, uint32_t value) {
  order_Pair(lo, hi);
  if (lo > 31) return word;
  uint64_t mask = low_Mask(uint64_t{hi} - lo + 1) << lo;
  uint64_t field = (static_cast<uint64_t>(value) << lo) & mask;
  return static_cast<uint32_t>((word & ~mask) | field);
}

// Example: lo 4, hi 7 on 0x1234 gives 0x3. Bits of a field above 31 read as 0.
uint32_t get_Bit_Field(uint32_t lo, uint32_t hi, uint32_t word) {
  order_Pair(lo, hi);
  if (lo > 31) return 0;
  return static_cast<uint32_t>((word >> lo) & low_Mask(uint64_t{hi} - lo + 1));
}

uint32_t swap_Bytes(uint32_t word) {
  return (word >> 24) | ((word >> 8) & 0x0000FF00u) | ((word << 8) & 0x00FF0000u) | (word << 24);
}

uint32_t swap_Half_Words(uint32_t word) { return (word >> 16) | (word << 16); }

uint32_t reverse_Bits_32(uint32_t word) {
  const auto& table = byte_Reverse_Table();
  return (uint32_t{table[word & 0xFF]} << 24) | (uint32_t{table[(word >> 8) & 0xFF]} << 16) |
         (uint32_t{table[(word >> 16) & 0xFF]} << 8) | table[word >> 24];
}

// Example: size 12, value 1 reverses to 0x80000000, and the shift by 20 gives 0x800.
uint32_t reverse_Bits(uint32_t value, uint32_t size) {
  if (size > 32) {
    krv_Report(KrvMsg::reverse_Bits_Size, {"Warning: Use size > 32 at reverse_Bits change it to 32"});
    size = 32;
  }
  // For sizes up to 8 only the low byte of value is used.
  if (size <= 8) return small_Reverse_Bits(static_cast<uint8_t>(value), size);
  return reverse_Bits_32(value) >> (32 - size);
}

uint32_t small_Reverse_Bits(uint8_t value, uint32_t size) {
  if (size > 8) {
    krv_Report(KrvMsg::reverse_Bits_Size, {"Warning: Use size > 8 at small_Reverse_Bits change it to 8"});
    size = 8;
  }
  // A size of 0 reverses a whole byte.
  if (size == 0) size = 8;
  return static_cast<uint32_t>(byte_Reverse_Table()[value] >> (8 - size));
}

int32_t first_Diff_Bit(uint32_t a, uint32_t b, bool fromLsb) { return first_Set_Bit(a ^ b, fromLsb); }

int32_t first_Set_Bit(uint32_t word, bool fromLsb) {
  // The builtins are undefined on zero, so zero is answered first with -1.
  if (word == 0) return -1;
  return fromLsb ? __builtin_ctz(word) : 31 - __builtin_clz(word);
}

// Both 0 and 1 need 1 bit; 5 needs 3.
uint32_t get_Bits_Num(uint32_t value) { return value <= 1 ? 1 : 32 - __builtin_clz(value); }

uint32_t abs_Diff(uint32_t a, uint32_t b) { return a > b ? a - b : b - a; }

void order_Pair(uint32_t& a, uint32_t& b) {
  if (a > b) {
    uint32_t t = a;
    a = b;
    b = t;
  }
}

uint64_t make_U64(uint32_t lo, uint32_t hi) { return (static_cast<uint64_t>(hi) << 32) | lo; }

// Returns hi as well as storing it.
uint32_t split_U64(uint64_t value, uint32_t& lo, uint32_t& hi) {
  lo = static_cast<uint32_t>(value);
  hi = static_cast<uint32_t>(value >> 32);
  return hi;
}
