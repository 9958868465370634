// Text to bit vector: "0x" hexadecimal and decimal text of any length, into
// the converter's shared result vector.
#include <algorithm>
#include <cstring>
#include <string>

#include "KrvBitVecText.h"
#include "KrvErrorBlock.h"
#include "KrvSimTime.h"

namespace {

// 0..15 for a hexadecimal digit, -1 for anything else (any byte value).
int digit_Value(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decimal digits are taken 9 at a time: the value times 10^9 plus the chunk.
constexpr size_t chunk_Digits = 9;

const std::string prefix = "value for assign value to KrvBitVec is ";

std::string too_Long(size_t count) { return prefix + "too long . it has " + std::to_string(count) + " digits"; }

}  // namespace

KrvBitVec& KrvStrConverter::Convert(const char* text) {
  if (text == nullptr) {
    error(prefix + "a null text");
    work.assign(1, 0);
    take_Words(1);
    return result;
  }
  size_t n = std::strlen(text);
  // No other radix prefix: "0b101" is decimal text with a bad character.
  if (n >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
    convert_Hex(text + 2, n - 2, text);
  else
    convert_Dec(text, n);
  return result;
}

void KrvStrConverter::convert_Hex(const char* digits, size_t count, const char* text) {
  if (count > UINT32_MAX / 4) {
    error(too_Long(count));
    work.assign(1, 0);
    take_Words(1);
    return;
  }
  uint32_t width = static_cast<uint32_t>(count) * 4;
  work.assign((uint64_t{width} + 31) / 32, 0);
  bool reported = false;
  // The last character is the least significant digit; a digit never
  // straddles two words.
  for (size_t j = 0; j < count; ++j) {
    int value = digit_Value(static_cast<unsigned char>(digits[count - 1 - j]));
    if (value < 0) {
      if (!reported) error(prefix + "not hex mode . value is " + text);
      reported = true;
      continue;
    }
    uint64_t pos = uint64_t{j} * 4;
    work[pos / 32] |= static_cast<uint32_t>(value) << (pos % 32);
  }
  take_Words(width);
}

void KrvStrConverter::convert_Dec(const char* text, size_t count) {
  // 10^n < 2^(10n/3): enough words for the value at every step.
  work.assign((uint64_t{count} * 10 / 3 + 31) / 32 + 1, 0);
  size_t used = 0;
  bool reported = false;
  size_t take = count % chunk_Digits == 0 ? chunk_Digits : count % chunk_Digits;
  for (size_t at = 0; at < count; at += take, take = chunk_Digits) {
    uint32_t chunk = 0, scale = 1;
    for (size_t k = at; k < at + take; ++k) {
      char c = text[k];
      bool digit = c >= '0' && c <= '9';
      if (!digit && !reported) error(prefix + "not asci mode . value is " + std::string(1, c));
      reported = reported || !digit;
      chunk = chunk * 10 + (digit ? static_cast<uint32_t>(c - '0') : 0);
      scale *= 10;
    }
    // scale is at most 10^9, so the carry out of a word stays below 2^32.
    uint64_t carry = chunk;
    for (size_t i = 0; i < used; ++i) {
      uint64_t t = uint64_t{work[i]} * scale + carry;
      work[i] = static_cast<uint32_t>(t);
      carry = t >> 32;
    }
    if (carry != 0) work[used++] = static_cast<uint32_t>(carry);
  }
  uint64_t bits = used == 0 ? 1 : 32 * (uint64_t{used} - 1) + (32 - __builtin_clz(work[used - 1]));
  if (bits > UINT32_MAX) {
    error(too_Long(count));
    work.assign(1, 0);
    bits = 1;
  }
  take_Words(static_cast<uint32_t>(bits));
}

void KrvStrConverter::take_Words(uint32_t width) {
  result.Resize(width);
  uint32_t count = result.GetWordCount();
  for (uint32_t i = 0; i < count; ++i) result.SetRange(32 * i, std::min(32 * i + 31, width - 1), work[i]);
}

void KrvStrConverter::error(const std::string& message) {
  krv_Report(KrvMsg::bit_Vec_String, {std::string(32, '-') + "\n", "The error is :", message + "\n",
                                      "time is " + get_Sim_Time_Str(), "making stop simulation"});
}
