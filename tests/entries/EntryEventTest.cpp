// "KRV_EVENT:" and "KRV_COVERAGE:" lines: triggers that wake processes on
// the double, automatic cross covers sampling registers as time advances,
// their getters, and every refused line with its report.
#include <gmock/gmock.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "EntryTestSupport.h"
#include "KrvBase.h"
#include "KrvCoreGlobals.h"
#include "KrvCoverCrossAuto.h"
#include "KrvSig.h"
#include "KrvTimeStep.h"
#include "ext_Event_Entries.h"
#include "krv_Cover.h"

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::HasSubstr;
using testing::Not;

namespace {

// Gives the trigger words the order the tests rely on, so at_Posedge reads as 0 and each following
// word is one more, up to at_Not_Value as 4.
const std::string triggers = "EXT_ENUM_LIST: \"at_Posedge,at_Negedge,at_Change,at_Value,at_Not_Value\"\n";
// Must match the SIG keyword's usage text character for character, since it is searched for inside
// the logged error blocks.
const std::string sig_Usage =
    "SIG:   entry_Name sig_Path sig_Name\nsig_Name could be define path could be define or empty\n";
// KRV_EVENT usage text, as it ends every error block that a KRV_EVENT line or an event lookup
// reports.
const std::string event_Usage =
    "KRV_EVENT        key        sig       trigger\n"
    "\t              trigger = {at_Posedge,at_Negedge,at_Change,at_Value,at_Not_Value}\n";
// KRV_COVERAGE usage text, as it ends every error block that a KRV_COVERAGE line or a cover lookup
// reports.
const std::string cover_Usage =
    "KRV_COVERAGE\t key        SIG_NAME   KRV_EVENT_NAME\n"
    "SIG_NAME\tcould be key of: STR_LIST:||SIG_ARR:||SIG:||STR: \n";

// The single line the out-parameter getters print for a missing key; word is "Event" or
// "Coverage", and the time is 0 because these lookups run before the simulation advances.
std::string miss_Line(const std::string& word, const std::string& name) {
  return "***ERROR: Get " + word + ": Value " + name + " Was not found, on time0\n";
}

// The error block of a cross cover's init.
std::string cover_Block(const std::string& name, const std::string& message) {
  // Built to match the logged block exactly, including the rule of 34 dashes, because the tests
  // look for it with HasSubstr followed by the stop text.
  return "Error ***: at KrvCoverCross object: \n" + std::string(34, '-') + "\n\nThe error is :\n" + message +
         "\n\nerror occure at method init\nKrvCoverCross parameters:\nname: " + name +
         "\ntime is 0\nstop simulation\n";
}

// Turns a brace list into the point that is_Covered takes, with one value per cover item in item
// order.
KrvFastList<uint32_t> pt(std::initializer_list<uint32_t> values) {
  KrvFastList<uint32_t> out;
  for (uint32_t v : values) out.pushBack(v);
  return out;
}

// Waits on the trigger that an entry names and notes the time of each wake-up.
class Waiter : public KrvBase {
 public:
  // Never returns, so its Waiter must outlive the run; each wake-up appends the current simulation
  // time.
  void run() {
    // Fetched once, when the thread starts, so the thread must be started after the entries file
    // has been read.
    KrvEvent trigger = GetEvent(key);
    for (;;) {
      wait(trigger);
      times.push_back(get_Sim_Time());
    }
  }
  // The key that every start_With line in these tests defines.
  std::string key = "EV";
  std::vector<uint64_t> times;
};

// Each test gets a fresh simulator holding module tb; tests that loop over cases call TearDown and
// SetUp again to rebuild it.
class EntryEventTest : public EntryTest {
 protected:
  void SetUp() override {
    // The registers are added before the simulation starts, so the signal lookups made while the
    // file is read can find them.
    KrvSimTest::SetUp();
    sim().addModule("tb", "tb", "tb.v", 1);
    // Widths set the expected tops: 2 bits give 3, 3 bits give 7, 4 bits give 15, and 32 bits give
    // more bins than a cover counts.
    const std::pair<const char*, int> regs[] = {{"tb.clk", 1}, {"tb.r0", 2}, {"tb.r1", 2},   {"tb.u.x", 1},
                                                {"tb.v.y", 3}, {"tb.s", 4},  {"tb.wide", 32}};
    for (const auto& [name, width] : regs) sim().addReg(name, width);
    // With the clock at 0, its first toggle is a rising edge.
    sim().setValue("tb.clk", uint64_t(0));
  }
  // Starts the simulation with a bench that reads "START:" + the trigger
  // words, S_CLOCK on tb.clk and REGS over tb.r0, tb.r1 + the lines.
  void start_With(const std::string& lines, const std::function<void()>& after = nullptr) {
    write_File("events.txt",
               "START:\n" + triggers + "SIG: S_CLOCK tb. clk\nSIG_ARR: REGS tb.r 0 1 \"\"\n" + lines);
    // Runs as the bench at start; read_Clean keeps Read_Ext_File's result, and after runs only
    // once the entries exist.
    krv_Test_Bench = [this, after](int, char**) {
      read_Clean = Read_Ext_File("events.txt");
      if (after) after();
    };
    sim().start();
  }
  // Sets the registers, then a rising edge and a falling one 5 units apart.
  void cycle(const std::vector<std::pair<const char*, uint64_t>>& values) {
    // The values are set before the edge, so the rising edge samples them.
    for (const auto& [reg, value] : values) sim().setValue(reg, value);
    // Two toggles 5 units apart, so each cycle moves time on by 10.
    sim().clock("tb.clk", 5, 2);
  }
  static std::vector<std::string> item_Names(KrvCoverCrossAuto& cover) {
    std::vector<std::string> out;
    for (uint32_t i = 0; i < cover.get_Items(); ++i) out.push_back(cover.get_Item_Name(i));
    return out;
  }
  // Each item's top is its largest value, for example 3 for a 2-bit register.
  static std::vector<uint32_t> item_Tops(KrvCoverCrossAuto& cover) {
    std::vector<uint32_t> out;
    for (uint32_t i = 0; i < cover.get_Items(); ++i) out.push_back(cover.max_Exp_Value(i));
    return out;
  }

