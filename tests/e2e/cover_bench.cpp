// Writes cover_tb.drv at 12 ns, so the design's $krv_Cover dumps see a value
// that came from the bench.
#include "KrvBase.h"
#include "KrvMain.h"
#include "KrvSig.h"

class CoverBench : public KrvBase {
 public:
  void Init() { StartThread(this, &CoverBench::run, "cover"); }

 private:
  void run() {
    KrvSig drv("cover_tb.drv");
    wait(uint64_t(12));
    drv = 0xAB;
  }
};

void krv_Main(int, char**) {
  static CoverBench bench;  // lives for the run
  bench.Init();
}
