// The $krv routine, the kernel's life and the end of the run, on the double.
#include <gmock/gmock.h>

#include <csignal>
#include <fstream>
#include <stdexcept>
#include <functional>
#include <regex>
#include <vector>

#include "KrvBase.h"
#include "KrvConfig.h"
#include "KrvCoreGlobals.h"
#include "KrvKernel.h"
#include "KrvPli.h"
#include "KrvTestSim.h"

using testing::HasSubstr;
using testing::Not;

namespace {

// Records codes in delivery order, so one object registered under several codes shows which codes
// arrived and when.
struct RecordingHandler : KrvSimEventHandler {
  std::vector<unsigned> codes;
  void on_Sim_Event(unsigned code) override { codes.push_back(code); }
};

class KernelTest : public KrvSimTest {};

TEST_F(KernelTest, EndOrInteractiveBeforeAnyKernelOnlyNotifiesHandlers) {
  RecordingHandler handler;
  KrvConfig::add_Event_Handler(&handler, 0);
  KrvConfig::add_Event_Handler(&handler, 1);
  KrvConfig::add_Event_Handler(&handler, 2);
  testing::internal::CaptureStdout();
  sim().deliver(krv_Task, reason_finish);
  sim().deliver(krv_Task, reason_restart);
  sim().deliver(krv_Task, reason_interactive);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  // Finish reaches code 1, restart code 2 and interactive code 0; the expected order follows the
  // order of delivery.
  EXPECT_EQ(handler.codes, (std::vector<unsigned>{1, 2, 0}));
  EXPECT_EQ(krv_Kernel(), nullptr);
  // Without a kernel, nothing opens the log, so no file exists.
  EXPECT_FALSE(std::ifstream("krv.log").good());
}

TEST_F(KernelTest, OnlyTheFirstCheckCallCreatesTheKernel) {
  sim().addTaskCall("$krv", "krv");
  sim().compile();
  KrvKernel* kernel = krv_Kernel();
  ASSERT_NE(kernel, nullptr);
  EXPECT_TRUE(kernel->is_Ok());
  EXPECT_NE(krv_Core().registry, nullptr);
  sim().compile();
  EXPECT_EQ(krv_Kernel(), kernel);
  std::string text = log();
  // The first and last positions of the banner coincide only when the second compile wrote no new
  // one.
  EXPECT_EQ(text.find("starting Quorbel"), text.rfind("starting Quorbel")) << text;
}

TEST_F(KernelTest, CallReasonAndUnknownReasonsDoNothing) {
  sim().compile();
  // Clearing after the compile leaves only the calls these deliveries make, including the unknown
  // reason 99.
  sim().clearCalls();
  for (int reason :
       {reason_calltf, reason_sizetf, reason_save, reason_disable, reason_paramvc, reason_rosynch, 99})
    sim().deliver(krv_Task, reason);
  EXPECT_TRUE(sim().calls().empty());
}

// Bench code that the framework calls outside a process and that throws
// (krv_Main; a handler at the finish): reported with the exception's text
// through the error path, the run stopped and failed, never an abort.
TEST_F(KernelTest, AnExceptionFromBenchCodeIsReportedAndFailsTheRun) {
  struct ThrowingHandler : KrvSimEventHandler {
    void on_Sim_Event(unsigned) override { throw std::logic_error("handler broke"); }
  };
  struct Case {
    const char* name;
    std::function<void()> run;
    const char* what;
    // Expected tf_dostop calls: 1 when start-up throws; 0 at the finish, where the simulator is
    // already ending.
    int stops;
  };
  const Case cases[] = {
      {"krv_Main, a standard exception",
       [] {
         krv_Test_Bench = [](int, char**) { throw std::runtime_error("no design to test"); };
         sim().compile();
         sim().endOfCompile();
       },
       "no design to test", 1},
      {"krv_Main, no standard type",
       [] {
         krv_Test_Bench = [](int, char**) { throw 42; };
         sim().compile();
         sim().endOfCompile();
       },
       "an exception of no standard type", 1},
      {"a handler at the finish",
       [this] {
         // Static, so the registered address stays valid after the lambda returns until the next
         // TearDown.
         static ThrowingHandler handler;
         KrvConfig::add_Event_Handler(&handler, 1);
         sim().compile();
         sim().endOfCompile();
         sim().deliver(krv_Task, reason_finish);
       },
       "handler broke", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // TearDown and SetUp give each case a fresh double, kernel and error count.
    TearDown();
    SetUp();
    c.run();
    EXPECT_THAT(log(),
                HasSubstr("Error ***: at $krv \nthe error is :\nan exception ended the bench code: " +
                          std::string(c.what) + "\ntime is 0\nstop simulation\nstop simulation from Quorbel\n"));
    EXPECT_EQ(KrvConfig::get_Error_Count(), 1u);
    EXPECT_EQ(krv_Run_Status(), 1);
    EXPECT_EQ(sim().stopCount(), c.stops);
  }
}

TEST_F(KernelTest, StartUpFetchesTheCommandLineThenCallsTheBenchThenRunsAStep) {
  sim().setArgs({"vvp", "sim.vvp", "+seed=3"});
  std::vector<std::string> seen;
  size_t calls_At_Entry = 0;
  krv_Test_Bench = [&](int argc, char** argv) {
    for (int i = 0; i < argc; ++i) seen.push_back(argv[i]);
    calls_At_Entry = sim().calls().size();
    // Raising an error here checks that the stop comes after the first step, not during start-up.
    KrvConfig::error("bench found a problem");  // takes effect at the end of the first step
  };
  sim().compile();
  sim().clearCalls();
  sim().endOfCompile();
  EXPECT_EQ(seen, (std::vector<std::string>{"vvp", "sim.vvp", "+seed=3"}));
  std::vector<std::string> before_Entry;
  // The calls made before the bench was entered show the command line fetched through the
  // simulator interface first.
  for (size_t i = 0; i < calls_At_Entry; ++i) before_Entry.push_back(sim().calls()[i].routine);
  EXPECT_EQ(before_Entry, (std::vector<std::string>{"tf_getinstance", "acc_handle_object", "acc_fetch_type",
                                                    "acc_fetch_paramtype", "acc_fetch_paramval", "acc_fetch_argc",
                                                    "acc_fetch_argv"}));
  // The first step ran at once, without waiting for a synchronisation.
  EXPECT_EQ(count_Calls("tf_isynchronize"), 0);
  // The single stop comes from the bench's error.
  EXPECT_EQ(count_Calls("tf_dostop"), 1);
  EXPECT_EQ(krv_Core().task_Instance, krv_Task);
}

TEST_F(KernelTest, StartUpLeavesTheLogWithABlankLineAndTheBanner) {
  write_File("krv.log", "left over from an earlier run\n");
  sim().start();
  std::string text = log();
  EXPECT_THAT(text, Not(HasSubstr("left over")));
  std::regex banner(
      "\n\n    starting Quorbel at time \\w{3} \\w{3} [ 0-9]\\d \\d\\d:\\d\\d:\\d\\d:\\d{3} \\d{4}\n"
      "    -{53}\n"
      " {14}version 4 freeze 15/01/05 {18}\n\n");
  // regex_match needs the whole log to be the blank line and the banner, so any leftover text
  // fails.
  EXPECT_TRUE(std::regex_match(text, banner)) << text;
}

TEST_F(KernelTest, FinishWritesTheEndLineWithoutPrefixToConsoleAndLog) {
  sim().start();
  sim().advance(1234);
  testing::internal::CaptureStdout();
  sim().finish();
  std::string console = testing::internal::GetCapturedStdout();
  EXPECT_EQ(console, "\nStop simulation at simulation time 1234\n");
  EXPECT_THAT(log(), HasSubstr("\nStop simulation at simulation time 1234\n"));
  // Console lines get "KRV: ", but no log line may carry it.
  EXPECT_THAT(log(), Not(HasSubstr("KRV: ")));
}

// A signal the simulator caught: one counted error line naming it and the time,
// before what the bench's end handlers print, and the end path as at any end.
TEST_F(KernelTest, ASignalThatEndedTheRunIsReportedOnceFirstAndFailsIt) {
  struct PrintingHandler : KrvSimEventHandler {
    void on_Sim_Event(unsigned) override { krv_Print("bench end handler"); }
  };
  const struct {
    int signal;
    const char* name;
  } cases[] = {{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}, {SIGUSR1, "signal 10"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    PrintingHandler handler;
    KrvConfig::add_Event_Handler(&handler, 1);
    sim().start();
    sim().advance(1234);
    sim().interrupt(c.signal);
    testing::internal::CaptureStdout();
    sim().finish();
    // The signal's line comes first, then the handlers' output, then the end line.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "KRV: Error ***: run interrupted by " + std::string(c.name) +
                  " at simulation time 1234\nKRV: bench end handler\n\nStop simulation at simulation time 1234\n");
    EXPECT_THAT(log(),
                HasSubstr("Error ***: run interrupted by " + std::string(c.name) + " at simulation time 1234\n"));
    EXPECT_EQ(KrvConfig::get_Error_Count(), 1u);
    EXPECT_EQ(krv_Run_Status(), 1);
    EXPECT_EQ(sim().stopCount(), 0);  // the simulator is ending the run already
  }
}

// A signal while the simulator compiles the design, or during the bench's
// start-up: the run ends before its first step (the simulator ends it at its
// first event), and the bench does not start at all in the first case; after
// a start-up the first step is only requested. The end reports the signal at
// time 0 and fails the run, as at any end.
TEST_F(KernelTest, ASignalBeforeTheFirstStepEndsTheRunThere) {
  struct Marker final : KrvBase {
    bool ran = false;
    // Set only if the thread body runs; the run ends before the first step, so it must stay false.
    void body() { ran = true; }
  };
  for (const bool in_Start_Up : {false, true}) {
    SCOPED_TRACE(in_Start_Up ? "during the bench's start-up" : "during the compile");
    TearDown();
    SetUp();
    Marker marker;
    bool started = false;
    krv_Test_Bench = [&](int, char**) {
      started = true;
      marker.StartThread(&marker, &Marker::body, "marker");
      if (in_Start_Up) sim().interrupt(SIGHUP);
    };
    sim().compile();
    if (!in_Start_Up) sim().interrupt(SIGHUP);
    sim().endOfCompile();
    EXPECT_EQ(started, in_Start_Up);
    EXPECT_FALSE(marker.ran);
    // After a start-up, the first step is requested through tf_isynchronize but never runs; an
    // interrupt during the compile requests nothing.
    EXPECT_EQ(count_Calls("tf_isynchronize"), in_Start_Up ? 1 : 0);
    testing::internal::CaptureStdout();
    sim().finish();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "KRV: Error ***: run interrupted by SIGHUP at simulation time 0\n"
              "\nStop simulation at simulation time 0\n");
    EXPECT_THAT(log(), HasSubstr("Error ***: run interrupted by SIGHUP at simulation time 0\n"));
    EXPECT_EQ(krv_Run_Status(), 1);
    krv_Core_Reset();  // the process unwinds while its bench exists
  }
}

TEST_F(KernelTest, RestartAlsoRunsTheEndPathAndNotifiesWithCodeTwo) {
  RecordingHandler handler;
  KrvConfig::add_Event_Handler(&handler, 2);
  sim().start();
  testing::internal::CaptureStdout();
  sim().restart();
  // A restart prints the same end line as a finish.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nStop simulation at simulation time 0\n");
  EXPECT_EQ(handler.codes, std::vector<unsigned>{2});
}

TEST_F(KernelTest, ReportsGoToConsoleWithPrefixAndToLogWithout) {
  sim().start();
  testing::internal::CaptureStdout();
  krv_Print("hello from a bench");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "KRV: hello from a bench\n");
  // The leading newline is the end of the start-up banner; the log line has no prefix.
  EXPECT_THAT(log(), HasSubstr("\nhello from a bench\n"));
}

