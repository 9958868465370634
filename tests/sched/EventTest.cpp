// Triggers named by signal, user events (sensitivity, periodic checks, their
// sources' lifetime) and edge waits refused on named events, on the double.
#include <gmock/gmock.h>

#include <memory>
#include <string>
#include <vector>

#include "KrvBase.h"
#include "KrvCoreGlobals.h"
#include "KrvEvent.h"
#include "KrvRegistry.h"
#include "KrvSig.h"
#include "KrvTestSim.h"
#include "KrvTimeStep.h"
#include "krv_Signal_Cb.h"

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

namespace {

// A user event whose value the test sets.
class ValueEvent : public KrvUserEvent {
 public:
  using KrvUserEvent::KrvUserEvent;
  uint32_t v = 0;
  uint32_t value() override { return v; }
};

// A user event that counts tens of time units.
class TensEvent : public KrvUserEvent {
 public:
  uint32_t value() override { return static_cast<uint32_t>(get_Sim_Time() / 10); }
};

class Bench : public KrvBase {
 public:
  std::vector<std::string> trace;
  void note(const std::string& what) { trace.push_back(what + "@" + get_Sim_Time_Str()); }

  KrvEvent trigger;
  uint32_t wakes = 1;
  // Waits on the trigger for the given number of wake-ups, then ends.
  void on_Trigger() {
    for (uint32_t i = 0; i < wakes; ++i) {
      wait(trigger);
      note("woke");
    }
  }

  KrvEventHandle* event = nullptr;
  void on_Event() {
    for (uint32_t i = 0; i < wakes; ++i) {
      wait(*event, at_Change);
      note("event");
    }
  }
};

class EventTest : public KrvSimTest {
 protected:
  void SetUp() override {
    KrvSimTest::SetUp();
    sim().addModule("tb", "tb", "tb.v", 1);
    sim().addReg("tb.clk", 1);
    sim().addReg("tb.data", 8);
    sim().addNamedEvent("tb.done");
    sim().setValue("tb.clk", uint64_t(0));
    sim().setValue("tb.data", uint64_t(50));
  }
  // Runs one time step now, as the simulator does after a change.
  void step() {
    request_Synch();
    sim().endSlot();
  }
  // Starts the run with one process of the bench.
  void start(void (Bench::*proc)()) {
    krv_Test_Bench = [this, proc](int, char**) {
      if (make_Events) make_Events();
      bench.StartThread(&bench, proc, "");
    };
    sim().start();
  }
  static bool stopped() { return sim().stopCount() > 0; }
  static krv_Signal_Cb* mapped_Source(const std::string& name) { return krv_Core().registry->signal_Cbs.at(name); }

