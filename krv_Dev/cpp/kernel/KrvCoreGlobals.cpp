#include "KrvCoreGlobals.h"

#include <algorithm>

#include "KrvConfig.h"

void krv_Register_Reset(KrvLayer layer, void (*reset)()) {
  std::vector<KrvResetEntry>& resets = krv_Core().resets;
  for (const KrvResetEntry& entry : resets)
    if (entry.reset == reset) return;
  resets.push_back({layer, reset});
}

void krv_Core_Reset() {
  krv_Core_Globals& g = krv_Core();
  // A copy: a reset may register an owner it makes afresh.
  std::vector<KrvResetEntry> order = g.resets;
  // Within a layer, in the order the owners registered.
  std::stable_sort(order.begin(), order.end(),
                   [](const KrvResetEntry& a, const KrvResetEntry& b) { return a.layer > b.layer; });
  for (const KrvResetEntry& entry : order) entry.reset();
  std::vector<KrvResetEntry> resets = std::move(g.resets);
  g = krv_Core_Globals();
  g.resets = std::move(resets);
  // The settings share the core's floor and go with it, last.
  KrvConfig::reset();
}
