// The CRC engine: catalogue check values, continued runs, byte order of a
// vector, the table file and bad parameters.
#include <sys/stat.h>

#include <gmock/gmock.h>

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "KrvBitVec.h"
#include "KrvCoreGlobals.h"
#include "KrvCrc.h"
#include "KrvTestSim.h"

using testing::HasSubstr;

namespace {

// Fixture with nothing of its own; tests that check reports start the double first.
class CrcTest : public KrvSimTest {};

// The input whose CRC under each catalogue entry's parameters must equal that entry's check value.
const std::string check_Text = "123456789";

// The text's bytes in a vector, its first character in byte 0.
KrvBitVec bytes_Vec(const std::string& text) {
  // A vector of eight bits per character; SetByte puts character i in byte i.
  KrvBitVec v(0, static_cast<uint32_t>(text.size() * 8));
  for (size_t i = 0; i < text.size(); ++i) v.SetByte(static_cast<uint8_t>(text[i]), static_cast<uint32_t>(i));
  return v;
}

// Points at the text's characters; each caller passes the length, so no terminator is read.
const uint8_t* bytes_Of(const std::string& text) { return reinterpret_cast<const uint8_t*>(text.data()); }

// One catalogue entry: a single reflect flag serves both input and output, and check is the CRC of
// check_Text.
struct CrcCase {
  const char* name;
  uint32_t width, poly, init, xorout;
  bool reflect;
  uint32_t check;
};

// Covers widths 8, 16, 24, 31 and 32, reflected and not, with and without an initial value and a
// final xor.
const CrcCase catalogue[] = {
    {"CRC-32", 32, 0x04C11DB7, 0xFFFFFFFF, 0xFFFFFFFF, true, 0xCBF43926},
    {"CRC-16/CCITT-FALSE", 16, 0x1021, 0xFFFF, 0, false, 0x29B1},
    {"CRC-8", 8, 0x07, 0, 0, false, 0xF4},
    // Reflected 16 bits and a width that is not a whole number of bytes.
    {"CRC-16/ARC", 16, 0x8005, 0, 0, true, 0xBB3D},
    {"CRC-24/OPENPGP", 24, 0x864CFB, 0xB704CE, 0, false, 0x21CF02},
    {"CRC-31/PHILIPS", 31, 0x04C11DB7, 0x7FFFFFFF, 0x7FFFFFFF, false, 0x0CE9E46C},
};

TEST_F(CrcTest, CatalogueCheckValuesOverAVectorAndOverBytes) {
  for (const CrcCase& c : catalogue) {
    KrvCrc crc;
    crc.init(c.width, c.poly, c.init, c.xorout, c.reflect);
    crc.reset();
    // The vector form and the byte form of the same nine bytes must give the same check, and
    // get_Last keeps the vector result.
    EXPECT_EQ(crc.update(bytes_Vec(check_Text)), c.check) << c.name;
    EXPECT_EQ(crc.get_Last(), c.check) << c.name;
    crc.reset();
    EXPECT_EQ(crc.update_Bytes(bytes_Of(check_Text), 9), c.check) << c.name;
  }
  EXPECT_FALSE(krv_Core().stop_Requested);
}

TEST_F(CrcTest, ConsecutiveUpdatesContinueOneCrcUntilReset) {
  KrvCrc crc;
  crc.init(32, 0x04C11DB7, 0xFFFFFFFF, 0xFFFFFFFF, true);
  crc.reset();
  crc.update(bytes_Vec("1234"));
  // The second update continues from the first one's register, so the two pieces give the CRC of
  // the whole text.
  EXPECT_EQ(crc.update(bytes_Vec("56789")), 0xCBF43926u);
  // update_Bytes does not keep its result as last.
  crc.reset();
  uint32_t part = crc.update_Bytes(bytes_Of("56789"), 5);
  EXPECT_NE(part, 0xCBF43926u);
  // reset left the earlier result in place, and update_Bytes did not replace it.
  EXPECT_EQ(crc.get_Last(), 0xCBF43926u);
}

TEST_F(CrcTest, VectorBytesRunLowByteFirstAndAPartialTopByteCounts) {
  KrvCrc crc;
  crc.init(16, 0x1021, 0xFFFF, 0, false);
  crc.reset();
  uint32_t from_Bytes = crc.update_Bytes(bytes_Of("12"), 2);
  crc.reset();
  // Bytes 0x31 then 0x32 match the vector 0x3231 only if its low byte is processed first.
  EXPECT_EQ(crc.update(KrvBitVec(0x3231, 16)), from_Bytes);
  // 12 bits take two bytes, the second one zero-extended.
  crc.reset();
  uint32_t two_Bytes = crc.update_Bytes(bytes_Of(std::string("\x31\x02", 2)), 2);
  crc.reset();
  // A 12-bit 0x231 gives bytes 0x31 and 0x02, the missing top bits taken as zero.
  EXPECT_EQ(crc.update(KrvBitVec(0x231, 12)), two_Bytes);
  // A 0-bit vector has no bytes: the result is that of the initial value.
  crc.reset();
  // With no bytes, the initial 0xFFFF with a zero final xor is the result.
  EXPECT_EQ(crc.update(KrvBitVec(0, 0)), 0xFFFFu);
}

TEST_F(CrcTest, MaskAndReflectionFollowTheWidth) {
  KrvCrc crc;
  crc.init(32, 0x04C11DB7, 0, 0, false);
  EXPECT_EQ(crc.get_Mask(), 0xFFFFFFFFu);
  // Reflection mirrors within the width: bit 0 of a 32-bit value becomes bit 31.
  EXPECT_EQ(crc.reflect(1), 0x80000000u);
  crc.init(12, 0x80F, 0, 0, false);
  EXPECT_EQ(crc.get_Mask(), 0xFFFu);
  EXPECT_EQ(crc.reflect(0x001), 0x800u);
  // Bits 0 and 1 mirror to 11 and 10, giving 0xC00, and bit 12 is dropped.
  EXPECT_EQ(crc.reflect(0x1003), 0xC00u);  // bit 12 is above the width
  crc.init(8, 0x07, 0, 0, false);
  // 10110100 read backwards is 00101101.
  EXPECT_EQ(crc.reflect(0xB4), 0x2Du);
}

// The CRC-8 table computed bit by bit, one polynomial division per entry.
std::vector<uint32_t> crc8_Table() {
  std::vector<uint32_t> table;
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t r = i;
    // Shifts left and xors 0x07 whenever bit 7 was set, keeping eight bits each round.
    for (int bit = 0; bit < 8; ++bit) r = (r & 0x80) ? ((r << 1) ^ 0x07) & 0xFF : (r << 1) & 0xFF;
    table.push_back(r);
  }
  return table;
}

