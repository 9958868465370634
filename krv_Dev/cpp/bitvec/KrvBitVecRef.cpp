// The bit-vector reference proxies.
#include "KrvBitVecRef.h"

#include <string>

#include "KrvBitVecPool.h"

// The base expression evaluates to a scratch vector holding 0.
KrvBitVec* KrvBitVecExpr::Eval() const { return &krv_Bit_Vec_Scratch.value(0); }

KrvBitVecExpr* KrvBitVecExpr::Clone() const { return nullptr; }

KrvBitVec* KrvBitVecBitRef::Eval() const { return &krv_Bit_Vec_Scratch.value(target->GetBit(index) ? 1 : 0); }

KrvBitVecRangeRef& KrvBitVecRangeRef::Reflect() {
  uint32_t width = target->GetSize();
  uint32_t hi = GetHigh();
  if (hi >= width) {
    // Mirroring a position outside the vector would wrap around.
    target->Error("Index " + std::to_string(hi) + " is out of bit range 0:" + std::to_string(int64_t{width} - 1));
    return *this;
  }
  // Both ends mirror across the width: width 16 with a 2 and b 5 gives a 10 and b 13.
  uint32_t mirrored_A = width - 1 - a;
  a = width - 1 - b;
  b = mirrored_A;
  return *this;
}

bool operator==(const KrvBitVecExpr& p, const KrvBitVecExpr& q) {
  // The right side is evaluated first; the two values then compare as bit vectors.
  const KrvBitVec& right = *q.Eval();
  const KrvBitVec& left = *p.Eval();
  return left == right;
}
