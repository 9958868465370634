// The step iterator and collector: both directions, short last steps, the
// state flags, use after the end, zero sizes, and unit reversal built from
// the two.
#include <gmock/gmock.h>

#include <cstdint>
#include <string>
#include <vector>

#include "BitVecTestSupport.h"
#include "KrvBitVec.h"
#include "KrvBitVecIter.h"
#include "KrvConfig.h"
#include "KrvCoreGlobals.h"
#include "KrvTestSim.h"

namespace {

// The two texts are copied verbatim into the expected log blocks below, including the trailing
// space after "list", so they must match the reporting code character for character.
std::string direction(bool from_Most) { return from_Most ? "most -> list " : "list -> most"; }

class BitVecIterTest : public KrvSimTest {
 protected:
  // Builds the exact block the iterator is expected to log. It holds the message, the step size,
  // the direction and the fixture's stop-path text. Tests compare log() with it for equality, so
  // any change of spacing or line ends breaks them.
  static std::string iter_Block(const std::string& message, uint32_t step, bool from_Most) {
    return "Error ***: at KrvBitVecIter object\nThe error is : \n" + message +
           "\nIter parameter is :\nsize to iter  " + std::to_string(step) + "\niterator direction " +
           direction(from_Most) + "\nmaking stop simulation \n" + stop_Path_Text();
  }
  // Same idea for the collector block. Its spacing differs from the iterator's, for example there
  // is no space after "is :" and "is:", and both forms are matched exactly.
  static std::string collect_Block(const std::string& message, uint32_t size, uint32_t step, bool from_Most) {
    return "Error ***: at KrvBitVecCollect object\nThe error is :\n" + message +
           "\ncollector parameter is :\nbit_Vector_Size to collect is : " + std::to_string(size) +
           "\ncollect_Step_Size is:" + std::to_string(step) + "\ndirection is " + direction(from_Most) +
           "\nmaking stop simulation\n" + stop_Path_Text();
  }
  // Message expected from next() or set_Next() once the last step has been taken.
  static constexpr const char* not_Init = "object is not init can't call next use init again to init this object";
};

// One step as seen from outside: its value (width = the step width) and the
// flags and sizes after it.
struct Step {
  // Words of the step vector, which is as wide as the step even when the last step is short.
  Words value;
  // get_Last_Step_Size() after the step. It equals the step width except on a short last step,
  // where it is the bits actually left, as in 2 of 4.
  uint32_t last_Size;
  bool first;
  bool middle;
  bool last;
};

// Compares field by field so that EXPECT_EQ can compare whole vectors of steps.
bool operator==(const Step& a, const Step& b) {
  return a.value == b.value && a.last_Size == b.last_Size && a.first == b.first && a.middle == b.middle &&
         a.last == b.last;
}

// Lets gtest print a mismatching Step. It switches back to decimal after the hex words so the size
// prints in decimal.
void PrintTo(const Step& s, std::ostream* out) {
  *out << "{";
  for (uint32_t w : s.value) *out << std::hex << "0x" << w << " ";
  *out << std::dec << "size " << s.last_Size << (s.first ? " first" : "") << (s.middle ? " middle" : "")
       << (s.last ? " last" : "") << "}";
}

// Worked case for width 10, value 0x3A5 (binary 11 1010 0101) and step 4. From bit 0 the steps are
// 0x5, 0xA and then the 2 bits left, 0x3. From the top they are bits 9..6 = 0xE, bits 5..2 = 0x9
// and bits 1..0 = 0x1. For 100 bits by 40 from bit 0, the second step is bits 40..79: 0x222222
// from word 1 plus 0x3333 from word 2, which gives {0x33222222, 0x33}.
TEST_F(BitVecIterTest, StepsInBothDirectionsWithAShortLastStep) {
  struct Case {
    uint32_t width;
    Words source;
    uint32_t step;
    bool from_Most;
    std::vector<Step> want;
  };
  // A step wider than the vector, or equal to it, gives one step that is both first and last.
  // Width 0 also gives one step, with value 0 and last size 0.
  const Case cases[] = {
      {12,
       {0xABC},
       4,
       false,
       {{{0xC}, 4, true, false, false}, {{0xB}, 4, false, true, false}, {{0xA}, 4, false, false, true}}},
      {12,
       {0xABC},
       4,
       true,
       {{{0xA}, 4, true, false, false}, {{0xB}, 4, false, true, false}, {{0xC}, 4, false, false, true}}},
      {10,
       {0x3A5},
       4,
       false,
       {{{0x5}, 4, true, false, false}, {{0xA}, 4, false, true, false}, {{0x3}, 2, false, false, true}}},
      {10,
       {0x3A5},
       4,
       true,
       {{{0xE}, 4, true, false, false}, {{0x9}, 4, false, true, false}, {{0x1}, 2, false, false, true}}},
      {100,
       {0x11111111, 0x22222222, 0x33333333, 0xF},
       40,
       false,
       {{{0x11111111, 0x22}, 40, true, false, false},
        {{0x33222222, 0x33}, 40, false, true, false},
        {{0xF3333, 0}, 20, false, false, true}}},
      {100,
       {0x11111111, 0x22222222, 0x33333333, 0xF},
       40,
       true,
       {{{0x33333332, 0xF3}, 40, true, false, false},
        {{0x22222111, 0x22}, 40, false, true, false},
        {{0x11111, 0}, 20, false, false, true}}},
      {12, {0xABC}, 16, true, {{{0xABC}, 12, true, false, true}}},
      {12, {0xABC}, 12, false, {{{0xABC}, 12, true, false, true}}},
      {0, {}, 4, false, {{{0}, 0, true, false, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " bits by " + std::to_string(c.step) + " " + direction(c.from_Most));
    // Resets the fixture so that log() holds only this case's output.
    TearDown();
    SetUp();
    KrvBitVecIter it(make(c.width, c.source), c.step, c.from_Most);
    EXPECT_TRUE(it.is_Not_Started());
    std::vector<Step> got;
    // The cap of 10 steps stops the loop from running forever if is_Last_Step() never turns true.
    while (!it.is_Last_Step() && got.size() < 10) {
      const KrvBitVec& v = it.next();
      // Even a short last step comes back at the full step width, with its bits in the low end.
      EXPECT_EQ(v.GetSize(), c.step);
      got.push_back({Words(v.GetWords(), v.GetWords() + v.GetWordCount()), it.get_Last_Step_Size(),
                     it.is_First_Step(), it.is_Middle_Step(), it.is_Last_Step()});
    }
    EXPECT_EQ(got, c.want);
    EXPECT_FALSE(it.is_Not_Started());
    // After a full pass the position has reached the width and nothing remains.
    EXPECT_EQ(it.get_Position(), c.width);
    EXPECT_EQ(it.get_Remain_Size(), 0u);
    EXPECT_EQ(log(), "");

    // One more: reported, and a 0 of the step width.
    const KrvBitVec& after = it.next();
    EXPECT_EQ(after.GetSize(), c.step);
    EXPECT_EQ(after, 0u);
    EXPECT_EQ(it.get_Last_Step_Size(), 0u);
    EXPECT_EQ(log(), iter_Block(not_Init, c.step, c.from_Most));
  }
}

TEST_F(BitVecIterTest, ExplicitStepWidths) {
  // An explicit width overrides the step of 4 for that call. 0xBEEF from bit 0 gives 0xEF, then
  // 0xBE, which uses the last bit and so ends the iteration.
  KrvBitVecIter it(make(16, {0xBEEF}), 4, false);
  EXPECT_EQ(it.next(8), 0xEFu);
  EXPECT_EQ(it.next(8).GetSize(), 8u);
  EXPECT_EQ(it.get_Step_Value(), 0xBEu);
  EXPECT_TRUE(it.is_Last_Step());

  // init() reuses the object with a new vector and direction.
  it.init(make(16, {0xBEEF}), 4, true);
  // A width of 0 returns an empty vector and marks the iterator started, but it does not move the
  // position.
  EXPECT_EQ(it.next(0).GetSize(), 0u);
  EXPECT_TRUE(it.is_Not_Started() == false && it.get_Position() == 0);
  // From the top, 12 bits give 0xBEE, then the default step of 4 takes the remaining 0xF.
  EXPECT_EQ(it.next(12), 0xBEEu);
  EXPECT_EQ(it.next(), 0xFu);
  EXPECT_TRUE(it.is_Last_Step());
  // The iterator itself binds as the current step's vector.
  const KrvBitVec& step = it;
  EXPECT_EQ(step, 0xFu);
  EXPECT_EQ(log(), "");
}

TEST_F(BitVecIterTest, CollectsInBothDirectionsWithAShortLastStep) {
  struct Case {
    uint32_t width;
    uint32_t step;
    bool from_Most;
    std::vector<KrvBitVec> steps;
    Words want;
    uint32_t last_Size;
  };
  const Case cases[] = {
      {12, 4, true, {KrvBitVec(0xC, 4), KrvBitVec(0xB, 4), KrvBitVec(0xA, 4)}, {0xCBA}, 4},
      {12, 4, false, {KrvBitVec(0xC, 4), KrvBitVec(0xB, 4), KrvBitVec(0xA, 4)}, {0xABC}, 4},
      // Wider values are cut to the step; the short last step takes the low bits.
      {10, 4, false, {KrvBitVec(0xF5, 8), KrvBitVec(0xA, 4), KrvBitVec(0xF, 4)}, {0x3A5}, 2},
      {10, 4, true, {KrvBitVec(0xE, 4), KrvBitVec(0x9, 4), KrvBitVec(0xF, 4)}, {0x3A7}, 2},
      {100,
       40,
       false,
       {make(40, {0x11111111, 0x22}), make(40, {0x33222222, 0x33}), make(40, {0xFFFF3333, 0xFF})},
       {0x11111111, 0x22222222, 0x33333333, 0xF},
       20},
      {100,
       40,
       true,
       {make(40, {0x33333332, 0xF3}), make(40, {0x22222111, 0x22}), make(40, {0x11111, 0})},
       {0x11111111, 0x22222222, 0x33333333, 0xF},
       20},
      {12, 16, true, {KrvBitVec(0xFABC, 16)}, {0xABC}, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " bits by " + std::to_string(c.step) + " " + direction(c.from_Most));
    TearDown();
    SetUp();
    KrvBitVecCollect col(c.width, c.step, c.from_Most);
    EXPECT_TRUE(col.is_Not_Started());
    for (size_t i = 0; i < c.steps.size(); ++i) {
      // Before every set_Next() the collector must not yet be at its last step. The first flag is
      // set only after the first step, and the middle flag only strictly between the first and
      // last.
      EXPECT_FALSE(col.is_Last_Step());
      col.set_Next(c.steps[i]);
      EXPECT_EQ(col.is_First_Step(), i == 0);
      EXPECT_EQ(col.is_Middle_Step(), i != 0 && i + 1 != c.steps.size());
    }
    EXPECT_TRUE(col.is_Last_Step());
    EXPECT_EQ(col.get_Last_Step_Size(), c.last_Size);
    EXPECT_EQ(col.get_Remain_Size(), 0u);
    const KrvBitVec& got = col.get_Result();
    EXPECT_EQ(got.GetSize(), c.width);
    EXPECT_EQ(Words(got.GetWords(), got.GetWords() + got.GetWordCount()), c.want);
    EXPECT_EQ(log(), "");
  }
}

TEST_F(BitVecIterTest, SetNextAfterTheLastStepIsReportedAndIgnored) {
  // 8 bits by 4 from the top: 0x1 fills bits 7..4 and 0x2 fills bits 3..0. set_Next() returns the
  // result so far.
  KrvBitVecCollect col(8, 4, true);
  col.set_Next(0x1u);
  EXPECT_EQ(col.set_Next(0x2u), 0x12u);
  // The third call is reported and leaves the result at 0x12, yet get_Step_Value() still shows the
  // ignored 0xF.
  EXPECT_EQ(col.set_Next(0xFu), 0x12u);
  EXPECT_EQ(col.get_Step_Value(), 0xFu);
  // The warning has no line end, so this print is expected to continue on the same line.
  krv_Print("next line");
  EXPECT_EQ(log(), collect_Block(not_Init, 8, 4, true) +
                       "Warning ***: using \"set_Next()\" after last step. collection ignored" + "next line\n");
}

TEST_F(BitVecIterTest, ZeroSizesAreReportedAndEndAtOnce) {
  {
    // A zero step is reported at construction, and the iterator is at its last step at once.
    KrvBitVecIter it(make(12, {0xABC}), 0, false);
    EXPECT_EQ(log(), iter_Block("size_To_Iter is 0, it must be great then 0", 0, false));
    EXPECT_TRUE(it.is_Last_Step());
    EXPECT_EQ(it.next().GetSize(), 0u);
  }
  TearDown();
  SetUp();
  {
    KrvBitVecCollect col(12, 0, true);
    EXPECT_EQ(log(), collect_Block("collect_Step_Size can't equal to 0", 12, 0, true));
    EXPECT_TRUE(col.is_Last_Step());
  }
  TearDown();
  SetUp();
  {
    // A collection size of 0 is reported, and set_Next() then returns an empty vector.
    KrvBitVecCollect col(0, 4, false);
    EXPECT_EQ(log(), collect_Block("collection size 0 is prohibited", 0, 4, false));
    EXPECT_EQ(col.set_Next(0xFu).GetSize(), 0u);
    EXPECT_TRUE(col.is_Last_Step());
    EXPECT_EQ(col.get_Last_Step_Size(), 0u);
  }
}

// An iterator from bit 0 and a collector from the top reverse the units,
// as KrvBitVec::Reverse does.
TEST_F(BitVecIterTest, IteratorIntoCollectorReversesUnits) {
  struct Case {
    uint32_t width;
    uint32_t unit;
  };
  // Several widths are not multiples of their unit (23 by 5, 100 by 7, 97 by 96, 200 by 64), so a
  // short last unit is included. The iterator hands out units low first, the collector places the
  // first at the top, and Reverse(unit) is expected to agree with that.
  const Case cases[] = {{12, 4}, {23, 5}, {100, 7}, {200, 40}, {200, 64}, {97, 96}, {33, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " by " + std::to_string(c.unit));
    KrvBitVec v = make(c.width, {0x89ABCDEF, 0x01234567, 0xDEADBEEF, 0x5A5A5A5A, 0xC3C3C3C3, 0x0F0F0F0F, 0xFF});
    KrvBitVecIter it(v, c.unit, false);
    KrvBitVecCollect col(c.width, c.unit, true);
    while (!it.is_Last_Step()) col.set_Next(it.next());
    KrvBitVec want = v;
    want.Reverse(c.unit);
    EXPECT_EQ(col.get_Result(), want);
    EXPECT_EQ(col.get_Result().GetSize(), c.width);
  }
  // The log is checked once, after all cases, because this loop does not reset the fixture.
  EXPECT_EQ(log(), "");
}

}  // namespace
