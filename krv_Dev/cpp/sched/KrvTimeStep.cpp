#include "KrvTimeStep.h"

#include "KrvConfig.h"
#include "KrvCoreGlobals.h"
#include "KrvPli.h"
#include "KrvSched.h"
#include "KrvSigImpl.h"
#include "krv_Cb.h"
#include "krv_Delay.h"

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
  krv_Core().quiet_Slot = false;
  KrvFastList<krv_Cb*>& list = krv_Sched().changed_List;
  int count = list.getSize();
  for (int i = 0; i < count; ++i) list[i]->fire();
  list.clear();
}

bool step_Has_Work() {
  const krv_Sched_Globals& s = krv_Sched();
  return s.procs.has_New() || s.drive_List.getSize() || s.triggered_List.getSize() || s.pending_List.getSize() ||
         s.compare_List.getSize();
}

static uint64_t now_Ticks() {
  PLI_INT32 high = 0;
  const PLI_INT32 low = tf_getlongsimtime(&high);
  return (static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32) | static_cast<uint32_t>(low);
}

static uint64_t units_Of(const s_vc_record& record) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(record.vc_hightime)) << 32) |
         static_cast<uint32_t>(record.vc_lowtime);
}

void queue_Quiet_Change(const s_vc_record& record) {
  krv_Core_Globals& g = krv_Core();
  if (g.quiet_Slot) return;
  g.quiet_Slot = true;
  g.quiet_Units = units_Of(record);
  g.quiet_Ticks = now_Ticks();
}

// A slot without a step ends when time moves on: a step of our own is the only
// other end a slot has, and it fires the queued changes itself.
void end_Quiet_Slot(const s_vc_record* record) {
  krv_Core_Globals& g = krv_Core();
  if (!g.quiet_Slot) return;
  // Another unit is another slot for sure; within a unit the ticks tell.
  if ((!record || units_Of(*record) == g.quiet_Units) && now_Ticks() == g.quiet_Ticks) return;
  fire_Changed_Signals();
}

void krv_Time_Step() {
  krv_Core_Globals& g = krv_Core();
  KrvStepPhase& phase = krv_Sched().phase;
  phase = KrvStepPhase::wake_Delays;
  if (g.reactivated) krv_Delay::wake_Up();
  phase = KrvStepPhase::fire_Changes;
  fire_Changed_Signals();
  phase = KrvStepPhase::fire_Triggered;
  krv_User_Cb::run_Triggered_Cbs();
  phase = KrvStepPhase::start_Processes;
  krv_Procs().start_New();
  phase = KrvStepPhase::end_Waits;
  krv_Cb::end_Step();
  phase = KrvStepPhase::reap_Processes;
  krv_Procs().reap();
  // Armed before the writes, so that changes they cause request the next step.
  g.step_Request_Armed = true;
  phase = KrvStepPhase::write_Hdl;
  flush_Hdl_Writes();

  phase = KrvStepPhase::stop;
  if (g.stop_Requested) krv_Stop_Sim();
  g.reactivated = false;
  krv_Sched().phase = KrvStepPhase::idle;
}
