// The framework's value type: an unsigned 2-state bit vector of any width.
//
// Bit i is bit i % 32 of word i / 32. Vectors of up to 256 bits keep their
// words inline and never allocate; wider ones own a heap array. Bits at and
// above the width are always 0, and so are the inline words beyond the word
// count, so an inline vector reads as one 256-bit number (and one of up to
// 128 bits as one 128-bit number).
//
// Binary operators, ~, range reads and Concat return a reference to a
// temporary from the ring of the result's width (KrvBitVecPool.h): it stays
// valid until 8 more temporaries of that width class are taken. Copy what
// you keep; never free a result. Bits, ranges and print formats are reached
// through reference proxies (KrvBitVecRef.h).
//
// A bad position, index or divisor is reported through the error block and
// takes the internal-error stop; the operation then completes in a defined way.
#ifndef KRV_BIT_VEC_H
#define KRV_BIT_VEC_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <string>
#include <type_traits>

class KrvBitVecExpr;
class KrvBitVecBitRef;
class KrvBitVecRangeRef;
class KrvBitVecFormat;
class KrvBitVecTempPool;
class KrvGen;
class KrvSig;

// Layout facts of one width; never changed once made.
struct KrvBitVecSize {
  uint32_t top_Bits;    // bits used in the top word: 1..32, 0 for width 0
  uint32_t top_Index;   // (width - 1) / 32, 0 for width 0
  uint32_t word_Count;  // top_Index + 1, 0 for width 0
};

namespace krv_bit_vec_detail {

__extension__ typedef unsigned __int128 u128;

constexpr KrvBitVecSize size_Of(uint32_t width) {
  return width == 0 ? KrvBitVecSize{0, 0, 0}
                    : KrvBitVecSize{(width - 1) % 32 + 1, (width - 1) / 32, (width - 1) / 32 + 1};
}

template <std::size_t N>
constexpr std::array<KrvBitVecSize, N> size_Table() {
  std::array<KrvBitVecSize, N> table{};
  for (uint32_t w = 0; w < N; ++w) table[w] = size_Of(w);
  return table;
}

// The low `width` bits set, for widths up to N - 1 (at most 128).
template <std::size_t N>
constexpr std::array<u128, N> width_Masks() {
  std::array<u128, N> table{};
  for (uint32_t w = 1; w < N; ++w) table[w] = ~static_cast<u128>(0) >> (128 - w);
  return table;
}

// The bits of word 0 that a vector of each width 0 to N - 1 keeps.
template <std::size_t N>
constexpr std::array<uint32_t, N> word0_Masks() {
  std::array<uint32_t, N> table{};
  for (uint32_t w = 1; w < N; ++w) table[w] = w >= 32 ? ~0u : (1u << w) - 1;
  return table;
}

}  // namespace krv_bit_vec_detail

#include "KrvBitVecWide.h"

class KrvBitVec {
 public:
  static constexpr uint32_t inline_Word_Count = 8;
  static constexpr uint32_t inline_Bits = 256;
  // Widths up to this are worked on as one 128-bit number; every inline width
  // has its own ring of pre-sized temporaries.
  static constexpr uint32_t sized_Bits = 128;
  // Widths up to this share a size record; wider vectors own theirs.
  static constexpr uint32_t shared_Size_Max = 320;

  KrvBitVec() : KrvBitVec(0, 32) {}
  // The value is cut to the width.
  KrvBitVec(uint32_t value, uint32_t width);
  KrvBitVec(const KrvBitVec& other);
  // Takes a heap array over; the source is left a vector of width 0.
  KrvBitVec(KrvBitVec&& other) noexcept;
  virtual ~KrvBitVec();

  // Value into this vector's own width: cut or zero-extended; the width stays.
  KrvBitVec& operator=(const KrvBitVec& other);
  KrvBitVec& operator=(uint32_t value);
  // The proxy's value (a bit, a range, a format's target), as above.
  KrvBitVec& operator=(const KrvBitVecExpr& expr);
  // Width and value of the source (a size-locked vector keeps its width).
  KrvBitVec& Copy(const KrvBitVec& other);
  // Keeps the value modulo 2^width; a size-locked vector warns and stays.
  void Resize(uint32_t width);

  KrvBitVec& Clear();
  KrvBitVec& SetAllOnes();
  KrvBitVec& Invert();
  void MaskTopWord();

