// libFuzzer target: the stub description file. Each input is written as the
// file that the stub module's from_File_Name parameter names, and read at the
// start of a freshly started simulation of the in-process double, so every
// wire line is parsed and registered. The framework is reset after every input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "FuzzSupport.h"
#include "KrvCoreGlobals.h"
#include "KrvMain.h"

void krv_Main(int, char**) {}

namespace {

void start_Simulation() {
  krv_double::SimDouble& sim = krv_Fuzz_New_Simulation("stub_desc.txt");
  sim.addModule("tb", "tb", "tb.v", 1);
  sim.addReg("tb.a", 1);
  sim.addReg("tb.bus", 8, 0);
  sim.start();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  krv_Fuzz_Enter_Work_Dir("stub");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* file = fopen("stub_desc.txt", "wb");
  if (!file) abort();
  fwrite(data, 1, size, file);
  fclose(file);
  start_Simulation();
  krv_Core_Reset();
  return 0;
}
