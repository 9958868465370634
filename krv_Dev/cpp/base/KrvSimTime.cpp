// The simulation time, kept in the core state: every folder reads it here,
// none needs the time step for it.
#include "KrvSimTime.h"

#include "KrvCoreGlobals.h"
#include "KrvPli.h"

void read_Sim_Time() {
  krv_Core_Globals& g = krv_Core();
  if (!g.time_Low || !g.time_High) return;
  PLI_INT32 high = 0;
  PLI_INT32 low = tf_igetlongtime(&high, g.task_Instance);
  *g.time_Low = static_cast<uint32_t>(low);
  *g.time_High = static_cast<uint32_t>(high);
}

uint64_t get_Sim_Time() {
  const krv_Core_Globals& g = krv_Core();
  return (static_cast<uint64_t>(g.sim_Time[1]) << 32) | g.sim_Time[0];
}

std::string get_Sim_Time_Str() { return std::to_string(get_Sim_Time()); }
