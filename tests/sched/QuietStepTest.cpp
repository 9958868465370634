// Value changes that can wake nothing request no time step, and the waits see
// every edge as they did with a step per change, on the double.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "KrvBase.h"
#include "KrvSig.h"
#include "KrvTestSim.h"
#include "KrvTimeStep.h"

using testing::ElementsAre;

namespace {

class Bench : public KrvBase {
 public:
  std::vector<std::string> trace;
  void note(const std::string& what) { trace.push_back(what + "@" + get_Sim_Time_Str()); }

  KrvSig clk, data;
  void rises() {
    for (;;) {
      wait(clk, at_Posedge);
      note("rise");
    }
  }
  void falls() {
    for (;;) {
      wait(clk, at_Negedge);
      note("fall");
    }
  }
  // Wakes on a rise of data, then waits for a fall of clk.
  void data_Then_Fall() {
    wait(data, at_Posedge);
    note("data");
    wait(clk, at_Negedge);
    note("fall");
  }
  void delay_Then_Rise() {
    wait(uint64_t(3));
    note("delay");
    wait(clk, at_Posedge);
    note("rise");
  }
};

class QuietStepTest : public KrvSimTest {
 protected:
  void SetUp() override {
    KrvSimTest::SetUp();
    sim().addModule("tb", "tb", "tb.v", 1);
    sim().addReg("tb.clk", 1);
    sim().addReg("tb.data", 1);
    sim().setValue("tb.clk", uint64_t(0));
    sim().setValue("tb.data", uint64_t(0));
  }
  void start(std::vector<void (Bench::*)()> procs) {
    krv_Test_Bench = [this, procs](int, char**) {
      bench.clk.Init("tb.clk");
      bench.data.Init("tb.data");
      for (auto p : procs) bench.StartThread(&bench, p, "");
    };
    sim().start();
    sim().clearCalls();
  }
  // In one slot at the present time.
  void set(const char* name, uint64_t v) { sim().setValue(name, v); }
  static size_t synchs() { return sim().calls("tf_isynchronize").size(); }
  Bench bench;
};

TEST_F(QuietStepTest, AClockEdgeWithoutWaitersRequestsNoStepAndEveryWaitedEdgeStillWakes) {
  start({&Bench::rises});
  sim().clock("tb.clk", 5, 6);  // rises at 5, 15, 25; falls at 10, 20, 30
  EXPECT_THAT(bench.trace, ElementsAre("rise@5", "rise@15", "rise@25"));
  EXPECT_EQ(synchs(), 3u);
}

TEST_F(QuietStepTest, WaitsOnBothEdgesStillGetAStepForEachEdge) {
  start({&Bench::rises, &Bench::falls});
  sim().clock("tb.clk", 5, 4);
  EXPECT_THAT(bench.trace, ElementsAre("rise@5", "fall@10", "rise@15", "fall@20"));
  EXPECT_EQ(synchs(), 4u);
}

// Within one slot a one-bit signal that falls and rises again has not risen:
// only any-change waits fire. A quiet fall must not turn the rise into an edge.
TEST_F(QuietStepTest, AGlitchInOneSlotAfterAQuietFallWakesNoRiseWait) {
  start({&Bench::rises});
  sim().clock("tb.clk", 1, 1);  // rises at 1
  sim().advance(1);
  set("tb.clk", 0);
  set("tb.clk", 1);
  sim().endSlot();
  sim().advance(1);
  set("tb.clk", 0);
  sim().endSlot();
  sim().advance(1);
  set("tb.clk", 1);
  sim().endSlot();
  EXPECT_THAT(bench.trace, ElementsAre("rise@1", "rise@4"));
}

// The source keeps the value of a change that asked for no step, so the
// opposite edge later is seen as an edge.
TEST_F(QuietStepTest, AQuietChangeKeepsTheSourcesValueForTheNextEdge) {
  start({&Bench::falls});
  sim().advance(1);
  set("tb.clk", 1);  // a rise: only a fall wait
  sim().endSlot();
  EXPECT_EQ(synchs(), 0u);
  sim().advance(1);
  set("tb.clk", 0);
  sim().endSlot();
  EXPECT_THAT(bench.trace, ElementsAre("fall@2"));
}

// A quiet change and a waking change in one slot share the one step, in the
// order of their changes: the process woken by data links its fall wait only
// at the end of that step, so clk's rise in the same slot is not its edge, and
// clk's fall later is.
TEST_F(QuietStepTest, AQuietChangeAndAWakingChangeInOneSlotShareItsStep) {
  start({&Bench::data_Then_Fall, &Bench::falls});
  sim().advance(1);
  set("tb.clk", 1);
  set("tb.data", 1);
  sim().endSlot();
  EXPECT_EQ(synchs(), 1u);
  sim().advance(1);
  set("tb.clk", 0);
  sim().endSlot();
  EXPECT_THAT(bench.trace, ElementsAre("data@1", "fall@2", "fall@2"));
}

// A delay's step after a quiet slot sees the change the quiet slot brought.
TEST_F(QuietStepTest, ADelayAfterAQuietChangeWaitsFromTheUpdatedValue) {
  start({&Bench::delay_Then_Rise, &Bench::falls});
  sim().advance(1);
  set("tb.clk", 1);  // quiet: only a fall wait
  sim().endSlot();
  sim().advanceTo(3);  // the delay wakes; it waits for a rise
  sim().advance(1);
  set("tb.clk", 0);
  sim().endSlot();
  sim().advance(1);
  set("tb.clk", 1);
  sim().endSlot();
  EXPECT_THAT(bench.trace, ElementsAre("delay@3", "fall@4", "rise@5"));
}

}  // namespace
