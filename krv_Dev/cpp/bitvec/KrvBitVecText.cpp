// Text forms of KrvBitVec: binary and hexadecimal digits with grouping, the
// GetStr size and range checks, and printing of vectors and their proxies.
#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>

#include "KrvBitVec.h"
#include "KrvBitVecText.h"
#include "KrvConfig.h"

namespace {

constexpr uint64_t print_Max = 1000;
const char* const size_Note = "Not init yet or size > 1000 (use slice for this case)";

// A vector whose width and word count disagree was never built; a length
// over the limit is too long for one text.
bool printable(const KrvBitVec& v, uint64_t length) {
  uint64_t width = v.GetSize();
  uint64_t count = v.GetWordCount();
  return width >= count && width <= 32 * count && length <= print_Max;
}

const char* note(const std::string& text) {
  krv_Bit_Vec_Str.note = text;
  return krv_Bit_Vec_Str.note.c_str();
}

void print_In_Mode(std::ostream& out, const KrvBitVec& v, uint32_t mode) {
  if (mode == 0) out << v;
  if (mode == 1) v.PrintBin(out);
  if (mode == 2) v.PrintHex(out);
}

}  // namespace

KrvBitVec& KrvBitVec::assign_Text(const char* text) { return Copy(krv_Str_Converter.Convert(text)); }

const char* KrvBitVec::ToStr(uint32_t mode) const {
  std::vector<char>& buf = krv_Bit_Vec_Str.digits;
  if (buf.empty()) buf.resize(1);
  if (mode != 1 && mode != 2) {
    buf[0] = '\0';
    return buf.data();
  }
  uint32_t bits = mode == 1 ? 1 : 4;
  uint32_t digit_Mask = (1u << bits) - 1;
  uint64_t digits = size == 0 ? 1 : (uint64_t{size} - 1) / bits + 1;
  // A group size of 0 is refused by the settings; it means no grouping here.
  uint64_t group = KrvConfig::get_Use_Underscore() ? KrvConfig::get_Underscore_Group() : 0;
  uint64_t marks = group == 0 ? 0 : (digits - 1) / group;
  uint64_t length = digits + marks;
  if (buf.size() < length + 1) buf.resize(length + 1);
  // From the least significant digit, written backwards from the end.
  char* out = buf.data() + length;
  *out = '\0';
  for (uint64_t d = 0; d < digits; ++d) {
    if (group != 0 && d != 0 && d % group == 0) *--out = '_';
    uint64_t pos = d * bits;
    uint32_t value = size == 0 ? 0 : (words[pos / 32] >> (pos % 32)) & digit_Mask;
    *--out = "0123456789abcdef"[value];
  }
  return buf.data();
}

const char* KrvBitVec::GetStr(uint32_t mode) const {
  if (!printable(*this, size)) return note(size_Note);
  return mode == 0 ? krv_Dec_Printer.ToStr(*this) : ToStr(mode);
}

const char* KrvBitVec::GetStr(uint32_t a, uint32_t b, uint32_t mode) const {
  uint32_t lo = std::min(a, b), hi = std::max(a, b);
  if (!printable(*this, uint64_t{hi} - lo + 1)) return note(size_Note);
  if (hi >= size) return note("index " + std::to_string(hi) + " is out of range");
  return GetRange(lo, hi).GetStr(mode);
}

void KrvBitVec::PrintBin(std::ostream& out) const { out << ToStr(1); }

void KrvBitVec::PrintHex(std::ostream& out) const { out << ToStr(2); }

std::ostream& operator<<(std::ostream& out, const KrvBitVec& v) {
  if (v.GetSize() <= 32) return out << v.ToUint();
  krv_Dec_Printer.Print(out, v);
  return out;
}

std::ostream& operator<<(std::ostream& out, const KrvBitVecFormat& f) {
  if (f.GetTarget()) print_In_Mode(out, *f.GetTarget(), f.GetPrintMode());
  return out;
}

std::ostream& operator<<(std::ostream& out, const KrvBitVecRangeRef& r) {
  if (r.GetTarget()) print_In_Mode(out, *r.Eval(), r.GetPrintMode());
  return out;
}

std::ostream& operator<<(std::ostream& out, const KrvBitVecExpr& e) { return out << *e.Eval(); }
