// Text to bit vector and bit vector to decimal text, in shared buffers.
//
// Each object works in buffers that grow to the longest text or value seen
// and never shrink; a returned vector or text is valid until the next
// conversion of the same kind, so callers print or copy it at once.
#ifndef KRV_BIT_VEC_TEXT_H
#define KRV_BIT_VEC_TEXT_H

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "KrvBitVec.h"

// Text to vector. Decimal text gives the value's significant bits (at least
// 1); "0x" text gives 4 bits per digit, leading zeros included. There is no
// other radix prefix. A bad character is reported once per text and reads as 0.
class KrvStrConverter {
 public:
  KrvStrConverter() = default;
  KrvStrConverter(const KrvStrConverter&) = delete;
  KrvStrConverter& operator=(const KrvStrConverter&) = delete;

  // The converter's result vector, overwritten by the next call.
  KrvBitVec& Convert(const char* text);

 private:
  void convert_Hex(const char* digits, size_t count, const char* text);
  void convert_Dec(const char* text, size_t count);
  // The low words of the work buffer into the result, resized to width.
  void take_Words(uint32_t width);
  void error(const std::string& message);

  std::vector<uint32_t> work;
  KrvBitVec result{0, 100};
};

// Vector to decimal text of any width.
class KrvDecPrinter {
 public:
  KrvDecPrinter() = default;
  KrvDecPrinter(const KrvDecPrinter&) = delete;
  KrvDecPrinter& operator=(const KrvDecPrinter&) = delete;

  // The printer's text, overwritten by the next call; "0" for a zero value.
  const char* ToStr(const KrvBitVec& v);
  void Print(std::ostream& out, const KrvBitVec& v);

 private:
  // Base 10^9, least significant first.
  std::vector<uint32_t> cells;
  std::vector<char> text;
};

// The digits of KrvBitVec::ToStr and the note that GetStr returns in place
// of a value.
struct KrvBitVecStrBuffers {
  std::vector<char> digits;
  std::string note;
};

extern KrvStrConverter krv_Str_Converter;
extern KrvDecPrinter krv_Dec_Printer;
extern KrvBitVecStrBuffers krv_Bit_Vec_Str;

#endif