// Splits on newlines; a final newline adds no empty line.
std::vector<std::string> lines_Of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST_F(CrcTest, Crc8TableFileLineForLine) {
  KrvCrc crc;
  crc.init(8, 0x07, 0, 0, false);
  ASSERT_TRUE(crc.write_Table("crc8.c", "crc8_Table"));
  std::vector<std::string> lines = lines_Of(read_File("crc8.c"));
  // One header line, 32 rows of eight entries and the closing line make 34.
  ASSERT_EQ(lines.size(), 34u);
  EXPECT_EQ(lines[0], "const unsigned long crc8_Table[256] = {");
  EXPECT_EQ(lines[1], "0       ,7       ,14      ,9       ,28      ,27      ,18      ,21      ,");
  std::vector<uint32_t> table = crc8_Table();
  for (uint32_t row = 0; row < 32; ++row) {
    std::string expected;
    for (uint32_t k = 0; k < 8; ++k) {
      uint32_t i = row * 8 + k;
      char cell[16];
      // Each entry is left-aligned in eight columns and followed by a comma, except entry 255.
      std::snprintf(cell, sizeof cell, "%-8u", table[i]);
      expected += cell;
      if (i != 255) expected += ",";
    }
    EXPECT_EQ(lines[row + 1], expected) << "row " << row;
  }
  EXPECT_EQ(lines[33], "};");
  // The file ends with a newline after the closing brace.
  EXPECT_EQ(read_File("crc8.c").back(), '\n');
}

