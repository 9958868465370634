// The record that a run reached the end of its simulation: "krv.end" in the
// run's working directory, beside krv.log. A script that runs vvp takes a
// run as passed only on this record, so a run that ended any other way (an
// exit from bench code, a crash, a bench that never ran) cannot pass by its
// exit status alone. The record of an earlier run goes as the module loads;
// this run's is written as vvp exits (IcarusExits.cpp), with its status.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

#include "IcarusState.h"

namespace krv_icarus {

namespace {
// Named in full as the module loads: bench code that changes directory does
// not move the record away from where the run's script looks for it.
std::string record_Name = "krv.end";
}  // namespace

void remove_Run_Record() {
  char dir[4096];
  if (getcwd(dir, sizeof dir)) record_Name = std::string(dir) + "/krv.end";
  if (std::remove(record_Name.c_str()) != 0 && errno != ENOENT)
    vpi_printf(const_cast<PLI_BYTE8*>("Error ***: the old %s cannot be removed: %s\n"), record_Name.c_str(),
               std::strerror(errno));
}

// Runs as the process exits: the C streams only, no simulator call.
void write_Run_Record(int status, uint64_t ticks) {
  std::FILE* file = std::fopen(record_Name.c_str(), "w");
  bool written = file && std::fprintf(file, "Quorbel run ended at simulation time %llu (ticks) with status %d\n",
                                      static_cast<unsigned long long>(ticks), status) > 0;
  if (file && std::fclose(file) != 0) written = false;
  if (!written) std::printf("Error ***: %s cannot be written: %s\n", record_Name.c_str(), std::strerror(errno));
}

}  // namespace krv_icarus
