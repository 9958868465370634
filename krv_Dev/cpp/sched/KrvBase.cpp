/*
 * Gives user objects their process API: starting thread processes, periodic processes and
 * monitors, waiting, and controlling whichever process is current. Starts go to the process table
 * or to callback objects. A wait first finds the record of the thread process whose code is
 * running, through waiting_Record or, for a wait made through a handle, waiting_Record_Of. It then
 * hands the wait to that record, which yields. The control calls act on krv_Procs().current and do
 * nothing when no process is current.
 */
#include "KrvBase.h"

#include <exception>

#include "KrvErrorBlock.h"
#include "KrvProcRecord.h"
#include "KrvSched.h"
#include "krv_Cb.h"
#include "krv_Monitor.h"

// A new thread process gets no existing handle, unlike a restart, which passes its own.
KrvThreadProc* KrvBase::StartThread(KrvBase* object, KrvFunc function, const std::string& name) {
  return krv_Procs().create(object, function, name, nullptr);
}

// A period of 0 is reported and gives null. Otherwise a pooled callback object fires at every
// period, and a posedge wait on it runs the function. When that monitor finishes, the callback
// object goes back to the pool.
KrvProc* KrvBase::StartProc(uint64_t period, KrvBase* object, KrvFunc function, const std::string& name) {
  if (period == 0) {
    krv_Report(KrvMsg::start_Proc_At_Zero, {"StartProc at time 0 is prohibited", "Stop Simulation"});
    return nullptr;
  }
  krv_Start_Proc_Cb* source = krv_Sched().start_Proc_Pool.get();
  source->check_At_Every_Delay(static_cast<uint32_t>(period));
  krv_Monitor* m = source->add_Edge_Wait(at_Posedge, object, function, name);
  m->set_On_Finish(source, static_cast<KrvFunc>(&krv_Start_Proc_Cb::release_To_Pool));
  return m;
}

KrvProc* KrvBase::StartMonitor(const KrvEvent& trigger, KrvBase* object, KrvFunc function,
                               const std::string& name) {
  // A trigger with no callback object gives null. An edge trigger becomes an edge wait, and any
  // other trigger a value wait with its compare mode and value.
  krv_Cb* cb = trigger.get_Cb();
  if (!cb) return nullptr;
  if (trigger.is_Edge()) return cb->add_Edge_Wait(trigger.get_Edge(), object, function, name);
  return cb->add_Value_Wait(trigger.get_Compare_Mode(), trigger.get_Value(), object, function, name);
}

KrvProc* KrvBase::StartMonitor(KrvEventHandle& handle, uint32_t edge, KrvBase* object, KrvFunc function,
                               const std::string& name) {
  krv_Cb* cb = handle.GetCb();
  return cb ? cb->add_Edge_Wait(edge, object, function, name) : nullptr;
}

KrvProc* KrvBase::StartMonitor(KrvEventHandle& handle, uint32_t mode, uint32_t value, KrvBase* object,
                               KrvFunc function, const std::string& name) {
  krv_Cb* cb = handle.GetCb();
  return cb ? cb->add_Value_Wait(mode, value, object, function, name) : nullptr;
}

// The record of the running thread process, or null after reporting a wait outside one.
static KrvProcRecord* waiting_Record() {
  // A wait in a destructor while a killed or restarted process unwinds does
  // nothing; any other wait of a dead process raises its unwind again.
  KrvProc* current = krv_Procs().current;
  // A dead running record returns null. With no exception in flight, yield raises its unwind and
  // does not return; during unwinding, nothing happens.
  if (KrvProcRecord* running = krv_Procs().running) {
    if (running->is_Dead()) {
      if (std::uncaught_exceptions() == 0) running->yield();
      return nullptr;
    }
    // The usual case, answered from the record alone: with thousands of
    // processes waiting, the handle is one more cache miss a wake-up.
    if (current == running->get_Handle()) return running;
  }
  // When the running record does not match, a current thread process answers through its own
  // record, which may be null. A current monitor, or no process at all, is a wait outside a
  // thread.
  if (current && current->is_In_Thread()) return static_cast<KrvThreadProc*>(current)->get_Record();
  krv_Report(KrvMsg::wait_Outside_Process, {"Calling wait not in thread contex is prohibited", "Stop Simulation"});
  return nullptr;
}

