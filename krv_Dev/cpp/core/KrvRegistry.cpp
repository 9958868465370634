/*
 * The registry owns its wires: destroying it deletes each one.
 */
#include "KrvRegistry.h"

#include "krv_Wire.h"

KrvRegistry::~KrvRegistry() {
  for (auto& entry : wires) delete entry.second;
}
