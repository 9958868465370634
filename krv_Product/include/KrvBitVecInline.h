// The hot paths of KrvBitVec: vectors of up to 128 bits are worked on as one
// 128-bit number, inline vectors of up to 256 bits as four 64-bit words;
// wider ones take the word loops of the library.
#ifndef KRV_BIT_VEC_H
#error "include KrvBitVec.h"
#endif

#ifndef KRV_BIT_VEC_INLINE_H
#define KRV_BIT_VEC_INLINE_H

// Always inlined: with four paths (64, 128, 256 bits, the word loops) an
// operator outgrows the compiler's inlining limit, and a call costs more
// than the operation on a small vector.
#define KRV_BIT_VEC_HOT inline __attribute__((always_inline))

#include <algorithm>

// The size record is set once on each path (init_Wide sets a wide one), and
// the value is cut by a table, not a branch: the inline path is one compare.
KRV_BIT_VEC_HOT KrvBitVec::KrvBitVec(uint32_t value, uint32_t width)
    : inline_Words{}, size(width), words(inline_Words) {
  // A width over 256 bits takes a heap array and its size record from init_Wide. Only word 0 takes
  // the value: a 32-bit number fits in it, and a word 0 of such a width keeps all 32 bits, so no
  // cut is needed.
  if (width > inline_Bits) {
    init_Wide(width);
    words[0] = value;
    return;
  }
  // Widths 0 to 256 share the static size table. The word-0 mask cuts the value: width 5 with
  // value 0x3F stores 0x1F, width 0 stores 0, and width 32 or more keeps the whole value.
  // inline_Words{} has already zeroed the other words, as the zero-above-width rule needs.
  size_Rec = &size_Table[width];
  inline_Words[0] = value & word0_Masks[width];
}

KRV_BIT_VEC_HOT KrvBitVec::KrvBitVec(const KrvBitVec& other)
    : size(other.size), words(inline_Words), size_Rec(other.size_Rec) {
  // All eight inline words are copied whatever the width, which is correct because words past the
  // width are 0. words keeps pointing at this object's own array, never at the source's. For a
  // heap source, copy_Wide then deals with the heap part.
  std::memcpy(inline_Words, other.inline_Words, sizeof inline_Words);
  if (!other.is_Inline()) copy_Wide(other);
}

KRV_BIT_VEC_HOT KrvBitVec::~KrvBitVec() {
  // Inline vectors hold everything in the object itself, so only a width over 256 has storage to
  // give back.
  if (!is_Inline()) release_Storage();
}

KRV_BIT_VEC_HOT KrvBitVec& KrvBitVec::temp(uint32_t width, const KrvBitVec* other) const {
  return krv_Bit_Vec_Temps.take(width, this, other);
}

// The value is worked out before the slot is taken, so that taking it (a
// store to the ring counter) does not make the compiler read the operands again.
KRV_BIT_VEC_HOT KrvBitVec& KrvBitVec::sized_Result(uint32_t width, u128 x, const KrvBitVec* other) const {
  // store writes the four low words, so x must already be cut to the width. Each caller masks x or
  // passes operands whose bits cannot pass the result width.
  KrvBitVec& r = krv_Bit_Vec_Temps.take_Sized(width, this, other);
  r.store(x);
  return r;
}

KRV_BIT_VEC_HOT KrvBitVec& KrvBitVec::lanes_Result(uint32_t width, Lanes x, const KrvBitVec* other) const {
  // The two lanes are the four low words, written in one copy. Bitwise results of 65 to 128 bits
  // need no mask here, because each operand already holds no bits above its own width.
  KrvBitVec& r = krv_Bit_Vec_Temps.take_Sized(width, this, other);
  std::memcpy(r.inline_Words, &x, sizeof x);
  return r;
}

KRV_BIT_VEC_HOT KrvBitVec& KrvBitVec::sized_Result64(uint32_t width, uint64_t x, const KrvBitVec* other) const {
  // Only words 0 and 1 are written. Words 2 and 3 of the slot are left as they were, which relies
  // on a slot of this width only ever taking values cut to 64 bits or less.
  KrvBitVec& r = krv_Bit_Vec_Temps.take_Sized(width, this, other);
  r.store64(x);
  return r;
}

