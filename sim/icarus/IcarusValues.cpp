// Values as aval/bval vectors, forces and releases, and value-change callbacks.
#include <cstring>

#include "IcarusState.h"

using namespace krv_icarus;

namespace {

// The object types that acc_set_value may write and whose value changes acc_vcl_add may watch.
bool writable(PLI_INT32 vpi_type) {
  switch (vpi_type) {
    case vpiNet:
    case vpiReg:
    case vpiIntegerVar:
    case vpiTimeVar:
    case vpiMemoryWord:
    case vpiPartSelect:
    case vpiNetBit:
    case vpiRegBit:
      return true;
    default:
      return false;
  }
}

bool readable(PLI_INT32 vpi_type) {
  return writable(vpi_type) || vpi_type == vpiParameter || vpi_type == vpiConstant;
}

// Number of 32-bit aval/bval groups needed for size bits: 1 bit or 32 bits gives 1 group, and 33
// bits gives 2.
size_t groups_Of(PLI_INT32 size) { return static_cast<size_t>(size + 31) / 32; }

// A signal's or variable's handle carries what it is; other objects (selects,
// words) may be handles made per lookup, asked each time.
IcarusValueInfo value_Info(handle object, vpiHandle h) {
  if (const IcarusSignal* signal = signal_Of(object)) return signal->info;
  IcarusValueInfo info;
  info.type = vpi_get(vpiType, h);
  info.size = vpi_get(vpiSize, h);
  return info;
}

// A scalar value as one aval/bval pair (vpiH and vpiL as the strong levels).
s_vpi_vecval pair_Of(PLI_INT32 scalar) {
  switch (scalar) {
    case vpi0:
    case vpiL:
      return {0, 0};
    case vpi1:
    case vpiH:
      return {1, 0};
    case vpiZ:
      return {0, 1};
    // Every other scalar, vpiX included, becomes the unknown pair aval 1, bval 1.
    default:
      return {1, 1};
  }
}

// The inverse of pair_Of, reading bit 0 only: (0,0) is 0, (1,0) is 1, (0,1) is Z and (1,1) is X.
PLI_INT32 scalar_Of(const s_acc_vecval& pair) {
  const bool a = pair.aval & 1, b = pair.bval & 1;
  if (!b) return a ? vpi1 : vpi0;
  return a ? vpiX : vpiZ;
}

// Icarus converts every format bit by bit, except a real, which it turns into
// bits a word at a time: a 2-state value below 2^53 is exact as a double.
bool fits_Real(const s_acc_vecval* vector, size_t groups) {
  // Group 0 may hold any 2-state word. Group 1 may use only its low 21 bits, since 32 + 21 = 53,
  // and every higher group must be zero. For example, a group-1 aval of 0x200000 shifts to 1 and
  // fails the test.
  for (size_t i = 0; i < groups; ++i) {
    if (vector[i].bval) return false;
    if (i == 1 && (static_cast<uint32_t>(vector[i].aval) >> 21)) return false;
    if (i >= 2 && vector[i].aval) return false;
  }
  return true;
}

double real_Of(const s_acc_vecval* vector, size_t groups) {
  // Only called after fits_Real has passed, so at most 53 low bits are set and the conversion to
  // double loses nothing.
  const uint64_t low = static_cast<uint32_t>(vector[0].aval);
  const uint64_t high = groups > 1 ? static_cast<uint32_t>(vector[1].aval) : 0;
  return static_cast<double>((high << 32) | low);
}

// Puts a vector value through a copy: writing can run other callbacks that
// write again before this returns.
void put_Vector(vpiHandle h, const s_acc_vecval* vector, size_t groups, PLI_INT32 flag) {
  // Up to 4 groups (128 bits) are copied on the stack; a wider value is copied into a heap buffer.
  constexpr size_t inline_groups = 4;
  s_vpi_vecval small[inline_groups];
  std::vector<s_vpi_vecval> large;
  s_vpi_vecval* copy = small;
  if (groups > inline_groups) {
    large.resize(groups);
    copy = large.data();
  }
  for (size_t i = 0; i < groups; ++i) {
    // A null vector, as a release passes, puts zeros in every group.
    copy[i].aval = vector ? vector[i].aval : 0;
    copy[i].bval = vector ? vector[i].bval : 0;
  }
  s_vpi_value put{};
  put.format = vpiVectorVal;
  put.value.vector = copy;
  vpi_put_value(h, &put, nullptr, flag);
}

// Bit 0 of a vector value as acc0, acc1, accX or accZ.
PLI_UBYTE8 logic_Bit0(const s_vpi_value* value) {
  if (!value || value->format != vpiScalarVal) return acc1;  // a named event's trigger
  switch (value->value.scalar) {
    case vpi0:
    case vpiL:
      return acc0;
    case vpi1:
    case vpiH:
      return acc1;
    case vpiZ:
      return accZ;
    default:
      return accX;
  }
}

// Removes a watch whose routine deleted it, once no call of that routine is running.
void retire(IcarusWatch* watch) {
  // The erase destroys the watch, so nothing may touch it after this.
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
  // The watch was deleted while an earlier call of its routine was still running; a change that
  // arrives meanwhile is not reported.
  if (watch->deleted) return 0;
  s_vc_record record{};
  record.vc_reason = logic_value_change;
  // The change time is converted into the units of the instance that was current or most recent
  // when the watch was added.
  const uint64_t units = data->time ? ticks_To_Units(time_Of(*data->time), watch->instance) : 0;
  record.vc_hightime = static_cast<PLI_INT32>(units >> 32);
  record.vc_lowtime = static_cast<PLI_INT32>(units & 0xffffffffu);
  record.user_data = watch->user_data;
  record.out_value.logic_value = logic_Bit0(data->value);
  ++watch->running;
  {
    // Both guards live only for the routine's call and end before the running count drops.
    IcarusCurrent current(watch->instance);
    IcarusFrameworkCall call;
    watch->routine(&record);
  }
  --watch->running;
  // acc_vcl_delete moved a running watch into state.retired; the last call to return removes its
  // callback and frees it.
  if (watch->deleted && watch->running == 0) retire(watch);
  return 0;
}

// A null delay record means no delay. Any model other than the three mapped here is rejected, and
// the caller reports it.
bool flag_Of(const s_setval_delay* delay, PLI_INT32* flag) {
  switch (delay ? delay->model : accNoDelay) {
    case accNoDelay:
      *flag = vpiNoDelay;
      return true;
    case accForceFlag:
      *flag = vpiForceFlag;
      return true;
    case accReleaseFlag:
      *flag = vpiReleaseFlag;
      return true;
    default:
      return false;
  }
}

}  // namespace

