// Bit-field and bit-order functions on 32-bit words; bit 0 is the least
// significant. Bounds may come in either order. Bits beyond 31 read as 0 and
// writes to them are dropped.
#ifndef KRV_BITS_H
#define KRV_BITS_H

#include <cstdint>

// Bits lo..hi of word replaced by the low hi - lo + 1 bits of value.
uint32_t set_Bit_Field(uint32_t lo, uint32_t hi, uint32_t word, uint32_t value);
// Bits lo..hi of word moved down to bit 0.
uint32_t get_Bit_Field(uint32_t lo, uint32_t hi, uint32_t word);

uint32_t swap_Bytes(uint32_t word);
uint32_t swap_Half_Words(uint32_t word);
// Bit k moves to bit 31 - k.
uint32_t reverse_Bits_32(uint32_t word);
// The low size bits reversed, higher bits dropped. Sizes up to 8 go through
// small_Reverse_Bits (so size 0 reverses 8 bits); above 32 warns and uses 32.
uint32_t reverse_Bits(uint32_t value, uint32_t size);
// The low size bits of the byte reversed; size 0 means 8, above 8 warns and uses 8.
uint32_t small_Reverse_Bits(uint8_t value, uint32_t size);

// Index of the first differing (set) bit, searched from bit 31 down or,
// with fromLsb, from bit 0 up; -1 when there is none.
int32_t first_Diff_Bit(uint32_t a, uint32_t b, bool fromLsb);
int32_t first_Set_Bit(uint32_t word, bool fromLsb);

// Bits needed to write value: 1 for 0 and 1, else floor(log2(value)) + 1.
uint32_t get_Bits_Num(uint32_t value);

uint32_t abs_Diff(uint32_t a, uint32_t b);
void order_Pair(uint32_t& a, uint32_t& b);
uint64_t make_U64(uint32_t lo, uint32_t hi);
// Writes both halves of value and returns the high one.
uint32_t split_U64(uint64_t value, uint32_t& lo, uint32_t& hi);

#endif
