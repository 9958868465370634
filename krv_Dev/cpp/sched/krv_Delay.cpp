/*
 * Keeps timed callbacks in a map keyed by absolute wake time. Each key holds one pooled entry with
 * a list of pooled calls. wait adds a call. arm points the simulator's single long delay at the
 * earliest entry. wake_Up runs that entry's calls and then re-arms for the next entry.
 */
#include "krv_Delay.h"

#include "KrvCoreGlobals.h"
#include "KrvErrorBlock.h"
#include "KrvPli.h"
#include "KrvSched.h"
#include "KrvTimeStep.h"

krv_Delay_Call* krv_Delay::wait(uint64_t delay, KrvBase* object, KrvFunc function) {
  krv_Delay_State& q = krv_Sched().delays;
  uint64_t now = get_Sim_Time();
  // A wake time past the end of 64-bit time is held at the end.
  uint64_t wake = delay > ~uint64_t(0) - now ? ~uint64_t(0) : now + delay;
  // A missing key makes operator[] insert a null pointer, so a new wake time takes a fresh entry
  // from the pool.
  Entry*& entry = q.entries[wake];
  if (!entry) {
    entry = q.entry_Pool.get();
    entry->wake_Time = wake;
    entry->calls.clear();
  }
  krv_Delay_Call* call = q.call_Pool.get();
  call->object = object;
  call->function = function;
  call->cancelled = false;
  entry->calls.pushBack(call);
  // Only an entry's first call can change what is armed, because later calls share the same wake
  // time.
  if (entry->calls.getSize() == 1) arm(*entry);
  return call;
}

void krv_Delay::arm(const Entry& entry) {
  krv_Delay_State& q = krv_Sched().delays;
  // This arms only an earlier wake time. The delay is relative to now and split into words: a
  // distance of 0x100000005 gives a low word of 5 and a high word of 1.
  if (q.armed_Time <= entry.wake_Time) return;
  uint64_t distance = entry.wake_Time - get_Sim_Time();
  void* instance = krv_Core().task_Instance;
  tf_iclearalldelays(instance);
  tf_isetlongdelay(static_cast<PLI_INT32>(distance & 0xFFFFFFFFu), static_cast<PLI_INT32>(distance >> 32),
                   instance);
  q.armed_Time = entry.wake_Time;
}

void krv_Delay::wake_Up() {
  krv_Delay_State& q = krv_Sched().delays;
  // This is cleared first so that any wait made by a callback, and the re-arm below, can arm.
  q.armed_Time = nothing_Armed;
  if (q.entries.empty()) {
    krv_Report(KrvMsg::delay_No_Item, {"Error at krv_Delay there is a call but not item"});
    return;
  }
  Entry* entry = q.entries.begin()->second;
  // The entry leaves the map before its calls run, so a callback's wait for the current time gets
  // a new entry.
  q.entries.erase(q.entries.begin());
  for (int i = 0; i < entry->calls.getSize(); ++i) {
    krv_Delay_Call* call = entry->calls[i];
    if (!call->cancelled) krv_Call(call->object, call->function);
  }
  // Calls return to the pool only after every call has run, including cancelled ones.
  for (int i = 0; i < entry->calls.getSize(); ++i) q.call_Pool.put(entry->calls[i]);
  entry->calls.clear();
  q.entry_Pool.put(entry);
  if (!q.entries.empty()) arm(*q.entries.begin()->second);
}