KRV_BIT_VEC_HOT KrvBitVec& KrvBitVec::wide_Result(uint32_t width, const U256& x, const KrvBitVec* other) const {
  // store256 writes all eight inline words, so nothing from the slot's previous value survives.
  KrvBitVec& r = krv_Bit_Vec_Temps.take_Sized(width, this, other);
  r.store256(x);
  return r;
}

KRV_BIT_VEC_HOT KrvBitVec& KrvBitVec::any_Result(uint32_t width, const U256& x, const KrvBitVec* other) const {
  // The narrowest store is picked by width. Width 100 joins the two low 64-bit words into one
  // 128-bit number; width 200 keeps all four words.
  if (width <= 64) return sized_Result64(width, x.w[0], other);
  if (width <= sized_Bits) return sized_Result(width, x.w[0] | static_cast<u128>(x.w[1]) << 64, other);
  return wide_Result(width, x, other);
}

KRV_BIT_VEC_HOT KrvBitVec& KrvBitVec::operator=(const KrvBitVec& other) {
  // The value goes into this vector's own width. With this at 8 bits and a 16-bit source of
  // 0x1234, the stored value is 0x34. A 128-bit target with a 200-bit source fails the first test
  // and takes the 256-bit path, masked to 128 bits. A heap vector on either side goes to
  // assign_Wide.
  if (both_Small(other)) {
    store(other.load() & mask_Of(size));
  } else if (both_Inline(other)) {
    store256(other.load256() & krv_bit_vec_detail::mask256(size));
  } else {
    assign_Wide(other);
  }
  return *this;
}

KRV_BIT_VEC_HOT KrvBitVec& KrvBitVec::operator=(uint32_t value) {
  // Every width above 128, including inline ones of 129 to 256 bits, goes through assign_Wide.
  if (!is_Small()) {
    assign_Wide(value);
  } else {
    // Width 0 masks with table entry 0, which is 0, so the vector stays 0.
    store(value & mask_Of(size));
  }
  return *this;
}

KRV_BIT_VEC_HOT bool KrvBitVec::GetBit(uint32_t i) const {
  // With width 0, every position fails this test and is reported.
  if (i >= size) {
    index_Error(i);
    return false;
  }
  return (words[i / 32] >> (i % 32)) & 1u;
}

KRV_BIT_VEC_HOT void KrvBitVec::SetBit(uint32_t i, bool value) {
  if (i >= size) {
    index_Error(i);
    return;
  }
  // For example, i = 37 selects bit 5 of word 1.
  uint32_t bit = 1u << (i % 32);
  words[i / 32] = value ? words[i / 32] | bit : words[i / 32] & ~bit;
}

KRV_BIT_VEC_HOT KrvBitVec& KrvBitVec::GetRange(uint32_t a, uint32_t b) const {
  // The bounds may come in either order: (3, 7) and (7, 3) both give bits 3..7 in a 5-bit
  // temporary.
  uint32_t lo = std::min(a, b), hi = std::max(a, b);
  uint32_t width = hi - lo + 1;
  // For example, value 0xABCD with range 4..11 shifts down and masks to 0xBC, in an 8-bit result.
  if (hi < size && size <= 64) return sized_Result64(width, (load64() >> lo) & mask64_Of(width));
  // range_Wide takes both a hi at or above the width and any vector held on the heap.
  if (hi >= size || !is_Inline()) return range_Wide(lo, hi);
  // For inline vectors of 129 to 256 bits, any_Result stores at the narrowest class. Bits 150..159
  // come back as a 10-bit vector.
  if (!is_Small()) return any_Result(width, shift_Right(load256(), lo) & krv_bit_vec_detail::mask256(width));
  return sized_Result(width, (load() >> lo) & mask_Of(width));
}

KRV_BIT_VEC_HOT void KrvBitVec::SetRange(uint32_t a, uint32_t b, uint32_t value) {
  uint32_t lo = std::min(a, b), hi = std::max(a, b);
  if (hi < size && size <= 64) {
    // field marks bits lo..hi. The value is cut by the field after the shift, so only its low hi -
    // lo + 1 bits land. SetRange(4, 7, 0x1F) writes 0xF0 into bits 4..7.
    uint64_t field = mask64_Of(hi - lo + 1) << lo;
    store64((load64() & ~field) | ((uint64_t{value} << lo) & field));
    return;
  }
  if (hi >= size || !is_Inline()) {
    // A hi at or above the width also comes here, for set_Range_Wide to deal with. The number
    // travels as a 32-bit vector.
    set_Range_Wide(lo, hi, KrvBitVec(value, 32));
    return;
  }
  if (!is_Small()) {
    // The number is zero-extended to four 64-bit words.
    set_Range256(lo, hi, krv_bit_vec_detail::u256(value));
    return;
  }
  // hi < size <= 128 here, so both the mask and the shift stay within the 128-bit number.
  u128 field = mask_Of(hi - lo + 1) << lo;
  store((load() & ~field) | ((static_cast<u128>(value) << lo) & field));
}

