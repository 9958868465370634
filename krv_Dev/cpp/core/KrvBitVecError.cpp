// The error block of KrvBitVec.
#include <string>

#include "KrvBitVec.h"
#include "KrvConfig.h"
#include "KrvTimeStep.h"

void KrvBitVec::Error(const std::string& message) const {
  krv_Print("Error ***: At KrvBitVec object: ");
  krv_Print(std::string(32, '-') + "\n");
  krv_Print("Error text: ");
  krv_Print(message + "\n");
  krv_Print("Object size: " + std::to_string(size));
  krv_Print("Time: " + get_Sim_Time_Str());
  krv_Print("Halting simulation");
  KrvConfig::stop_Simulation(false);
}

void KrvBitVec::index_Error(uint32_t index) const {
  // Signed upper bound: a vector of width 0 shows -1.
  Error("Index " + std::to_string(index) + " is out of bit range 0:" + std::to_string(int64_t{size} - 1));
}