TEST_F(KernelTest, TwoErrorsInOneStepGiveOneStopAtTheEndOfTheStepAfterTheReport) {
  krv_Test_Bench = [](int, char**) {
    KrvConfig::error("first");
    KrvConfig::error("second");
    // Inside the step no stop has been issued yet; both errors share the one stop at its end.
    EXPECT_EQ(krv_double::SimDouble::get().calls("tf_dostop").size(), 0u);
  };
  sim().start();
  EXPECT_EQ(count_Calls("tf_dostop"), 1);
  EXPECT_EQ(count_Calls("tf_dofinish"), 0);
  std::string text = log();
  size_t first = text.find("first"), second = text.find("second");
  // The stop line is searched after the second error, and "Time is:" after the stop, so the check
  // also fixes their order.
  size_t stop = text.find("stop simulation from Quorbel", second);
  size_t time_Is = text.find("Time is:", stop);
  EXPECT_LT(first, second);
  EXPECT_NE(stop, std::string::npos);
  EXPECT_NE(time_Is, std::string::npos) << text;
  EXPECT_THAT(text, HasSubstr("Error ***: at KrvConfig object \nthe error is :\nfirst\nTime is 0\n"));

  // The user continues from the prompt: later steps run without stopping again.
  sim().deliver(krv_Task, reason_synch);
  EXPECT_EQ(count_Calls("tf_dostop"), 1);
}

