// The task table registered as VPI system tasks, their call instances, and the
// reasons delivered to them (check, call, end of compile, finish).
#include <cstdlib>

#include "IcarusState.h"

using namespace krv_icarus;

namespace {

// Time unit and precision of the module that holds scope.
void read_Time_Scale(IcarusInstance& instance) {
  const int global = icarus_State().global_precision;
  vpiHandle module = instance.scope;
  while (module && vpi_get(vpiType, module) != vpiModule) module = vpi_handle(vpiScope, module);
  instance.unit = module ? vpi_get(vpiTimeUnit, module) : global;
  instance.precision = module ? vpi_get(vpiTimePrecision, module) : global;
}

// Compile of one call site: record it in order, then its check routine.
PLI_INT32 compile_Tf(PLI_BYTE8* user_data) {
  IcarusState& state = icarus_State();
  vpiHandle call = vpi_handle(vpiSysTfCall, nullptr);
  if (!call) return 0;
  state.global_precision = vpi_get(vpiTimePrecision, nullptr);
  auto owned = std::make_unique<IcarusInstance>();
  IcarusInstance* instance = owned.get();
  instance->call = call;
  instance->cell = reinterpret_cast<const s_tfcell*>(user_data);
  instance->scope = vpi_handle(vpiScope, call);
  read_Time_Scale(*instance);
  vpi_put_userdata(call, instance);
  state.by_call[call] = instance;
  state.instances.push_back(std::move(owned));
  deliver(instance, instance->cell->checktf, reason_checktf);
  return 0;
}

PLI_INT32 call_Tf(PLI_BYTE8*) {
  vpiHandle call = vpi_handle(vpiSysTfCall, nullptr);
  auto* instance = static_cast<IcarusInstance*>(vpi_get_userdata(call));
  if (!instance) instance = icarus_State().find(call, "calltf");
  if (instance) deliver(instance, instance->cell->calltf, reason_calltf);
  return 0;
}

// Delivers reason to the misc routine of every instance, in compile order.
void deliver_All(PLI_INT32 reason) {
  IcarusState& state = icarus_State();
  for (size_t i = 0; i < state.instances.size(); ++i) {
    IcarusInstance* instance = state.instances[i].get();
    deliver(instance, instance->cell->misctf, reason);
  }
}

PLI_INT32 end_Of_Compile(p_cb_data) {
  deliver_All(reason_endofcompile);
  return 0;
}

// The run's exit status is set last: vvp's $finish, and a stop under -n,
// set it back to 0 before this callback comes.
PLI_INT32 end_Of_Simulation(p_cb_data) {
  deliver_All(reason_finish);
  if (std::getenv("KRV_ICARUS_COUNTS")) {
    const IcarusCounts& c = icarus_State().counts;
    vpi_printf(
        const_cast<PLI_BYTE8*>("krv icarus: %llu name lookups, %llu scope items, %llu memory word handles\n"),
        static_cast<unsigned long long>(c.name_lookups), static_cast<unsigned long long>(c.scope_items),
        static_cast<unsigned long long>(c.word_handles));
  }
  vpip_set_return_value(krv_Run_Status() != 0 || icarus_State().errors > 0 ? 1 : 0);
  return 0;
}

void register_Callback(PLI_INT32 reason, PLI_INT32 (*routine)(p_cb_data)) {
  s_cb_data cb{};
  cb.reason = reason;
  cb.cb_rtn = routine;
  vpi_register_cb(&cb);
}

void register_Tasks() {
  for (s_tfcell* cell = veriusertfs; cell->type != 0; ++cell) {
    if (!cell->tfname || cell->tfname[0] != '$') {
      tf_error("task table: entry without a $name skipped");
      continue;
    }
    s_vpi_systf_data tf{};
    tf.type = vpiSysTask;
    tf.tfname = const_cast<PLI_BYTE8*>(cell->tfname);
    tf.compiletf = compile_Tf;
    tf.calltf = call_Tf;
    tf.user_data = reinterpret_cast<PLI_BYTE8*>(cell);
    vpi_register_systf(&tf);
  }
  register_Callback(cbEndOfCompile, end_Of_Compile);
  register_Callback(cbEndOfSimulation, end_Of_Simulation);
}

// The arguments of instance's call, read once.
const std::vector<vpiHandle>& arguments(IcarusInstance& instance) {
  if (!instance.args_read) {
    instance.args_read = true;
    if (vpiHandle it = vpi_iterate(vpiArgument, instance.call)) {
      while (vpiHandle arg = vpi_scan(it)) instance.args.push_back(arg);
    }
  }
  return instance.args;
}

IcarusInstance* current_Or_Error(const char* routine) {
  IcarusInstance* instance = icarus_State().current;
  if (!instance) tf_error("%s: called outside a task call", routine);
  return instance;
}

}  // namespace

extern "C" {

void (*vlog_startup_routines[])() = {register_Tasks, nullptr};

void* tf_getinstance(void) {
  IcarusInstance* instance = icarus_State().current;
  return instance ? instance->call : nullptr;
}

PLI_INT32 tf_nump(void) {
  IcarusInstance* instance = current_Or_Error("tf_nump");
  return instance ? static_cast<PLI_INT32>(arguments(*instance).size()) : 0;
}

handle acc_handle_tfarg(PLI_INT32 n) {
  IcarusInstance* instance = current_Or_Error("acc_handle_tfarg");
  if (!instance) return nullptr;
  const std::vector<vpiHandle>& args = arguments(*instance);
  if (n < 1 || static_cast<size_t>(n) > args.size()) {
    tf_error("acc_handle_tfarg: no argument %d", static_cast<int>(n));
    return nullptr;
  }
  return to_Acc(args[n - 1]);
}

PLI_INT32 tf_setworkarea(void* area) {
  if (IcarusInstance* instance = current_Or_Error("tf_setworkarea")) instance->work_area = area;
  return 0;
}

void* tf_getworkarea(void) {
  IcarusInstance* instance = current_Or_Error("tf_getworkarea");
  return instance ? instance->work_area : nullptr;
}

}  // extern "C"
