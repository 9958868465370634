/*
 * Creates and tears down the single kernel held in the core globals, reads its options section on
 * construction and applies it to the settings, and drives the end of a run. The end path
 * checkpoints coverage, prints the stop line to stdout and the log, then reports a caught signal
 * once. The kernel registers its own deletion with the core's resets, so a core reset deletes it
 * and clears the pointer, and krv_Create_Kernel can then build a fresh one. A failed options read
 * leaves the core stopping and no registry made.
 */
#include "KrvKernel.h"

#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>

#include "KrvBitVec.h"
#include "KrvConfig.h"
#include "KrvCoreGlobals.h"
#include "KrvCoverGlobals.h"
#include "KrvErrorBlock.h"
#include "KrvRegistry.h"
#include "KrvSimTime.h"

KrvKernel* krv_Kernel() { return krv_Core().kernel; }

// A second call keeps the existing kernel.
void krv_Create_Kernel() {
  krv_Core_Globals& g = krv_Core();
  if (g.kernel) return;
  g.kernel = new KrvKernel();
}

namespace {
// Clearing the pointer lets krv_Create_Kernel build a new kernel after a core reset.
void delete_Kernel() {
  delete krv_Core().kernel;
  krv_Core().kernel = nullptr;
}
}  // namespace

KrvKernel::KrvKernel() {
  krv_Register_Reset(KrvLayer::kernel, &delete_Kernel);
  // The global pointer is set before the options are read, so that the stop
  // path can see the kernel's state.
  krv_Core().kernel = this;
  // On a failed read the constructor returns before set_Ok, the bit-vector start and the registry,
  // so ok stays false and set_Failed's stop flags stay set.
  if (!read_Config()) {
    krv_Report(KrvMsg::options_File, {"problem with the configuration file must stop simulation"});
    return;
  }
  set_Ok();
  krv_Bit_Vec_Refs.start();
  krv_Core().registry = new KrvRegistry();
}

bool KrvKernel::read_Config() {
  KrvConfig::get_Log_Path();
  if (!config_Section.read_File()) {
    set_Failed();
    return false;
  }
  // The log is emptied unless append_Log is true, and the banner is printed after that, so it
  // lands in the fresh log.
  if (!append_Log.get_Bool()) KrvConfig::empty_Log();
  KrvConfig::print_Banner();
  apply_Options();
  set_Ok();
  return true;
}

void KrvKernel::apply_Options() {
  // "random_Seed" selects mode 1, and "user_Seed" selects mode 2 with seed_Value. Any other text,
  // such as the default "default_Seed", leaves the seed as it is. The error action is 0 when
  // internal_Error_Stop is true and 1 otherwise.
  const std::string type = seed_Type.get_String();
  if (type == "random_Seed")
    KrvConfig::set_Seed(1, 1);
  else if (type == "user_Seed")
    KrvConfig::set_Seed(2, static_cast<unsigned>(seed_Value.get_Int()));
  KrvConfig::set_Underscore(use_UnderScore.get_Bool(), static_cast<unsigned>(underscore_Index.get_Int()));
  KrvConfig::set_Error_Action(internal_Error_Stop.get_Bool() ? 0 : 1);
}

// Sets both stop flags, while set_Ok clears only stop_Requested, so stop_Mode stays set once set.
void KrvKernel::set_Failed() {
  ok = false;
  krv_Core().stop_Requested = true;
  krv_Core().stop_Mode = true;
}

void KrvKernel::set_Ok() {
  ok = true;
  krv_Core().stop_Requested = false;
}

void KrvKernel::checkpoint_Coverage() { krv_Cover_Checkpoint(); }

namespace {
// Names the three listed signals; any other is given by its number, such as "signal 10".
std::string signal_Name(int signal) {
  switch (signal) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    default:
      return "signal " + std::to_string(signal);
  }
}
}  // namespace

void KrvKernel::report_Interrupt() {
  const int signal = krv_Interrupt_Signal();
  // Both the finish path and end_Simulation call this; the flag limits the report to one per
  // kernel.
  if (!signal || interrupt_Reported) return;
  interrupt_Reported = true;
  read_Sim_Time();
  krv_Report(KrvMsg::interrupted, {"Error ***: run interrupted by " + signal_Name(signal) +
                                   " at simulation time " + get_Sim_Time_Str()});
}

// After the report the run goes through the normal end path, so coverage is still checkpointed and
// the stop line printed.
void KrvKernel::report_Bench_Exit(const std::string& call) {
  read_Sim_Time();
  krv_Report(KrvMsg::interrupted, {"Error ***: " + call + " called at simulation time " + get_Sim_Time_Str() +
                                   " ended the run before its end"});
  end_Simulation();
}

void KrvKernel::end_Simulation() {
  checkpoint_Coverage();
  // The stored time is that of the last step; the end line needs the time now.
  read_Sim_Time();
  // snprintf cuts a time string too long for the 128 bytes rather than writing past them.
  char line[128];
  std::snprintf(line, sizeof line, "\nStop simulation at simulation time %s\n", get_Sim_Time_Str().c_str());
  std::fputs(line, stdout);
  std::fflush(stdout);
  if (FILE* log = KrvConfig::get_Log_File_Handle()) {
    std::fputs(line, log);
    KrvConfig::check_Log();
  }
  // A signal that came while the coverage was saved.
  report_Interrupt();
}

// Calls each handler registered for this code, in list order, skipping null handlers.
void notify_Sim_Event(unsigned code) {
  for (auto& [handler, handler_Code] : krv_Core().event_Handlers)
    if (handler_Code == code && handler) handler->on_Sim_Event(code);
}

// Returns 0 without a report while a fatal exit is under way. A null call is named "exit", and
// without a kernel the message goes straight to stdout.
PLI_INT32 krv_Bench_Exit(const char* call) {
  if (krv_Fatal_Exiting()) return 0;
  const std::string name = call ? call : "exit";
  if (KrvKernel* k = krv_Kernel())
    k->report_Bench_Exit(name);
  else
    std::printf("Error ***: %s called ended the run before its end\n", name.c_str());
  return 1;
}

void krv_Flush_Output(void) {
  std::cout.flush();
  std::cerr.flush();
  std::clog.flush();
  KrvConfig::check_Log();
  // The C++ streams and the log check come first; fflush(nullptr) then flushes every C output
  // stream.
  std::fflush(nullptr);
}
