// The example bench: drives the counter's enable with a pattern and checks its
// count after every rising clock edge against a model.
//
//   driver   waits for the end of reset, then sets the enable after each edge
//   checker  compares the count after each edge; a mismatch stops the run
//   status   a periodic procedure printing progress every 200 time units
#include <string>

#include "KrvBase.h"
#include "KrvConfig.h"
#include "KrvMain.h"
#include "KrvSig.h"

class CounterBench : public KrvBase {
 public:
  void Init() {
    clk.Init("counter_tb.clk");
    rst.Init("counter_tb.rst");
    en.Init("counter_tb.en");
    count.Init("counter_tb.count");
    StartThread(this, &CounterBench::drive, "driver");
    StartThread(this, &CounterBench::check, "checker");
    StartProc(200, this, &CounterBench::status, "status");
  }

 private:
  // Enable pattern: three cycles on, one off.
  void drive() {
    wait(rst, krv_Equ, 0, 1);
    wait(uint64_t(2));  // clear of the edge that ended the reset
    for (uint32_t cycle = 0;; ++cycle) {
      en = (cycle % 4 != 3) ? 1 : 0;
      wait(clk, at_Posedge);
    }
  }

  void check() {
    wait(rst, krv_Equ, 0, 1);
    uint32_t expected = count.GetUint();
    for (;;) {
      wait(clk, at_Posedge);
      // Writes reach the design at the end of the step, so this is still the
      // enable the design sampled at this edge.
      if (en.GetUint() != 0) expected = (expected + 1) & 0xFF;
      ++checked;
      if (count.GetUint() != expected) {
        KrvConfig::error("count is " + std::to_string(count.GetUint()) + ", expected " + std::to_string(expected));
        return;
      }
    }
  }

  void status() {
    krv_Print("counter bench: " + std::to_string(checked) + " edges checked, count " +
              std::to_string(count.GetUint()));
  }

  KrvSig clk, rst, en, count;
  uint32_t checked = 0;
};

void krv_Main(int argc, char** argv) {
  krv_Print("counter bench started with " + std::to_string(argc) + " simulator arguments");
  for (int i = 0; i < argc && argv && argv[i]; ++i) krv_Print(std::string("  argument: ") + argv[i]);
  static CounterBench bench;  // lives for the run
  bench.Init();
}
