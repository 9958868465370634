// What one draw of an 8-bit field costs from a generator that declares itself
// far wider (set_Size, or a Brix field source of that width): the resident
// memory the draws add at their peak and the time a draw takes. Each case
// runs in a child of its own, so one case's peak is not another's.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "BrixPacketDefElemGen.h"
#include "KrvBitVec.h"
#include "KrvGenConst.h"
#include "KrvMain.h"

namespace {

// VmHWM (peak) or VmRSS of this process, in KiB.
long status_KiB(const char* key) {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(line.find(':') + 1));
  return -1;
}

struct Case {
  const char* name;
  uint32_t declared;
  // Makes the generator (what it holds counts as standing memory) and returns it.
  std::function<KrvGen&()> make;
};

void run_Case(const Case& c) {
  const long before = status_KiB("VmRSS:");
  KrvGen& gen = c.make();
  const long standing = status_KiB("VmHWM:");
  KrvBitVec field(0, 8);
  const auto start = std::chrono::steady_clock::now();
  double seconds = 0;
  long draws = 0;
  // At least 3 draws and half a second, at most 100,000 draws.
  while (draws < 3 || (seconds < 0.5 && draws < 100000)) {
    field.Generate(gen, true);
    ++draws;
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const long peak = status_KiB("VmHWM:");
  std::printf("%-34s %10u  standing %8.1f MB  draws add %8.1f MB  %12.3f us a draw  (%ld draws, value 0x%X)\n",
              c.name, c.declared, (standing - before) / 1024.0, (peak - standing) / 1024.0, seconds * 1e6 / draws,
              draws, field.ToUint());
  std::fflush(stdout);
}

}  // namespace

// The framework's library asks for a bench entry; this program runs no simulation.
void krv_Main(int, char**) {}

int main() {
  std::unique_ptr<KrvGenConst> plain;
  std::unique_ptr<BrixPacketDefElemGen> source;
  auto set_Size = [&](uint32_t declared) {
    return [&plain, declared]() -> KrvGen& {
      plain = std::make_unique<KrvGenConst>(8, 0xA5);
      plain->set_Size(declared);
      return *plain;
    };
  };
  auto brix_Const = [&](uint32_t declared) {
    return [&source, declared]() -> KrvGen& {
      source = std::make_unique<BrixPacketDefElemGen>(declared, 0xA5);
      return *source;
    };
  };
  auto brix_Forward = [&](uint32_t declared) {
    return [&plain, &source, declared]() -> KrvGen& {
      plain = std::make_unique<KrvGenConst>(8, 0xA5);
      plain->set_Size(declared);
      source = std::make_unique<BrixPacketDefElemGen>(*plain);
      return *source;
    };
  };
  const Case cases[] = {
      {"set_Size", 8, set_Size(8)},
      {"set_Size", 1u << 30, set_Size(1u << 30)},
      {"set_Size", 0xFFFFFFFFu, set_Size(0xFFFFFFFFu)},
      {"Brix source, constant", 8, brix_Const(8)},
      {"Brix source, constant", 1u << 30, brix_Const(1u << 30)},
      {"Brix source, constant", 0xFFFFFFFFu, brix_Const(0xFFFFFFFFu)},
      {"Brix source, forwarding", 1u << 30, brix_Forward(1u << 30)},
      {"Brix source, forwarding", 0xFFFFFFFFu, brix_Forward(0xFFFFFFFFu)},
  };
  std::printf("an 8-bit field filled from a generator of the declared width (bits):\n");
  std::fflush(stdout);
  for (const Case& c : cases) {
    const pid_t pid = fork();
    if (pid == 0) {
      run_Case(c);
      _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::printf("%-34s %10u  failed\n", c.name, c.declared);
  }
  return 0;
}
