// Temporaries of bit-vector expressions and the scratch values of the
// reference proxies: fixed rings built at load, never grown.
#include "KrvBitVec.h"

#ifndef KRV_BIT_VEC_POOL_H
#define KRV_BIT_VEC_POOL_H

#include <cstdint>

// One ring of 8 for each width 0 to 256 (1 to 256 pre-sized and size-locked;
// width 0 holds default 32-bit vectors) and one ring of 8 for all wider
// results, resized when handed out. A temporary holds whatever its last user
// left in it until the operation that takes it writes its result.
class KrvBitVecTempPool {
 public:
  static constexpr uint32_t ring_Size = 8;
  static constexpr uint32_t sized_Rings = KrvBitVec::inline_Bits + 1;

  KrvBitVecTempPool();
  KrvBitVecTempPool(const KrvBitVecTempPool&) = delete;
  KrvBitVecTempPool& operator=(const KrvBitVecTempPool&) = delete;

  // The next slot of the width's ring, skipping the operands of the operation
  // that takes it, so that a result never overwrites what it is made from.
  KrvBitVec& take(uint32_t width, const KrvBitVec* keep1 = nullptr, const KrvBitVec* keep2 = nullptr);
  // The same for a width the caller knows to be 1 to 256: the operators' hot path.
  KrvBitVec& take_Sized(uint32_t width, const KrvBitVec* keep1, const KrvBitVec* keep2 = nullptr);

  // Counters 0, every vector 0, the width-0 and general rings 32 bits wide.
  void reset();

 private:
  // A slot is a whole cache line, so that finding one is a shift, not a multiply.
  struct alignas(64) Slot {
    KrvBitVec value;
  };

  KrvBitVec& take_Other(uint32_t width, const KrvBitVec* keep1, const KrvBitVec* keep2);
  // The slot after an operand that the ring came round to. It takes the slot
  // taken, not the width, so that the hot path keeps no width for the call.
  KrvBitVec& skip_Operand(const KrvBitVec* taken, const KrvBitVec* keep1, const KrvBitVec* keep2);

  // The counters come first: at the pool's own address, a counter is read
  // and written with no offset to add.
  uint32_t next_By_Size[sized_Rings] = {};
  uint32_t next_General = 0;
  Slot general[ring_Size];
  Slot by_Size[sized_Rings][ring_Size];
};

// Two 32-bit values used in turn: a proxy's value lives until the one after next.
class KrvBitVecScratch {
 public:
  KrvBitVec& value(uint32_t v) {
    toggle ^= 1;
    values[toggle] = v;
    return values[toggle];
  }
  void reset();

 private:
  KrvBitVec values[2];
  uint32_t toggle = 0;
};

extern KrvBitVecTempPool krv_Bit_Vec_Temps;
extern KrvBitVecScratch krv_Bit_Vec_Scratch;

// Back to the load state: the temporaries, the scratch values and the
// reference-proxy rings (mask 0). For test suites that run many simulations.
void krv_Bit_Vec_Pools_Reset();

inline KrvBitVec& KrvBitVecTempPool::take_Sized(uint32_t width, const KrvBitVec* keep1, const KrvBitVec* keep2) {
  KrvBitVec* slot = &by_Size[width][next_By_Size[width]++ % ring_Size].value;
  if (__builtin_expect(slot == keep1 || slot == keep2, 0)) return skip_Operand(slot, keep1, keep2);
  return *slot;
}

inline KrvBitVec& KrvBitVecTempPool::take(uint32_t width, const KrvBitVec* keep1, const KrvBitVec* keep2) {
  // Width 0 wraps to the top and goes the slow way too.
  if (width - 1 >= KrvBitVec::inline_Bits) return take_Other(width, keep1, keep2);
  return take_Sized(width, keep1, keep2);
}

#endif
