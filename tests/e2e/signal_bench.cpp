// A bench for runs that a signal ends (hdl/signal): a cover counts the
// design's count values, and at time 100 it prints "signal bench: running",
// the mark for a test to send its signal.
//   +spin          from time 100 a process that never hands control back, so
//                  no signal can take effect at the simulator's next event
//   +cover_report  samples nothing and prints the hits the database holds
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>

#include "KrvBase.h"
#include "KrvConfig.h"
#include "KrvCoverSingle.h"
#include "KrvMain.h"
#include "KrvSig.h"

#include "CountCover.h"

namespace {

class SignalBench : public KrvBase {
 public:
  void Init(bool spin, bool report) {
    count.Init("signal_tb.count");
    if (report) {
      cover.init("count", KrvEvent(), 0, count_Max, true);  // never samples
      print_Hits();
      return;
    }
    cover.init("count", count, 0, count_Max, true);
    StartThread(this, spin ? &SignalBench::run_And_Spin : &SignalBench::run, "mark");
  }

 private:
  void run() {
    wait(uint64_t(100));
    krv_Print("signal bench: running");
  }

  void run_And_Spin() {
    run();
    for (;;) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }

  void print_Hits() {
    uint32_t covered = 0;
    for (uint32_t v = 0; v <= count_Max; ++v) covered += cover.is_Covered(v) != 0;
    // Efficiency is covered * 100 / hits.
    const double efficiency = cover.cover_Efficiency();
    const long hits = covered == 0 ? 0 : std::lround(covered * 100.0 / efficiency);
    krv_Print("signal bench: hits " + std::to_string(hits));
  }

  KrvSig count;
  CountCover cover{count};
};

bool has_Arg(int argc, char** argv, const char* arg) {
  for (int i = 0; i < argc && argv && argv[i]; ++i)
    if (std::strcmp(argv[i], arg) == 0) return true;
  return false;
}

}  // namespace

void krv_Main(int argc, char** argv) {
  static SignalBench bench;  // lives for the run
  bench.Init(has_Arg(argc, argv, "+spin"), has_Arg(argc, argv, "+cover_report"));
}
