#include "KrvRegistry.h"

#include "KrvCoreGlobals.h"
#include "KrvHdlMemImpl.h"
#include "KrvSigImpl.h"
#include "krv_Signal_Cb.h"
#include "krv_Wire.h"

namespace {
// The names go after the scheduler, whose waits still point into their
// event sources, and after every layer above that holds signal handles.
void delete_Registry() {
  delete krv_Core().registry;
  krv_Core().registry = nullptr;
}
}  // namespace

KrvRegistry::KrvRegistry() { krv_Register_Reset(KrvLayer::signals, &delete_Registry); }

KrvRegistry::~KrvRegistry() {
  for (krv_Cb* cb : other_Cbs) delete cb;
  for (auto& entry : signal_Cbs) delete entry.second;
  for (auto& entry : signals) delete entry.second;
  for (auto& entry : wires) delete entry.second;
  for (auto& entry : memories) delete entry.second;
}