  bool read_Clean = false;
  std::unique_ptr<Waiter> waiter;
};

TEST_F(EntryEventTest, EveryTriggerWordWakesAProcessAtItsEdges) {
  struct Case {
    const char* word;
    uint32_t edge;
    std::vector<uint64_t> times;
  };
  // tb.clk rises at 5 and 15, falls at 10 and 20.
  const Case cases[] = {
      {"at_Posedge", 0, {5, 15}},
      {"at_Negedge", 1, {10, 20}},
      {"at_Change", 2, {5, 10, 15, 20}},
      {"1", 1, {10, 20}},  // a numeral is a trigger too
      // Codes without a wait list of their own wait on any change.
      {"at_Value", 3, {5, 10, 15, 20}},
      {"at_Not_Value", 4, {5, 10, 15, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    TearDown();
    SetUp();
    // The new Waiter must exist before start_With, because the after-callback starts its thread.
    waiter = std::make_unique<Waiter>();  // the last one outlived the run it waited in
    // Starting inside the bench, after the read, lets Waiter::run find EV.
    start_With(std::string("KRV_EVENT: EV S_CLOCK ") + c.word + "\n",
               [this] { waiter->StartThread(waiter.get(), &Waiter::run, "waiter"); });
    EXPECT_TRUE(read_Clean);
    // Four toggles 5 apart from time 0 give a rise at 5, a fall at 10, a rise at 15 and a fall at
    // 20.
    sim().clock("tb.clk", 5, 4);
    EXPECT_EQ(waiter->times, c.times);
    KrvEvent trigger = GetEvent("EV");
    EXPECT_TRUE(trigger.is_Edge());
    // The edge code is the word's position in the trigger list, so the numeral "1" gives the same
    // code as at_Negedge.
    EXPECT_EQ(trigger.get_Edge(), c.edge);
    KrvSig clk("tb.clk");
    // The trigger listens on the same callback as the clock signal itself.
    EXPECT_EQ(trigger.get_Cb(), clk.GetCb());
    EXPECT_FALSE(krv_Core().stop_Requested);
  }
}

TEST_F(EntryEventTest, ACoverOverASignalArraySamplesTheRegistersAtEachRisingEdge) {
  start_With("KRV_EVENT: EV S_CLOCK at_Posedge\nKRV_COVERAGE: COV REGS EV\n");
  EXPECT_TRUE(read_Clean);
  KrvCoverCrossAuto* cover = GetCoverage("COV");
  ASSERT_NE(cover, nullptr);
  EXPECT_TRUE(cover->is_Started());
  EXPECT_EQ(cover->exp_Name(), "COV");
  EXPECT_THAT(item_Names(*cover), ElementsAre("tb", "tb"));
  // Two 2-bit items give 4 times 4, that is 16 bins.
  EXPECT_THAT(item_Tops(*cover), ElementsAre(3u, 3u));
  EXPECT_EQ(cover->get_Impl()->get_Bins(), 16u);
  EXPECT_EQ(cover->cover_Percent(), 0.0);

  // Samples (1,2) at the rise at 5; the next cycle samples (3,3) at 15.
  cycle({{"tb.r0", 1}, {"tb.r1", 2}});
  cycle({{"tb.r0", 3}, {"tb.r1", 3}});
  // Changed and changed back between two rising edges: never sampled.
  sim().setValue("tb.r0", uint64_t(0));
  // tb.r0 is back to 3 by time 21, so the rise at 26 samples (3,3) again, and the last cycle
  // samples (1,2) at 36.
  sim().advance(1);
  sim().setValue("tb.r0", uint64_t(3));
  cycle({});
  cycle({{"tb.r0", 1}, {"tb.r1", 2}});
  EXPECT_EQ(cover->is_Covered(pt({1, 2})), 2u);
  EXPECT_EQ(cover->is_Covered(pt({3, 3})), 2u);
  EXPECT_EQ(cover->is_Covered(pt({0, 3})), 0u);
  EXPECT_EQ(cover->get_Impl()->get_Hits(), 4u);
  // Two of the 16 bins are hit, giving 12.5 percent; 2 bins over 4 hits times 100 gives an
  // efficiency of 50.
  EXPECT_EQ(cover->cover_Percent(), 12.5);
  EXPECT_EQ(cover->cover_Efficiency(), 50.0);
  EXPECT_FALSE(krv_Core().stop_Requested);
}

TEST_F(EntryEventTest, TheSignalNameKeyIsLookedUpListFirstAndEveryFormSamplesItsSignals) {
  struct Case {
    std::string lines;  // defining the key K
    std::vector<std::string> names;
    std::vector<uint32_t> tops;
    std::vector<uint32_t> point;  // what the sample sees
  };
  // Sampled with tb.r0 = 2, tb.r1 = 1, tb.u.x = 1, tb.v.y = 5, tb.s = 9.
  const Case cases[] = {
      {"STR_LIST: K \"tb.u.x,tb.v.y\"\n", {"tb.u", "tb.v"}, {1, 7}, {1, 5}},
      {"SIG_ARR: K tb.r 1 0 \"\"\n", {"tb", "tb"}, {3, 3}, {2, 1}},  // from index 0 up
      {"SIG: K tb. s\n", {""}, {15}, {9}},
      {"STR: K \"tb.v.y\"\n", {"tb.v"}, {7}, {5}},
      {"STR_LIST: K \"tb.s\"\nSIG: K tb. u.x\n", {"tb"}, {15}, {9}},  // the list wins
      {"STR: K \"REGS\"\n", {"tb", "tb"}, {3, 3}, {2, 1}},            // the text is the key
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    TearDown();
    SetUp();
    // EV is defined first, so K can be any of the signal forms under test, and COV then looks K
    // up.
    start_With("KRV_EVENT: EV S_CLOCK at_Posedge\n" + c.lines + "KRV_COVERAGE: COV K EV\n");
    EXPECT_TRUE(read_Clean);
    KrvCoverCrossAuto* cover = GetCoverage("COV");
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(item_Names(*cover), c.names);
    EXPECT_EQ(item_Tops(*cover), c.tops);
    // Every register gets a value, so each form samples only its own signals, in the order of its
    // own items.
    cycle({{"tb.r0", 2}, {"tb.r1", 1}, {"tb.u.x", 1}, {"tb.v.y", 5}, {"tb.s", 9}});
    KrvFastList<uint32_t> point;
    for (uint32_t v : c.point) point.pushBack(v);
    EXPECT_EQ(cover->is_Covered(point), 1u);
    EXPECT_EQ(cover->get_Impl()->get_Hits(), 1u);
    EXPECT_FALSE(krv_Core().stop_Requested);
  }
}

TEST_F(EntryEventTest, LaterLinesReplaceEventsSilentlyAndACoverKeepsTheTriggerItWasBuiltWith) {
  start_With(
      "KRV_EVENT: EV S_CLOCK at_Posedge\n"
      "KRV_COVERAGE: COV REGS EV\n"
      "KRV_EVENT: EV S_CLOCK at_Negedge\n");
  EXPECT_TRUE(read_Clean);
  // The later line replaced EV, so the lookup now sees the falling-edge trigger.
  EXPECT_EQ(GetEvent("EV").get_Edge(), uint32_t(at_Negedge));
  // The rising edge at 5 samples (2, 1); the values change before the fall at 10.
  sim().setValue("tb.r0", uint64_t(2));
  sim().setValue("tb.r1", uint64_t(1));
  // Rise at 5, which the cover samples; tb.r1 then changes at 7, and the clock falls at 10.
  sim().advance(5);
  sim().toggle("tb.clk");
  sim().endSlot();
  sim().advance(2);
  sim().setValue("tb.r1", uint64_t(3));
  sim().advance(3);
  sim().toggle("tb.clk");
  sim().endSlot();
  KrvCoverCrossAuto* cover = GetCoverage("COV");
  // The fall at 10 would see (2,3); only the rise sampled, so that is the one hit.
  EXPECT_EQ(cover->is_Covered(pt({2, 1})), 1u);
  EXPECT_EQ(cover->get_Impl()->get_Hits(), 1u);
  // Replacing an event with a later line logs no error.
  EXPECT_THAT(log(), Not(HasSubstr("Error")));
}

TEST_F(EntryEventTest, ASecondCoverOfOneNameIsRefusedAndTheFirstKeepsSampling) {
  start_With(
      "KRV_EVENT: EV S_CLOCK at_Posedge\n"
      "KRV_COVERAGE: COV REGS EV\n"
      "SIG: ONE tb. s\n"
      "KRV_COVERAGE: COV ONE EV\n");
  // The refused cover makes the read report a failure and request a stop.
  EXPECT_FALSE(read_Clean);
  EXPECT_THAT(
      log(),
      HasSubstr(cover_Block("COV", "cover name COV exists all ready can't create another one of this name") +
                stop_Path_Text()));
  KrvCoverCrossAuto* cover = GetCoverage("COV");
  ASSERT_NE(cover, nullptr);
  // The first cover still spans the two REGS items rather than the single ONE signal.
  EXPECT_EQ(cover->get_Items(), 2u);
  cycle({{"tb.r0", 1}, {"tb.r1", 1}});
  EXPECT_EQ(cover->is_Covered(pt({1, 1})), 1u);
  // A duplicate name requests exactly one stop.
  EXPECT_EQ(sim().stopCount(), 1);
}

TEST_F(EntryEventTest, GettersFindExactAndIndexedKeysAndReportMisses) {
  start_With(
      "KRV_EVENT: EV S_CLOCK at_Posedge\n"
      "KRV_EVENT: EV.2 S_CLOCK at_Negedge\n"
      "KRV_COVERAGE: COV REGS EV\n"
      "KRV_COVERAGE: COV.3 S_CLOCK EV.2\n");
  EXPECT_TRUE(read_Clean);
  EXPECT_EQ(GetEvent("EV", 2).get_Edge(), 1u);
  // EV.9 is not defined, so the lookup falls back to EV, whose edge is 0 (at_Posedge).
  EXPECT_EQ(GetEvent("EV", 9).get_Edge(), 0u);  // falls back to the key without index
  KrvCoverCrossAuto* cover = GetCoverage("COV");
  KrvCoverCrossAuto* third = GetCoverage("COV", 3);
  ASSERT_NE(cover, nullptr);
  ASSERT_NE(third, nullptr);
  EXPECT_NE(cover, third);
  EXPECT_EQ(third->exp_Name(), "COV.3");
  EXPECT_EQ(GetCoverage("COV", 9), cover);
  EXPECT_EQ(GetCoverage(std::string("COV"), 3), third);

  const std::pair<const char*, uint32_t> present[] = {
      {"EV", ext_No_Index}, {"EV", 2}, {"COV", ext_No_Index}, {"COV", 3}};
  for (const auto& [name, index] : present) {
    const bool is_Event = std::string(name) == "EV";
    // Each key is found only under its own kind.
    EXPECT_TRUE(Is_Entry_Exist(name, is_Event ? ext_Kind_Event : ext_Kind_Coverage, index)) << name << index;
    EXPECT_FALSE(Is_Entry_Exist(name, is_Event ? ext_Kind_Coverage : ext_Kind_Event, index)) << name << index;
  }
  EXPECT_FALSE(Is_Entry_Exist("EV", ext_Kind_Event, 9));
  EXPECT_FALSE(Is_Entry_Exist("COV", ext_Kind_Coverage, 9));

  KrvEvent event;
  EXPECT_TRUE(GetEvent(event, "EV", 2));
  EXPECT_EQ(event.get_Edge(), 1u);
  KrvCoverCrossAuto* out = nullptr;
  EXPECT_TRUE(GetCoverage(out, "COV", 3));
  EXPECT_EQ(out, third);
  EXPECT_FALSE(krv_Core().stop_Requested);

  // The out forms take the exact key only, print one line and change nothing.
  set_Mark();
  EXPECT_FALSE(GetEvent(event, "EV", 9));
  EXPECT_FALSE(GetCoverage(out, "NONE"));
  // The failed lookups leave event and out as they were before.
  EXPECT_EQ(event.get_Edge(), 1u);
  EXPECT_EQ(out, third);
  EXPECT_EQ(log_Since_Mark(), miss_Line("Event", "EV") + miss_Line("Coverage", "NONE"));
  EXPECT_FALSE(krv_Core().stop_Requested);

  // The value forms report through the keyword's block and give the default.
  set_Mark();
  // The value form returns a default event, with no callback and the at_Change edge.
  KrvEvent missing = GetEvent("NONE");
  EXPECT_EQ(missing.get_Cb(), nullptr);
  EXPECT_EQ(missing.get_Edge(), uint32_t(at_Change));
  EXPECT_EQ(log_Since_Mark(), entry_Block("Error ***: entry NONE does not exist at ", event_Usage));
  for (KrvCoverCrossAuto* miss : {GetCoverage("NONE", 4), GetCoverage(std::string("NONE"))})
    EXPECT_EQ(miss, nullptr);
  // The log since the mark also holds the event block from GetEvent above, followed by one cover
  // block for each of the two misses.
  EXPECT_THAT(log_Since_Mark(), HasSubstr(entry_Block("Error ***: entry NONE does not exist at ", event_Usage) +
                                          entry_Block("Error ***: entry NONE does not exist at ", cover_Usage) +
                                          entry_Block("Error ***: entry NONE does not exist at ", cover_Usage)));
}

TEST_F(EntryEventTest, BadLinesAreReportedAndStoreNothing) {
  struct Case {
    std::string lines;
    std::string report;  // in the log
    ext_Entry_Kind kind;
    const char* key;  // nothing stored under it
  };
  const std::string bad_Word = "KRV_EVENT: BAD S_CLOCK at_Sometimes";
  const Case cases[] = {
      {"KRV_EVENT: BAD S_NONE at_Posedge\n", entry_Block("Error ***: entry S_NONE does not exist at ", sig_Usage),
       ext_Kind_Event, "BAD"},
      {bad_Word + "\n", field_Block(2, "ext_Numeral", bad_Word, 6), ext_Kind_Event,
       "BAD"},  // after 5 set-up lines
      {"NUMBER: at_Edge 5\nKRV_EVENT: BAD S_CLOCK at_Edge\n",
       entry_Block("trigger at_Edge is 5, it should be from 0 to 4 (at_Posedge to at_Not_Value)", event_Usage),
       ext_Kind_Event, "BAD"},
      {"KRV_EVENT: BAD S_CLOCK -1\n",
       entry_Block("trigger -1 is -1, it should be from 0 to 4 (at_Posedge to at_Not_Value)", event_Usage),
       ext_Kind_Event, "BAD"},
      {"SIG: S_GONE tb. gone\nKRV_EVENT: BAD S_GONE at_Posedge\n",
       entry_Block("sig tb.gone of entry S_GONE isn't in the design, BAD gets no trigger", event_Usage),
       ext_Kind_Event, "BAD"},
      {"KRV_COVERAGE: BAD NO_ARR EV\n", entry_Block("entry NO_ARR for ext_Coverage isn't exists", cover_Usage),
       ext_Kind_Coverage, "BAD"},
      {"KRV_COVERAGE: BAD REGS NO_EV\n", entry_Block("Error ***: entry NO_EV does not exist at ", event_Usage),
       ext_Kind_Coverage, "BAD"},
      {"SIG_ARR: GHOST tb.g 0 1 \"\"\nKRV_COVERAGE: BAD GHOST EV\n",
       entry_Block("signal tb.g0 of GHOST isn't in the design, cover BAD isn't made", cover_Usage) +
           entry_Block("signal tb.g1 of GHOST isn't in the design, cover BAD isn't made", cover_Usage),
       ext_Kind_Coverage, "BAD"},
      {"STR: K \"tb.nothing\"\nKRV_COVERAGE: BAD K EV\n",
       entry_Block("signal tb.nothing of K isn't in the design, cover BAD isn't made", cover_Usage),
       ext_Kind_Coverage, "BAD"},
      // Every 32-bit value is a bin of its own: more than a cover counts.
      {"SIG: W tb. wide\nKRV_COVERAGE: BAD W EV\n",
       cover_Block("BAD", "number of bins 4294967296 is more than a cover can count (4294967295)") +
           stop_Path_Text(),
       ext_Kind_Coverage, "BAD"},
      {"STR_LIST: EMPTY \"\"\nKRV_COVERAGE: BAD EMPTY EV\n",
       cover_Block("BAD", "list parameter of cover is of size 0") + stop_Path_Text(), ext_Kind_Coverage, "BAD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    TearDown();
    SetUp();
    start_With("KRV_EVENT: EV S_CLOCK at_Posedge\n" + c.lines);
    // Every bad line makes the read fail and stores nothing under BAD.
    EXPECT_FALSE(read_Clean);
    EXPECT_THAT(log(), HasSubstr(c.report));
    EXPECT_FALSE(Is_Entry_Exist(c.key, c.kind));
    EXPECT_EQ(sim().stopCount(), 1);
    // No cover was built, so the clock samples nothing, and the stop count stays at 1.
    sim().clock("tb.clk", 5, 2);  // nothing samples, nothing breaks
    EXPECT_EQ(sim().stopCount(), 1);
  }
}

}  // namespace
