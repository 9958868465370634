/*
 * Turns fast-list faults into reports under KrvMsg::fast_List. A plain message, a bad index with
 * its range, or a bad size against the capacity bound each builds its text and passes it through
 * krv_Fast_List_Error.
 */
#include "KrvFastList.h"

#include <string>

#include "KrvErrorBlock.h"

void krv_Fast_List_Error(const char* message) {
  krv_Report(KrvMsg::fast_List, {"the error is:", message, "Making stop simulation"});
}

void krv_Fast_List_Index_Error(uint32_t index, uint32_t count) {
  // Signed upper bound: an empty list shows -1.
  std::string message =
      "index " + std::to_string(index) + "  is out of range 0 :" + std::to_string(static_cast<int64_t>(count) - 1);
  krv_Fast_List_Error(message.c_str());
}

void krv_Fast_List_Size_Error(uint32_t size) {
  std::string message = "size " + std::to_string(size) +
                        " is out of range 0 :" + std::to_string(krv_Fast_List_Max_Capacity - 4) + " can't resize";
  krv_Fast_List_Error(message.c_str());
}
