// The bit vector: storage, every operator family across the inline/heap
// boundary, ranges, Concat, Reverse and the error block.
#include <gmock/gmock.h>

#include <cstdint>
#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "BitVecTestSupport.h"
#include "KrvBitVec.h"
#include "KrvCoreGlobals.h"
#include "KrvTestSim.h"

using testing::StartsWith;

namespace {

// Width and every word; for an inline vector also the spare inline words,
// which the 128-bit paths rely on being 0.
void expect_Vec(const KrvBitVec& v, uint32_t width, const Words& words) {
  EXPECT_EQ(v.GetSize(), width);
  Words got(v.GetWords(), v.GetWords() + v.GetWordCount());
  Words want = words;
  // Words past the listed ones are expected to be 0, so callers list only the low nonzero words. A
  // longer list is cut to GetWordCount().
  want.resize(v.GetWordCount(), 0);
  EXPECT_EQ(got, want);
  // Spare words run from GetWordCount() up to inline_Word_Count, and they are checked only when
  // the width fits inline.
  if (width <= KrvBitVec::inline_Bits) {
    for (uint32_t i = v.GetWordCount(); i < KrvBitVec::inline_Word_Count; ++i)
      EXPECT_EQ(v.GetWords()[i], 0u) << "spare inline word " << i;
  }
}

// Fixture for cases that read the simulation log. KrvSimTest supplies log(), SetUp and TearDown,
// and block builds the exact report that a vector of the given width writes first.
class BitVecTest : public KrvSimTest {
 protected:
  // The error block and the stop path's first line.
  static std::string block(const std::string& message, uint32_t width) {
    // The expected text runs through the halting and stop lines, so StartsWith checks the whole
    // report and not just the message.
    return "Error ***: At KrvBitVec object: \n" + std::string(32, '-') + "\n\nError text: \n" + message +
           "\n\nObject size: " + std::to_string(width) +
           "\nTime: 0\nHalting simulation\nstop simulation from Quorbel\n";
  }
};

TEST(BitVec, BuildsFromWordsAcrossTheInlineLimit) {
  expect_Vec(make(96, {1, 2, 3}), 96, {1, 2, 3});
  expect_Vec(make(97, {1, 2, 3, 1}), 97, {1, 2, 3, 1});
  // make drops bits above the width: word 1 keeps only its low 8 bits here, so 0xFFFFFFFF becomes
  // 0xFF.
  expect_Vec(make(40, {0xFFFFFFFF, 0xFFFFFFFF}), 40, {0xFFFFFFFF, 0xFF});
  // The default vector is 32 bits of 0.
  expect_Vec(KrvBitVec(), 32, {0});
  // The constructor takes the value first and the width second, so 0x1FF cut to 8 bits is 0xFF.
  expect_Vec(KrvBitVec(0x1FF, 8), 8, {0xFF});
  // A width of 0 has no words at all, and the value 7 is discarded.
  expect_Vec(KrvBitVec(7, 0), 0, {});
}

TEST(BitVec, ResizeKeepsTheValueModuloTheNewWidth) {
  struct Case {
    uint32_t from;
    Words value;
    uint32_t to;
    Words want;
  };
  // Widening pads with zeros and narrowing masks the new top word. Going from 96 to 70 bits keeps
  // the low 6 bits of word 2 (0x3F), and going from 200 to 129 keeps bit 0 of word 4 (5 & 1 = 1).
  // The cases move both into and out of inline storage.
  const Case cases[] = {
      {32, {0x1234}, 40, {0x1234, 0}},
      {9, {0x1FF}, 8, {0xFF}},
      {96, {1, 2, 0xFFFFFFFF}, 70, {1, 2, 0x3F}},
      {64, {1, 2}, 200, {1, 2}},
      {200, {1, 2, 3, 4, 5, 6, 0xFF}, 40, {1, 2}},
      {200, {1, 2, 3, 4, 5}, 129, {1, 2, 3, 4, 1}},
      {100, {1, 2, 3, 4}, 500, {1, 2, 3, 4}},
      {500, {9, 8, 7}, 400, {9, 8, 7}},
      {500, {9, 8, 7}, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
    KrvBitVec v = make(c.from, c.value);
    v.Resize(c.to);
    expect_Vec(v, c.to, c.want);
  }
}

// A copy must use its own inline words: one pointing into the source breaks
// as soon as the source changes or goes away.
TEST(BitVec, CopiesAndMovesOwnTheirWords) {
  for (uint32_t width : {8u, 96u, 97u, 400u}) {
    SCOPED_TRACE(width);
    // The source lives on the heap so it can be deleted before any copy is read.
    auto* source = new KrvBitVec(make(width, {0xA5A5A5A5, 1, 2, 3}));
    KrvBitVec copied(*source);
    KrvBitVec assigned(0, width);
    assigned = *source;
    KrvBitVec moved_From(*source);
    KrvBitVec moved(std::move(moved_From));
    std::vector<KrvBitVec> grown;
    for (int i = 0; i < 9; ++i) grown.push_back(*source);  // reallocation moves the elements
    // The expected words are taken before the delete, since the source is gone after it.
    Words want = Words(source->GetWords(), source->GetWords() + source->GetWordCount());
    delete source;
    for (const KrvBitVec* v : {&copied, &assigned, &moved, &grown[0], &grown[8]}) {
      // An inline copy's word pointer must lie inside the object, between v and v + 1, not in the
      // deleted source.
      if (width <= KrvBitVec::inline_Bits) {
        EXPECT_GE(reinterpret_cast<const char*>(v->GetWords()), reinterpret_cast<const char*>(v));
        EXPECT_LT(reinterpret_cast<const char*>(v->GetWords()), reinterpret_cast<const char*>(v + 1));
      }
      expect_Vec(*v, width, want);
    }
    // A heap array is taken over, inline words are copied.
    EXPECT_EQ(moved_From.GetSize(), width <= KrvBitVec::inline_Bits ? width : 0u);
  }
}

TEST(BitVec, AssignmentKeepsTheWidthAndCopyTakesIt) {
  KrvBitVec wide = make(64, {0x12345678, 0x9ABCDEF0});
  KrvBitVec narrow(0, 8);
  // Assignment keeps the target's 8 bits and takes the low byte 0x78. Copy then takes the source's
  // width as well.
  narrow = wide;
  expect_Vec(narrow, 8, {0x78});
  narrow.Copy(wide);
  expect_Vec(narrow, 64, {0x12345678, 0x9ABCDEF0});
  KrvBitVec big(0, 300);
  // Into a wider target the value is zero-extended, and the 300-bit width stays.
  big = wide;
  expect_Vec(big, 300, {0x12345678, 0x9ABCDEF0});
  // A number assigned to a 300-bit vector leaves every word above word 0 cleared.
  big = 5;
  expect_Vec(big, 300, {5});
  narrow.Resize(4);
  // 0xFF assigned to a 4-bit vector keeps only 0xF.
  narrow = 0xFF;
  expect_Vec(narrow, 4, {0xF});
}

TEST(BitVec, BitwiseResultWidthsAndWords) {
  struct Case {
    const char* name;
    KrvBitVec got;
    uint32_t width;
    Words want;
  };
  KrvBitVec a8(0x0F, 8), a40 = make(40, {0x0F0, 0xFF}), a200 = make(200, {0xF0F0, 0, 0, 0, 0, 0, 0xFF});
  KrvBitVec zero(0, 0);
  // | and ^ take the wider operand's width and & takes the narrower, with a plain number counting
  // as 32 bits. So 8 | v is 32 bits, while 8 & v stays 8 and 200 & v drops to 32. ~ keeps the
  // width, and & with a width-0 vector gives a 32-bit 0.
  const Case cases[] = {
      {"8 | 40", a8 | a40, 40, {0xFF, 0xFF}},
      {"40 | 8", a40 | a8, 40, {0xFF, 0xFF}},
      {"8 & 40", a8 & a40, 8, {0x00}},
      {"40 ^ 8", a40 ^ a8, 40, {0xFF, 0xFF}},
      {"200 | 40", a200 | a40, 200, {0xF0F0, 0xFF, 0, 0, 0, 0, 0xFF}},
      {"40 & 200", a40 & a200, 40, {0x0F0, 0}},
      {"200 ^ 200", a200 ^ a200, 200, {}},
      {"8 | v", a8 | 0xF00, 32, {0xF0F}},
      {"8 & v", a8 & 0xFF, 8, {0x0F}},
      {"v ^ 40", 0xFFu ^ a40, 40, {0x00F, 0xFF}},
      {"200 & v", a200 & 0xFF00, 32, {0xF000}},
      {"200 | v", a200 | 1, 200, {0xF0F1, 0, 0, 0, 0, 0, 0xFF}},
      {"~8", ~a8, 8, {0xF0}},
      {"~40", ~a40, 40, {0xFFFFFF0F, 0}},
      {"~200", ~a200, 200, {0xFFFF0F0F, ~0u, ~0u, ~0u, ~0u, ~0u, 0}},
      {"40 & width 0", a40 & zero, 32, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expect_Vec(c.got, c.width, c.want);
  }
}

TEST(BitVec, CompoundBitwiseKeepsTheLeftWidth) {
  KrvBitVec a = make(40, {0xF0, 0xFF});
  // The 16-bit operand is zero-extended to 40 bits; the result never takes the right side's width.
  a |= KrvBitVec(0xFFFF, 16);
  expect_Vec(a, 40, {0xFFFF, 0xFF});
  a &= KrvBitVec(0xF0F0, 16);
  expect_Vec(a, 40, {0xF0F0, 0});
  // Only the low 40 bits of the 200-bit operand count: 0xF0F0 ^ 1 is 0xF0F1, and 0 ^ 0xFFFFFFFF
  // cut to 8 bits is 0xFF.
  a ^= make(200, {1, 0xFFFFFFFF, 0xFFFFFFFF});
  expect_Vec(a, 40, {0xF0F1, 0xFF});
  a &= 0xFF;
  expect_Vec(a, 40, {0xF1, 0});
  KrvBitVec b(0, 4);
  // 0xFF ored into 4 bits leaves 0xF.
  b |= 0xFF;
  expect_Vec(b, 4, {0xF});
  KrvBitVec w = make(200, {1, 2, 3, 4, 5, 6, 7});
  // &= with a number clears every bit above 31, so the 200-bit value keeps only 1 & 0xFFFF.
  w &= 0xFFFF;
  expect_Vec(w, 200, {1});
}

TEST(BitVec, ArithmeticWrapsAtTheLeftWidth) {
  struct Case {
    const char* name;
    KrvBitVec got;
    uint32_t width;
    Words want;
  };
  KrvBitVec ff8(0xFF, 8), one8(1, 8), seven8(7, 8);
  KrvBitVec w64 = make(64, {0, 1});              // 2^32
  KrvBitVec ones96 = make(96, {~0u, ~0u, ~0u});  // 2^96 - 1
  KrvBitVec ones200 = KrvBitVec(0, 200).SetAllOnes();
  KrvBitVec low200 = make(200, {0, 0, 1});  // 2^64
  // Sums and differences of two vectors are as wide as the wider operand and at least 32 bits.
  // They wrap at the left operand's width, or at the vector's width when the left is a number:
  // 0xFF + 1 in 8 bits is a 32-bit 0, and 2 + 0xFF is 1. A vector minus a number keeps the
  // vector's width, so 1 - 2 in 8 bits is 0xFF. Products and quotients here are 32 bits: 2^32 * (7
  // * 2^32 + 3) keeps only its low word, 0.
  const Case cases[] = {
      {"8 + v", ff8 + 1, 32, {0}},
      {"8 + 8", ff8 + one8, 32, {0}},
      {"v + 8", 2u + ff8, 32, {1}},
      {"64 - v", w64 - 1, 64, {0xFFFFFFFF, 0}},
      {"64 - 64", w64 - make(64, {1, 0}), 64, {0xFFFFFFFF, 0}},
      {"8 - v", one8 - 2, 8, {0xFF}},
      {"v - 8", 5u - seven8, 32, {0xFE}},
      {"v - 64", 0u - w64, 64, {0, 0xFFFFFFFF}},
      {"96 + v", ones96 + 1, 96, {0, 0, 0}},
      {"96 + 96", ones96 + ones96, 96, {0xFFFFFFFE, ~0u, ~0u}},
      {"200 + v", ones200 + 1, 200, {}},
      {"200 - 200", low200 - make(200, {1}), 200, {~0u, ~0u, 0}},
      {"v - 200", 1u - low200, 200, {1, 0, 0xFFFFFFFF, ~0u, ~0u, ~0u, 0xFF}},
      {"8 + 200", ff8 + low200, 200, {0xFF}},
      {"200 - 8", low200 - ff8, 200, {0xFFFFFF01, ~0u, 0}},
      {"v * 8", 3u * ff8, 32, {0x2FD}},
      {"64 * 64", w64 * make(64, {3, 7}), 32, {0}},
      {"8 / 8", ff8 / seven8, 32, {36}},
      {"8 % v", ff8 % 7, 32, {3}},
      {"v / 64", 100u / w64, 32, {0}},
      {"v % 64", 100u % w64, 32, {100}},
      {"v / 8", 100u / seven8, 32, {14}},
      {"v % 8", 100u % seven8, 32, {2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expect_Vec(c.got, c.width, c.want);
  }
}

TEST(BitVec, CompoundArithmeticKeepsTheWidth) {
  KrvBitVec a(0xFE, 8);
  // 0xFE + 3 = 0x101, which wraps to 1 in 8 bits.
  a += 3;
  expect_Vec(a, 8, {1});
  // 1 - 2 wraps to 0xFF; the 32-bit operand does not widen a.
  a -= KrvBitVec(2, 32);
  expect_Vec(a, 8, {0xFF});
  // 0xFF * 3 = 0x2FD, of which 8 bits keep 0xFD.
  a *= 3;
  expect_Vec(a, 8, {0xFD});
  KrvBitVec w = make(200, {~0u, ~0u, 5});
  // The carry out of words 0 and 1 reaches word 2: 5 + 1 = 6.
  w += make(64, {1});
  expect_Vec(w, 200, {0, 0, 6});
  w -= 1;
  expect_Vec(w, 200, {~0u, ~0u, 5});
  w *= 2;
  expect_Vec(w, 200, {0xFFFFFFFE, ~0u, 5});
  w /= 7;
  expect_Vec(w, 200, {0xFFFFFFFE / 7, ~0u, 5});
  uint32_t n = 10;
  // Compound operators on a uint32_t with a vector on the right: 10 + 5 = 15, 15 * 3 = 45, 45 - 1
  // = 44, 44 % 16 = 12.
  n += KrvBitVec(5, 8);
  n *= KrvBitVec(3, 8);
  n -= KrvBitVec(1, 8);
  n %= KrvBitVec(16, 8);
  EXPECT_EQ(n, 12u);
}

TEST_F(BitVecTest, DivisionByZeroReportsAndGivesZeroQuotientAndTheDividendAsRemainder) {
  struct Case {
    const char* name;
    std::function<uint32_t()> act;
    uint32_t want;
    uint32_t width;  // of the reporting vector
  };
  KrvBitVec a(100, 16), zero(0, 8), high = make(64, {0, 1});
  // The width is that of the vector that reports: the dividend when the vector is on the left, and
  // the divisor when a number is on the left.
  const std::vector<Case> cases = {
      {"a / 0", [&] { return (a / zero).ToUint(); }, 0, 16},
      {"a % 0", [&] { return (a % 0).ToUint(); }, 100, 16},
      {"v / 0", [&] { return (7u / zero).ToUint(); }, 0, 8},
      {"v % 0", [&] { return (7u % zero).ToUint(); }, 7, 8},
      {"a /= 0",
       [&] {
         KrvBitVec c(a);
         return (c /= zero).ToUint();
       },
       0, 16},
      {"a %= 0",
       [&] {
         KrvBitVec c(a);
         return (c %= 0).ToUint();
       },
       100, 16},
      {"v /= word 0 of 0",
       [&] {
         uint32_t v = 9;
         // A number divided by a vector uses the vector's word 0. high is 2^32, whose word 0 is 0,
         // so this reports a division by zero.
         return v /= high;
       },
       0, 64},
      {"v %= 0",
       [&] {
         uint32_t v = 9;
         return v %= zero;
       },
       9, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // TearDown and SetUp between cases give each case an empty log and a cleared stop request, so
    // each report is checked on its own.
    TearDown();
    SetUp();
    EXPECT_EQ(c.act(), c.want);
    EXPECT_THAT(log(), StartsWith(block("Division by zero", c.width)));
    EXPECT_TRUE(krv_Core().stop_Requested);
  }
}

TEST(BitVec, ShiftsByZeroThirtyOneThirtyTwoThirtyThreeAndTheWidth) {
  struct Case {
    uint32_t width;
    Words value;
    uint32_t n;
    Words left;
    Words right;
  };
  // Counts at or past the width give 0 in both directions, up to a count of 0xFFFFFFFF. At 64 bits
  // by 33, a left shift moves bit 0 to bit 33 (word 1 = 2) and bit 31 off the top. A right shift
  // moves bit 63 to bit 30 (0x40000000) and bit 32 off the bottom.
  const Case cases[] = {
      {32, {0x80000001}, 0, {0x80000001}, {0x80000001}},
      {32, {0x80000001}, 31, {0x80000000}, {1}},
      {32, {0x80000001}, 32, {0}, {0}},
      {32, {0x80000001}, 33, {0}, {0}},
      {8, {0x81}, 7, {0x80}, {1}},
      {8, {0x81}, 8, {0}, {0}},
      {64, {0x80000001, 0x80000001}, 0, {0x80000001, 0x80000001}, {0x80000001, 0x80000001}},
      {64, {0x80000001, 0x80000001}, 31, {0x80000000, 0xC0000000}, {3, 1}},
      {64, {0x80000001, 0x80000001}, 32, {0, 0x80000001}, {0x80000001, 0}},
      {64, {0x80000001, 0x80000001}, 33, {0, 2}, {0x40000000, 0}},
      {64, {0x80000001, 0x80000001}, 64, {0, 0}, {0, 0}},
      {200,
       {0x80000001, 0, 0, 0, 0, 0, 0xFF},
       0,
       {0x80000001, 0, 0, 0, 0, 0, 0xFF},
       {0x80000001, 0, 0, 0, 0, 0, 0xFF}},
      {200, {0x80000001, 0, 0, 0, 0, 0, 0xFF}, 32, {0, 0x80000001}, {0, 0, 0, 0, 0, 0xFF}},
      {200, {0x80000001, 0, 0, 0, 0, 0, 0xFF}, 33, {0, 2, 1}, {0, 0, 0, 0, 0x80000000, 0x7F}},
      {200, {0x80000001, 0, 0, 0, 0, 0, 0xFF}, 199, {0, 0, 0, 0, 0, 0, 0x80}, {1}},
      {200, {0x80000001, 0, 0, 0, 0, 0, 0xFF}, 200, {}, {}},
      {200, {0x80000001, 0, 0, 0, 0, 0, 0xFF}, 0xFFFFFFFF, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " by " + std::to_string(c.n));
    KrvBitVec v = make(c.width, c.value);
    expect_Vec(v << c.n, c.width, c.left);
    // The right shift takes its count as a 32-bit vector and the left shift as a number, so both
    // count forms are covered.
    expect_Vec(v >> KrvBitVec(c.n, 32), c.width, c.right);
    KrvBitVec in_Place = v;
    // The in-place forms must match the binary ones for every case.
    in_Place <<= c.n;
    expect_Vec(in_Place, c.width, c.left);
    in_Place = v;
    in_Place >>= c.n;
    expect_Vec(in_Place, c.width, c.right);
  }
  KrvBitVec one(1, 100);
  // 97 = 3 * 32 + 1, so the bit lands in word 3 as 2.
  expect_Vec(one << 97, 100, {0, 0, 0, 2});
}

TEST(BitVec, NumberShiftedByAVector) {
  for (uint32_t n : {0u, 31u, 32u, 33u}) {
    SCOPED_TRACE(n);
    KrvBitVec count(n, 8);
    // A number shifted by a vector gives a 32-bit result, and counts of 32 or more give 0.
    expect_Vec(0x80000001u << count, 32, {n >= 32 ? 0 : 0x80000001u << n});
    expect_Vec(0x80000001u >> count, 32, {n >= 32 ? 0 : 0x80000001u >> n});
    uint32_t v = 0x80000001;
    // <<= on a uint32_t returns the shifted number itself.
    EXPECT_EQ(v <<= count, n >= 32 ? 0 : 0x80000001u << n);
  }
}

TEST(BitVec, ComparesWholeValuesWhateverTheWidths) {
  KrvBitVec high = make(64, {0, 1});
  // high is 2^32; against a number the whole value counts, not only word 0.
  EXPECT_TRUE(high > 0xFFFFFFFFu);
  EXPECT_TRUE(high >= 0xFFFFFFFFu);
  EXPECT_FALSE(high == 0u);
  EXPECT_TRUE(0xFFFFFFFFu < high);
  EXPECT_FALSE(high <= 5u);
  // The same value at 40, 96 and 300 bits. Zero upper words make the three equal in every
  // relation, on either side.
  KrvBitVec a40 = make(40, {7, 0x80}), a96 = make(96, {7, 0x80, 0}), a300 = make(300, {7, 0x80});
  for (const KrvBitVec* b : {&a96, &a300}) {
    EXPECT_TRUE(a40 == *b);
    EXPECT_TRUE(*b == a40);
    EXPECT_TRUE(a40 >= *b && a40 <= *b);
    EXPECT_FALSE(a40 > *b || a40 < *b || a40 != *b);
  }
  // Only word 9 differs, so its bit 288 decides the order.
  KrvBitVec a300_Top = make(300, {7, 0x80, 0, 0, 0, 0, 0, 0, 0, 1});
  EXPECT_TRUE(a300_Top > a40);
  EXPECT_TRUE(a40 < a300_Top);
  EXPECT_TRUE(a300_Top > 7u);
  EXPECT_FALSE(a300_Top == 7u);
  KrvBitVec small(6, 8);
  // A narrower vector also compares by value: 6 in 8 bits is below the 40-bit a40.
  EXPECT_TRUE(small < a40 && small < 7u && small <= 6u && small == 6u && small != 7u);
  EXPECT_TRUE(make(300, {6}) == 6u);
  EXPECT_TRUE(make(300, {6}) < 7u);
}

TEST(BitVec, RangeReadsAndWrites) {
  KrvBitVec v(0x0FF0, 16);
  // GetRange takes its bounds in either order and returns hi - lo + 1 bits: bits 4 to 11 of 0x0FF0
  // are 0xFF.
  expect_Vec(v.GetRange(4, 11), 8, {0xFF});
  expect_Vec(v.GetRange(11, 4), 8, {0xFF});
  expect_Vec(v(11, 4), 8, {0xFF});
  KrvBitVec w = make(200, {0x12345678, 0x9ABCDEF0, 0, 0, 0, 0, 0xAB});
  // Bits 28 to 35 straddle words 0 and 1. The top nibble 1 of 0x12345678 and the low nibble 0 of
  // 0x9ABCDEF0 give 0x01.
  expect_Vec(w.GetRange(28, 35), 8, {0x01});
  expect_Vec(w.GetRange(16, 79), 64, {0xDEF01234, 0x9ABC});
  // Bits 4 to 199 are 196 bits, so each word is the original shifted down 4 bits with the next
  // word's low nibble on top, e.g. 0x01234567.
  expect_Vec(w.GetRange(4, 199), 196, {0x01234567, 0x09ABCDEF, 0, 0, 0, 0xB0000000, 0xA});

  struct Write {
    uint32_t width;
    uint32_t lo, hi;
    uint32_t value;
    Words want;
  };
  // A number wider than the field is cut to it (0xFF into bits 0 to 3 is 0xF), and it is
  // zero-extended into a field wider than 32 bits. 0xAB at bits 28 to 35 puts B at the top of word
  // 0 and A at the bottom of word 1.
  const Write writes[] = {
      {64, 28, 35, 0xAB, {0xB0000000, 0xA}},
      {64, 0, 3, 0xFF, {0xF}},
      {64, 0, 63, 0x12345678, {0x12345678, 0}},
      {96, 40, 95, 0xFFFFFFFF, {0, 0xFFFFFF00, 0xFF}},
      {200, 190, 199, 0x3FF, {0, 0, 0, 0, 0, 0xC0000000, 0xFF}},
      {200, 60, 130, 0x80000001, {0, 0x10000000, 0x08000000, 0, 0}},
  };
  for (const Write& c : writes) {
    SCOPED_TRACE(std::to_string(c.width) + " [" + std::to_string(c.hi) + ":" + std::to_string(c.lo) + "]");
    KrvBitVec t(0, c.width);
    t(c.hi, c.lo) = c.value;
    expect_Vec(t, c.width, c.want);
  }

  KrvBitVec t = make(200, {~0u, ~0u, ~0u, ~0u});
  // Only the low 64 bits of the 96-bit source fit bits 37 to 100. Its bit 0 lands at 37 and its
  // bit 33 at 70, giving 0x3F and 0x40, while the ones outside the field stay.
  t(100, 37) = make(96, {0x1, 0x2, 0x3});
  expect_Vec(t, 200, {0xFFFFFFFF, 0x3F, 0x40, 0xFFFFFFE0});
  KrvBitVec s(0xABCD, 16);
  s(15, 8) = s;  // the source is the target
  expect_Vec(s, 16, {0xCDCD});
  KrvBitVec big = make(200, {0x11111111, 0x22222222});
  // The 64-bit field from 136 to 199 takes the low 64 bits of big, shifted by 136 = 4 * 32 + 8. So
  // word 4 is 0x11111100 and word 6 ends with 0x22.
  big(199, 136) = big;
  expect_Vec(big, 200, {0x11111111, 0x22222222, 0, 0, 0x11111100, 0x22222211, 0x22});
  s(7, 0) = s(15, 8);
  expect_Vec(s, 16, {0xCDCD});
  // The single bit s[15], which is 1, written into 4 bits gives 0x1.
  s(3, 0) = s[15];
  expect_Vec(s, 16, {0xCDC1});
}

TEST(BitVec, ConcatPutsTheRightOperandAbove) {
  struct Case {
    KrvBitVec a, b;
    uint32_t width;
    Words want;
  };
  // Concat keeps the left operand in the low bits: 0xAB then 0xC gives the 12-bit 0xCAB. A width-0
  // side adds nothing, but two width-0 sides give a 32-bit 0. The last case shifts the 200 bits up
  // by one, carrying word 0's top bit into word 1.
  const Case cases[] = {
      {KrvBitVec(0xAB, 8), KrvBitVec(0xC, 4), 12, {0xCAB}},
      {KrvBitVec(0xAB, 8), KrvBitVec(0, 0), 8, {0xAB}},
      {KrvBitVec(0, 0), KrvBitVec(0xAB, 8), 8, {0xAB}},
      {KrvBitVec(0, 0), KrvBitVec(0, 0), 32, {0}},
      {make(64, {1, 2}), make(32, {3}), 96, {1, 2, 3}},
      {make(64, {1, 2}), make(64, {3, 4}), 128, {1, 2, 3, 4}},
      {make(128, {1, 2, 3, 4}), KrvBitVec(0, 0), 128, {1, 2, 3, 4}},
      {make(90, {1, 2, 0x3FFFFFF}), KrvBitVec(0x3FF, 10), 100, {1, 2, 0xFFFFFFFF, 0xF}},
      {KrvBitVec(1, 1), make(200, {~0u, 0, 0, 0, 0, 0, 0x80}), 201, {0xFFFFFFFF, 1, 0, 0, 0, 0, 0x100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.a.GetSize()) + " . " + std::to_string(c.b.GetSize()));
    expect_Vec(c.a.Concat(c.b), c.width, c.want);
  }
}

TEST_F(BitVecTest, ReverseByUnits) {
  struct Case {
    uint32_t width;
    Words value;
    uint32_t unit;
    Words want;
    const char* error;
  };
  // 0x123456 by bytes gives 0x563412. Only a unit of 0, or a unit of 8 or 16 on a width that is
  // not its multiple, is reported, and those cases leave the value as it was. Other units that do
  // not divide the width (32 on 40 bits, 4 on 10, 5 on 12) run without a report. A unit wider than
  // the vector, or a width of 0, changes nothing.
  const Case cases[] = {
      {24, {0x123456}, 8, {0x563412}, nullptr},
      {12, {0xABC}, 8, {0xABC}, "can't make reverse to bit_Vector size 12. this size is not multiplication of 8"},
      {4, {0x1}, 1, {0x8}, nullptr},
      {48, {0x11112222, 0x3333}, 16, {0x11113333, 0x2222}, nullptr},
      {40,
       {0x1234},
       16,
       {0x1234},
       "Can't do reverse bit vector of size 40. because this size is not multiple of 16"},
      {96, {1, 2, 3}, 32, {3, 2, 1}, nullptr},
      {40, {0x12345678, 0xAB}, 32, {0x345678AB, 0x12}, nullptr},
      {12, {0xABC}, 4, {0xCBA}, nullptr},
      {10, {0x3A5}, 4, {0x16B}, nullptr},
      {12, {0xABC}, 5, {0xE56}, nullptr},
      {12, {0xABC}, 100, {0xABC}, nullptr},
      {100, {1, 0, 0, 0}, 1, {0, 0, 0, 0x8}, nullptr},
      {72, {0x44332211, 0x88776655, 0x99}, 8, {0x66778899, 0x22334455, 0x11}, nullptr},
      {72, {0x44332211, 0x88776655, 0x99}, 24, {0x44998877, 0x22116655, 0x33}, nullptr},
      {20, {0xABCDE}, 0, {0xABCDE}, "size_To_Iter is 0, it must be great then 0"},
      {0, {}, 8, {}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " by " + std::to_string(c.unit));
    TearDown();
    SetUp();
    KrvBitVec v = make(c.width, c.value);
    v.Reverse(c.unit);
    expect_Vec(v, c.width, c.want);
    // A case with no expected error must leave the log empty.
    if (c.error)
      EXPECT_THAT(log(), StartsWith(block(c.error, c.width)));
    else
      EXPECT_EQ(log(), "");
  }
}

TEST_F(BitVecTest, OutOfRangeReportsWordForWordAndChangesNothing) {
  struct Case {
    const char* name;
    uint32_t width;
    std::function<void(KrvBitVec&)> act;
    std::string message;
  };
  // Messages give bit ranges as 0 to width - 1, so width 0 reads 0:-1.
  const std::vector<Case> cases = {
      {"bit read", 32, [](KrvBitVec& v) { EXPECT_FALSE(v[40]); }, "Index 40 is out of bit range 0:31"},
      {"bit write", 32, [](KrvBitVec& v) { v[40] = true; }, "Index 40 is out of bit range 0:31"},
      {"range read", 16,
       [](KrvBitVec& v) {
         // A refused range read gives a 32-bit 0 rather than a slice of the vector.
         KrvBitVec& r = v.GetRange(16, 8);
         EXPECT_EQ(r.GetSize(), 32u);
         EXPECT_EQ(r, 0u);
       },
       "Index 16 is out of bit range 0:15"},
      {"wide range read", 200, [](KrvBitVec& v) { EXPECT_EQ(v.GetRange(0, 0xFFFFFFFF), 0u); },
       "Index 4294967295 is out of bit range 0:199"},
      {"range write", 16, [](KrvBitVec& v) { v(8, 20) = 0xFFFF; }, "Index 20 is out of bit range 0:15"},
      {"range write of a vector", 200, [](KrvBitVec& v) { v(150, 200) = KrvBitVec(~0u, 32); },
       "Index 200 is out of bit range 0:199"},
      {"width 0", 0, [](KrvBitVec& v) { v.SetBit(0, true); }, "Index 0 is out of bit range 0:-1"},
      {"uint", 64, [](KrvBitVec& v) { EXPECT_EQ(v.GetUint(2), 0u); },
       "Uint index 2 is out of range.  Valid range is 0 : 1"},
      {"uint of width 0", 0, [](KrvBitVec& v) { EXPECT_EQ(v.GetUint(0), 0u); },
       "Uint index 0 is out of range.  Valid range is 0 : -1"},
      {"byte read", 12, [](KrvBitVec& v) { EXPECT_EQ(v.GetByte(2), 0u); },
       "Byte Index 2 is out of range.  Valid range is 0 : 1"},
      {"byte read of width 0", 0, [](KrvBitVec& v) { EXPECT_EQ(v.GetByte(0), 0u); },
       "Byte Index 0 is out of range.  Valid range is 0 : -1"},
      {"byte write", 12, [](KrvBitVec& v) { v.SetByte(0xFF, 2); },
       "Byte index 2 is out of range.  Valid range is 0 : 1"},
      {"reflect", 32,
       [](KrvBitVec& v) {
         // After the report, the reference still gives low 2 and high 40 after Reflect.
         KrvBitVecRangeRef& r = v(40, 2).Reflect();
         EXPECT_EQ(r.GetLow(), 2u);
         EXPECT_EQ(r.GetHigh(), 40u);
       },
       "Index 40 is out of bit range 0:31"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    // The pattern fills up to 200 bits, so any write shows against the copy in before.
    KrvBitVec v = make(c.width, {0x5A5A5A5A, 0x5A5A5A5A, 0x5A5A5A5A, 0x5A5A5A5A, 0x5A5A5A5A, 0x5A5A5A5A, 0x5A});
    KrvBitVec before = v;
    // Asserted first so that a stop request left by an earlier case cannot satisfy the check after
    // act.
    ASSERT_FALSE(krv_Core().stop_Requested);
    c.act(v);
    EXPECT_THAT(log(), StartsWith(block(c.message, c.width)));
    EXPECT_TRUE(krv_Core().stop_Requested);
    // The words must equal the copy exactly: a refused access writes nothing.
    expect_Vec(v, c.width, Words(before.GetWords(), before.GetWords() + before.GetWordCount()));
  }
}

TEST(BitVec, WordsBytesAndSixtyFourBits) {
  KrvBitVec v = make(72, {0x44332211, 0x88776655, 0x99});
  EXPECT_EQ(v.GetUint(1), 0x88776655u);
  // Byte 8 of 72 bits is the low byte of word 2; byte 5 is byte 1 of word 1, 0x66.
  EXPECT_EQ(v.GetByte(8), 0x99u);
  EXPECT_EQ(v.GetByte(5), 0x66u);
  v.SetByte(0xAB, 0);
  EXPECT_EQ(v.GetUint(0), 0x443322ABu);
  KrvBitVec odd(0, 12);
  // Byte 1 of a 12-bit vector has only 4 bits, so 0xFF stores 0xF00.
  odd.SetByte(0xFF, 1);
  expect_Vec(odd, 12, {0xF00});
  // GetUint64 joins word 1 above word 0, including the 0xAB written into byte 0.
  EXPECT_EQ(v.GetUint64(), 0x88776655443322ABull);
  EXPECT_EQ(KrvBitVec(5, 20).GetUint64(), 5u);
  expect_Vec(KrvBitVec(0, 40).SetUint64(0x123456789Aull), 40, {0x3456789A, 0x12});
  // SetUint64 is cut to the width: 16 bits keep 0x789A.
  expect_Vec(KrvBitVec(0, 16).SetUint64(0x123456789Aull), 16, {0x789A});
  // On a wider vector SetUint64 also clears the words above, so word 2's ones are gone.
  expect_Vec(make(200, {~0u, ~0u, ~0u}).SetUint64(0x123456789Aull), 200, {0x3456789A, 0x12});
}

TEST(BitVec, ParityAllOnesInvertAndClear) {
  // Parity is 1 for an odd count of ones: 0x7 has three. The 200-bit cases have three and four
  // ones, spread across words 0 and 6.
  EXPECT_EQ(KrvBitVec(0x7, 3).Parity(), 1u);
  EXPECT_EQ(make(200, {0x3, 0, 0, 0, 0, 0, 0x80}).Parity(), 1u);
  EXPECT_EQ(make(200, {0x3, 0, 0, 0, 0, 0, 0x81}).Parity(), 0u);
  expect_Vec(KrvBitVec(0, 40).SetAllOnes(), 40, {~0u, 0xFF});
  // Invert flips only the 12 bits: 0x00F becomes 0xFF0.
  expect_Vec(KrvBitVec(0x0F, 12).Invert(), 12, {0xFF0});
  expect_Vec(make(100, {1, 2, 3, 4}).Clear(), 100, {});
}

TEST(BitVec, RandomizeLimitsEveryWord) {
  KrvBitVec v(0, 300);
  // Every 32-bit word, not only the whole value, must fall between 100 and 200 here.
  v.Randomize(200, 100);
  for (uint32_t i = 0; i < v.GetWordCount(); ++i) {
    EXPECT_GE(v.GetUint(i), 100u);
    EXPECT_LE(v.GetUint(i), 200u);
  }
  KrvBitVec narrow(0, 5);
  // With 5 bits the result stays below 32 even for the widest bounds, so the top word is masked to
  // the width.
  for (int i = 0; i < 50; ++i) EXPECT_LT(narrow.Randomize(0, 0xFFFFFFFF).ToUint(), 32u);
}

// A model of one bit per element, independent of the word paths, for the
// operators on inline vectors of 65 to 256 bits (worked on as one 128-bit
// number up to 128 bits, as four 64-bit words above) and across their borders
// at 64, 128 and 256 bits.
using Bits = std::vector<uint8_t>;

// Reads each bit straight from the word array, bit i from word i / 32, without the class's bit
// accessors.
Bits bits_Of(const KrvBitVec& v) {
  Bits b(v.GetSize());
  for (uint32_t i = 0; i < b.size(); ++i) b[i] = (v.GetWords()[i / 32] >> (i % 32)) & 1u;
  return b;
}

// Past the end this reads 0, which models zero extension of the shorter operand and the zeros
// shifted in.
uint8_t bit_At(const Bits& b, uint64_t i) { return i < b.size() ? b[i] : 0; }

Bits resized(Bits b, uint32_t width) {
  b.resize(width, 0);
  return b;
}

// Applies f at each position below width, reading missing bits of x or y as 0.
template <class F>
Bits each_Bit(const Bits& x, const Bits& y, uint32_t width, F f) {
  Bits r(width);
  for (uint32_t i = 0; i < width; ++i) r[i] = f(bit_At(x, i), bit_At(y, i));
  return r;
}

// x + y, or x - y, modulo 2^keep, in a result of `width` bits.
Bits sum_Bits(const Bits& x, const Bits& y, uint32_t width, uint32_t keep, bool sub) {
  Bits r(width);
  // Subtraction runs as x + ~y + 1: the carry starts at 1 and each y bit is flipped. Bits from
  // keep upward are set to 0 while the carry still runs, so the wrap width can be below the result
  // width.
  unsigned carry = sub;
  for (uint32_t i = 0; i < width; ++i) {
    unsigned s = bit_At(x, i) + (bit_At(y, i) ^ sub) + carry;
    r[i] = i < keep ? s & 1u : 0;
    carry = s >> 1;
  }
  return r;
}

int compare_Bits(const Bits& x, const Bits& y) {
  // Scans from the top bit of the longer vector down. The first differing bit decides, and bits
  // that one side lacks count as 0.
  for (uint64_t i = std::max(x.size(), y.size()); i-- > 0;)
    if (bit_At(x, i) != bit_At(y, i)) return bit_At(x, i) ? 1 : -1;
  return 0;
}

TEST(BitVec, WideInlineOperatorsAgreeWithABitModel) {
  // A fixed seed makes every run draw the same vectors, so a failure repeats.
  std::mt19937 rng(29);
  auto random_Vec = [&](uint32_t width) {
    // Ten words cover up to 320 bits; make drops the ones above the width.
    Words w(10);
    for (uint32_t& x : w) x = rng();
    return make(width, w);
  };
  auto check = [](const KrvBitVec& got, const Bits& want) {
    EXPECT_EQ(bits_Of(got), want);
    if (got.GetSize() <= KrvBitVec::inline_Bits) {
      for (uint32_t i = got.GetWordCount(); i < KrvBitVec::inline_Word_Count; ++i)
        EXPECT_EQ(got.GetWords()[i], 0u);
    }
  };
  auto orb = [](uint8_t p, uint8_t q) { return p | q; };
  auto xorb = [](uint8_t p, uint8_t q) { return p ^ q; };
  auto andb = [](uint8_t p, uint8_t q) { return p & q; };
  const std::pair<uint32_t, uint32_t> pairs[] = {
      {97, 97},   {128, 128}, {256, 256}, {200, 130}, {130, 256}, {256, 40}, {40, 200},  {160, 64}, {255, 1},
      {129, 300}, {96, 97},   {257, 256}, {127, 1},   {64, 128},  {127, 65}, {128, 129}, {100, 33}, {65, 64}};
  for (auto [wa, wb] : pairs) {
    for (int trial = 0; trial < 4; ++trial) {
      SCOPED_TRACE(std::to_string(wa) + " and " + std::to_string(wb) + ", trial " + std::to_string(trial));
      KrvBitVec a = random_Vec(wa), b = random_Vec(wb);
      // Trial 1 makes b equal a, and trial 2 uses the number 0. Trial 3 assigns the number to a,
      // which keeps a's width and zeroes its upper words.
      if (trial == 1) b = a;
      uint32_t v = trial == 2 ? 0 : rng();
      if (trial == 3) a = v;
      Bits x = bits_Of(a), y = bits_Of(b), n = bits_Of(KrvBitVec(v, 32));
      // Results of | and ^ take the wider width and & the narrower. + and - are at least 32 bits
      // wide, while their sums wrap at a's width.
      uint32_t wide = std::max(wa, wb), narrow = std::min(wa, wb), sum_Width = std::max(wide, 32u);
      check(a | b, each_Bit(x, y, wide, orb));
      check(a ^ b, each_Bit(x, y, wide, xorb));
      check(a & b, each_Bit(x, y, narrow, andb));
      check(a + b, sum_Bits(x, y, sum_Width, wa, false));
      check(a - b, sum_Bits(x, y, sum_Width, wa, true));
      check(~a, each_Bit(x, x, wa, [](uint8_t p, uint8_t) { return p ^ 1; }));
      check(a | v, each_Bit(x, n, std::max(wa, 32u), orb));
      check(a ^ v, each_Bit(x, n, std::max(wa, 32u), xorb));
      check(a + v, sum_Bits(x, n, std::max(wa, 32u), wa, false));
      // A vector minus a number keeps a's width with no 32-bit floor, unlike a + v.
      check(a - v, sum_Bits(x, n, wa, wa, true));
      EXPECT_EQ(a == b, compare_Bits(x, y) == 0);
      EXPECT_EQ(a < b, compare_Bits(x, y) < 0);
      EXPECT_EQ(a > b, compare_Bits(x, y) > 0);
      EXPECT_EQ(a == v, compare_Bits(x, n) == 0);
      EXPECT_EQ(a < v, compare_Bits(x, n) < 0);
      EXPECT_EQ(a > v, compare_Bits(x, n) > 0);
      // The counts wa - 1, wa and wa + 5 reach the top bit and go at and past the width.
      for (uint32_t count : {0u, 1u, 31u, 32u, 63u, 64u, 65u, 127u, 128u, 200u, wa - 1, wa, wa + 5}) {
        SCOPED_TRACE("shift by " + std::to_string(count));
        Bits left(wa), right(wa);
        for (uint32_t i = 0; i < wa; ++i) {
          left[i] = i >= count ? x[i - count] : 0;
          right[i] = bit_At(x, uint64_t{i} + count);
        }
        check(a << count, left);
        check(a >> count, right);
        KrvBitVec in_Place(a);
        check(in_Place <<= count, left);
        in_Place = a;
        check(in_Place >>= count, right);
      }
      // lo is below wa and hi runs from lo to wa - 1, so the range always fits.
      uint32_t lo = rng() % wa, hi = lo + rng() % (wa - lo);
      check(a.GetRange(hi, lo), Bits(x.begin() + lo, x.begin() + hi + 1));
      Bits written = x;
      for (uint32_t i = lo; i <= hi; ++i) written[i] = bit_At(n, i - lo);
      KrvBitVec c(a);
      // SetRange takes low then high and writes v zero-extended over the field.
      c.SetRange(lo, hi, v);
      check(c, written);
      for (uint32_t i = lo; i <= hi; ++i) written[i] = bit_At(y, i - lo);
      c = a;
      // The vector b fills the field with its low bits, with zeros where b is narrower.
      c(hi, lo) = b;
      check(c, written);
      // A field of up to 64 bits, which may straddle a 64-bit word border.
      uint32_t short_Lo = rng() % wa;
      // The field is capped at the top bit and is at most 64 bits wide.
      uint32_t short_Hi = std::min<uint32_t>(wa - 1, short_Lo + rng() % 64);
      written = x;
      for (uint32_t i = short_Lo; i <= short_Hi; ++i) written[i] = bit_At(n, i - short_Lo);
      c = a;
      // Here the bounds are given low first; the range operator takes them in either order.
      c(short_Lo, short_Hi) = v;
      check(c, written);
      Bits joined = x;
      joined.insert(joined.end(), y.begin(), y.end());
      // Concat puts b's bits above a's.
      check(a.Concat(b), joined);
      c = a;
      // Compound operators give the binary result cut to a's width.
      check(c |= b, resized(each_Bit(x, y, wide, orb), wa));
      c = a;
      check(c ^= b, resized(each_Bit(x, y, wide, xorb), wa));
      c = a;
      check(c &= b, resized(each_Bit(x, y, narrow, andb), wa));
      c = a;
      check(c += b, resized(sum_Bits(x, y, sum_Width, wa, false), wa));
      c = a;
      check(c -= b, resized(sum_Bits(x, y, sum_Width, wa, true), wa));
      // c has a's width after the assignments above, so b is cut or zero-extended to wa.
      c = b;
      check(c, resized(y, wa));
    }
  }
}

}  // namespace
