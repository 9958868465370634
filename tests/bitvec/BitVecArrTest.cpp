// The bit-vector array: construction, random fill, Concat, bit columns,
// printing, and the index and column errors.
#include <gmock/gmock.h>

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "KrvBitVec.h"
#include "KrvBitVecArr.h"
#include "KrvCoreGlobals.h"
#include "KrvTestSim.h"

namespace {

using Words = std::vector<uint32_t>;

// Copies the vector's words, lowest first, so a test can compare a whole multi-word value with one
// EXPECT_EQ.
Words words_Of(const KrvBitVec& v) { return Words(v.GetWords(), v.GetWords() + v.GetWordCount()); }

// Writes values[i] into element i. The caller must pass no more values than the array holds,
// because the loop does no bounds check of its own.
void fill(KrvBitVecArr& arr, const std::vector<uint32_t>& values) {
  for (uint32_t i = 0; i < values.size(); ++i) arr[i] = values[i];
}

class BitVecArrTest : public KrvSimTest {
 protected:
  // Builds the exact text that log() must hold after a KrvBitVecArr fault: the message, the
  // element count and width, a time of 0, and then the stop path text.
  static std::string block(const std::string& message, uint32_t count, uint32_t width) {
    return "Error ***: at KrvBitVecArr object: \n" + std::string(32, '-') + "\n\nThe error is :\n" + message +
           "\n\nKrvBitVecArr parameter\nsize: " + std::to_string(count) + "\nelement base size " +
           std::to_string(width) + "\ntime is 0\nstop simulation\n" + stop_Path_Text();
  }
};

TEST_F(BitVecArrTest, BuildsZeroElementsAndRandomisesEveryWordInRange) {
  KrvBitVecArr arr(4, 8, 0, 255);
  ASSERT_EQ(arr.GetCount(), 4u);
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(arr[i].GetSize(), 8u);
    EXPECT_EQ(arr[i], 0u);
  }
  // Bounds in either order; each word draws on its own, the top word masked.
  arr.Init(3, 40);
  // With both bounds equal, every word draws 0x7777. A 40-bit element has two words, and its top
  // word keeps only 8 bits, so it reads 0x77.
  arr.SetRandRange(0x7777, 0x7777);
  arr.Randomize();
  for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(words_Of(arr[i]), Words({0x7777, 0x77}));
  // The bounds are given reversed, yet each word must still land in [100, 200]. Over 20 rounds,
  // varied must see some element differ from element 0.
  arr.SetRandRange(200, 100);
  bool varied = false;
  for (int round = 0; round < 20; ++round) {
    arr.Randomize();
    for (uint32_t i = 0; i < 3; ++i) {
      EXPECT_TRUE(arr[i].GetUint(0) >= 100 && arr[i].GetUint(0) <= 200);
      EXPECT_TRUE(arr[i].GetUint(1) >= 100 && arr[i].GetUint(1) <= 200);
      varied = varied || arr[i].GetUint(0) != arr[0].GetUint(0);
    }
  }
  EXPECT_TRUE(varied);
  arr.SetAllOnes();
  // A 40-bit element of all ones is a full low word plus 0xFF, which is the top word under the
  // width mask.
  EXPECT_EQ(words_Of(arr[2]), Words({~0u, 0xFF}));
  arr.Clear();
  EXPECT_EQ(arr[2], 0u);
  EXPECT_EQ(log(), "");
}

TEST_F(BitVecArrTest, InitReplacesAndResizeKeepsValues) {
  KrvBitVecArr arr;
  EXPECT_EQ(arr.GetCount(), 0u);
  arr.Init(2, 12);
  fill(arr, {0xABC, 0x123});
  // Shrinking to 8 bits keeps each element's low byte, so 0xABC becomes 0xBC and 0x123 becomes
  // 0x23.
  arr.Resize(8);
  EXPECT_EQ(arr[0].GetSize(), 8u);
  EXPECT_EQ(arr[0], 0xBCu);
  EXPECT_EQ(arr[1], 0x23u);
  arr.Init(5, 100);
  ASSERT_EQ(arr.GetCount(), 5u);
  for (uint32_t i = 0; i < 5; ++i) {
    EXPECT_EQ(arr[i].GetSize(), 100u);
    EXPECT_EQ(arr[i], 0u);
  }
  EXPECT_EQ(log(), "");
}

TEST_F(BitVecArrTest, ConcatPutsElementFromLowest) {
  struct Case {
    uint32_t count;
    uint32_t width;
    uint32_t from;
    uint32_t to;
    uint32_t want_Width;
    Words want;
  };
  // Element i holds i + 1, and the lowest index lands in the lowest bits, so 3 x 4 bits from 0 to
  // 2 gives 0x321 in either order. A to past the end is clipped (1 to 10 gives 0x32). A from past
  // the end, an empty array or a zero width gives an empty vector. At 40 bits, 2 sits at bit 40,
  // which is 0x200 in word 1, and 3 sits at bit 80, which is 0x30000 in word 2.
  const Case cases[] = {
      {3, 4, 2, 0, 12, {0x321}},
      {3, 4, 0, 2, 12, {0x321}},
      {3, 4, 1, 10, 8, {0x32}},
      {3, 4, 1, 1, 4, {0x2}},
      {3, 4, 3, 5, 0, {}},
      {3, 4, 0xFFFFFFFF, 0xFFFFFFFF, 0, {}},
      {0, 4, 0, 0, 0, {}},
      {3, 0, 0, 2, 0, {}},
      // Elements i + 1 of 40 bits: across word and inline limits.
      {3, 40, 0, 2, 120, {0x1, 0x200, 0x30000, 0}},
      {4, 40, 1, 3, 120, {0x2, 0x300, 0x40000, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.count) + " x " + std::to_string(c.width) + " from " + std::to_string(c.from) +
                 " to " + std::to_string(c.to));
    KrvBitVecArr arr(c.count, c.width);
    // The width check skips the writes when elements have no bits.
    for (uint32_t i = 0; i < c.count && c.width > 0; ++i) arr[i] = i + 1;
    KrvBitVec& got = arr.Concat(c.from, c.to);
    EXPECT_EQ(got.GetSize(), c.want_Width);
    EXPECT_EQ(words_Of(got), c.want);
  }
  EXPECT_EQ(log(), "");
}

