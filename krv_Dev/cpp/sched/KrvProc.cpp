/*
 * Forwards the generic process handle's operations to what stands behind it: a thread process's
 * record, or a krv_Monitor for a callback process. A call on the wrong kind of process does
 * nothing, and so does a call on a thread process without a record; getters then give 0 or false.
 */
#include "KrvProc.h"

#include "KrvProcRecord.h"
#include "KrvSched.h"
#include "krv_Cb.h"
#include "krv_Monitor.h"

KrvProc* KrvProc::get_Current() { return krv_Procs().current; }

// The callback-process operations act only on callback processes.
static krv_Monitor* as_Monitor(KrvProc* p) { return p->is_In_Thread() ? nullptr : static_cast<krv_Monitor*>(p); }

// Only thread processes restart; a monitor handle ignores it.
void KrvProc::restart() {
  if (in_Thread)
    if (KrvProcRecord* r = static_cast<KrvThreadProc*>(this)->get_Record()) r->restart();
}

void KrvProc::set_Skip_Step(uint32_t n) {
  if (krv_Monitor* m = as_Monitor(this)) m->set_Skip_Step(n);
}

void KrvProc::set_Limit(uint32_t n) {
  if (krv_Monitor* m = as_Monitor(this)) m->set_Limit(n);
}

void KrvProc::reset_Iterations() {
  if (krv_Monitor* m = as_Monitor(this)) m->reset_Iterations();
}

uint32_t KrvProc::get_Iterations() {
  krv_Monitor* m = as_Monitor(this);
  return m ? m->get_Iterations() : 0;
}

void KrvProc::set_Compare(uint32_t mode, uint32_t value) {
  if (krv_Monitor* m = as_Monitor(this)) m->set_Compare(mode, value);
}

void KrvProc::call_Now() {
  if (krv_Monitor* m = as_Monitor(this)) m->call_Now();
}

// 0 for a thread process, or for a monitor without a source callback.
uint32_t KrvProc::get_Value() {
  krv_Monitor* m = as_Monitor(this);
  return m && m->get_Source() ? m->get_Source()->get_Value() : 0;
}

void KrvProc::set_On_Finish(KrvBase* object, KrvFunc function) {
  if (krv_Monitor* m = as_Monitor(this)) m->set_On_Finish(object, function);
}

void KrvThreadProc::stop() {
  if (record) record->stop();
}

void KrvThreadProc::resume() {
  if (record) record->resume_Wait();
}

// False once the handle has no record. Active means the record's handle is the current process.
bool KrvThreadProc::is_Stopped() { return record && record->is_Stopped(); }

bool KrvThreadProc::is_Active() { return record && record->is_Active(); }

void KrvThreadProc::kill() {
  if (record) record->kill();
}
