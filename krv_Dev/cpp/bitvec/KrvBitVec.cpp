// Construction, storage and the accessors of KrvBitVec.
#include "KrvBitVec.h"

#include <algorithm>
#include <string>

#include "KrvBitVecWords.h"
#include "KrvBits.h"
#include "KrvConfig.h"
#include "KrvErrorBlock.h"
#include "KrvRandom.h"

namespace {

// Widths up to the shared maximum use the table; wider ones get their own record.
const KrvBitVecSize* record_For(uint32_t width, const KrvBitVecSize* table) {
  if (width <= KrvBitVec::shared_Size_Max) return &table[width];
  // A width above shared_Size_Max gets a heap record that the vector owns; Resize and
  // release_Storage delete it only when size is above that limit, so size and size_Rec must always
  // change together.
  return new KrvBitVecSize(krv_bit_vec_detail::size_Of(width));
}

const uint8_t* bit_Counts() {
  // Built once, on the first call: entry v is the number of set bits in byte value v, so entry
  // 0xB4 (1011 0100) is 4.
  static const auto table = [] {
    std::array<uint8_t, 256> t{};
    for (unsigned v = 0; v < 256; ++v) t[v] = static_cast<uint8_t>(__builtin_popcount(v));
    return t;
  }();
  return table.data();
}

}  // namespace

void KrvBitVec::init_Wide(uint32_t width) {
  size = width;
  size_Rec = record_For(width, size_Table.data());
  words = new uint32_t[size_Rec->word_Count]();
}

void KrvBitVec::release_Storage() {
  // Only a heap buffer is freed; size and size_Rec are left as they are, and the words pointer
  // goes back to the inline buffer.
  if (words != inline_Words) delete[] words;
  if (size > shared_Size_Max) delete size_Rec;
  words = inline_Words;
}

void KrvBitVec::copy_Wide(const KrvBitVec& other) {
  size_Rec = record_For(size, size_Table.data());
  words = new uint32_t[size_Rec->word_Count];
  std::copy(other.words, other.words + size_Rec->word_Count, words);
}

KrvBitVec::KrvBitVec(KrvBitVec&& other) noexcept
    : size(other.size), words(inline_Words), size_Rec(other.size_Rec) {
  std::copy(other.inline_Words, other.inline_Words + inline_Word_Count, inline_Words);
  // An inline source is fully handled by the copy above; a size-locked source keeps its storage
  // and is copied; any other gives up its heap buffer and private record and is left as an empty
  // width-0 vector.
  if (other.is_Inline()) return;
  if (other.size_Locked) {
    copy_Wide(other);
    return;
  }
  words = other.words;
  other.words = other.inline_Words;
  other.size = 0;
  other.size_Rec = &size_Table[0];
}

void KrvBitVec::Resize(uint32_t width) {
  if (width == size) return;
  if (size_Locked) {
    krv_Report(KrvMsg::bit_Vec_Size_Locked,
               {"Warning ***: KrvBitVec::Resize(): This instance's size is locked, return it as is"});
    return;
  }
  // The old word count is read first because a private record is deleted on the next line.
  uint32_t old_Count = size_Rec->word_Count;
  if (size > shared_Size_Max) delete size_Rec;
  size = width;
  size_Rec = record_For(width, size_Table.data());
  uint32_t count = size_Rec->word_Count;
  // Inline to inline only zeroes the words past the new count, so a later grow reads zeros; growth
  // past the inline words moves to a zeroed heap buffer; a heap buffer shrinking into the inline
  // words is copied down and freed.
  if (count <= inline_Word_Count && old_Count <= inline_Word_Count) {
    std::fill(inline_Words + count, inline_Words + inline_Word_Count, 0u);
  } else if (count > inline_Word_Count) {
    uint32_t* grown = new uint32_t[count]();
    std::copy(words, words + std::min(old_Count, count), grown);
    if (words != inline_Words) delete[] words;
    std::fill(inline_Words, inline_Words + inline_Word_Count, 0u);
    words = grown;
  } else {
    std::fill(inline_Words, inline_Words + inline_Word_Count, 0u);
    std::copy(words, words + count, inline_Words);
    delete[] words;
    words = inline_Words;
  }
  MaskTopWord();
}

KrvBitVec& KrvBitVec::Copy(const KrvBitVec& other) {
  if (&other == this) return *this;
  // Plain assignment keeps this vector's width, so Copy first takes the other's width and all of
  // its bits survive.
  Resize(other.size);
  return *this = other;
}

