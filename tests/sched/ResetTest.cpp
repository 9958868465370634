// A test suite, or a fuzzer, runs thousands of simulations in one process:
// each reset of the framework and the double must give back what the
// previous simulation built, so memory stays flat however long it runs.
#include <gtest/gtest.h>
#include <malloc.h>

#include <memory>
#include <string>

#include "KrvBase.h"
#include "KrvSig.h"
#include "KrvTestSim.h"

namespace {

// A little of everything a bench builds: processes waiting on delays and on
// edges, one killed and one restarted, a periodic callback process, signal
// reads and writes.
class Busy : public KrvBase {
 public:
  KrvSig clk{"tb.clk"};
  KrvSig data{"tb.data"};
  int ticks = 0;
  KrvThreadProc* victim = nullptr;
  KrvThreadProc* restarted = nullptr;

  void driver() {
    for (uint32_t i = 0; i < 20; ++i) {
      clk = i & 1;
      data = i;
      wait(uint64_t(5));
    }
  }
  void watcher() {
    for (;;) {
      wait(clk, at_Posedge);
      ++ticks;
      if (ticks == 3 && victim) victim->kill();
      if (ticks == 4 && restarted) restarted->restart();
    }
  }
  void sleeper() {
    std::string held(200, 'x');  // freed only if the process unwinds
    wait(uint64_t(1000000));
  }
  void tick() { data.GetValue(); }
};

class ResetTest : public KrvSimTest {
 protected:
  void run_Once() {
    TearDown();
    SetUp();
    sim().addModule("tb", "tb", "tb.v", 1);
    sim().addReg("tb.clk", 1);
    sim().addReg("tb.data", 31, 0);
    // Made by the bench entry, as a bench's signals are: after the start.
    std::unique_ptr<Busy> bench;
    krv_Test_Bench = [&](int, char**) {
      bench = std::make_unique<Busy>();
      Busy* b = bench.get();
      b->StartThread(b, &Busy::driver, "driver");
      b->StartThread(b, &Busy::watcher, "watcher");
      b->victim = b->StartThread(b, &Busy::sleeper, "victim");
      b->restarted = b->StartThread(b, &Busy::sleeper, "restarted");
      b->StartThread(b, &Busy::sleeper, "left waiting");
      b->StartProc(7, b, &Busy::tick, "tick");
    };
    sim().start();
    sim().advance(200);
    ASSERT_TRUE(bench);
    ASSERT_GE(bench->ticks, 4);
    // The processes unwind in the reset, while their bench still exists.
    TearDown();
    SetUp();
  }
  static size_t heap_In_Use() { return mallinfo2().uordblks; }
};

TEST_F(ResetTest, MemoryStaysFlatOverManySimulations) {
  for (int i = 0; i < 20; ++i) run_Once();  // pools and caches at their working size
  const size_t before = heap_In_Use();
  const int rounds = 300;
  for (int i = 0; i < rounds; ++i) run_Once();
  const double per_Round = (static_cast<double>(heap_In_Use()) - static_cast<double>(before)) / rounds;
  // Each round used to keep about 10 KB.
  EXPECT_LT(per_Round, 64.0) << "bytes kept per simulation";
}

}  // namespace
