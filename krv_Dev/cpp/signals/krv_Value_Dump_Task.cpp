#include "krv_Value_Dump_Task.h"

#include <string>
#include <vector>

#include "KrvCoreGlobals.h"
#include "KrvErrorBlock.h"
#include "KrvPli.h"
#include "KrvSimTime.h"
#include "krv_Value_Dump.h"

namespace {

// The full names of the arguments the task can dump: nets and registers. Any
// other argument is reported and left out, since it names no signal to bind.
std::vector<std::string> signal_Names(PLI_INT32 count) {
  std::vector<std::string> names;
  for (PLI_INT32 i = 1; i <= count; ++i) {
    handle arg = acc_handle_tfarg(i);
    const PLI_INT32 type = arg ? acc_fetch_type(arg) : 0;
    const char* name = type == accReg || type == accNet ? acc_fetch_fullname(arg) : nullptr;
    if (!name || !*name) {
      krv_Report(KrvMsg::value_Dump_Arg, {"$krv_Cover args must be wire or reg \n"});
      continue;
    }
    names.emplace_back(name);
  }
  return names;
}

// The framework's time once $krv has started it up; before that, or in a
// design without $krv, the time as the calling instance sees it.
uint64_t dump_Time() {
  const krv_Core_Globals& g = krv_Core();
  if (g.time_Low && g.task_Instance) {
    read_Sim_Time();
    return get_Sim_Time();
  }
  PLI_INT32 high = 0;
  const PLI_INT32 low = tf_igetlongtime(&high, tf_getinstance());
  return (static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32) | static_cast<uint32_t>(low);
}

}  // namespace

extern "C" PLI_INT32 krv_Cover_Check(PLI_INT32 /*data*/, PLI_INT32 /*reason*/) {
  krv_Value_Dump& dump = krv_Value_Dump::get();
  const PLI_INT32 count = tf_nump();
  dump.open_File();
  if (count == 0)
    krv_Report(KrvMsg::value_Dump_No_Args,
               {"krv_Cover must have parameter. the parameter should be variable or reg \n"});
  const std::vector<std::string> names = signal_Names(count);
  KrvSigArr* group = dump.add_Group(names);
  if (!group)
    krv_Report(KrvMsg::value_Dump_Full, {"$krv_Cover: at most " + std::to_string(krv_Value_Dump::max_Groups) +
                                         " instances can dump, this one writes nothing \n"});
  tf_setworkarea(group);
  return 0;
}

extern "C" PLI_INT32 krv_Cover_Call(PLI_INT32 /*data*/, PLI_INT32 /*reason*/) {
  const uint64_t time = dump_Time();
  krv_Value_Dump& dump = krv_Value_Dump::get();
  void* group = tf_getworkarea();
  if (dump.owns(group)) dump.dump(*static_cast<KrvSigArr*>(group), time);
  return 0;
}
