// Ranges, concatenation and reversal of KrvBitVec.
#include <algorithm>
#include <cstdint>
#include <string>

#include "KrvBitVec.h"
#include "KrvBitVecWords.h"
#include "KrvBits.h"

KrvBitVec& KrvBitVec::range_Wide(uint32_t lo, uint32_t hi) const {
  // A high index past the width reports and gives a width-0 temporary.
  if (hi >= size) {
    index_Error(hi);
    KrvBitVec& zero = temp(0);
    zero = 0;
    return zero;
  }
  KrvBitVec& r = temp(hi - lo + 1);
  uint32_t rc = r.size_Rec->word_Count;
  for (uint32_t i = 0; i < rc; ++i)
    r.words[i] = krv_words::read32(words, size_Rec->word_Count, lo + uint64_t{i} * 32);
  r.MaskTopWord();
  return r;
}

void KrvBitVec::set_Range_Wide(uint32_t lo, uint32_t hi, const KrvBitVec& value) {
  if (hi >= size) {
    index_Error(hi);
    return;
  }
  // A vector written into itself is copied first, since copy_Bits would otherwise read bits it has
  // already overwritten.
  if (&value == this) {
    KrvBitVec source(value);
    set_Range_Wide(lo, hi, source);
    return;
  }
  krv_words::copy_Bits(words, lo, value.words, value.size_Rec->word_Count, 0, uint64_t{hi} - lo + 1);
}

KrvBitVec& KrvBitVec::concat_Wide(const KrvBitVec& b) const {
  if (size > UINT32_MAX - b.size) {
    Error("Concat of " + std::to_string(size) + " and " + std::to_string(b.size) +
          " bits is wider than 4294967295 bits");
    KrvBitVec& zero = temp(0, &b);
    zero = 0;
    return zero;
  }
  // This vector takes the low bits and b sits above it: 40 and 8 bits give 48 bits with b at
  // 40..47.
  KrvBitVec& r = temp(size + b.size, &b);
  uint32_t rc = r.size_Rec->word_Count;
  uint32_t count = size_Rec->word_Count;
  for (uint32_t i = 0; i < rc; ++i) r.words[i] = krv_words::at(words, count, i);
  krv_words::copy_Bits(r.words, size, b.words, b.size_Rec->word_Count, 0, b.size);
  r.MaskTopWord();
  return r;
}

void KrvBitVec::Reverse(uint32_t unit) {
  // Units of 1, 8 and 16, and 32 when the width is a multiple of 32, take the word path; other
  // units, and 32 with a short top word, go through reverse_Units.
  switch (unit) {
    case 0:
      Error("size_To_Iter is 0, it must be great then 0");
      return;
    case 8:
      if (size % 8 != 0) {
        Error("can't make reverse to bit_Vector size " + std::to_string(size) +
              ". this size is not multiplication of 8");
        return;
      }
      break;
    case 16:
      if (size % 16 != 0) {
        Error("Can't do reverse bit vector of size " + std::to_string(size) +
              ". because this size is not multiple of 16");
        return;
      }
      break;
    case 1:
      break;
    case 32:
      // A short top word is a short last unit: it goes to the lowest bits.
      if (size % 32 != 0) {
        reverse_Units(unit);
        return;
      }
      break;
    default:
      reverse_Units(unit);
      return;
  }
  reverse_Words(unit);
}

void KrvBitVec::reverse_Words(uint32_t unit) {
  uint32_t count = size_Rec->word_Count;
  // Word order flips, then the units inside each word flip; e.g. 40 bits by bytes leave the value
  // in the top 40 of 64 bits, and a shift of 24 brings it down.
  std::reverse(words, words + count);
  for (uint32_t i = 0; i < count; ++i) {
    if (unit == 8) words[i] = swap_Bytes(words[i]);
    if (unit == 16) words[i] = swap_Half_Words(words[i]);
    if (unit == 1) words[i] = reverse_Bits_32(words[i]);
  }
  // The value now sits at the top of the word array; bring it down to bit 0.
  if (size % 32 != 0) krv_words::shift_Right(words, count, 32 - size % 32);
}

void KrvBitVec::reverse_Units(uint32_t unit) {
  KrvBitVec mirrored(0, size);
  uint32_t count = size_Rec->word_Count;
  // The unit at bit at moves to size - at - len, keeping its inner bit order: 10 bits in units of
  // 4 send 0..3 to 6..9, 4..7 to 2..5 and 8..9 to 0..1.
  for (uint64_t at = 0; at < size; at += unit) {
    uint64_t len = std::min<uint64_t>(unit, size - at);
    krv_words::copy_Bits(mirrored.words, size - at - len, words, count, at, len);
  }
  std::copy(mirrored.words, mirrored.words + count, words);
}
