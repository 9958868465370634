#include "KrvSched.h"

#include <vector>

#include "krv_Cb.h"
#include "krv_Monitor.h"

static krv_Sched_Globals* make_Sched() {
  auto* g = new krv_Sched_Globals();
  g->parked_Head = new krv_Monitor();
  return g;
}

static krv_Sched_Globals*& sched_Ptr() {
  static krv_Sched_Globals* globals = make_Sched();
  return globals;
}

krv_Sched_Globals& krv_Sched() { return *sched_Ptr(); }

void krv_Sched_Reset() {
  // Kept reachable: threads parked in an earlier run still refer to it.
  static auto* retired = new std::vector<krv_Sched_Globals*>();
  retired->push_back(sched_Ptr());
  sched_Ptr() = make_Sched();
}
