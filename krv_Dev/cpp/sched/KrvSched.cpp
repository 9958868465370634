#include "KrvSched.h"

#include <vector>

#include "krv_Cb.h"
#include "krv_Monitor.h"

static krv_Sched_Globals* make_Sched() {
  auto* g = new krv_Sched_Globals();
  g->parked_Head = new krv_Monitor();
  return g;
}

// Zero before any constructor runs, so usable from static initialisers.
krv_Sched_Globals* krv_Sched_Now = nullptr;

krv_Sched_Globals& krv_Sched_Make() {
  if (!krv_Sched_Now) krv_Sched_Now = make_Sched();
  return *krv_Sched_Now;
}

krv_Sched_Globals::~krv_Sched_Globals() {
  // Event sources that outlive the simulation (a bench's own events) still
  // head lists of these callback processes: they leave those lists first.
  monitor_Pool.for_Each([](krv_Monitor& m) { m.unlink(); });
  delete parked_Head;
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
