// Stop, finish, error reports and the simulator's command line.
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "IcarusState.h"

using namespace krv_icarus;

extern "C" {

PLI_INT32 tf_dostop(void) {
  vpi_control(vpiStop, 1);
  return 0;
}

PLI_INT32 tf_dofinish(void) {
  vpi_control(vpiFinish, 1);
  return 0;
}

void tf_error(const char* fmt, ...) {
  // The count rises even for a null format, which then prints as "(null)".
  ++icarus_State().errors;
  if (!fmt) fmt = "(null)";
  va_list args;
  va_start(args, fmt);
  va_list again;
  // The copy is needed because the measuring vsnprintf uses up args.
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, fmt, args);
  va_end(args);
  std::vector<char> text(length > 0 ? length + 1 : 1, '\0');
  if (length > 0) std::vsnprintf(text.data(), text.size(), fmt, again);
  va_end(again);
  // The text is passed as a %s argument, so a % inside it is not read as a format again.
  vpi_printf(const_cast<PLI_BYTE8*>("ERROR: %s\n"), text.data());
  vpi_flush();
}

PLI_INT32 acc_fetch_argc(void) {
  s_vpi_vlog_info info{};
  // Gives 0 when the simulator provides no command-line information.
  return vpi_get_vlog_info(&info) ? info.argc : 0;
}

char** acc_fetch_argv(void) {
  s_vpi_vlog_info info{};
  return vpi_get_vlog_info(&info) ? info.argv : nullptr;
}

}  // extern "C"
