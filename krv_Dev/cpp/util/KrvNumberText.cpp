// Number texts of KrvUtil.h: format tests and conversions from decimal,
// hexadecimal, Verilog binary and floating text.
#include "KrvUtil.h"

#include <locale.h>

#include <cstdlib>

#include "KrvErrorBlock.h"
#include "KrvFileIo.h"
#include "KrvTextScan.h"

using krv_text::all_Of;

namespace {

// Matches space and tab through carriage return (tab, newline, vertical tab, form feed, return),
// the set C isspace gives in the C locale, without depending on the process locale.
bool is_Space_Char(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool is_Digit(char c) { return c >= '0' && c <= '9'; }

// Gives 0 to 15 for one hexadecimal digit in either case, and -1 for any other character;
// is_Hex_Digit tests for that -1.
int hex_Value(char c) {
  if (is_Digit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool is_Hex_Prefix(const std::string& text) {
  return text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
}

bool is_Hex_Digit(char c) { return hex_Value(c) >= 0; }
bool is_Bin_Digit(char c) { return c == '0' || c == '1'; }
bool is_Zero_Or_Point(char c) { return c == '0' || c == '.'; }

// The length of the decimal floating number at the start of s (after blanks,
// with sign, fraction and exponent): what a plain C atof reads, without the
// hexadecimal, inf and nan forms that glibc would add.
size_t decimal_Float_Length(const char* s) {
  size_t i = 0;
  while (is_Space_Char(s[i])) ++i;
  if (s[i] == '+' || s[i] == '-') ++i;
  size_t digits = 0;
  while (is_Digit(s[i])) ++i, ++digits;
  if (s[i] == '.') {
    ++i;
    while (is_Digit(s[i])) ++i, ++digits;
  }
  // digits counts those before and after the point together, so ".5" and "5." are numbers, while
  // "." or a lone sign give length 0.
  if (digits == 0) return 0;
  // An exponent counts only when a digit follows the e and its optional sign: in "2e+" i stays
  // after the 2, so the length is 1.
  if (s[i] == 'e' || s[i] == 'E') {
    size_t e = i + 1;
    if (s[e] == '+' || s[e] == '-') ++e;
    if (is_Digit(s[e])) {
      while (is_Digit(s[e])) ++e;
      i = e;
    }
  }
  return i;
}

// Numbers are read with the C locale's point, whatever the process locale is.
locale_t c_Locale() {
  // Made once, on the first call; a null result from newlocale makes c_Strtod fall back to the
  // process locale's strtod.
  static locale_t loc = newlocale(LC_ALL_MASK, "C", nullptr);
  return loc;
}

double c_Strtod(const char* number) {
  locale_t loc = c_Locale();
  return loc ? strtod_l(number, nullptr, loc) : std::strtod(number, nullptr);
}

// Reads from the last character back to index 2, and text[0] is never checked. An underscore is
// skipped without moving the weight, while any other non-hex character still takes a place with
// value 0. Example: "0x1_F" gives 15*1 + 1*16 = 31.
uint32_t hex_Str_To_Word(const std::string& text) {
  if (text.size() < 2 || (text[1] != 'x' && text[1] != 'X')) return 0;
  uint32_t sum = 0;
  uint32_t weight = 1;  // wraps to 0 past eight digits, as the sum wraps modulo 2^32
  for (size_t i = text.size(); i-- > 2;) {
    char c = text[i];
    if (c == '_') continue;
    int v = hex_Value(c);
    if (v >= 0) sum += static_cast<uint32_t>(v) * weight;
    weight *= 16;
  }
  return sum;
}

// The width before the quote caps how many bits are read from the right, at most 32; bits past the
// width are dropped and any character but '1' reads as 0. Example: "3'b1101" keeps the low three,
// 101, giving 5. A width of 0, or no digits before the quote, gives 0.
uint32_t bin_Str_To_Word(const std::string& text) {
  size_t quote = text.find('\'');
  if (quote == std::string::npos || quote + 1 >= text.size() || text[quote + 1] != 'b') return 0;
  int32_t size = str_To_Dec(text.substr(0, quote));
  uint32_t limit = size <= 0 ? 0 : (size > 32 ? 32 : static_cast<uint32_t>(size));
  uint32_t word = 0;
  uint32_t bit = 0;
  for (size_t i = text.size(); i-- > quote + 2 && bit < limit; ++bit)
    if (text[i] == '1') word |= uint32_t{1} << bit;
  return word;
}

// Values beyond the int32 range clamp to its ends, and NaN fails the first test and gives
// INT32_MIN. Inside the range the cast truncates toward zero, so -2.7 gives -2.
int32_t truncate_To_Int(double value) {
  if (!(value > -2147483649.0)) return INT32_MIN;
  if (!(value < 2147483648.0)) return INT32_MAX;
  return static_cast<int32_t>(value);
}

}  // namespace

// Digits only, with no sign, blank or underscore, so "-5" is not decimal here although str_To_Dec
// reads it.
bool is_Dec_Str(const std::string& text) { return !text.empty() && all_Of(text, 0, is_Digit); }

bool is_Hex_Str(const std::string& text) { return is_Hex_Prefix(text) && all_Of(text, 2, is_Hex_Digit); }

// Needs a non-empty decimal width, a quote and a lowercase b. There may be no digits after the b,
// so "4'b" passes.
bool is_Verilog_Bin_Str(const std::string& text) {
  size_t quote = text.find('\'');
  if (quote == std::string::npos || quote == 0) return false;
  if (!is_Dec_Str(text.substr(0, quote))) return false;
  if (quote + 1 >= text.size() || text[quote + 1] != 'b') return false;
  return all_Of(text, quote + 2, is_Bin_Digit);
}

// Floating when the leading number reads nonzero, or when the text is only zeros and points. "0.0"
// passes by the second test, "0e5" by neither, and "1abc" by the first, since only the leading
// number counts.
bool is_Float_Str(const std::string& text) {
  if (text.empty()) return false;
  return str_To_Double(text) != 0.0 || all_Of(text, 0, is_Zero_Or_Point);
}

// Unlike is_Dec_Str, the empty text passes. "0x" alone is not taken as hexadecimal, so it is
// checked as decimal digits and fails.
bool is_Num_Str(const std::string& text) {
  if (text.size() > 2 && is_Hex_Prefix(text)) return all_Of(text, 2, is_Hex_Digit);
  return all_Of(text, 0, is_Digit);
}

// The first match wins: "10" is decimal although is_Float_Str would also accept it, and "1e3"
// falls through to floating.
uint32_t get_Str_Format(const std::string& text) {
  if (is_Dec_Str(text)) return format_Dec;
  if (is_Hex_Str(text)) return format_Hex;
  if (is_Verilog_Bin_Str(text)) return format_Verilog_Bin;
  if (is_Float_Str(text)) return format_Float;
  return format_String;
}

// format_Detect picks the reader from the text. A float is truncated and clamped to int32, and a
// hex or binary word is reinterpreted, so a word with the top bit set comes out negative.
int32_t str_To_Int(const std::string& text, uint32_t format) {
  if (format == format_Detect) format = get_Str_Format(text);
  switch (format) {
    case format_Dec:
      return str_To_Dec(text);
    case format_Hex:
      return static_cast<int32_t>(hex_Str_To_Word(text));
    case format_Verilog_Bin:
      return static_cast<int32_t>(bin_Str_To_Word(text));
    case format_Float:
      return truncate_To_Int(str_To_Double(text));
    case format_String:
      krv_Report(KrvMsg::format_String_Value, {"Warning ***: format of str " + krv_Clip_For_Message(text) +
                                               " is format_String. can't return value"});
      return 0;
    default:
      return 0;
  }
}

// Skips leading spaces and one sign, then reads digits up to the first non-digit. The sum wraps
// modulo 2^32 and is negated in unsigned arithmetic, so "-2147483648" gives INT32_MIN and no
// digits give 0.
int32_t str_To_Dec(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && is_Space_Char(text[i])) ++i;
  bool negative = i < text.size() && text[i] == '-';
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  uint32_t value = 0;
  for (; i < text.size() && is_Digit(text[i]); ++i) value = value * 10 + static_cast<uint32_t>(text[i] - '0');
  return static_cast<int32_t>(negative ? 0u - value : value);
}

// Only the decimal prefix found by decimal_Float_Length reaches strtod, so "0x10" gives 0, "inf"
// and "nan" give 0, and trailing text is ignored.
double str_To_Double(const std::string& text) {
  size_t length = decimal_Float_Length(text.c_str());
  if (length == 0) return 0.0;
  std::string number = text.substr(0, length);
  return c_Strtod(number.c_str());
}
