// The bench entry and the packet driver, over the double's Brix top.
#include <gmock/gmock.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "BrixBenchSupport.h"
#include "KrvConfig.h"
#include "KrvEntry.h"
#include "KrvPli.h"
#include "KrvRandom.h"

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

namespace {

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

std::string miss(const char* kind, const char* key) {
  return std::string("***ERROR: Get ") + kind + ": Value " + key + " Was not found, on time0\n";
}

// A driver whose first packet holds no bit; any later one cannot be made.
class EmptyPacketDriver : public BrixPacketDriver {
 public:
  // Bound to the bench's signals but not started: the test calls Gen.
  EmptyPacketDriver() {
    GetSig(data_In, "S_DATA_IN");
    GetSig(frame_Pulse_In, "S_FRAME_PULSE_IN");
    data_Word.Resize(data_In.GetSize());
    bit_Position = packet_Bits.GetSize();
  }
  bool MakePacket(KrvBitVec& bits) override {
    bits.Resize(0);
    return ++made == 1;
  }
  int made = 0;
};

}  // namespace

// RAND_SEED and SEED re-seed the generator before anything draws from it;
// a missing one leaves the generator as the kernel seeded it.
TEST_F(BrixBenchTest, EntrySeedsFromRandSeedAndSeed) {
  struct Case {
    const char* name;
    std::string lines;
    int mode;  // 2: SEED, 1: wall clock, 0: 1, -1: not re-seeded
    std::vector<std::string> misses;
  };
  const Case cases[] = {
      {"seed mode 2", "NUMBER: RAND_SEED 2\nNUMBER: SEED 77\n", 2, {}},
      {"wall clock", "NUMBER: RAND_SEED 1\nNUMBER: SEED 77\n", 1, {}},
      {"mode 0", "NUMBER: RAND_SEED 0\nNUMBER: SEED 77\n", 0, {}},
      {"other mode", "NUMBER: RAND_SEED 9\nNUMBER: SEED 77\n", 0, {}},
      // Both optional: either missing is silent.
      {"no SEED", "NUMBER: RAND_SEED 2\n", -1, {}},
      {"no RAND_SEED", "NUMBER: SEED 77\n", -1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    entries(c.lines, {"RAND_SEED", "SEED"});
    const unsigned before = static_cast<unsigned>(std::time(nullptr));
    start();
    const unsigned after = static_cast<unsigned>(std::time(nullptr));
    ASSERT_NE(tb, nullptr);
    const std::string text = log();
    for (const std::string& m : c.misses) EXPECT_EQ(count(text, m), 1u) << m;
    EXPECT_EQ(count(text, "***ERROR: Get"), c.misses.size());
    const unsigned seed = KrvConfig::get_Seed();
    if (c.mode == 2) {
      EXPECT_EQ(seed, 77u);
    }
    if (c.mode == 1) {
      EXPECT_GE(seed, before);
      EXPECT_LE(seed, after);
    }
    if (c.mode == 0) {
      EXPECT_EQ(seed, 1u);
    }
    if (c.mode < 0) {
      EXPECT_THAT(text, Not(HasSubstr("Use seed:")));
      continue;
    }
    EXPECT_EQ(count(text, "Use seed:" + std::to_string(seed) + " at time 0"), 1u);
    // Nothing has drawn since: the generator is where the seed put it.
    KrvRandom fresh(seed);
    EXPECT_EQ(krv_Random().next_Word(), fresh.next_Word());
  }
}

// The start line behind an empty line, on the console (each line with the
// prefix) and in the log; "ERROR" stands in for a missing message.
TEST_F(BrixBenchTest, EntryPrintsTheStartLine) {
  for (const bool has_Message : {true, false}) {
    SCOPED_TRACE(has_Message);
    TearDown();
    SetUp();
    entries("", has_Message ? std::vector<std::string>{} : std::vector<std::string>{"S_START_MSG"});
    testing::internal::CaptureStdout();
    start();
    const std::string console = testing::internal::GetCapturedStdout();
    const std::string line = std::string(has_Message ? "bench_up" : "ERROR") + ", On Time:0\n";
    EXPECT_THAT(console, HasSubstr("\nKRV: \nKRV: " + line));
    // In the log the empty line may end a line left open (the seeding line has no end of its own).
    EXPECT_THAT(log(), HasSubstr("\n" + line));
    EXPECT_EQ(count(log(), miss("Str", "S_START_MSG")), 0u);  // optional: silent
    EXPECT_EQ(sim().stopCount(), 0);
  }
}

// A component with a missing key starts nothing; the other still runs. The
// collector is seen running by an output word that no input explains.
TEST_F(BrixBenchTest, AComponentWithAMissingKeyStartsNoProcess) {
  struct Case {
    const char* key;
    const char* kind;
    bool driver_Runs, collector_Runs;
  };
  const Case cases[] = {
      {"S_CLOCK", "Sig", false, false},  // both need it: one miss each
      {"G_DATA_EN", "GENERATOR", false, true},  {"S_FRAME_PULSE_IN", "Sig", false, true},
      {"S_DATA_OUT_VALID", "Sig", true, false}, {"B_PRINT_GOOD_COMPARE", "Bool", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    TearDown();
    SetUp();
    entries(gray_Picture(0, 1, 2, {0xA1, 0xB2}), {c.key});
    start();
    EXPECT_EQ(count(log(), miss(c.kind, c.key)), (c.driver_Runs ? 0u : 1u) + (c.collector_Runs ? 0u : 1u));
    // Past the bench's own reset (15 to 35) and before any output word, a
    // reset of the test's own with a stray output word at its rise.
    rises(4);
    sim().setValue(top + "data_out_valid", 1);
    sim().setValue(top + "rst_n", 0);
    sim().endSlot();
    sim().setValue(top + "rst_n", 1);
    sim().endSlot();
    EXPECT_EQ(writes("rst_n").size(), c.driver_Runs ? 2u : 0u);
    EXPECT_EQ(tb->GetDriver()->GetSentCount(), c.driver_Runs ? 1u : 0u);
    EXPECT_EQ(count(log(), "Compare failed because data in fifo is empty"), c.collector_Runs ? 1u : 0u);
    // Each component that starts nothing says which key it missed, and the run fails.
    const std::string tail =
        " - required entry " + std::string(c.key) + " was not found: nothing is started on Time: 0\n";
    EXPECT_EQ(count(log(), "*** KRV ERROR: BrixPacketDriver::Init" + tail), c.driver_Runs ? 0u : 1u);
    EXPECT_EQ(count(log(), "*** KRV ERROR: BrixPacketCol::Init" + tail), c.collector_Runs ? 0u : 1u);
    EXPECT_EQ(krv_Run_Status(), 1);
  }
}

// A data input wider than 32 bits would take stream bits that never reach
// the design: the driver refuses it at its start, and the run fails.
TEST_F(BrixBenchTest, DriverRefusesADataInputWiderThan32Bits) {
  for (const int width : {33, 64}) {
    SCOPED_TRACE(width);
    TearDown();
    SetUp();
    const std::string name = "data_in_" + std::to_string(width);
    sim().addReg(top + name, width);
    entries(gray_Picture(0, 2, 2, {1, 2, 3, 4}) + "SIG: S_DATA_IN brix_tb. " + name + "\n");
    start();
    rises(10);
    EXPECT_EQ(count(log(), "*** KRV ERROR: BrixPacketDriver::Init - S_DATA_IN is " + std::to_string(width) +
                               " bits wide: the bench drives words of at most 32 bits, nothing is started on "
                               "Time: 0\n"),
              1u);
    EXPECT_TRUE(writes("rst_n").empty());
    EXPECT_EQ(tb->GetDriver()->GetSentCount(), 0u);
    EXPECT_EQ(krv_Run_Status(), 1);
  }
}

// Pictures of bit depth 1 or 4 would travel as empty video objects: the
// driver refuses them, naming the file, and the run fails.
TEST_F(BrixBenchTest, DriverRefusesPicturesOfBitDepthOneOrFour) {
  for (const uint32_t depth : {1u, 4u}) {
    SCOPED_TRACE(depth);
    TearDown();
    SetUp();
    // A 2 x 2 gray-palette bitmap, each row one byte (padded to four).
    std::string bmp = "BM";
    const uint32_t colours = 1u << depth;
    const uint32_t offset = 14 + 40 + 4 * colours;
    auto le = [&bmp](uint32_t v, int n) {
      for (int i = 0; i < n; ++i) bmp += static_cast<char>(v >> (8 * i) & 0xFF);
    };
    le(offset + 8, 4), le(0, 4), le(offset, 4), le(40, 4), le(2, 4), le(2, 4), le(1, 2), le(depth, 2);
    le(0, 4), le(8, 4), le(2835, 4), le(2835, 4), le(colours, 4), le(0, 4);
    for (uint32_t i = 0; i < colours; ++i) le(i * 255 / (colours - 1) * 0x10101u, 4);
    le(depth == 1 ? 0x40 : 0x10, 4), le(depth == 1 ? 0x80 : 0x23, 4);
    const std::string file = "../Runtime/depth" + std::to_string(depth) + ".bmp";
    write_File(file, bmp);
    KrvImage check;
    ASSERT_TRUE(check.LoadImage(file, 0));
    ASSERT_EQ(check.GetBitDepth(), depth);
    entries("STR: TEST_IMAGE_FILE.0 " + file + "\nNUMBER: TEST_IMAGE_TYPE.0 0\n");
    start();
    rises(10);
    const std::string text = log();
    EXPECT_EQ(count(text, "*** KRV ERROR: Brix test picture " + file + " is refused: its bit depth " +
                              std::to_string(depth) + " is not 8, 16, 24 or 32 on Time: 35\n"),
              1u);
    EXPECT_EQ(count(text, "*** KRV ERROR: BrixPacketDriver::Gen - MakePacket Failed on Time: 35\n"), 1u);
    EXPECT_EQ(tb->GetDriver()->GetSentCount(), 0u);
    EXPECT_EQ(krv_Run_Status(), 1);
  }
}

// The reset pulse, the idle values, and the first words of a 1 x 2 picture
// (880 bits with one palette): the stream runs from bit 0 up in bursts of
// three words, and the word that holds the packet's last 16 bits also holds
// the next packet's first 16 and carries the frame pulse.
TEST_F(BrixBenchTest, DriverStreamsPacketsWordByWordAfterItsReset) {
  entries(gray_Picture(0, 1, 2, {0xA1, 0xB2}));
  start();
  rises(42);
  ASSERT_EQ(sim().stopCount(), 0);
  using W = std::pair<uint64_t, uint32_t>;
  // Low at the 2nd rising edge, high at the 4th.
  EXPECT_THAT(writes("rst_n"), ElementsAre(W{15, 0}, W{35, 1}));
  // Idle one unit after start and again after the reset restarted the drive.
  const auto valid_Writes = writes("data_in_valid");
  ASSERT_GE(valid_Writes.size(), 3u);
  EXPECT_EQ(valid_Writes[0], W(1, 0));
  EXPECT_EQ(valid_Writes[1], W(16, 0));
  EXPECT_EQ(valid_Writes[2], W(35, 1));

  // The valid strobe at the design's edges: three words, one idle clock.
  std::vector<uint32_t> strobe;
  for (const Edge& e : edges)
    if (e.time > 35 && e.time <= 125) strobe.push_back(e.valid);
  EXPECT_THAT(strobe, ElementsAre(1, 1, 1, 0, 1, 1, 1, 0, 1));

  const std::vector<Edge> words = valid_Words();
  ASSERT_GE(words.size(), 29u);
  EXPECT_EQ(words[0].time, 45u);
  const std::vector<std::pair<uint32_t, uint32_t>> head = {
      {0, 1},                            // ContainerCnt, with the pulse
      {0xC11D, 0},                       // ClipId
      {35, 0},                           // TimeStamp: made at the reset's rise
      {0, 0},          {0x000055AA, 0},  // TransType: reserved A and B
      {0x00045A00, 0},                   // ContainerType: reserved, four objects
  };
  for (size_t i = 0; i < head.size(); ++i) {
    EXPECT_EQ(words[i].data, head[i].first) << i;
    EXPECT_EQ(words[i].pulse, head[i].second) << i;
  }
  for (size_t i = 1; i < 27; ++i) EXPECT_EQ(words[i].pulse, 0u) << i;
  EXPECT_EQ(words[27].data, 0x0001B2A1u);  // pixels, then packet 2's ContainerCnt 1
  EXPECT_EQ(words[27].pulse, 1u);
  EXPECT_EQ(words[28].data, 0x0000C11Du << 16);  // packet 2's ClipId, from its bit 0
  EXPECT_EQ(words[28].pulse, 0u);

  // Packet 2 wrapped to picture 0 and was made and printed for word 27.
  EXPECT_EQ(tb->GetDriver()->GetSentCount(), 2u);
  EXPECT_EQ(tb->GetDriver()->GetImageIndex(), 1u);
  const std::string text = log();
  EXPECT_THAT(text, HasSubstr("\n\n*** Packet #1 Sent ***\n"));
  EXPECT_THAT(text, HasSubstr("\nTime Is: 35\n\n"));
  EXPECT_THAT(text, HasSubstr("\n\n*** Packet #2 Sent ***\n"));
  EXPECT_THAT(text, HasSubstr("\nTime Is: " + std::to_string(words[27].time - 10) + "\n\n"));
}

// Pictures are used in turn, 0, 1, 2, 0, ...; every packet begins with the pulse.
TEST_F(BrixBenchTest, DriverUsesThePicturesInTurn) {
  entries(gray_Picture(0, 2, 2, {1, 2, 3, 4}) + gray_Picture(1, 4, 1, {5, 6, 7, 8}) +
          gray_Picture(2, 1, 4, {9, 10, 11, 12}) + "GC: G_DATA_EN 8 200\n");
  start();
  rises(4 + 4 * 28 + 2);
  ASSERT_EQ(sim().stopCount(), 0);
  // Each packet is 28 words, its last one the picture's four pixels.
  const std::vector<Edge> words = valid_Words();
  ASSERT_GE(words.size(), 4u * 28u + 1u);
  std::vector<uint32_t> columns, last_Words;
  for (uint32_t p = 0; p < 4; ++p) {
    EXPECT_EQ(words[28 * p].pulse, 1u) << p;
    columns.push_back((words[28 * p + 22].data >> 4) & 0x3FFF);  // NumColumns: bit 708
    last_Words.push_back(words[28 * p + 27].data);
  }
  EXPECT_THAT(columns, ElementsAre(2u, 4u, 1u, 2u));
  EXPECT_THAT(last_Words, ElementsAre(0x04030201u, 0x08070605u, 0x0C0B0A09u, 0x04030201u));
  EXPECT_EQ(tb->GetDriver()->GetSentCount(), 5u);
}

// Without picture 0 the first word fails: reported, stopped, and the drive ends.
TEST_F(BrixBenchTest, DriverWithoutPictureZeroFailsItsFirstWord) {
  std::string only_One = gray_Picture(1, 1, 2, {1, 2});
  entries(only_One);
  start();
  rises(10);
  EXPECT_EQ(count(log(), "*** KRV ERROR: BrixPacketDriver::Gen - MakePacket Failed on Time: 35\n"), 1u);
  EXPECT_GE(sim().stopCount(), 1);
  EXPECT_EQ(tb->GetDriver()->GetSentCount(), 0u);
  // The strobe stays as the failing word left it, and nothing more is written.
  using W = std::pair<uint64_t, uint32_t>;
  EXPECT_THAT(writes("data_in_valid"), ElementsAre(W{1, 0}, W{16, 0}, W{35, 1}));
  EXPECT_EQ(writes("data_in").size(), 2u);
}

// A picture wider than the 14-bit column count cannot be sent: an error of
// the run, and no packet goes out with its size cut.
TEST_F(BrixBenchTest, DriverRefusesAPictureTooWideForThePacket) {
  entries(gray_Picture(0, 16384, 1, {1, 2}));
  start();
  rises(10);
  EXPECT_THAT(log(), HasSubstr(".bmp is 16384x1: a Brix packet carries at most 16383 columns and 16383 rows on "
                               "Time: 35\n"));
  EXPECT_GE(KrvConfig::get_Error_Count(), 1u);
  EXPECT_GE(sim().stopCount(), 1);
  EXPECT_EQ(tb->GetDriver()->GetSentCount(), 0u);
}

// A packet without a bit fails its word like a packet that could not be
// made, rather than asking for packets for ever.
TEST_F(BrixBenchTest, DriverFailsAWordWhosePacketIsEmpty) {
  entries(gray_Picture(0, 1, 2, {1, 2}));
  start();
  EmptyPacketDriver driver;
  EXPECT_FALSE(driver.Gen());
  EXPECT_EQ(driver.made, 1);
  EXPECT_EQ(count(log(), "*** KRV ERROR: BrixPacketDriver::Gen - MakePacket Failed on Time: 0\n"), 1u);
  EXPECT_THAT(log(), HasSubstr(stop_Path_Text()));
}

// Generators narrower than the values the bench sets itself leave those
// values whole on the wire, in every packet: the picture's size and colour
// type, the object sizes and offsets; the collector rebuilds the picture.
TEST_F(BrixBenchTest, NarrowGeneratorsDoNotCutTheValuesTheBenchSets) {
  latency = 1;
  entries(gray_Picture(0, 6, 6, {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18,
                                 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36}) +
          "GC: G_FRAMES_FIELDS 4 1\nGC: G_BRIX_OBJ_SIZE 1 1\nGC: G_NUM_COLUMNS 2 1\nGC: G_NUM_ROWS 2 1\n"
          "GC: G_BRIX_COLOR_INFO_TYPE 1 0\nNUMBER: N_BRIX_COLOR_MONOCHROME 2\n");
  start();
  rises(4 + 110);
  ASSERT_EQ(sim().stopCount(), 0);
  // One palette, 18 bytes per field: 88 + 20 + 18 + 18 = 144 bytes, 36 words.
  const std::vector<std::pair<uint32_t, uint32_t>> header = {
      {7, 20},
      {8, 88},  // object 0: size, offset
      {11, 0},
      {12, 108},  // audio
      {15, 18},
      {16, 108},  // odd field
      {19, 18},
      {20, 126},                      // even field
      {22, 1u | 6u << 4 | 6u << 18},  // FramesFields, NumColumns, NumberRows
      {23, 2u << 28},                 // ColorInfoType
  };
  const std::vector<Edge> words = valid_Words();
  ASSERT_GE(words.size(), 2u * 36u + 1u);
  for (uint32_t p = 0; p < 2; ++p) {
    EXPECT_EQ(words[36 * p].pulse, 1u) << p;
    for (const auto& h : header) EXPECT_EQ(words[36 * p + h.first].data, h.second) << p << ": word " << h.first;
  }
  EXPECT_EQ(words[72].pulse, 1u);
  EXPECT_THAT(log(), Not(HasSubstr("ERROR")));
  ASSERT_GE(tb->GetCollector()->GetCollectedCount(), 2u);
  KrvImage sent, rebuilt;
  ASSERT_TRUE(sent.LoadImage("../Runtime/picture0_0.bmp", 0));
  ASSERT_TRUE(rebuilt.LoadImage("FullInterlaced0.bmp", 0));
  EXPECT_TRUE(rebuilt == sent);
}
