/*
 * Gathers the general helpers behind KrvUtil.h: number texts, text splitting and search, file and
 * folder names, the wall-clock date and the fatal stop. The text readers share the private
 * character tests and all_Of, and str_To_Int picks its reader through get_Str_Format.
 * get_Free_File_Name creates the first free numbered file under one mutex, using a table of the
 * last number claimed for each name. make_Dir_Path builds a path one parent at a time, and
 * krv_Fatal_Error prints its message, waits for a key when stdin is a terminal, and exits.
 */
#include "KrvUtil.h"

#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <mutex>
#include <unordered_map>

#include "KrvConfig.h"
#include "KrvErrorBlock.h"
#include "KrvFileIo.h"

namespace {

// Blank means only space and tab. is_Space_Char also takes newline, vertical tab, form feed and
// carriage return. collapse_Blanks and is_Blank use the first test; str_To_Dec and the float scan
// use the second.
bool is_Blank_Char(char c) { return c == ' ' || c == '\t'; }
bool is_Space_Char(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool is_Digit(char c) { return c >= '0' && c <= '9'; }

int hex_Value(char c) {
  if (is_Digit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool is_Hex_Prefix(const std::string& text) { return text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'); }

// Tests every character from from to the end; an empty tail, including from at or past the size,
// gives true.
bool all_Of(const std::string& text, size_t from, bool (*pred)(char)) {
  for (size_t i = from; i < text.size(); ++i)
    if (!pred(text[i])) return false;
  return true;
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
  // A point with no digit on either side is no number, so the length is 0.
  if (digits == 0) return 0;
  // In "1.5e" the e has no digits after it, so the length stays 3 and strtod never sees the e.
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
  // The static is initialised once, even with threads. If newlocale fails, loc stays null and
  // c_Strtod uses the process locale.
  static locale_t loc = newlocale(LC_ALL_MASK, "C", nullptr);
  return loc;
}

double c_Strtod(const char* number) {
  locale_t loc = c_Locale();
  return loc ? strtod_l(number, nullptr, loc) : std::strtod(number, nullptr);
}

// Only text[1] is checked for the x, and the loop stops before index 2. Every character other than
// an underscore takes a hex place, valid or not. Example: "0xff" gives 15 + 15*16 = 255.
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

// Bits are taken from the rightmost character leftward, bit 0 first, until the width or the text
// runs out. Example: "8'b11" gives 3, and "2'b111" also gives 3.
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

// The negated comparisons also catch NaN, which gives INT32_MIN.
int32_t truncate_To_Int(double value) {
  if (!(value > -2147483649.0)) return INT32_MIN;
  if (!(value < 2147483648.0)) return INT32_MAX;
  return static_cast<int32_t>(value);
}

bool is_Directory(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// mkdir uses mode 0777, narrowed by the umask. The result is also true when the name already
// exists as a directory, and false when a non-directory holds it or mkdir fails for another
// reason.
bool make_Dir(const std::string& path) {
  if (mkdir(path.c_str(), 0777) == 0) return true;
  return errno == EEXIST && is_Directory(path);
}

bool is_Only_Points(const std::string& part) { return all_Of(part, 0, [](char c) { return c == '.'; }); }

// The non-empty pieces between separators; the library's own splits leave
// split_Str's shared list to its callers.
void split_Into(const std::string& text, char sep, std::vector<std::string>& pieces) {
  pieces.clear();
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(sep, start);
    if (end == std::string::npos) end = text.size();
    if (end > start) pieces.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

// One key press, unbuffered and without echo; the terminal is restored.
void wait_For_Key() {
  termios saved;
  bool raw = tcgetattr(STDIN_FILENO, &saved) == 0;
  if (raw) {
    termios keys = saved;
    keys.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    keys.c_cc[VMIN] = 1;
    keys.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &keys);
  }
  char key;
  while (read(STDIN_FILENO, &key, 1) < 0 && errno == EINTR) {
  }
  if (raw) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
}

}  // namespace

std::string int_To_Str(int32_t value) { return std::to_string(value); }
std::string int_To_Str(uint32_t value) { return std::to_string(value); }
std::string int_To_Str(int64_t value) { return std::to_string(value); }
std::string int_To_Str(uint64_t value) { return std::to_string(value); }

std::string int_To_Hex_Str(uint32_t value) {
  char text[12];
  std::snprintf(text, sizeof text, "%x", value);
  return text;
}

std::vector<std::string> split_Str(const std::string& text, char sep) {
  std::vector<std::string> pieces;
  split_Into(sep == ' ' ? collapse_Blanks(text) : text, sep, pieces);
  return pieces;
}

std::string join_Str_List(const std::vector<std::string>& list) {
  std::string text;
  for (const std::string& item : list) text += item + ' ';
  return text;
}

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

// Collapsing first leaves one space between words, so the word ends at the first space after
// start.
std::string get_First_Word(const std::string& text) {
  if (is_Blank(text)) return "";
  std::string collapsed = collapse_Blanks(text);
  size_t start = collapsed.find_first_not_of(' ');
  size_t end = collapsed.find(' ', start);
  return collapsed.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string get_Str_Between(const std::string& text, char c1, char c2, size_t pos) {
  size_t start = text.find(c1, pos);
  if (start == std::string::npos) return "";
  size_t end = text.find(c2, start + 1);
  if (end == std::string::npos) return "";
  return text.substr(start + 1, end - start - 1);
}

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

// Everything before the last point; with no point, rfind gives npos and the whole name stays. A
// point in a folder name counts too, so "a.b/c" gives "a".
std::string get_File_Base(const std::string& name) { return name.substr(0, name.rfind('.')); }

// The text after the last point, or "" when there is none; "x.tar.gz" gives "gz".
std::string get_File_Ext(const std::string& name) {
  size_t point = name.rfind('.');
  return point == std::string::npos ? "" : name.substr(point + 1);
}

// The directory part keeps its trailing slash, so get_Dir_Part followed by get_File_Part gives the
// name back.
std::string get_Dir_Part(const std::string& name) {
  size_t slash = name.rfind('/');
  return slash == std::string::npos ? "" : name.substr(0, slash + 1);
}

std::string get_File_Part(const std::string& name) {
  size_t slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

// The number goes between head and tail: "out/run.log" tries out/run0.log, out/run1.log and so on.
// A name with no point has no tail, and the base uses the last point, so "a.b.c" gives a.b, then
// N, then .c.
std::string get_Free_File_Name(const std::string& name, uint32_t max) {
  std::string file = get_File_Part(name);
  std::string head = get_Dir_Part(name) + get_File_Base(file);
  std::string tail = file.find('.') == std::string::npos ? "" : "." + get_File_Ext(file);
  // The last number claimed for each name: a long run of saves goes on after
  // it instead of probing every earlier name again. It counts only while
  // that file is still there, so an emptied directory (or another working
  // directory) starts at 0 again. The search wraps around below it before
  // giving up. Kept for the whole run: threads may still save at unload.
  static std::mutex& lock = *new std::mutex;
  // Both statics are references to objects that are never freed, so they outlive static
  // destruction at exit.
  static std::unordered_map<std::string, uint32_t>& last_Claimed = *new std::unordered_map<std::string, uint32_t>;
  std::string candidate;
  {
    std::lock_guard<std::mutex> guard(lock);
    uint32_t start = 0;
    auto known = last_Claimed.find(name);
    // The search starts after the remembered number only while that file still exists and the next
    // number is below max; otherwise it starts at 0. Example: last 7, with run7.log present and
    // max 100, starts at 8.
    if (known != last_Claimed.end() && uint64_t(known->second) + 1 < max &&
        is_File_Exist(head + int_To_Str(known->second) + tail))
      start = known->second + 1;
    for (uint64_t tried = 0; tried < max; ++tried) {
      // Counting on from start modulo max visits each number below max once: start 8 with max 10
      // tries 8, 9, 0, ..., 7.
      const uint32_t counter = uint32_t((start + tried) % max);
      candidate = head + int_To_Str(counter) + tail;
      // O_CREAT with O_EXCL creates the empty file only if the name is free, so just one caller
      // can create a given name. The file is closed at once and left empty.
      int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd >= 0) {
        close(fd);
        // Many different names would grow the table without end.
        if (known == last_Claimed.end() && last_Claimed.size() >= 4096) last_Claimed.clear();
        last_Claimed[name] = counter;
        return candidate;
      }
      // Any failure other than the name being taken ends the search and returns the name that
      // failed, with no report.
      if (errno != EEXIST) return candidate;
    }
  }
  // When every number is taken, the highest numbered name is returned after the report, or "" when
  // max is 0.
  candidate = max == 0 ? "" : head + int_To_Str(max - 1) + tail;
  krv_Report(KrvMsg::too_Many_Files,
             {"There are at least more than " + int_To_Str(max) + " files in this mame please delete them"});
  return candidate;
}

// Asks the file system rather than opening: opening a FIFO would block.
bool is_File_Exist(const std::string& name) {
  struct stat info;
  return ::stat(name.c_str(), &info) == 0;
}

// Backslashes become slashes first. The first try makes the whole path. If that fails, each prefix
// is made in order, skipping parts made only of points, so "a/b/c" makes a, a/b, then a/b/c. Only
// the last call decides the result.
bool make_Dir_Path(const std::string& path) {
  if (path.empty()) return true;
  std::string whole = replace_Char(path, '\\', '/');
  if (make_Dir(whole)) return true;
  // Create each missing parent in turn; failures show in the final attempt.
  std::string prefix = whole[0] == '/' ? "/" : "";
  std::vector<std::string> parts;
  split_Into(whole, '/', parts);
  bool first = true;
  for (const std::string& part : parts) {
    prefix += (first ? "" : "/") + part;
    first = false;
    if (!is_Only_Points(part)) make_Dir(prefix);
  }
  return make_Dir(whole);
}

// asctime_r ends its text with a space, the year and a newline. The milliseconds go before the
// last six characters, just after the seconds: "09:29:42:123 2026".
std::string get_Date_Str() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  char text[64];
  asctime_r(&local, text);  // "Mon Dec 14 09:29:42 2026\n"
  std::string date(text);
  char millis[8];
  // tv_nsec / 10^6 lies from 0 to 999, so ":%03u" fills five of the eight bytes.
  std::snprintf(millis, sizeof millis, ":%03u", static_cast<unsigned>(now.tv_nsec / 1000000));
  if (date.size() >= 6) date.insert(date.size() - 6, millis);
  return date;
}

void print_Date(std::ostream& out) { out << get_Date_Str(); }

bool is_Dec_Str(const std::string& text) { return !text.empty() && all_Of(text, 0, is_Digit); }

bool is_Hex_Str(const std::string& text) { return is_Hex_Prefix(text) && all_Of(text, 2, is_Hex_Digit); }

bool is_Verilog_Bin_Str(const std::string& text) {
  size_t quote = text.find('\'');
  if (quote == std::string::npos || quote == 0) return false;
  if (!is_Dec_Str(text.substr(0, quote))) return false;
  if (quote + 1 >= text.size() || text[quote + 1] != 'b') return false;
  return all_Of(text, quote + 2, is_Bin_Digit);
}

// "0.0" passes through the zeros-and-points test, and "1abc" passes because its leading 1 reads
// nonzero.
bool is_Float_Str(const std::string& text) {
  if (text.empty()) return false;
  return str_To_Double(text) != 0.0 || all_Of(text, 0, is_Zero_Or_Point);
}

bool is_Num_Str(const std::string& text) {
  if (text.size() > 2 && is_Hex_Prefix(text)) return all_Of(text, 2, is_Hex_Digit);
  return all_Of(text, 0, is_Digit);
}

uint32_t get_Str_Format(const std::string& text) {
  if (is_Dec_Str(text)) return format_Dec;
  if (is_Hex_Str(text)) return format_Hex;
  if (is_Verilog_Bin_Str(text)) return format_Verilog_Bin;
  if (is_Float_Str(text)) return format_Float;
  return format_String;
}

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

// Example: "  +42x" skips the blanks and the sign, reads 42, and stops at the x.
int32_t str_To_Dec(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && is_Space_Char(text[i])) ++i;
  bool negative = i < text.size() && text[i] == '-';
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  uint32_t value = 0;
  for (; i < text.size() && is_Digit(text[i]); ++i) value = value * 10 + static_cast<uint32_t>(text[i] - '0');
  return static_cast<int32_t>(negative ? 0u - value : value);
}

double str_To_Double(const std::string& text) {
  size_t length = decimal_Float_Length(text.c_str());
  if (length == 0) return 0.0;
  std::string number = text.substr(0, length);
  return c_Strtod(number.c_str());
}

// cout is flushed before printf, so earlier stream output appears ahead of the message; a null
// text prints an empty line. exit(1) flushes the C streams and runs atexit handlers and static
// destructors.
void krv_Fatal_Error(const char* text) {
  std::cout.flush();
  std::printf("\n%s\n", text ? text : "");
  std::fflush(stdout);
  // A batch run has no one to press a key.
  if (isatty(STDIN_FILENO)) wait_For_Key();
  std::printf("\n");
  std::exit(1);
}
