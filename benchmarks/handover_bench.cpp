// Hand-over cost: a process that waits on every rising clock edge, on the
// simulator double, against a bare two-thread ping-pong over the same
// spin-then-block semaphore (the physical limit of one hand-over each way).
//
// Each side runs five times and its best run counts (the machine's noise only
// ever adds time). Prints both times and, last, "handover_ratio: R" (ours over
// the ping-pong).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "KrvBase.h"
#include "KrvBinarySem.h"
#include "KrvCoreGlobals.h"
#include "KrvMain.h"
#include "KrvSig.h"
#include "SimDouble.h"

namespace {

const int edges = 200000;

class EdgeCounter : public KrvBase {
 public:
  void Init() {
    clk.Init("tb.clk");
    StartThread(this, &EdgeCounter::run, "edges");
  }
  uint64_t seen = 0;

 private:
  void run() {
    for (;;) {
      wait(clk, at_Posedge);
      ++seen;
    }
  }
  KrvSig clk;
};

EdgeCounter counter;

double seconds_Since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double run_Framework() {
  krv_double::SimDouble& sim = krv_double::SimDouble::get();
  krv_Core_Reset();
  sim.reset();
  sim.addModule("krv", "krv", "krv.v", 1);
  sim.addStringParam("krv.from_File_Name", "");
  sim.addModule("tb", "tb", "tb.v", 1);
  sim.addReg("tb.clk", 1);
  sim.setValue("tb.clk", uint64_t(0));
  sim.addTaskCall("$krv", "krv");
  sim.setRecording(false);
  sim.start();
  auto start = std::chrono::steady_clock::now();
  sim.clock("tb.clk", 5, 2 * edges);
  double t = seconds_Since(start);
  if (counter.seen != static_cast<uint64_t>(edges)) {
    std::fprintf(stderr, "handover_bench: the process saw %llu edges, not %d\n",
                 static_cast<unsigned long long>(counter.seen), edges);
    std::exit(1);
  }
  return t;
}

double run_Ping_Pong() {
  KrvBinarySem ping(true), pong(true);
  std::thread other([&] {
    for (int i = 0; i < edges; ++i) {
      ping.wait();
      pong.post();
    }
  });
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < edges; ++i) {
    ping.post();
    pong.wait();
  }
  double t = seconds_Since(start);
  other.join();
  return t;
}

}  // namespace

void krv_Main(int, char**) { counter.Init(); }

int main() {
  char dir[] = "/tmp/krv_handover_XXXXXX";
  if (!mkdtemp(dir) || chdir(dir) != 0) return 1;
  double ours = 1e9, limit = 1e9;
  for (int run = 0; run < 5; ++run) {
    counter.seen = 0;
    ours = std::min(ours, run_Framework());
    limit = std::min(limit, run_Ping_Pong());
  }
  std::printf("edges: %d\n", edges);
  std::printf("framework on the double: %.3f s (%.0f ns per edge)\n", ours, ours * 1e9 / edges);
  std::printf("ping-pong:               %.3f s (%.0f ns per round trip)\n", limit, limit * 1e9 / edges);
  std::printf("handover_ratio: %.2f\n", ours / limit);
  return 0;
}