  uint32_t GetSize() const { return size; }
  uint32_t GetWordCount() const { return size_Rec->word_Count; }
  const uint32_t* GetWords() const { return words; }
  // Sets word i (bits 32i+31..32i), for code that moves whole words; the top
  // word is masked to the width, and an i beyond the words changes nothing.
  void SetWord(uint32_t i, uint32_t value) {
    if (i >= size_Rec->word_Count) return;
    words[i] = value;
    if (i == size_Rec->top_Index) MaskTopWord();
  }
  bool IsSizeLocked() const { return size_Locked; }
  uint32_t ToUint() const { return words[0]; }
  uint32_t GetUint(uint32_t i) const;
  uint32_t GetByte(uint32_t i) const;
  void SetByte(uint8_t value, uint32_t i);
  uint64_t GetUint64() const;
  KrvBitVec& SetUint64(uint64_t value);

  // Positions at or above the width are reported; a read gives 0 (false),
  // a write changes nothing. Bounds come in either order.
  bool GetBit(uint32_t i) const;
  void SetBit(uint32_t i, bool value);
  // Bits lo..hi moved down to bit 0, in a temporary of width hi - lo + 1;
  // out of range: a 0 from the width-0 ring.
  KrvBitVec& GetRange(uint32_t a, uint32_t b) const;
  // Bits lo..hi take the low bits of the source, zero-extended.
  void SetRange(uint32_t a, uint32_t b, uint32_t value);
  void SetRange(uint32_t a, uint32_t b, const KrvBitVec& value);

  KrvBitVecBitRef& operator[](uint32_t i);
  KrvBitVecBitRef& operator[](const KrvBitVec& i) { return (*this)[i.ToUint()]; }
  const KrvBitVecBitRef& operator[](uint32_t i) const;
  const KrvBitVecBitRef& operator[](const KrvBitVec& i) const { return (*this)[i.ToUint()]; }
  KrvBitVecRangeRef& operator()(uint32_t a, uint32_t b);
  KrvBitVecRangeRef& operator()(const KrvBitVec& a, const KrvBitVec& b) { return (*this)(a.ToUint(), b.ToUint()); }
  const KrvBitVecRangeRef& operator()(uint32_t a, uint32_t b) const;
  const KrvBitVecRangeRef& operator()(const KrvBitVec& a, const KrvBitVec& b) const {
    return (*this)(a.ToUint(), b.ToUint());
  }
  // 0 decimal, 1 binary, 2 hexadecimal.
  KrvBitVecFormat& Format(uint32_t mode) const;

  // This vector in the low bits, b above it: width wa + wb.
  KrvBitVec& Concat(const KrvBitVec& b) const;
  uint32_t Parity() const;
  // Every word takes its own draw from [min(lo, hi), max(lo, hi)].
  KrvBitVec& Randomize(uint32_t lo, uint32_t hi);
  // Reverses the order of the units of `unit` bits in place; a short top unit
  // lands in the lowest bits. Units keep their inner bit order.
  void Reverse(uint32_t unit);

  // A value from the generator: fill false assigns one gen value; fill true
  // fills from bit 0 up in chunks of the generator's width, a last partial
  // chunk cut to the bits left (width 0: one chunk over the whole vector).
  // Virtual: a field class may generate its own way.
  virtual void Generate(KrvGen& gen, bool fill);

  // Text forms. A returned text lives in a shared buffer that the next
  // conversion of the same kind overwrites: print or copy it at once.
  //
  // Decimal, "0x" hexadecimal or "0b" binary text: the vector takes the
  // text's value and width (see KrvStrConverter). Any char pointer, and not
  // the literal 0, which stays a number.
  template <class C, class = std::enable_if_t<std::is_same_v<C, char>>>
  KrvBitVec& operator=(const C* text) {
    return assign_Text(text);
  }
  KrvBitVec& operator=(const std::string& text) { return assign_Text(text.c_str()); }
  // 1 binary, 2 hexadecimal, most significant digit first, leading zeros
  // included, grouped by the underscore settings; width 0 gives "0" and any
  // other mode "".
  const char* ToStr(uint32_t mode) const;
  // 0 decimal, else ToStr(mode). A vector over 1000 bits gives the note
  // "Not init yet or size > 1000 (use slice for this case)".
  const char* GetStr(uint32_t mode) const;
  // The text of bits lo..hi (either order); the note above for a range over
  // 1000 bits, "index <hi> is out of range" for hi at or above the width.
  const char* GetStr(uint32_t lo, uint32_t hi, uint32_t mode) const;
  void PrintBin(std::ostream& out) const;
  void PrintHex(std::ostream& out) const;

