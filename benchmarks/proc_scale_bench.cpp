// Processes at scale on the simulator double: 40,000 processes waiting on one
// clock start and run, and 10,000 restarts of one process leave the thread
// count and the memory flat. Prints the figures of the backend this build uses.
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "ClockDesign.h"
#include "KrvBase.h"
#include "KrvCoreGlobals.h"
#include "KrvMain.h"
#include "KrvProcContext.h"
#include "KrvProcTable.h"
#include "KrvSched.h"
#include "KrvSig.h"
#include "KrvTimeStep.h"
#include "SimDouble.h"

namespace {

const int waiters = 40000;
const int cycles = 10;
const int restarts = 10000;

// A field of /proc/self/status, in its own unit (kB for memory).
long status_Field(const std::string& key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.compare(0, key.size() + 1, key + ":") == 0) return std::atol(line.c_str() + key.size() + 1);
  return -1;
}

double now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

KrvSig clk;
uint64_t wakes = 0;

class Waiter : public KrvBase {
 public:
  void run() {
    for (;;) {
      wait(clk, at_Posedge);
      ++wakes;
    }
  }
};

class Restarted : public KrvBase {
 public:
  void run() {
    std::vector<char> buffer(4096);  // something to give back at each unwind
    for (;;) wait(uint64_t(1000));
  }
};

std::vector<Waiter>* waiter_Objects = nullptr;
Restarted restarted;
KrvThreadProc* restarted_Handle = nullptr;
bool scale_Run = true;

}  // namespace

void krv_Main(int, char**) {
  clk.Init("tb.clk");
  if (!scale_Run) {
    restarted_Handle = restarted.StartThread(&restarted, static_cast<KrvFunc>(&Restarted::run), "restarted");
    return;
  }
  for (Waiter& w : *waiter_Objects) w.StartThread(&w, static_cast<KrvFunc>(&Waiter::run), "");
}

int main() {
  char dir[] = "/tmp/krv_scale_XXXXXX";
  if (!mkdtemp(dir) || chdir(dir) != 0) return 1;
  krv_double::SimDouble& sim = krv_double::SimDouble::get();
  std::printf("backend: %s\n", KrvProcContext::backend_Name());

  std::vector<Waiter> objects(waiters);
  waiter_Objects = &objects;
  krv_Bench_Clock_Design();
  double t0 = now();
  sim.start();
  double started = now() - t0;
  size_t live = krv_Procs().live_Processes();
  long rss = status_Field("VmRSS");
  t0 = now();
  sim.clock("tb.clk", 5, 2 * cycles);
  double ran = now() - t0;
  std::printf("%d processes waiting on one clock: started %zu in %.3f s; %d cycles, %llu wake-ups, %.0f ns each; "
              "RSS %ld kB (%.1f kB a process), threads %ld\n",
              waiters, live, started, cycles, static_cast<unsigned long long>(wakes), ran * 1e9 / (double(waiters) * cycles),
              rss, double(rss) / waiters, status_Field("Threads"));
  bool ok = live == static_cast<size_t>(waiters) && wakes == static_cast<uint64_t>(waiters) * cycles;

  scale_Run = false;
  krv_Bench_Clock_Design();
  sim.start();
  auto restart_Some = [&](int n) {
    for (int i = 0; i < n; ++i) {
      restarted_Handle->restart();
      sim.advance(1);
    }
  };
  restart_Some(100);  // the pools reach their working size
  long rss_Before = status_Field("VmRSS"), threads_Before = status_Field("Threads");
  restart_Some(restarts);
  long rss_After = status_Field("VmRSS"), threads_After = status_Field("Threads");
  std::printf("%d restarts of one process: threads %ld -> %ld, RSS %ld -> %ld kB, live processes %zu\n", restarts,
              threads_Before, threads_After, rss_Before, rss_After, krv_Procs().live_Processes());
  ok = ok && threads_After == threads_Before && krv_Procs().live_Processes() == 1;
  krv_Core_Reset();
  std::printf("proc_scale: %s\n", ok ? "ok" : "FAILED");
  return ok ? 0 : 1;
}
