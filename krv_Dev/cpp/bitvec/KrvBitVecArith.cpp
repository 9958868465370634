// Arithmetic of KrvBitVec: the word loop of + and - for wide vectors, the
// number-minus-vector form, and the word-0 operators * / %.
#include <algorithm>

#include "KrvBitVec.h"
#include "KrvBitVecWords.h"

void krv_words::add_Sub(uint32_t* r, uint32_t rc, const uint32_t* a, uint32_t ac, const uint32_t* b, uint32_t bc,
                        bool sub) {
  // a - b is a + ~b + 1; ~b is taken over every word of the result.
  uint64_t carry = sub ? 1 : 0;
  for (uint32_t i = 0; i < rc; ++i) {
    uint32_t y = at(b, bc, i);
    // E.g. 5 - 3 in one word is 5 + 0xFFFFFFFC + 1 = 0x100000002: the word keeps 2 and the carry
    // out is dropped.
    uint64_t sum = uint64_t{at(a, ac, i)} + (sub ? ~y : y) + carry;
    r[i] = static_cast<uint32_t>(sum);
    carry = sum >> 32;
  }
}

KrvBitVec& KrvBitVec::sub_From_Wide(uint32_t v) const {
  // At least 32 bits so v fits whole; cut_At then wraps the difference at this vector's own width.
  KrvBitVec& r = temp(std::max(size, 32u));
  uint32_t rc = r.size_Rec->word_Count;
  krv_words::add_Sub(r.words, rc, &v, 1, words, size_Rec->word_Count, true);
  krv_words::cut_At(r.words, rc, size);
  r.MaskTopWord();
  return r;
}

KrvBitVec& operator-(uint32_t v, const KrvBitVec& a) {
  if (!a.is_Small()) return a.sub_From_Wide(v);
  // Passing &a keeps the pool from handing back a itself as the result.
  KrvBitVec& r = krv_Bit_Vec_Temps.take(std::max(a.size, 32u), &a);
  // Computed in 32 bits and masked to a's width: with an 8-bit a holding 3, 1 - a gives 0xFE.
  r.store((v - a.load()) & KrvBitVec::mask_Of(a.size));
  return r;
}

uint32_t KrvBitVec::divide(uint32_t dividend, uint32_t divisor, bool remainder) const {
  if (divisor == 0) {
    // A zero divisor gives a quotient of 0 and leaves the dividend as remainder.
    Error("Division by zero");
    return remainder ? dividend : 0;
  }
  return remainder ? dividend % divisor : dividend / divisor;
}

KrvBitVec& KrvBitVec::operator/(const KrvBitVec& b) const {
  // Only word 0 of each operand takes part; the quotient goes into a new 32-bit temporary.
  uint32_t q = divide(words[0], b.words[0], false);
  KrvBitVec& r = temp(32, &b);
  r = q;
  return r;
}

KrvBitVec& KrvBitVec::operator%(const KrvBitVec& b) const {
  uint32_t q = divide(words[0], b.words[0], true);
  KrvBitVec& r = temp(32, &b);
  r = q;
  return r;
}

KrvBitVec& KrvBitVec::operator/(uint32_t v) const {
  uint32_t q = divide(words[0], v, false);
  KrvBitVec& r = temp(32);
  r = q;
  return r;
}

KrvBitVec& KrvBitVec::operator%(uint32_t v) const {
  uint32_t q = divide(words[0], v, true);
  KrvBitVec& r = temp(32);
  r = q;
  return r;
}

KrvBitVec& KrvBitVec::operator/=(const KrvBitVec& b) { return *this /= b.words[0]; }
KrvBitVec& KrvBitVec::operator%=(const KrvBitVec& b) { return *this %= b.words[0]; }

// Word 0 takes the result; a vector of width 0 has no word 0 to change.
KrvBitVec& KrvBitVec::operator/=(uint32_t v) {
  uint32_t q = divide(words[0], v, false);
  if (size > 0) words[0] = q;
  return *this;
}

KrvBitVec& KrvBitVec::operator%=(uint32_t v) {
  uint32_t q = divide(words[0], v, true);
  if (size > 0) words[0] = q;
  return *this;
}

KrvBitVec& operator/(uint32_t v, const KrvBitVec& a) {
  // When a exceeds v the quotient is 0 without dividing, which also covers an a wider than 32
  // bits; otherwise a fits word 0. E.g. 7 / a with a = 10 gives 0.
  uint32_t q = a > v ? 0 : a.divide(v, a.words[0], false);
  KrvBitVec& r = krv_Bit_Vec_Temps.take(32, &a);
  r = q;
  return r;
}

KrvBitVec& operator%(uint32_t v, const KrvBitVec& a) {
  // The same test: a larger a leaves all of v as the remainder.
  uint32_t q = a > v ? v : a.divide(v, a.words[0], true);
  KrvBitVec& r = krv_Bit_Vec_Temps.take(32, &a);
  r = q;
  return r;
}

uint32_t& operator+=(uint32_t& v, const KrvBitVec& a) { return v += a.ToUint(); }
uint32_t& operator-=(uint32_t& v, const KrvBitVec& a) { return v -= a.ToUint(); }
uint32_t& operator*=(uint32_t& v, const KrvBitVec& a) { return v *= a.ToUint(); }
// A zero a reports and sets v to 0 here, or leaves v as it is for %=.
uint32_t& operator/=(uint32_t& v, const KrvBitVec& a) { return v = a.divide(v, a.words[0], false); }
uint32_t& operator%=(uint32_t& v, const KrvBitVec& a) { return v = a.divide(v, a.words[0], true); }
