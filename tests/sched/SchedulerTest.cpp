// Processes, waits, callback processes and the delay queue, on the double.
#include <gmock/gmock.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "KrvBase.h"
#include "KrvConfig.h"
#include "KrvCoreGlobals.h"
#include "KrvTestSim.h"
#include "KrvTimeStep.h"
#include "krv_Cb.h"

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

namespace {

// A user event whose value the test sets; it fires in the next time step.
class TestEvent : public KrvEventHandle, private krv_Value_Source {
 public:
  TestEvent() : source(this) {}
  krv_Cb* GetCb() override { return &source; }
  // The user callback is built with this object as its value source, so each step that reads the
  // event's value gets it from get_Source_Value below.
  void set(uint32_t v) {
    // The value is stored before the callback is queued, so the step that the queue leads to reads
    // the new value, not the old one.
    value = v;
    source.queue();
  }

 private:
  // The value starts at 0, so a first set of 1 or 11 is seen as a rise from 0.
  uint32_t get_Source_Value() override { return value; }
  uint32_t value = 0;
  krv_User_Cb source;
};

// Records what its processes do, with the simulation time.
class Bench : public KrvBase {
 public:
  std::vector<std::string> trace;
  TestEvent event;
  void note(const std::string& what) { trace.push_back(what + "@" + get_Sim_Time_Str()); }

  // B's delay is the shortest and A's equals C's, which gives the delay queue one earlier entry to
  // re-arm for and one tie to order.
  uint64_t delay_A = 10, delay_B = 5, delay_C = 10;
  void proc_A() {
    note("A");
    wait(delay_A);
    note("A");
  }
  void proc_B() {
    note("B");
    wait(delay_B);
    note("B");
  }
  void proc_C() {
    note("C");
    wait(delay_C);
    note("C");
  }

  // Both edge waits are identical; only the order in which they are linked tells them apart, and
  // the later-linked one wakes first.
  void edge_First() {
    note("first");
    wait(event, at_Posedge);
    note("first woke");
  }
  void edge_Second() {
    note("second");
    wait(event, at_Posedge);
    note("second woke");
  }
  void value_GT() {
    // The constant 10 stands on the left of the comparison: a value of 9 wakes this wait (10 > 9)
    // and 11 does not.
    wait(event, krv_GT, 10, 1);
    note("GT");
  }
  void value_LT() {
    wait(event, krv_LT, 10, 1);
    note("LT");
  }
  void counted() {
    for (int i = 0; i < 2; ++i) {
      // The count of 3 makes the wait fire on every third change: six changes wake it twice, at
      // the third and the sixth, so one counted wait serves both loop turns.
      wait(KrvEvent(event, at_Change), 3);
      note("third change");
    }
  }

  int restarts = 0;
  void restarting() {
    note("start");
    // RestartProc does not return to the caller; the run it starts finds restarts already at 1 and
    // goes on to the delay.
    if (restarts++ == 0) {
      RestartProc();
      note("after restart");  // never reached
    }
    wait(uint64_t(5));
    note("after delay");
  }

  KrvProc* periodic = nullptr;
  void tick() {
    note("tick");
    // With a period of 10 the calls fall at 10, 20 and 30, and the stop taken at 30 leaves no call
    // at 40.
    if (get_Sim_Time() == 30) StopProc();
  }

  void failing() {
    note("failing");
    // The exception ends only this process; the scheduler reports it with the process name and
    // requests one stop, and the next process still runs.
    throw std::runtime_error("bad stimulus table");
  }
  void survivor() { note("survivor"); }

  // Waits made through the process's own handle; the last, through another
  // process's handle, is refused and returns at once.
  KrvThreadProc* self = nullptr;
  KrvProc* other = nullptr;
  // With values 1, 7, 8 and 9 set one per step, the edge wait fires on 0 to 1, the equality wait
  // on 7, the two-change wait on 8 then 9, and the delay ends 4 later. The wait through another
  // handle is refused and returns at once, so "other" is noted at the same time as "delay".
  void handle_Waits() {
    self->wait(event, at_Posedge, 1);
    note("edge");
    self->wait(event, krv_Equ, 7, 1);
    note("value");
    self->wait(KrvEvent(event, at_Change), 2);
    note("trigger");
    self->wait(uint64_t(4));
    note("delay");
    other->wait(uint64_t(1));
    note("other");
  }

  void rise() { note("rise"); }
  void fall() { note("fall"); }
  void below_Five() { note("below five"); }

