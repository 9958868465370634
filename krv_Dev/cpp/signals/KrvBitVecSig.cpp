// Bit-vector operations with a signal operand: each one reads the signal's
// current 2-state value and does what the same operation does with that value
// as a vector. A handle that names no signal is reported by the read, which
// gives a 32-bit 0.
#include "KrvBitVec.h"
#include "KrvSig.h"

KrvBitVec::KrvBitVec(const KrvSig& signal) : KrvBitVec(0, 0) { Copy(signal.GetValue()); }

KrvBitVec& KrvBitVec::operator=(const KrvSig& signal) { return *this = signal.GetValue(); }

#define KRV_BIT_VEC_SIG_BINARY(op) \
  KrvBitVec& KrvBitVec::operator op(const KrvSig& b) const { return *this op b.GetValue(); }
KRV_BIT_VEC_SIG_BINARY(|)
KRV_BIT_VEC_SIG_BINARY(^)
KRV_BIT_VEC_SIG_BINARY(&)
KRV_BIT_VEC_SIG_BINARY(+)
KRV_BIT_VEC_SIG_BINARY(-)
KRV_BIT_VEC_SIG_BINARY(*)
KRV_BIT_VEC_SIG_BINARY(/)
KRV_BIT_VEC_SIG_BINARY(%)
KRV_BIT_VEC_SIG_BINARY(<<)
KRV_BIT_VEC_SIG_BINARY(>>)
#undef KRV_BIT_VEC_SIG_BINARY

// The signal's record vector is read into a copy: this vector may be that
// record vector, which the read overwrites.
#define KRV_BIT_VEC_SIG_COMPOUND(op)                   \
  KrvBitVec& KrvBitVec::operator op(const KrvSig& b) { \
    const KrvBitVec& value = b.GetValue();             \
    if (&value != this) return *this op value;         \
    KrvBitVec copy(value);                             \
    return *this op copy;                              \
  }
KRV_BIT_VEC_SIG_COMPOUND(|=)
KRV_BIT_VEC_SIG_COMPOUND(^=)
KRV_BIT_VEC_SIG_COMPOUND(&=)
KRV_BIT_VEC_SIG_COMPOUND(+=)
KRV_BIT_VEC_SIG_COMPOUND(-=)
KRV_BIT_VEC_SIG_COMPOUND(*=)
KRV_BIT_VEC_SIG_COMPOUND(/=)
KRV_BIT_VEC_SIG_COMPOUND(%=)
KRV_BIT_VEC_SIG_COMPOUND(<<=)
KRV_BIT_VEC_SIG_COMPOUND(>>=)
#undef KRV_BIT_VEC_SIG_COMPOUND

#define KRV_BIT_VEC_SIG_COMPARE(op) \
  bool KrvBitVec::operator op(const KrvSig& b) const { return *this op b.GetValue(); }
KRV_BIT_VEC_SIG_COMPARE(==)
KRV_BIT_VEC_SIG_COMPARE(!=)
KRV_BIT_VEC_SIG_COMPARE(<)
KRV_BIT_VEC_SIG_COMPARE(>)
KRV_BIT_VEC_SIG_COMPARE(<=)
KRV_BIT_VEC_SIG_COMPARE(>=)
#undef KRV_BIT_VEC_SIG_COMPARE
