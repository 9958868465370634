// Writes words of mem_tb.mem that the Verilog side shows, reads the words the
// Verilog side wrote, in their 2-state, x and z views, and copies the memory
// into a bit-vector array. With +short it copies an array shorter than the
// memory into it instead, which is refused whole.
#include <sstream>
#include <string>

#include "KrvBase.h"
#include "KrvBitVecArr.h"
#include "KrvConfig.h"
#include "KrvHdlMem.h"
#include "KrvMain.h"
#include "KrvSig.h"

class MemBench : public KrvBase {
 public:
  void Init(bool short_Copy) {
    mem = KrvHdlMem("mem_tb.mem");
    if (short_Copy)
      StartThread(this, &MemBench::copy_Short, "short");
    else
      StartThread(this, &MemBench::run, "mem");
  }

 private:
  void copy_Short() {
    wait(uint64_t(1));
    KrvBitVecArr small(4, 12);
    small.SetAllOnes();
    mem = small;
    std::ostringstream read;
    read << std::hex << "bench after short copy mem[0]=" << mem.Read(0).ToUint();
    krv_Print(read.str());
  }

  void run() {
    wait(uint64_t(1));
    for (uint32_t k = 0; k < 4; ++k) mem[k] = 0xA00 + k;
    mem[4] = 0;
    mem[4][11] = 1;
    mem[5].set_Mode(z_Logic) = 0x00F;
    wait(uint64_t(19));
    std::ostringstream read;
    read << std::hex << "bench reads mem[6]=" << mem.Read(6).ToUint() << " mem[7]=" << mem.Read(7).ToUint()
         << " x=" << mem[7].set_Mode(x_Logic).Read().ToUint() << " z=" << mem[7].set_Mode(z_Logic).Read().ToUint();
    krv_Print(read.str());
    mem[6] = mem.Read(6).ToUint() + 1;
    KrvBitVecArr words(8, 12);
    mem.CopyToArr(words);
    std::ostringstream copy;
    copy << std::hex << "bench copy arr[3]=" << words[3].ToUint() << " arr[6]=" << words[6].ToUint();
    krv_Print(copy.str());
  }

  KrvHdlMem mem;
};

void krv_Main(int argc, char** argv) {
  bool short_Copy = false;
  for (int i = 0; i < argc && argv && argv[i]; ++i) short_Copy = short_Copy || std::string(argv[i]) == "+short";
  static MemBench bench;  // lives for the run
  bench.Init(short_Copy);
}
