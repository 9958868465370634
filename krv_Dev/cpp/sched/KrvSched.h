// The scheduler's global state, in one place: processes, callback processes,
// event-source lists and the delay queue. Created at first use; a reset
// (between the simulations of a test suite) frees it.
#ifndef KRV_SCHED_H
#define KRV_SCHED_H

#include <cstdint>
#include <vector>

#include "KrvBase.h"
#include "KrvFastList.h"
#include "KrvProcTable.h"
#include "krv_Delay.h"

class KrvSig;
class KrvSigImpl;
class krv_Cb;
class krv_Clk;
class krv_Monitor;
class krv_Start_Proc_Cb;
class krv_User_Cb;

// The phases of krv_Time_Step, in their order; idle between steps.
enum class KrvStepPhase : uint8_t {
  idle,
  wake_Delays,      // the delay queue, when the step was reactivated
  fire_Changes,     // the signals changed in the slot
  fire_Triggered,   // the user event sources triggered in the step
  start_Processes,  // processes created in the step
  end_Waits,        // wait changes applied
  reap_Processes,   // finished processes freed
  write_Hdl,        // the drive list written to the design
  stop,             // a stop or finish acted on
};
const char* krv_Step_Phase_Name(KrvStepPhase phase);

struct krv_Sched_Globals {
  krv_Sched_Globals() = default;
  krv_Sched_Globals(const krv_Sched_Globals&) = delete;
  krv_Sched_Globals& operator=(const krv_Sched_Globals&) = delete;
  ~krv_Sched_Globals();

  KrvProcTable procs;
  krv_Monitor* last_Fired = nullptr;  // for the stop report

  KrvObjPool<krv_Monitor> monitor_Pool;
  KrvObjPool<krv_Start_Proc_Cb> start_Proc_Pool;
  KrvFastList<krv_Monitor*> pending_List;
  KrvFastList<krv_Monitor*> compare_List;
  krv_Monitor* parked_Head = nullptr;
  KrvFastList<krv_User_Cb*> triggered_List;
  KrvFastList<krv_Cb*> changed_List;
  KrvFastList<KrvSigImpl*> drive_List;  // records written in this step, each once

  krv_Delay_State delays;

  // Where the step is, for a debugger and the trace.
  KrvStepPhase phase = KrvStepPhase::idle;

  // The clocks that entry lines started and the signals clocks made: their
  // processes use them to the end of the run. Owned here.
  std::vector<krv_Clk*> clocks;
  std::vector<KrvSig*> clock_Signals;
};

// Read on every wake-up, so inline: a pointer set at first use.
extern krv_Sched_Globals* krv_Sched_Now;
krv_Sched_Globals& krv_Sched_Make();
inline krv_Sched_Globals& krv_Sched() {
  krv_Sched_Globals* g = krv_Sched_Now;
  return g ? *g : krv_Sched_Make();
}
// The thread processes' part of it.
inline KrvProcTable& krv_Procs() { return krv_Sched().procs; }
// A fresh scheduler for the next run of a test suite; the old state is freed
// unless a process that swallowed its unwind is still parked on it.
// Registered with the core's resets when the scheduler is first made.
void krv_Sched_Reset();

#endif
