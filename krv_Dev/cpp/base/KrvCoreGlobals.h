// The framework core's global state, in one place. It lives from load to unload.
#ifndef KRV_CORE_GLOBALS_H
#define KRV_CORE_GLOBALS_H

#include <cstdint>
#include <utility>
#include <vector>

class KrvKernel;
class KrvRegistry;
class KrvSimEventHandler;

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
};

// Read on every value change and step, so inline.
inline krv_Core_Globals& krv_Core() {
  static krv_Core_Globals globals;
  return globals;
}

// Back to the load state (kernel and registry deleted, log settings reset);
// for test suites that run many simulations in one process.
void krv_Core_Reset();

#endif
