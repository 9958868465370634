// libFuzzer target: the options file. Each input is written as
// "Quorbel_Conf.txt" and read as a run reads it: by the kernel that the
// first $krv call of a freshly started simulation of the in-process double
// creates. The framework is reset after every input.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "KrvCoreGlobals.h"
#include "KrvMain.h"
#include "SimDouble.h"

void krv_Main(int, char**) {}

namespace {

// A private working directory, so that the options file and the log stay in it.
void enter_Work_Dir() {
  char templ[] = "/tmp/krv_fuzz_options_XXXXXX";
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
  sim.start();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  enter_Work_Dir();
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
