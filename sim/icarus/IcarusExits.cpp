// How the process ends once the bench module is loaded. Bench code that calls
// exit or quick_exit while the simulation runs (in krv_Main, a process, a
// callback or an end-of-run handler) would end vvp with the status it gave,
// 0 as often as not, before the bench's end checks, its coverage save and the
// end of its log: the run must fail and say so. From the end of compile to
// the run's end, such a call has the framework report it and save what it
// can, every stream flushed, and ends the process with status 1.
//
// exit is caught before it runs anything: a bench module is linked with
// --wrap=exit (cmake/KrvBench.cmake), so the module's own calls come here
// while the bench's objects still stand (exit destroys the static objects
// made after a handler of its own was registered, the bench among them).
// quick_exit destroys nothing: a handler of its own is enough. An exit from
// code outside the module is caught by a handler of exit, with the line
// alone; _Exit cannot be caught, and such a run leaves no krv.end.
//
// After the run's end, the handler of exit writes krv.end with the status vvp
// really exits with: a design's $fatal sets it after the bench's end.
//
// All of this is for vvp, the process that loaded the module. A child that
// bench code forks shares vvp's stdio buffers, handlers and the log's file
// offset: were its exit to end the run, it would write the exit line and a
// Stop line into vvp's console and log and save coverage, while vvp's run
// goes on. In a child, exit and quick_exit do nothing of the run's, and it
// ends with the status it gave. Before each fork the text waiting in buffers
// (C and C++ streams, the log's stream) is written out, so a child inherits
// none of it to write again; a child's exit writes out what the child wrote
// and ends by _exit, so that the static objects and exit handlers of vvp, the
// bench and the framework do not run in the copy (their destructors write
// into the shared log and files). A child's quick_exit writes nothing out, as
// ever. A child's exit from code outside the module runs the exit handlers
// registered after this module's start-up before ours ends it the same way.
#include <dlfcn.h>
#include <pthread.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "IcarusState.h"

extern "C" [[noreturn]] void __real_exit(int status);

namespace {

// cut: a bench's exit was caught; the process ends without a record.
enum Phase : int { loaded, running, ended, cut };
std::atomic<int> phase{loaded};
uint64_t end_Ticks = 0;  // the simulation time of the run's end
pid_t loader_Pid = 0;    // vvp, the process that loaded the module, once known

// A process that bench code forked (or its children), not vvp.
bool in_Child() { return loader_Pid != 0 && getpid() != loader_Pid; }

// A child ends with its own status: what it wrote goes out, nothing else runs.
[[noreturn]] void end_Child(int status) {
  krv_Flush_Output();
  _exit(status);
}

void before_Fork() { krv_Flush_Output(); }

// The run was under way and is now cut: true once, for the first call.
bool cut_Run() {
  int expected = running;
  return phase.compare_exchange_strong(expected, cut);
}

[[noreturn]] void end_Failed() {
  std::cout.flush();
  std::fflush(nullptr);
  _exit(1);
}

// Either call, on whichever thread made it.
void bench_Exit(const std::string& call) {
  if (in_Child() || krv_Fatal_Exiting() || !cut_Run()) return;
  // 0: the framework's own fatal stop, which has said why already.
  if (krv_Bench_Exit(call.c_str())) end_Failed();
}

void on_Exit(int status, void*) {
  if (in_Child()) end_Child(status);
  if (phase.load() == ended) {
    krv_icarus::write_Run_Record(status, end_Ticks);
    return;
  }
  if (krv_Fatal_Exiting() || !cut_Run()) return;
  std::printf("Error ***: exit(%d) called outside the bench module ended the run before its end\n", status);
  end_Failed();
}

void on_Quick_Exit() { bench_Exit("quick_exit"); }

}  // namespace

extern "C" [[noreturn]] void __wrap_exit(int status) {
  if (in_Child()) end_Child(status);
  bench_Exit("exit(" + std::to_string(status) + ")");
  __real_exit(status);
}

namespace krv_icarus {

void install_Exit_Handlers() {
  // vvp may close its modules before it exits: the handlers stay, so this
  // module must stay loaded.
  Dl_info self{};
  if (dladdr(reinterpret_cast<void*>(&on_Exit), &self) && self.dli_fname)
    dlopen(self.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
  loader_Pid = getpid();
  on_exit(on_Exit, nullptr);
  at_quick_exit(on_Quick_Exit);
  pthread_atfork(before_Fork, nullptr, nullptr);
}

void mark_Run_Started() {
  int expected = loaded;
  phase.compare_exchange_strong(expected, running);
}

void mark_Run_Ended() {
  s_vpi_time now{vpiSimTime, 0, 0, 0};
  vpi_get_time(nullptr, &now);
  end_Ticks = time_Of(now);
  int now_Phase = phase.load();
  while (now_Phase != cut && !phase.compare_exchange_weak(now_Phase, ended)) {
  }
}

}  // namespace krv_icarus
