// Reads registers of widths 1 to 128 that hold x and z, writes 2-state values
// (below and above 2^53) and values with x and z into others, and reads those
// back, so that every way a value goes to and from Icarus is seen whole.
#include <string>

#include "KrvBase.h"
#include "KrvConfig.h"
#include "KrvMain.h"
#include "KrvSig.h"

class WidthsBench : public KrvBase {
 public:
  void Init() { StartThread(this, &WidthsBench::run, "widths"); }

 private:
  static constexpr uint32_t widths[] = {1, 31, 32, 33, 64, 65, 128};

  static std::string name(const char* kind, uint32_t width) {
    return "widths_tb." + std::string(kind) + std::to_string(width);
  }

  void run() {
    wait(uint64_t(1));
    for (uint32_t w : widths) {
      KrvSig r(name("r", w)), a(name("a", w)), b(name("b", w));
      krv_Print("bench r" + std::to_string(w) + "=" + r.GetLogicStr());
      // a: 2-state, with its top bit set, or for a wide one bit 53: past 2^53
      // a double no longer holds every odd value.
      a = 0x89ABCDEFu;
      const uint32_t high = w > 53 ? 53 : w - 1;
      if (w > 1) a(high, high) = 1;
      // b: x at bits 0 and 2, z at bit 1 (or x alone at one bit).
      b = 0x89ABCDEFu;
      b.Value(x_Logic) = w > 1 ? 0x5u : 0x1u;
      if (w > 1) b.Value(z_Logic) = 0x2u;
    }
    wait(uint64_t(1));
    for (uint32_t w : widths) {
      KrvSig a(name("a", w)), b(name("b", w));
      // One read per statement: the text of a read lives until the next one.
      std::string line = "bench a" + std::to_string(w) + "=" + a.GetLogicStr();
      line += " b" + std::to_string(w) + "=" + b.GetLogicStr();
      krv_Print(line);
    }
  }
};

void krv_Main(int, char**) {
  static WidthsBench bench;  // lives for the run
  bench.Init();
}
