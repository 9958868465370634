// Bit-vector text: binary and hexadecimal digits with grouping, decimal of
// any width, parsing of decimal and "0x" text, the GetStr notes and
// the printers of vectors and their proxies.
#include <gmock/gmock.h>

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "BitVecTestSupport.h"
#include "KrvBitVec.h"
#include "KrvBitVecText.h"
#include "KrvConfig.h"
#include "KrvCoreGlobals.h"
#include "KrvTestSim.h"

using testing::HasSubstr;

namespace {

KrvBitVec ones(uint32_t width) { return KrvBitVec(0, width).SetAllOnes(); }

// The same check of width and words as in BitVecTest.cpp, without the spare inline words.
void expect_Vec(const KrvBitVec& v, uint32_t width, const Words& words) {
  EXPECT_EQ(v.GetSize(), width);
  Words want = words;
  want.resize(v.GetWordCount(), 0);
  EXPECT_EQ(Words(v.GetWords(), v.GetWords() + v.GetWordCount()), want);
}

class BitVecTextTest : public KrvSimTest {
 protected:
  // The report written when a text assignment fails. It ends with stop_Path_Text() from the test
  // harness, and each failing conversion writes one such block.
  static std::string block(const std::string& message) {
    return "Error ***: at KrvBitVec object at assign string as a value: \n" + std::string(32, '-') +
           "\n\nThe error is :\n" + message + "\n\ntime is 0\nmaking stop simulation\n" + stop_Path_Text();
  }
};

// Group 0 means grouping off; a group size of 0 with grouping on is refused
// by the settings (reported) and must still give plain digits.
TEST_F(BitVecTextTest, BinaryAndHexDigitsWithAndWithoutGrouping) {
  struct Case {
    uint32_t width;
    Words value;
    uint32_t mode;
    bool use;
    uint32_t group;
    const char* want;
  };
  // Mode 1 is binary and mode 2 is hex, with lowercase digits padded to the full width and grouped
  // from the low end: 12 bits with group 8 give 1010_10111100. Group 11 on 10 hex digits adds no
  // separator, width 0 prints 0, and mode 3 gives an empty text.
  const Case cases[] = {
      {12, {0xABC}, 1, true, 8, "1010_10111100"},
      {12, {0xABC}, 1, false, 8, "101010111100"},
      {12, {0xABC}, 2, true, 8, "abc"},
      {40, {0x3456789A, 0x12}, 2, true, 8, "12_3456789a"},
      {40, {0x3456789A, 0x12}, 2, true, 2, "12_34_56_78_9a"},
      {40, {0x3456789A, 0x12}, 2, false, 2, "123456789a"},
      {40, {0x3456789A, 0x12}, 2, true, 0, "123456789a"},
      {40, {0x3456789A, 0x12}, 2, true, 11, "123456789a"},
      {3, {5}, 1, true, 1, "1_0_1"},
      {1, {1}, 1, true, 8, "1"},
      {1, {1}, 2, true, 8, "1"},
      {0, {}, 1, true, 8, "0"},
      {0, {}, 2, true, 1, "0"},
      {32, {0x0000F00D}, 2, true, 4, "0000_f00d"},
      {96, {~0u, ~0u, ~0u}, 2, true, 8, "ffffffff_ffffffff_ffffffff"},
      {97, {0, 0, 0, 1}, 2, true, 8, "1_00000000_00000000_00000000"},
      {97,
       {5, 0, 0, 1},
       1,
       true,
       32,
       "1_00000000000000000000000000000000_00000000000000000000000000000000_00000000000000000000000000000101"},
      {200,
       {0x76543210, 0xFEDCBA98, 0, 0, 0, 0, 0x80},
       2,
       true,
       8,
       "80_00000000_00000000_00000000_00000000_fedcba98_76543210"},
      {200,
       {0x76543210, 0xFEDCBA98, 0, 0, 0, 0, 0x80},
       2,
       false,
       8,
       "8000000000000000000000000000000000fedcba9876543210"},
      {12, {0xABC}, 3, true, 8, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " bits, mode " + std::to_string(c.mode) + ", group " +
                 std::to_string(c.use ? c.group : 0));
    // The grouping setting is global, so every case sets it before converting.
    KrvConfig::set_Underscore(c.use, c.group);
    KrvBitVec v = make(c.width, c.value);
    EXPECT_STREQ(v.ToStr(c.mode), c.want);
  }
}

TEST_F(BitVecTextTest, LongTextsGrowTheSharedBuffer) {
  KrvBitVec wide = ones(5000);
  std::string text = wide.ToStr(1);
  // 5000 digits make 625 groups of 8, joined by 624 underscores.
  EXPECT_EQ(text.size(), 5000u + 624u);
  EXPECT_EQ(text.find_first_not_of("1_"), std::string::npos);
  EXPECT_EQ(text.substr(0, 10), "11111111_1");
  // The next conversion of the same kind reuses the buffer.
  const char* first = KrvBitVec(0xA, 4).ToStr(1);
  EXPECT_STREQ(first, "1010");
  // The hex conversion writes into the same buffer, so first now reads f. A result must be copied
  // before the next conversion.
  KrvBitVec(0xF, 4).ToStr(2);
  EXPECT_STREQ(first, "f");
  // 5000 one bits are 2^5000 - 1, which has 1506 decimal digits.
  EXPECT_EQ(std::string(krv_Dec_Printer.ToStr(ones(5000))).size(), 1506u);
}

TEST_F(BitVecTextTest, DecimalOfAnyWidth) {
  struct Case {
    KrvBitVec value;
    const char* want;
  };
  // The values sit at and just past 2^32, 2^64 and 2^96, where carries cross words, plus 10^18 and
  // 10^27, whose words are mixed.
  const Case cases[] = {
      {KrvBitVec(0, 0), "0"},
      {KrvBitVec(1, 1), "1"},
      {KrvBitVec(0, 200), "0"},
      {ones(32), "4294967295"},
      {make(64, {0, 1}), "4294967296"},
      {ones(64), "18446744073709551615"},
      {make(65, {0, 0, 1}), "18446744073709551616"},
      {make(64, {0xA7640000, 0x0DE0B6B3}), "1000000000000000000"},
      {make(90, {0xE8000000, 0x9FD0803C, 0x033B2E3C}), "1000000000000000000000000000"},
      {ones(96), "79228162514264337593543950335"},
      {make(97, {0, 0, 0, 1}), "79228162514264337593543950336"},
      {ones(97), "158456325028528675187087900671"},
      {ones(128), "340282366920938463463374607431768211455"},
      {ones(200), "1606938044258990275541962092341162602522202993782792835301375"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    // The printer, GetStr(0) and the stream operator must give the same digits.
    EXPECT_STREQ(krv_Dec_Printer.ToStr(c.value), c.want);
    EXPECT_STREQ(c.value.GetStr(0), c.want);
    std::ostringstream out;
    out << c.value;
    EXPECT_EQ(out.str(), c.want);
  }
  EXPECT_EQ(log(), "");
}

TEST_F(BitVecTextTest, ParsesDecimalHexAndBinaryText) {
  struct Case {
    const char* text;
    uint32_t width;
    Words value;
    std::string error;
  };
  // The width comes from the text. Decimal takes the bit count of the value, so leading zeros add
  // nothing (000123 is 7 bits). Hex gives 4 bits per digit after 0x, leading zeros included
  // (0x00FF is 16). Empty text gives one 0 bit, and 0x alone gives width 0.
  const Case cases[] = {
      {"0", 1, {0}, ""},
      {"5", 3, {5}, ""},
      {"255", 8, {0xFF}, ""},
      {"000123", 7, {123}, ""},
      {"", 1, {0}, ""},
      {"4294967296", 33, {0, 1}, ""},
      {"18446744073709551616", 65, {0, 0, 1}, ""},
      {"79228162514264337593543950335", 96, {~0u, ~0u, ~0u}, ""},
      {"1606938044258990275541962092341162602522202993782792835301375",
       200,
       {~0u, ~0u, ~0u, ~0u, ~0u, ~0u, 0xFF},
       ""},
      {"0x00FF", 16, {0xFF}, ""},
      {"0XaB", 8, {0xAB}, ""},
      {"0x123456789abcdef0123456789", 100, {0x23456789, 0xABCDEF01, 0x23456789, 0x1}, ""},
      {"0x", 0, {}, ""},
      // Bad characters: one report per text naming the first, and they read as 0.
      {"12a4", 11, {1204}, "value for assign value to KrvBitVec is not asci mode . value is a"},
      {"-5x", 6, {50}, "value for assign value to KrvBitVec is not asci mode . value is -"},
      {"0x1G", 8, {0x10}, "value for assign value to KrvBitVec is not hex mode . value is 0x1G"},
      {"0xZZ3", 12, {0x3}, "value for assign value to KrvBitVec is not hex mode . value is 0xZZ3"},
      {"0x\xC3", 4, {0}, "value for assign value to KrvBitVec is not hex mode . value is 0x\xC3"},
      // No radix but "0x": a 'b' after the 0 is a bad decimal character.
      {"0b0101", 7, {101}, "value for assign value to KrvBitVec is not asci mode . value is b"},
      {"0B1", 1, {1}, "value for assign value to KrvBitVec is not asci mode . value is B"},
      {"0b", 1, {0}, "value for assign value to KrvBitVec is not asci mode . value is b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("text ") + c.text);
    TearDown();
    SetUp();
    KrvBitVec v;
    // Both assignment and krv_Str_Converter.Convert are checked, and each reports once, hence two
    // blocks in the log.
    v = c.text;
    expect_Vec(v, c.width, c.value);
    expect_Vec(krv_Str_Converter.Convert(c.text), c.width, c.value);
    EXPECT_EQ(log(), c.error.empty() ? "" : block(c.error) + block(c.error));
    // A bad character also requests a stop.
    EXPECT_EQ(krv_Core().stop_Requested, !c.error.empty());
  }
}

TEST_F(BitVecTextTest, NullTextIsReportedAndGivesOneZeroBit) {
  KrvBitVec v(0xFF, 8);
  // A null text becomes one 0 bit and writes a single report.
  v = static_cast<const char*>(nullptr);
  expect_Vec(v, 1, {0});
  EXPECT_EQ(log(), block("value for assign value to KrvBitVec is a null text"));
}

TEST_F(BitVecTextTest, LongDecimalTextRoundTrips) {
  std::string text;
  for (int i = 0; i < 70; ++i) text += "1234567890";
  KrvBitVec v;
  // 700 decimal digits need 2323 bits, and printing them back must give the same text.
  v = text;
  EXPECT_EQ(v.GetSize(), 2323u);
  EXPECT_EQ(krv_Dec_Printer.ToStr(v), text);
  // A number still assigns as a number, not as a text.
  v = 0;
  // The width taken from the text is kept.
  EXPECT_EQ(v.GetSize(), 2323u);
  EXPECT_EQ(v, 0u);
}

TEST_F(BitVecTextTest, GetStrSizeAndRangeNotes) {
  // This note is returned, not logged, when the vector or the range is over 1000 bits.
  const std::string size_Note = "Not init yet or size > 1000 (use slice for this case)";
  KrvBitVec wide = make(2000, {0xA5});
  KrvBitVec top = make(
      1000, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80});
  struct Case {
    const char* name;
    std::function<const char*()> call;
    std::string want;
  };
  // GetStr(a, b, mode) takes the range ends in either order: bits 4 to 7 of 0xA5 are 0xA, which is
  // 10. Exactly 1000 bits still print and 1001 do not, and a range from 0 to 0xFFFFFFFF would be
  // 2^32 bits. An end past the width returns an index text instead of a report.
  const std::vector<Case> cases = {
      {"2000 bits", [&] { return wide.GetStr(0); }, size_Note},
      {"bits 0..7", [&] { return wide.GetStr(0, 7, 1); }, "10100101"},
      {"bits 7..0", [&] { return wide.GetStr(7, 0, 2); }, "a5"},
      {"bits 4..7 decimal", [&] { return wide.GetStr(4, 7, 0); }, "10"},
      {"1000-bit range", [&] { return wide.GetStr(1999, 1000, 0); }, "0"},
      {"1001-bit range", [&] { return wide.GetStr(0, 1000, 0); }, size_Note},
      {"range of 2^32 bits", [&] { return wide.GetStr(0, 0xFFFFFFFF, 1); }, size_Note},
      {"range past the width", [&] { return wide.GetStr(1995, 2000, 1); }, "index 2000 is out of range"},
      {"1000 bits", [&] { return top.GetStr(2); }, "8" + std::string(249, '0')},
      {"width 0", [&] { return KrvBitVec(0, 0).GetStr(1); }, "0"},
      {"width 0 range", [&] { return KrvBitVec(0, 0).GetStr(0, 0, 1); }, "index 0 is out of range"},
  };
  // Grouping is off so the expected digits are plain.
  KrvConfig::set_Underscore(false, 8);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.call(), c.want);
  }
  // None of the notes write to the log.
  EXPECT_EQ(log(), "");
}

