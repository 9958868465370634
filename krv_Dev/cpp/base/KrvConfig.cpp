/*
 * Keeps the framework's process-wide settings in static members: the log, the random seed,
 * underscore grouping, the error action and the output directory. The log is reached either as a
 * C++ stream over a descriptor or as a C FILE*, both appending to the same path, and each getter
 * closes the other form first, so only one is open at a time. A failed open, write or flush calls
 * log_Lost once, which sets log_Failed; after that, log writes are dropped or skipped. Stop and
 * finish requests are only recorded in the core globals, and krv_Stop_Sim later acts on them
 * through the simulator. reset returns every setting to its start value.
 */
#include "KrvConfig.h"

#include <unistd.h>

#include <ext/stdio_filebuf.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <iostream>
#include <vector>

#include "KrvCoreGlobals.h"
#include "KrvErrorBlock.h"
#include "KrvFileIo.h"
#include "KrvKernel.h"
#include "KrvPli.h"
#include "KrvRandom.h"
#include "KrvSig.h"
#include "KrvSimTime.h"
#include "KrvUtil.h"
#include "krv_Monitor.h"

std::string KrvConfig::log_Path;
std::ostream* KrvConfig::log_Stream = nullptr;
FILE* KrvConfig::log_Handle = nullptr;
// Set only by log_Lost; until reset, no later call tries to open the log again.
bool KrvConfig::log_Failed = false;
unsigned KrvConfig::seed = 1;
bool KrvConfig::use_Underscore = true;
// set_Underscore stores 0 here too, but reports it as an error.
unsigned KrvConfig::underscore_Group = 8;
// 1 makes do_Stop request a finish; any other value requests a stop.
int32_t KrvConfig::error_Action = 0;
std::string KrvConfig::output_Dir;

static std::string current_Dir() {
  // Starts at 1000 bytes and doubles on ERANGE, so a 2500-character path takes 1000, then 2000,
  // then 4000. Any other getcwd failure gives ".".
  std::vector<char> buf(1000);
  while (getcwd(buf.data(), buf.size()) == nullptr) {
    if (errno != ERANGE) return ".";
    buf.resize(buf.size() * 2);
  }
  return buf.data();
}

const std::string& KrvConfig::get_Log_Path() {
  if (log_Path.empty()) log_Path = current_Dir() + "//krv.log";
  return log_Path;
}

namespace {

// The log stream over the descriptor of the output-file open; it closes it.
struct Log_File_Stream : std::ostream {
  __gnu_cxx::stdio_filebuf<char> buffer;
  // The base is built before the buffer member exists, so it gets no buffer and is pointed at the
  // buffer in the body.
  explicit Log_File_Stream(int fd) : std::ostream(nullptr), buffer(fd, std::ios::out) { rdbuf(&buffer); }
};

// Where reports go once the log is lost: nowhere (a stream without a buffer).
std::ostream& lost_Log() {
  // A stream without a buffer sets badbit on each write and drops the text.
  static std::ostream nowhere(nullptr);
  return nowhere;
}

}  // namespace

std::ostream& KrvConfig::get_Log_Stream() {
  const std::string& path = get_Log_Path();
  // Closing the handle flushes its pending lines first, so they land before anything written
  // through the stream.
  if (log_Handle) {
    std::fclose(log_Handle);
    log_Handle = nullptr;
  }
  if (!log_Stream) {
    // log_Failed is only consulted when no stream is open; a stream opened before the loss keeps
    // being returned.
    if (log_Failed) return lost_Log();
    KrvFileResult opened;
    // Written at its end, and created rather than losing the report.
    const int fd = krv_Open_Output(path, KrvOutMode::append, opened);
    if (fd < 0) {
      log_Lost(opened.describe());
      return lost_Log();
    }
    // Owned through log_Stream, and deleted by close_Log or get_Log_File_Handle, which also closes
    // the descriptor.
    log_Stream = new Log_File_Stream(fd);
  }
  return *log_Stream;
}

