// The tf_ routines of the double.
#include <cstdarg>
#include <cstdio>

#include "SimDouble.h"

using krv_double::Call;
using krv_double::SimDouble;
using krv_double::SimObject;
using krv_double::TaskCall;

namespace {
SimDouble& sim() { return SimDouble::get(); }

// The task call being delivered; null (complained) outside any delivery.
TaskCall* deliveredCall(const char* routine) {
  // Null outside a delivery, with the complaint naming the routine.
  TaskCall* t = sim().current();
  if (!t) sim().complain(std::string(routine) + ": no task call is being delivered");
  return t;
}

p_tfnodeinfo fail(p_tfnodeinfo info, const std::string& why) {
  // The caller's record is marked as a null node before the complaint, so a caller testing
  // node_type sees the failure.
  if (info) info->node_type = tf_null_node;
  sim().complain("tf_nodeinfo: " + why);
  return nullptr;
}
}  // namespace

extern "C" {

void* tf_getinstance(void) {
  sim().record("tf_getinstance", nullptr);
  // Returns the current call without complaint, and null outside a delivery.
  return sim().current();
}

PLI_INT32 tf_nump(void) {
  sim().record("tf_nump", nullptr);
  TaskCall* t = deliveredCall("tf_nump");
  // Outside a delivery this reports 0, the same as a call with no arguments.
  return t ? static_cast<PLI_INT32>(t->args.size()) : 0;
}

PLI_INT32 tf_igetlongtime(PLI_INT32* high, void* instance) {
  sim().record("tf_igetlongtime", nullptr);
  // high is zeroed first, so each early return leaves a defined high word.
  if (high) *high = 0;
  if (!sim().task(instance, "tf_igetlongtime")) return 0;
  if (!high) {
    sim().complain("tf_igetlongtime: null high-word pointer");
    return 0;
  }
  *high = static_cast<PLI_INT32>(sim().now() >> 32);
  // now() splits into 32-bit halves: 0x100000005 gives high 1 and a return of 5.
  return static_cast<PLI_INT32>(sim().now() & 0xffffffffu);
}

// The double's ticks are its time units.
PLI_INT32 tf_getlongsimtime(PLI_INT32* high) {
  sim().record("tf_getlongsimtime", nullptr);
  if (!high) {
    sim().complain("tf_getlongsimtime: null high-word pointer");
    return 0;
  }
  *high = static_cast<PLI_INT32>(sim().now() >> 32);
  return static_cast<PLI_INT32>(sim().now() & 0xffffffffu);
}

PLI_INT32 tf_gettimeunit(void) {
  sim().record("tf_gettimeunit", nullptr);
  return sim().timeUnit();
}

PLI_INT32 tf_gettimeprecision(void) {
  sim().record("tf_gettimeprecision", nullptr);
  return sim().timePrecision();
}

PLI_INT32 tf_isynchronize(void* instance) {
  sim().record("tf_isynchronize", nullptr);
  TaskCall* t = sim().task(instance, "tf_isynchronize");
  // Returns 1 for an unknown instance and 0 once synchronized, whereas the next two routines
  // return 0 on failure and 1 on success.
  if (!t) return 1;
  sim().synchronize(t);
  return 0;
}

PLI_INT32 tf_iclearalldelays(void* instance) {
  sim().record("tf_iclearalldelays", nullptr);
  TaskCall* t = sim().task(instance, "tf_iclearalldelays");
  if (!t) return 0;
  sim().clearDelays(t);
  return 1;
}

PLI_INT32 tf_isetlongdelay(PLI_INT32 low, PLI_INT32 high, void* instance) {
  // Both halves are taken unsigned, so low -1 with high 0 gives 4294967295 ticks rather than a
  // sign-extended value.
  uint64_t ticks = (static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32) | static_cast<uint32_t>(low);
  Call c;
  c.routine = "tf_isetlongdelay";
  c.text = "tf_isetlongdelay " + std::to_string(ticks);
  c.delay = ticks;
  // The call and its delay are recorded even when the instance is unknown and nothing is armed.
  sim().record(std::move(c));
  TaskCall* t = sim().task(instance, "tf_isetlongdelay");
  if (!t) return 0;
  sim().armDelay(t, ticks);
  return 1;
}

PLI_INT32 tf_dostop(void) {
  sim().record("tf_dostop", nullptr);
  sim().requestStop();
  return 0;
}

PLI_INT32 tf_dofinish(void) {
  sim().record("tf_dofinish", nullptr);
  sim().requestFinish();
  return 0;
}

// Passed straight through with no record.
PLI_INT32 krv_Interrupt_Signal(void) { return sim().interruptSignal(); }

p_tfnodeinfo tf_nodeinfo(PLI_INT32 n, p_tfnodeinfo info) {
  sim().record("tf_nodeinfo", nullptr, std::to_string(n));
  TaskCall* t = sim().current();
  if (!t) return fail(info, "no task call is being delivered");
  if (!info) return fail(info, "null info");
  // Arguments count from 1, and n is checked before args is indexed.
  if (n < 1 || n > static_cast<PLI_INT32>(t->args.size())) return fail(info, "no argument " + std::to_string(n));
  SimObject* o = t->args[n - 1];
  // A name not in the design leaves a null entry, which fails here with its text from argNames.
  if (!o || o->kind != krv_double::Kind::Memory)
    return fail(info, "argument " + std::to_string(n) + " (" + t->argNames[n - 1] + ") is not a memory");
  *info = s_tfnodeinfo{};
  info->node_type = tf_memory_node;
  // The image itself is handed out, so the caller reads and writes the double's storage in place.
  info->node_value.memoryval_p = o->memory->data();
  info->node_symbol = o->fullName.data();
  info->node_ngroups = o->memory->groups();
  info->node_vec_size = o->memory->width();
  // Bits count from width - 1 down to 0 and words from 0 up: width 8 with 16 words gives ms index
  // 7 and rhs element 15.
  info->node_ms_index = o->memory->width() - 1;
  info->node_mem_size = o->memory->words();
  info->node_rhs_element = o->memory->words() - 1;
  info->node_handle = reinterpret_cast<PLI_INT32*>(krv_double::SimDesign::toHandle(o));
  return info;
}

// The double's image is its storage: nothing to bring up to date, only recorded.
void krv_Mem_Word(PLI_BYTE8* /*image*/, PLI_INT32 word, PLI_INT32 access) {
  // An unknown access code is recorded as "access?" rather than refused.
  const char* what = access == krv_mem_fetch ? "fetch " : access == krv_mem_store ? "store " : "access? ";
  sim().record("krv_Mem_Word", nullptr, what + std::to_string(word));
}

PLI_INT32 tf_setworkarea(void* area) {
  sim().record("tf_setworkarea", nullptr);
  TaskCall* t = sim().workAreaTask();
  if (!t) {
    sim().complain("tf_setworkarea: no task call");
    return 0;
  }
  t->workArea = area;
  // Returns 0 whether or not a call was found; only the complaint tells the two cases apart.
  return 0;
}

void* tf_getworkarea(void) {
  sim().record("tf_getworkarea", nullptr);
  TaskCall* t = sim().workAreaTask();
  if (!t) sim().complain("tf_getworkarea: no task call");
  return t ? t->workArea : nullptr;
}

void tf_error(const char* fmt, ...) {
  if (!fmt) {
    sim().record("tf_error", nullptr);
    sim().complain("tf_error: null format");
    return;
  }
  char buffer[2048];
  va_list args;
  va_start(args, fmt);
  // A message longer than the buffer is cut short by vsnprintf and still terminated.
  std::vsnprintf(buffer, sizeof buffer, fmt, args);
  va_end(args);
  sim().record("tf_error", nullptr, buffer);
  sim().complain(buffer);
}

}  // extern "C"
