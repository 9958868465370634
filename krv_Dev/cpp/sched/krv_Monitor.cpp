/*
 * Manages the life of pooled callback processes. init parks a monitor on the scheduler's parked
 * list with a link request pending. stop, resume and kill only record a request in pending_List.
 * end_Step then moves each monitor between the parked list and its source's wait list, keeping the
 * source's waiter count, or finishes it back into the pool. Compare changes are staged the same
 * way and applied after those requests.
 */
#include "krv_Monitor.h"

#include <string>

#include "KrvConfig.h"
#include "KrvCoreGlobals.h"
#include "KrvErrorBlock.h"
#include "KrvEvent.h"
#include "KrvSched.h"
#include "KrvTimeStep.h"
#include "KrvUtil.h"
#include "krv_Cb.h"

// Every field is reset because monitors come back from monitor_Pool after finish. A value wait
// keeps its mode in compare_Mode and has edge 0.
void krv_Monitor::init(krv_Cb* src, krv_Monitor* head, bool is_Value, uint32_t edge_Or_Mode, uint32_t value,
                       KrvBase* obj, KrvFunc fn, const std::string& monitor_Name) {
  next = prev = nullptr;
  iterations = 0;
  parked = true;
  pending = pending_None;
  queued = false;
  compare_Queued = false;
  start_Time = get_Sim_Time();
  finish_Object = nullptr;
  finish_Function = nullptr;
  limit = 0xFFFFFFFF;
  skip_Step = 1;
  countdown = 1;
  user_Data = 0;
  source = src;
  list_Head = head;
  value_Wait = is_Value;
  edge = is_Value ? 0 : edge_Or_Mode;
  compare_Mode = is_Value ? edge_Or_Mode : 0;
  compare_Value = value;
  object = obj;
  function = fn;
  name = monitor_Name;
  push_Front_Of(krv_Sched().parked_Head);
  resume();
}

// Inserts right after the head, which never fires itself.
void krv_Monitor::push_Front_Of(krv_Monitor* head) {
  next = head->next;
  prev = head;
  if (head->next) head->next->prev = this;
  head->next = this;
}

// On a monitor in no list, both links are null and nothing changes.
void krv_Monitor::unlink() {
  if (prev) prev->next = next;
  if (next) next->prev = prev;
  next = prev = nullptr;
}

// The latest request overwrites the earlier one, but the monitor enters pending_List only once per
// step. For example, on a linked monitor, stop queues a leave, and a later resume sees parked
// still false, sets pending_None, and end_Step does nothing.
void krv_Monitor::queue(uint32_t state) {
  pending = state;
  if (queued) return;
  queued = true;
  krv_Sched().pending_List.pushBack(this);
}

void krv_Monitor::resume() {
  if (parked)
    queue(pending_Link);
  else
    pending = pending_None;
}

void krv_Monitor::stop() {
  if (!parked)
    queue(pending_Leave);
  else
    pending = pending_None;
}

void krv_Monitor::kill() { queue(pending_Finish); }

// While a request is queued, the answer follows that request, so only a pending link counts as
// active.
bool krv_Monitor::is_Active() {
  if (queued) return pending == pending_Link;
  return !parked;
}

// The new compare is staged, so test_Value keeps using the old one until end_Step.
void krv_Monitor::set_Compare(uint32_t mode, uint32_t value) {
  new_Mode = mode;
  new_Value = value;
  if (compare_Queued) return;
  compare_Queued = true;
  krv_Sched().compare_List.pushBack(this);
}

void krv_Monitor::set_Skip_Step(uint32_t n) {
  if (n != skip_Step && n == 0) {
    krv_Report(KrvMsg::skip_Step, {"skipStep should be great then 0. making stop simulation"});
  }
  skip_Step = n;
  countdown = n;
}

void krv_Monitor::set_On_Finish(KrvBase* obj, KrvFunc fn) {
  finish_Object = obj;
  finish_Function = fn;
}

// compare_Value is the left operand. With compare_Value 5, x 3 and krv_GT, the result is true. An
// unknown mode gives false.
bool krv_Monitor::test_Value(uint32_t x) const {
  uint32_t v = compare_Value;
  switch (compare_Mode) {
    case krv_Equ:
      return v == x;
    case krv_NEqu:
      return v != x;
    case krv_GT:
      return v > x;
    case krv_GTEqu:
      return v >= x;
    case krv_LT:
      return v < x;
    case krv_LTEqu:
      return v <= x;
    default:
      return false;
  }
}