TEST_F(BitVecArrTest, BitColumns) {
  KrvBitVecArr arr(3, 8);
  fill(arr, {1, 0x80, 0x81});
  // Column 0 takes bit 0 of each element: 1, 0 and 1 give 0b101. Its size is the element count,
  // not the element width.
  EXPECT_EQ(words_Of(arr.GetBitColumn(0)), Words({0b101}));
  EXPECT_EQ(arr.GetBitColumn(0).GetSize(), 3u);
  EXPECT_EQ(words_Of(arr.GetBitColumn(7)), Words({0b110}));
  EXPECT_EQ(arr.GetBitColumn(3), 0u);
  EXPECT_EQ(log(), "");
  // Column 8 lies outside [0:7], so the call logs the error and still returns a zeroed vector of 3
  // bits.
  KrvBitVec& bad = arr.GetBitColumn(8);
  EXPECT_EQ(bad.GetSize(), 3u);
  EXPECT_EQ(bad, 0u);
  EXPECT_EQ(log(), block("Error: bit_Index is out of range. [0:7]", 3, 8));
}

TEST_F(BitVecArrTest, IndexErrorsWordForWord) {
  struct Case {
    const char* name;
    uint32_t count;
    uint32_t width;
    std::function<void(KrvBitVecArr&)> act;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"index", 4, 8, [](KrvBitVecArr& a) { EXPECT_EQ(a[4], 0u); }, "Index 4 is out of range : 0 - 3"},
      {"write", 4, 8, [](KrvBitVecArr& a) { a.at(7) = 0xFF; }, "Index 7 is out of range : 0 - 3"},
      {"empty array", 0, 8, [](KrvBitVecArr& a) { EXPECT_EQ(a[0].GetSize(), 8u); },
       "Index 0 is out of range : 0 - -1"},
      {"vector index", 4, 8,
       [](KrvBitVecArr& a) {
         // Element 3 holds 0x11 * 3 = 0x33, and an index vector is read as its numeric value.
         EXPECT_EQ(a[KrvBitVec(3, 8)], 0x33u);
         EXPECT_EQ(a[KrvBitVec(5, 8)], 0u);
       },
       "Index 5 is out of range : 0 - 3"},
      {"index above 32 bits", 4, 8,
       [](KrvBitVecArr& a) {
         // With bit 32 set, the 33-bit index is 4294967296, and the message shows that full value.
         KrvBitVec i(0, 33);
         i.SetBit(32, true);
         EXPECT_EQ(a[i], 0u);
       },
       "Index 4294967296 is out of range : 0 - 3"},
      {"text", 4, 8, [](KrvBitVecArr& a) { EXPECT_STREQ(a.GetStr(9, 2), "00"); },
       "Index 9 is out of range : 0 - 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Restarting the fixture gives each case an empty log and a cleared stop flag.
    TearDown();
    SetUp();
    KrvBitVecArr arr(c.count, c.width);
    // Each element gets a distinct value, so the check after the fault can catch any element that
    // changed.
    for (uint32_t i = 0; i < c.count; ++i) arr[i] = 0x11 * i;
    c.act(arr);
    EXPECT_EQ(log(), block(c.message, c.count, c.width));
    EXPECT_TRUE(krv_Core().stop_Requested);
    // No element changed, and the spare that took the write reads 0 again.
    for (uint32_t i = 0; i < c.count; ++i) EXPECT_EQ(arr[i], 0x11 * i);
    EXPECT_EQ(arr[c.count], 0u);
  }
}

TEST_F(BitVecArrTest, TextsAndPrinting) {
  KrvBitVecArr arr(2, 40);
  arr[1].SetAllOnes();
  EXPECT_STREQ(arr.GetStr(1, 2), "ff_ffffffff");
  // Format 0 prints decimal: 2^40 - 1 is 1099511627775. Format 2 printed hex with an underscore
  // between 32-bit words.
  EXPECT_STREQ(arr.GetStr(1, 0), "1099511627775");
  // Bits 39 down to 36 print in binary. A start bit of 40 returns the message text instead of
  // digits, and nothing is logged.
  EXPECT_STREQ(arr.GetStr(1, 39, 36, 1), "1111");
  EXPECT_STREQ(arr.GetStr(1, 0, 40, 1), "index 40 is out of range");
  std::ostringstream out;
  out << arr;
  // Streaming the array prints each element in decimal on its own line.
  EXPECT_EQ(out.str(), "0\n1099511627775\n");
  EXPECT_EQ(log(), "");
}

}  // namespace
