// Reference proxies on a bit vector: one bit (operator[]), a range of bits
// (operator()) and a print format (Format). They come from rings of 8 per
// kind; a proxy is valid until 8 more of its kind are requested, so keep one
// with Clone. Until the kernel is created the ring mask is 0 and every
// request returns the first proxy of its ring.
#include "KrvBitVec.h"

#ifndef KRV_BIT_VEC_REF_H
#define KRV_BIT_VEC_REF_H

#include <cstdint>
#include <iosfwd>
#include <type_traits>

class KrvBitVecExpr {
 public:
  enum : uint32_t { kind_Bit = 0, kind_Range = 1, kind_Format = 2 };

  // The proxy's value: a scratch 0 here, see the derived classes.
  virtual KrvBitVec* Eval() const;
  // A copy on the heap, owned by the caller; none for the base.
  virtual KrvBitVecExpr* Clone() const;
  virtual ~KrvBitVecExpr() = default;

  operator uint32_t() const { return Eval()->ToUint(); }
  KrvBitVec* GetTarget() const { return target; }
  uint32_t GetKind() const { return kind; }
  uint32_t GetPrintMode() const { return print_Mode; }

 protected:
  explicit KrvBitVecExpr(uint32_t k) : kind(k) {}
  KrvBitVecExpr(const KrvBitVecExpr&) = default;
  KrvBitVecExpr& operator=(const KrvBitVecExpr&) = default;

  KrvBitVec* target = nullptr;
  uint32_t kind;
  uint32_t print_Mode = 0;

  friend class KrvBitVecRefPool;
};

class KrvBitVecBitRef : public KrvBitVecExpr {
 public:
  // A copy refers to the same bit.
  KrvBitVecBitRef(const KrvBitVecBitRef&) = default;

  // A scratch value of 0 or 1.
  KrvBitVec* Eval() const override;
  KrvBitVecBitRef* Clone() const override { return new KrvBitVecBitRef(*this); }

  // Explicit, so the one implicit conversion is the inherited one to u32: a
  // bit then initialises any integer (uint64_t too) and takes part in
  // arithmetic without ambiguity; bool b = v[i] and if (v[i]) still compile.
  explicit operator bool() const { return target->GetBit(index); }
  KrvBitVecBitRef& operator=(bool value) {
    target->SetBit(index, value);
    return *this;
  }
  // 1 when word 0 of the value is not 0.
  KrvBitVecBitRef& operator=(const KrvBitVecExpr& expr) { return *this = expr.Eval()->ToUint() != 0; }
  // Reads the other bit, writes it here.
  KrvBitVecBitRef& operator=(const KrvBitVecBitRef& other) { return *this = static_cast<bool>(other); }

  uint32_t GetIndex() const { return index; }

 private:
  friend class KrvBitVecRefPool;
  KrvBitVecBitRef() : KrvBitVecExpr(kind_Bit) {}

  uint32_t index = 0;
};

class KrvBitVecRangeRef : public KrvBitVecExpr {
 public:
  KrvBitVecRangeRef(const KrvBitVecRangeRef&) = default;

  // The range read: a temporary of width hi - lo + 1.
  KrvBitVec* Eval() const override { return &target->GetRange(a, b); }
  KrvBitVecRangeRef* Clone() const override { return new KrvBitVecRangeRef(*this); }

  operator KrvBitVec&() const { return target->GetRange(a, b); }
  KrvBitVecRangeRef& operator=(uint32_t value) {
    target->SetRange(a, b, value);
    return *this;
  }
  KrvBitVecRangeRef& operator=(const KrvBitVec& value) {
    target->SetRange(a, b, value);
    return *this;
  }
  KrvBitVecRangeRef& operator=(const KrvBitVecExpr& expr) { return *this = *expr.Eval(); }
  KrvBitVecRangeRef& operator=(const KrvBitVecRangeRef& other) {
    return *this = other.target->GetRange(other.a, other.b);
  }

  // Mirrors the range inside the target: bit k becomes bit width - 1 - k.
  KrvBitVecRangeRef& Reflect();
  uint32_t GetLow() const { return a < b ? a : b; }
  uint32_t GetHigh() const { return a < b ? b : a; }

 private:
  friend class KrvBitVecRefPool;
  KrvBitVecRangeRef() : KrvBitVecExpr(kind_Range) {}

  uint32_t a = 0;
  uint32_t b = 0;
};

class KrvBitVecFormat : public KrvBitVecExpr {
 public:
  KrvBitVecFormat(const KrvBitVecFormat&) = default;

  // The target itself.
  KrvBitVec* Eval() const override { return target; }
  KrvBitVecFormat* Clone() const override { return new KrvBitVecFormat(*this); }

