// What the process-switching layer guarantees on either backend: killed and
// restarted processes unwind and give their stack or thread back, a body that
// swallows the unwind is reported, and each process keeps its own exception
// state across waits.
#include <gmock/gmock.h>
#include <pthread.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "KrvBase.h"
#include "KrvProcContext.h"
#include "KrvProcTable.h"
#include "KrvSched.h"
#include "KrvStackPool.h"
#include "KrvTestSim.h"
#include "KrvTimeStep.h"

using testing::ElementsAre;
using testing::HasSubstr;

namespace {

// Notes its destruction, so a test can see a process's frames unwind.
struct Guard {
  std::vector<std::string>* trace;
  std::string name;
  ~Guard() { trace->push_back("~" + name + "@" + get_Sim_Time_Str()); }
};

class Bench : public KrvBase {
 public:
  std::vector<std::string> trace;
  void note(const std::string& what) { trace.push_back(what + "@" + get_Sim_Time_Str()); }

  void long_Wait() {
    Guard g{&trace, "long"};
    note("long");
    wait(uint64_t(100));
    note("long woke");
  }

  int runs = 0;
  void self_Restarting() {
    Guard g{&trace, "run" + std::to_string(runs)};
    if (runs++ < 3) RestartProc();
    wait(uint64_t(1));
  }
  void self_Killing() {
    Guard g{&trace, "self"};
    KillProc();
    note("after kill");  // never reached
  }

  // Catches everything, as a careless bench might.
  void swallow_And_Wait() {
    for (int i = 0; i < 3; ++i) {
      try {
        wait(uint64_t(10));
      } catch (...) {
        note("swallowed");
      }
    }
  }
  void swallow_And_Return() {
    try {
      wait(uint64_t(10));
    } catch (...) {
      note("swallowed");
    }
  }

  // Waits inside a catch block; the other process does the same in between.
  void catch_And_Wait(const std::string& what) {
    try {
      try {
        throw std::runtime_error(what);
      } catch (const std::runtime_error&) {
        wait(uint64_t(5));
        throw;
      }
    } catch (const std::runtime_error& e) {
      note(std::string("rethrown ") + e.what());
    }
  }
  void catch_A() { catch_And_Wait("a"); }
  void catch_B() { catch_And_Wait("b"); }

  // A destructor that waits while its process unwinds.
  struct Waiting_Guard {
    Bench* bench;
    ~Waiting_Guard() {
      bench->wait(uint64_t(3));
      bench->note("destructor waited");
    }
  };
  void wait_In_Destructor() {
    Waiting_Guard g{this};
    wait(uint64_t(100));
  }

  void recurse(int depth) {
    volatile char frame[4096];
    frame[0] = static_cast<char>(depth);
    // Recursion with no way out is a compile warning; the volatile byte gives it one.
    if (frame[0] == static_cast<char>(depth)) recurse(depth + 1);
    frame[1] = frame[0];
  }
  void overflowing() { recurse(0); }

  // Starts a child every time unit; each child waits once and ends.
  int children = 0;
  void brief() {
    wait(uint64_t(1));
    ++children;
  }
  void spawner() {
    for (;;) {
      StartThread(this, &Bench::brief, "child");
      wait(uint64_t(1));
    }
  }
  void once() { note("once"); }

