// The one IcarusState, instance lookup, deliveries and time-unit arithmetic.
#include "IcarusState.h"

namespace krv_icarus {

IcarusState icarus_state;

// Reached only when the instance is neither the current nor the most recent one: looks the handle
// up among the known call sites, reporting an error and giving null when it is null or unknown.
IcarusInstance* IcarusState::find_Other(void* instance, const char* routine) {
  if (!instance) {
    tf_error("%s: null task instance", routine);
    return nullptr;
  }
  auto it = by_call.find(static_cast<vpiHandle>(instance));
  if (it == by_call.end()) {
    tf_error("%s: not a task instance", routine);
    return nullptr;
  }
  return it->second;
}

char* IcarusState::keep_text(const char* text) {
  if (!text) return nullptr;
  // Set elements never move, so the pointer outlives later insertions.
  return const_cast<char*>(texts_.emplace(text).first->c_str());
}

// The call-site guard is built first and destroyed last, so memory words sync on both sides of the
// routine while the instance is still current.
PLI_INT32 deliver(IcarusInstance* instance, p_tffn routine, PLI_INT32 reason) {
  if (!routine) return 0;
  IcarusCurrent current(instance);
  IcarusFrameworkCall call;
  return routine(instance->cell->data, reason);
}

// Signals and variables get one record on first sight, so later calls return the same tagged
// pointer; any other object's vpiHandle is returned as is.
handle to_Acc(vpiHandle object) {
  if (!object) return nullptr;
  auto& signals = icarus_State().signals;
  auto it = signals.find(object);
  if (it == signals.end()) {
    IcarusValueInfo info;
    info.type = vpi_get(vpiType, object);
    if (!lasting(info.type)) return reinterpret_cast<handle>(object);
    info.size = vpi_get(vpiSize, object);
    auto signal = std::make_unique<IcarusSignal>();
    signal->object = object;
    signal->info = info;
    it = signals.emplace(object, std::move(signal)).first;
  }
  return reinterpret_cast<handle>(reinterpret_cast<uintptr_t>(it->second.get()) | 1);
}

const char* name_Of(vpiHandle object) {
  const char* name = vpi_get_str(vpiFullName, object);
  return name ? name : "object";
}

vpiHandle null_Handle_Error(const char* routine) {
  tf_error("%s: null handle", routine);
  return nullptr;
}

// A zero or negative exponent skips the loop and gives 1.
uint64_t ten_Power(int exponent) {
  uint64_t value = 1;
  for (int i = 0; i < exponent; ++i) value *= 10;
  return value;
}

// A unit of -9 under a global precision of -12 gives 10^3, so 1000 ticks per unit, cached in the
// mutable field.
uint64_t first_Unit_Ticks(const IcarusInstance* instance) {
  instance->unit_ticks = ten_Power(instance->unit - icarus_State().global_precision);
  return instance->unit_ticks;
}

}  // namespace krv_icarus
