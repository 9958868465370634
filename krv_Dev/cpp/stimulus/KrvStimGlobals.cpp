#include "KrvStimGlobals.h"

krv_Stim_Globals& krv_Stim() {
  static krv_Stim_Globals globals;
  return globals;
}