TEST_F(CrcTest, TableEntriesFromTwoToTheThirtyOneAreNegativeAndUnpadded) {
  KrvCrc crc;
  crc.init(32, 0x04C11DB7, 0xFFFFFFFF, 0xFFFFFFFF, true);
  ASSERT_TRUE(crc.write_Table("crc32.c", "t"));
  EXPECT_EQ(crc.get_Table(1), 0x77073096u);
  EXPECT_EQ(crc.get_Table(128), 0xEDB88320u);
  std::vector<std::string> lines = lines_Of(read_File("crc32.c"));
  ASSERT_EQ(lines.size(), 34u);
  // Entry 1, 0x77073096, prints as 1996959894, ten digits, so no padding follows it.
  EXPECT_EQ(lines[1].substr(0, 20), "0       ,1996959894,");
  // Row 17 starts at entry 128, 0xEDB88320, which prints as 3988292384 minus 2^32, that is
  // -306674912.
  EXPECT_EQ(lines[17].substr(0, 11), "-306674912,");
  // Entry 255 is the last one, so the row has no trailing comma.
  EXPECT_THAT(lines[32], testing::EndsWith("755167117"));
}

TEST_F(CrcTest, TableFileThatCannotBeOpenedIsReported) {
  sim().start();
  KrvCrc crc;
  crc.init(8, 0x07, 0, 0, false);
  // The directory does not exist, so write_Table returns false, requests a stop and reports the
  // system's reason.
  EXPECT_FALSE(crc.write_Table("no_such_dir/crc.c", "t"));
  EXPECT_TRUE(krv_Core().stop_Requested);
  EXPECT_THAT(log(),
              HasSubstr("Error ***: from KrvCrc object\nThe error is could not open no_such_dir/crc.c to write "
                        "the CRC table: No such file or directory\nstop simulation\n" +
                        stop_Path_Text()));
}

// Only a regular file takes the table: a device or a FIFO nobody reads is
// refused at the open, without blocking.
TEST_F(CrcTest, TableFileThatIsNotARegularFileIsRefused) {
  // A character device and a new FIFO with no reader are both tried.
  for (const char* file : {"/dev/full", "crc_fifo.c"}) {
    SCOPED_TRACE(file);
    if (file[0] != '/') {
      ASSERT_EQ(mkfifo(file, 0644), 0);
    }
    sim().start();
    KrvCrc crc;
    crc.init(8, 0x07, 0, 0, false);
    EXPECT_FALSE(crc.write_Table(file, "t"));
    EXPECT_TRUE(krv_Core().stop_Requested);
    EXPECT_THAT(log(), HasSubstr(std::string("The error is could not open ") + file +
                                 " to write the CRC table: it is not a regular file\n"));
    // Tears down and sets up again so each file starts with a fresh log and a cleared stop
    // request.
    KrvSimTest::TearDown();
    SetUp();
  }
}

TEST_F(CrcTest, WidthOutsideEightToThirtyTwoIsReportedAndClamped) {
  sim().start();
  KrvCrc crc;
  crc.init(4, 0x3, 0, 0, false);
  // Width 4 is raised to the lowest allowed width, 8, after the report.
  EXPECT_EQ(crc.get_Width(), 8u);
  EXPECT_TRUE(krv_Core().stop_Requested);
  EXPECT_THAT(log(), HasSubstr("The error is CRC width 4 is out of range 8-32\nstop simulation\n"));
  crc.init(33, 0x04C11DB7, 0, 0, false);
  // Width 33 is cut to 32, and the mask covers all 32 bits.
  EXPECT_EQ(crc.get_Width(), 32u);
  EXPECT_EQ(crc.get_Mask(), 0xFFFFFFFFu);
}

TEST_F(CrcTest, UseBeforeInitIsReportedAndGivesZero) {
  sim().start();
  KrvCrc crc;
  // Before init both forms of update give 0, and the report requests a stop.
  EXPECT_EQ(crc.update(bytes_Vec("12")), 0u);
  EXPECT_EQ(crc.update_Bytes(bytes_Of("12"), 2), 0u);
  EXPECT_TRUE(krv_Core().stop_Requested);
  EXPECT_THAT(log(), HasSubstr("The error is KrvCrc used before init\nstop simulation\n"));
}

}  // namespace
