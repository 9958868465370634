// A fixed-point number: an integer draw and a fraction draw of their own
// widths. gen packs them into 32 bits (fraction in the low bits); gen_Double
// draws anew and weighs fraction bit k as 2^-(k + 1).
#ifndef KRV_GEN_FIX_POINT_H
#define KRV_GEN_FIX_POINT_H

#include <cstdint>

#include "KrvGenConst.h"
#include "KrvGenD.h"

class KrvGenFixPoint : public KrvGenD {
 public:
  KrvGenFixPoint() = default;
  // Integer part in [min, max]; max 0xFFFFFFFF stands for 2^intBits - 1.
  KrvGenFixPoint(uint32_t intBits, uint32_t fracBits, uint32_t min, uint32_t max) {
    set(intBits, fracBits, min, max);
  }
  void set(uint32_t intBits, uint32_t fracBits, uint32_t min, uint32_t max);
  uint32_t gen() override;
  double gen_Double() override;

 private:
  bool check_Ready(bool packed);

  uint32_t int_Bits = 0;
  uint32_t frac_Bits = 0;
  uint32_t min = 0;
  uint32_t max = 0;
  KrvGenInRange int_Gen;
  KrvGenInRange frac_Gen;
  bool initialised = false;
};

#endif
