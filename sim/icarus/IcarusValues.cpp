// Values as aval/bval vectors, forces and releases, and value-change callbacks.
#include <cstring>

#include "IcarusState.h"

using namespace krv_icarus;

namespace {

bool writable(PLI_INT32 vpi_type) {
  switch (vpi_type) {
    case vpiNet: case vpiReg: case vpiIntegerVar: case vpiTimeVar: case vpiMemoryWord:
    case vpiPartSelect: case vpiNetBit: case vpiRegBit:
      return true;
    default:
      return false;
  }
}

bool readable(PLI_INT32 vpi_type) {
  return writable(vpi_type) || vpi_type == vpiParameter || vpi_type == vpiConstant;
}

size_t groups_Of(PLI_INT32 size) { return static_cast<size_t>(size + 31) / 32; }

// Bit 0 of a vector value as acc0, acc1, accX or accZ.
PLI_UBYTE8 logic_Bit0(const s_vpi_value* value) {
  if (!value || value->format != vpiVectorVal || !value->value.vector) return acc1;  // a named event's trigger
  const bool a = value->value.vector[0].aval & 1;
  const bool b = value->value.vector[0].bval & 1;
  if (!b) return a ? acc1 : acc0;
  return a ? accX : accZ;
}

// Removes a watch whose routine deleted it, once no call of that routine is running.
void retire(IcarusWatch* watch) {
  IcarusState& state = icarus_State();
  vpi_remove_cb(watch->cb);
  for (auto it = state.retired.begin(); it != state.retired.end(); ++it) {
    if (it->get() == watch) {
      state.retired.erase(it);
      return;
    }
  }
}

PLI_INT32 value_Change_Cb(p_cb_data data) {
  auto* watch = reinterpret_cast<IcarusWatch*>(data->user_data);
  if (watch->deleted) return 0;
  s_vc_record record{};
  record.vc_reason = logic_value_change;
  const uint64_t units = data->time ? ticks_To_Units(time_Of(*data->time), watch->instance) : 0;
  record.vc_hightime = static_cast<PLI_INT32>(units >> 32);
  record.vc_lowtime = static_cast<PLI_INT32>(units & 0xffffffffu);
  record.user_data = watch->user_data;
  record.out_value.logic_value = logic_Bit0(data->value);
  ++watch->running;
  {
    IcarusCurrent current(watch->instance);
    IcarusFrameworkCall call;
    watch->routine(&record);
  }
  --watch->running;
  if (watch->deleted && watch->running == 0) retire(watch);
  return 0;
}

bool flag_Of(const s_setval_delay* delay, PLI_INT32* flag) {
  switch (delay ? delay->model : accNoDelay) {
    case accNoDelay: *flag = vpiNoDelay; return true;
    case accForceFlag: *flag = vpiForceFlag; return true;
    case accReleaseFlag: *flag = vpiReleaseFlag; return true;
    default: return false;
  }
}

}  // namespace