KRV_BIT_VEC_HOT void KrvBitVec::set_Range256(uint32_t lo, uint32_t hi, const U256& value) {
  uint32_t width = hi - lo + 1;
  // Ranges over 64 bits use the full 256-bit mask and shift. Narrower ones touch at most two
  // 64-bit words, below.
  if (width > 64) {
    U256 field = krv_bit_vec_detail::mask256(width);
    store256((load256() & ~shift_Left(field, lo)) | shift_Left(value & field, lo));
    return;
  }
  // Two of the 64-bit words at most; the second only when the range reaches
  // into it, so below 256 bits, and then s is above 0.
  uint32_t* at = inline_Words + lo / 64 * 2;
  // For example, lo = 150 gives at = word 4, the start of bits 128..191, and s = 22.
  uint32_t s = lo % 64;
  // width is 1..64 here, so the shift count 64 - width is 0..63 and well defined.
  uint64_t field = ~0ull >> (64 - width);
  uint64_t bits = value.w[0] & field;
  uint64_t x;
  std::memcpy(&x, at, sizeof x);
  // bits << s keeps only the bits that fit in this 64-bit word. With lo = 150 and width = 60, the
  // top 18 bits are shifted out here and written to the next word.
  x = (x & ~(field << s)) | bits << s;
  std::memcpy(at, &x, sizeof x);
  if (s + width <= 64) return;
  std::memcpy(&x, at + 2, sizeof x);
  // bits >> (64 - s) brings down the bits that did not fit. For the example above that is bits >>
  // 42, the top 18 bits, into bits 192..209.
  x = (x & ~(field >> (64 - s))) | bits >> (64 - s);
  std::memcpy(at + 2, &x, sizeof x);
}

KRV_BIT_VEC_HOT void KrvBitVec::SetRange(uint32_t a, uint32_t b, const KrvBitVec& value) {
  uint32_t lo = std::min(a, b), hi = std::max(a, b);
  // If either side is on the heap, or hi is out of range, the whole call goes to set_Range_Wide,
  // even when the range itself is small.
  if (hi >= size || !both_Inline(value)) {
    set_Range_Wide(lo, hi, value);
    return;
  }
  if (!both_Small(value)) {
    set_Range256(lo, hi, value.load256());
    return;
  }
  u128 field = mask_Of(hi - lo + 1) << lo;
  // value.load() << lo may carry bits of the value beyond the range. The field cuts them, as with
  // the number form.
  store((load() & ~field) | ((value.load() << lo) & field));
}

KRV_BIT_VEC_HOT KrvBitVecBitRef& KrvBitVec::operator[](uint32_t i) { return krv_Bit_Vec_Refs.bit(this, i); }
KRV_BIT_VEC_HOT const KrvBitVecBitRef& KrvBitVec::operator[](uint32_t i) const {
  // The const forms hand out the same proxy pool without its const. Only the const reference they
  // return keeps writes out.
  return krv_Bit_Vec_Refs.bit(const_cast<KrvBitVec*>(this), i);
}
KRV_BIT_VEC_HOT KrvBitVecRangeRef& KrvBitVec::operator()(uint32_t a, uint32_t b) {
  return krv_Bit_Vec_Refs.range(this, a, b);
}
KRV_BIT_VEC_HOT const KrvBitVecRangeRef& KrvBitVec::operator()(uint32_t a, uint32_t b) const {
  return krv_Bit_Vec_Refs.range(const_cast<KrvBitVec*>(this), a, b);
}
KRV_BIT_VEC_HOT KrvBitVecFormat& KrvBitVec::Format(uint32_t mode) const {
  return krv_Bit_Vec_Refs.format(const_cast<KrvBitVec*>(this), mode);
}