void KrvBitVec::assign_Wide(const KrvBitVec& other) {
  uint32_t count = size_Rec->word_Count;
  uint32_t from = other.size_Rec->word_Count;
  if (&other != this) {
    std::copy(other.words, other.words + std::min(count, from), words);
    std::fill(words + std::min(count, from), words + count, 0u);
  }
  MaskTopWord();
}

void KrvBitVec::assign_Wide(uint32_t value) {
  std::fill(words, words + size_Rec->word_Count, 0u);
  words[0] = value;
}

KrvBitVec& KrvBitVec::operator=(const KrvBitVecExpr& expr) { return *this = *expr.Eval(); }

KrvBitVec& KrvBitVec::Clear() {
  std::fill(words, words + size_Rec->word_Count, 0u);
  return *this;
}

KrvBitVec& KrvBitVec::SetAllOnes() {
  std::fill(words, words + size_Rec->word_Count, ~0u);
  MaskTopWord();
  return *this;
}

KrvBitVec& KrvBitVec::Invert() {
  for (uint32_t i = 0; i < size_Rec->word_Count; ++i) words[i] = ~words[i];
  MaskTopWord();
  return *this;
}

void KrvBitVec::MaskTopWord() {
  // Width 0 has no top word. The other operations rely on the bits above size being zero: with
  // top_Bits 5 the mask is 0x1F, and 32 is handled apart because 1u << 32 is undefined.
  if (size == 0) return;
  uint32_t bits = size_Rec->top_Bits;
  words[size_Rec->top_Index] &= bits == 32 ? ~0u : (1u << bits) - 1;
}

uint32_t KrvBitVec::GetUint(uint32_t i) const {
  uint32_t count = size_Rec->word_Count;
  if (i >= count) {
    Error("Uint index " + std::to_string(i) +
          " is out of range.  Valid range is 0 : " + std::to_string(int64_t{count} - 1));
    return 0;
  }
  return words[i];
}

// The index of the last byte; -1 when there is none.
static int64_t last_Byte(uint32_t size) { return size == 0 ? -1 : (int64_t{size} - 1) / 8; }

uint32_t KrvBitVec::GetByte(uint32_t i) const {
  if (int64_t{i} > last_Byte(size)) {
    Error("Byte Index " + std::to_string(i) +
          " is out of range.  Valid range is 0 : " + std::to_string(last_Byte(size)));
    return 0;
  }
  // Byte i is in word i / 4 at bit 8 * (i % 4): byte 5 is bits 8 to 15 of word 1.
  return (words[i / 4] >> (8 * (i % 4))) & 0xFFu;
}

void KrvBitVec::SetByte(uint8_t value, uint32_t i) {
  if (int64_t{i} > last_Byte(size)) {
    Error("Byte index " + std::to_string(i) +
          " is out of range.  Valid range is 0 : " + std::to_string(last_Byte(size)));
    return;
  }
  uint32_t shift = 8 * (i % 4);
  words[i / 4] = (words[i / 4] & ~(0xFFu << shift)) | (uint32_t{value} << shift);
  // The top byte may reach past the width, e.g. byte 1 of a 12-bit vector, whose bits 12 to 15 are
  // cleared here.
  MaskTopWord();
}

uint64_t KrvBitVec::GetUint64() const { return size <= 32 ? words[0] : make_U64(words[0], words[1]); }

KrvBitVec& KrvBitVec::SetUint64(uint64_t value) {
  if (is_Small()) {
    store(value & mask_Of(size));
    return *this;
  }
  Clear();
  split_U64(value, words[0], words[1]);
  return *this;
}

uint32_t KrvBitVec::Parity() const {
  const uint8_t* counts = bit_Counts();
  uint32_t total = 0;
  for (uint32_t i = 0; i < size_Rec->word_Count; ++i)
    for (uint32_t shift = 0; shift < 32; shift += 8) total += counts[(words[i] >> shift) & 0xFFu];
  // Sums per-byte set-bit counts over every word, relying on the masked top word; the low bit is 1
  // for an odd count, e.g. 0x7 gives 3 and parity 1.
  return total & 1u;
}

KrvBitVec& KrvBitVec::Randomize(uint32_t lo, uint32_t hi) {
  order_Pair(lo, hi);
  for (uint32_t i = 0; i < size_Rec->word_Count; ++i) words[i] = get_Rand_In_Range(lo, hi);
  MaskTopWord();
  return *this;
}