  // Result widths: | ^ max(wa, wb); & min(wa, wb); + - max(wa, wb, 32) holding
  // the value modulo 2^wa; * / % 32 (word 0 only); << >> wa. With a number
  // operand v the number counts as 32 bits, except a - v, which has width wa.
  KrvBitVec& operator|(const KrvBitVec& b) const;
  KrvBitVec& operator^(const KrvBitVec& b) const;
  KrvBitVec& operator&(const KrvBitVec& b) const;
  KrvBitVec& operator+(const KrvBitVec& b) const;
  KrvBitVec& operator-(const KrvBitVec& b) const;
  KrvBitVec& operator*(const KrvBitVec& b) const;
  KrvBitVec& operator/(const KrvBitVec& b) const;
  KrvBitVec& operator%(const KrvBitVec& b) const;
  KrvBitVec& operator<<(const KrvBitVec& n) const { return *this << n.ToUint(); }
  KrvBitVec& operator>>(const KrvBitVec& n) const { return *this >> n.ToUint(); }
  KrvBitVec& operator|(uint32_t v) const;
  KrvBitVec& operator^(uint32_t v) const;
  KrvBitVec& operator&(uint32_t v) const;
  KrvBitVec& operator+(uint32_t v) const;
  KrvBitVec& operator-(uint32_t v) const;
  KrvBitVec& operator*(uint32_t v) const;
  KrvBitVec& operator/(uint32_t v) const;
  KrvBitVec& operator%(uint32_t v) const;
  KrvBitVec& operator<<(uint32_t n) const;
  KrvBitVec& operator>>(uint32_t n) const;
  KrvBitVec& operator~() const;

  // In place; the width stays.
  KrvBitVec& operator|=(const KrvBitVec& b);
  KrvBitVec& operator^=(const KrvBitVec& b);
  KrvBitVec& operator&=(const KrvBitVec& b);
  KrvBitVec& operator+=(const KrvBitVec& b);
  KrvBitVec& operator-=(const KrvBitVec& b);
  KrvBitVec& operator*=(const KrvBitVec& b) { return *this *= b.ToUint(); }
  KrvBitVec& operator/=(const KrvBitVec& b);
  KrvBitVec& operator%=(const KrvBitVec& b);
  KrvBitVec& operator<<=(const KrvBitVec& n) { return *this <<= n.ToUint(); }
  KrvBitVec& operator>>=(const KrvBitVec& n) { return *this >>= n.ToUint(); }
  KrvBitVec& operator|=(uint32_t v);
  KrvBitVec& operator^=(uint32_t v);
  KrvBitVec& operator&=(uint32_t v);
  KrvBitVec& operator+=(uint32_t v);
  KrvBitVec& operator-=(uint32_t v);
  KrvBitVec& operator*=(uint32_t v);
  KrvBitVec& operator/=(uint32_t v);
  KrvBitVec& operator%=(uint32_t v);
  KrvBitVec& operator<<=(uint32_t n);
  KrvBitVec& operator>>=(uint32_t n);

  // Unsigned compares of the whole values, whatever the widths.
  bool operator==(const KrvBitVec& b) const;
  bool operator!=(const KrvBitVec& b) const { return !(*this == b); }
  bool operator<(const KrvBitVec& b) const;
  bool operator>(const KrvBitVec& b) const { return b < *this; }
  bool operator<=(const KrvBitVec& b) const { return !(b < *this); }
  bool operator>=(const KrvBitVec& b) const { return !(*this < b); }
  bool operator==(uint32_t v) const;
  bool operator!=(uint32_t v) const { return !(*this == v); }
  bool operator<(uint32_t v) const;
  bool operator>(uint32_t v) const;
  bool operator<=(uint32_t v) const { return !(*this > v); }
  bool operator>=(uint32_t v) const { return !(*this < v); }

  // A signal operand: the signal's current 2-state value, exactly as the
  // vector of that value would be (KrvBitVecSig.cpp). Construction takes
  // the signal's width; assignment keeps this vector's width.
  KrvBitVec(const KrvSig& signal);
  KrvBitVec& operator=(const KrvSig& signal);
  KrvBitVec& operator|(const KrvSig& b) const;
  KrvBitVec& operator^(const KrvSig& b) const;
  KrvBitVec& operator&(const KrvSig& b) const;
  KrvBitVec& operator+(const KrvSig& b) const;
  KrvBitVec& operator-(const KrvSig& b) const;
  KrvBitVec& operator*(const KrvSig& b) const;
  KrvBitVec& operator/(const KrvSig& b) const;
  KrvBitVec& operator%(const KrvSig& b) const;
  KrvBitVec& operator<<(const KrvSig& n) const;
  KrvBitVec& operator>>(const KrvSig& n) const;
  KrvBitVec& operator|=(const KrvSig& b);
  KrvBitVec& operator^=(const KrvSig& b);
  KrvBitVec& operator&=(const KrvSig& b);
  KrvBitVec& operator+=(const KrvSig& b);
  KrvBitVec& operator-=(const KrvSig& b);
  KrvBitVec& operator*=(const KrvSig& b);
  KrvBitVec& operator/=(const KrvSig& b);
  KrvBitVec& operator%=(const KrvSig& b);
  KrvBitVec& operator<<=(const KrvSig& n);
  KrvBitVec& operator>>=(const KrvSig& n);
  bool operator==(const KrvSig& b) const;
  bool operator!=(const KrvSig& b) const;
  bool operator<(const KrvSig& b) const;
  bool operator>(const KrvSig& b) const;
  bool operator<=(const KrvSig& b) const;
  bool operator>=(const KrvSig& b) const;

