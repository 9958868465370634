// Small text, number-text, file-name and time utilities used throughout the
// framework. Texts of any length are handled; positions count from 0.
#ifndef KRV_UTIL_H
#define KRV_UTIL_H

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "KrvBits.h"

// Decimal text of the value.
std::string int_To_Str(int32_t value);
std::string int_To_Str(uint32_t value);
std::string int_To_Str(int64_t value);
std::string int_To_Str(uint64_t value);
// Lower-case hexadecimal digits without prefix: "0" for 0.
std::string int_To_Hex_Str(uint32_t value);

// The pieces between separators, empty pieces dropped. A blank separator
// also splits at tabs. Each call gives its own list, so two results never
// overwrite each other.
std::vector<std::string> split_Str(const std::string& text, char sep);
// Each element followed by one blank.
std::string join_Str_List(const std::vector<std::string>& list);

// Tabs become blanks and each run of blanks one blank.
std::string collapse_Blanks(const std::string& text);
// Blanks and tabs removed.
std::string remove_Blanks(const std::string& text);
// True for an empty text and for one of only blanks and tabs.
bool is_Blank(const std::string& text);
// The first blank-separated word; "" for a blank text.
std::string get_First_Word(const std::string& text);

// The text between the first c1 at or after pos and the next c2; "" when either is missing.
std::string get_Str_Between(const std::string& text, char c1, char c2, size_t pos = 0);
// The text before the first occurrence of pattern; all of it when pattern is empty or absent.
std::string get_Str_Before(const std::string& text, const std::string& pattern);
std::string replace_Char(const std::string& text, char c1, char c2);
// Every occurrence of from replaced, left to right without overlap; an empty from changes nothing.
std::string replace_All(const std::string& text, const std::string& from, const std::string& to);
// Position of the first occurrence; -1 when either text is empty or pattern is absent.
int32_t find_Str(const std::string& text, const std::string& pattern);

// File names: base and extension split at the last '.', directory and file at the last '/'.
std::string get_File_Base(const std::string& name);
std::string get_File_Ext(const std::string& name);
std::string get_Dir_Part(const std::string& name);
std::string get_File_Part(const std::string& name);
// Claims and returns the first of dir/base0.ext, dir/base1.ext, ... up to
// max - 1 that does not exist yet, by creating it empty (exclusively, so two
// callers never get the same name and no file is overwritten). The search
// starts after the number last claimed for that name while that file is
// still there, and wraps around, so a run of saves costs no rescan from 0;
// in an empty directory the names come in order from 0. When all exist: report, internal-error
// stop, and the last candidate is returned ("" when max is 0). A name that
// cannot be created for another reason (missing directory, no permission) is
// returned unclaimed, so the caller's own open reports the failure.
std::string get_Free_File_Name(const std::string& name, uint32_t max);
// The file opens for reading.
bool is_File_Exist(const std::string& name);
// Creates a directory and its missing parents; '/' and '\\' both separate.
// True when the directory exists afterwards; when false, errno is the reason
// of the first mkdir that failed (a parent's, such as EACCES, rather than the
// ENOENT of the folders below it).
bool make_Dir_Path(const std::string& path);

// The wall clock as asctime text with ":mmm" milliseconds after the seconds,
// ending with a line end: "Mon Dec 14 09:29:42:123 2026\n".
std::string get_Date_Str();
void print_Date(std::ostream& out);

// Number-text formats; format_Detect asks str_To_Int to find the format.
enum krv_Str_Format : uint32_t {
  format_Dec = 0,
  format_Hex = 1,
  format_Verilog_Bin = 2,
  format_String = 3,
  format_Float = 4,
  format_Detect = 5,
};

// Not empty and only decimal digits.
bool is_Dec_Str(const std::string& text);
// "0x" or "0X", then only hexadecimal digits (the bare prefix counts).
bool is_Hex_Str(const std::string& text);
// A decimal size, a quote, 'b', then only '0' and '1': "4'b1010".
bool is_Verilog_Bin_Str(const std::string& text);
// Reads as a non-zero decimal floating number, or holds only '0' and '.'.
bool is_Float_Str(const std::string& text);
// Only hexadecimal digits after a "0x" prefix, else only decimal digits (the empty text counts).
bool is_Num_Str(const std::string& text);
// The first of decimal, hexadecimal, Verilog binary, floating that matches; else format_String.
uint32_t get_Str_Format(const std::string& text);
// The value of the text in the given format; 32-bit results wrap, floating
// ones are truncated toward zero (and saturate). format_String warns and
// gives 0, as does an unknown format (silently).
int32_t str_To_Int(const std::string& text, uint32_t format = format_Detect);
// Leading blanks, an optional sign and decimal digits; the value wraps to 32 bits.
int32_t str_To_Dec(const std::string& text);
// Leading blanks and a decimal floating number (no hexadecimal, inf or nan); 0 when none.
double str_To_Double(const std::string& text);

// For test benches: prints "\n<text>\n" on the standard output, waits for a
// key when the standard input is a terminal, and ends the process with status 1.
[[noreturn]] void krv_Fatal_Error(const char* text);

#endif
