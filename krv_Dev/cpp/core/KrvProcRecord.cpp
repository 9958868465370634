/*
 * Runs each simulated process on its own detached thread, with only one side running at a time.
 * resume hands control to the record's thread, starting that thread on first use, and then blocks
 * on the scheduler's handover semaphore. The process posts that semaphore from yield or at the end
 * of its body, and in yield then blocks on its own semaphore. A process waits on one kind of
 * condition at a time, and each monitor kind keeps a slot that is reused when the same condition
 * is awaited again. stop, kill, restart and on_End pause or tear down the pending wait.
 */
#include "KrvProcRecord.h"

#include <exception>

#include "KrvBinarySem.h"
#include "KrvConfig.h"
#include "KrvSched.h"
#include "KrvTimeStep.h"
#include "krv_Cb.h"
#include "krv_Delay.h"
#include "krv_Monitor.h"

KrvProcRecord::KrvProcRecord(KrvThreadProc* h, KrvBase* obj, KrvFunc fn)
    : own(new KrvBinarySem(true)), handle(h), id(++krv_Sched().id_Counter), object(obj), function(fn) {}

static void process_Error(const std::string& name, const std::string& message) {
  krv_Print("Error ***: at KrvProc object ");
  krv_Print("the error is :");
  krv_Print(message);
  krv_Print("process name is " + name);
  krv_Print("time is " + get_Sim_Time_Str());
  krv_Print("stop simulation");
  KrvConfig::stop_Simulation(false);
}

void KrvProcRecord::resume() {
  // A killed or abandoned record never runs again, whatever wakes it.
  if (finished || dead) return;
  // A delay wait is over once its call has come; the queue recycles the call record.
  if (wait_Kind == wait_Delay) delay_Call = nullptr;
  krv_Sched_Globals& s = krv_Sched();
  s.current = handle;
  // The first resume creates the thread that runs the body; later calls wake a thread parked in
  // yield.
  if (!started) {
    started = true;
    int err = pthread_create(&thread, nullptr, &KrvProcRecord::thread_Body, this);
    // With no thread, nothing would post the handover, so the record ends here and the handover
    // wait is skipped.
    if (err != 0) {
      finished = true;
      on_End();
      process_Error(handle->get_Name(), "could not create the process thread (error " + std::to_string(err) + ")");
      return;
    }
    pthread_detach(thread);
  } else {
    own->post();
  }
  // Blocks until the process yields or its body ends, so the two sides never run at once.
  s.handover->wait();
}

void* KrvProcRecord::thread_Body(void* arg) {
  static_cast<KrvProcRecord*>(arg)->run_Body();
  return nullptr;
}

void KrvProcRecord::run_Body() {
  krv_Sched().current = handle;
  // An exception escaping the thread function would end the whole program; here it is reported and
  // the record ends normally.
  try {
    krv_Call(object, function);
  } catch (const std::exception& e) {
    process_Error(handle->get_Name(), std::string("the process ended by an exception: ") + e.what());
  } catch (...) {
    process_Error(handle->get_Name(), "the process ended by an exception");
  }
  finished = true;
  on_End();
  // Nothing of this record may be touched after the hand-over.
  krv_Sched().handover->post();
}

void KrvProcRecord::yield() {
  krv_Sched_Globals& s = krv_Sched();
  s.current = nullptr;
  KrvBinarySem* handover = s.handover;
  handover->post();
  own->wait();
  // Nothing posts to a dead record, so a killed process stays parked here.
  while (dead) own->wait();
}

// A monitor of the current kind is killed, or a pending delay call is cancelled; the record then
// joins the ended list.
void KrvProcRecord::on_End() {
  if (wait_Kind != wait_Delay) {
    if (krv_Monitor* m = slot_Monitor(wait_Kind)) m->kill();
  } else if (delay_Call) {
    delay_Call->cancel();
    delay_Call = nullptr;
  }
  krv_Sched().ended_List.pushBack(this);
}

// Every kind except event, edge and value, the delay kind included, maps to the scheduler's
// heartbeat.
KrvProc* KrvProcRecord::slot_Proc(uint32_t kind) const {
  switch (kind) {
    case wait_Event: return event_Monitor;
    case wait_Edge: return edge_Monitor;
    case wait_Value: return value_Monitor;
    default: return krv_Sched().heartbeat;
  }
}

// Returns a reference so callers can replace the monitor. Any kind other than event or edge gives
// the value slot, so callers rule out the delay kind first.
krv_Monitor*& KrvProcRecord::slot_Monitor(uint32_t kind) {
  if (kind == wait_Event) return event_Monitor;
  if (kind == wait_Edge) return edge_Monitor;
  return value_Monitor;
}

uint32_t& KrvProcRecord::slot_Skip(uint32_t kind) {
  if (kind == wait_Event) return event_Skip;
  if (kind == wait_Edge) return edge_Skip;
  return value_Skip;
}

bool KrvProcRecord::is_Active() const { return krv_Sched().current == handle; }

// The monitor is only stopped, so resume_Wait can restart it, but a delay call is cancelled
// outright.
void KrvProcRecord::stop() {
  stopped = true;
  if (wait_Kind != wait_Delay) {
    if (krv_Monitor* m = slot_Monitor(wait_Kind)) m->stop();
  } else if (delay_Call) {
    delay_Call->cancel();
    delay_Call = nullptr;
  }
  if (is_Active()) yield();
}

