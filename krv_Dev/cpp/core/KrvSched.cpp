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

void krv_Sched_Reset() {
  // Kept reachable: threads parked in an earlier run still refer to it.
  static auto* retired = new std::vector<krv_Sched_Globals*>();
  retired->push_back(&krv_Sched());
  krv_Sched_Now = make_Sched();
}
