// A bench for signals that come before a run's first event: during the
// simulator's compile, the bench's start-up or the design's work at time 0
// (tests/e2e/signal_start_check.sh). It prints "signal start bench: started"
// at the end of its start-up.
//   +wide_cover       a cover of 2^23 values, a coverage pool of 16 MB: each
//                     run's start-up reads the newest pool and copies it, and
//                     the run hits one value
//   +self_signal=SIG  the bench sends itself SIGINT, SIGTERM or SIGHUP as its
//                     start-up begins
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "KrvConfig.h"
#include "KrvCoverSingle.h"
#include "KrvMain.h"

namespace {

constexpr uint32_t wide_Max = (1u << 23) - 1;

class WideCover : public KrvCoverSingle {
 public:
  uint32_t exp() override { return 0; }
};

// The text after prefix of the first argument that starts with it; null when none does.
const char* arg_Value(int argc, char** argv, const char* prefix) {
  for (int i = 0; i < argc && argv && argv[i]; ++i)
    if (std::strncmp(argv[i], prefix, std::strlen(prefix)) == 0) return argv[i] + std::strlen(prefix);
  return nullptr;
}

int signal_Named(const std::string& name) {
  if (name == "INT") return SIGINT;
  if (name == "TERM") return SIGTERM;
  if (name == "HUP") return SIGHUP;
  return 0;
}

}  // namespace

void krv_Main(int argc, char** argv) {
  if (const char* name = arg_Value(argc, argv, "+self_signal=")) {
    if (const int signal = signal_Named(name)) kill(getpid(), signal);
  }
  if (arg_Value(argc, argv, "+wide_cover")) {
    static WideCover wide;  // lives for the run
    wide.init("wide", KrvEvent(), 0, wide_Max, true);
    wide.advance_Entry_Count(static_cast<uint32_t>(getpid()) % (wide_Max + 1), 1);
  }
  krv_Print("signal start bench: started");
}