TEST_F(KernelTest, WithErrorActionFinishAnErrorFinishesAndTheEndPathRunsOnce) {
  krv_Test_Bench = [](int, char**) {
    // With error action 1, an error finishes the run through tf_dofinish instead of stopping it.
    KrvConfig::set_Error_Action(1);
    KrvConfig::error("fatal to the run");
  };
  testing::internal::CaptureStdout();
  sim().start();
  std::string console = testing::internal::GetCapturedStdout();
  EXPECT_EQ(count_Calls("tf_dofinish"), 1);
  EXPECT_EQ(count_Calls("tf_dostop"), 0);
  EXPECT_TRUE(sim().finished());
  std::string text = log();
  // find equals rfind when the end line appears only once despite both the error and the finish.
  EXPECT_EQ(text.find("Stop simulation at simulation time"), text.rfind("Stop simulation at simulation time"));
  EXPECT_THAT(console, HasSubstr("\nStop simulation at simulation time 0\n"));
}

TEST_F(KernelTest, ReactivationsInOneSlotRequestOneStep) {
  sim().start();
  sim().clearCalls();
  sim().deliver(krv_Task, reason_reactivate);
  sim().deliver(krv_Task, reason_reactivate);
  EXPECT_EQ(count_Calls("tf_isynchronize"), 1);
  // The flag merges further reactivations in the slot until the step runs.
  EXPECT_TRUE(krv_Core().reactivated);
  sim().endSlot();  // the step runs and re-arms the request
  EXPECT_FALSE(krv_Core().reactivated);
  sim().deliver(krv_Task, reason_reactivate);
  EXPECT_EQ(count_Calls("tf_isynchronize"), 2);
}

