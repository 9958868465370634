#include "KrvRegistry.h"

#include "KrvHdlMemImpl.h"
#include "KrvSigImpl.h"
#include "krv_Signal_Cb.h"
#include "krv_Wire.h"

KrvRegistry::~KrvRegistry() {
  for (krv_Cb* cb : other_Cbs) delete cb;
  for (auto& entry : signal_Cbs) delete entry.second;
  for (auto& entry : signals) delete entry.second;
  for (auto& entry : wires) delete entry.second;
  for (auto& entry : memories) delete entry.second;
}