 private:
  friend class KrvBitVecRefPool;
  KrvBitVecFormat() : KrvBitVecExpr(kind_Format) {}
};

class KrvBitVecRefPool {
 public:
  static constexpr uint32_t ring_Size = 8;

  KrvBitVecRefPool() = default;
  KrvBitVecRefPool(const KrvBitVecRefPool&) = delete;
  KrvBitVecRefPool& operator=(const KrvBitVecRefPool&) = delete;

  KrvBitVecBitRef& bit(KrvBitVec* target, uint32_t index) {
    KrvBitVecBitRef& ref = bits[next_Bit++ & mask];
    ref.target = target;
    ref.index = index;
    return ref;
  }
  KrvBitVecRangeRef& range(KrvBitVec* target, uint32_t a, uint32_t b) {
    KrvBitVecRangeRef& ref = ranges[next_Range++ & mask];
    ref.target = target;
    ref.a = a;
    ref.b = b;
    ref.print_Mode = 0;
    return ref;
  }
  KrvBitVecFormat& format(KrvBitVec* target, uint32_t mode) {
    KrvBitVecFormat& ref = formats[next_Format++ & mask];
    ref.target = target;
    ref.print_Mode = mode;
    return ref;
  }

  // The kernel's creation opens the whole rings.
  void start() { restart(ring_Size - 1); }
  // The load state: one usable proxy per kind.
  void reset();
  uint32_t get_Mask() const { return mask; }

 private:
  void restart(uint32_t new_Mask) {
    next_Bit = next_Range = next_Format = 0;
    mask = new_Mask;
  }

  KrvBitVecBitRef bits[ring_Size];
  KrvBitVecRangeRef ranges[ring_Size];
  KrvBitVecFormat formats[ring_Size];
  uint32_t next_Bit = 0;
  uint32_t next_Range = 0;
  uint32_t next_Format = 0;
  uint32_t mask = 0;
};

extern KrvBitVecRefPool krv_Bit_Vec_Refs;

// Printing: a format in its mode (0 decimal, 1 binary, 2 hexadecimal; any
// other mode prints nothing); a range in decimal, or in its print mode; any
// other proxy as the decimal value of Eval.
std::ostream& operator<<(std::ostream& out, const KrvBitVecFormat& f);
std::ostream& operator<<(std::ostream& out, const KrvBitVecRangeRef& r);
std::ostream& operator<<(std::ostream& out, const KrvBitVecExpr& e);

// Compares evaluate the right operand first, then the left one, and compare
// the values as vectors. Two bit proxies use the two scratch values.
bool operator==(const KrvBitVecExpr& p, const KrvBitVecExpr& q);
inline bool operator!=(const KrvBitVecExpr& p, const KrvBitVecExpr& q) { return !(p == q); }

// Any integer on the other side, so that p == 1 does not compete with the
// proxies' own conversions.
template <class T>
using krv_If_Number = std::enable_if_t<std::is_integral_v<T>, bool>;

template <class T>
krv_If_Number<T> operator==(const KrvBitVecExpr& p, T v) {
  return *p.Eval() == static_cast<uint32_t>(v);
}
template <class T>
krv_If_Number<T> operator!=(const KrvBitVecExpr& p, T v) {
  return *p.Eval() != static_cast<uint32_t>(v);
}
template <class T>
krv_If_Number<T> operator<(const KrvBitVecExpr& p, T v) {
  return *p.Eval() < static_cast<uint32_t>(v);
}
template <class T>
krv_If_Number<T> operator>(const KrvBitVecExpr& p, T v) {
  return *p.Eval() > static_cast<uint32_t>(v);
}
template <class T>
krv_If_Number<T> operator<=(const KrvBitVecExpr& p, T v) {
  return *p.Eval() <= static_cast<uint32_t>(v);
}
template <class T>
krv_If_Number<T> operator>=(const KrvBitVecExpr& p, T v) {
  return *p.Eval() >= static_cast<uint32_t>(v);
}
template <class T>
krv_If_Number<T> operator==(T v, const KrvBitVecExpr& p) {
  return p == v;
}
template <class T>
krv_If_Number<T> operator!=(T v, const KrvBitVecExpr& p) {
  return p != v;
}
template <class T>
krv_If_Number<T> operator<(T v, const KrvBitVecExpr& p) {
  return p > v;
}
template <class T>
krv_If_Number<T> operator>(T v, const KrvBitVecExpr& p) {
  return p < v;
}
template <class T>
krv_If_Number<T> operator<=(T v, const KrvBitVecExpr& p) {
  return p >= v;
}
template <class T>
krv_If_Number<T> operator>=(T v, const KrvBitVecExpr& p) {
  return p <= v;
}

#endif
