#include "KrvProcRecord.h"

#include <exception>

#include "KrvErrorBlock.h"
#include "KrvProcContext.h"
#include "KrvProcTable.h"
#include "KrvSched.h"
#include "KrvTimeStep.h"
#include "krv_Cb.h"
#include "krv_Delay.h"
#include "krv_Monitor.h"

namespace {
// Raised in the code of a killed or abandoned process, so that it unwinds:
// its destructors run and its stack or thread comes back. Deliberately not a
// std::exception, so that only catch (...) sees it.
struct krv_Proc_Unwind {};
}  // namespace

KrvProcRecord::KrvProcRecord(KrvThreadProc* h, KrvBase* obj, KrvFunc fn, uint32_t new_Id)
    : handle(h), id(new_Id), object(obj), function(fn) {}

// Only records whose code has ended, or never started, are deleted.
KrvProcRecord::~KrvProcRecord() = default;

static void process_Error(const std::string& name, const std::string& message) {
  krv_Report(KrvMsg::proc, {"the error is :", message, "process name is " + name, "time is " + get_Sim_Time_Str(),
                            "stop simulation"});
}

void KrvProcRecord::resume() {
  // A killed or abandoned record never runs again, whatever wakes it. One
  // killed before it started ends here, in the start phase.
  if (finished || dead) {
    if (!context) krv_Procs().ended(this);
    return;
  }
  // A delay wait is over once its call has come; the queue recycles the call record.
  if (wait_Kind == wait_Delay) delay_Call = nullptr;
  KrvProcTable& t = krv_Procs();
  t.current = handle;
  if (!context) {
    std::string error;
    context = KrvProcContext::create(&KrvProcRecord::body_Entry, this, error);
    if (!context) {
      finished = true;
      release_Waits();
      t.ended(this);
      process_Error(handle->get_Name(), error);
      return;
    }
    t.context_Created(this);
  }
  switch_In();
}

void KrvProcRecord::switch_In() {
  KrvProcTable& t = krv_Procs();
  KrvProcRecord* outer = t.running;
  t.running = this;
  context->enter();
  t.running = outer;
  if (context->is_Done()) {
    delete context;
    context = nullptr;
    t.context_Freed(this);
    t.ended(this);
  }
}

void KrvProcRecord::unwind() {
  dead = true;
  if (!context || swallowed) return;
  KrvProcTable& t = krv_Procs();
  KrvProc* saved = t.current;
  // A restarted handle already belongs to its new record.
  t.current = handle->get_Record() == this ? handle : nullptr;
  switch_In();
  t.current = saved;
}

void KrvProcRecord::body_Entry(void* record) { static_cast<KrvProcRecord*>(record)->run_Body(); }

void KrvProcRecord::run_Body() {
  krv_Procs().current = handle;
  bool unwound = false;
  try {
    krv_Call(object, function);
  } catch (const krv_Proc_Unwind&) {
    unwound = true;
  } catch (const std::exception& e) {
    process_Error(handle->get_Name(), std::string("the process ended by an exception: ") + e.what());
  } catch (...) {
    process_Error(handle->get_Name(), "the process ended by an exception");
  }
  if (unwind_Raised && !unwound)
    process_Error(handle->get_Name(),
                  "the process caught the unwind of its kill or restart and returned; "
                  "a catch (...) in a process must rethrow");
  if (dead) return;  // ended at its kill or restart
  finished = true;
  release_Waits();
}

void KrvProcRecord::yield() {
  if (dead) {
    // A wait in a destructor while the process unwinds does nothing.
    if (std::uncaught_exceptions() > 0) return;
    raise_Unwind();
  }
  krv_Procs().current = nullptr;
  context->leave();
  if (dead) raise_Unwind();
}

void KrvProcRecord::raise_Unwind() {
  if (unwind_Raised) {
    swallowed = true;
    process_Error(handle->get_Name(),
                  "the process caught the unwind of its kill or restart and went on; "
                  "a catch (...) in a process must rethrow");
    // Parked for good: nothing enters it again.
    for (;;) context->leave();
  }
  unwind_Raised = true;
  throw krv_Proc_Unwind();
}

void KrvProcRecord::release_Waits() {
  // Every slot's callback process goes, not only the last wait's: a stopped one
  // would stay parked for good, and a pooled one may serve another wait later.
  for (krv_Monitor** m : {&event_Monitor, &edge_Monitor, &value_Monitor}) {
    if (*m) {
      (*m)->set_Skip_Step(100);
      (*m)->kill();
      *m = nullptr;
    }
  }
  if (delay_Call) {
    delay_Call->cancel();
    delay_Call = nullptr;
  }
}

KrvProc* KrvProcRecord::slot_Proc(uint32_t kind) const {
  switch (kind) {
    case wait_Event:
      return event_Monitor;
    case wait_Edge:
      return edge_Monitor;
    case wait_Value:
      return value_Monitor;
    default:
      return krv_Procs().heartbeat;
  }
}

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

bool KrvProcRecord::is_Active() const { return krv_Procs().current == handle; }

bool KrvProcRecord::in_Own_Code() const { return krv_Procs().running == this; }

void KrvProcRecord::stop() {
  stopped = true;
  if (wait_Kind != wait_Delay) {
    if (krv_Monitor* m = slot_Monitor(wait_Kind)) m->stop();
  } else if (delay_Call) {
    delay_Call->cancel();
    delay_Call = nullptr;
  }
  if (is_Active() && in_Own_Code()) yield();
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

void KrvProcRecord::kill() {
  if (dead || finished) return;
  dead = true;
  // Its pending wait must not keep firing for a record that will never run.
  release_Waits();
  if (in_Own_Code()) raise_Unwind();
  if (context) krv_Procs().to_Unwind(this, false);
}

void KrvProcRecord::restart() {
  // Its waits must not fire again before they are finished.
  release_Waits();
  KrvProcTable& t = krv_Procs();
  t.create(object, function, handle->get_Name(), handle);
  dead = true;
  t.to_Unwind(this, true);
  if (in_Own_Code()) raise_Unwind();
}

void KrvProcRecord::stop_Previous_Wait(uint32_t next_Kind) {
  if (wait_Kind == next_Kind) return;
  if (KrvProc* p = slot_Proc(wait_Kind)) p->stop();
  wait_Kind = next_Kind;
}

template <class Create>
void KrvProcRecord::arm_Slot(uint32_t kind, bool same_As_Slot, uint32_t count, Create create) {
  krv_Monitor*& m = slot_Monitor(kind);
  bool created = false;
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
  if (d == 0) return;
  stop_Previous_Wait(wait_Delay);
  delay = d;
  delay_Call = krv_Delay::wait(d, this, static_cast<KrvFunc>(&KrvProcRecord::resume));
  yield();
}