  // The class's error block, then the internal-error stop.
  void Error(const std::string& message) const;

 private:
  friend class KrvBitVecTempPool;
  friend KrvBitVec& operator-(uint32_t v, const KrvBitVec& a);
  friend KrvBitVec& operator/(uint32_t v, const KrvBitVec& a);
  friend KrvBitVec& operator%(uint32_t v, const KrvBitVec& a);
  friend uint32_t& operator/=(uint32_t& v, const KrvBitVec& a);
  friend uint32_t& operator%=(uint32_t& v, const KrvBitVec& a);

  using u128 = krv_bit_vec_detail::u128;
  using U256 = krv_bit_vec_detail::U256;
  enum class Op : uint8_t { Or, Xor, And, Add, Sub };

  static constexpr std::array<KrvBitVecSize, shared_Size_Max + 1> size_Table =
      krv_bit_vec_detail::size_Table<shared_Size_Max + 1>();
  static constexpr std::array<u128, sized_Bits + 1> width_Masks =
      krv_bit_vec_detail::width_Masks<sized_Bits + 1>();
  static constexpr std::array<uint32_t, inline_Bits + 1> word0_Masks =
      krv_bit_vec_detail::word0_Masks<inline_Bits + 1>();

  bool is_Inline() const { return size <= inline_Bits; }
  bool both_Inline(const KrvBitVec& b) const { return size <= inline_Bits && b.size <= inline_Bits; }
  // Up to 128 bits: the 128-bit number paths.
  bool is_Small() const { return size <= sized_Bits; }
  bool both_Small(const KrvBitVec& b) const { return size <= sized_Bits && b.size <= sized_Bits; }
  static u128 mask_Of(uint32_t width) { return width_Masks[width]; }
  // The low four inline words, which hold the whole value up to 128 bits.
  u128 load() const {
    u128 x;
    std::memcpy(&x, inline_Words, sizeof x);
    return x;
  }
  // x must hold no bit at or above the width.
  void store(u128 x) { std::memcpy(inline_Words, &x, sizeof x); }
  // The same as two 64-bit lanes, for the bitwise operators: one vector
  // load, operation and store each.
  typedef uint64_t Lanes __attribute__((vector_size(16)));
  static Lanes lanes(const uint32_t* w) {
    Lanes x;
    std::memcpy(&x, w, sizeof x);
    return x;
  }
  // The same for vectors of up to 64 bits, whose third inline word stays 0.
  uint64_t load64() const {
    uint64_t low;
    std::memcpy(&low, inline_Words, sizeof low);
    return low;
  }
  void store64(uint64_t x) { std::memcpy(inline_Words, &x, sizeof x); }
  static uint64_t mask64_Of(uint32_t width) { return static_cast<uint64_t>(width_Masks[width]); }
  // The same for inline vectors of 129 to 256 bits, as four 64-bit words.
  U256 load256() const { return krv_bit_vec_detail::load256(inline_Words); }
  static U256 mask256_Of(uint32_t width) { return krv_bit_vec_detail::mask256(width); }
  static U256 number256(uint32_t v) { return krv_bit_vec_detail::u256(v); }
  void store256(const U256& x) { krv_bit_vec_detail::store256(inline_Words, x); }
  KrvBitVec& temp(uint32_t width, const KrvBitVec* other = nullptr) const;
  // The hot path of a result of 1 to 128 bits: a slot of its ring takes x.
  KrvBitVec& sized_Result(uint32_t width, u128 x, const KrvBitVec* other = nullptr) const;
  KrvBitVec& lanes_Result(uint32_t width, Lanes x, const KrvBitVec* other) const;
  // The same for 1 to 64 bits: two words to read and write instead of three.
  KrvBitVec& sized_Result64(uint32_t width, uint64_t x, const KrvBitVec* other = nullptr) const;
  // A result of 129 to 256 bits: a slot of its ring takes x.
  KrvBitVec& wide_Result(uint32_t width, const U256& x, const KrvBitVec* other = nullptr) const;
  // A result of 1 to 256 bits worked out as four words: the ring of its width class.
  KrvBitVec& any_Result(uint32_t width, const U256& x, const KrvBitVec* other = nullptr) const;

