// The stimulus layer's global state, in one place. It lives from load to unload.
#ifndef KRV_STIM_GLOBALS_H
#define KRV_STIM_GLOBALS_H

#include "KrvBitVec.h"
#include "KrvField.h"

struct krv_Stim_Globals {
  // Generated packets and packets collected in one call cache their values.
  bool store_Values = false;
  // The chunk of a CollectData given a number.
  KrvBitVec collect_Scratch{0, 32};
  // What a lookup gives when a packet has no field 0; rebuilt on each use.
  KrvField no_Field;
};

krv_Stim_Globals& krv_Stim();

#endif