KRV_BIT_VEC_HOT KrvBitVec& KrvBitVec::Concat(const KrvBitVec& b) const {
  // Counted in 64 bits: a sum within the inline words means both operands are inline.
  uint64_t width = uint64_t{size} + b.size;
  // The sum is 64-bit and one is subtracted, so a total of 0 wraps around and also goes to
  // concat_Wide, together with every width over 256.
  if (width - 1 >= inline_Bits) return concat_Wide(b);
  // b.size 0 leaves b empty; a shift by 256 is not a shift.
  if (width > sized_Bits)
    return wide_Result(static_cast<uint32_t>(width),
                       b.size == 0 ? load256() : load256() | shift_Left(b.load256(), size), &b);
  // At 64 bits b is empty, and a shift by 0 keeps it so.
  if (width <= 64) return sized_Result64(static_cast<uint32_t>(width), load64() | b.load64() << (size & 63), &b);
  // At 128 bits b is empty, and a shift by 0 keeps it so.
  return sized_Result(static_cast<uint32_t>(width), load() | b.load() << (size & 127), &b);
}

// Vector operands. Results of up to 64 bits are worked on as one 64-bit
// number, up to 128 bits as a 128-bit one, up to 256 bits as four 64-bit
// words; one unsigned compare also sends width 0 (whose ring holds 32-bit
// vectors) to the word loops.

KRV_BIT_VEC_HOT KrvBitVec& KrvBitVec::operator|(const KrvBitVec& b) const {
  uint32_t width = std::max(size, b.size);
  // No mask is needed. The narrower operand reads as 0 above its width, so OR cannot set bits past
  // the wider width.
  if (width - 1 < 64) return sized_Result64(width, load64() | b.load64(), &b);
  if (width - 1 < sized_Bits) return lanes_Result(width, lanes(inline_Words) | lanes(b.inline_Words), &b);
  if (width - 1 < inline_Bits) return wide_Result(width, load256() | b.load256(), &b);
  return combine_Wide(Op::Or, b);
}

KRV_BIT_VEC_HOT KrvBitVec& KrvBitVec::operator^(const KrvBitVec& b) const {
  uint32_t width = std::max(size, b.size);
  if (width - 1 < 64) return sized_Result64(width, load64() ^ b.load64(), &b);
  if (width - 1 < sized_Bits) return lanes_Result(width, lanes(inline_Words) ^ lanes(b.inline_Words), &b);
  if (width - 1 < inline_Bits) return wide_Result(width, load256() ^ b.load256(), &b);
  return combine_Wide(Op::Xor, b);
}

KRV_BIT_VEC_HOT KrvBitVec& KrvBitVec::operator&(const KrvBitVec& b) const {
  // The narrower operand is inline and reads as 0 above its width, so the AND clears the wider
  // one's upper bits. An 8-bit 0xF0 & a 40-bit 0x12345678FF gives 0xF0 in 8 bits.
  uint32_t width = std::min(size, b.size);
  // Only the narrower operand's bits can survive. The low words are read
  // through the word pointers, which a wider heap vector has too.
  if (width - 1 < 64) {
    uint64_t x, y;
    std::memcpy(&x, words, sizeof x);
    std::memcpy(&y, b.words, sizeof y);
    return sized_Result64(width, x & y, &b);
  }
  if (width - 1 < sized_Bits) return lanes_Result(width, lanes(words) & lanes(b.words), &b);
  if (width - 1 < inline_Bits)
    return wide_Result(width, krv_bit_vec_detail::load256(words) & krv_bit_vec_detail::load256(b.words), &b);
  return combine_Wide(Op::And, b);
}

KRV_BIT_VEC_HOT KrvBitVec& KrvBitVec::operator+(const KrvBitVec& b) const {
  uint32_t wider = std::max(size, b.size);
  // The sum is cut to this operand's width and stored in at least 32 bits. An 8-bit 0xFF + an
  // 8-bit 1 gives 0x100 & 0xFF = 0, in a 32-bit result.
  if (wider <= 64) return sized_Result64(std::max(wider, 32u), (load64() + b.load64()) & mask64_Of(size), &b);
  if (wider <= sized_Bits) return sized_Result(wider, (load() + b.load()) & mask_Of(size), &b);
  if (wider <= inline_Bits) return wide_Result(wider, (load256() + b.load256()) & mask256_Of(size), &b);
  return combine_Wide(Op::Add, b);
}

