// The packet collector, over the double's Brix top with a pass-through
// design: word checks, packets rebuilt into pictures, resets.
#include <gmock/gmock.h>
#include <sys/stat.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "BrixBenchSupport.h"
#include "KrvPli.h"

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
    std::vector<std::string> last;      // of the second, the last one closed
    std::string viewed;
  };
  const Case cases[] = {
      {"progressive, viewer",
       "GC: G_FRAMES_FIELDS 4 0\n",
       "STR: S_PICTURE_VIEWER ./viewer.sh\n",
       {"FullProgressive0.bmp"},
       {"FullProgressive1.bmp"},
       "1:FullProgressive0.bmp\n1:FullProgressive1.bmp\n"},
      {"interlaced, no viewer",
       "GC: G_FRAMES_FIELDS 4 1\n",
       "",
       {"OddImage0.bmp", "EvenImage0.bmp", "FullInterlaced0.bmp"},
       {"OddImage1.bmp", "EvenImage1.bmp", "FullInterlaced1.bmp"},
       ""},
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
    EXPECT_THAT(text,
                HasSubstr("BrixPacketCol::PacketOutThread - Compare OK, Sample #0, Received=0 on Time: 65\n"));

    BrixPacketCol& col = *tb->GetCollector();
    EXPECT_EQ(col.GetCollectedCount(), 3u);
    EXPECT_EQ(printed(text, 1, "Collected"), printed(text, 1, "Sent"));
    EXPECT_EQ(printed(text, 2, "Collected"), printed(text, 2, "Sent"));
    EXPECT_THAT(text, Not(HasSubstr("Packet #3 Collected")));  // not closed yet

    EXPECT_THAT(col.GetLastPictures(), ElementsAreArray(c.last));
    EXPECT_EQ(col.GetWrittenCount(), 2 * c.pictures.size());
    for (const std::string& name : c.pictures) EXPECT_TRUE(std::filesystem::is_regular_file(name)) << name;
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
  EXPECT_EQ(count(log(), "BrixPacketCol::CollectWord - could not start the picture viewer ./no_such_viewer: "),
            1u);
  EXPECT_EQ(sim().stopCount(), 0);
  EXPECT_THAT(tb->GetCollector()->GetLastPictures(), ElementsAre("FullProgressive0.bmp"));
  EXPECT_EQ(tb->GetCollector()->GetWrittenCount(), 1u);
}

