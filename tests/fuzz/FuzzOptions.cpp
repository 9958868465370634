// libFuzzer target: the options file. Each input is written as
// "Quorbel_Conf.txt" and read as a run reads it: by the kernel that the
// first $krv call of a freshly started simulation of the in-process double
// creates. The framework is reset after every input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "FuzzSupport.h"
#include "KrvCoreGlobals.h"
#include "KrvMain.h"

void krv_Main(int, char**) {}

namespace {

void start_Simulation() {
  krv_double::SimDouble& sim = krv_Fuzz_New_Simulation();
  sim.start();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  krv_Fuzz_Enter_Work_Dir("options");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* file = fopen("Quorbel_Conf.txt", "wb");
  if (!file) abort();
  fwrite(data, 1, size, file);
  fclose(file);
  start_Simulation();
  krv_Core_Reset();
  // An input that sets append_Log would let the log grow from run to run.
  unlink("krv.log");
  return 0;
}
