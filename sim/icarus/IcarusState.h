// State shared by the PLI routines over Icarus Verilog's VPI (internal to sim/icarus).
//
// Everything the layer remembers lives in one IcarusState. The simulator's thread
// and, while it waits, one framework thread call the routines, never both at once,
// so nothing here is locked and nothing is thread-local.
#ifndef KRV_ICARUS_STATE_H
#define KRV_ICARUS_STATE_H

#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <vpi_user.h>

#include "KrvPli.h"

namespace krv_icarus {

struct IcarusInstance;

// One tf_isetlongdelay armed in the simulator.
struct IcarusDelay {
  IcarusInstance* instance = nullptr;
  vpiHandle cb = nullptr;
  s_vpi_time time{};
};

// One call site of a task of the task table.
struct IcarusInstance {
  vpiHandle call = nullptr;  // the vpiSysTfCall; what tf_getinstance gives
  const s_tfcell* cell = nullptr;
  vpiHandle scope = nullptr;  // scope of the call, for relative names
  int unit = 0;               // time unit exponent of the calling module
  int precision = 0;          // time precision exponent of the calling module
  void* work_area = nullptr;
  bool args_read = false;
  std::vector<vpiHandle> args;
  std::vector<std::unique_ptr<IcarusDelay>> delays;
  mutable uint64_t unit_ticks = 0;  // simulation ticks per time unit; 0 until first needed
  bool synch_armed = false;         // a synchronisation callback is pending for this slot
  s_cb_data synch_cb{};             // reused for every synchronisation request
  s_vpi_time synch_time{};
};

// What the value routines need of an object. Icarus's vpi_get is costly per
// call, and signals and variables keep their handle for the run: theirs is
// read once, into the record that the framework's handle points to.
struct IcarusValueInfo {
  PLI_INT32 type = 0;
  PLI_INT32 size = 0;
};
struct IcarusSignal {
  vpiHandle object = nullptr;
  IcarusValueInfo info;
};

// One acc_vcl_add registration.
struct IcarusWatch {
  vpiHandle object = nullptr;
  p_vc_fn routine = nullptr;
  void* user_data = nullptr;
  IcarusInstance* instance = nullptr;  // gives the time unit and the current instance
  vpiHandle cb = nullptr;
  s_vpi_time time{};
  s_vpi_value value{};
  int running = 0;       // nesting depth of its routine
  bool deleted = false;  // deleted while running: removed once the routine returns
};

// Position of an acc_next / acc_next_child walk, so a full walk stays linear.
struct IcarusWalk {
  bool valid = false;
  vpiHandle scope = nullptr;
  std::vector<PLI_INT32> types;
  std::vector<vpiHandle> items;
  size_t last = 0;
};

using IcarusWatchKey = std::tuple<vpiHandle, p_vc_fn, void*>;

// Frees what calloc gave.
struct IcarusFree {
  void operator()(void* p) const { std::free(p); }
};

// The tf_nodeinfo image of one memory argument: a copy of the design's words
// that is brought up to date word by word, as the framework reads and writes
// them (IcarusMemory.cpp). The image and the stamps come zeroed from calloc,
// so the pages of a large memory cost nothing until the framework touches them.
struct IcarusMemory {
  std::string name;
  vpiHandle object = nullptr;
  PLI_INT32 low = 0;  // the index of image position 0
  size_t count = 0;   // words
  int width = 0;
  int groups = 0;                                  // bytes of one aval (and one bval) part
  std::unique_ptr<PLI_BYTE8[], IcarusFree> image;  // what the framework reads and writes
  // Per word: the entry into the framework in which it was fetched, or
  // stored_stamp while it waits for its push; an older entry is stale.
  std::unique_ptr<uint32_t[], IcarusFree> stamps;
  uint32_t entry = 1;            // the current entry into the framework
  std::vector<uint32_t> stored;  // positions stored since the last push, in order
  size_t next_push = 0;          // shared by nested pushes
  static constexpr uint32_t stored_stamp = UINT32_MAX;
};

// What the layer asked of Icarus that can cost in proportion to the design:
// lookups by name, items scanned in a scope, handles of single memory words.
// Printed at the end of the run when KRV_ICARUS_COUNTS is set, for the tests
// that check a bind touches nothing but its own name.
struct IcarusCounts {
  uint64_t name_lookups = 0;
  uint64_t scope_items = 0;
  uint64_t word_handles = 0;
};

class IcarusState {
 public:
  std::vector<std::unique_ptr<IcarusInstance>> instances;  // in compile order
  std::unordered_map<vpiHandle, IcarusInstance*> by_call;
  IcarusInstance* current = nullptr;  // instance of the delivery in progress
  IcarusInstance* recent = nullptr;   // instance of the latest delivery
  int global_precision = 0;           // exponent of vpiSimTime ticks
  std::map<IcarusWatchKey, std::unique_ptr<IcarusWatch>> watches;
  std::vector<std::unique_ptr<IcarusWatch>> retired;  // deleted inside their own routine
  IcarusWalk object_walk;
  IcarusWalk child_walk;
  std::vector<std::unique_ptr<IcarusMemory>> memories;
  std::unordered_map<vpiHandle, std::unique_ptr<IcarusSignal>> signals;  // one record per signal or variable
  int errors = 0;  // tf_error reports: like the framework's own errors, they fail the run
  IcarusCounts counts;

  // The instance behind a tf_getinstance result; null (and an error) otherwise.
  // The framework passes the instance of the delivery under way: no lookup.
  IcarusInstance* find(void* instance, const char* routine) {
    if (current && current->call == instance) return current;
    if (recent && recent->call == instance) return recent;
    return find_Other(instance, routine);
  }
  IcarusInstance* current_or_recent() const { return current ? current : recent; }
  // A copy of text that stays valid to the end of the run.
  char* keep_text(const char* text);