// A long run keeps only what the next packet needs: the names of the last
// packet's pictures, not one name per picture written since the start.
TEST_F(BrixBenchTest, CollectorKeepsOnlyTheLastPacketsPicturesOverALongRun) {
  latency = 2;
  entries(gray_Picture(0, 2, 2, {1, 2, 3, 4}) + "GC: G_FRAMES_FIELDS 4 1\n");
  start();
  const uint32_t packets = 40;
  BrixPacketCol& col = *tb->GetCollector();
  for (int i = 0; col.GetCollectedCount() <= packets && i < 100000; ++i) rises(1);
  ASSERT_EQ(col.GetCollectedCount(), packets + 1);  // the last one still open
  EXPECT_EQ(sim().stopCount(), 0);
  EXPECT_EQ(col.GetWrittenCount(), 3u * packets);
  const std::string n = std::to_string(packets - 1);
  EXPECT_THAT(col.GetLastPictures(),
              ElementsAre("OddImage" + n + ".bmp", "EvenImage" + n + ".bmp", "FullInterlaced" + n + ".bmp"));
  EXPECT_LT(col.GetInputFifo().size(), 64u);  // only the words still in the design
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
  EXPECT_EQ(count(text,
                  "*** KRV ERROR: BrixPacketCol::PacketOutThread - Compare failed because data in fifo "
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

namespace {

// Runs the Brix bench to its finish with a design that may stop giving
// output; edges are counted from the start.
class CollectorFinishTest : public BrixBenchTest {
 protected:
  void SetUp() override {
    BrixBenchTest::SetUp();
    entries(gray_Picture(0, 2, 2, {1, 2, 3, 4}));
    start();
  }
  // The positions, among the valid words the design received, of those
  // that began a packet.
  std::vector<size_t> packet_Starts() const {
    std::vector<size_t> out;
    const std::vector<Edge> words = valid_Words();
    for (size_t i = 0; i < words.size(); ++i)
      if (words[i].pulse) out.push_back(i);
    return out;
  }
  // Rising edges until the design has received the first word of packet n.
  void rises_To_Packet(size_t n) {
    for (int i = 0; packet_Starts().size() < n && i < 1000; ++i) rises(1, true);
    ASSERT_EQ(packet_Starts().size(), n);
  }
  // The report lines of the finish.
  std::string finish() {
    const size_t mark = log().size();
    sim().finish();
    return log().substr(mark);
  }
};

}  // namespace

// At the finish, the words expected and never received are reported as an
// error: from the first one missing up to the packet the driver was still
// sending, which the design may still hold. The run then fails its exit
// status; a clean run reports nothing and passes.
TEST_F(CollectorFinishTest, ReportsWordsThatNeverCameOut) {
  struct Case {
    const char* name;
    int stall_After;  // valid words the design gives before its output stops
  };
  const Case cases[] = {{"clean", -1}, {"dead output", 0}, {"stall in packet 2", 33}, {"stall at packet 3", 56}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    latency = 2;
    stall_After = c.stall_After;
    rises_To_Packet(5);
    rises(3, true);  // packet 5 goes on being sent
    const std::vector<Edge> words = valid_Words();
    const std::vector<size_t> starts = packet_Starts();
    ASSERT_EQ(starts.size(), 5u);
    ASSERT_EQ(sim().stopCount(), 0);
    const std::string text = finish();
    if (c.stall_After < 0) {
      EXPECT_THAT(text, Not(HasSubstr("ERROR")));
      EXPECT_EQ(krv_Run_Status(), 0);
      continue;
    }
    const size_t from = static_cast<size_t>(c.stall_After);
    const std::string report = "*** KRV ERROR: BrixPacketCol::check_Outstanding - Compare failed because " +
                               std::to_string(starts.back() - from) +
                               " expected words never came out, from Data[" + std::to_string(from) +
                               "] Expected=" + std::to_string(static_cast<int32_t>(words[from].data)) +
                               " on Time: " + std::to_string(sim().now()) + "\nstop simulation from Quorbel\n";
    EXPECT_THAT(text, HasSubstr(report));
    EXPECT_EQ(count(text, "KRV ERROR"), 1u);
    EXPECT_LT(text.find(report), text.find("Stop simulation at simulation time"));
    EXPECT_EQ(krv_Run_Status(), 1);
  }
}

// What the design may still hold when the run stops is not missing: the
// packet the driver is sending and, while the output switches to it, the
// rest of the packet before it. A run stopped at every edge around a packet
// boundary reports nothing; so does a dead output while the first packet is
// still being sent.
TEST_F(CollectorFinishTest, CountsNoWordTheDesignMayStillHold) {
  latency = 3;
  rises_To_Packet(2);
  const int boundary = static_cast<int>(edges.size());
  bool straddled = false;  // a stop with the end of packet 1 and the start of 2 in the design
  for (int edge = boundary - 3; edge <= boundary + 6; ++edge) {
    SCOPED_TRACE(edge);
    TearDown();
    SetUp();
    latency = 3;
    rises(edge, true);
    const BrixPacketCol& col = *tb->GetCollector();
    straddled = straddled || (packet_Starts().size() == 2 && col.GetCollectedCount() == 1 &&
                              col.GetInputFifo().size() > valid_Words().size() - packet_Starts().back());
    EXPECT_THAT(finish(), Not(HasSubstr("ERROR")));
    EXPECT_EQ(krv_Run_Status(), 0);
  }
  EXPECT_TRUE(straddled);

  TearDown();
  SetUp();
  stall_After = 0;
  for (int i = 0; valid_Words().size() < 20 && i < 1000; ++i) rises(1, true);
  ASSERT_EQ(tb->GetCollector()->GetInputFifo().size(), 20u);
  EXPECT_THAT(finish(), Not(HasSubstr("ERROR")));
  EXPECT_EQ(krv_Run_Status(), 0);
}

// A reset takes back what was expected before it, packet starts included:
// the run after it is judged on its own words.
TEST_F(CollectorFinishTest, AResetDropsTheWordsExpectedBeforeIt) {
  latency = 3;
  rises_To_Packet(4);  // packet 4 has just begun in the design
  ASSERT_FALSE(tb->GetCollector()->GetInputFifo().empty());
  sim().setValue(top + "rst_n", 0);
  rises(2, true);
  sim().setValue(top + "rst_n", 1);
  sim().endSlot();
  edges.clear();
  rises_To_Packet(2);  // a shorter run after the reset than before it
  rises(2, true);
  EXPECT_THAT(finish(), Not(HasSubstr("ERROR")));
  EXPECT_EQ(krv_Run_Status(), 0);
}

// A 3 x 1 picture makes packets of 888 bits, 27 words and 24 bits: each
// packet ends in the word that begins the next. Every packet is collected
// with exactly its own bits, so each prints as it was sent, and its picture
// is rebuilt.
TEST_F(BrixBenchTest, CollectorCutsPacketsThatEndInsideAWord) {
  latency = 2;
  entries(gray_Picture(0, 3, 1, {0x11, 0x22, 0x33}));
  start();
  rises(4 + 120);  // four packets sent, three closed
  const std::string text = log();
  EXPECT_THAT(text, Not(HasSubstr("ERROR")));
  EXPECT_EQ(sim().stopCount(), 0);
  ASSERT_GE(tb->GetCollector()->GetCollectedCount(), 4u);
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(printed(text, n, "Collected"), printed(text, n, "Sent"));
  }
  EXPECT_THAT(printed(text, 2, "Collected"), HasSubstr("ContainerCnt"));
  KrvImage sent, rebuilt;
  ASSERT_TRUE(sent.LoadImage("../Runtime/picture0_0.bmp", 0));
  const uint64_t written = tb->GetCollector()->GetWrittenCount();
  EXPECT_GE(written, 3u);
  for (uint64_t i = 0; i < written; ++i) {
    const std::string name = "FullProgressive" + std::to_string(i) + ".bmp";
    SCOPED_TRACE(name);
    ASSERT_TRUE(rebuilt.LoadImage(name, 0));
    EXPECT_TRUE(rebuilt == sent);
  }
}

// No frame pulse follows the last packet of a run: at the finish, one that
// came out whole is printed and its picture written like the others; one
// still in flight is not printed (its missing words are the outstanding
// check's). The design stops giving output after packet 2 (56 words).
TEST_F(CollectorFinishTest, PrintsALastPacketThatCameOutWhole) {
  for (const int stall : {56, 50}) {
    SCOPED_TRACE(stall);
    TearDown();
    SetUp();
    latency = 2;
    stall_After = stall;
    rises_To_Packet(3);
    rises(3, true);  // packet 3 goes on being sent, none of it comes out
    ASSERT_EQ(sim().stopCount(), 0);
    const BrixPacketCol& col = *tb->GetCollector();
    ASSERT_EQ(col.GetCollectedCount(), 2u);
    ASSERT_EQ(col.GetWrittenCount(), 1u);
    const std::string text = finish();
    if (stall == 56) {
      EXPECT_THAT(text, HasSubstr("*** Packet #2 Collected ***"));
      EXPECT_EQ(printed(log(), 2, "Collected"), printed(log(), 2, "Sent"));
      EXPECT_THAT(col.GetLastPictures(), ElementsAre("FullProgressive1.bmp"));
      EXPECT_EQ(col.GetWrittenCount(), 2u);
      EXPECT_LT(text.find("*** Packet #2 Collected ***"), text.find("Stop simulation at simulation time"));
    } else {
      EXPECT_THAT(text, Not(HasSubstr("Collected")));
      EXPECT_THAT(col.GetLastPictures(), ElementsAre("FullProgressive0.bmp"));
      EXPECT_EQ(col.GetWrittenCount(), 1u);
    }
    EXPECT_THAT(text, Not(HasSubstr("ERROR")));
    EXPECT_EQ(krv_Run_Status(), 0);
  }
}
