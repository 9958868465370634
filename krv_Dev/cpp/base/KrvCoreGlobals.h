// The framework core's global state, in one place. It lives from load to unload.
#ifndef KRV_CORE_GLOBALS_H
#define KRV_CORE_GLOBALS_H

#include <cstdint>
#include <utility>
#include <vector>

class KrvKernel;
class KrvRegistry;
class krv_Value_Dump;
class KrvSimEventHandler;

// The layers, bottom first. Each owner of per-run state registers its reset
// under its layer; a reset runs them from the top down, so that a layer is
// emptied while everything it uses below still exists. Processes are the
// bench's own code, above every layer: they unwind first.
enum class KrvLayer : uint8_t {
  core,
  util,
  bitvec,
  signals,
  sched,
  stimulus,
  coverage,
  entries,
  kernel,
  processes
};

struct KrvResetEntry {
  KrvLayer layer;
  void (*reset)();
};

struct krv_Core_Globals {
  void* task_Instance = nullptr;  // the $krv instance saved at end of compile
  int argc = 0;
  char** argv = nullptr;

  uint32_t sim_Time[2] = {0, 0};  // low, high word of the simulation time
  uint32_t* time_Low = nullptr;   // where each read of the time writes
  uint32_t* time_High = nullptr;

  bool reactivated = false;
  bool stop_Requested = false;
  bool stop_Mode = false;  // true: stop, false: finish
  // Errors reported in this run; any makes the simulator's exit status fail.
  uint32_t error_Count = 0;

  bool step_Request_Armed = true;
  // Changes queued in a slot that requested no step, because none of them
  // could wake anything; the slot is known by its time in ticks.
  bool quiet_Slot = false;
  uint64_t quiet_Units = 0;  // in module units, as value-change records give it
  uint64_t quiet_Ticks = 0;
  // Stamps the per-step read caches and the drive list; 64 bits never wrap.
  uint64_t step_Counter = 0;

  std::vector<std::pair<KrvSimEventHandler*, unsigned>> event_Handlers;

  KrvKernel* kernel = nullptr;
  KrvRegistry* registry = nullptr;
  // The $krv_Cover value dump (krv_Value_Dump::get), made at first use and
  // reset with the signals it reads. Never deleted at unload: its signal
  // handles may outlive the framework's pools.
  krv_Value_Dump* value_Dump = nullptr;

  // Lives from load to unload: a reset keeps it.
  std::vector<KrvResetEntry> resets;
};

// Read on every value change and step, so inline.
inline krv_Core_Globals& krv_Core() {
  static krv_Core_Globals globals;
  return globals;
}

// An owner registers its reset once it holds state; registering the same
// reset again does nothing.
void krv_Register_Reset(KrvLayer layer, void (*reset)());

// Back to the load state: every registered reset, top layer first, then the
// core's own state; for test suites that run many simulations in one process.
void krv_Core_Reset();

#endif
