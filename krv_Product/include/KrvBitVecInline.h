// The hot paths of KrvBitVec: vectors of up to 96 bits are worked on as one
// 128-bit number; wider ones take the word loops of the library.
#ifndef KRV_BIT_VEC_H
#error "include KrvBitVec.h"
#endif

#ifndef KRV_BIT_VEC_INLINE_H
#define KRV_BIT_VEC_INLINE_H

#include <algorithm>

inline KrvBitVec::KrvBitVec(uint32_t value, uint32_t width)
    : inline_Words{0, 0, 0}, words(inline_Words), size(width), size_Rec(&size_Table[0]) {
  if (width > inline_Bits) {
    init_Wide(width);
    words[0] = value;
    return;
  }
  size_Rec = &size_Table[width];
  store(value & mask_Of(width));
}

inline KrvBitVec::KrvBitVec(const KrvBitVec& other)
    : inline_Words{other.inline_Words[0], other.inline_Words[1], other.inline_Words[2]},
      words(inline_Words),
      size(other.size),
      size_Rec(other.size_Rec) {
  if (!other.is_Inline()) copy_Wide(other);
}

inline KrvBitVec::~KrvBitVec() {
  if (!is_Inline()) release_Storage();
}

inline KrvBitVec& KrvBitVec::temp(uint32_t width, const KrvBitVec* other) const {
  return krv_Bit_Vec_Temps.take(width, this, other);
}

inline KrvBitVec& KrvBitVec::operator=(const KrvBitVec& other) {
  if (!both_Inline(other)) {
    assign_Wide(other);
  } else {
    store(other.load() & mask_Of(size));
  }
  return *this;
}

inline KrvBitVec& KrvBitVec::operator=(uint32_t value) {
  if (!is_Inline()) {
    assign_Wide(value);
  } else {
    store(value & mask_Of(size));
  }
  return *this;
}

inline bool KrvBitVec::GetBit(uint32_t i) const {
  if (i >= size) {
    index_Error(i);
    return false;
  }
  return (words[i / 32] >> (i % 32)) & 1u;
}

inline void KrvBitVec::SetBit(uint32_t i, bool value) {
  if (i >= size) {
    index_Error(i);
    return;
  }
  uint32_t bit = 1u << (i % 32);
  words[i / 32] = value ? words[i / 32] | bit : words[i / 32] & ~bit;
}

inline KrvBitVec& KrvBitVec::GetRange(uint32_t a, uint32_t b) const {
  uint32_t lo = std::min(a, b), hi = std::max(a, b);
  if (hi >= size || !is_Inline()) return range_Wide(lo, hi);
  uint32_t width = hi - lo + 1;
  KrvBitVec& r = temp(width);
  r.store((load() >> lo) & mask_Of(width));
  return r;
}

inline void KrvBitVec::SetRange(uint32_t a, uint32_t b, uint32_t value) {
  uint32_t lo = std::min(a, b), hi = std::max(a, b);
  if (hi >= size || !is_Inline()) {
    set_Range_Wide(lo, hi, KrvBitVec(value, 32));
    return;
  }
  u128 field = mask_Of(hi - lo + 1) << lo;
  store((load() & ~field) | ((static_cast<u128>(value) << lo) & field));
}

inline void KrvBitVec::SetRange(uint32_t a, uint32_t b, const KrvBitVec& value) {
  uint32_t lo = std::min(a, b), hi = std::max(a, b);
  if (hi >= size || !both_Inline(value)) {
    set_Range_Wide(lo, hi, value);
    return;
  }
  u128 field = mask_Of(hi - lo + 1) << lo;
  store((load() & ~field) | ((value.load() << lo) & field));
}

inline KrvBitVecBitRef& KrvBitVec::operator[](uint32_t i) { return krv_Bit_Vec_Refs.bit(this, i); }
inline const KrvBitVecBitRef& KrvBitVec::operator[](uint32_t i) const {
  return krv_Bit_Vec_Refs.bit(const_cast<KrvBitVec*>(this), i);
}
inline KrvBitVecRangeRef& KrvBitVec::operator()(uint32_t a, uint32_t b) { return krv_Bit_Vec_Refs.range(this, a, b); }
inline const KrvBitVecRangeRef& KrvBitVec::operator()(uint32_t a, uint32_t b) const {
  return krv_Bit_Vec_Refs.range(const_cast<KrvBitVec*>(this), a, b);
}
inline KrvBitVecFormat& KrvBitVec::Format(uint32_t mode) const {
  return krv_Bit_Vec_Refs.format(const_cast<KrvBitVec*>(this), mode);
}