void krv_Monitor::fire() {
  // With skip_Step 3, countdown goes 3, 2, 1, 0, and only the third firing calls the target before
  // the countdown is reset to 3.
  if (--countdown != 0) return;
  // These are set before the call so that report_Current_Proc and the current-process lookup can
  // see this monitor.
  krv_Sched().last_Fired = this;
  krv_Procs().current = this;
  countdown = skip_Step;
  ++iterations;
  krv_Call(object, function);
  // After the limit-th call, the finish is queued and takes effect at end_Step.
  if (iterations >= limit) kill();
}

// Calls the target without touching countdown, iterations or limit.
void krv_Monitor::call_Now() {
  krv_Sched().last_Fired = this;
  krv_Procs().current = this;
  krv_Call(object, function);
}

void krv_Monitor::link() {
  unlink();
  parked = false;
  pending = pending_None;
  queued = false;
  push_Front_Of(list_Head);
  // The first waiter enables the source.
  source->add_Waiter();
}

void krv_Monitor::leave() {
  unlink();
  pending = pending_None;
  parked = true;
  push_Front_Of(krv_Sched().parked_Head);
  queued = false;
  source->remove_Waiter();
}

void krv_Monitor::finish() {
  bool was_Linked = !parked;
  unlink();
  parked = true;
  pending = pending_None;
  // A parked monitor was never counted, so only a linked one lowers the waiter count.
  if (was_Linked) source->remove_Waiter();
  krv_Call(finish_Object, finish_Function);
  // After the finish callback, the monitor goes to the pool, and its next init resets it.
  krv_Sched().monitor_Pool.put(this);
}

void krv_Monitor::end_Step() {
  krv_Sched_Globals& s = krv_Sched();
  for (int i = 0; i < s.pending_List.getSize(); ++i) {
    krv_Monitor* m = s.pending_List[i];
    // This is cleared before applying, so a request made from a finish callback is queued again.
    m->queued = false;
    switch (m->pending) {
      case pending_Finish:
        m->finish();
        break;
      case pending_Leave:
        m->leave();
        break;
      case pending_Link:
        m->link();
        break;
      default:
        break;
    }
  }
  s.pending_List.clear();
  for (int i = 0; i < s.compare_List.getSize(); ++i) {
    krv_Monitor* m = s.compare_List[i];
    m->compare_Mode = m->new_Mode;
    m->compare_Value = m->new_Value;
    m->compare_Queued = false;
  }
  s.compare_List.clear();
}

static void report_Line(const std::string& text) { krv_Print(text); }

void krv_Monitor::report_Current_Proc() {
  const std::string indent(11, ' ');
  const krv_Core_Globals& g = krv_Core();
  const std::string request = g.stop_Mode ? "stop" : "finish";
  krv_Monitor* m = krv_Sched().last_Fired;
  report_Line("");
  // If no callback has fired yet, only the request and the time are reported.
  if (!m) {
    report_Line(indent + "          call " + request + " from Quorbel");
    report_Line(indent + "          -------------------------------------           ");
    report_Line(indent + "          time is " + get_Sim_Time_Str());
    return;
  }
  if (g.stop_Requested) report_Line(indent + "      current process call " + request);
  report_Line(indent + "      ---------------------------           ");
  report_Line(indent + "      current proccess reporting            ");
  report_Line(indent + "      --------------------------            ");
  report_Line(indent + "process id        : " + m->name);
  if (m->value_Wait) {
    report_Line(indent + "process type  : " + krv_Compare_Name(m->compare_Mode));
    report_Line(indent + "value for event is: " + std::to_string(m->compare_Value));
  } else {
    report_Line(indent + "process type\t\t: " + krv_Edge_Name(m->edge));
  }
  report_Line(indent + "iteration counter : " + std::to_string(m->iterations));
  report_Line(indent + "start time        : " + std::to_string(m->start_Time));
  report_Line(indent + "now time          : " + get_Sim_Time_Str());
  report_Line(indent + "step              : " + std::to_string(m->skip_Step));
  report_Line(indent + "monitor name       : " + (m->source ? m->source->get_Name() : std::string()));
  std::string date = get_Date_Str();
  // The trailing newline of the date text is dropped so the report line ends cleanly.
  if (!date.empty() && date.back() == '\n') date.pop_back();
  report_Line(indent + "date is " + date);
}