TEST_F(KernelTest, EachRequestedStepReadsTheTimeAndAdvancesTheStepCounter) {
  sim().start();
  uint64_t counter = krv_Core().step_Counter;
  sim().advance(70);
  sim().deliver(krv_Task, reason_reactivate);
  EXPECT_EQ(krv_Core().step_Counter, counter + 1);
  EXPECT_EQ(krv_Core().sim_Time[0], 70u);
  sim().advance(1ull << 33);
  sim().deliver(krv_Task, reason_reactivate);
  // The time is kept as two 32-bit words: 2^33 + 70 gives 70 in word 0 and 2 in word 1.
  EXPECT_EQ(krv_Core().sim_Time[1], 2u);
}

TEST_F(KernelTest, InteractiveNotifiesOnlyHandlersOfCodeZeroInOrder) {
  RecordingHandler a, b, finish_Only;
  KrvConfig::add_Event_Handler(&a, 0);
  KrvConfig::add_Event_Handler(&finish_Only, 1);
  KrvConfig::add_Event_Handler(&b, 0);
  sim().start();
  sim().interactive();
  EXPECT_EQ(a.codes, std::vector<unsigned>{0});
  EXPECT_EQ(b.codes, std::vector<unsigned>{0});
  // The handler registered only under code 1 receives nothing at an interactive stop.
  EXPECT_TRUE(finish_Only.codes.empty());
}

}  // namespace
