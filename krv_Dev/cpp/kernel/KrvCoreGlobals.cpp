#include "KrvCoreGlobals.h"

#include "KrvConfig.h"

void krv_Register_Reset(KrvLayer layer, void (*reset)()) {
  std::vector<KrvResetEntry>& resets = krv_Core().resets;
  for (const KrvResetEntry& entry : resets)
    if (entry.reset == reset) return;
  resets.push_back({layer, reset});
}

void krv_Core_Reset() {
  krv_Core_Globals& g = krv_Core();
  // A copy: a reset may register an owner it makes afresh. Within a layer,
  // in the order the owners registered. (No sort: its scratch buffer is
  // freed in a way that the allocation-counting tests' operators reject.)
  const std::vector<KrvResetEntry> order = g.resets;
  for (int layer = static_cast<int>(KrvLayer::processes); layer >= 0; --layer)
    for (const KrvResetEntry& entry : order)
      if (static_cast<int>(entry.layer) == layer) entry.reset();
  std::vector<KrvResetEntry> resets = std::move(g.resets);
  g = krv_Core_Globals();
  g.resets = std::move(resets);
  // The settings share the core's floor and go with it, last.
  KrvConfig::reset();
}