KRV_BIT_VEC_HOT KrvBitVec& KrvBitVec::operator-(const KrvBitVec& b) const {
  uint32_t wider = std::max(size, b.size);
  // The difference wraps modulo 2^wa: an 8-bit 0 - 1 gives 0xFF.
  if (wider <= 64) return sized_Result64(std::max(wider, 32u), (load64() - b.load64()) & mask64_Of(size), &b);
  if (wider <= sized_Bits) return sized_Result(wider, (load() - b.load()) & mask_Of(size), &b);
  if (wider <= inline_Bits) return wide_Result(wider, (load256() - b.load256()) & mask256_Of(size), &b);
  return combine_Wide(Op::Sub, b);
}

// Only word 0 of b takes part.
KRV_BIT_VEC_HOT KrvBitVec& KrvBitVec::operator*(const KrvBitVec& b) const { return *this * b.ToUint(); }

KRV_BIT_VEC_HOT KrvBitVec& KrvBitVec::operator~() const {
  if (size == 0) return temp(0) = 0u;
  if (size <= 64) return sized_Result64(size, ~load64() & mask64_Of(size));
  if (size <= sized_Bits) return sized_Result(size, ~load() & mask_Of(size));
  if (size <= inline_Bits) return wide_Result(size, ~load256() & mask256_Of(size));
  // Heap widths: copy into a temporary of the same width, then invert in place.
  KrvBitVec& r = temp(size);
  r = *this;
  return r.Invert();
}

// Number operands: the number counts as a 32-bit vector.

KRV_BIT_VEC_HOT KrvBitVec& KrvBitVec::operator|(uint32_t v) const {
  // The result is at least 32 bits wide, so all of v's bits fit.
  if (size <= 64) return sized_Result64(std::max(size, 32u), load64() | v);
  if (size <= sized_Bits) return sized_Result(size, load() | v);
  if (size <= inline_Bits) return wide_Result(size, load256() | number256(v));
  return combine_Wide(Op::Or, KrvBitVec(v, 32));
}

KRV_BIT_VEC_HOT KrvBitVec& KrvBitVec::operator^(uint32_t v) const {
  if (size <= 64) return sized_Result64(std::max(size, 32u), load64() ^ v);
  if (size <= sized_Bits) return sized_Result(size, load() ^ v);
  if (size <= inline_Bits) return wide_Result(size, load256() ^ number256(v));
  return combine_Wide(Op::Xor, KrvBitVec(v, 32));
}

KRV_BIT_VEC_HOT KrvBitVec& KrvBitVec::operator&(uint32_t v) const {
  // v has only 32 bits, so only word 0 can survive, in a result of at most 32 bits. A 64-bit
  // vector & 0xFF gives its low 8 bits in 32 bits.
  if (size == 0) return temp(0) = 0u;
  return sized_Result64(std::min(size, 32u), words[0] & v);
}

KRV_BIT_VEC_HOT KrvBitVec& KrvBitVec::operator+(uint32_t v) const {
  // Example: a 16-bit 0xFFFF + 1 gives 0x10000 & 0xFFFF = 0, in a 32-bit result.
  if (size <= 64) return sized_Result64(std::max(size, 32u), (load64() + v) & mask64_Of(size));
  if (size <= sized_Bits) return sized_Result(size, (load() + v) & mask_Of(size));
  if (size <= inline_Bits) return wide_Result(size, (load256() + number256(v)) & mask256_Of(size));
  return combine_Wide(Op::Add, KrvBitVec(v, 32));
}

KRV_BIT_VEC_HOT KrvBitVec& KrvBitVec::operator-(uint32_t v) const {
  // Unlike +, the result keeps width wa, even below 32 bits.
  if (size == 0) return temp(0) = 0u;
  if (size <= 64) return sized_Result64(size, (load64() - v) & mask64_Of(size));
  if (size <= sized_Bits) return sized_Result(size, (load() - v) & mask_Of(size));
  if (size <= inline_Bits) return wide_Result(size, (load256() - number256(v)) & mask256_Of(size));
  return combine_Wide(Op::Sub, KrvBitVec(v, 32));
}

// The product of word 0 wraps modulo 2^32.
KRV_BIT_VEC_HOT KrvBitVec& KrvBitVec::operator*(uint32_t v) const { return sized_Result64(32, words[0] * v); }

