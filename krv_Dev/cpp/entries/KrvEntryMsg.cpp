#include "KrvEntryMsg.h"

#include "KrvErrorBlock.h"

// Out of line so the bench's error lines take the framework's one error path.
void krv_Error_Msg(const std::string& message) {
  bool stop = true;
  if (Is_Entry_Exist("KRV_STOP_ON_ERROR", ext_Kind_Bool)) GetBool(stop, "KRV_STOP_ON_ERROR");
  krv_Report(KrvMsg::bench_Error_Line, {"*** KRV ERROR: " + message + " on Time: " + get_Sim_Time_Str()});
  if (stop) KrvConfig::stop_Simulation(true);
}