void KrvProcRecord::resume_Wait() {
  if (is_Active() || dead || finished) return;
  if (wait_Kind != wait_Delay) {
    if (krv_Monitor* m = slot_Monitor(wait_Kind)) m->resume();
    return;
  }
  // The full delay again, from now.
  if (delay_Call) delay_Call->cancel();
  delay_Call = krv_Delay::wait(delay, this, static_cast<KrvFunc>(&KrvProcRecord::resume));
}

// The dead check keeps a second kill from running on_End again; a process that kills itself yields
// and stays parked.
void KrvProcRecord::kill() {
  bool current = is_Active();
  if (!dead && !finished) {
    dead = true;
    // Its pending wait must not keep firing for a record that will never run.
    on_End();
  }
  if (current) yield();
}

// The old wait is torn down and its slot emptied before a new process is made for the same object,
// function, name and handle; this record then goes dead onto the kill list.
void KrvProcRecord::restart() {
  if (wait_Kind != wait_Delay) {
    if (krv_Monitor* m = slot_Monitor(wait_Kind)) {
      m->set_Skip_Step(100);
      m->kill();
      slot_Monitor(wait_Kind) = nullptr;
    }
  } else if (delay_Call) {
    delay_Call->cancel();
    delay_Call = nullptr;
  }
  bool current = is_Active();
  krv_Create_Process(object, function, handle->get_Name(), handle);
  dead = true;
  krv_Sched().kill_List.pushBack(this);
  if (current) yield();
}

// Leaving the delay kind stops the heartbeat, as slot_Proc maps it.
void KrvProcRecord::stop_Previous_Wait(uint32_t next_Kind) {
  if (wait_Kind == next_Kind) return;
  if (KrvProc* p = slot_Proc(wait_Kind)) p->stop();
  wait_Kind = next_Kind;
}

// For the same kind, a new monitor is made only when the condition changed. For a new kind, one is
// made when the slot is empty or the condition changed; otherwise the monitor stopped earlier is
// resumed. Example: a repeat wait_Edge_Of with the same source, edge and count only yields.
template <class Create>
void KrvProcRecord::arm_Slot(uint32_t kind, bool same_As_Slot, uint32_t count, Create create) {
  krv_Monitor*& m = slot_Monitor(kind);
  bool created = false;
  // Read before stop_Previous_Wait overwrites wait_Kind.
  bool same_Kind = wait_Kind == kind;
  stop_Previous_Wait(kind);
  if (same_Kind ? !same_As_Slot : (!m || !same_As_Slot)) {
    if (m) m->kill();
    m = create();
    created = true;
  } else if (!same_Kind) {
    m->resume();
  }
  uint32_t& skip = slot_Skip(kind);
  // A null from create leaves the slot empty, and the process still yields.
  if (m && (created || count != skip)) {
    m->set_Skip_Step(count);
    skip = count;
  }
  yield();
}

void KrvProcRecord::wait_Trigger(const KrvEvent& trigger, uint32_t count) {
  bool same = event_Monitor && event == trigger;
  if (!same) event = trigger;
  arm_Slot(wait_Event, same, count, [&]() -> krv_Monitor* {
    krv_Cb* cb = event.get_Cb();
    if (!cb) return nullptr;
    auto target = static_cast<KrvFunc>(&KrvProcRecord::resume);
    return event.is_Edge() ? cb->add_Edge_Wait(event.get_Edge(), this, target, "")
                           : cb->add_Value_Wait(event.get_Compare_Mode(), event.get_Value(), this, target, "");
  });
}

void KrvProcRecord::wait_Edge_Of(krv_Cb* source, uint32_t edge, uint32_t count) {
  bool same = edge_Monitor && edge_Source == source && edge_Code == edge;
  edge_Source = source;
  edge_Code = edge;
  arm_Slot(wait_Edge, same, count, [&]() -> krv_Monitor* {
    return source ? source->add_Edge_Wait(edge, this, static_cast<KrvFunc>(&KrvProcRecord::resume), "") : nullptr;
  });
}

void KrvProcRecord::wait_Value_Of(krv_Cb* source, uint32_t mode, uint32_t value, uint32_t count) {
  bool same = value_Monitor && value_Source == source && value_Mode == mode && value_Compare == value;
  value_Source = source;
  value_Mode = mode;
  value_Compare = value;
  arm_Slot(wait_Value, same, count, [&]() -> krv_Monitor* {
    return source ? source->add_Value_Wait(mode, value, this, static_cast<KrvFunc>(&KrvProcRecord::resume), "")
                  : nullptr;
  });
}

void KrvProcRecord::wait_Delay_Of(uint64_t d) {
  // A zero delay returns at once without yielding.
  if (d == 0) return;
  stop_Previous_Wait(wait_Delay);
  delay = d;
  delay_Call = krv_Delay::wait(d, this, static_cast<KrvFunc>(&KrvProcRecord::resume));
  yield();
}

void start_New_Procs() {
  KrvFastList<KrvProcRecord*>& list = krv_Sched().start_List;
  // getSize is read on each pass, so records added while others run are started too.
  for (int i = 0; i < list.getSize(); ++i) list[i]->resume();
  list.clear();
}
