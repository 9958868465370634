/*
 * Implements the singleton simulator that answers the PLI routines. Objects are kept in a
 * SimDesign, and every change to a visible value fires that object's value-change callbacks. Task
 * calls are delivered to their veriusertfs routines while current_ and depth_ track the active,
 * possibly nested, delivery. Time moves in slots that end with rounds of due reactivations and
 * queued synchs. A test adds objects and task calls, calls start(), then moves time with advance,
 * advanceTo or clock; a finish requested during a delivery waits for the end of the slot.
 */
#include "SimDouble.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace krv_double {

namespace {
// Caps endSlot's rounds, so routines that keep synchronizing or re-arming at the same time cannot
// loop forever.
constexpr int kMaxRoundsPerSlot = 10000;
}

// Leaves argc at 0 with an argv that holds only its terminating null.
SimDouble::SimDouble() { setArgs({}); }

// A function-local static is built on first use and then shared, so tests call reset() to begin
// clean.
SimDouble& SimDouble::get() {
  static SimDouble instance;
  return instance;
}

void SimDouble::reset() {
  design_.clear();
  tasks_.clear();
  current_ = last_ = nullptr;
  depth_ = 0;
  now_ = 0;
  recording_ = true;
  unit_ = precision_ = -9;
  synchs_.clear();
  armed_.clear();
  armOrder_ = 0;
  stopCount_ = 0;
  finishPending_ = finished_ = false;
  interrupt_ = 0;
  setArgs({});
  kept_.clear();
  calls_.clear();
  errors_.clear();
}

// ------------------------------------------------------------------ design

bool SimDouble::addObject(Kind kind, const std::string& fullName, int width) {
  // Checked before the design sees the object, so no zero-width value is ever built.
  if (width < 1) {
    complain("add " + fullName + ": width must be at least 1");
    return false;
  }
  std::string why;
  if (!design_.add(kind, fullName, width, why)) {
    complain("add: " + why);
    return false;
  }
  return true;
}

bool SimDouble::addModule(const std::string& fullName, const std::string& defName, const std::string& file,
                          int line) {
  // addObject also succeeds for an existing module, so a repeated addModule only overwrites file,
  // line and a non-empty defName; an empty defName keeps the last name component.
  if (!addObject(Kind::Module, fullName, 1)) return false;
  SimObject* m = design_.find(fullName);
  if (!defName.empty()) m->defName = defName;
  m->file = file;
  m->line = line;
  return true;
}

bool SimDouble::addNet(const std::string& fullName, int width) { return addObject(Kind::Net, fullName, width); }
bool SimDouble::addReg(const std::string& fullName, int width) { return addObject(Kind::Reg, fullName, width); }

bool SimDouble::addNet(const std::string& fullName, int msb, int lsb) {
  // Width comes from the range in either direction: [7:0] gives 8, [0:3] gives 4. The range itself
  // is stored once the object exists.
  if (!addNet(fullName, std::abs(msb - lsb) + 1)) return false;
  SimObject* o = design_.find(fullName);
  o->msb = msb;
  o->lsb = lsb;
  return true;
}

bool SimDouble::addReg(const std::string& fullName, int msb, int lsb) {
  if (!addReg(fullName, std::abs(msb - lsb) + 1)) return false;
  SimObject* o = design_.find(fullName);
  o->msb = msb;
  o->lsb = lsb;
  return true;
}

bool SimDouble::addIntegerVar(const std::string& fullName) { return addObject(Kind::Integer, fullName, 32); }
bool SimDouble::addNamedEvent(const std::string& fullName) { return addObject(Kind::Event, fullName, 1); }

// The word count is checked here because only the width passes through addObject; the image is
// attached after the object is accepted.
bool SimDouble::addMemory(const std::string& fullName, int words, int width) {
  if (words < 1) {
    complain("add " + fullName + ": a memory needs at least one word");
    return false;
  }
  if (!addObject(Kind::Memory, fullName, width)) return false;
  design_.find(fullName)->memory = std::make_unique<MemoryImage>(words, width);
  return true;
}