  void erring() {
    wait(event, at_Posedge);
    // KrvConfig::error does not end the process: the next note is still recorded in the same step,
    // and the stop it asks for is taken once, at the end of the step.
    KrvConfig::error("the design answered late");
    note("goes on");
  }
};

class SchedulerTest : public KrvSimTest {
 protected:
  // Runs one time step now, as the simulator does after a change.
  void step() {
    // Asking for the synch first makes endSlot run the framework's step, as a value change
    // reported by the simulator would.
    request_Synch();
    sim().endSlot();
  }
  std::vector<std::string> delay_Calls() {
    std::vector<std::string> out;
    // Only the two delay routines are kept, in call order, so the test can follow how the earliest
    // delay is re-armed.
    for (const auto& c : sim().calls())
      if (c.routine == "tf_iclearalldelays" || c.routine == "tf_isetlongdelay")
        out.push_back(c.routine == "tf_isetlongdelay" ? "set " + std::to_string(c.delay) : "clear");
    return out;
  }
  Bench bench;
};

TEST_F(SchedulerTest, ProcessesFirstRunInCreationOrderAndDelaysArmTheEarliest) {
  krv_Test_Bench = [this](int, char**) {
    bench.StartThread(&bench, &Bench::proc_A, "A");
    bench.StartThread(&bench, &Bench::proc_B, "B");
    bench.StartThread(&bench, &Bench::proc_C, "C");
  };
  sim().start();
  EXPECT_THAT(bench.trace, ElementsAre("A@0", "B@0", "C@0"));
  // A arms 10, then B's 5 is earlier and re-arms as 5; C's 10 is not earlier than the armed delay,
  // so it makes no call.
  EXPECT_THAT(delay_Calls(), ElementsAre("clear", "set 10", "clear", "set 5"));
  sim().advance(5);
  // At time 5 B wakes and the earliest pending delay is A's and C's at 10, which is armed as the 5
  // that remains.
  EXPECT_THAT(delay_Calls(), ElementsAre("clear", "set 10", "clear", "set 5", "clear", "set 5"));
  sim().advance(5);
  // A and C wake at the same time in the order of their delays, A first.
  EXPECT_THAT(bench.trace, ElementsAre("A@0", "B@0", "C@0", "B@5", "A@10", "C@10"));
}

TEST_F(SchedulerTest, WaitsLinkedLaterWakeFirstAndValueWaitsCompareWithTheValueOnTheLeft) {
  krv_Test_Bench = [this](int, char**) {
    bench.StartThread(&bench, &Bench::edge_First, "");
    bench.StartThread(&bench, &Bench::edge_Second, "");
    bench.StartThread(&bench, &Bench::value_GT, "");
    bench.StartThread(&bench, &Bench::value_LT, "");
  };
  sim().start();
  bench.event.set(11);  // a rise: edge waits, then value waits with 11
  step();
  // At 11 both edge waits wake, the later-linked first, and only the LT wait fires, since 10 < 11.
  EXPECT_THAT(bench.trace, ElementsAre("first@0", "second@0", "second woke@0", "first woke@0", "LT@0"));
  bench.event.set(9);
  step();
  EXPECT_EQ(bench.trace.back(), "GT@0");
}

TEST_F(SchedulerTest, AWaitRegisteredInAStepCannotFireInThatStep) {
  krv_Test_Bench = [this](int, char**) {
    bench.StartThread(&bench, &Bench::edge_First, "");
    bench.event.set(1);  // fires in phase 3 of the first step, before the wait is linked
  };
  sim().start();
  // The set in the bench entry is consumed in the first step, so "first woke" is not recorded
  // until a later change.
  EXPECT_THAT(bench.trace, ElementsAre("first@0"));
  bench.event.set(2);
  step();
  EXPECT_THAT(bench.trace, ElementsAre("first@0", "first woke@0"));
}

TEST_F(SchedulerTest, ACountedWaitWakesAtTheCountThOccurrenceAndIsReused) {
  krv_Test_Bench = [this](int, char**) { bench.StartThread(&bench, &Bench::counted, ""); };
  sim().start();
  for (uint32_t v = 1; v <= 6; ++v) {
    bench.event.set(v);
    step();
  }
  EXPECT_THAT(bench.trace, ElementsAre("third change@0", "third change@0"));
}

TEST_F(SchedulerTest, AProcessThatRestartsItselfStartsAgainInTheSameStep) {
  krv_Test_Bench = [this](int, char**) { bench.StartThread(&bench, &Bench::restarting, "R"); };
  sim().start();
  // The restart runs the body again within the time-0 step, so "start" is noted twice and "after
  // restart" never is.
  EXPECT_THAT(bench.trace, ElementsAre("start@0", "start@0"));
  sim().advance(5);
  EXPECT_THAT(bench.trace, ElementsAre("start@0", "start@0", "after delay@5"));
}

TEST_F(SchedulerTest, StartProcCallsEveryPeriodThroughStopAndResume) {
  krv_Test_Bench = [this](int, char**) { bench.periodic = bench.StartProc(10, &bench, &Bench::tick, "ticker"); };
  sim().start();
  sim().advance(45);
  EXPECT_THAT(bench.trace, ElementsAre("tick@10", "tick@20", "tick@30"));
  bench.periodic->resume();
  // The resume is given at 45; ticks then come at 55 and 65, a full period from the resume.
  step();  // the resume takes effect at the end of a step
  sim().advance(25);
  EXPECT_THAT(bench.trace, ElementsAre("tick@10", "tick@20", "tick@30", "tick@55", "tick@65"));
}

TEST_F(SchedulerTest, TheHeartbeatNeverRuns) {
  krv_Test_Bench = [this](int, char**) { bench.StartThread(&bench, &Bench::edge_First, ""); };
  sim().start();
  // A process that waits only on an edge leaves no delay to arm, so a long advance sets none.
  sim().advance(1000);
  EXPECT_EQ(count_Calls("tf_isetlongdelay"), 0);
}

TEST_F(SchedulerTest, AThrowingProcessIsReportedAndTheOthersGoOn) {
  krv_Test_Bench = [this](int, char**) {
    bench.StartThread(&bench, &Bench::failing, "F");
    bench.StartThread(&bench, &Bench::survivor, "S");
  };
  sim().start();
  EXPECT_THAT(bench.trace, ElementsAre("failing@0", "survivor@0"));
  EXPECT_THAT(log(), HasSubstr("Error ***: at KrvProc object \nthe error is :\n"
                               "the process ended by an exception: bad stimulus table\nprocess name is F\n"));
  // One exception leads to exactly one stop call.
  EXPECT_EQ(count_Calls("tf_dostop"), 1);
}

TEST_F(SchedulerTest, AStopInsideAProcessReportsTheFiredWaitAndStopsOnceAtTheEndOfTheStep) {
  krv_Test_Bench = [this](int, char**) { bench.StartThread(&bench, &Bench::erring, ""); };
  sim().start();
  sim().advance(7);
  bench.event.set(1);
  sim().clearCalls();
  step();
  EXPECT_THAT(bench.trace, ElementsAre("goes on@7"));
  EXPECT_EQ(count_Calls("tf_dostop"), 1);
  // Each line of the stop report after its first is indented by these 11 spaces.
  const std::string in(11, ' ');
  // The report names the fired wait's type (AtPos), its counter of 1, the start time 0 and the
  // time of the stop, 7.
  EXPECT_THAT(log(), HasSubstr("stop simulation from Quorbel\n\n" + in + "      current process call stop\n" + in +
                               "      ---------------------------           \n" + in +
                               "      current proccess reporting            \n" + in +
                               "      --------------------------            \n" + in + "process id        : \n" +
                               in + "process type\t\t: AtPos\n" + in + "iteration counter : 1\n" + in +
                               "start time        : 0\n" + in + "now time          : 7\n" + in +
                               "step              : 1\n" + in + "monitor name       : \n" + in + "date is "));
}

TEST_F(SchedulerTest, AKilledProcessNeverRunsAgain) {
  KrvThreadProc* a = nullptr;
  krv_Test_Bench = [&](int, char**) {
    a = bench.StartThread(&bench, &Bench::proc_A, "A");
    bench.StartThread(&bench, &Bench::proc_B, "B");
  };
  sim().start();
  // A is killed while it waits its 10-unit delay from time 0, so its second note never comes; B is
  // not affected.
  a->kill();
  sim().advance(20);
  EXPECT_THAT(bench.trace, ElementsAre("A@0", "B@0", "B@5"));
}

TEST_F(SchedulerTest, StopAndResumeOfADelayWaitWaitsTheFullDelayFromTheResume) {
  KrvThreadProc* a = nullptr;
  krv_Test_Bench = [&](int, char**) { a = bench.StartThread(&bench, &Bench::proc_A, "A"); };
  sim().start();
  sim().advance(4);
  // The stop comes at 4; the resume at 14 starts the whole 10-unit delay again, so A wakes at 24
  // and not at 20 or 10.
  a->stop();
  sim().advance(10);
  EXPECT_THAT(bench.trace, ElementsAre("A@0"));
  a->resume();
  sim().advance(9);
  EXPECT_THAT(bench.trace, ElementsAre("A@0"));
  sim().advance(1);
  EXPECT_THAT(bench.trace, ElementsAre("A@0", "A@24"));
  // A has run to its end here and still reports itself as stopped.
  EXPECT_TRUE(a->is_Stopped());
}

TEST_F(SchedulerTest, WaitingOutsideAProcessIsRefused) {
  sim().start();
  // The bench object is not a running process, so the wait is refused with a message and a stop
  // request instead of blocking.
  bench.wait(uint64_t(3));
  EXPECT_THAT(log(), HasSubstr("Calling wait not in thread contex is prohibited\nStop Simulation\n"));
  EXPECT_TRUE(krv_Core().stop_Requested);
}

TEST_F(SchedulerTest, AThreadWaitsThroughItsOwnHandleAndNoOtherHandle) {
  krv_Test_Bench = [this](int, char**) {
    bench.self = bench.StartThread(&bench, &Bench::handle_Waits, "waiter");
    bench.other = bench.StartThread(&bench, &Bench::proc_A, "sleeper");
  };
  sim().start();
  for (uint32_t v : {1u, 7u, 8u, 9u}) {
    bench.event.set(v);
    step();
  }
  EXPECT_THAT(bench.trace, ElementsAre("A@0", "edge@0", "value@0", "trigger@0"));
  // The refused wait through another handle has not been reached yet: the process is still waiting
  // on its 4-unit delay.
  EXPECT_FALSE(krv_Core().stop_Requested);
  sim().advance(4);
  EXPECT_THAT(bench.trace, ElementsAre("A@0", "edge@0", "value@0", "trigger@0", "delay@4", "other@4"));
  // Its own message naming both processes, not the one of a wait outside any process.
  EXPECT_THAT(log(), HasSubstr("Calling wait through the handle of process \"sleeper\" from process \"waiter\" "
                               "is prohibited: a process waits only through its own handle\nStop Simulation\n"));
  // A refused wait through a foreign handle has its own message, separate from the one for a wait
  // outside any process.
  EXPECT_THAT(log(), Not(HasSubstr("not in thread contex")));
}

TEST_F(SchedulerTest, HandleMonitorsTakeTheBenchsMemberFunctionsAndIntegerEdgeCodes) {
  krv_Test_Bench = [this](int, char**) {
    bench.StartMonitor(bench.event, at_Posedge, &bench, &Bench::rise, "rise");
    // The integer 1 acts as the falling-edge code: this monitor fires on 3 to 1 but not on 0 to 3
    // or 1 to 9.
    bench.StartMonitor(bench.event, 1, &bench, &Bench::fall, "fall");
    // As with waits, the constant is on the left: 5 > 3 and 5 > 1 fire it, 9 does not.
    bench.StartMonitor(bench.event, krv_GT, 5, &bench, &Bench::below_Five, "gt");
  };
  sim().start();
  for (uint32_t v : {3u, 1u, 9u}) {
    bench.event.set(v);
    step();
  }
  // Within one step the edge monitor is called before the value monitor.
  EXPECT_THAT(bench.trace, ElementsAre("rise@0", "below five@0", "fall@0", "below five@0", "rise@0"));
}

TEST_F(SchedulerTest, ACallbackWithALimitFinishesAfterItsLastCall) {
  KrvProc* m = nullptr;
  krv_Test_Bench = [&](int, char**) {
    m = bench.StartMonitor(KrvEvent(bench.event, at_Change), &bench, &Bench::survivor, "limited");
    // After three calls the monitor ends and leaves the event, which the waiter count of 0
    // confirms.
    m->set_Limit(3);
  };
  sim().start();
  for (uint32_t v = 1; v <= 5; ++v) {
    bench.event.set(v);
    step();
  }
  EXPECT_EQ(bench.trace.size(), 3u);
  EXPECT_EQ(bench.event.GetCb()->get_Waiters(), 0u);
}

TEST_F(SchedulerTest, StartProcWithPeriodZeroIsRefused) {
  sim().start();
  // A period of 0 creates no process: nullptr is returned and a stop is requested.
  EXPECT_EQ(bench.StartProc(0, &bench, &Bench::tick, ""), nullptr);
  EXPECT_THAT(log(), HasSubstr("StartProc at time 0 is prohibited\nStop Simulation\n"));
}

}  // namespace
