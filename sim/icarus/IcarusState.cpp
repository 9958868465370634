// The one IcarusState, instance lookup, deliveries and time-unit arithmetic.
#include "IcarusState.h"

namespace krv_icarus {

IcarusState& icarus_State() {
  static IcarusState state;
  return state;
}

IcarusInstance* IcarusState::find(void* instance, const char* routine) {
  if (!instance) {
    tf_error("%s: null task instance", routine);
    return nullptr;
  }
  // The framework passes the instance of the delivery under way: no lookup.
  if (current && current->call == instance) return current;
  if (recent && recent->call == instance) return recent;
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

IcarusCurrent::IcarusCurrent(IcarusInstance* instance) : saved_(icarus_State().current) {
  IcarusState& state = icarus_State();
  state.current = instance;
  if (instance) state.recent = instance;
}

IcarusCurrent::~IcarusCurrent() { icarus_State().current = saved_; }

PLI_INT32 deliver(IcarusInstance* instance, p_tffn routine, PLI_INT32 reason) {
  if (!routine) return 0;
  IcarusCurrent current(instance);
  IcarusFrameworkCall call;
  return routine(instance->cell->data, reason);
}

const char* name_Of(vpiHandle object) {
  const char* name = vpi_get_str(vpiFullName, object);
  return name ? name : "object";
}

vpiHandle object_Or_Error(handle object, const char* routine) {
  if (!object) tf_error("%s: null handle", routine);
  return to_Vpi(object);
}

uint64_t ten_Power(int exponent) {
  uint64_t value = 1;
  for (int i = 0; i < exponent; ++i) value *= 10;
  return value;
}

// Computed at first use, after the compile has fixed the global precision.
static uint64_t unit_Ticks(const IcarusInstance* instance) {
  if (!instance) return 1;
  if (!instance->unit_ticks) {
    instance->unit_ticks = ten_Power(instance->unit - icarus_State().global_precision);
  }
  return instance->unit_ticks;
}

uint64_t ticks_To_Units(uint64_t ticks, const IcarusInstance* instance) {
  const uint64_t unit = unit_Ticks(instance);
  return unit == 1 ? ticks : ticks / unit;
}

uint64_t units_To_Ticks(uint64_t units, const IcarusInstance* instance) {
  return units * unit_Ticks(instance);
}

}  // namespace krv_icarus
