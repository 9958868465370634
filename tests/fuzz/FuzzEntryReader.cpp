// libFuzzer target: the entry-file reader. Each input is written as an entry
// file and read on a freshly started simulation of the in-process double, so
// every keyword class, field conversion and include path sees arbitrary text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "KrvCoreGlobals.h"
#include "KrvEntry.h"
#include "KrvMain.h"

void krv_Main(int, char**) {}

namespace {

void start_Simulation() {
  krv_double::SimDouble& sim = krv_Fuzz_New_Simulation();
  sim.addModule("tb", "tb", "tb.v", 1);
  for (const char* reg : {"tb.clk", "tb.a", "tb.b"}) sim.addReg(reg, 1);
  sim.addReg("tb.bus", 31, 0);
  sim.start();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  krv_Fuzz_Enter_Work_Dir("entry");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  start_Simulation();
  FILE* file = fopen("fuzz_entries.txt", "wb");
  if (!file) abort();
  fwrite(data, 1, size, file);
  fclose(file);
  Read_Ext_File("fuzz_entries.txt");
  krv_Core_Reset();
  return 0;
}
