// Looks up the signal named by the simulator argument +lookup=<name>: tells
// whether the design has it, then binds it, which stops the run with the
// framework's error when the name does not resolve.
#include <string>

#include "KrvConfig.h"
#include "KrvMain.h"
#include "KrvSig.h"

namespace {
std::string name_Argument(int argc, char** argv) {
  const std::string key = "+lookup=";
  for (int i = 0; i < argc && argv && argv[i]; ++i) {
    const std::string arg = argv[i];
    if (arg.compare(0, key.size(), key) == 0) return arg.substr(key.size());
  }
  return "";
}
}  // namespace

void krv_Main(int argc, char** argv) {
  const std::string name = name_Argument(argc, argv);
  const bool exists = KrvSig::IsExist(name);
  krv_Print("lookup bench: " + name + (exists ? " exists" : " does not exist"));
  KrvSig signal(name);
  if (exists) krv_Print("lookup bench: bound " + name + " width " + std::to_string(signal.GetSize()));
  // After the lookup, bound or reported as not found, the answer is the same.
  krv_Print("lookup bench: after binding " + name + (KrvSig::IsExist(name) ? " exists" : " does not exist"));
}