bool SimDouble::addStringParam(const std::string& fullName, const std::string& text) {
  // Parameters carry width 1; paramType tells whether text or number holds the value.
  if (!addObject(Kind::Param, fullName, 1)) return false;
  SimObject* p = design_.find(fullName);
  p->paramType = accStringParam;
  p->text = text;
  return true;
}

bool SimDouble::addIntParam(const std::string& fullName, int value) {
  if (!addObject(Kind::Param, fullName, 1)) return false;
  SimObject* p = design_.find(fullName);
  p->paramType = accIntegerParam;
  p->number = value;
  return true;
}

bool SimDouble::addRealParam(const std::string& fullName, double value) {
  if (!addObject(Kind::Param, fullName, 1)) return false;
  SimObject* p = design_.find(fullName);
  p->paramType = accRealParam;
  p->number = value;
  return true;
}

handle SimDouble::objectHandle(const std::string& fullName) const {
  return SimDesign::toHandle(design_.find(fullName));
}

// ------------------------------------------------------------------ values

SimObject* SimDouble::named(const std::string& name, const char* what) const {
  SimObject* o = design_.find(name);
  if (!o) complain(std::string(what) + ": no object '" + name + "'");
  return o;
}

SimObject* SimDouble::valueObject(const std::string& name, const char* what) const {
  SimObject* o = named(name, what);
  if (o && !o->hasValue()) {
    complain(std::string(what) + ": '" + name + "' holds no value");
    return nullptr;
  }
  return o;
}

// The new value is built at the object's own width. Rejected text leaves the object unchanged. On
// a forced object, assign changes only the underlying value, so no callback fires.
bool SimDouble::setValue(const std::string& name, const std::string& bits) {
  SimObject* o = valueObject(name, "setValue");
  if (!o) return false;
  SimValue v(o->value.width());
  if (!v.setText(bits)) {
    complain("setValue " + name + ": bad bits '" + bits + "'");
    return false;
  }
  assign(*o, v);
  return true;
}

bool SimDouble::setValue(const std::string& name, uint64_t value) {
  SimObject* o = valueObject(name, "setValue");
  if (!o) return false;
  SimValue v(o->value.width());
  v.setU64(value);
  assign(*o, v);
  return true;
}

std::string SimDouble::bits(const std::string& name) const {
  SimObject* o = valueObject(name, "bits");
  // visible() is the forced value while forced, otherwise the underlying value.
  return o ? o->visible().text() : std::string();
}

uint64_t SimDouble::value(const std::string& name) const {
  SimObject* o = valueObject(name, "value");
  return o ? o->visible().low64() : 0;
}

bool SimDouble::toggle(const std::string& name) {
  SimObject* o = valueObject(name, "toggle");
  if (!o) return false;
  // Starts from the underlying value, not the visible one, and flips bit 0: 1 becomes 0, and 0, x
  // or z become 1. Example: "1x0" becomes "1x1".
  SimValue v = o->value;
  v.setBit(0, o->value.bit(0) == acc1 ? acc0 : acc1);
  assign(*o, v);
  return true;
}

bool SimDouble::triggerEvent(const std::string& name) {
  SimObject* o = named(name, "triggerEvent");
  if (!o) return false;
  if (o->kind != Kind::Event) {
    complain("triggerEvent: '" + name + "' is not a named event");
    return false;
  }
  // An event holds no value, so every trigger fires its callbacks with logic 1.
  fire(*o, acc1);
  return true;
}

bool SimDouble::forced(const std::string& name) const {
  SimObject* o = valueObject(name, "forced");
  return o && o->forced;
}

