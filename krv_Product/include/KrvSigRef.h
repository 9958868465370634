// Reference proxies on a signal: one bit (operator[]), a slice (operator()),
// a value view (Value: 2-state value, x mask or z mask) and a print format
// (Format). They come from rings of 4 per kind: a proxy is valid until 4 more
// of its kind are taken, so an expression holds at most 4 of one kind; keep
// one with Clone.
//
// Indices count from the signal's right-hand bit; on a signal declared
// ascending ([0:7]) they count from the left-hand bit, as declared. Reads see
// the simulator's value of this step; writes reach the design at the end of
// the step, and partial writes keep the bits they do not touch.
#include "KrvSig.h"

#ifndef KRV_SIG_REF_H
#define KRV_SIG_REF_H

#include <cstdint>
#include <iosfwd>
#include <type_traits>

#include "KrvBitVec.h"

class KrvSigImpl;

class KrvSigExpr {
 public:
  enum : uint32_t { kind_Bit = 0, kind_Range = 1, kind_Value = 2, kind_Format = 3 };

  // A copy on the heap, owned by the caller; none for the base.
  virtual KrvSigExpr* Clone() const;
  // The proxy's value: a scratch 0 here, see the derived classes. The bit
  // and slice proxies share one scratch, the views return the record's
  // vector: the next Eval overwrites it.
  virtual KrvBitVec* Eval() const;
  virtual ~KrvSigExpr() = default;

  operator KrvBitVec() const { return *Eval(); }
  KrvSigImpl* GetImpl() const { return record; }
  uint32_t GetKind() const { return kind; }
  uint32_t GetValueMode() const { return value_Mode; }
  uint32_t GetPrintMode() const { return print_Mode; }

 protected:
  explicit KrvSigExpr(uint32_t k) : kind(k) {}
  KrvSigExpr(const KrvSigExpr&) = default;
  KrvSigExpr& operator=(const KrvSigExpr&) = default;

  KrvSigImpl* record = nullptr;  // null: the proxy addresses no signal
  uint32_t value_Mode = val_Logic;
  uint32_t print_Mode = 0;
  uint32_t kind;
};

class KrvSigBitRef : public KrvSigExpr {
 public:
  KrvSigBitRef(const KrvSigBitRef&) = default;

  // i counts as the signal is declared; the vector bit is kept.
  void Init(KrvSigImpl* r, uint32_t i);
  KrvSigBitRef* Clone() const override { return new KrvSigBitRef(*this); }
  // The scratch, 0 or 1.
  KrvBitVec* Eval() const override;

  // 1 only for a 1 bit: x and z read false.
  operator bool() const;
  KrvSigBitRef& operator=(bool value);
  // Bit 0 of the value.
  KrvSigBitRef& operator=(const KrvSigExpr& expr);
  // Reads the other bit, writes it here.
  KrvSigBitRef& operator=(const KrvSigBitRef& other);

  uint32_t GetIndex() const { return index; }

 private:
  friend class KrvSigRefPool;
  KrvSigBitRef() : KrvSigExpr(kind_Bit) {}

  uint32_t index = 0;  // vector bit, counted from the right-hand end
};

class KrvSigRangeRef : public KrvSigExpr {
 public:
  KrvSigRangeRef(const KrvSigRangeRef&) = default;

  // a and b count as the signal is declared; the vector bits are kept.
  void Init(KrvSigImpl* r, uint32_t a, uint32_t b);
  KrvSigRangeRef* Clone() const override { return new KrvSigRangeRef(*this); }
  // The scratch, |b - a| + 1 bits of the 2-state value.
  KrvBitVec* Eval() const override;

  // The value cut or zero-extended to the slice; the other bits keep the
  // value already written in this step, or else the design's.
  KrvSigRangeRef& operator=(const KrvBitVec& value);
  KrvSigRangeRef& operator=(uint32_t value);
  KrvSigRangeRef& operator=(const KrvSigExpr& expr);
  KrvSigRangeRef& operator=(const KrvSigRangeRef& other);

  uint32_t GetLow() const { return a < b ? a : b; }
  uint32_t GetHigh() const { return a < b ? b : a; }

 private:
  friend class KrvSigRefPool;
  KrvSigRangeRef() : KrvSigExpr(kind_Range) {}
  void write(const KrvBitVec& value) const;

  uint32_t a = 0;  // vector bits
  uint32_t b = 0;
};

class KrvSigValue : public KrvSigExpr {
 public:
  KrvSigValue(const KrvSigValue&) = default;

  // mode: x_Logic, z_Logic or val_Logic.
  void Init(KrvSigImpl* r, uint32_t mode);
  KrvSigValue* Clone() const override { return new KrvSigValue(*this); }
  // The record's vector holding the view.
  KrvBitVec* Eval() const override;

  // The value fitted to the signal's width; in the x or z view its 1 bits
  // become x or z and the others stay, in the value view it is written whole.
  KrvSigValue& operator=(const KrvBitVec& value);
  KrvSigValue& operator=(uint32_t value);
  KrvSigValue& operator=(const KrvSigExpr& expr);
  KrvSigValue& operator=(const KrvSigValue& other) { return *this = static_cast<const KrvSigExpr&>(other); }

 private:
  friend class KrvSigRefPool;
  KrvSigValue() : KrvSigExpr(kind_Value) {}
};

class KrvSigFormat : public KrvSigExpr {
 public:
  KrvSigFormat(const KrvSigFormat&) = default;

