// Processes at scale on the simulator double: the cost of a wake-up with 100,
// 1,000 and 10,000 processes waiting on one clock, and of a process start on
// fresh stacks and on stacks the pool hands out again (wall and CPU time; the
// sizes run alternating, three rounds, medians count); 40,000 processes start
// and run; 10,000 restarts of one process leave the thread count and the
// memory flat, and so do 200,000 processes started and ended. Prints the
// figures of the backend this build uses. "proc_scale_bench wake N" runs only
// the wake-ups of N processes, for an instruction or cache count under
// callgrind or cachegrind.
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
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

double now(clockid_t clock = CLOCK_MONOTONIC) {
  timespec t;
  clock_gettime(clock, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

struct Times {
  double wall = 0, cpu = 0;
};

Times since(const Times& start) { return {now() - start.wall, now(CLOCK_PROCESS_CPUTIME_ID) - start.cpu}; }

Times mark() { return {now(), now(CLOCK_PROCESS_CPUTIME_ID)}; }

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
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

// Starts a process every time unit; each waits once and ends.
class Spawner : public KrvBase {
 public:
  void run() {
    for (;;) {
      StartThread(this, static_cast<KrvFunc>(&Spawner::brief), "");
      wait(uint64_t(1));
    }
  }
  void brief() { wait(uint64_t(1)); }
};
Spawner spawner;
bool churn_Run = false;

std::vector<Waiter>* waiter_Objects = nullptr;
size_t waiters_To_Start = 0;
Restarted restarted;
KrvThreadProc* restarted_Handle = nullptr;
bool scale_Run = true;

}  // namespace

void krv_Main(int, char**) {
  clk.Init("tb.clk");
  if (churn_Run) {
    spawner.StartThread(&spawner, static_cast<KrvFunc>(&Spawner::run), "spawner");
    return;
  }
  if (!scale_Run) {
    restarted_Handle = restarted.StartThread(&restarted, static_cast<KrvFunc>(&Restarted::run), "restarted");
    return;
  }
  for (size_t i = 0; i < waiters_To_Start; ++i) {
    Waiter& w = (*waiter_Objects)[i];
    w.StartThread(&w, static_cast<KrvFunc>(&Waiter::run), "");
  }
}

// One run with n processes waiting on the clock: the start of all of them
// (microseconds a process) and a wake-up (nanoseconds), over about 200,000
// wake-ups.
struct Scale_Figures {
  Times start_Us, wake_Ns;
  double start_Faults = 0;  // page faults a process start takes
  bool ok = false;
};

long page_Faults() {
  rusage u;
  getrusage(RUSAGE_SELF, &u);
  return u.ru_minflt + u.ru_majflt;
}

Scale_Figures scale_Run_Of(int n) {
  krv_double::SimDouble& sim = krv_Bench_Clock_Design();
  waiters_To_Start = static_cast<size_t>(n);
  wakes = 0;
  Scale_Figures f;
  long faults = page_Faults();
  Times t = mark();
  sim.start();
  Times started = since(t);
  f.start_Faults = double(page_Faults() - faults) / n;
  f.start_Us = {started.wall * 1e6 / n, started.cpu * 1e6 / n};
  const int rounds = std::max(10, 200000 / n);
  t = mark();
  sim.clock("tb.clk", 5, 2 * rounds);
  Times ran = since(t);
  const double count = double(n) * rounds;
  f.wake_Ns = {ran.wall * 1e9 / count, ran.cpu * 1e9 / count};
  f.ok = krv_Procs().live_Processes() == static_cast<size_t>(n) && wakes == static_cast<uint64_t>(count);
  krv_Core_Reset();
  return f;
}

// Wake-up and start cost at 100, 1,000 and 10,000 processes.
bool print_Scale() {
  const int sizes[] = {100, 1000, 10000};
  bool ok = true;
  // The first run of the largest size starts every process on a fresh stack.
  Scale_Figures fresh = scale_Run_Of(10000);
  ok = ok && fresh.ok;
  std::vector<double> wake_Wall[3], wake_Cpu[3], start_Wall[3], start_Cpu[3];
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 3; ++i) {
      Scale_Figures f = scale_Run_Of(sizes[i]);
      ok = ok && f.ok;
      wake_Wall[i].push_back(f.wake_Ns.wall);
      wake_Cpu[i].push_back(f.wake_Ns.cpu);
      start_Wall[i].push_back(f.start_Us.wall);
      start_Cpu[i].push_back(f.start_Us.cpu);
    }
  }
  std::printf("process start on fresh stacks (10000 processes): wall %.2f us, CPU %.2f us, %.2f page faults\n",
              fresh.start_Us.wall, fresh.start_Us.cpu, fresh.start_Faults);
  for (int i = 0; i < 3; ++i)
    std::printf(
        "%5d processes waiting: wake-up wall %4.0f ns, CPU %4.0f ns; start on reused stacks wall %.2f us, "
        "CPU %.2f us\n",
        sizes[i], median(wake_Wall[i]), median(wake_Cpu[i]), median(start_Wall[i]), median(start_Cpu[i]));
  std::printf("wake-up 10000 / 1000: CPU %.2fx\n", median(wake_Cpu[2]) / median(wake_Cpu[1]));
  return ok;
}