extern "C" {

char* acc_fetch_value(handle object, const char* format, p_acc_value value) {
  static char done[] = "";
  vpiHandle h = object_Or_Error(object, "acc_fetch_value");
  if (!h) return nullptr;
  if (!format || std::strcmp(format, "%%") != 0) {
    tf_error("acc_fetch_value: format %s is not supported, only %%%%", format ? format : "(null)");
    return nullptr;
  }
  if (!value || value->format != accVectorVal || !value->value.vector) {
    tf_error("acc_fetch_value: the value record must be accVectorVal with a vector");
    return nullptr;
  }
  const PLI_INT32 size = vpi_get(vpiSize, h);
  if (!readable(vpi_get(vpiType, h)) || size <= 0) {
    tf_error("acc_fetch_value: %s has no vector value", name_Of(h));
    return nullptr;
  }
  s_vpi_value got{};
  got.format = vpiVectorVal;
  vpi_get_value(h, &got);
  if (got.format != vpiVectorVal || !got.value.vector) {
    tf_error("acc_fetch_value: the simulator gave no value for %s", name_Of(h));
    return nullptr;
  }
  const size_t groups = groups_Of(size);
  for (size_t i = 0; i < groups; ++i) {
    value->value.vector[i].aval = got.value.vector[i].aval;
    value->value.vector[i].bval = got.value.vector[i].bval;
  }
  if (const PLI_INT32 top_bits = size % 32) {
    const uint32_t mask = (1u << top_bits) - 1;
    value->value.vector[groups - 1].aval &= mask;
    value->value.vector[groups - 1].bval &= mask;
  }
  return done;
}

PLI_INT32 acc_set_value(handle object, p_setval_value value, p_setval_delay delay) {
  vpiHandle h = object_Or_Error(object, "acc_set_value");
  if (!h) return 1;
  PLI_INT32 flag = vpiNoDelay;
  if (!flag_Of(delay, &flag)) {
    tf_error("acc_set_value: delay model %d is not supported", static_cast<int>(delay->model));
    return 1;
  }
  const PLI_INT32 size = vpi_get(vpiSize, h);
  if (!writable(vpi_get(vpiType, h)) || size <= 0) {
    tf_error("acc_set_value: %s cannot be written", name_Of(h));
    return 1;
  }
  // A local copy: writing can run other callbacks that write again before this returns.
  std::vector<s_vpi_vecval> vector(groups_Of(size), s_vpi_vecval{0, 0});
  if (flag != vpiReleaseFlag) {  // a release ignores the value
    if (!value || value->format != accVectorVal || !value->value.vector) {
      tf_error("acc_set_value: the value record must be accVectorVal with a vector");
      return 1;
    }
    for (size_t i = 0; i < vector.size(); ++i) {
      vector[i].aval = value->value.vector[i].aval;
      vector[i].bval = value->value.vector[i].bval;
    }
  }
  s_vpi_value put{};
  put.format = vpiVectorVal;
  put.value.vector = vector.data();
  vpi_put_value(h, &put, nullptr, flag);
  return 0;
}

void acc_vcl_add(handle object, p_vc_fn routine, void* user_data, PLI_INT32 vcl_flag) {
  vpiHandle h = object_Or_Error(object, "acc_vcl_add");
  if (!h) return;
  if (!routine || vcl_flag != vcl_verilog_logic) {
    tf_error("acc_vcl_add: needs a routine and vcl_verilog_logic");
    return;
  }
  const PLI_INT32 type = vpi_get(vpiType, h);
  if (!writable(type) && type != vpiNamedEvent) {
    tf_error("acc_vcl_add: %s has no value to watch", name_Of(h));
    return;
  }
  IcarusState& state = icarus_State();
  const IcarusWatchKey key{h, routine, user_data};
  if (state.watches.count(key)) return;
  auto watch = std::make_unique<IcarusWatch>();
  watch->object = h;
  watch->routine = routine;
  watch->user_data = user_data;
  watch->instance = state.current_or_recent();
  watch->time.type = vpiSimTime;
  watch->value.format = type == vpiNamedEvent ? vpiSuppressVal : vpiVectorVal;
  s_cb_data cb{};
  cb.reason = cbValueChange;
  cb.cb_rtn = value_Change_Cb;
  cb.obj = h;
  cb.time = &watch->time;
  cb.value = &watch->value;
  cb.user_data = reinterpret_cast<PLI_BYTE8*>(watch.get());
  watch->cb = vpi_register_cb(&cb);
  if (!watch->cb) {
    tf_error("acc_vcl_add: the simulator refused a callback on %s", name_Of(h));
    return;
  }
  state.watches.emplace(key, std::move(watch));
}

void acc_vcl_delete(handle object, p_vc_fn routine, void* user_data, PLI_INT32) {
  vpiHandle h = object_Or_Error(object, "acc_vcl_delete");
  if (!h) return;
  IcarusState& state = icarus_State();
  auto it = state.watches.find(IcarusWatchKey{h, routine, user_data});
  if (it == state.watches.end()) return;
  std::unique_ptr<IcarusWatch> watch = std::move(it->second);
  state.watches.erase(it);
  if (watch->running) {
    watch->deleted = true;
    state.retired.push_back(std::move(watch));
  } else {
    vpi_remove_cb(watch->cb);
  }
}

}  // extern "C"
