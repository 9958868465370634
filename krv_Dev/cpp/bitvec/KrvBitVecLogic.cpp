// Bitwise operators and shifts of KrvBitVec: the paths for vectors wider than
// the inline words. Add and subtract share the word loop through add_Sub.
#include <algorithm>

#include "KrvBitVec.h"
#include "KrvBitVecWords.h"

namespace {

template <class F>
void each_Word(uint32_t* r, uint32_t rc, const uint32_t* a, uint32_t ac, const uint32_t* b, uint32_t bc, F f) {
  for (uint32_t i = 0; i < rc; ++i) r[i] = f(krv_words::at(a, ac, i), krv_words::at(b, bc, i));
}

}  // namespace

// op follows KrvBitVec::Op: Or, Xor, And, Add, Sub. r may be a or b: each
// word is read before it is written.
static void combine_Words(uint8_t op, uint32_t* r, uint32_t rc, const uint32_t* a, uint32_t ac, const uint32_t* b,
                          uint32_t bc) {
  switch (op) {
    case 0:
      each_Word(r, rc, a, ac, b, bc, [](uint32_t x, uint32_t y) { return x | y; });
      break;
    case 1:
      each_Word(r, rc, a, ac, b, bc, [](uint32_t x, uint32_t y) { return x ^ y; });
      break;
    case 2:
      each_Word(r, rc, a, ac, b, bc, [](uint32_t x, uint32_t y) { return x & y; });
      break;
    default:
      krv_words::add_Sub(r, rc, a, ac, b, bc, op == 4);
  }
}

KrvBitVec& KrvBitVec::combine_Wide(Op op, const KrvBitVec& b) const {
  uint32_t width = op == Op::And ? std::min(size, b.size) : std::max(size, b.size);
  if (op == Op::Add || op == Op::Sub) width = std::max(width, 32u);
  KrvBitVec& r = temp(width, &b);
  uint32_t rc = r.size_Rec->word_Count;
  combine_Words(static_cast<uint8_t>(op), r.words, rc, words, size_Rec->word_Count, b.words,
                b.size_Rec->word_Count);
  // A sum or difference wraps at the left operand's width.
  if (op == Op::Add || op == Op::Sub) krv_words::cut_At(r.words, rc, size);
  r.MaskTopWord();
  return r;
}

void KrvBitVec::combine_Assign_Wide(Op op, const KrvBitVec& b) {
  uint32_t count = size_Rec->word_Count;
  combine_Words(static_cast<uint8_t>(op), words, count, words, count, b.words, b.size_Rec->word_Count);
  MaskTopWord();
}

void KrvBitVec::shift_Left_Wide(uint32_t n) {
  if (n >= size) {
    Clear();
    return;
  }
  krv_words::shift_Left(words, size_Rec->word_Count, n);
  MaskTopWord();
}

void KrvBitVec::shift_Right_Wide(uint32_t n) {
  if (n >= size) {
    Clear();
    return;
  }
  krv_words::shift_Right(words, size_Rec->word_Count, n);
}

KrvBitVec& operator<<(uint32_t v, const KrvBitVec& a) {
  uint32_t n = a.ToUint();
  KrvBitVec& r = krv_Bit_Vec_Temps.take(32, &a);
  r = n >= 32 ? 0 : v << n;
  return r;
}

KrvBitVec& operator>>(uint32_t v, const KrvBitVec& a) {
  uint32_t n = a.ToUint();
  KrvBitVec& r = krv_Bit_Vec_Temps.take(32, &a);
  r = n >= 32 ? 0 : v >> n;
  return r;
}

uint32_t& operator|=(uint32_t& v, const KrvBitVec& a) { return v |= a.ToUint(); }
uint32_t& operator^=(uint32_t& v, const KrvBitVec& a) { return v ^= a.ToUint(); }
uint32_t& operator&=(uint32_t& v, const KrvBitVec& a) { return v &= a.ToUint(); }

uint32_t& operator<<=(uint32_t& v, const KrvBitVec& a) {
  uint32_t n = a.ToUint();
  return v = n >= 32 ? 0 : v << n;
}

uint32_t& operator>>=(uint32_t& v, const KrvBitVec& a) {
  uint32_t n = a.ToUint();
  return v = n >= 32 ? 0 : v >> n;
}