  Bench bench;
  // Makes the user events once the kernel exists.
  std::function<void()> make_Events;
};

TEST_F(EventTest, TriggersNamedBySignalShareTheSignalsSourceWithTriggersOnItsHandle) {
  krv_Test_Bench = [](int, char**) {
    KrvSig clk("tb.clk");
    KrvSig data("tb.data");
    // The name has no source yet: the trigger creates it, the handle finds it.
    KrvEvent by_Name("tb.data", krv_GT, 10);
    EXPECT_EQ(by_Name, KrvEvent(data, krv_GT, 10));
    EXPECT_FALSE(by_Name.is_Edge());
    EXPECT_EQ(by_Name.get_Compare_Mode(), uint32_t(krv_GT));
    EXPECT_EQ(by_Name.get_Value(), 10u);
    EXPECT_EQ(by_Name.get_Cb(), data.GetCb());
    EXPECT_EQ(mapped_Source("tb.data"), data.GetCb());

    KrvEvent edge(clk, at_Posedge);
    EXPECT_EQ(KrvEvent("tb.clk", at_Posedge), edge);
    EXPECT_FALSE(KrvEvent("tb.clk", at_Negedge) == edge);
    // The setters by name switch source and kind.
    edge.set_Value("tb.data", krv_GT, 10);
    EXPECT_EQ(edge, by_Name);
    edge.set_Edge("tb.clk", at_Negedge);
    EXPECT_TRUE(edge.is_Edge());
    EXPECT_EQ(edge.get_Edge(), uint32_t(at_Negedge));
    EXPECT_EQ(edge.get_Cb(), clk.GetCb());
  };
  sim().start();
  EXPECT_FALSE(stopped());
}

TEST_F(EventTest, AProcessWaitsOnATriggerNamedBySignal) {
  make_Events = [this] { bench.trigger = KrvEvent("tb.clk", at_Negedge); };
  bench.wakes = 2;
  start(&Bench::on_Trigger);
  EXPECT_EQ(sim().vclCount("tb.clk"), 1);
  sim().clock("tb.clk", 5, 4);  // rises at 5 and 15, falls at 10 and 20
  EXPECT_THAT(bench.trace, ElementsAre("woke@10", "woke@20"));
  EXPECT_EQ(sim().vclCount("tb.clk"), 0);
}

TEST_F(EventTest, ASensitivitySignalMakesTheUserEventCheckItsValue) {
  std::unique_ptr<ValueEvent> event;
  make_Events = [&] {
    event = std::make_unique<ValueEvent>("tb.clk");
    bench.event = event.get();
  };
  bench.wakes = 2;
  start(&Bench::on_Event);
  sim().advance(1);
  sim().toggle("tb.clk");  // the value is the same: no wake-up
  sim().endSlot();
  EXPECT_THAT(bench.trace, IsEmpty());
  event->v = 7;
  sim().advance(1);
  sim().toggle("tb.clk");
  sim().endSlot();
  EXPECT_THAT(bench.trace, ElementsAre("event@2"));
  event->v = 3;  // a fall wakes an any-change wait as well
  sim().advance(1);
  sim().toggle("tb.clk");
  sim().endSlot();
  EXPECT_THAT(bench.trace, ElementsAre("event@2", "event@3"));
  // The last waiter left: the sensitivity wait stopped and the callback went.
  EXPECT_EQ(sim().vclCount("tb.clk"), 0);
}

TEST_F(EventTest, SensitivityWatchesThroughASourceOfItsOwnAndStartsAtOnceWhenTheEventHasWaiters) {
  std::unique_ptr<ValueEvent> event;
  krv_Cb* clk_Source = nullptr;
  make_Events = [&] {
    event = std::make_unique<ValueEvent>();
    bench.event = event.get();
    KrvSig clk("tb.clk");
    clk_Source = clk.GetCb();
  };
  start(&Bench::on_Event);
  // The wait is linked; the event has no sensitivity yet, so nothing watches tb.clk.
  EXPECT_EQ(sim().vclCount("tb.clk"), 0);
  sim().advance(1);
  event->set_Sensitivity("tb.clk");
  step();
  // A second source for the signal watches it; the name still maps to the first.
  EXPECT_EQ(sim().vclCount("tb.clk"), 1);
  EXPECT_EQ(mapped_Source("tb.clk"), clk_Source);
  EXPECT_EQ(krv_Core().registry->other_Cbs.size(), 2u);  // the user source and the new signal source
  event->v = 1;
  sim().advance(1);
  sim().toggle("tb.clk");
  sim().endSlot();
  EXPECT_THAT(bench.trace, ElementsAre("event@2"));
}

TEST_F(EventTest, SensitivityToSeveralSignalsChecksOnAChangeOfAny) {
  std::unique_ptr<ValueEvent> event;
  make_Events = [&] {
    event = std::make_unique<ValueEvent>(std::vector<std::string>{"tb.clk", "tb.data"});
    bench.event = event.get();
  };
  bench.wakes = 2;
  start(&Bench::on_Event);
  EXPECT_EQ(sim().vclCount("tb.clk"), 1);
  EXPECT_EQ(sim().vclCount("tb.data"), 1);
  event->v = 1;
  sim().advance(1);
  sim().setValue("tb.data", uint64_t(51));
  sim().endSlot();
  event->v = 2;
  sim().advance(1);
  sim().toggle("tb.clk");
  sim().setValue("tb.data", uint64_t(52));  // both in one step: checked once
  sim().endSlot();
  EXPECT_THAT(bench.trace, ElementsAre("event@1", "event@2"));
}

TEST_F(EventTest, APeriodicUserEventChecksEveryPeriodWhileItHasWaitersOnly) {
  std::unique_ptr<TensEvent> event;
  make_Events = [&] {
    event = std::make_unique<TensEvent>();
    event->check_At_Every_Delay(5);
    bench.event = event.get();
  };
  bench.wakes = 2;
  start(&Bench::on_Event);
  EXPECT_THAT(sim().armedDelays(), ElementsAre(5u));
  sim().advanceTo(20);
  // Checked at 5, 10, 15 and 20; the value changed at 10 and 20.
  EXPECT_THAT(bench.trace, ElementsAre("event@10", "event@20"));
  // The process ended at 20: its wait left and the tick due at 25 was
  // cancelled, so that wake-up calls nothing and arms no other.
  sim().advanceTo(25);
  EXPECT_THAT(bench.trace, ElementsAre("event@10", "event@20"));
  EXPECT_THAT(sim().armedDelays(), IsEmpty());
}

TEST_F(EventTest, APeriodOfZeroIsAnErrorAndSchedulesNothing) {
  std::unique_ptr<TensEvent> event;
  make_Events = [&] {
    event = std::make_unique<TensEvent>();
    event->set_Name("ticker");  // not part of the report's name
    event->check_At_Every_Delay(0);
    bench.event = event.get();
  };
  start(&Bench::on_Event);
  EXPECT_TRUE(stopped());
  EXPECT_THAT(log(), HasSubstr("Error ***: at krv_User_Cb object: \n"
                               "--------------------------------\n\n"
                               "The error is :\n"
                               "Error ***: check_At_Every_Delay(0) is Forbidden delay must be great than 0\n\n"
                               "krv_User_Cb parameter\n"
                               "name is \n"
                               "time is 0\n"
                               "stop simulation\n" +
                               stop_Path_Text()));
  EXPECT_THAT(sim().armedDelays(), IsEmpty());
  EXPECT_EQ(event->get_Name(), "ticker");
}

TEST_F(EventTest, EdgeWaitsOnANamedEventAreRefusedAndAnyChangeWaitsWork) {
  for (uint32_t edge : {uint32_t(at_Posedge), uint32_t(at_Negedge), 3u}) {
    SCOPED_TRACE(edge);
    TearDown();
    SetUp();
    make_Events = [this, edge] { bench.trigger = KrvEvent("tb.done", edge); };
    bench.trace.clear();
    testing::internal::CaptureStderr();
    start(&Bench::on_Trigger);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Error: signal tb.done is Event can't use at_Posedge|at_Negedge|at_Value|at_Not_Value . use only "
              "at_Event. \n");
    EXPECT_TRUE(stopped());
    EXPECT_EQ(sim().vclCount("tb.done"), 0);
    sim().triggerEvent("tb.done");
    sim().endSlot();
    EXPECT_THAT(bench.trace, IsEmpty());
  }
  TearDown();
  SetUp();
  make_Events = [this] { bench.trigger = KrvEvent("tb.done", at_Change); };
  bench.wakes = 2;
  start(&Bench::on_Trigger);
  for (int i = 1; i <= 2; ++i) {
    sim().advance(1);
    sim().triggerEvent("tb.done");
    sim().endSlot();
  }
  EXPECT_THAT(bench.trace, ElementsAre("woke@1", "woke@2"));
  EXPECT_FALSE(stopped());
}

TEST_F(EventTest, AUserSourceFreedWithWaitersWarnsOnceAndOutlivesItsHandle) {
  std::unique_ptr<ValueEvent> event;
  Bench other;
  make_Events = [&] {
    event = std::make_unique<ValueEvent>("tb.clk");
    event->set_Name("user");
    bench.event = event.get();
    other.event = event.get();
    other.StartThread(&other, &Bench::on_Event, "");
  };
  start(&Bench::on_Event);
  // The handle goes; its source stays with the waits that stand in it.
  event.reset();
  testing::internal::CaptureStdout();
  krv_Core_Reset();
  const std::string console = testing::internal::GetCapturedStdout();
  const std::string warning = "Warning ***:krv_Cb  user | signal  scope finish before some process finished";
  EXPECT_THAT(console, HasSubstr(warning));
  EXPECT_EQ(console.find(warning), console.rfind(warning));
  // Its sensitivity source had a wait linked as well.
  EXPECT_THAT(console,
              HasSubstr("Warning ***:krv_Cb  user | signal tb.clk scope finish before some process finished"));
}

}  // namespace
