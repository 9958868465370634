// Prints the drivable wires the framework registered from the stub's description file.
#include <string>

#include "KrvConfig.h"
#include "KrvCoreGlobals.h"
#include "KrvMain.h"
#include "KrvRegistry.h"
#include "krv_Wire.h"

void krv_Main(int, char**) {
  krv_Print("stub bench started");
  KrvRegistry* registry = krv_Core().registry;
  if (!registry) return;
  for (auto& [name, wire] : registry->wires)
    krv_Print("wire " + name + " as krv." + wire->get_Name() + " width " + std::to_string(wire->get_Width()));
}
