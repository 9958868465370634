// Date and console of KrvUtil.h: the wall-clock date text and the test
// bench's fatal stop.
#include "KrvUtil.h"

#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>

#include "KrvPli.h"

namespace {

// Set as the fatal stop ends the process: its exit is no bench's.
std::atomic<bool> fatal_Exiting{false};

// One key press, unbuffered and without echo; the terminal is restored.
void wait_For_Key() {
  termios saved;
  bool raw = tcgetattr(STDIN_FILENO, &saved) == 0;
  if (raw) {
    termios keys = saved;
    keys.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    keys.c_cc[VMIN] = 1;
    keys.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &keys);
  }
  char key;
  while (read(STDIN_FILENO, &key, 1) < 0 && errno == EINTR) {
  }
  if (raw) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
}

}  // namespace

std::string get_Date_Str() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  char text[64];
  asctime_r(&local, text);  // "Mon Dec 14 09:29:42 2026\n"
  std::string date(text);
  char millis[8];
  std::snprintf(millis, sizeof millis, ":%03u", static_cast<unsigned>(now.tv_nsec / 1000000));
  if (date.size() >= 6) date.insert(date.size() - 6, millis);
  return date;
}

void print_Date(std::ostream& out) { out << get_Date_Str(); }

void krv_Fatal_Error(const char* text) {
  std::cout.flush();
  std::printf("\n%s\n", text ? text : "");
  std::fflush(stdout);
  // A batch run has no one to press a key.
  if (isatty(STDIN_FILENO)) wait_For_Key();
  std::printf("\n");
  fatal_Exiting.store(true);
  std::exit(1);
}

PLI_INT32 krv_Fatal_Exiting(void) { return fatal_Exiting.load() ? 1 : 0; }
