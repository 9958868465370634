#include "KrvSched.h"

#include <vector>

#include "KrvCoreGlobals.h"
#include "KrvSig.h"
#include "krv_Cb.h"
#include "krv_Clk.h"
#include "krv_Monitor.h"

static krv_Sched_Globals* make_Sched() {
  auto* g = new krv_Sched_Globals();
  g->parked_Head = new krv_Monitor();
  return g;
}

// Zero before any constructor runs, so usable from static initialisers.
krv_Sched_Globals* krv_Sched_Now = nullptr;

// Processes still waiting unwind while everything their destructors may use exists.
static void unwind_Processes() { krv_Procs().unwind_All(); }

krv_Sched_Globals& krv_Sched_Make() {
  if (!krv_Sched_Now) krv_Sched_Now = make_Sched();
  krv_Register_Reset(KrvLayer::processes, &unwind_Processes);
  krv_Register_Reset(KrvLayer::sched, &krv_Sched_Reset);
  return *krv_Sched_Now;
}

const char* krv_Step_Phase_Name(KrvStepPhase phase) {
  static const char* const names[] = {"idle",           "wake_Delays",     "fire_Changes",
                                      "fire_Triggered", "start_Processes", "end_Waits",
                                      "reap_Processes", "write_Hdl",       "stop"};
  const auto i = static_cast<size_t>(phase);
  return i < sizeof(names) / sizeof(names[0]) ? names[i] : "";
}

krv_Sched_Globals::~krv_Sched_Globals() {
  // Event sources that outlive the simulation (a bench's own events) still
  // head lists of these callback processes: they leave those lists first.
  monitor_Pool.for_Each([](krv_Monitor& m) { m.unlink(); });
  delete parked_Head;
  for (krv_Clk* clock : clocks) delete clock;
    // Each made by a clock as exactly a KrvSig.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdelete-non-virtual-dtor"
  for (KrvSig* signal : clock_Signals) delete signal;
#pragma GCC diagnostic pop
}

void krv_Sched_Reset() {
  krv_Sched_Globals* old = krv_Sched_Now;
  krv_Sched_Now = make_Sched();
  if (!old) return;
  // A process that swallowed its unwind is still parked on its stack and
  // refers to this state: then it is kept, reachable, for good. Otherwise
  // the previous simulation's state goes whole, so a suite of many
  // simulations keeps its memory flat.
  if (old->procs.live_Processes() == 0 && old->procs.stuck_Processes() == 0) {
    delete old;
    return;
  }
  static auto* retired = new std::vector<krv_Sched_Globals*>();
  retired->push_back(old);
}
