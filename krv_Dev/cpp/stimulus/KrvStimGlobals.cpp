/*
 * Builds the stimulus globals once, on first call, and registers their reset with the core at that
 * moment.
 */
#include "KrvStimGlobals.h"

#include "KrvCoreGlobals.h"

namespace {
krv_Stim_Globals& make_State() {
  static krv_Stim_Globals globals;
  krv_Register_Reset(KrvLayer::stimulus, &krv_Stim_Reset);
  return globals;
}
}  // namespace

krv_Stim_Globals& krv_Stim() {
  static krv_Stim_Globals& globals = make_State();
  return globals;
}

void krv_Stim_Reset() {
  krv_Stim_Globals& g = krv_Stim();
  g.store_Values = false;
  g.range_List.clear();
}
