// The framework side of the Icarus overhead benchmark: one process drives the
// pipeline's input after every rising edge and checks its output word by word.
#include <string>

#include "KrvBase.h"
#include "KrvConfig.h"
#include "KrvMain.h"
#include "KrvSig.h"

class PipeBench : public KrvBase, public KrvSimEventHandler {
 public:
  void Init() {
    clk.Init("pipe_tb.clk");
    din.Init("pipe_tb.din");
    dout.Init("pipe_tb.dout");
    StartThread(this, &PipeBench::run, "pipe");
    KrvConfig::add_Event_Handler(this, 1);
  }

  // At the finish: the count of every checked cycle, the last one included.
  void on_Sim_Event(unsigned) override {
    krv_Print("pipe bench: " + std::to_string(checked) + " cycles checked, errors " + std::to_string(errors));
  }

 private:
  static uint32_t next(uint32_t v) {
    v ^= v << 13;
    v ^= v >> 17;
    return v ^ (v << 5);
  }

  // A word written after edge k is sampled at edge k + 1 and leaves the
  // pipeline at edge k + 4.
  void run() {
    uint32_t x = 1;
    for (uint32_t cycle = 0;; ++cycle) {
      wait(clk, at_Posedge);
      if (cycle >= 4) {
        ++checked;
        if (dout.GetUint() != sent[cycle % 4]) ++errors;
      }
      x = next(x);
      din = x;
      sent[cycle % 4] = x;
    }
  }

  KrvSig clk, din, dout;
  uint32_t sent[4] = {};
  uint32_t errors = 0;
  uint32_t checked = 0;
};

void krv_Main(int, char**) {
  static PipeBench bench;
  bench.Init();
}