  // print_Mode: 0 decimal, 1 binary, 2 hexadecimal.
  void Init(KrvSigImpl* r, uint32_t mode);
  KrvSigFormat* Clone() const override { return new KrvSigFormat(*this); }
  // The record's vector holding the 2-state value.
  KrvBitVec* Eval() const override;

 private:
  friend class KrvSigRefPool;
  KrvSigFormat() : KrvSigExpr(kind_Format) {}
  KrvSigFormat& operator=(const KrvSigFormat&) = default;
};

// Rings of 4 proxies per kind, built at load.
class KrvSigRefPool {
 public:
  static constexpr uint32_t ring_Size = 4;

  KrvSigRefPool() = default;
  KrvSigRefPool(const KrvSigRefPool&) = delete;
  KrvSigRefPool& operator=(const KrvSigRefPool&) = delete;

  KrvSigBitRef& bit(KrvSigImpl* r, uint32_t i) {
    KrvSigBitRef& ref = bits[next_Bit++ % ring_Size];
    ref.Init(r, i);
    return ref;
  }
  KrvSigRangeRef& range(KrvSigImpl* r, uint32_t a, uint32_t b) {
    KrvSigRangeRef& ref = ranges[next_Range++ % ring_Size];
    ref.Init(r, a, b);
    return ref;
  }
  KrvSigValue& value(KrvSigImpl* r, uint32_t mode) {
    KrvSigValue& ref = values[next_Value++ % ring_Size];
    ref.Init(r, mode);
    return ref;
  }
  KrvSigFormat& format(KrvSigImpl* r, uint32_t mode) {
    KrvSigFormat& ref = formats[next_Format++ % ring_Size];
    ref.Init(r, mode);
    return ref;
  }

 private:
  KrvSigBitRef bits[ring_Size];
  KrvSigRangeRef ranges[ring_Size];
  KrvSigValue values[ring_Size];
  KrvSigFormat formats[ring_Size];
  uint32_t next_Bit = 0;
  uint32_t next_Range = 0;
  uint32_t next_Value = 0;
  uint32_t next_Format = 0;
};

extern KrvSigRefPool krv_Sig_Refs;

// Printing: a bit as 1 or 0; a value view in its print mode; a format in its
// mode (any other mode prints nothing); any other proxy in decimal.
std::ostream& operator<<(std::ostream& out, const KrvSigExpr& e);
std::ostream& operator<<(std::ostream& out, const KrvSigBitRef& r);
std::ostream& operator<<(std::ostream& out, const KrvSigValue& v);
std::ostream& operator<<(std::ostream& out, const KrvSigFormat& f);

// Compares of two proxies copy the first value before the second is
// evaluated, so two views or slices of one signal never compare a shared
// vector with itself.
bool operator==(const KrvSigExpr& p, const KrvSigExpr& q);
bool operator==(const KrvSigExpr& p, const KrvBitVecExpr& q);
bool operator==(const KrvSigExpr& p, const KrvBitVec& v);
inline bool operator!=(const KrvSigExpr& p, const KrvSigExpr& q) { return !(p == q); }
inline bool operator!=(const KrvSigExpr& p, const KrvBitVecExpr& q) { return !(p == q); }
inline bool operator!=(const KrvSigExpr& p, const KrvBitVec& v) { return !(p == v); }
inline bool operator==(const KrvBitVecExpr& q, const KrvSigExpr& p) { return p == q; }
inline bool operator!=(const KrvBitVecExpr& q, const KrvSigExpr& p) { return !(p == q); }
inline bool operator==(const KrvBitVec& v, const KrvSigExpr& p) { return p == v; }
inline bool operator!=(const KrvBitVec& v, const KrvSigExpr& p) { return !(p == v); }

// Any integer on the other side, so that p == 1 does not compete with a bit
// proxy's conversion to bool.
template <class T>
using krv_If_Sig_Number = std::enable_if_t<std::is_integral_v<T>, bool>;

template <class T>
krv_If_Sig_Number<T> operator==(const KrvSigExpr& p, T v) {
  return *p.Eval() == static_cast<uint32_t>(v);
}
template <class T>
krv_If_Sig_Number<T> operator!=(const KrvSigExpr& p, T v) {
  return *p.Eval() != static_cast<uint32_t>(v);
}
template <class T>
krv_If_Sig_Number<T> operator<(const KrvSigExpr& p, T v) {
  return *p.Eval() < static_cast<uint32_t>(v);
}
template <class T>
krv_If_Sig_Number<T> operator>(const KrvSigExpr& p, T v) {
  return *p.Eval() > static_cast<uint32_t>(v);
}
template <class T>
krv_If_Sig_Number<T> operator<=(const KrvSigExpr& p, T v) {
  return *p.Eval() <= static_cast<uint32_t>(v);
}
template <class T>
krv_If_Sig_Number<T> operator>=(const KrvSigExpr& p, T v) {
  return *p.Eval() >= static_cast<uint32_t>(v);
}
template <class T>
krv_If_Sig_Number<T> operator==(T v, const KrvSigExpr& p) {
  return p == v;
}
template <class T>
krv_If_Sig_Number<T> operator!=(T v, const KrvSigExpr& p) {
  return p != v;
}
template <class T>
krv_If_Sig_Number<T> operator<(T v, const KrvSigExpr& p) {
  return p > v;
}
template <class T>
krv_If_Sig_Number<T> operator>(T v, const KrvSigExpr& p) {
  return p < v;
}
template <class T>
krv_If_Sig_Number<T> operator<=(T v, const KrvSigExpr& p) {
  return p >= v;
}
template <class T>
krv_If_Sig_Number<T> operator>=(T v, const KrvSigExpr& p) {
  return p <= v;
}

#endif
