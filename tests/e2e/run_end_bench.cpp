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
// and +exit=fork<...> has bench code fork a child that prints a line of its
// own, writes one to the log, and ends by a call of its own, with status 7;
// the parent waits for it, prints the status the child ended with, and the
// run goes on to its end:
//   fork_main     the child of krv_Main calls exit(7)
//   fork          the child of the process, at 50 ns, calls exit(7)
//   fork_quick    ... quick_exit(7)
//   fork_outside  ... exit(7), called as code outside the module does
// Before it forks, the bench leaves a line in stdout's buffer and one in the
// log's: the parent writes each once, and the child's end writes neither.
// The bench's destructor prints the process it runs in, vvp or a child: a
// child's exit ends it without destroying the run's objects (but one from
// outside the module runs the exit handlers made after the module's start).
// +cover_report samples nothing and prints the hits the database holds.
// +chdir=<folder> has krv_Main change the process's directory into that
// folder (under the run's) first, and the run then goes on as any other.
#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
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

// The C library's own exit, as a library the bench uses would call it.
void library_Exit(int status) {
  auto* exit_Routine = reinterpret_cast<void (*)(int)>(dlsym(RTLD_DEFAULT, "exit"));
  if (exit_Routine) exit_Routine(status);
}

void end_Process(const std::string& how) {
  if (how == "quick") std::quick_exit(0);
  if (how == "status3") std::exit(3);
  if (how == "fatal") krv_Fatal_Error("run end bench: fatal stop");
  if (how == "_Exit") std::_Exit(0);
  if (how == "outside") library_Exit(0);
  std::exit(0);
}

bool forks(const std::string& how) { return how.compare(0, 4, "fork") == 0; }

// A child of bench code that ends by exit, quick_exit or the C library's
// exit, with status 7: it ends itself alone.
void fork_Child(const std::string& how) {
  std::printf("run end bench: before the fork\n");
  KrvConfig::get_Log_Stream() << "run end bench: before the fork, in the log\n";
  const pid_t child = fork();
  if (child < 0) {
    krv_Print("run end bench: fork failed");
    return;
  }
  if (child == 0) {
    std::printf("run end bench: the child's own line\n");
    KrvConfig::get_Log_Stream() << "run end bench: the child's own line, in the log\n";
    if (how == "fork_quick") {
      // quick_exit flushes nothing
      std::fflush(stdout);
      KrvConfig::get_Log_Stream().flush();
      std::quick_exit(7);
    }
    if (how == "fork_outside") library_Exit(7);
    std::exit(7);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno == EINTR) continue;
    krv_Print("run end bench: waitpid failed");
    return;
  }
  const std::string ended = WIFEXITED(status)     ? "status " + std::to_string(WEXITSTATUS(status))
                            : WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                                  : "an unknown way";
  krv_Print("run end bench: the child ended with " + ended);
}

class RunEndBench : public KrvBase, public KrvSimEventHandler {
 public:
  // Made in krv_Main, in vvp, after the module's exit handlers: a child's
  // exit that ran the exit handlers or static destructors would print here.
  RunEndBench() : made_In(getpid()) {}
  ~RunEndBench() override {
    std::printf("run end bench: the bench destroyed in %s\n", getpid() == made_In ? "vvp" : "a child");
  }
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
    if (forks(exit_At) && exit_At != "fork_main") fork_Child(exit_At);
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

  const pid_t made_In;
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
  if (how == "fork_main") fork_Child(how);
  const std::string folder = argument(argc, argv, "+chdir=");
  if (!folder.empty()) {
    if (chdir(folder.c_str()) == 0)
      krv_Print("run end bench: in the folder " + folder);
    else
      KrvConfig::error("run end bench: no folder " + folder + ": " + std::strerror(errno));
  }
  bool report = false;
  for (int i = 0; i < argc && argv && argv[i]; ++i) report = report || std::strcmp(argv[i], "+cover_report") == 0;
  bench.Init(how, report);
}
