// Run state: every owner of per-run state registers its reset with the core,
// and one reset between simulations empties them all, top layer first. The
// step names its phase in the scheduler's state, and texts that a call
// returns by pointer or reference are not overwritten by another call.
#include <gmock/gmock.h>

#include <functional>
#include <string>
#include <vector>

#include "KrvBase.h"
#include "KrvConfig.h"
#include "KrvCoreGlobals.h"
#include "KrvCoverGlobals.h"
#include "KrvEntry.h"
#include "KrvGenRangeList.h"
#include "KrvKernel.h"
#include "KrvPacket.h"
#include "KrvSched.h"
#include "KrvSig.h"
#include "KrvStimGlobals.h"
#include "KrvTestSim.h"
#include "ext_Value_Entries.h"
#include "krv_Cover.h"
#include "krv_Ext_Entry_Manager.h"
#include "krv_Value_Dump.h"
#include "param_Entry_Manager.h"

namespace {

class RunStateTest : public KrvSimTest {
 protected:
  void start_Design() {
    sim().addModule("tb", "tb", "tb.v", 1);
    sim().addReg("tb.clk", 1);
    sim().addReg("tb.a", 4);
    sim().addReg("tb.b", 4);
    sim().start();
  }
};

// Each owner family: how a simulation leaves state behind, and how the
// load state looks. A family whose reset is not registered keeps its state.
TEST_F(RunStateTest, OneResetEmptiesEveryOwner) {
  struct Case {
    const char* owner;
    std::function<void()> dirty;
    std::function<bool()> clean;
  };
  const Case cases[] = {
      {"core",
       [] {
         krv_Core().error_Count = 3;
         krv_Core().step_Counter = 9;
       },
       [] { return krv_Core().error_Count == 0 && krv_Core().step_Counter == 0; }},
      {"settings", [] { KrvConfig::set_Underscore(false, 4); },
       [] { return KrvConfig::get_Use_Underscore() && KrvConfig::get_Underscore_Group() == 8; }},
      {"kernel and names", [this] { start_Design(); },
       [] { return krv_Kernel() == nullptr && krv_Core().registry == nullptr; }},
      {"options reader",
       [] {
         param_Entry_Manager reader("section", "file");
         param_Entry_Manager::error_Flag = true;
       },
       [] { return !param_Entry_Manager::error_Flag; }},
      {"scheduler",
       [] {
         krv_Sched().phase = KrvStepPhase::write_Hdl;
         krv_Sched().clock_Signals.push_back(new KrvSig());
       },
       [] { return krv_Sched().phase == KrvStepPhase::idle && krv_Sched().clock_Signals.empty(); }},
      {"stimulus",
       [] {
         KrvPacket::set_Store_Values(true);
         krv_Gen_Range_List().pushBack(KrvRange{1, 2});
       },
       [] { return !KrvPacket::get_Store_Values() && krv_Gen_Range_List().getSize() == 0; }},
      {"coverage", [] { krv_Cover::set_Method(5); },
       [] { return krv_Cover_State().runs == nullptr && krv_Cover_Runs().method == 0; }},
      {"value dump", [] { krv_Value_Dump::get(); }, [] { return krv_Core().value_Dump == nullptr; }},
      {"entries",
       [] {
         krv_Ext_Entry_Manager::count_Error();
         ext_Str_Entry.Add("left", "over");
       },
       [] { return krv_Ext_Entry_Manager::get_Error_Count() == 0 && !ext_Str_Entry.has_Key("left"); }},
  };
  for (const Case& c : cases) {
    c.dirty();
    EXPECT_FALSE(c.clean()) << c.owner << ": the case leaves nothing to reset";
    krv_Core_Reset();
    EXPECT_TRUE(c.clean()) << c.owner;
  }
}

std::vector<std::string>& reset_Order() {
  static std::vector<std::string> order;
  return order;
}

TEST_F(RunStateTest, ResetsRunTopLayerFirstEachOnce) {
  // Registered out of layer order, one twice.
  krv_Register_Reset(KrvLayer::sched, [] { reset_Order().push_back("sched 1"); });
  krv_Register_Reset(KrvLayer::entries, [] { reset_Order().push_back("entries"); });
  krv_Register_Reset(KrvLayer::sched, [] { reset_Order().push_back("sched 2"); });
  auto processes = [] { reset_Order().push_back("processes"); };
  krv_Register_Reset(KrvLayer::processes, processes);
  krv_Register_Reset(KrvLayer::processes, processes);
  reset_Order().clear();
  krv_Core_Reset();
  EXPECT_EQ(reset_Order(), (std::vector<std::string>{"processes", "entries", "sched 1", "sched 2"}));
  // The registry outlives the reset.
  reset_Order().clear();
  krv_Core_Reset();
  EXPECT_EQ(reset_Order().size(), 4u);
}

// Where a process finds the step, from its start to a wake-up by a delay
// and by a value change; between steps the phase is idle.
TEST_F(RunStateTest, TheStepNamesItsPhase) {
  struct Watcher final : KrvBase {
    KrvSig clk{"tb.clk"};
    std::vector<KrvStepPhase> seen;
    void body() {
      seen.push_back(krv_Sched().phase);
      wait(uint64_t(5));
      seen.push_back(krv_Sched().phase);
      wait(clk, at_Posedge);
      seen.push_back(krv_Sched().phase);
    }
  };
  Watcher* watcher = nullptr;
  krv_Test_Bench = [&](int, char**) {
    watcher = new Watcher();
    watcher->StartThread(watcher, &Watcher::body, "watcher");
  };
  start_Design();
  ASSERT_NE(watcher, nullptr);
  sim().advance(10);
  sim().setValue("tb.clk", 1);
  sim().advance(10);
  EXPECT_EQ(watcher->seen, (std::vector<KrvStepPhase>{KrvStepPhase::start_Processes, KrvStepPhase::wake_Delays,
                                                      KrvStepPhase::fire_Changes}));
  EXPECT_EQ(krv_Sched().phase, KrvStepPhase::idle);
  EXPECT_STREQ(krv_Step_Phase_Name(KrvStepPhase::fire_Changes), "fire_Changes");
  krv_Core_Reset();  // the process unwinds while its bench exists
  delete watcher;
}

TEST_F(RunStateTest, ReturnedTextsAreNotOverwrittenByAnotherCall) {
  start_Design();
  KrvSig a("tb.a");
  KrvSig b("tb.b");
  const char* logic = a.GetLogicStr(9, 9);
  b.GetLogicStr();
  EXPECT_STREQ(logic, "9 is out of range 0 - 3");
  const char* binary = a.GetStr(1);
  const std::string binary_Then = binary;
  b.GetStr(2);
  EXPECT_EQ(binary, binary_Then);

  const std::vector<std::string>& first = split_Str("x,y", ',');
  split_Str("q", ',');
  EXPECT_THAT(first, testing::ElementsAre("x", "y"));
}

}  // namespace