// Width 0 takes the slow way too: its 32-bit slot shifts a 0.
KRV_BIT_VEC_HOT KrvBitVec& KrvBitVec::operator<<(uint32_t n) const {
  // The n >= size test gives 0 before any built-in shift by the operand's width or more, which the
  // language leaves undefined.
  if (size - 1 < 64) return sized_Result64(size, n >= size ? 0 : (load64() << n) & mask64_Of(size));
  if (size - 1 < sized_Bits) return sized_Result(size, n >= size ? 0 : (load() << n) & mask_Of(size));
  if (size - 1 < inline_Bits)
    return wide_Result(size, n >= size ? U256{} : shift_Left(load256(), n) & mask256_Of(size));
  // Heap widths: copy into a temporary, then shift in place.
  KrvBitVec& r = temp(size);
  r = *this;
  r.shift_Left_Wide(n);
  return r;
}

KRV_BIT_VEC_HOT KrvBitVec& KrvBitVec::operator>>(uint32_t n) const {
  // A right shift only brings in zeros, so no mask is needed.
  if (size - 1 < 64) return sized_Result64(size, n >= size ? 0 : load64() >> n);
  if (size - 1 < sized_Bits) return sized_Result(size, n >= size ? 0 : load() >> n);
  if (size - 1 < inline_Bits) return wide_Result(size, n >= size ? U256{} : shift_Right(load256(), n));
  KrvBitVec& r = temp(size);
  r = *this;
  r.shift_Right_Wide(n);
  return r;
}

// Compound assignments.

KRV_BIT_VEC_HOT KrvBitVec& KrvBitVec::operator|=(const KrvBitVec& b) {
  if (both_Small(b)) {
    // The result keeps this width, so b's bits above it are masked off. An 8-bit 0x0F |= a 16-bit
    // 0x0F00 stays 0x0F.
    store((load() | b.load()) & mask_Of(size));
  } else if (both_Inline(b)) {
    store256((load256() | b.load256()) & mask256_Of(size));
  } else {
    combine_Assign_Wide(Op::Or, b);
  }
  return *this;
}

KRV_BIT_VEC_HOT KrvBitVec& KrvBitVec::operator^=(const KrvBitVec& b) {
  if (both_Small(b)) {
    store((load() ^ b.load()) & mask_Of(size));
  } else if (both_Inline(b)) {
    store256((load256() ^ b.load256()) & mask256_Of(size));
  } else {
    combine_Assign_Wide(Op::Xor, b);
  }
  return *this;
}

KRV_BIT_VEC_HOT KrvBitVec& KrvBitVec::operator&=(const KrvBitVec& b) {
  if (both_Small(b)) {
    // No mask: this operand is already 0 above its width.
    store(load() & b.load());
  } else if (both_Inline(b)) {
    store256(load256() & b.load256());
  } else {
    combine_Assign_Wide(Op::And, b);
  }
  return *this;
}

KRV_BIT_VEC_HOT KrvBitVec& KrvBitVec::operator+=(const KrvBitVec& b) {
  if (both_Small(b)) {
    // The mask drops the carry out of the top bit.
    store((load() + b.load()) & mask_Of(size));
  } else if (both_Inline(b)) {
    store256((load256() + b.load256()) & mask256_Of(size));
  } else {
    combine_Assign_Wide(Op::Add, b);
  }
  return *this;
}

KRV_BIT_VEC_HOT KrvBitVec& KrvBitVec::operator-=(const KrvBitVec& b) {
  if (both_Small(b)) {
    store((load() - b.load()) & mask_Of(size));
  } else if (both_Inline(b)) {
    store256((load256() - b.load256()) & mask256_Of(size));
  } else {
    combine_Assign_Wide(Op::Sub, b);
  }
  return *this;
}

KRV_BIT_VEC_HOT KrvBitVec& KrvBitVec::operator|=(uint32_t v) {
  // Above 128 bits, v becomes a 32-bit vector, and the vector form picks the 256-bit path or the
  // word loops.
  if (!is_Small()) return *this |= KrvBitVec(v, 32);
  store((load() | v) & mask_Of(size));
  return *this;
}

KRV_BIT_VEC_HOT KrvBitVec& KrvBitVec::operator^=(uint32_t v) {
  if (!is_Small()) return *this ^= KrvBitVec(v, 32);
  store((load() ^ v) & mask_Of(size));
  return *this;
}

KRV_BIT_VEC_HOT KrvBitVec& KrvBitVec::operator&=(uint32_t v) {
  if (!is_Small()) return *this &= KrvBitVec(v, 32);
  store(load() & v);
  return *this;
}