  // Frames of Size bytes, each written only at its low end, to a bounded
  // depth: a guard that such a frame can jump is jumped without a fault.
  template <size_t Size>
  __attribute__((noinline)) static int deep(int depth) {
    volatile char frame[Size];
    frame[0] = static_cast<char>(depth);
    int below = depth > 0 ? deep<Size>(depth - 1) : 0;
    return below + frame[0];
  }
  // Passes the end of its own stack by two frames, then waits. A pad before
  // the frames moves where they fall against the guard.
  template <size_t Size, size_t Pad>
  void overflow_By_Two() {
    volatile char* pad = static_cast<char*>(__builtin_alloca(Pad + 1));
    pad[0] = 0;
    deep<Size>(static_cast<int>(process_Stack_Size() / Size) + 2);
    wait(uint64_t(1));
  }
  static size_t process_Stack_Size() {
    if (std::string(KrvProcContext::backend_Name()) == "coroutine") return KrvStackPool::stack_Size;
    pthread_attr_t attr;
    size_t size = 0;
    pthread_getattr_np(pthread_self(), &attr);
    pthread_attr_getstacksize(&attr, &size);
    pthread_attr_destroy(&attr);
    return size;
  }
  // The neighbour whose stack an overflow that jumps the guard writes into;
  // it does not run again in the test, so only the fault can end the run.
  void victim() { wait(uint64_t(1000)); }
};

class ProcessTest : public KrvSimTest {
 protected:
  void step() {
    request_Synch();
    sim().endSlot();
  }
  Bench bench;
};

TEST_F(ProcessTest, AKilledProcessUnwindsAtTheEndOfTheStepAndGivesItsContextBack) {
  KrvThreadProc* p = nullptr;
  krv_Test_Bench = [&](int, char**) { p = bench.StartThread(&bench, &Bench::long_Wait, "L"); };
  sim().start();
  EXPECT_EQ(krv_Procs().live_Processes(), 1u);
  sim().advance(4);
  p->kill();
  EXPECT_THAT(bench.trace, ElementsAre("long@0"));
  step();
  EXPECT_THAT(bench.trace, ElementsAre("long@0", "~long@4"));
  EXPECT_EQ(krv_Procs().live_Processes(), 0u);
  sim().advance(200);
  EXPECT_THAT(bench.trace, ElementsAre("long@0", "~long@4"));
}

TEST_F(ProcessTest, SelfKillAndSelfRestartUnwindAtOnce) {
  krv_Test_Bench = [&](int, char**) {
    bench.StartThread(&bench, &Bench::self_Restarting, "R");
    bench.StartThread(&bench, &Bench::self_Killing, "K");
  };
  sim().start();
  // Each restart unwinds the old run before the new one starts, in the same phase.
  EXPECT_THAT(bench.trace, ElementsAre("~run0@0", "~self@0", "~run1@0", "~run2@0"));
  EXPECT_EQ(krv_Procs().live_Processes(), 1u);
}

TEST_F(ProcessTest, ManyRestartsKeepProcessesAndStacksFlat) {
  KrvThreadProc* p = nullptr;
  krv_Test_Bench = [&](int, char**) { p = bench.StartThread(&bench, &Bench::long_Wait, "L"); };
  sim().start();
  size_t stacks = KrvStackPool::get().in_Use();
  for (int i = 0; i < 1000; ++i) {
    p->restart();
    step();
  }
  EXPECT_EQ(krv_Procs().live_Processes(), 1u);
  EXPECT_EQ(KrvStackPool::get().in_Use(), stacks);
  // A start and an unwind per restart: the new run starts in the start phase,
  // the old one unwinds at the end of the same step.
  ASSERT_EQ(bench.trace.size(), 2001u);
  EXPECT_THAT(std::vector<std::string>(bench.trace.end() - 2, bench.trace.end()),
              ElementsAre("long@0", "~long@0"));
}

TEST_F(ProcessTest, ProcessChurnReusesWhatEndedProcessesHeld) {
  krv_Test_Bench = [&](int, char**) { bench.StartThread(&bench, &Bench::spawner, "S"); };
  sim().start();
  sim().advance(10);
  size_t handles = krv_Procs().handles_Made();
  EXPECT_LE(handles, 4u);
  sim().advance(2000);
  EXPECT_EQ(bench.children, 2010);
  EXPECT_EQ(krv_Procs().handles_Made(), handles);
  EXPECT_EQ(krv_Procs().live_Processes(), 2u);
}

TEST_F(ProcessTest, AnEndedProcessRestartsThroughItsHandleAndKeepsIt) {
  KrvThreadProc* p = nullptr;
  krv_Test_Bench = [&](int, char**) { p = bench.StartThread(&bench, &Bench::once, "P"); };
  sim().start();
  step();
  step();
  p->restart();
  // A new process does not take the handle the restart revived.
  KrvThreadProc* q = bench.StartThread(&bench, &Bench::once, "Q");
  EXPECT_NE(q, p);
  step();
  EXPECT_THAT(bench.trace, ElementsAre("once@0", "once@0", "once@0"));
  EXPECT_EQ(p->get_Name(), "P");
  EXPECT_EQ(q->get_Name(), "Q");
  // Both ended: a later process may reuse either handle, and no more are made.
  step();
  size_t handles = krv_Procs().handles_Made();
  for (int i = 0; i < 10; ++i) {
    bench.StartThread(&bench, &Bench::once, "R");
    step();
  }
  EXPECT_EQ(krv_Procs().handles_Made(), handles);
}

TEST_F(ProcessTest, ABodyThatSwallowsTheUnwindIsReported) {
  const std::string message =
      "the process caught the unwind of its kill or restart and went on; a catch (...) in a process must rethrow\n"
      "process name is W\n";
  for (bool returns : {false, true}) {
    SCOPED_TRACE(returns ? "returns" : "waits again");
    TearDown();
    SetUp();
    bench.trace.clear();
    KrvThreadProc* p = nullptr;
    krv_Test_Bench = [&](int, char**) {
      p = bench.StartThread(&bench, returns ? &Bench::swallow_And_Return : &Bench::swallow_And_Wait, "W");
    };
    sim().start();
    p->kill();
    step();
    EXPECT_THAT(bench.trace, ElementsAre("swallowed@0"));
    if (returns) {
      EXPECT_THAT(log(), HasSubstr("the process caught the unwind of its kill or restart and returned; "
                                   "a catch (...) in a process must rethrow\nprocess name is W\n"));
    } else {
      EXPECT_THAT(log(), HasSubstr(message));
    }
    EXPECT_EQ(count_Calls("tf_dostop"), 1);
    sim().advance(50);
    EXPECT_THAT(bench.trace, ElementsAre("swallowed@0"));
  }
}

TEST_F(ProcessTest, EachProcessKeepsItsOwnExceptionAcrossAWaitInACatchBlock) {
  krv_Test_Bench = [&](int, char**) {
    bench.StartThread(&bench, &Bench::catch_A, "A");
    bench.StartThread(&bench, &Bench::catch_B, "B");
  };
  sim().start();
  sim().advance(5);
  EXPECT_THAT(bench.trace, ElementsAre("rethrown a@5", "rethrown b@5"));
}

TEST_F(ProcessTest, AWaitInADestructorWhileUnwindingDoesNothing) {
  KrvThreadProc* p = nullptr;
  krv_Test_Bench = [&](int, char**) { p = bench.StartThread(&bench, &Bench::wait_In_Destructor, "D"); };
  sim().start();
  sim().advance(2);
  p->kill();
  step();
  EXPECT_THAT(bench.trace, ElementsAre("destructor waited@2"));
  EXPECT_EQ(count_Calls("tf_dostop"), 0);
}

TEST_F(ProcessTest, ProcessesStillWaitingUnwindAtTheEndOfTheRun) {
  krv_Test_Bench = [&](int, char**) { bench.StartThread(&bench, &Bench::long_Wait, "L"); };
  sim().start();
  krv_Procs().unwind_All();
  EXPECT_THAT(bench.trace, ElementsAre("long@0", "~long@0"));
  EXPECT_EQ(krv_Procs().live_Processes(), 0u);
}

TEST_F(ProcessTest, ThousandsOfProcessesWaitOnOneEvent) {
  const int count = 2000;
  struct Waiter : KrvBase {
    int* woken;
    void run() {
      wait(uint64_t(7));
      ++*woken;
    }
  };
  int woken = 0;
  std::vector<Waiter> waiters(count);
  krv_Test_Bench = [&](int, char**) {
    for (Waiter& w : waiters) {
      w.woken = &woken;
      w.StartThread(&w, static_cast<KrvFunc>(&Waiter::run), "");
    }
  };
  sim().start();
  EXPECT_EQ(krv_Procs().live_Processes(), static_cast<size_t>(count));
  sim().advance(7);
  EXPECT_EQ(woken, count);
  EXPECT_EQ(krv_Procs().live_Processes(), 0u);
}

using ProcessDeathTest = ProcessTest;

TEST_F(ProcessDeathTest, AStackOverflowFaultsAtOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  krv_Test_Bench = [&](int, char**) { bench.StartThread(&bench, &Bench::overflowing, "O"); };
  EXPECT_DEATH(sim().start(), "");
}

// Frames larger than a guard page must still fault at the end of the stack,
// before anything lands on a neighbour's stack, wherever they fall against it.
TEST_F(ProcessDeathTest, AnOverflowWithLargeFramesFaultsBeforeReachingANeighbour) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto died_Of_Overflow = [](int status) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // The sanitizers catch the fault, report it and exit.
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0) return true;
#endif
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV;
  };
  using Body = void (Bench::*)();
  const std::pair<const char*, Body> cases[] = {
      {"8 KB frames", &Bench::overflow_By_Two<8192, 0>},
      {"8 KB frames, 4 KB pad", &Bench::overflow_By_Two<8192, 4096>},
      {"64 KB frames", &Bench::overflow_By_Two<65536, 0>},
      {"64 KB frames, 32 KB pad", &Bench::overflow_By_Two<65536, 32768>}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    krv_Test_Bench = [&](int, char**) {
      bench.StartThread(&bench, &Bench::victim, "V");
      bench.StartThread(&bench, c.second, "O");
    };
    EXPECT_EXIT(
        {
          sim().start();
          sim().advance(5);
          std::exit(0);
        },
        died_Of_Overflow, "");
  }
}

}  // namespace