bool SimDouble::setWord(const std::string& memory, int address, const std::string& bits) {
  SimObject* o = named(memory, "setWord");
  if (!o) return false;
  // Checks the kind before dereferencing memory, since only Memory objects get an image.
  if (o->kind != Kind::Memory || address < 0 || address >= o->memory->words()) {
    complain("setWord: no word " + std::to_string(address) + " in memory '" + memory + "'");
    return false;
  }
  SimValue v(o->memory->width());
  if (!v.setText(bits)) {
    complain("setWord " + memory + ": bad bits '" + bits + "'");
    return false;
  }
  o->memory->write(address, v);
  return true;
}

std::string SimDouble::word(const std::string& memory, int address) const {
  SimObject* o = named(memory, "word");
  if (!o) return std::string();
  if (o->kind != Kind::Memory || address < 0 || address >= o->memory->words()) {
    complain("word: no word " + std::to_string(address) + " in memory '" + memory + "'");
    return std::string();
  }
  return o->memory->read(address).text();
}

int SimDouble::vclCount(const std::string& name) const {
  SimObject* o = named(name, "vclCount");
  return o ? static_cast<int>(o->watchers.size()) : 0;
}

// Each callback gets the time split in two: now_ 0x100000005 becomes hightime 1 and lowtime 5.
void SimDouble::fire(SimObject& o, int logic) {
  // A callback may delete itself or others: walk a copy, skip the deleted.
  std::vector<VcEntry> snapshot = o.watchers;
  for (const VcEntry& e : snapshot) {
    if (!o.watching(e)) continue;
    s_vc_record r{};
    r.vc_reason = logic_value_change;
    r.vc_hightime = static_cast<PLI_INT32>(now_ >> 32);
    r.vc_lowtime = static_cast<PLI_INT32>(now_ & 0xffffffffu);
    r.user_data = e.userData;
    r.out_value.logic_value = static_cast<PLI_UBYTE8>(logic);
    e.routine(&r);
  }
}

void SimDouble::changed(SimObject& o, const SimValue& before) {
  // Compares the whole visible value but reports only bit 0. A 4-bit change from 0001 to 0011
  // fires with logic 1.
  if (o.visible() != before) fire(o, o.visible().bit(0));
}

void SimDouble::assign(SimObject& o, const SimValue& v) {
  // The old visible value is captured before the store. While the object is forced, the visible
  // value stays the same, so nothing fires.
  SimValue before = o.visible();
  o.value = v;
  changed(o, before);
}

void SimDouble::force(SimObject& o, const SimValue& v) {
  SimValue before = o.visible();
  o.forcedValue = v;
  o.forced = true;
  changed(o, before);
}

void SimDouble::release(SimObject& o) {
  if (!o.forced) return;
  SimValue before = o.visible();
  // A reg or integer keeps the forced value as its own; a net goes back to its underlying value.
  if (o.kind != Kind::Net) o.value = o.forcedValue;
  o.forced = false;
  changed(o, before);
}

// ------------------------------------------------------------------ task calls

void* SimDouble::addTaskCall(const std::string& task, const std::string& scope, std::vector<std::string> args) {
  s_tfcell* cell = veriusertfs;
  while (cell->type != 0 && !(cell->tfname && task == cell->tfname)) ++cell;
  if (cell->type == 0) {
    complain("addTaskCall: no task '" + task + "' in veriusertfs");
    return nullptr;
  }
  auto t = std::make_unique<TaskCall>();
  t->cell = cell;
  t->scope = scope;
  for (const std::string& name : args) {
    SimObject* o = design_.find(name);
    if (!o) complain("addTaskCall " + task + ": no object '" + name + "'");
    // An unknown argument still occupies its position as null, so args stays aligned with
    // argNames.
    t->args.push_back(o);
  }
  t->argNames = std::move(args);
  // last_ lets tf_setworkarea act on this call even before any delivery.
  last_ = t.get();
  tasks_.push_back(std::move(t));
  return last_;
}