void KrvBase::wait(const KrvEvent& trigger, uint32_t count) {
  if (KrvProcRecord* r = waiting_Record()) r->wait_Trigger(trigger, count);
}

void KrvBase::wait(KrvEventHandle& handle, uint32_t edge, uint32_t count) {
  if (KrvProcRecord* r = waiting_Record()) r->wait_Edge_Of(handle.GetCb(), edge, count);
}

void KrvBase::wait(KrvEventHandle& handle, uint32_t mode, uint32_t value, uint32_t count) {
  if (KrvProcRecord* r = waiting_Record()) r->wait_Value_Of(handle.GetCb(), mode, value, count);
}

// A delay of 0 returns at once, without yielding, in wait_Delay_Of.
void KrvBase::wait(uint64_t delay) {
  if (KrvProcRecord* r = waiting_Record()) r->wait_Delay_Of(delay);
}

// A handle waits for its own process only, and only while that process runs:
// a wait made through any other handle is a wait outside the waiting thread.
static KrvProcRecord* waiting_Record_Of(const KrvProc* handle) {
  // A null record, already reported, passes through, and so does the record whose handle this is.
  KrvProcRecord* r = waiting_Record();
  if (!r || r->get_Handle() == handle) return r;
  krv_Report(KrvMsg::wait_Foreign_Handle,
             {"Calling wait through the handle of process \"" + handle->get_Name() + "\" from process \"" +
                  r->get_Handle()->get_Name() + "\" is prohibited: a process waits only through its own handle",
              "Stop Simulation"});
  return nullptr;
}

void KrvProc::wait(const KrvEvent& trigger, uint32_t count) {
  if (KrvProcRecord* r = waiting_Record_Of(this)) r->wait_Trigger(trigger, count);
}

void KrvProc::wait(KrvEventHandle& handle, uint32_t edge, uint32_t count) {
  if (KrvProcRecord* r = waiting_Record_Of(this)) r->wait_Edge_Of(handle.GetCb(), edge, count);
}

void KrvProc::wait(KrvEventHandle& handle, uint32_t mode, uint32_t value, uint32_t count) {
  if (KrvProcRecord* r = waiting_Record_Of(this)) r->wait_Value_Of(handle.GetCb(), mode, value, count);
}

void KrvProc::wait(uint64_t delay) {
  if (KrvProcRecord* r = waiting_Record_Of(this)) r->wait_Delay_Of(delay);
}

void KrvBase::StopProc() {
  if (KrvProc* p = krv_Procs().current) p->stop();
}

bool KrvBase::IsProcStopped() {
  KrvProc* p = krv_Procs().current;
  return p ? p->is_Stopped() : false;
}

void KrvBase::ResumeProc() {
  if (KrvProc* p = krv_Procs().current) p->resume();
}

void KrvBase::KillProc() {
  if (KrvProc* p = krv_Procs().current) p->kill();
}

void KrvBase::RestartProc() {
  if (KrvProc* p = krv_Procs().current) p->restart();
}

// Null when the current process is a monitor or there is none; GetCurrentMonitor is the reverse.
KrvProc* KrvBase::GetCurrentThreadProc() {
  KrvProc* p = krv_Procs().current;
  return p && p->is_In_Thread() ? p : nullptr;
}

KrvProc* KrvBase::GetCurrentMonitor() {
  KrvProc* p = krv_Procs().current;
  return p && !p->is_In_Thread() ? p : nullptr;
}

// 0 when no process is current.
uint32_t KrvBase::GetUserData() {
  KrvProc* p = krv_Procs().current;
  return p ? p->get_User_Data() : 0;
}
