// One-line debug and error reports whose behaviour the entry file sets:
// KRV_DEBUG_LEVEL is the debug threshold (0 when missing), KRV_STOP_ON_ERROR
// false lets the run go on after an error line. Both are read at every call;
// both are optional, so a missing one is silent.
#ifndef KRV_ENTRY_MSG_H
#define KRV_ENTRY_MSG_H

#include <string>

#include "KrvConfig.h"
#include "KrvEntry.h"
// The time accessors (get_Sim_Time_Str, get_Sim_Time, read_Sim_Time) come with this header.
#include "KrvSimTime.h"

// Printed when level is at least the threshold (a higher threshold prints
// less), and always for a negative level.
static inline void krv_Debug_Msg(const std::string& message, int level) {
  int threshold = 0;
  if (Is_Entry_Exist("KRV_DEBUG_LEVEL", ext_Kind_Number)) GetInt(threshold, "KRV_DEBUG_LEVEL");
  if (level >= threshold || level < 0) krv_Print("*** KRV DEBUG: " + message + " on Time: " + get_Sim_Time_Str());
}

// Printed and counted (the run's exit status fails), then the stop is
// requested for the end of the time step.
void krv_Error_Msg(const std::string& message);

#endif
