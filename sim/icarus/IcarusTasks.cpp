// The task table registered as VPI system tasks, their call instances, and the
// reasons delivered to them (check, call, end of compile, finish).
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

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

void register_Callback(PLI_INT32 reason, PLI_INT32 (*routine)(p_cb_data)) {
  s_cb_data cb{};
  cb.reason = reason;
  cb.cb_rtn = routine;
  vpi_register_cb(&cb);
}

// The file a bench module was loaded from, found by an address inside it.
std::string module_Path(const void* address) {
  Dl_info info{};
  if (address && dladdr(address, &info) && info.dli_fname) return info.dli_fname;
  return "(a module of unknown file)";
}

// The task tables registered under the name of our first task, in the order
// vvp lists them: one per bench module loaded.
std::vector<const s_tfcell*> bench_Tables() {
  std::vector<const s_tfcell*> tables;
  vpiHandle it = vpi_iterate(vpiUserSystf, nullptr);
  while (vpiHandle systf = it ? vpi_scan(it) : nullptr) {
    s_vpi_systf_data data{};
    vpi_get_systf_info(systf, &data);
    if (data.tfname && std::strcmp(data.tfname, veriusertfs[0].tfname) == 0)
      tables.push_back(reinterpret_cast<const s_tfcell*>(data.user_data));
  }
  return tables;
}

// Two bench modules in one vvp both register $krv, and vvp calls only the
// first: the other bench would never run. Each module finds this out at the
// end of compile; the first one listed says so, every one fails the run, and
// the one whose tasks were compiled ends it before its bench starts.
bool one_Bench_Module() {
  const std::vector<const s_tfcell*> tables = bench_Tables();
  if (tables.size() < 2) return true;
  IcarusState& state = icarus_State();
  if (tables.front() == veriusertfs) {
    std::string names = module_Path(tables.front());
    for (size_t i = 1; i < tables.size(); ++i) names += " and " + module_Path(tables[i]);
    tf_error("more than one bench module in one simulation: %s; vvp runs one bench module per simulation",
             names.c_str());
  } else {
    ++state.errors;
  }
  if (!state.instances.empty()) vpi_control(vpiFinish, 1);
  return false;
}

// vvp puts its own signal handlers in place after the start-of-simulation
// callbacks: the signals wait, held, for the run's first event, where ours go
// over vvp's (IcarusSignals.cpp).
PLI_INT32 start_Of_Simulation(p_cb_data) {
  hold_Signals();
  return 0;
}

PLI_INT32 first_Event(p_cb_data) {
  take_Signals(false);
  return 0;
}

// Registered as the module loads, before vvp compiles the design: the first
// event at time 0, ahead of every event of the design.
void register_First_Event() {
  static s_vpi_time now{vpiSimTime, 0, 0, 0};
  s_cb_data cb{};
  cb.reason = cbAfterDelay;
  cb.cb_rtn = first_Event;
  cb.time = &now;
  vpi_register_cb(&cb);
}

// With KRV_ICARUS_COUNTS set, how many name lookups, scope items and memory
// word handles the run asked Icarus for: a test's view of what binds cost.
void print_Counts() {
  if (!std::getenv("KRV_ICARUS_COUNTS")) return;
  const IcarusCounts& c = icarus_State().counts;
  vpi_printf(const_cast<PLI_BYTE8*>("krv icarus: %llu name lookups, %llu scope items, %llu memory word handles\n"),
             static_cast<unsigned long long>(c.name_lookups), static_cast<unsigned long long>(c.scope_items),
             static_cast<unsigned long long>(c.word_handles));
}

// A call site of our first task ($krv) was compiled: the bench starts at the
// end of compile then, whether or not the design ever reaches the call.
bool bench_Compiled() {
  for (const auto& instance : icarus_State().instances)
    if (instance->cell == veriusertfs) return true;
  return false;
}

// The design holds no call of $krv: the bench would never run, and a design
// without its bench may run forever. The run ends before its first event.
PLI_INT32 end_Of_Compile(p_cb_data) {
  if (!one_Bench_Module()) return 0;
  mark_Run_Started();
  if (!bench_Compiled()) {
    tf_error(
        "the design holds no call of %s: krv.v is not among the sources, or the top chosen with -s does "
        "not hold it; the bench did not run",
        veriusertfs[0].tfname);
    vpi_control(vpiFinish, 1);
    return 0;
  }
  deliver_All(reason_endofcompile);
  return 0;
}

// The run's exit status is set last: vvp's $finish, and a stop under -n,
// set it back to 0 before this callback comes. It is only ever raised: a
// design's $fatal has set 1 already. A run a signal ended exits as a process
// killed by it would (128 + its number).
PLI_INT32 end_Of_Simulation(p_cb_data) {
  // vvp has put back the default handlers: a signal now must not cut the coverage save short.
  take_Signals(true);
  deliver_All(reason_finish);
  print_Counts();
  const int signal = krv_Interrupt_Signal();
  mark_Run_Ended();
  const int status = signal ? 128 + signal : krv_Run_Status() != 0 || icarus_State().errors > 0 ? 1 : 0;
  if (status != 0) vpip_set_return_value(status);
  return 0;
}

void register_Tasks() {
  // vvp runs the start-up table of a module given twice twice: one registration.
  static bool registered = false;
  if (registered) return;
  registered = true;
  // A signal from here on is noted, also during vvp's compile and the bench's start-up.
  install_Signal_Handlers();
  find_Krv_Run();
  install_Exit_Handlers();
  remove_Run_Record();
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
  register_Callback(cbStartOfSimulation, start_Of_Simulation);
  register_First_Event();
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
