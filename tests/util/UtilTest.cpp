// Bit, text, number-text, file-name and date utilities, and the fatal print.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "KrvCoreGlobals.h"
#include "KrvTestSim.h"
#include "KrvUtil.h"

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

namespace {

// Tests built on this fixture read the captured output through log() and check
// krv_Core().stop_Requested after calling the utilities.
class UtilTest : public KrvSimTest {};

bool is_Dir(const std::string& path) { return std::filesystem::is_directory(path); }

// ---- bits -------------------------------------------------------------------

TEST(UtilBitField, SetAndGetWithBoundsInEitherOrderAndBeyondTheWord) {
  // Each case names a bit range (lo, hi), a word, a value to place there, and the expected word
  // after set and field read from the original word; for 4..7 of 0x12345678 the field is 0x7 and
  // writing 0xA gives 0x123456A8.
  struct Case {
    uint32_t lo, hi, word, value, set, get;
  } const cases[] = {
      {4, 7, 0x12345678, 0xA, 0x123456A8, 0x7},
      {7, 4, 0x12345678, 0xA, 0x123456A8, 0x7},
      {0, 31, 0x12345678, 0xCAFEF00D, 0xCAFEF00D, 0x12345678},
      {31, 0, 0x12345678, 0xCAFEF00D, 0xCAFEF00D, 0x12345678},
      {0, 0, 0xFFFFFFFF, 0x2, 0xFFFFFFFE, 0x1},
      {31, 31, 0, 0xFF, 0x80000000, 0},
      {8, 15, 0xFFFFFFFF, 0x1FF, 0xFFFFFFFF, 0xFF},                     // only 8 bits of value land
      {28, 40, 0x0FFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0x0},                // bits above 31 are dropped
      {32, 40, 0x12345678, 0xFFFFFFFF, 0x12345678, 0x0},                // nothing of the word in range
      {0, 0xFFFFFFFF, 0x12345678, 0x87654321, 0x87654321, 0x12345678},  // width 2^32
  };
  for (const Case& c : cases) {
    // get is applied to the original word, not to the result of set, so the two checks are
    // independent.
    EXPECT_EQ(set_Bit_Field(c.lo, c.hi, c.word, c.value), c.set) << c.lo << ".." << c.hi;
    EXPECT_EQ(get_Bit_Field(c.lo, c.hi, c.word), c.get) << c.lo << ".." << c.hi;
  }
}

TEST(UtilBitOrder, SwapsAndWordReversal) {
  EXPECT_EQ(swap_Bytes(0x11223344), 0x44332211u);
  EXPECT_EQ(swap_Half_Words(0x11223344), 0x33441122u);
  struct Case {
    uint32_t in, out;
  } const cases[] = {{0, 0}, {1, 0x80000000}, {0x80000000, 1}, {0x12345678, 0x1E6A2C48}, {0xF0F0F0F0, 0x0F0F0F0F}};
  // Reversal mirrors bit i to bit 31 - i: 0x12345678 becomes 0x1E6A2C48.
  for (const Case& c : cases) EXPECT_EQ(reverse_Bits_32(c.in), c.out) << std::hex << c.in;
}

TEST(UtilBitOrder, ReverseLowBitsOfEverySize) {
  struct Case {
    uint32_t value, size, out;
  } const cases[] = {
      {1, 12, 0x800},
      {0x800, 12, 1},
      {0xFFFFF001, 12, 0x800},  // higher bits dropped
      {1, 32, 0x80000000},
      {0xFF00, 16, 0xFF},
      {0x6, 3, 0x3},
      {1, 9, 0x100},
      {1, 8, 0x80},
      {1, 1, 1},
      {0x1, 0, 0x80},  // size 0 reverses all 8 bits of the low byte
      {0x12345678, 32, 0x1E6A2C48},
  };
  // Only the low size bits are reversed within that width: 0x6 is 110 over 3 bits and becomes 011,
  // which is 3.
  for (const Case& c : cases) EXPECT_EQ(reverse_Bits(c.value, c.size), c.out) << c.value << "/" << c.size;
  // small_Reverse_Bits works within one byte: 0xC0 over 8 bits becomes 0x03, and size 0 acts like
  // 8.
  EXPECT_EQ(small_Reverse_Bits(0x01, 3), 0x4u);
  EXPECT_EQ(small_Reverse_Bits(0xC0, 8), 0x03u);
  EXPECT_EQ(small_Reverse_Bits(0x01, 0), 0x80u);
}

TEST_F(UtilTest, OversizedReversalsWarnAndUseTheWidestSize) {
  // Size 40 is clamped to 32, so bit 0 lands in bit 31.
  EXPECT_EQ(reverse_Bits(1, 40), 0x80000000u);
  EXPECT_EQ(small_Reverse_Bits(0x01, 9), 0x80u);
  EXPECT_THAT(log(), HasSubstr("Warning: Use size > 32 at reverse_Bits change it to 32\n"
                               "Warning: Use size > 8 at small_Reverse_Bits change it to 8\n"));
  // These warnings are only printed and do not request a stop.
  EXPECT_FALSE(krv_Core().stop_Requested);
}

TEST(UtilBitSearch, FirstSetAndFirstDifferentBit) {
  struct Case {
    uint32_t word;
    bool fromLsb;
    int32_t index;
  } const cases[] = {
      {0x100, false, 8},       {0x100, true, 8},      {0x80000001, false, 31}, {0x80000001, true, 0},
      {0x00010100, false, 16}, {0x00010100, true, 8}, {0, false, -1},          {0, true, -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(first_Set_Bit(c.word, c.fromLsb), c.index) << std::hex << c.word;
    // XOR with the mask makes the differing bits exactly the set bits of c.word, so first_Diff_Bit
    // must give the same index as first_Set_Bit, including -1 for zero.
    EXPECT_EQ(first_Diff_Bit(c.word ^ 0x5A5A5A5A, 0x5A5A5A5A, c.fromLsb), c.index) << std::hex << c.word;
  }
  EXPECT_EQ(first_Diff_Bit(0x1234, 0x1234, false), -1);
  EXPECT_EQ(first_Diff_Bit(0x1234, 0x1234, true), -1);
}

TEST(UtilBitCount, BitsNeededAndHexText) {
  struct Case {
    uint32_t value, bits;
    const char* hex;
  } const cases[] = {{0, 1, "0"},
                     {1, 1, "1"},
                     {2, 2, "2"},
                     {3, 2, "3"},
                     {4, 3, "4"},
                     {255, 8, "ff"},
                     {256, 9, "100"},
                     {0xABC, 12, "abc"},
                     {0x7FFFFFFF, 31, "7fffffff"},
                     {0x80000000, 32, "80000000"},
                     {0xFFFFFFFF, 32, "ffffffff"}};
  for (const Case& c : cases) {
    // Zero still needs one bit; every other value needs the position of its top set bit plus one,
    // e.g. 256 needs 9.
    EXPECT_EQ(get_Bits_Num(c.value), c.bits) << c.value;
    EXPECT_EQ(int_To_Hex_Str(c.value), c.hex);
  }
}

TEST(UtilBitPairs, DifferenceOrderAnd64BitHalves) {
  EXPECT_EQ(abs_Diff(3, 10), 7u);
  EXPECT_EQ(abs_Diff(10, 3), 7u);
  EXPECT_EQ(abs_Diff(0, 0xFFFFFFFF), 0xFFFFFFFFu);
  uint32_t a = 9, b = 2;
  // order_Pair swaps in place so that the smaller value comes first.
  order_Pair(a, b);
  EXPECT_EQ(a, 2u);
  EXPECT_EQ(b, 9u);
  // make_U64 takes the low word first and the high word second.
  EXPECT_EQ(make_U64(0x89ABCDEF, 0x01234567), 0x0123456789ABCDEFull);
  uint32_t lo = 0, hi = 0;
  // split_U64 fills both halves through the references and also returns the high half.
  EXPECT_EQ(split_U64(0xFEDCBA9876543210ull, lo, hi), 0xFEDCBA98u);
  EXPECT_EQ(lo, 0x76543210u);
  EXPECT_EQ(hi, 0xFEDCBA98u);
}

// ---- texts ------------------------------------------------------------------

TEST(UtilText, IntegerTexts) {
  EXPECT_EQ(int_To_Str(-5), "-5");
  EXPECT_EQ(int_To_Str(INT32_MIN), "-2147483648");
  EXPECT_EQ(int_To_Str(0xFFFFFFFFu), "4294967295");
  EXPECT_EQ(int_To_Str(uint64_t{1} << 40), "1099511627776");
}

TEST(UtilText, SplitDropsEmptyPiecesAndBlankAlsoSplitsAtTabs) {
  struct Case {
    const char* text;
    char sep;
    std::vector<std::string> pieces;
  } const cases[] = {
      {"one\t   two", ' ', {"one", "two"}},
      {"  \t lead  and trail\t ", ' ', {"lead", "and", "trail"}},
      {"a,,b,", ',', {"a", "b"}},
      {",a b,", ',', {"a b"}},
      {"a\tb", ',', {"a\tb"}},
      {"", ',', {}},
      {",,,", ',', {}},
      {" \t ", ' ', {}},
  };
  // A blank separator also splits at tabs, while a comma splits only at commas; runs of separators
  // and separators at either end yield no empty pieces.
  for (const Case& c : cases) EXPECT_EQ(split_Str(c.text, c.sep), c.pieces) << c.text;
}

TEST(UtilText, SplitResultsAreTheirOwn) {
  // Bound as const references, the results live as long as these names.
  const std::vector<std::string>& first = split_Str("x y z", ' ');
  const std::vector<std::string>& second = split_Str("q", ' ');
  EXPECT_THAT(first, ElementsAre("x", "y", "z"));
  EXPECT_THAT(second, ElementsAre("q"));
  // The library's own splitting leaves them alone too.
  make_Dir_Path("");
  // A failing path still goes through the library's splitting, after which first is checked again.
  EXPECT_FALSE(make_Dir_Path("/proc/no/such/dir"));
  EXPECT_THAT(first, ElementsAre("x", "y", "z"));
}

TEST(UtilText, JoinPutsABlankAfterEachElement) {
  // Every element, the last included, is followed by one blank; no elements give an empty text.
  EXPECT_EQ(join_Str_List({"a", "bc"}), "a bc ");
  EXPECT_EQ(join_Str_List({}), "");
}

TEST(UtilText, BlankHandling) {
  struct Case {
    const char* text;
    const char* collapsed;
    const char* removed;
    bool blank;
    const char* first;
  } const cases[] = {
      {"", "", "", true, ""},
      {" \t\t ", " ", "", true, ""},
      {"word", "word", "word", false, "word"},
      {"  \tone \t two\t", " one two ", "onetwo", false, "one"},
      {"a\tb", "a b", "ab", false, "a"},
      {"x\ny", "x\ny", "x\ny", false, "x\ny"},  // only blanks and tabs count
  };
  for (const Case& c : cases) {
    // Each run of blanks and tabs, leading and trailing runs included, collapses to one blank; a
    // text of only blanks yields no first word.
    EXPECT_EQ(collapse_Blanks(c.text), c.collapsed) << c.text;
    EXPECT_EQ(remove_Blanks(c.text), c.removed) << c.text;
    EXPECT_EQ(is_Blank(c.text), c.blank) << c.text;
    EXPECT_EQ(get_First_Word(c.text), c.first) << c.text;
  }
}

// Lines far longer than any fixed line buffer are handled whole.
TEST(UtilText, LongTextsAreHandledWhole) {
  std::string text;
  // Each piece adds a word followed by a run of blank, tab, blank, so 3000 pieces exceed 10000
  // characters and collapse to exactly 3000 single blanks.
  for (int i = 0; i < 3000; ++i) text += "w" + std::to_string(i) + " \t ";
  std::string collapsed = collapse_Blanks(text);
  std::string removed = remove_Blanks(text);
  EXPECT_GT(text.size(), 10000u);
  // The trailing run also collapses to one blank, so the collapsed text ends in "w2999 " while the
  // blank-free text ends in "w2999".
  EXPECT_EQ(collapsed.substr(collapsed.size() - 6), "w2999 ");
  EXPECT_EQ(removed.substr(removed.size() - 5), "w2999");
  EXPECT_EQ(std::count(collapsed.begin(), collapsed.end(), ' '), 3000);
  EXPECT_EQ(split_Str(text, ' ').size(), 3000u);
  EXPECT_EQ(split_Str(text, ' ').back(), "w2999");
  // 5000 leading blanks are skipped before the first word is found.
  EXPECT_EQ(get_First_Word(std::string(5000, ' ') + "late"), "late");
}

TEST(UtilText, Between) {
  struct Case {
    const char* text;
    char c1, c2;
    size_t pos;
    const char* out;
  } const cases[] = {
      {"a[bc]d", '[', ']', 0, "bc"},       {"[a][b]", '[', ']', 1, "b"},   {"[]", '[', ']', 0, ""},
      {"no open]", '[', ']', 0, ""},       {"[no close", '[', ']', 0, ""}, {"[a]", '[', ']', 99, ""},
      {"\"name\" x", '"', '"', 0, "name"}, {"]x[y]", '[', ']', 0, "y"},  // c2 must follow c1
  };
  // pos is where the search for c1 starts: in "[a][b]" from 1 the next '[' is at 3, giving "b"; a
  // start past the end, or no c2 after c1, gives empty.
  for (const Case& c : cases) EXPECT_EQ(get_Str_Between(c.text, c.c1, c.c2, c.pos), c.out) << c.text;
}

TEST(UtilText, BeforeReplaceAndFind) {
  EXPECT_EQ(get_Str_Before("key=value=x", "="), "key");
  EXPECT_EQ(get_Str_Before("key", "="), "key");
  // An empty separator is never found, so the whole text comes back.
  EXPECT_EQ(get_Str_Before("key", ""), "key");
  EXPECT_EQ(replace_Char("a-b-c", '-', ' '), "a b c");
  struct Case {
    const char* text;
    const char* from;
    const char* to;
    const char* out;
  } const replaces[] = {{"aaa", "aa", "b", "ba"}, {"a.b.c", ".", "--", "a--b--c"}, {"abc", "", "x", "abc"},
                        {"abc", "abc", "", ""},   {"xyz", "q", "r", "xyz"},        {"aa", "a", "aa", "aaaa"}};
  // Matches are replaced left to right without overlap and replacements are not searched again:
  // "aaa" with "aa" gives "ba", and "aa" with "a" to "aa" gives "aaaa" instead of growing without
  // end.
  for (const Case& c : replaces) EXPECT_EQ(replace_All(c.text, c.from, c.to), c.out) << c.text;
  struct Find {
    const char* text;
    const char* pattern;
    int32_t pos;
  } const finds[] = {{"abc", "abc", 0}, {"xabcabc", "abc", 1}, {"abc", "", -1},
                     {"", "a", -1},     {"", "", -1},          {"abc", "d", -1}};
  // An empty pattern is reported as not found, even in an empty text.
  for (const Find& f : finds) EXPECT_EQ(find_Str(f.text, f.pattern), f.pos) << f.text << "/" << f.pattern;
}

TEST(UtilFileName, Parts) {
  struct Case {
    const char* name;
    const char* base;
    const char* ext;
    const char* dir;
    const char* file;
  } const cases[] = {
      {"out/pic.bmp", "out/pic", "bmp", "out/", "pic.bmp"},
      {"pic", "pic", "", "", "pic"},
      {"/x/y.tar.gz", "/x/y.tar", "gz", "/x/", "y.tar.gz"},
      {"dir/", "dir/", "", "dir/", ""},
  };
  for (const Case& c : cases) {
    // The extension is what follows the last dot, so "y.tar.gz" has base "/x/y.tar"; a name ending
    // in a separator has an empty file part.
    EXPECT_EQ(get_File_Base(c.name), c.base) << c.name;
    EXPECT_EQ(get_File_Ext(c.name), c.ext) << c.name;
    EXPECT_EQ(get_Dir_Part(c.name), c.dir) << c.name;
    EXPECT_EQ(get_File_Part(c.name), c.file) << c.name;
  }
}

// ---- number texts -------------------------------------------------------------

TEST(UtilNumberText, Recognisers) {
  struct Case {
    const char* text;
    bool dec, hex, bin, flt, num;
  } const cases[] = {
      {"12", true, false, false, true, true},
      {"", false, false, false, false, true},
      {"0x", false, true, false, false, false},
      {"0X1aF", false, true, false, false, true},
      {"0x1_F", false, false, false, false, false},
      {"4'b1010", false, false, true, true, false},  // atof reads the 4
      {"'b1", false, false, false, false, false},
      {"x'b1", false, false, false, false, false},
      {"4'h1", false, false, false, true, false},
      {"4'b102", false, false, false, true, false},
      {"4'b", false, false, true, true, false},
      {"3.9", false, false, false, true, false},
      {"-5", false, false, false, true, false},
      {"0.000", false, false, false, true, false},
      {".", false, false, false, true, false},
      {"word", false, false, false, false, false},
      {"inf", false, false, false, false, false},  // only the decimal floating form reads
      {"nan", false, false, false, false, false},
      {"0x1p3", false, false, false, false, false},
  };
  for (const Case& c : cases) {
    // The recognisers are independent of one another: "4'b1010" is both Verilog binary and float
    // at once.
    EXPECT_EQ(is_Dec_Str(c.text), c.dec) << c.text;
    EXPECT_EQ(is_Hex_Str(c.text), c.hex) << c.text;
    EXPECT_EQ(is_Verilog_Bin_Str(c.text), c.bin) << c.text;
    EXPECT_EQ(is_Float_Str(c.text), c.flt) << c.text;
    EXPECT_EQ(is_Num_Str(c.text), c.num) << c.text;
  }
}

TEST_F(UtilTest, DetectedFormatsAndValues) {
  struct Case {
    const char* text;
    uint32_t format;
    int32_t value;
  } const cases[] = {
      {"12", format_Dec, 12},
      {"0x1F", format_Hex, 31},
      {"4'b1010", format_Verilog_Bin, 10},
      {"3.9", format_Float, 3},
      {"-3.9", format_Float, -3},
      {"-5", format_Float, -5},
      {"4294967295", format_Dec, -1},  // decimal values wrap to 32 bits
      {"0xFFFFFFFF", format_Hex, -1},
      {"-2147483648", format_Float, INT32_MIN},
      {"1e10", format_Float, INT32_MAX},  // floating values saturate
      {"-1e10", format_Float, INT32_MIN},
      {"1e999", format_Float, INT32_MAX},
  };
  for (const Case& c : cases) {
    // The format-less call must agree with format_Detect; floating texts are cut toward zero, so
    // 3.9 gives 3 and -3.9 gives -3, and "-5" is detected as float, not decimal.
    EXPECT_EQ(get_Str_Format(c.text), c.format) << c.text;
    EXPECT_EQ(str_To_Int(c.text), c.value) << c.text;
    EXPECT_EQ(str_To_Int(c.text, format_Detect), c.value) << c.text;
  }
  EXPECT_THAT(log(), Not(HasSubstr("Warning")));
}

TEST_F(UtilTest, TextsOfNoNumberFormatWarnAndGiveZero) {
  for (const char* text : {"word", "0x1_F", "inf", "nan", "0x1p3"}) {
    // Each of these texts adds one warning line to the log and yields 0.
    EXPECT_EQ(get_Str_Format(text), format_String) << text;
    EXPECT_EQ(str_To_Int(text), 0) << text;
    EXPECT_THAT(log(), HasSubstr(std::string("Warning ***: format of str ") + text +
                                 " is format_String. can't return value\n"));
  }
  EXPECT_EQ(str_To_Int("12", 7), 0);  // an unknown format: 0, silently
  EXPECT_EQ(str_To_Int("12", format_String), 0);
  std::string text = log();
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 6);
  EXPECT_FALSE(krv_Core().stop_Requested);
}

TEST(UtilNumberText, HexadecimalConversion) {
  struct Case {
    const char* text;
    int32_t value;
  } const cases[] = {
      {"0x1_F", 31},
      {"0x1F", 31},
      {"0X_a_b_", 0xAB},
      {"0x1G2", 0x102},             // G adds nothing, advances the weight
      {"0x123456789", 0x23456789},  // wraps modulo 2^32
      {"0x", 0},
      {"1x10", 16},
      {"12", 0},
      {"x", 0},
      {"0xffffffff", -1},
  };
  // Underscores are skipped and the value wraps modulo 2^32; "0xffffffff" therefore reads as -1.
  for (const Case& c : cases) EXPECT_EQ(str_To_Int(c.text, format_Hex), c.value) << c.text;
}

TEST(UtilNumberText, VerilogBinaryConversion) {
  struct Case {
    const char* text;
    int32_t value;
  } const cases[] = {
      {"4'b1010", 10},
      {"8'b1", 1},
      {"3'b1111", 7},   // at most size digits, from the last
      {"4'b1x10", 10},  // other characters leave their bit 0
      {"4'h5", 0},
      {"1010", 0},
      {"'b11", 0},
      {"-3'b101", 0},
      {"40'b111111111111111111111111111111111", -1},  // at most 32 bits
      {"32'b10000000000000000000000000000001", static_cast<int32_t>(0x80000001)},
  };
  // Only the last size digits count: "3'b1111" uses 111, which is 7.
  for (const Case& c : cases) EXPECT_EQ(str_To_Int(c.text, format_Verilog_Bin), c.value) << c.text;
}

TEST(UtilNumberText, DecimalAndDoubleReadLikeTheCLibraryPrefix) {
  struct Dec {
    const char* text;
    int32_t value;
  } const decs[] = {{" 42abc", 42}, {"-7", -7}, {"+8", 8}, {"abc", 0}, {"", 0}, {"4294967296", 0}, {"\t-0", 0}};
  for (const Dec& d : decs) EXPECT_EQ(str_To_Dec(d.text), d.value) << d.text;
  struct Dbl {
    const char* text;
    double value;
  } const dbls[] = {{"2.5e3", 2500.0}, {" -0.5x", -0.5}, {".5", 0.5},  {"5.", 5.0},  {"1e", 1.0}, {"1e+", 1.0},
                    {"e5", 0.0},       {"0x10", 0.0},    {"inf", 0.0}, {"nan", 0.0}, {"-", 0.0},  {"+.25", 0.25}};
  // Only decimal floating text is read, up to the longest valid prefix: "1e" and "1e+" read as 1,
  // while hex, "inf" and "nan" give 0.
  for (const Dbl& d : dbls) EXPECT_EQ(str_To_Double(d.text), d.value) << d.text;
}

// ---- files ------------------------------------------------------------------

TEST_F(UtilTest, FreeFileNamesAreNumberedAndClaimed) {
  ASSERT_TRUE(make_Dir_Path("out"));
  // Numbering starts at 0 and goes before the extension; the chosen file is created at once, so
  // the next call moves on to 1.
  EXPECT_EQ(get_Free_File_Name("out/pic.bmp", 10), "out/pic0.bmp");
  EXPECT_TRUE(is_File_Exist("out/pic0.bmp"));  // claimed at once
  EXPECT_EQ(get_Free_File_Name("out/pic.bmp", 10), "out/pic1.bmp");
  write_File("out/pic2.bmp", "taken");
  // An existing file is skipped and its contents are kept.
  EXPECT_EQ(get_Free_File_Name("out/pic.bmp", 10), "out/pic3.bmp");
  EXPECT_EQ(read_File("out/pic2.bmp"), "taken");
  EXPECT_EQ(get_Free_File_Name("log", 10), "log0");
  ASSERT_TRUE(make_Dir_Path("a.d"));
  // A dot in the directory part is not taken as the extension, so the number goes at the end.
  EXPECT_EQ(get_Free_File_Name("a.d/pic", 10), "a.d/pic0");
  EXPECT_FALSE(krv_Core().stop_Requested);
}

TEST_F(UtilTest, AllNamesTakenReportsStopsAndGivesTheLastCandidate) {
  write_File("x0.txt", "");
  write_File("x1.txt", "");
  // A count of 2 allows candidates 0 and 1; with both taken the last one is returned anyway, a
  // message is printed and a stop is requested.
  EXPECT_EQ(get_Free_File_Name("x.txt", 2), "x1.txt");
  EXPECT_THAT(log(), HasSubstr("There are at least more than 2 files in this mame please delete them\n"
                               "stop simulation from Quorbel\n"));
  EXPECT_TRUE(krv_Core().stop_Requested);
  // A count of 0 tries nothing and returns an empty name.
  EXPECT_EQ(get_Free_File_Name("x.txt", 0), "");
  EXPECT_THAT(log(), HasSubstr("more than 0 files"));
}

TEST_F(UtilTest, AnUncreatableNameEndsTheSearchAtOnce) {
  // With the largest count a missing directory must not mean 2^32 tries.
  EXPECT_EQ(get_Free_File_Name("nodir/pic.bmp", 0xFFFFFFFFu), "nodir/pic0.bmp");
  // The returned name could not be created, so it is handed back without a file behind it.
  EXPECT_FALSE(is_File_Exist("nodir/pic0.bmp"));
  EXPECT_FALSE(krv_Core().stop_Requested);
}

TEST_F(UtilTest, ConcurrentCallersNeverShareAName) {
  std::vector<std::string> names[8];
  std::vector<std::thread> threads;
  for (auto& mine : names)
    threads.emplace_back([&mine] {
      for (int i = 0; i < 25; ++i) mine.push_back(get_Free_File_Name("race.dat", 1000));
    });
  for (auto& t : threads) t.join();
  std::set<std::string> all;
  for (auto& mine : names) all.insert(mine.begin(), mine.end());
  // 8 threads times 25 calls gives 200 names, all distinct; numbering from 0 they fill race0 to
  // race199, so race199 must be among them.
  EXPECT_EQ(all.size(), 200u);
  EXPECT_EQ(all.count("race199.dat"), 1u);
}

TEST_F(UtilTest, FileExistence) {
  write_File("here.txt", "x");
  EXPECT_TRUE(is_File_Exist("here.txt"));
  EXPECT_FALSE(is_File_Exist("absent.txt"));
  EXPECT_FALSE(is_File_Exist(""));
}

TEST_F(UtilTest, DirectoryPathsCreateEveryMissingParent) {
  // An empty path counts as success.
  EXPECT_TRUE(make_Dir_Path(""));
  EXPECT_TRUE(make_Dir_Path("a/b/c/d"));
  EXPECT_TRUE(is_Dir("a/b/c/d"));
  EXPECT_TRUE(make_Dir_Path("a/b/c/d"));  // exists already
  // Backslashes act as separators too, so the result is found under forward slashes.
  EXPECT_TRUE(make_Dir_Path("w\\x\\y"));  // either separator
  EXPECT_TRUE(is_Dir("w/x/y"));
  // "." and ".." parts are resolved, so n2 ends up directly under m.
  EXPECT_TRUE(make_Dir_Path("m/./n/../n2"));
  EXPECT_TRUE(is_Dir("m/n2"));
  EXPECT_TRUE(make_Dir_Path("t//u/"));
  EXPECT_TRUE(is_Dir("t/u"));
  std::string absolute = std::filesystem::current_path().string() + "/abs/p/q";
  EXPECT_TRUE(make_Dir_Path(absolute));
  EXPECT_TRUE(is_Dir(absolute));
}

TEST_F(UtilTest, DirectoryPathsBlockedByAFileFail) {
  write_File("f", "x");
  // A name held by a file fails, both as the target and as a parent, and the file is left as it
  // was.
  EXPECT_FALSE(make_Dir_Path("f"));
  EXPECT_FALSE(make_Dir_Path("f/g/h"));
  EXPECT_EQ(read_File("f"), "x");
}

// errno names the mkdir that failed, not the later ones that fail only
// because its folder is missing (ENOENT). A parent without write permission
// needs another user when root: tried in a child that drops to "nobody".
TEST_F(UtilTest, DirectoryPathsThatFailGiveTheReasonOfTheFirstFailingMkdir) {
  write_File("f", "x");
  // Mode 0555 removes write permission, so a non-root user cannot create anything inside.
  ASSERT_EQ(mkdir("locked", 0555), 0);
  chmod(".", 0755);  // the other user reaches "locked"
  struct Case {
    const char* path;
    int code;
  } const cases[] = {
      {"f", ENOTDIR},            // a file holds the name
      {"f/g/h", ENOTDIR},        // a file in the path
      {"locked/a", EACCES},      // right below the locked folder
      {"locked/a/b/c", EACCES},  // missing folders below it
  };
  for (const Case& c : cases) {
    std::fflush(stdout);
    // make_Dir_Path runs in a child so that dropping the user there leaves the test process
    // unchanged, and errno comes back as the exit status.
    const pid_t pid = fork();
    if (pid == 0) {
      // The group is dropped before the user because a process no longer root cannot change its
      // group; 255 marks a failed drop and matches no expected code.
      if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(255);
      // Exit 0 means success, so any other status is the errno of the failed call.
      _exit(make_Dir_Path(c.path) ? 0 : errno);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.code) << c.path << ": " << std::strerror(WEXITSTATUS(status));
  }
  // The failing calls left nothing behind inside the locked folder.
  EXPECT_FALSE(is_Dir("locked/a"));
}

TEST_F(UtilTest, DirectoryNamesAreNeverInterpretedByAShell) {
  // The name holds a semicolon, a blank and $(...); it must become one directory of exactly that
  // name, and the absence of the files named in it shows no command was run.
  EXPECT_TRUE(make_Dir_Path("q;touch pwned/$(touch pwned2)"));
  EXPECT_TRUE(is_Dir("q;touch pwned/$(touch pwned2)"));
  EXPECT_FALSE(std::filesystem::exists("pwned"));
  EXPECT_FALSE(std::filesystem::exists("pwned2"));
}

TEST(DateText, PrintDateWritesTheDateText) {
  std::ostringstream out;
  print_Date(out);
  // The expected form is weekday, month, blank-padded day, time with milliseconds, year, and a
  // line end.
  EXPECT_TRUE(
      std::regex_match(out.str(), std::regex("\\w{3} \\w{3} [ 0-9]\\d \\d\\d:\\d\\d:\\d\\d:\\d{3} \\d{4}\n")))
      << out.str();
}

// ---- fatal print ----------------------------------------------------------------

// Runs krv_Fatal_Error in a child whose standard input is `input` and whose
// standard output goes to `out_Path`.
pid_t start_Fatal(int input, const std::string& out_Path) {
  // Both streams are flushed before fork so buffered output is not written a second time by the
  // child.
  std::cout.flush();
  std::fflush(stdout);
  pid_t pid = fork();
  if (pid == 0) {
    // The child reads from the given descriptor and writes to the file, so the parent can inspect
    // what krv_Fatal_Error printed.
    dup2(input, STDIN_FILENO);
    int out = open(out_Path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, STDOUT_FILENO);
    krv_Fatal_Error("fatal text");
  }
  return pid;
}

// The child's exit status, or -1 when it has not ended within `ms`.
int wait_Exit(pid_t pid, int ms) {
  // The child is polled every 10 ms without blocking; an end by signal gives 1000, which no exit
  // status can equal.
  for (int waited = 0; waited <= ms; waited += 10) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 1000;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return -1;
}

void kill_Child(pid_t pid) {
  // The killed child is reaped so it does not remain as a zombie.
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

// An open pipe with nothing in it: a batch run whose input never comes.
TEST_F(UtilTest, FatalErrorInABatchRunExitsWithoutWaitingForAKey) {
  int pipe_Fds[2];
  ASSERT_EQ(pipe(pipe_Fds), 0);
  std::string out = std::filesystem::current_path().string() + "/fatal.out";
  // The write end stays open, so reading the pipe would block rather than see end of input; the
  // child must still end with status 1.
  pid_t pid = start_Fatal(pipe_Fds[0], out);
  int status = wait_Exit(pid, 5000);
  // A child that is still waiting is killed so it does not outlive the test.
  if (status == -1) kill_Child(pid);
  close(pipe_Fds[0]);
  close(pipe_Fds[1]);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(read_File(out), "\nfatal text\n\n");
}

TEST_F(UtilTest, FatalErrorOnATerminalWaitsForOneKey) {
  // The terminal side of a pseudo-terminal becomes the child's input, so the child sees a real
  // terminal.
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  std::string out = std::filesystem::current_path().string() + "/fatal.out";
  pid_t pid = start_Fatal(terminal, out);
  // After 300 ms the child is still running and its output lacks the last line end, so it is
  // waiting for a key.
  EXPECT_EQ(wait_Exit(pid, 300), -1);  // still waiting
  EXPECT_EQ(read_File(out), "\nfatal text\n");
  ASSERT_EQ(write(master, "k", 1), 1);  // one key, no line end
  int status = wait_Exit(pid, 5000);
  if (status == -1) kill_Child(pid);
  close(terminal);
  close(master);
  EXPECT_EQ(status, 1);
  // The single key lets it finish, printing the last line end and exiting with status 1.
  EXPECT_EQ(read_File(out), "\nfatal text\n\n");
}

}  // namespace
