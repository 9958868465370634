// The library's entry: the task table the simulator reads, and $krv.
#include <exception>
#include <string>

#include "KrvConfig.h"
#include "KrvErrorBlock.h"
#include "KrvConsoleBuf.h"
#include "KrvCoreGlobals.h"
#include "KrvHdlMemImpl.h"
#include "KrvKernel.h"
#include "KrvMain.h"
#include "KrvPli.h"
#include "KrvStubFile.h"
#include "KrvTimeStep.h"
#include "krv_Value_Dump_Task.h"

// Every console line gets its "KRV: " prefix for as long as the library is loaded.
static KrvConsoleBuf krv_Console_Buf;

s_tfcell veriusertfs[] = {
    {usertask, 0, krv_vls_misc, nullptr, krv_vls_misc, krv_vls_misc, "$krv", 0, nullptr, nullptr, {}},
    {usertask, 0, krv_Mem_Call, nullptr, nullptr, nullptr, "$krv_Memory", 0, nullptr, nullptr, {}},
    {usertask, 0, krv_Cover_Check, nullptr, krv_Cover_Call, nullptr, "$krv_Cover", 0, nullptr, nullptr, {}},
    {0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr, {}},
};

void DbgExport::DbgExpMethod() {}

static void end_Of_Compile() {
  krv_Core().task_Instance = tf_getinstance();
  if (!krv_Core().task_Instance) {
    krv_Create_Kernel();
    krv_Interface_Error("tf_getinstance gave no instance of $krv at end of compile");
  }
  krv_Start_Up();
}

static void run_Reason(PLI_INT32 reason);

// An exception from bench code run outside a process (krv_Main, an event
// handler, a callback process) must not cross into the simulator, which would
// abort on it: it is reported with its text and the run stops, failed.
static void bench_Exception(PLI_INT32 reason, const std::string& what) {
  krv_Report(KrvMsg::bench_Exception, {"the error is :", "an exception ended the bench code: " + what,
                                       "time is " + get_Sim_Time_Str(), "stop simulation"});
  // The step or start-up it broke off never reaches its own end-of-step stop.
  if (reason != reason_finish && reason != reason_restart) krv_Stop_Sim();
}

extern "C" PLI_INT32 krv_vls_misc(PLI_INT32 /*data*/, PLI_INT32 reason) {
  try {
    run_Reason(reason);
  } catch (const std::exception& e) {
    bench_Exception(reason, e.what());
  } catch (...) {
    bench_Exception(reason, "an exception of no standard type");
  }
  return 1;
}

static void run_Reason(PLI_INT32 reason) {
  switch (reason) {
    case reason_checktf:
      krv_Create_Kernel();
      break;
    case reason_restart:
    case reason_finish:
      // First, so the line that says why the run ended comes before what the bench makes of it.
      if (KrvKernel* k = krv_Kernel()) k->report_Interrupt();
      end_Quiet_Slot(nullptr);
      notify_Sim_Event(reason == reason_finish ? 1 : 2);
      if (KrvKernel* k = krv_Kernel()) k->end_Simulation();
      break;
    case reason_synch:
      krv_Time_Step();
      break;
    case reason_reactivate:
      end_Quiet_Slot(nullptr);
      request_Synch();
      krv_Core().reactivated = true;
      break;
    case reason_endofcompile:
      end_Of_Compile();
      break;
    case reason_interactive:
      notify_Sim_Event(0);
      break;
    default:
      break;
  }
}

void krv_Start_Up() {
  krv_Core_Globals& g = krv_Core();
  krv_Create_Kernel();
  g.time_Low = &g.sim_Time[0];
  g.time_High = &g.sim_Time[1];
  if (g.stop_Requested) {
    krv_Stop_Sim();
    return;
  }
  // A signal while the simulator compiled the design: the bench does not
  // start, and the simulator ends the run at its first event.
  if (krv_Interrupt_Signal()) return;
  check_Stub_File();
  g.argc = acc_fetch_argc();
  g.argv = acc_fetch_argv();
  DbgExport::DbgExpMethod();
  krv_Main(g.argc, g.argv);
  // One during the bench's start-up is acted on now that the start-up is
  // whole: the first step waits for the end of the time slot, and the
  // simulator ends the run at its first event, before it. (A run continued
  // from vvp's prompt takes that step then.)
  if (krv_Interrupt_Signal()) {
    request_Synch();
    return;
  }
  krv_Time_Step();
}
