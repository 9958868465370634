// A bench for the ways a run ends (hdl/run_end): a cover counts the design's
// count values, a process prints "run end bench: at 50" at 50 ns, and
// +exit=<where> has bench code end the process there:
//   main      exit(0) in krv_Main
//   process   exit(0) in the process, at 50 ns
//   status3   exit(3) in the process
//   quick     quick_exit(0) in the process
//   callback  exit(0) in a callback, when count reaches 7 (at 65 ns)
//   end       exit(0) in the bench's end-of-run handler
//   fatal     krv_Fatal_Error in the process (the framework's own stop)
//   _Exit     _Exit(0) in the process
//   outside   exit(0) in the process, called as code outside the module does
// +cover_report samples nothing and prints the hits the database holds.
#include <dlfcn.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "KrvBase.h"
#include "KrvConfig.h"
#include "KrvCoverSingle.h"
#include "KrvMain.h"
#include "KrvSig.h"
#include "KrvUtil.h"

#include "CountCover.h"

namespace {

void end_Process(const std::string& how) {
  if (how == "quick") std::quick_exit(0);
  if (how == "status3") std::exit(3);
  if (how == "fatal") krv_Fatal_Error("run end bench: fatal stop");
  if (how == "_Exit") std::_Exit(0);
  if (how == "outside") {
    // The C library's own exit, as a library the bench uses would call it.
    auto* library_Exit = reinterpret_cast<void (*)(int)>(dlsym(RTLD_DEFAULT, "exit"));
    if (library_Exit) library_Exit(0);
  }
  std::exit(0);
}

class RunEndBench : public KrvBase, public KrvSimEventHandler {
 public:
  void Init(const std::string& how, bool report) {
    exit_At = how;
    count.Init("run_end_tb.count");
    if (report) {
      cover.init("count", KrvEvent(), 0, count_Max, true);  // never samples
      print_Hits();
      return;
    }
    cover.init("count", count, 0, count_Max, true);
    StartThread(this, &RunEndBench::run, "run");
    if (how == "callback") StartMonitor(count, krv_Equ, 7, this, &RunEndBench::at_Seven, "seven");
    if (how == "end") KrvConfig::add_Event_Handler(this, 1);
  }
  void on_Sim_Event(unsigned) override { std::exit(0); }

 private:
  void run() {
    wait(uint64_t(50));
    krv_Print("run end bench: at 50");
    if (exit_At == "process" || exit_At == "status3" || exit_At == "quick" || exit_At == "fatal" ||
        exit_At == "_Exit" || exit_At == "outside")
      end_Process(exit_At);
  }
  void at_Seven() { std::exit(0); }

  void print_Hits() {
    uint32_t covered = 0;
    for (uint32_t v = 0; v <= count_Max; ++v) covered += cover.is_Covered(v) != 0;
    // Efficiency is covered * 100 / hits.
    const double efficiency = cover.cover_Efficiency();
    const long hits = covered == 0 ? 0 : std::lround(covered * 100.0 / efficiency);
    krv_Print("run end bench: hits " + std::to_string(hits));
  }

  std::string exit_At;
  KrvSig count;
  CountCover cover{count};
};

std::string argument(int argc, char** argv, const std::string& key) {
  for (int i = 0; i < argc && argv && argv[i]; ++i) {
    const std::string arg = argv[i];
    if (arg.compare(0, key.size(), key) == 0) return arg.substr(key.size());
  }
  return "";
}

}  // namespace

void krv_Main(int argc, char** argv) {
  static RunEndBench bench;  // lives for the run
  const std::string how = argument(argc, argv, "+exit=");
  if (how == "main") std::exit(0);
  bool report = false;
  for (int i = 0; i < argc && argv && argv[i]; ++i) report = report || std::strcmp(argv[i], "+cover_report") == 0;
  bench.Init(how, report);
}