FILE* KrvConfig::get_Log_File_Handle() {
  const std::string& path = get_Log_Path();
  if (log_Stream) {
    delete log_Stream;
    log_Stream = nullptr;
  }
  // After the log is lost this returns nullptr, and callers skip their writes.
  if (!log_Handle && !log_Failed) {
    KrvFileResult opened;
    log_Handle = krv_Open_Output_File(path, KrvOutMode::append, opened);
    if (!log_Handle) {
      std::fprintf(stderr, "KrvConfig::get_Log_File_Handle() - Could not open krv.log\n");
      log_Lost(opened.describe());
    }
  }
  return log_Handle;
}

void KrvConfig::empty_Log() {
  // Closing first keeps buffered data from being written after the truncation.
  close_Log();
  if (log_Failed) return;
  KrvFileResult opened;
  FILE* log = krv_Open_Output_File(get_Log_Path(), KrvOutMode::truncate, opened);
  if (!log) {
    log_Lost(opened.describe());
    return;
  }
  // The emptied log is left holding a single newline.
  std::fputs("\n", log);
  std::fclose(log);
}

bool KrvConfig::check_Log() {
  if (log_Failed) return false;
  // Flushing first makes a failed write of buffered data show in the stream state. The report
  // below uses whatever errno holds after these flushes.
  const bool stream_Bad = log_Stream && (log_Stream->flush(), !*log_Stream);
  const bool handle_Bad = log_Handle && (std::fflush(log_Handle) != 0 || std::ferror(log_Handle));
  if (!stream_Bad && !handle_Bad) return true;
  log_Lost(std::strerror(errno));
  return false;
}

void KrvConfig::log_Lost(const std::string& why) {
  if (log_Failed) return;
  // Set before the report: a report that reaches krv_Print calls check_Log, which then returns at
  // once instead of calling log_Lost again.
  log_Failed = true;
  // Its channel is not the log: that is lost.
  krv_Report(KrvMsg::log_Lost, {"Error ***: can't write the log " + get_Log_Path() + ": " + why +
                                "; from now on the reports are on the console only"});
}

void KrvConfig::close_Log() {
  // Checked while the buffers still exist; the deletes below flush again, but a failure there is
  // not seen.
  check_Log();
  delete log_Stream;
  log_Stream = nullptr;
  if (log_Handle) std::fclose(log_Handle);
  log_Handle = nullptr;
}

void KrvConfig::print_Banner() {
  // Taking the FILE handle closes any open log stream.
  FILE* log = get_Log_File_Handle();
  if (!log) return;
  std::fprintf(log, "\n    starting Quorbel at time %s", get_Date_Str().c_str());
  std::fprintf(log, "    -----------------------------------------------------\n");
  std::fprintf(log, "              version 4 freeze 15/01/05                  \n\n");
  check_Log();
}

void KrvConfig::set_Seed(unsigned mode, unsigned value) {
  seed = 1;
  // Mode 1 seeds from the clock, mode 2 from value, and any other mode with 1. For example,
  // set_Seed(2, 7) seeds 7 and set_Seed(0, 7) seeds 1.
  if (mode == 1) seed = static_cast<unsigned>(std::time(nullptr));
  if (mode == 2) seed = value;
  // Seeded before the log is tried, so a lost log does not keep the seed from taking effect.
  krv_Random().seed(seed);
  FILE* log = get_Log_File_Handle();
  if (!log) return;
  std::fprintf(log, "Use seed:%u at time %s", seed, get_Sim_Time_Str().c_str());
  check_Log();
}

void KrvConfig::set_Underscore(bool use, unsigned group) {
  use_Underscore = use;
  underscore_Group = group;
  if (group == 0) error("underScore_Ind == 0 is not valid");
}

void KrvConfig::set_Error_Action(int32_t action) { error_Action = action; }

bool KrvConfig::set_Output_Dir(const std::string& dir) {
  output_Dir = dir;
  // output_Dir is kept even when the directories could not be made; only the return value tells.
  return make_Dir_Path(dir);
}

