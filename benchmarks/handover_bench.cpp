// Hand-over cost on the simulator double: CPU time per process wake-up of a
// thread process that waits on every rising clock edge, minus the same run
// with a callback process counting the same edges. The difference is what the
// hand-over itself adds per wake-up, on whichever backend this build uses.
//
// The two sides run paired and alternating, five times each; the medians of
// each side and of the paired differences count.
// Prints wall and CPU time per edge of both sides, then
// "handover_added_ns: N" (CPU ns added per wake-up).
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "ClockDesign.h"
#include "KrvBase.h"
#include "KrvCoreGlobals.h"
#include "KrvMain.h"
#include "KrvProcContext.h"
#include "KrvSig.h"
#include "SimDouble.h"

namespace {

const int edges = 200000;

class EdgeCounter : public KrvBase {
 public:
  bool use_Thread = true;
  uint64_t seen = 0;

  void Init() {
    clk.Init("tb.clk");
    if (use_Thread)
      StartThread(this, static_cast<KrvFunc>(&EdgeCounter::run), "edges");
    else
      StartMonitor(clk, at_Posedge, this, static_cast<KrvFunc>(&EdgeCounter::count), "edges");
  }

 private:
  void run() {
    for (;;) {
      wait(clk, at_Posedge);
      ++seen;
    }
  }
  void count() { ++seen; }
  KrvSig clk;
};

EdgeCounter counter;

struct Times {
  double wall = 0, cpu = 0;
};

double now(clockid_t clock) {
  timespec t;
  clock_gettime(clock, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

Times run_Once(bool use_Thread) {
  krv_double::SimDouble& sim = krv_Bench_Clock_Design();
  counter.use_Thread = use_Thread;
  counter.seen = 0;
  sim.start();
  double wall = now(CLOCK_MONOTONIC), cpu = now(CLOCK_PROCESS_CPUTIME_ID);
  sim.clock("tb.clk", 5, 2 * edges);
  Times t{now(CLOCK_MONOTONIC) - wall, now(CLOCK_PROCESS_CPUTIME_ID) - cpu};
  if (counter.seen != static_cast<uint64_t>(edges)) {
    std::fprintf(stderr, "handover_bench: %llu edges seen, not %d\n",
                 static_cast<unsigned long long>(counter.seen), edges);
    std::exit(1);
  }
  return t;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

void krv_Main(int, char**) { counter.Init(); }

int main() {
  char dir[] = "/tmp/krv_handover_XXXXXX";
  if (!mkdtemp(dir) || chdir(dir) != 0) return 1;
  std::vector<double> thread_Wall, thread_Cpu, cb_Wall, cb_Cpu, added_Wall, added_Cpu;
  for (int run = 0; run < 5; ++run) {
    Times a = run_Once(true);
    Times b = run_Once(false);
    thread_Wall.push_back(a.wall);
    thread_Cpu.push_back(a.cpu);
    cb_Wall.push_back(b.wall);
    cb_Cpu.push_back(b.cpu);
    added_Wall.push_back(a.wall - b.wall);
    added_Cpu.push_back(a.cpu - b.cpu);
  }
  krv_Core_Reset();
  const double per_Edge = 1e9 / edges;
  std::printf("backend: %s, %d edges, medians of 5 paired runs\n", KrvProcContext::backend_Name(), edges);
  std::printf("thread process:   wall %6.0f ns, CPU %6.0f ns per edge\n", median(thread_Wall) * per_Edge,
              median(thread_Cpu) * per_Edge);
  std::printf("callback process: wall %6.0f ns, CPU %6.0f ns per edge\n", median(cb_Wall) * per_Edge,
              median(cb_Cpu) * per_Edge);
  std::printf("handover_added_wall_ns: %.0f\n", median(added_Wall) * per_Edge);
  std::printf("handover_added_ns: %.0f\n", median(added_Cpu) * per_Edge);
  return 0;
}