TaskCall* SimDouble::task(void* instance, const char* routine) {
  if (!instance) {
    complain(std::string(routine) + ": null instance");
    return nullptr;
  }
  // The instance is matched against owned calls by address only, never dereferenced first.
  for (const auto& t : tasks_)
    if (t.get() == instance) return t.get();
  complain(std::string(routine) + ": unknown instance");
  return nullptr;
}

void SimDouble::deliver(void* instance, int reason) {
  TaskCall* t = task(instance, "deliver");
  if (!t) return;
  p_tffn routine = reason == reason_checktf  ? t->cell->checktf
                   : reason == reason_calltf ? t->cell->calltf
                                             : t->cell->misctf;
  if (!routine) return;
  // The outer current_ is restored afterwards, so a routine that delivers to another call sees
  // itself as current again. last_ stays on the call delivered to most recently. While depth_ is
  // positive, delivering() is true and finish is deferred.
  TaskCall* outer = current_;
  current_ = last_ = t;
  ++depth_;
  routine(t->cell->data, reason);
  --depth_;
  current_ = outer;
}

void SimDouble::deliverAll(int reason) {
  // Indexes: a delivery may add task calls.
  for (size_t i = 0; i < tasks_.size(); ++i) deliver(tasks_[i].get(), reason);
}

void SimDouble::compile() { deliverAll(reason_checktf); }
void SimDouble::endOfCompile() { deliverAll(reason_endofcompile); }
void SimDouble::callTasks() { deliverAll(reason_calltf); }
void SimDouble::restart() { deliverAll(reason_restart); }
void SimDouble::interactive() { deliverAll(reason_interactive); }

void SimDouble::start() {
  compile();
  endOfCompile();
  callTasks();
  endSlot();
}

void SimDouble::finish() {
  if (finished_) return;
  // Setting finished_ before delivering makes any finish or requestFinish issued by a reason-9
  // routine return at once.
  finished_ = true;
  finishPending_ = false;
  deliverAll(reason_finish);
}

void SimDouble::requestFinish() {
  if (finished_) return;
  // Deferred here; endSlot carries out the pending finish.
  if (delivering()) {
    finishPending_ = true;
    return;
  }
  finish();
}

// ------------------------------------------------------------------ time

void SimDouble::setTimeUnits(int unit, int precision) {
  unit_ = unit;
  precision_ = precision;
}

// armOrder_ breaks ties, so delays due at the same time are reactivated in the order they were
// armed.
void SimDouble::armDelay(TaskCall* t, uint64_t ticks) { armed_.push_back({t, now_ + ticks, armOrder_++}); }

void SimDouble::clearDelays(TaskCall* t) {
  armed_.erase(std::remove_if(armed_.begin(), armed_.end(), [t](const Armed& a) { return a.task == t; }),
               armed_.end());
}

std::vector<uint64_t> SimDouble::armedDelays() const {
  std::vector<uint64_t> due;
  for (const Armed& a : armed_) due.push_back(a.due);
  std::sort(due.begin(), due.end());
  return due;
}

