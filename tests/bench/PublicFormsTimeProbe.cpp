// A bench that reports with the entry-file messages reads the time through
// the same header: nothing else is included here.
#include "KrvEntryMsg.h"

uint64_t time_Through_Entry_Msg_Header() {
  read_Sim_Time();
  return get_Sim_Time();
}