KRV_BIT_VEC_HOT KrvBitVec& KrvBitVec::operator+=(uint32_t v) {
  if (!is_Small()) return *this += KrvBitVec(v, 32);
  store((load() + v) & mask_Of(size));
  return *this;
}

KRV_BIT_VEC_HOT KrvBitVec& KrvBitVec::operator-=(uint32_t v) {
  if (!is_Small()) return *this -= KrvBitVec(v, 32);
  store((load() - v) & mask_Of(size));
  return *this;
}

KRV_BIT_VEC_HOT KrvBitVec& KrvBitVec::operator*=(uint32_t v) {
  // Only word 0 changes. Widths below 32 cut the product: a 4-bit 7 *= 3 gives 21 & 0xF = 5.
  if (size > 0) words[0] = (words[0] * v) & (size < 32 ? static_cast<uint32_t>(mask_Of(size)) : ~0u);
  return *this;
}

KRV_BIT_VEC_HOT KrvBitVec& KrvBitVec::operator<<=(uint32_t n) {
  if (is_Small()) {
    store(n >= size ? 0 : (load() << n) & mask_Of(size));
  } else if (is_Inline()) {
    store256(n >= size ? U256{} : shift_Left(load256(), n) & mask256_Of(size));
  } else {
    shift_Left_Wide(n);
  }
  return *this;
}

KRV_BIT_VEC_HOT KrvBitVec& KrvBitVec::operator>>=(uint32_t n) {
  if (is_Small()) {
    store(n >= size ? 0 : load() >> n);
  } else if (is_Inline()) {
    store256(n >= size ? U256{} : shift_Right(load256(), n));
  } else {
    shift_Right_Wide(n);
  }
  return *this;
}

// Compares.

KRV_BIT_VEC_HOT bool KrvBitVec::operator==(const KrvBitVec& b) const {
  uint32_t wider = std::max(size, b.size);
  // Up to 64 bits both operands are inline with zeros above their widths. Comparing the low 64
  // bits therefore compares the whole values: an 8-bit 5 equals a 40-bit 5.
  if (wider <= 64) return load64() == b.load64();
  if (wider <= sized_Bits) return load() == b.load();
  if (wider <= inline_Bits) return load256() == b.load256();
  return compare_Wide(b) == 0;
}

KRV_BIT_VEC_HOT bool KrvBitVec::operator<(const KrvBitVec& b) const {
  uint32_t wider = std::max(size, b.size);
  if (wider <= 64) return load64() < b.load64();
  if (wider <= sized_Bits) return load() < b.load();
  if (wider <= inline_Bits) return load256() < b.load256();
  return compare_Wide(b) < 0;
}

KRV_BIT_VEC_HOT bool KrvBitVec::operator==(uint32_t v) const {
  if (is_Small()) return load() == v;
  if (is_Inline()) return !above64(load256()) && load64() == v;
  return compare_Wide(KrvBitVec(v, 32)) == 0;
}

KRV_BIT_VEC_HOT bool KrvBitVec::operator<(uint32_t v) const {
  if (is_Small()) return load() < v;
  if (is_Inline()) return !above64(load256()) && load64() < v;
  return compare_Wide(KrvBitVec(v, 32)) < 0;
}

KRV_BIT_VEC_HOT bool KrvBitVec::operator>(uint32_t v) const {
  if (is_Small()) return load() > v;
  if (is_Inline()) return above64(load256()) || load64() > v;
  return compare_Wide(KrvBitVec(v, 32)) > 0;
}

// A number on the left.

KRV_BIT_VEC_HOT KrvBitVec& operator|(uint32_t v, const KrvBitVec& a) { return a | v; }
// Swapping the operands gives the same value and width, since the number-on-the-right forms
// already count the number as 32 bits.
KRV_BIT_VEC_HOT KrvBitVec& operator^(uint32_t v, const KrvBitVec& a) { return a ^ v; }
KRV_BIT_VEC_HOT KrvBitVec& operator&(uint32_t v, const KrvBitVec& a) { return a & v; }
KRV_BIT_VEC_HOT KrvBitVec& operator+(uint32_t v, const KrvBitVec& a) { return a + v; }
KRV_BIT_VEC_HOT KrvBitVec& operator*(uint32_t v, const KrvBitVec& a) { return a * v; }

#endif
