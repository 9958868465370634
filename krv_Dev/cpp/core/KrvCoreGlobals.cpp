/*
 * Keeps the core globals in one function-local static built on first use; the reset frees the
 * kernel and registry, then resets every other subsystem.
 */
#include "KrvCoreGlobals.h"

#include "KrvBitVec.h"
#include "KrvConfig.h"
#include "KrvKernel.h"
#include "KrvRegistry.h"
#include "KrvSched.h"
#include "param_Entry_Manager.h"

krv_Core_Globals& krv_Core() {
  static krv_Core_Globals globals;
  return globals;
}

void krv_Core_Reset() {
  krv_Core_Globals& g = krv_Core();
  delete g.kernel;
  delete g.registry;
  g = krv_Core_Globals();
  KrvConfig::reset();
  krv_Sched_Reset();
  param_Entry_Manager::reset_Globals();
  krv_Bit_Vec_Pools_Reset();
}
