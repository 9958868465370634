// The scheduler's global state, in one place: processes, callback processes,
// event-source lists and the delay queue. Created at first use, never freed
// (a parked process thread may still refer to it at exit).
#ifndef KRV_SCHED_H
#define KRV_SCHED_H

#include <cstdint>

#include "KrvBase.h"
#include "KrvFastList.h"
#include "krv_Delay.h"

class KrvBinarySem;
class KrvProcRecord;
class KrvSigImpl;
class krv_Cb;
class krv_Monitor;
class krv_Start_Proc_Cb;
class krv_User_Cb;

// Owner of the inert heartbeat callback.
class krv_Heartbeat_Owner : public KrvBase {
 public:
  void beat() {}
};

struct krv_Sched_Globals {
  KrvProc* current = nullptr;          // the process running now
  krv_Monitor* last_Fired = nullptr;   // for the stop report
  KrvBinarySem* handover = nullptr;    // created at the first process creation
  uint32_t id_Counter = 0;
  KrvFastList<KrvProcRecord*> start_List;
  KrvFastList<KrvProcRecord*> kill_List;
  KrvFastList<KrvProcRecord*> ended_List;
  krv_Heartbeat_Owner heartbeat_Owner;
  KrvProc* heartbeat = nullptr;

  KrvObjPool<krv_Monitor> monitor_Pool;
  KrvObjPool<krv_Start_Proc_Cb> start_Proc_Pool;
  KrvFastList<krv_Monitor*> pending_List;
  KrvFastList<krv_Monitor*> compare_List;
  krv_Monitor* parked_Head = nullptr;
  KrvFastList<krv_User_Cb*> triggered_List;
  KrvFastList<krv_Cb*> changed_List;
  KrvFastList<KrvSigImpl*> drive_List;  // records written in this step, each once

  krv_Delay_State delays;
};

krv_Sched_Globals& krv_Sched();
// A fresh scheduler for the next run of a test suite; the old state is left
// as it is, since parked threads may still hold parts of it.
void krv_Sched_Reset();

#endif
