// The framework side of the memory benchmark (benchmarks/icarus_memory): the
// pipe bench's drive and check, and two memory words touched per cycle, the
// same two whatever the memory's size.
#include <string>

#include "KrvBase.h"
#include "KrvConfig.h"
#include "KrvHdlMem.h"
#include "KrvMain.h"
#include "KrvSig.h"

class MemPipeBench : public KrvBase, public KrvSimEventHandler {
 public:
  void Init() {
    clk.Init("mem_pipe_tb.clk");
    din.Init("mem_pipe_tb.din");
    dout.Init("mem_pipe_tb.dout");
    mem = KrvHdlMem("mem_pipe_tb.mem");
    StartThread(this, &MemPipeBench::run, "mem_pipe");
    KrvConfig::add_Event_Handler(this, 1);
  }

  // At the finish: the count of every checked cycle, the last one included.
  void on_Sim_Event(unsigned) override {
    krv_Print("mem pipe bench: " + std::to_string(checked) + " cycles checked, errors " + std::to_string(errors) +
              ", memory errors " + std::to_string(mem_Errors));
  }

 private:
  static uint32_t next(uint32_t v) {
    v ^= v << 13;
    v ^= v >> 17;
    return v ^ (v << 5);
  }

  // Edge c: the design wrote c - 1 into word 8 + (c - 1) mod 8 at edge c - 1;
  // the word written after this edge goes into word c mod 8 and din.
  void run() {
    uint32_t x = 1;
    for (uint32_t cycle = 0;; ++cycle) {
      wait(clk, at_Posedge);
      if (cycle >= 4) {
        ++checked;
        if (dout.GetUint() != sent[cycle % 4]) ++errors;
      }
      if (cycle >= 1 && mem.Read(8 + (cycle - 1) % 8).ToUint() != cycle - 1) ++mem_Errors;
      x = next(x);
      din = x;
      mem[cycle % 8] = x;
      sent[cycle % 4] = x;
    }
  }

  KrvSig clk, din, dout;
  KrvHdlMem mem;
  uint32_t sent[4] = {};
  uint32_t errors = 0;
  uint32_t checked = 0;
  uint32_t mem_Errors = 0;
};

void krv_Main(int, char**) {
  static MemPipeBench bench;
  bench.Init();
}
