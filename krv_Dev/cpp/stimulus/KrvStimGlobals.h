// The stimulus layer's global state, in one place. Made at first use; a
// reset (between the simulations of a test suite) empties it.
#ifndef KRV_STIM_GLOBALS_H
#define KRV_STIM_GLOBALS_H

#include "KrvBitVec.h"
#include "KrvFastList.h"
#include "KrvField.h"
#include "KrvRange.h"

struct krv_Stim_Globals {
  // Generated packets and packets collected in one call cache their values.
  bool store_Values = false;
  // The chunk of a CollectData given a number.
  KrvBitVec collect_Scratch{0, 32};
  // What a lookup gives when a packet has no field 0; rebuilt on each use.
  KrvField no_Field;
  // The range list that range-list generators are set up from
  // (krv_Gen_Range_List).
  KrvFastList<KrvRange> range_List;
};

krv_Stim_Globals& krv_Stim();
// Registered with the core's resets when the state is first reached.
void krv_Stim_Reset();

#endif
