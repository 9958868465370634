// One seed of a seed regression on the counter design: the counter counts up
// to the run's seed (from its Quorbel_Conf.txt), and a cover counts the values
// it shows, in the coverage directory that all the seeds share ("../cover",
// from the run's own directory). With the plusarg +cover_report the bench
// adds no hits and prints the counts that the database holds; with
// +cover_add=N it counts value 15 N times more at the start.
//
// When KRV_SEED_BARRIER names a directory and a number of runs ("dir:8"), each
// run, once its database is open, marks itself there and waits (up to 20 s)
// until that many runs have: no run ends before all have begun, so every end
// of run has the counts of the others to add.
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "KrvBase.h"
#include "KrvConfig.h"
#include "KrvCoverSingle.h"
#include "KrvMain.h"
#include "KrvSig.h"

#include "CountCover.h"

namespace {

class SeedBench : public KrvBase {
 public:
  void Init(bool report, uint32_t add) {
    clk.Init("counter_tb.clk");
    rst.Init("counter_tb.rst");
    en.Init("counter_tb.en");
    count.Init("counter_tb.count");
    if (report) {
      cover.init("count", KrvEvent(), 0, count_Max, true);  // never samples
      print_Counts();
      return;
    }
    cover.init("count", count, 0, count_Max, true);
    if (add) cover.advance_Entry_Count(count_Max, add);
    const char* barrier = std::getenv("KRV_SEED_BARRIER");
    if (barrier && *barrier) wait_For_All(barrier);
    StartThread(this, &SeedBench::drive, "driver");
  }

 private:
  // Enabled for as many edges as the seed: the count runs from 0 to the seed.
  void drive() {
    wait(rst, krv_Equ, 0, 1);
    wait(uint64_t(2));  // clear of the edge that ended the reset
    en = 1;
    for (unsigned edge = 0; edge < KrvConfig::get_Seed(); ++edge) wait(clk, at_Posedge);
    en = 0;
  }

  static void wait_For_All(const std::string& barrier) {
    namespace fs = std::filesystem;
    const size_t colon = barrier.rfind(':');
    const fs::path dir = barrier.substr(0, colon);
    const long runs = colon == std::string::npos ? 0 : std::atol(barrier.c_str() + colon + 1);
    std::error_code ec;
    fs::create_directories(dir, ec);
    std::ofstream(dir / std::to_string(KrvConfig::get_Seed()));
    const auto give_Up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
      long arrived = 0;
      for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) ++arrived;
      if (arrived >= runs) return;
      if (std::chrono::steady_clock::now() > give_Up) {
        krv_Print("seed barrier: " + std::to_string(arrived) + " of " + std::to_string(runs) + " runs arrived");
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  void print_Counts() {
    uint32_t covered = 0;
    for (uint32_t v = 0; v <= count_Max; ++v) {
      const uint32_t n = cover.is_Covered(v);
      covered += n != 0;
      krv_Print("count " + std::to_string(v) + ": " + std::to_string(n));
    }
    // Efficiency is covered * 100 / hits.
    const double efficiency = cover.cover_Efficiency();
    const long hits = covered == 0 ? 0 : std::lround(covered * 100.0 / efficiency);
    krv_Print("count covered " + std::to_string(covered) + ", hits " + std::to_string(hits));
  }

  KrvSig clk, rst, en, count;
  CountCover cover{count};
};

bool has_Arg(int argc, char** argv, const char* arg) {
  for (int i = 0; i < argc && argv && argv[i]; ++i)
    if (std::strcmp(argv[i], arg) == 0) return true;
  return false;
}

// The number after a plusarg "+name=", 0 when none is given.
uint32_t arg_Number(int argc, char** argv, const std::string& prefix) {
  for (int i = 0; i < argc && argv && argv[i]; ++i)
    if (std::strncmp(argv[i], prefix.c_str(), prefix.size()) == 0)
      return static_cast<uint32_t>(std::strtoul(argv[i] + prefix.size(), nullptr, 10));
  return 0;
}

}  // namespace

void krv_Main(int argc, char** argv) {
  // Relative to the run's directory: every seed's run shares one database.
  KrvConfig::set_Output_Dir("../cover");
  static SeedBench bench;  // lives for the run
  bench.Init(has_Arg(argc, argv, "+cover_report"), arg_Number(argc, argv, "+cover_add="));
}