 private:
  IcarusInstance* find_Other(void* instance, const char* routine);
  std::unordered_set<std::string> texts_;
};

// Plain data on every routine's path: the layer's routines run only once the
// simulator has loaded the module, after its static objects exist.
extern IcarusState icarus_state;
inline IcarusState& icarus_State() { return icarus_state; }

// Calls routine(data, reason) of instance's entry with instance made current.
PLI_INT32 deliver(IcarusInstance* instance, p_tffn routine, PLI_INT32 reason);

// Makes an instance current for the lifetime of the guard.
class IcarusCurrent {
 public:
  explicit IcarusCurrent(IcarusInstance* instance) : saved_(icarus_state.current) {
    icarus_state.current = instance;
    if (instance) icarus_state.recent = instance;
  }
  ~IcarusCurrent() { icarus_state.current = saved_; }
  IcarusCurrent(const IcarusCurrent&) = delete;
  IcarusCurrent& operator=(const IcarusCurrent&) = delete;

 private:
  IcarusInstance* saved_;
};

// Every entry into the framework (a task routine, a value-change routine) runs
// inside one of these: on entry and on exit the words the framework wrote go to
// the design, and on entry the words it read before go stale (IcarusMemory.cpp).
void memories_Enter();
void memories_Leave();
class IcarusFrameworkCall {
 public:
  IcarusFrameworkCall() {
    if (!icarus_state.memories.empty()) memories_Enter();
  }
  ~IcarusFrameworkCall() {
    if (!icarus_state.memories.empty()) memories_Leave();
  }
  IcarusFrameworkCall(const IcarusFrameworkCall&) = delete;
  IcarusFrameworkCall& operator=(const IcarusFrameworkCall&) = delete;
};

// 10^exponent; 1 for a negative exponent.
uint64_t ten_Power(int exponent);
// Simulation ticks per time unit of instance's module (1 when null); worked
// out at first use, after the compile has fixed the global precision.
uint64_t first_Unit_Ticks(const IcarusInstance* instance);
inline uint64_t unit_Ticks(const IcarusInstance* instance) {
  if (!instance) return 1;
  return instance->unit_ticks ? instance->unit_ticks : first_Unit_Ticks(instance);
}
// Simulation ticks to and from the time unit of instance's module (ticks when null).
inline uint64_t ticks_To_Units(uint64_t ticks, const IcarusInstance* instance) {
  const uint64_t unit = unit_Ticks(instance);
  return unit == 1 ? ticks : ticks / unit;
}
inline uint64_t units_To_Ticks(uint64_t units, const IcarusInstance* instance) {
  return units * unit_Ticks(instance);
}

// Catches SIGINT, SIGTERM and SIGHUP over the handlers in place (IcarusSignals.cpp):
// at the module's load, over the simulator's own at the run's first event, and
// again for the end path.
void install_Signal_Handlers();
// Notes krv-run's pid, when it started this vvp: the sender of the signals it hands on.
void find_Krv_Run();
// Blocks them on the simulator's thread while the simulator puts its own
// handlers in place (from the start-of-simulation callbacks on).
void hold_Signals();
// Ours over the simulator's, a signal noted before them handed on, and the
// signals unblocked: at the run's first event (held on there when a signal
// was handed on: the run is about to end) and at its end.
void take_Signals(bool run_Ended);
// At each synchronisation: forgets a SIGINT that vvp's prompt went on from.
void note_Step_Signal();

// The record that the run reached its end (IcarusRunRecord.cpp): an earlier
// run's removed at load, this run's written as vvp exits, with its exit
// status and the simulation time (ticks) of the run's end.
void remove_Run_Record();
void write_Run_Record(int status, uint64_t ticks);

// The process's end (IcarusExits.cpp): handlers of exit and quick_exit put in
// place at load; bench code's call of either between the run's start (end of
// compile) and its end fails the run, and vvp's exit after the end writes krv.end.
void install_Exit_Handlers();
void mark_Run_Started();
void mark_Run_Ended();

// Full name of an object for error texts ("object" when it has none).
const char* name_Of(vpiHandle object);

// The framework's handle of a signal or variable is its IcarusSignal with bit 0
// set (records and Icarus's objects are aligned); any other is the vpiHandle.
inline IcarusSignal* signal_Of(handle object) {
  const auto bits = reinterpret_cast<uintptr_t>(object);
  return (bits & 1) ? reinterpret_cast<IcarusSignal*>(bits - 1) : nullptr;
}
inline vpiHandle to_Vpi(handle object) {
  IcarusSignal* signal = signal_Of(object);
  return signal ? signal->object : reinterpret_cast<vpiHandle>(object);
}
// The object behind a handle; an error line when it is null.
vpiHandle null_Handle_Error(const char* routine);
inline vpiHandle object_Or_Error(handle object, const char* routine) {
  return object ? to_Vpi(object) : null_Handle_Error(routine);
}
// The handle the framework gets for an object: the same one every time.
handle to_Acc(vpiHandle object);
// Signals and variables: the objects whose handle lasts the whole run.
inline bool lasting(PLI_INT32 vpi_type) {
  return vpi_type == vpiNet || vpi_type == vpiReg || vpi_type == vpiIntegerVar || vpi_type == vpiTimeVar;
}
inline uint64_t time_Of(const s_vpi_time& t) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(t.high)) << 32) | static_cast<uint32_t>(t.low);
}

}  // namespace krv_icarus

#endif