// Delivers reason 10 for every reactivation due by now, earliest (then first
// armed) first; one at a time, since each delivery may clear or arm others.
bool SimDouble::reactivateDue() {
  bool any = false;
  for (;;) {
    auto next = std::min_element(armed_.begin(), armed_.end(), [](const Armed& a, const Armed& b) {
      return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    if (next == armed_.end() || next->due > now_) return any;
    TaskCall* t = next->task;
    // Erased before delivery, because the routine may arm or clear delays and so invalidate the
    // iterator; erasing first also lets it re-arm itself.
    armed_.erase(next);
    deliver(t, reason_reactivate);
    any = true;
  }
}

void SimDouble::endSlot() {
  if (finished_) return;
  for (int round = 0;; ++round) {
    // At the cap, every queued synch and every reactivation due by now is dropped; later delays
    // are kept.
    if (round == kMaxRoundsPerSlot) {
      complain("endSlot: still busy after " + std::to_string(kMaxRoundsPerSlot) + " rounds at time " +
               std::to_string(now_) + "; pending synchs and reactivations dropped");
      synchs_.clear();
      uint64_t now = now_;
      armed_.erase(std::remove_if(armed_.begin(), armed_.end(), [now](const Armed& a) { return a.due <= now; }),
                   armed_.end());
      break;
    }
    bool reactivated = reactivateDue();
    std::vector<TaskCall*> batch;
    // Swapping out the queue means synchs queued by this batch wait for the next round. The loop
    // ends after a round that did nothing.
    batch.swap(synchs_);
    for (TaskCall* t : batch) deliver(t, reason_synch);
    if (!reactivated && batch.empty()) break;
  }
  if (finishPending_) finish();
}

void SimDouble::advance(uint64_t ticks) { advanceTo(now_ + ticks); }

void SimDouble::advanceTo(uint64_t time) {
  if (finished_) return;
  if (time < now_) {
    complain("advanceTo " + std::to_string(time) + ": time is already " + std::to_string(now_));
    return;
  }
  // The current slot ends first. Example: now 0, delays due at 5 and 12, advanceTo(10) ends slots
  // at 0 and 5, then at 10; the delay at 12 stays armed.
  endSlot();
  for (;;) {
    if (finished_) return;
    uint64_t next = time;
    for (const Armed& a : armed_) next = std::min(next, a.due);
    if (next == time) break;
    now_ = next;
    endSlot();
  }
  now_ = time;
  endSlot();
}

void SimDouble::clock(const std::string& name, uint64_t halfPeriod, int edges) {
  // Example: halfPeriod 5, edges 4 toggles at +5, +10, +15 and +20, ending a slot after each
  // toggle.
  for (int i = 0; i < edges && !finished_; ++i) {
    advance(halfPeriod);
    if (finished_) return;
    toggle(name);
    endSlot();
  }
}

// ------------------------------------------------------------------ command line

void SimDouble::setArgs(std::vector<std::string> args) {
  args_ = std::move(args);
  argv_.clear();
  // argv_ points into the strings of args_, so it must be rebuilt every time args_ is replaced;
  // the null entry ends it as in C.
  for (std::string& a : args_) argv_.push_back(a.data());
  argv_.push_back(nullptr);
}

// ------------------------------------------------------------------ record

std::vector<Call> SimDouble::calls(const std::string& routine) const {
  std::vector<Call> out;
  for (const Call& c : calls_)
    if (c.routine == routine) out.push_back(c);
  return out;
}

void SimDouble::record(Call call) {
  if (!recording_) return;
  // The time is stamped here, so callers never set it. With recording off, the call is dropped.
  call.time = now_;
  calls_.push_back(std::move(call));
}

void SimDouble::record(const char* routine, SimObject* object, const std::string& detail) {
  if (!recording_) return;
  Call c;
  c.routine = routine;
  if (object) c.object = object->fullName;
  // Joins routine, object and detail, skipping empty parts: "acc_set_value top.a 4'b10x1
  // accNoDelay".
  c.text = routine;
  if (!c.object.empty()) c.text += " " + c.object;
  if (!detail.empty()) c.text += " " + detail;
  record(std::move(c));
}

void SimDouble::complain(const std::string& what) const {
  // errors_ is mutable so that const queries can complain too.
  errors_.push_back(what);
  std::fprintf(stderr, "simdouble: %s\n", what.c_str());
}

SimObject* SimDouble::object(handle h, const char* routine) {
  // A null handle gets its own complaint, apart from a handle the design does not know.
  if (!h) {
    complain(std::string(routine) + ": null handle");
    return nullptr;
  }
  SimObject* o = design_.lookup(h);
  if (!o) complain(std::string(routine) + ": unknown handle");
  return o;
}

char* SimDouble::keepText(std::string text) {
  // A single buffer: each call replaces the text that the previous pointer showed.
  kept_ = std::move(text);
  return kept_.data();
}

}  // namespace krv_double
