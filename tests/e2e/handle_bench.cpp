// Waits made through a process's own handle, callbacks on the bench's own
// member functions, and the simulation time read as a number, on Icarus.
#include <string>

#include "KrvBase.h"
#include "KrvConfig.h"
#include "KrvMain.h"
#include "KrvSig.h"
#include "KrvSimTime.h"

namespace {

std::string now() { return std::to_string(get_Sim_Time()); }

class HandleBench : public KrvBase {
 public:
  void Init() {
    clk.Init("counter_tb.clk");
    en.Init("counter_tb.en");
    count.Init("counter_tb.count");
    self = StartThread(this, &HandleBench::run, "run");
    StartMonitor(clk, at_Posedge, this, &HandleBench::rise, "rise");
    StartMonitor(count, krv_Equ, 10, this, &HandleBench::ten, "ten");
  }

 private:
  void run() {
    self->wait(clk, at_Posedge, 3);
    krv_Print("handle bench: third rising edge at " + now());
    en = 1;  // after the reset
    self->wait(count, krv_Equ, 5, 1);
    krv_Print("handle bench: count 5 at " + now());
    self->wait(uint64_t(7));
    read_Sim_Time();
    krv_Print("handle bench: 7 later at " + now() + ", " + std::to_string(rises) + " rising edges");
  }
  void rise() { ++rises; }
  void ten() { krv_Print("handle bench: count 10 at " + now()); }

  KrvSig clk, en, count;
  KrvThreadProc* self = nullptr;
  int rises = 0;
};

}  // namespace

void krv_Main(int, char**) {
  static HandleBench bench;  // lives for the run
  bench.Init();
}