extern "C" {

// Accepts only the "%%" format and fills the caller's vector, which must hold groups_Of(size)
// entries. Returns the static empty string on success and null after an error.
char* acc_fetch_value(handle object, const char* format, p_acc_value value) {
  static char done[] = "";
  vpiHandle h = object_Or_Error(object, "acc_fetch_value");
  if (!h) return nullptr;
  if (!format || format[0] != '%' || format[1] != '%' || format[2] != '\0') {
    tf_error("acc_fetch_value: format %s is not supported, only %%%%", format ? format : "(null)");
    return nullptr;
  }
  if (!value || value->format != accVectorVal || !value->value.vector) {
    tf_error("acc_fetch_value: the value record must be accVectorVal with a vector");
    return nullptr;
  }
  const IcarusValueInfo info = value_Info(object, h);
  if (!readable(info.type) || info.size <= 0) {
    tf_error("acc_fetch_value: %s has no vector value", name_Of(h));
    return nullptr;
  }
  // One bit: a scalar spares Icarus the vector's result buffer.
  if (info.size == 1 && lasting(info.type)) {
    s_vpi_value got{};
    got.format = vpiScalarVal;
    vpi_get_value(h, &got);
    const s_vpi_vecval pair = pair_Of(got.value.scalar);
    value->value.vector[0].aval = pair.aval;
    value->value.vector[0].bval = pair.bval;
    return done;
  }
  s_vpi_value got{};
  got.format = vpiVectorVal;
  vpi_get_value(h, &got);
  if (got.format != vpiVectorVal || !got.value.vector) {
    tf_error("acc_fetch_value: the simulator gave no value for %s", name_Of(h));
    return nullptr;
  }
  const size_t groups = groups_Of(info.size);
  for (size_t i = 0; i < groups; ++i) {
    value->value.vector[i].aval = got.value.vector[i].aval;
    value->value.vector[i].bval = got.value.vector[i].bval;
  }
  // Clears the bits above the object's width in the top group. For example, a 33-bit value gets
  // mask 1 on group 1, while a width that is a multiple of 32 skips masking, which also avoids a
  // shift by 32.
  if (const PLI_INT32 top_bits = info.size % 32) {
    const uint32_t mask = (1u << top_bits) - 1;
    value->value.vector[groups - 1].aval &= mask;
    value->value.vector[groups - 1].bval &= mask;
  }
  return done;
}

// Returns 0 on success and 1 after an error. The delay model picks a plain write, a force or a
// release.
PLI_INT32 acc_set_value(handle object, p_setval_value value, p_setval_delay delay) {
  vpiHandle h = object_Or_Error(object, "acc_set_value");
  if (!h) return 1;
  PLI_INT32 flag = vpiNoDelay;
  if (!flag_Of(delay, &flag)) {
    // delay is non-null here, because flag_Of accepts a null delay as no delay.
    tf_error("acc_set_value: delay model %d is not supported", static_cast<int>(delay->model));
    return 1;
  }
  const IcarusValueInfo info = value_Info(object, h);
  if (!writable(info.type) || info.size <= 0) {
    tf_error("acc_set_value: %s cannot be written", name_Of(h));
    return 1;
  }
  const size_t groups = groups_Of(info.size);
  if (flag == vpiReleaseFlag) {  // a release ignores the value
    put_Vector(h, nullptr, groups, flag);
    return 0;
  }
  if (!value || value->format != accVectorVal || !value->value.vector) {
    tf_error("acc_set_value: the value record must be accVectorVal with a vector");
    return 1;
  }
  const s_acc_vecval* vector = value->value.vector;
  // Forces, selects and words keep the plain vector.
  const bool plain = lasting(info.type) && flag == vpiNoDelay;
  s_vpi_value put{};
  if (plain && info.size == 1) {
    put.format = vpiScalarVal;
    put.value.scalar = scalar_Of(vector[0]);
  } else if (plain && fits_Real(vector, groups)) {
    put.format = vpiRealVal;
    put.value.real = real_Of(vector, groups);
  } else {
    put_Vector(h, vector, groups, flag);
    return 0;
  }
  vpi_put_value(h, &put, nullptr, flag);
  return 0;
}

// Watches bit 0 of h for changes. A second add with the same object, routine and user_data is
// ignored.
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
  // Only bit 0 is reported, and a scalar is all Icarus then works out.
  watch->value.format = type == vpiNamedEvent ? vpiSuppressVal : vpiScalarVal;
  s_cb_data cb{};
  cb.reason = cbValueChange;
  cb.cb_rtn = value_Change_Cb;
  cb.obj = h;
  cb.time = &watch->time;
  cb.value = &watch->value;
  cb.user_data = reinterpret_cast<PLI_BYTE8*>(watch.get());
  watch->cb = vpi_register_cb(&cb);
  // If the simulator refuses, the unique_ptr frees the watch and no entry is recorded.
  if (!watch->cb) {
    tf_error("acc_vcl_add: the simulator refused a callback on %s", name_Of(h));
    return;
  }
  state.watches.emplace(key, std::move(watch));
}

// Unknown keys are ignored. A watch whose routine is running is only marked, and value_Change_Cb
// removes it once the last call returns.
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
