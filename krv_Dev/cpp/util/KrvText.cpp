// Text helpers of KrvUtil.h: number to text, split and join, blanks, search
// and replace.
#include "KrvUtil.h"

#include <cstdio>

#include "KrvTextScan.h"

using krv_text::all_Of;
using krv_text::split_Into;

namespace {

bool is_Blank_Char(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::string int_To_Str(int32_t value) { return std::to_string(value); }
std::string int_To_Str(uint32_t value) { return std::to_string(value); }
std::string int_To_Str(int64_t value) { return std::to_string(value); }
std::string int_To_Str(uint64_t value) { return std::to_string(value); }

// %x gives lowercase digits with no 0x prefix or padding; at most eight digits and the terminator
// go into the 12-byte buffer.
std::string int_To_Hex_Str(uint32_t value) {
  char text[12];
  std::snprintf(text, sizeof text, "%x", value);
  return text;
}

// With a space separator, runs of spaces and tabs become single spaces first. Empty pieces are
// dropped either way, so "a,,b" gives two pieces.
std::vector<std::string> split_Str(const std::string& text, char sep) {
  std::vector<std::string> pieces;
  split_Into(sep == ' ' ? collapse_Blanks(text) : text, sep, pieces);
  return pieces;
}

// A space follows each item, so the result ends in one, and an empty list gives "".
std::string join_Str_List(const std::vector<std::string>& list) {
  std::string text;
  for (const std::string& item : list) text += item + ' ';
  return text;
}

// Each run of spaces and tabs becomes one space, including a run at either end; newlines and other
// characters are kept as they are.
std::string collapse_Blanks(const std::string& text) {
  std::string result;
  result.reserve(text.size());
  for (char c : text) {
    if (!is_Blank_Char(c))
      result += c;
    else if (result.empty() || result.back() != ' ')
      result += ' ';
  }
  return result;
}

std::string remove_Blanks(const std::string& text) {
  std::string result;
  result.reserve(text.size());
  for (char c : text)
    if (!is_Blank_Char(c)) result += c;
  return result;
}

bool is_Blank(const std::string& text) { return all_Of(text, 0, is_Blank_Char); }

// The blank check guarantees collapsed holds a non-blank character, so start is found. At most one
// leading space is passed over, and the word ends at the next space or at the end.
std::string get_First_Word(const std::string& text) {
  if (is_Blank(text)) return "";
  std::string collapsed = collapse_Blanks(text);
  size_t start = collapsed.find_first_not_of(' ');
  size_t end = collapsed.find(' ', start);
  return collapsed.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// c2 is searched only after c1, so with c1 equal to c2 this gives the text between two successive
// marks. Either mark missing gives "".
std::string get_Str_Between(const std::string& text, char c1, char c2, size_t pos) {
  size_t start = text.find(c1, pos);
  if (start == std::string::npos) return "";
  size_t end = text.find(c2, start + 1);
  if (end == std::string::npos) return "";
  return text.substr(start + 1, end - start - 1);
}

// When the pattern is absent, find gives npos and the whole text is returned.
std::string get_Str_Before(const std::string& text, const std::string& pattern) {
  if (pattern.empty()) return text;
  return text.substr(0, text.find(pattern));
}

std::string replace_Char(const std::string& text, char c1, char c2) {
  std::string result = text;
  for (char& c : result)
    if (c == c1) c = c2;
  return result;
}

// Scanning resumes after each replacement, so text produced by to is never searched again:
// replacing "a" by "aa" in "aa" gives "aaaa".
std::string replace_All(const std::string& text, const std::string& from, const std::string& to) {
  if (from.empty()) return text;
  std::string result;
  size_t start = 0;
  for (size_t at; (at = text.find(from, start)) != std::string::npos; start = at + from.size())
    result.append(text, start, at - start).append(to);
  return result.append(text, start, std::string::npos);
}

int32_t find_Str(const std::string& text, const std::string& pattern) {
  if (text.empty() || pattern.empty()) return -1;
  size_t at = text.find(pattern);
  return at == std::string::npos ? -1 : static_cast<int32_t>(at);
}
