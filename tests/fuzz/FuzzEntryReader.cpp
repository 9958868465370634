// libFuzzer target: the entry-file reader. Each input is written as an entry
// file and read on a freshly started simulation of the in-process double, so
// every keyword class, field conversion and include path sees arbitrary text.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "KrvCoreGlobals.h"
#include "KrvEntry.h"
#include "KrvMain.h"
#include "SimDouble.h"

void krv_Main(int, char**) {}

namespace {

// A private working directory, so that includes and the parse report stay in it.
void enter_Work_Dir() {
  char templ[] = "/tmp/krv_fuzz_entry_XXXXXX";
  if (!mkdtemp(templ) || chdir(templ) != 0) abort();
  // The reader's console lines would drown libFuzzer's own output.
  int null_Fd = open("/dev/null", O_WRONLY);
  if (null_Fd >= 0) dup2(null_Fd, STDOUT_FILENO);
}

void start_Simulation() {
  krv_Core_Reset();
  krv_double::SimDouble& sim = krv_double::SimDouble::get();
  sim.reset();
  sim.setRecording(false);
  sim.addModule("krv", "krv", "krv.v", 2);
  sim.addStringParam("krv.from_File_Name", "");
  sim.addTaskCall("$krv", "krv");
  sim.addModule("tb", "tb", "tb.v", 1);
  for (const char* reg : {"tb.clk", "tb.a", "tb.b"}) sim.addReg(reg, 1);
  sim.addReg("tb.bus", 31, 0);
  sim.start();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  enter_Work_Dir();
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
