// The error block of KrvBitVec.
#include <string>

#include "KrvBitVec.h"
#include "KrvErrorBlock.h"
#include "KrvSimTime.h"

void KrvBitVec::Error(const std::string& message) const {
  krv_Report(KrvMsg::bit_Vec,
             {std::string(32, '-') + "\n", "Error text: ", message + "\n", "Object size: " + std::to_string(size),
              "Time: " + get_Sim_Time_Str(), "Halting simulation"});
}

void KrvBitVec::index_Error(uint32_t index) const {
  // Signed upper bound: a vector of width 0 shows -1.
  Error("Index " + std::to_string(index) + " is out of bit range 0:" + std::to_string(int64_t{size} - 1));
}
