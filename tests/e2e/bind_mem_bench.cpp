// Binds each signal named by a simulator argument +bind=<name>, in order,
// tells for each +exists=<name> whether the design has it, then prints the
// widths and the simulator's peak resident memory so far: a lookup that made
// Icarus build anything per memory word shows in the peak.
#include <fstream>
#include <string>
#include <vector>

#include "KrvConfig.h"
#include "KrvMain.h"
#include "KrvSig.h"

namespace {
std::string peak_Resident() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.compare(0, 6, "VmHWM:") == 0) return std::to_string(std::stol(line.substr(6))) + " kB";
  return "unknown";
}
}  // namespace

void krv_Main(int argc, char** argv) {
  const std::string bind = "+bind=", exists = "+exists=";
  std::vector<KrvSig> signals;
  for (int i = 0; i < argc && argv && argv[i]; ++i) {
    const std::string arg = argv[i];
    if (arg.compare(0, bind.size(), bind) == 0) signals.emplace_back(arg.substr(bind.size()));
    if (arg.compare(0, exists.size(), exists) == 0) {
      const std::string name = arg.substr(exists.size());
      krv_Print("bind bench: " + name + (KrvSig::IsExist(name) ? " exists" : " does not exist"));
    }
  }
  std::string widths;
  for (KrvSig& s : signals) widths += " " + std::to_string(s.GetSize());
  krv_Print("bind bench: " + std::to_string(signals.size()) + " bound, widths" + widths);
  krv_Print("bind bench: peak resident " + peak_Resident());
}
