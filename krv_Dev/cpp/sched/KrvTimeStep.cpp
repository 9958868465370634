#include "KrvTimeStep.h"

#include "KrvConfig.h"
#include "KrvCoreGlobals.h"
#include "KrvPli.h"
#include "KrvSched.h"
#include "KrvSigImpl.h"
#include "krv_Cb.h"
#include "krv_Delay.h"

void read_Sim_Time() {
  krv_Core_Globals& g = krv_Core();
  if (!g.time_Low || !g.time_High) return;
  PLI_INT32 high = 0;
  PLI_INT32 low = tf_igetlongtime(&high, g.task_Instance);
  *g.time_Low = static_cast<uint32_t>(low);
  *g.time_High = static_cast<uint32_t>(high);
}

uint64_t get_Sim_Time() {
  const krv_Core_Globals& g = krv_Core();
  return (static_cast<uint64_t>(g.sim_Time[1]) << 32) | g.sim_Time[0];
}

std::string get_Sim_Time_Str() { return std::to_string(get_Sim_Time()); }

void request_Synch() {
  krv_Core_Globals& g = krv_Core();
  if (!g.step_Request_Armed) return;
  g.step_Request_Armed = false;
  ++g.step_Counter;
  read_Sim_Time();
  tf_isynchronize(g.task_Instance);
}

// Fires the source of each signal that changed in this slot, in the order of
// their first change.
static void fire_Changed_Signals() {
  KrvFastList<krv_Cb*>& list = krv_Sched().changed_List;
  int count = list.getSize();
  for (int i = 0; i < count; ++i) list[i]->fire();
  list.clear();
}

void krv_Time_Step() {
  krv_Core_Globals& g = krv_Core();
  if (g.reactivated) krv_Delay::wake_Up();
  fire_Changed_Signals();
  krv_User_Cb::run_Triggered_Cbs();
  krv_Procs().start_New();
  krv_Cb::end_Step();
  krv_Procs().reap();
  // Armed before the writes, so that changes they cause request the next step.
  g.step_Request_Armed = true;
  flush_Hdl_Writes();

  if (g.stop_Requested) krv_Stop_Sim();
  g.reactivated = false;
}
