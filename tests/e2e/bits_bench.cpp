// Watches two one-bit signals and reads them at every rising edge, writing
// one of them each cycle, so that every read of a watched bit on Icarus is
// seen next to the value Verilog shows in the same slot.
#include <string>

#include "KrvBase.h"
#include "KrvConfig.h"
#include "KrvMain.h"
#include "KrvSig.h"

class BitsBench : public KrvBase {
 public:
  void Init() {
    clk.Init("bits_tb.clk");
    valid.Init("bits_tb.valid");
    flag.Init("bits_tb.flag");
    StartThread(this, &BitsBench::watch_Valid, "valid");
    StartThread(this, &BitsBench::watch_Flag, "flag");
    StartThread(this, &BitsBench::run, "bits");
  }

 private:
  void watch_Valid() {
    for (;;) wait(valid, at_Change);
  }
  void watch_Flag() {
    for (;;) wait(flag, at_Change);
  }
  void run() {
    for (uint32_t cycle = 0;; ++cycle) {
      wait(clk, at_Posedge);
      // One read per statement: the text of a read lives until the next one.
      std::string line = std::string("bench valid=") + valid.GetLogicStr();
      line += std::string(" flag=") + flag.GetLogicStr();
      krv_Print(line);
      flag = (cycle / 2) & 1;
    }
  }

  KrvSig clk, valid, flag;
};

void krv_Main(int, char**) {
  static BitsBench bench;  // lives for the run
  bench.Init();
}