  void init_Wide(uint32_t width);
  void release_Storage();
  void copy_Wide(const KrvBitVec& other);
  void index_Error(uint32_t index) const;

  KrvBitVec& combine_Wide(Op op, const KrvBitVec& b) const;
  void combine_Assign_Wide(Op op, const KrvBitVec& b);
  KrvBitVec& sub_From_Wide(uint32_t v) const;
  void shift_Left_Wide(uint32_t n);
  void shift_Right_Wide(uint32_t n);
  int compare_Wide(const KrvBitVec& b) const;
  void assign_Wide(const KrvBitVec& other);
  void assign_Wide(uint32_t value);
  KrvBitVec& range_Wide(uint32_t lo, uint32_t hi) const;
  void set_Range_Wide(uint32_t lo, uint32_t hi, const KrvBitVec& value);
  // Bits lo..hi (hi below the width, inline vectors above 128 bits) take the
  // low bits of value.
  void set_Range256(uint32_t lo, uint32_t hi, const U256& value);
  KrvBitVec& concat_Wide(const KrvBitVec& b) const;
  uint32_t divide(uint32_t dividend, uint32_t divisor, bool remainder) const;
  void reverse_Words(uint32_t unit);
  void reverse_Units(uint32_t unit);
  KrvBitVec& assign_Text(const char* text);

  // Width and lock sit between the inline words and the pointers, where
  // they fill no padding: a vector is one 64-byte cache line.
  uint32_t inline_Words[inline_Word_Count];
  uint32_t size;
  bool size_Locked = false;
  uint32_t* words;
  const KrvBitVecSize* size_Rec;
};

// A number on the left: | ^ & + - give max(wa, 32) bits (& min(wa, 32)),
// * / % << >> 32 bits. The compound forms work on the number with word 0.
KrvBitVec& operator|(uint32_t v, const KrvBitVec& a);
KrvBitVec& operator^(uint32_t v, const KrvBitVec& a);
KrvBitVec& operator&(uint32_t v, const KrvBitVec& a);
KrvBitVec& operator+(uint32_t v, const KrvBitVec& a);
KrvBitVec& operator-(uint32_t v, const KrvBitVec& a);
KrvBitVec& operator*(uint32_t v, const KrvBitVec& a);
KrvBitVec& operator/(uint32_t v, const KrvBitVec& a);
KrvBitVec& operator%(uint32_t v, const KrvBitVec& a);
KrvBitVec& operator<<(uint32_t v, const KrvBitVec& a);
KrvBitVec& operator>>(uint32_t v, const KrvBitVec& a);
uint32_t& operator|=(uint32_t& v, const KrvBitVec& a);
uint32_t& operator^=(uint32_t& v, const KrvBitVec& a);
uint32_t& operator&=(uint32_t& v, const KrvBitVec& a);
uint32_t& operator+=(uint32_t& v, const KrvBitVec& a);
uint32_t& operator-=(uint32_t& v, const KrvBitVec& a);
uint32_t& operator*=(uint32_t& v, const KrvBitVec& a);
uint32_t& operator/=(uint32_t& v, const KrvBitVec& a);
uint32_t& operator%=(uint32_t& v, const KrvBitVec& a);
uint32_t& operator<<=(uint32_t& v, const KrvBitVec& a);
uint32_t& operator>>=(uint32_t& v, const KrvBitVec& a);
inline bool operator==(uint32_t v, const KrvBitVec& a) { return a == v; }
inline bool operator!=(uint32_t v, const KrvBitVec& a) { return a != v; }
inline bool operator<(uint32_t v, const KrvBitVec& a) { return a > v; }
inline bool operator>(uint32_t v, const KrvBitVec& a) { return a < v; }
inline bool operator<=(uint32_t v, const KrvBitVec& a) { return a >= v; }
inline bool operator>=(uint32_t v, const KrvBitVec& a) { return a <= v; }

// Decimal: word 0 up to 32 bits, KrvDecPrinter above.
std::ostream& operator<<(std::ostream& out, const KrvBitVec& v);

#include "KrvBitVecPool.h"
#include "KrvBitVecRef.h"
#include "KrvBitVecInline.h"

#endif
