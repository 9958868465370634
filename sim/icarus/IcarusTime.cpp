// Simulation time in module units, synchronisation and delayed reactivation.
#include <algorithm>

#include "IcarusState.h"

using namespace krv_icarus;

namespace {

// The instance that icarus_State().current_or_recent() gives, or null after reporting an error
// under routine's name; the unit and precision getters then return 0.
IcarusInstance* current_Or_Recent(const char* routine) {
  IcarusInstance* instance = icarus_State().current_or_recent();
  if (!instance) tf_error("%s: no task instance yet", routine);
  return instance;
}

// Runs at the read-write synch point that tf_isynchronize registered, and hands reason_synch to
// the instance's misctf routine once note_Step_Signal has been called.
PLI_INT32 synch_Cb(p_cb_data data) {
  auto* instance = reinterpret_cast<IcarusInstance*>(data->user_data);
  instance->synch_armed = false;  // a request made during the delivery arms a new one
  note_Step_Signal();
  deliver(instance, instance->cell->misctf, reason_synch);
  return 0;
}

PLI_INT32 delay_Cb(p_cb_data data) {
  auto* delay = reinterpret_cast<IcarusDelay*>(data->user_data);
  IcarusInstance* instance = delay->instance;
  // The simulator frees a fired callback: drop it before tf_iclearalldelays could remove it.
  auto& delays = instance->delays;
  auto it = std::find_if(delays.begin(), delays.end(),
                         [delay](const std::unique_ptr<IcarusDelay>& d) { return d.get() == delay; });
  if (it != delays.end()) delays.erase(it);
  // The erase destroyed the delay record, so from here on only instance, read out of it
  // beforehand, may be used.
  deliver(instance, instance->cell->misctf, reason_reactivate);
  return 0;
}

}  // namespace

extern "C" {

// Current simulation time in the calling instance's time units, split into two words: the low word
// is returned and the high word is stored through high. For example, 0x1'00000005 units gives
// *high = 1 and a return of 5.
PLI_INT32 tf_igetlongtime(PLI_INT32* high, void* instance_p) {
  IcarusInstance* instance = icarus_State().find(instance_p, "tf_igetlongtime");
  if (!instance || !high) {
    if (instance) tf_error("tf_igetlongtime: null high-word pointer");
    // With no instance, high is still zeroed when it is given, so the caller reads a time of 0.
    if (high) *high = 0;
    return 0;
  }
  s_vpi_time now{};
  now.type = vpiSimTime;
  vpi_get_time(nullptr, &now);
  const uint64_t units = ticks_To_Units(time_Of(now), instance);
  *high = static_cast<PLI_INT32>(units >> 32);
  return static_cast<PLI_INT32>(units & 0xffffffffu);
}

// Raw simulation ticks from the simulator, with no conversion to module units; a null high simply
// drops the upper word.
PLI_INT32 tf_getlongsimtime(PLI_INT32* high) {
  s_vpi_time now{};
  now.type = vpiSimTime;
  vpi_get_time(nullptr, &now);
  if (high) *high = static_cast<PLI_INT32>(now.high);
  return static_cast<PLI_INT32>(now.low);
}

// The unit and precision were read once, when the call site was compiled, from the enclosing
// module or, if there is none, from the global precision.
PLI_INT32 tf_gettimeunit(void) {
  IcarusInstance* instance = current_Or_Recent("tf_gettimeunit");
  return instance ? instance->unit : 0;
}

PLI_INT32 tf_gettimeprecision(void) {
  IcarusInstance* instance = current_Or_Recent("tf_gettimeprecision");
  return instance ? instance->precision : 0;
}

// One synchronisation per instance and time slot: a pending one already
// brings reason 8 at the end of this slot, so a second request adds nothing.
PLI_INT32 tf_isynchronize(void* instance_p) {
  IcarusInstance* instance = icarus_State().find(instance_p, "tf_isynchronize");
  if (!instance) return 1;
  if (instance->synch_armed) return 0;
  s_cb_data& cb = instance->synch_cb;
  // The callback record is filled on the first request and reused after that. Its time and
  // user_data point into the instance, which state.instances owns for the whole run. Returns 0 on
  // success or when a request is already pending, and 1 on failure.
  if (!cb.cb_rtn) {
    instance->synch_time.type = vpiSimTime;
    cb.reason = cbReadWriteSynch;
    cb.cb_rtn = synch_Cb;
    cb.time = &instance->synch_time;
    cb.user_data = reinterpret_cast<PLI_BYTE8*>(instance);
  }
  if (!vpi_register_cb(&cb)) {
    tf_error("tf_isynchronize: the simulator refused the callback");
    return 1;
  }
  instance->synch_armed = true;
  return 0;
}

PLI_INT32 tf_isetlongdelay(PLI_INT32 low, PLI_INT32 high, void* instance_p) {
  IcarusInstance* instance = icarus_State().find(instance_p, "tf_isetlongdelay");
  if (!instance) return 0;
  // Each word goes through uint32_t first so that a negative low cannot sign-extend into the high
  // word. For example, low = -1 and high = 0 gives 0xFFFFFFFF units, not all ones.
  const uint64_t units = (static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32) | static_cast<uint32_t>(low);
  const uint64_t ticks = units_To_Ticks(units, instance);
  auto delay = std::make_unique<IcarusDelay>();
  delay->instance = instance;
  delay->time.type = vpiSimTime;
  delay->time.high = static_cast<PLI_UINT32>(ticks >> 32);
  delay->time.low = static_cast<PLI_UINT32>(ticks & 0xffffffffu);
  s_cb_data cb{};
  cb.reason = cbAfterDelay;
  cb.cb_rtn = delay_Cb;
  cb.time = &delay->time;
  cb.user_data = reinterpret_cast<PLI_BYTE8*>(delay.get());
  delay->cb = vpi_register_cb(&cb);
  // If the simulator refuses, the unique_ptr frees the record on return and nothing is kept; the
  // result is 0 here and 1 on success.
  if (!delay->cb) {
    tf_error("tf_isetlongdelay: the simulator refused the callback");
    return 0;
  }
  instance->delays.push_back(std::move(delay));
  return 1;
}

PLI_INT32 tf_iclearalldelays(void* instance_p) {
  IcarusInstance* instance = icarus_State().find(instance_p, "tf_iclearalldelays");
  if (!instance) return 0;
  // Removes every pending callback before the records are freed, so no cancelled delay can fire
  // into freed memory.
  for (auto& delay : instance->delays) vpi_remove_cb(delay->cb);
  instance->delays.clear();
  return 1;
}

}  // extern "C"
