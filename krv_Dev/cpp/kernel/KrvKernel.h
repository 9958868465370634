// The one framework object: options, log set-up, registry, start-up and end path.
#ifndef KRV_KERNEL_H
#define KRV_KERNEL_H

#include <string>

#include "KrvPli.h"
#include "param_Entry.h"
#include "param_Entry_Manager.h"

class KrvKernel {
 public:
  KrvKernel();

  bool read_Config();
  void end_Simulation();
  // Once a run: the signal that ended it in the simulator, if one did.
  void report_Interrupt();
  // Bench code ended the process (call: "exit(N)" or "quick_exit") before the run's end.
  void report_Bench_Exit(const std::string& call);
  void checkpoint_Coverage();
  void save_Coverage() { checkpoint_Coverage(); }
  void set_Failed();
  void set_Ok();
  bool is_Ok() const { return ok; }

 private:
  void apply_Options();

  // The options of "Quorbel_Conf.txt", section "configuration_Param".
  param_Entry_Manager config_Section{"configuration_Param", "Quorbel_Conf.txt"};
  param_Entry_Bool append_Log{"append_Log\t\t\t= false", &config_Section};
  param_Entry_String seed_Type{"seed_Type            = default_Seed", &config_Section};
  param_Entry_Int seed_Value{"seed_Value          = 1000", &config_Section};
  param_Entry_Bool use_UnderScore{"use_UnderScore  = true", &config_Section};
  param_Entry_Int underscore_Index{"underscore_Index\t\t= 8", &config_Section};
  param_Entry_Bool internal_Error_Stop{"internal_Error_Stop\t= true", &config_Section};
  bool ok = false;
  bool interrupt_Reported = false;
};

// The global kernel, created at the first $krv check call.
KrvKernel* krv_Kernel();
void krv_Create_Kernel();

// The $krv routine: check, call and miscellaneous reasons.
extern "C" PLI_INT32 krv_vls_misc(PLI_INT32 data, PLI_INT32 reason);
void krv_Start_Up();
void notify_Sim_Event(unsigned code);

#endif