inline KrvBitVec& KrvBitVec::Concat(const KrvBitVec& b) const {
  if (!both_Inline(b) || size + b.size > inline_Bits) return concat_Wide(b);
  KrvBitVec& r = temp(size + b.size, &b);
  r.store(load() | b.load() << size);
  return r;
}

// Vector operands.

inline KrvBitVec& KrvBitVec::operator|(const KrvBitVec& b) const {
  if (!both_Inline(b)) return combine_Wide(Op::Or, b);
  KrvBitVec& r = temp(std::max(size, b.size), &b);
  r.store(load() | b.load());
  return r;
}

inline KrvBitVec& KrvBitVec::operator^(const KrvBitVec& b) const {
  if (!both_Inline(b)) return combine_Wide(Op::Xor, b);
  KrvBitVec& r = temp(std::max(size, b.size), &b);
  r.store(load() ^ b.load());
  return r;
}

inline KrvBitVec& KrvBitVec::operator&(const KrvBitVec& b) const {
  if (!both_Inline(b)) return combine_Wide(Op::And, b);
  KrvBitVec& r = temp(std::min(size, b.size), &b);
  r.store(load() & b.load());
  return r;
}

inline KrvBitVec& KrvBitVec::operator+(const KrvBitVec& b) const {
  if (!both_Inline(b)) return combine_Wide(Op::Add, b);
  KrvBitVec& r = temp(std::max({size, b.size, 32u}), &b);
  r.store((load() + b.load()) & mask_Of(size));
  return r;
}

inline KrvBitVec& KrvBitVec::operator-(const KrvBitVec& b) const {
  if (!both_Inline(b)) return combine_Wide(Op::Sub, b);
  KrvBitVec& r = temp(std::max({size, b.size, 32u}), &b);
  r.store((load() - b.load()) & mask_Of(size));
  return r;
}

inline KrvBitVec& KrvBitVec::operator*(const KrvBitVec& b) const { return *this * b.ToUint(); }

inline KrvBitVec& KrvBitVec::operator~() const {
  if (!is_Inline()) return *this ^ KrvBitVec(0, size).SetAllOnes();
  KrvBitVec& r = temp(size);
  r.store(~load() & mask_Of(size));
  return r;
}

// Number operands: the number counts as a 32-bit vector.

inline KrvBitVec& KrvBitVec::operator|(uint32_t v) const {
  if (!is_Inline()) return combine_Wide(Op::Or, KrvBitVec(v, 32));
  KrvBitVec& r = temp(std::max(size, 32u));
  r.store(load() | v);
  return r;
}

inline KrvBitVec& KrvBitVec::operator^(uint32_t v) const {
  if (!is_Inline()) return combine_Wide(Op::Xor, KrvBitVec(v, 32));
  KrvBitVec& r = temp(std::max(size, 32u));
  r.store(load() ^ v);
  return r;
}

inline KrvBitVec& KrvBitVec::operator&(uint32_t v) const {
  KrvBitVec& r = temp(std::min(size, 32u));
  r.store(words[0] & v);
  return r;
}

inline KrvBitVec& KrvBitVec::operator+(uint32_t v) const {
  if (!is_Inline()) return combine_Wide(Op::Add, KrvBitVec(v, 32));
  KrvBitVec& r = temp(std::max(size, 32u));
  r.store((load() + v) & mask_Of(size));
  return r;
}

inline KrvBitVec& KrvBitVec::operator-(uint32_t v) const {
  if (!is_Inline()) return combine_Wide(Op::Sub, KrvBitVec(v, 32));
  KrvBitVec& r = temp(size);
  r.store((load() - v) & mask_Of(size));
  return r;
}

inline KrvBitVec& KrvBitVec::operator*(uint32_t v) const {
  KrvBitVec& r = temp(32);
  r.store(words[0] * v);
  return r;
}

inline KrvBitVec& KrvBitVec::operator<<(uint32_t n) const {
  if (!is_Inline()) {
    KrvBitVec& r = temp(size);
    r = *this;
    r.shift_Left_Wide(n);
    return r;
  }
  KrvBitVec& r = temp(size);
  r.store(n >= size ? 0 : (load() << n) & mask_Of(size));
  return r;
}

