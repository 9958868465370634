#include "KrvCoreGlobals.h"

#include "KrvBitVec.h"
#include "KrvConfig.h"
#include "KrvCoverGlobals.h"
#include "KrvKernel.h"
#include "KrvRegistry.h"
#include "KrvSched.h"
#include "krv_Ext_Entry_Manager.h"
#include "param_Entry_Manager.h"
#include "krv_Value_Dump.h"

void krv_Core_Reset() {
  krv_Core_Globals& g = krv_Core();
  // Processes still waiting unwind while everything their destructors may use exists.
  krv_Procs().unwind_All();
  // The entry registries own values that use the bit-vector pools.
  krv_Ext_Entry_Manager::reset();
  delete g.kernel;
  delete g.registry;
  krv_Cover_Reset();
  krv_Value_Dump_Reset();
  g = krv_Core_Globals();
  KrvConfig::reset();
  krv_Sched_Reset();
  param_Entry_Manager::reset_Globals();
  krv_Bit_Vec_Pools_Reset();
}