void KrvConfig::add_Event_Handler(KrvSimEventHandler* handler, unsigned code) {
  // Appended with no check for duplicates.
  krv_Core().event_Handlers.emplace_back(handler, code);
}

void KrvConfig::print_Hierarchy(const std::string& file_Name) { print_Hdl_Hierarchy(file_Name); }

void KrvConfig::save_Coverage() {
  // Does nothing while no kernel exists.
  if (KrvKernel* k = krv_Kernel()) k->save_Coverage();
}

void KrvConfig::checkpoint_Coverage() {
  if (KrvKernel* k = krv_Kernel()) k->checkpoint_Coverage();
}

void KrvConfig::error(const std::string& message) {
  krv_Report(KrvMsg::config, {"the error is :", message, "Time is " + get_Sim_Time_Str()});
}

// An internal error takes the same orderly path as any other stop.
void KrvConfig::stop_Simulation(bool normal) {
  // A bench may end its run cleanly through the normal stop; the internal
  // error stop always follows an error block.
  if (!normal) count_Error();
  do_Stop();
}

int KrvConfig::stop_Simulation() {
  stop_Simulation(true);
  // Always 1.
  return 1;
}

void KrvConfig::do_Stop() {
  // Goes through krv_Print, so the line reaches both the console and the log.
  krv_Print("stop simulation from Quorbel");
  if (error_Action == 1)
    krv_Request_Finish();
  else
    krv_Request_Stop();
}

void KrvConfig::count_Error() { ++krv_Core().error_Count; }

uint32_t KrvConfig::get_Error_Count() { return krv_Core().error_Count; }

void KrvConfig::reset() {
  // The old log is checked and closed before log_Failed is cleared. With log_Path cleared, the
  // next use builds the path again from the current directory.
  close_Log();
  log_Failed = false;
  log_Path.clear();
  seed = 1;
  krv_Random().seed(1);
  use_Underscore = true;
  underscore_Group = 8;
  error_Action = 0;
  output_Dir.clear();
}

void krv_Print(const std::string& line) {
  // The console gets the line first, so it still shows after the log is lost.
  std::cout << line << std::endl;
  KrvConfig::get_Log_Stream() << line << std::endl;
  // Checked after each line, so a write failure is reported at the line where it happened.
  KrvConfig::check_Log();
}

void krv_Request_Stop() {
  krv_Core().stop_Requested = true;
  krv_Core().stop_Mode = true;
  // Only records the request with stop_Mode set; krv_Stop_Sim later acts on it.
  krv_Monitor::report_Current_Proc();
}

void krv_Request_Finish() {
  krv_Core().stop_Requested = true;
  krv_Core().stop_Mode = false;
  krv_Monitor::report_Current_Proc();
}

void krv_Stop_Now() {
  krv_Request_Stop();
  // Unlike krv_Request_Stop, this also hands the stop to the simulator at once.
  tf_dostop();
}

void krv_Finish_Now() {
  krv_Request_Finish();
  tf_dofinish();
}

void krv_Stop_Sim() {
  krv_Core_Globals& g = krv_Core();
  krv_Print("Time is:" + get_Date_Str());
  if (g.stop_Mode) {
    // A run the user continues from the prompt goes on, unless the options
    // were never read: then every later step stops again.
    KrvKernel* k = krv_Kernel();
    g.stop_Requested = !(k && k->is_Ok());
    tf_dostop();
  } else {
    // A finish leaves stop_Requested set.
    tf_dofinish();
  }
}

void krv_Interface_Error(const std::string& message) {
  krv_Report(KrvMsg::interface,
             {"the error is :", message, "time is " + get_Sim_Time_Str(), "making stop simulation"});
}

// 1 when any error was counted in this run, else 0.
PLI_INT32 krv_Run_Status(void) { return KrvConfig::get_Error_Count() > 0 ? 1 : 0; }