int main(int argc, char** argv) {
  char dir[] = "/tmp/krv_scale_XXXXXX";
  if (!mkdtemp(dir) || chdir(dir) != 0) return 1;
  krv_double::SimDouble& sim = krv_double::SimDouble::get();
  std::printf("backend: %s\n", KrvProcContext::backend_Name());

  std::vector<Waiter> objects(waiters);
  waiter_Objects = &objects;
  if (argc == 3 && std::string(argv[1]) == "wake") {
    const int n = std::max(1, std::min(waiters, std::atoi(argv[2])));
    Scale_Figures f = scale_Run_Of(n);
    std::printf("%d processes waiting: wake-up wall %.0f ns, CPU %.0f ns\n", n, f.wake_Ns.wall, f.wake_Ns.cpu);
    return f.ok ? 0 : 1;
  }
  bool ok = print_Scale();

  waiters_To_Start = static_cast<size_t>(waiters);
  wakes = 0;
  krv_Bench_Clock_Design();
  double t0 = now();
  sim.start();
  double started = now() - t0;
  size_t live = krv_Procs().live_Processes();
  long rss = status_Field("VmRSS");
  t0 = now();
  sim.clock("tb.clk", 5, 2 * cycles);
  double ran = now() - t0;
  std::printf(
      "%d processes waiting on one clock: started %zu in %.3f s; %d cycles, %llu wake-ups, %.0f ns each; "
      "RSS %ld kB (%.1f kB a process), threads %ld\n",
      waiters, live, started, cycles, static_cast<unsigned long long>(wakes),
      ran * 1e9 / (double(waiters) * cycles), rss, double(rss) / waiters, status_Field("Threads"));
  ok = ok && live == static_cast<size_t>(waiters) && wakes == static_cast<uint64_t>(waiters) * cycles;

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

  // Process churn: 200,000 short-lived processes, one started and one ended
  // every time unit.
  krv_Core_Reset();
  churn_Run = true;
  krv_Bench_Clock_Design();
  sim.start();
  sim.advance(1000);  // the pools reach their working size
  rss_Before = status_Field("VmRSS");
  sim.advance(200000);
  rss_After = status_Field("VmRSS");
  std::printf("200000 processes started and ended: RSS %ld -> %ld kB (%.1f bytes a process)\n", rss_Before,
              rss_After, (rss_After - rss_Before) * 1024.0 / 200000);
  krv_Core_Reset();
  std::printf("proc_scale: %s\n", ok ? "ok" : "FAILED");
  return ok ? 0 : 1;
}
