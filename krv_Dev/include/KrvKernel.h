// The one framework object: options, log set-up, registry, start-up and end path.
#ifndef KRV_KERNEL_H
#define KRV_KERNEL_H

#include <string>

#include "KrvPli.h"

// The framework options and their defaults ("Quorbel_Conf.txt", section
// "configuration_Param").
struct KrvOptions {
  bool append_Log = false;
  std::string seed_Type = "default_Seed";
  int seed_Value = 1000;
  bool use_UnderScore = true;
  int underscore_Index = 8;
  bool internal_Error_Stop = true;
};

class KrvKernel {
 public:
  KrvKernel();

  bool read_Config();
  void end_Simulation();
  void checkpoint_Coverage();
  void save_Coverage() { checkpoint_Coverage(); }
  void set_Failed();
  void set_Ok();
  bool is_Ok() const { return ok; }
  const KrvOptions& options() const { return opts; }

 private:
  bool read_Options_File();
  void apply_Options();

  KrvOptions opts;
  bool ok = false;
};

// The global kernel, created at the first $krv check call.
KrvKernel* krv_Kernel();
void krv_Create_Kernel();

// The $krv routine: check, call and miscellaneous reasons.
extern "C" PLI_INT32 krv_vls_misc(PLI_INT32 data, PLI_INT32 reason);
void krv_Start_Up();
void notify_Sim_Event(unsigned code);

#endif