TEST_F(BitVecTextTest, PrintsVectorsFormatsAndProxies) {
  sim().start();
  KrvBitVec v = make(40, {0x3456789A, 0x12});
  KrvBitVec narrow(0xFFFFFFFF, 32);
  struct Case {
    const char* name;
    std::function<void(std::ostream&)> print;
    const char* want;
  };
  // The stream operator prints decimal: 0x123456789A is 78187493530. PrintBin pads 40 bits to five
  // full groups. Format picks decimal, binary or hex for 0, 1 or 2 and prints nothing for 7. A
  // range or bit proxy prints its own value, e.g. 0x12 as 18.
  const std::vector<Case> cases = {
      {"vector", [&](std::ostream& o) { o << v; }, "78187493530"},
      {"32 bits", [&](std::ostream& o) { o << narrow; }, "4294967295"},
      {"expression", [&](std::ostream& o) { o << (v + 1u); }, "78187493531"},
      {"binary", [&](std::ostream& o) { v.PrintBin(o); }, "00010010_00110100_01010110_01111000_10011010"},
      {"hex", [&](std::ostream& o) { v.PrintHex(o); }, "12_3456789a"},
      {"formats", [&](std::ostream& o) { o << v.Format(0) << ' ' << v.Format(1) << ' ' << v.Format(2); },
       "78187493530 00010010_00110100_01010110_01111000_10011010 12_3456789a"},
      {"unknown format", [&](std::ostream& o) { o << v.Format(7); }, ""},
      {"range", [&](std::ostream& o) { o << v(39, 32); }, "18"},
      {"bit", [&](std::ostream& o) { o << v[1] << v[0]; }, "10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ostringstream out;
    c.print(out);
    EXPECT_EQ(out.str(), c.want);
  }
}

TEST_F(BitVecTextTest, OutOfRangeRangePrintReportsAndPrintsZero) {
  KrvBitVec v(0xFF, 8);
  std::ostringstream out;
  // The range from 9 to 4 passes the top bit 7 of an 8-bit vector, so it prints 0 and logs the
  // report.
  out << v(9, 4);
  EXPECT_EQ(out.str(), "0");
  EXPECT_THAT(log(), HasSubstr("Index 9 is out of bit range 0:7"));
}

}  // namespace
