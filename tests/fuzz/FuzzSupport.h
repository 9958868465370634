// What the framework's fuzz targets share: a private working directory and a
// fresh simulation of the in-process double with the stub module krv.
#ifndef KRV_FUZZ_SUPPORT_H
#define KRV_FUZZ_SUPPORT_H

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "KrvCoreGlobals.h"
#include "SimDouble.h"

// A private working directory under /tmp named after the target, so that its
// files and the log stay in it.
inline void krv_Fuzz_Enter_Work_Dir(const std::string& target) {
  std::string templ = "/tmp/krv_fuzz_" + target + "_XXXXXX";
  if (!mkdtemp(&templ[0]) || chdir(templ.c_str()) != 0) abort();
  // The readers' console lines would drown libFuzzer's own output.
  int null_Fd = open("/dev/null", O_WRONLY);
  if (null_Fd >= 0) dup2(null_Fd, STDOUT_FILENO);
}

// Resets the framework and the double and sets up the stub module, whose
// from_File_Name parameter names the stub description file (empty: none).
// The caller adds its design and starts the simulation.
inline krv_double::SimDouble& krv_Fuzz_New_Simulation(const std::string& stub_File = "") {
  krv_Core_Reset();
  krv_double::SimDouble& sim = krv_double::SimDouble::get();
  sim.reset();
  sim.setRecording(false);
  sim.addModule("krv", "krv", "krv.v", 2);
  sim.addStringParam("krv.from_File_Name", stub_File);
  sim.addTaskCall("$krv", "krv");
  return sim;
}

#endif
