// The packet collector, over the double's Brix top with a pass-through
// design: word checks, packets rebuilt into pictures, resets.
#include <gmock/gmock.h>
#include <sys/stat.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "BrixBenchSupport.h"

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::HasSubstr;
using testing::Not;

namespace {

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The sample numbers of the good-compare lines, in order.
std::vector<int> good_Samples(const std::string& text) {
  std::vector<int> out;
  const std::regex line("Compare OK, Sample #(-?[0-9]+), ");
  for (std::sregex_iterator it(text.begin(), text.end(), line), end; it != end; ++it)
    out.push_back(std::stoi((*it)[1]));
  return out;
}

// The printed packet after its "*** Packet #n <verb> ***" line, up to its time.
std::string printed(const std::string& text, int n, const std::string& verb) {
  const std::string head = "*** Packet #" + std::to_string(n) + " " + verb + " ***\n";
  const size_t from = text.find(head);
  if (from == std::string::npos) return "(not printed)";
  return text.substr(from + head.size(), text.find("Time Is: ", from) - from - head.size());
}

std::vector<int> run(int n) {
  std::vector<int> v;
  for (int i = 0; i < n; ++i) v.push_back(i);
  return v;
}

}  // namespace

// A 2 x 2 picture makes packets of 28 whole words. Each packet collected
// prints as the one sent, and its pictures rebuild the test picture: one
// full picture in progressive mode, the odd, even and full ones in
// interlaced mode. Only a configured viewer opens the full picture, with
// its name as its one argument.
TEST_F(BrixBenchTest, CollectorRebuildsEachPacketAndItsPictures) {
  struct Case {
    const char* name;
    std::string frames;
    std::string viewer;
    std::vector<std::string> pictures;  // of the first packet
    std::string viewed;
  };
  const Case cases[] = {
      {"progressive, viewer", "GC: G_FRAMES_FIELDS 4 0\n", "STR: S_PICTURE_VIEWER ./viewer.sh\n",
       {"FullProgressive0.bmp"}, "1:FullProgressive0.bmp\n1:FullProgressive1.bmp\n"},
      {"interlaced, no viewer", "GC: G_FRAMES_FIELDS 4 1\n", "",
       {"OddImage0.bmp", "EvenImage0.bmp", "FullInterlaced0.bmp"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    write_File("viewer.sh", "#!/bin/sh\necho \"$#:$1\" >> viewed.txt\n");
    chmod("viewer.sh", 0755);
    latency = 2;
    entries(gray_Picture(0, 2, 2, {0x11, 0x22, 0x33, 0x44}) + c.frames + c.viewer);
    start();
    rises(4 + 80);
    const std::string text = log();
    EXPECT_EQ(sim().stopCount(), 0);
    EXPECT_THAT(text, Not(HasSubstr("ERROR")));
    const std::vector<int> samples = good_Samples(text);
    EXPECT_GE(samples.size(), 57u);
    EXPECT_EQ(samples, run(static_cast<int>(samples.size())));
    EXPECT_THAT(text, HasSubstr("BrixPacketCol::PacketOutThread - Compare OK, Sample #0, Received=0 on Time: 65\n"));

    BrixPacketCol& col = *tb->GetCollector();
    EXPECT_EQ(col.GetCollectedCount(), 3u);
    EXPECT_EQ(printed(text, 1, "Collected"), printed(text, 1, "Sent"));
    EXPECT_EQ(printed(text, 2, "Collected"), printed(text, 2, "Sent"));
    EXPECT_THAT(text, Not(HasSubstr("Packet #3 Collected")));  // not closed yet

    std::vector<std::string> first(col.GetWrittenPictures().begin(),
                                   col.GetWrittenPictures().begin() + c.pictures.size());
    EXPECT_THAT(first, ElementsAreArray(c.pictures));
    EXPECT_EQ(col.GetWrittenPictures().size(), 2 * c.pictures.size());
    KrvImage sent, rebuilt;
    ASSERT_TRUE(sent.LoadImage("../Runtime/picture0_0.bmp", 0));
    ASSERT_TRUE(rebuilt.LoadImage(c.pictures.back(), 0));
    EXPECT_TRUE(rebuilt == sent);
    EXPECT_EQ(read_File("viewed.txt"), c.viewed);
  }
}

TEST_F(BrixBenchTest, CollectorReportsAViewerThatCannotStartAndGoesOn) {
  latency = 2;
  entries(gray_Picture(0, 2, 2, {1, 2, 3, 4}) + "STR: S_PICTURE_VIEWER ./no_such_viewer\n");
  start();
  rises(4 + 45);
  EXPECT_EQ(count(log(), "BrixPacketCol::CollectWord - could not start the picture viewer ./no_such_viewer: "), 1u);
  EXPECT_EQ(sim().stopCount(), 0);
  EXPECT_THAT(tb->GetCollector()->GetWrittenPictures(), ElementsAre("FullProgressive0.bmp"));
}

// A wrong output word: its exact report (numbers as signed words), the stop
// path, and the word still collected; the next word compares good.
TEST_F(BrixBenchTest, CollectorReportsACorruptedWordAndStillCollectsIt) {
  latency = 2;
  corrupt_Word = 1;  // the ClipId 0xC11D
  corrupt_Mask = 0x80000000;
  entries(gray_Picture(0, 2, 2, {1, 2, 3, 4}));
  start();
  rises(4 + 5);
  const std::string text = log();
  EXPECT_THAT(text, HasSubstr("BrixPacketCol::PacketOutThread - Compare OK, Sample #0, Received=0 on Time: 65\n"
                              "*** KRV ERROR: BrixPacketCol::PacketOutThread - Data[1] failed "
                              "Received=-2147434211 Different Expected=49437 on Time: 75\n"
                              "stop simulation from Quorbel\n"));
  EXPECT_THAT(text, HasSubstr("*** KRV DEBUG: BrixPacketCol::PacketOutThread - Compare OK, Sample #2, "
                              "Received=35 on Time: 85\n"));
  EXPECT_EQ(count(text, "KRV ERROR"), 1u);
  EXPECT_EQ(sim().stopCount(), 1);
  bool found = false;
  KrvField& clip = tb->GetCollector()->GetCurrentPacket()->GetField("ClipId", found);
  ASSERT_TRUE(found);
  EXPECT_EQ(clip.GetValue().ToUint(), 0x8000C11Du);
}

// An output word before any input: the empty-FIFO report; the sample
// number advances all the same. KRV_DEBUG_LEVEL 2 keeps good words quiet.
TEST_F(BrixBenchTest, CollectorReportsAnOutputWordWithoutInput) {
  latency = 2;
  stray_Valid_At = 35;  // the edge at which the bench ends its reset
  entries(gray_Picture(0, 2, 2, {1, 2, 3, 4}) + "BOOL: KRV_STOP_ON_ERROR false\nNUMBER: KRV_DEBUG_LEVEL 2\n");
  start();
  rises(4 + 10);
  const std::string text = log();
  EXPECT_EQ(count(text, "*** KRV ERROR: BrixPacketCol::PacketOutThread - Compare failed because data in fifo "
                        "is empty on Time: 35\n"),
            1u);
  EXPECT_EQ(count(text, "KRV ERROR"), 1u);
  EXPECT_EQ(sim().stopCount(), 0);
  EXPECT_EQ(count(text, "Compare OK"), 0u);
  // The stray word took no input word (every later word compares good) and
  // went into no packet.
  EXPECT_EQ(tb->GetCollector()->GetCollectedCount(), 1u);
  EXPECT_THAT(text, Not(HasSubstr("Error ***")));
}

// The same with good words reported: the first good word is sample 1.
TEST_F(BrixBenchTest, CollectorSampleNumbersCountEveryValidOutputWord) {
  latency = 2;
  stray_Valid_At = 35;
  entries(gray_Picture(0, 2, 2, {1, 2, 3, 4}) + "BOOL: KRV_STOP_ON_ERROR false\n");
  start();
  rises(4 + 10);
  const std::vector<int> samples = good_Samples(log());
  ASSERT_FALSE(samples.empty());
  EXPECT_EQ(samples.front(), 1);
}

// A reset in mid-run restarts both sides: the FIFO is emptied, the sample
// numbers start again at 0, the driver begins a new packet and the packet
// and picture counts go on.
TEST_F(BrixBenchTest, ResetInMidRunRestartsBothSides) {
  latency = 2;
  entries(gray_Picture(0, 2, 2, {1, 2, 3, 4}) + gray_Picture(1, 1, 4, {5, 6, 7, 8}));
  start();
  rises(4 + 50);  // packet 2 is being sent and collected
  ASSERT_EQ(tb->GetDriver()->GetSentCount(), 2u);
  ASSERT_EQ(tb->GetCollector()->GetCollectedCount(), 2u);
  const size_t before = valid_Words().size();
  const uint64_t fall = sim().now();
  sim().setValue(top + "rst_n", 0);
  rises(2, true);
  EXPECT_TRUE(tb->GetCollector()->GetInputFifo().empty());
  // Released just after a rising edge, as a synchronous reset is.
  sim().setValue(top + "rst_n", 1);
  sim().endSlot();
  const uint64_t rise = sim().now();
  rises(30);  // packet 3 sent and begun, not yet closed
  const std::string text = log();
  EXPECT_THAT(text, Not(HasSubstr("ERROR")));
  EXPECT_EQ(sim().stopCount(), 0);
  const std::vector<int> samples = good_Samples(text);
  EXPECT_EQ(count(text, "Compare OK, Sample #0, "), 2u);
  // The drive went idle one unit after the fall and began packet 3 at bit 0.
  using W = std::pair<uint64_t, uint32_t>;
  EXPECT_THAT(writes("data_in_valid"), testing::Contains(W{fall + 1, 0}));
  const std::vector<Edge> words = valid_Words();
  ASSERT_GT(words.size(), before);
  const Edge& first = words[before];
  EXPECT_GT(first.time, rise);
  EXPECT_EQ(first.pulse, 1u);
  EXPECT_EQ(first.data, 2u);  // ContainerCnt of the third packet
  EXPECT_EQ(tb->GetDriver()->GetSentCount(), 3u);
  // The collector closed the cut packet 2 and collects packet 3 on picture 0
  // again, as the driver sent it.
  EXPECT_THAT(text, HasSubstr("*** Packet #2 Collected ***"));
  EXPECT_EQ(tb->GetCollector()->GetCollectedCount(), 3u);
  EXPECT_EQ(tb->GetCollector()->GetImageIndex(), 1u);
  EXPECT_EQ(tb->GetDriver()->GetImageIndex(), 1u);
  EXPECT_EQ(printed(text, 1, "Collected"), printed(text, 1, "Sent"));
}