inline KrvBitVec& KrvBitVec::operator>>(uint32_t n) const {
  if (!is_Inline()) {
    KrvBitVec& r = temp(size);
    r = *this;
    r.shift_Right_Wide(n);
    return r;
  }
  KrvBitVec& r = temp(size);
  r.store(n >= size ? 0 : load() >> n);
  return r;
}

// Compound assignments.

inline KrvBitVec& KrvBitVec::operator|=(const KrvBitVec& b) {
  if (!both_Inline(b)) {
    combine_Assign_Wide(Op::Or, b);
  } else {
    store((load() | b.load()) & mask_Of(size));
  }
  return *this;
}

inline KrvBitVec& KrvBitVec::operator^=(const KrvBitVec& b) {
  if (!both_Inline(b)) {
    combine_Assign_Wide(Op::Xor, b);
  } else {
    store((load() ^ b.load()) & mask_Of(size));
  }
  return *this;
}

inline KrvBitVec& KrvBitVec::operator&=(const KrvBitVec& b) {
  if (!both_Inline(b)) {
    combine_Assign_Wide(Op::And, b);
  } else {
    store(load() & b.load());
  }
  return *this;
}

inline KrvBitVec& KrvBitVec::operator+=(const KrvBitVec& b) {
  if (!both_Inline(b)) {
    combine_Assign_Wide(Op::Add, b);
  } else {
    store((load() + b.load()) & mask_Of(size));
  }
  return *this;
}

inline KrvBitVec& KrvBitVec::operator-=(const KrvBitVec& b) {
  if (!both_Inline(b)) {
    combine_Assign_Wide(Op::Sub, b);
  } else {
    store((load() - b.load()) & mask_Of(size));
  }
  return *this;
}

inline KrvBitVec& KrvBitVec::operator|=(uint32_t v) { return *this |= KrvBitVec(v, 32); }
inline KrvBitVec& KrvBitVec::operator^=(uint32_t v) { return *this ^= KrvBitVec(v, 32); }
inline KrvBitVec& KrvBitVec::operator&=(uint32_t v) { return *this &= KrvBitVec(v, 32); }
inline KrvBitVec& KrvBitVec::operator+=(uint32_t v) { return *this += KrvBitVec(v, 32); }
inline KrvBitVec& KrvBitVec::operator-=(uint32_t v) { return *this -= KrvBitVec(v, 32); }

inline KrvBitVec& KrvBitVec::operator*=(uint32_t v) {
  if (size > 0) words[0] = (words[0] * v) & (size < 32 ? static_cast<uint32_t>(mask_Of(size)) : ~0u);
  return *this;
}

inline KrvBitVec& KrvBitVec::operator<<=(uint32_t n) {
  if (!is_Inline()) {
    shift_Left_Wide(n);
  } else {
    store(n >= size ? 0 : (load() << n) & mask_Of(size));
  }
  return *this;
}

inline KrvBitVec& KrvBitVec::operator>>=(uint32_t n) {
  if (!is_Inline()) {
    shift_Right_Wide(n);
  } else {
    store(n >= size ? 0 : load() >> n);
  }
  return *this;
}

// Compares.

inline bool KrvBitVec::operator==(const KrvBitVec& b) const {
  if (!both_Inline(b)) return compare_Wide(b) == 0;
  return load() == b.load();
}

inline bool KrvBitVec::operator<(const KrvBitVec& b) const {
  if (!both_Inline(b)) return compare_Wide(b) < 0;
  return load() < b.load();
}

inline bool KrvBitVec::operator==(uint32_t v) const {
  if (!is_Inline()) return compare_Wide(KrvBitVec(v, 32)) == 0;
  return load() == v;
}

inline bool KrvBitVec::operator<(uint32_t v) const {
  if (!is_Inline()) return compare_Wide(KrvBitVec(v, 32)) < 0;
  return load() < v;
}

inline bool KrvBitVec::operator>(uint32_t v) const {
  if (!is_Inline()) return compare_Wide(KrvBitVec(v, 32)) > 0;
  return load() > v;
}

// A number on the left.

inline KrvBitVec& operator|(uint32_t v, const KrvBitVec& a) { return a | v; }
inline KrvBitVec& operator^(uint32_t v, const KrvBitVec& a) { return a ^ v; }
inline KrvBitVec& operator&(uint32_t v, const KrvBitVec& a) { return a & v; }
inline KrvBitVec& operator+(uint32_t v, const KrvBitVec& a) { return a + v; }
inline KrvBitVec& operator*(uint32_t v, const KrvBitVec& a) { return a * v; }

#endif
