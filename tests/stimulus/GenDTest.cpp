// Double and fixed-point generators: truncation to 32 bits, ranges, steps,
// sequences, fixed-point packing, and every error line.
#include <gmock/gmock.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "GenTestSupport.h"
#include "KrvGenD.h"
#include "KrvGenFixPoint.h"

namespace {

using testing::DoubleNear;
using testing::ElementsAre;

// Adds nothing to GenTestBase, so each test below runs between that base's SetUp and TearDown.
class GenDTest : public GenTestBase {};

// Draws n values through gen_Double in call order, so the vector shows the generator's sequence
// from its current state; n of zero or less gives an empty vector.
template <class G>
std::vector<double> take_Double(G& g, int n) {
  std::vector<double> out;
  for (int i = 0; i < n; ++i) out.push_back(g.gen_Double());
  return out;
}

// gen and gen_Int must both truncate toward zero to a 64-bit integer held at that type's limits,
// then keep the low 32 bits, with NaN giving 0. For example, 2^32 + 3.7 truncates to 2^32 + 3,
// whose low word is 3, and -1.5 truncates to -1, whose low word is 0xFFFFFFFF.
TEST_F(GenDTest, GenTruncatesTowardZeroAndKeepsTheLow32Bits) {
  struct Case {
    double value;
    uint32_t want;
  };
  const Case cases[] = {
      {4.9, 4u},
      {-1.5, 0xFFFFFFFFu},
      {4294967296.0 + 3.7, 3u},
      {-4294967296.0, 0u},
      {std::nan(""), 0u},
      {1e300, 0xFFFFFFFFu},  // held at the largest 64-bit integer
      {-1e300, 0u},          // held at the smallest
      {HUGE_VAL, 0xFFFFFFFFu},
      {-HUGE_VAL, 0u},
      {9223372036854775807.0, 0xFFFFFFFFu},
  };
  for (const Case& c : cases) {
    KrvGenConstD g(c.value);
    EXPECT_EQ(g.gen(), c.want) << c.value;
    EXPECT_EQ(g.gen_Int(), c.want) << c.value;
  }
  // gen_Double gives the stored value unchanged, while gen_Bool is true for 2.5 but false for 0.4,
  // so a fraction alone does not make it true.
  KrvGenConstD g(2.5);
  EXPECT_EQ(g.gen_Double(), 2.5);
  EXPECT_TRUE(g.gen_Bool());
  EXPECT_FALSE(KrvGenConstD(0.4).gen_Bool());
  // A double constant reports a 32-bit width and implementation type 0.
  EXPECT_EQ(g.get_Size(), 32u);
  EXPECT_EQ(g.get_Impl().get_Type(), 0u);
}

// The bounds are given high first and get ordered, so every draw lies in [2, 5).
TEST_F(GenDTest, InRangeDrawsFromTheOrderedHalfOpenRange) {
  KrvGenInRangeD g(5.0, 2.0);
  for (int i = 0; i < 500; ++i) {
    double v = g.gen_Double();
    EXPECT_GE(v, 2.0);
    EXPECT_LT(v, 5.0);
  }
  // gen truncates a draw that is below 5, so the word is never above 4.
  for (int i = 0; i < 100; ++i) EXPECT_LE(g.gen(), 4u);
  // Equal bounds leave a single point, which is drawn every time.
  g.set_Range(-1.0, -1.0);
  EXPECT_EQ(g.gen_Double(), -1.0);
}

TEST_F(GenDTest, RangeListDrawsByLengthAndNeverAOneNumberRange) {
  KrvGenInRangeListD g("1-3,10-12");
  int low = 0, high = 0;
  for (int i = 0; i < 4000; ++i) {
    double v = g.gen_Double();
    ASSERT_TRUE((v >= 1 && v <= 3) || (v >= 10 && v <= 12)) << v;
    ++(v <= 3 ? low : high);
  }
  // The two ranges have equal length, so each should take about half of the 4000 draws; 200 is the
  // margin for chance.
  EXPECT_NEAR(low, 2000, 200);
  // The lone 5 is a range of length zero, so it is never drawn and every value comes from 1-3.
  KrvGenInRangeListD point("1-3,5");
  for (int i = 0; i < 1000; ++i) EXPECT_LE(point.gen_Double(), 3.0);
  KrvGenInRangeListD pairs;
  pairs.set_Ranges(std::vector<KrvGenInRangeListD::Pair>{{0.5, 0.75}, {2.0, 2.25}});
  for (int i = 0; i < 200; ++i) {
    double v = pairs.gen_Double();
    EXPECT_TRUE((v >= 0.5 && v <= 0.75) || (v >= 2.0 && v <= 2.25)) << v;
  }
  // With no ranges at all the draw is 0.0.
  KrvGenInRangeListD empty;
  EXPECT_EQ(empty.gen_Double(), 0.0);
}

TEST_F(GenDTest, NextStepReachesMaxDespiteRoundingAndWraps) {
  KrvGenNextStepD up(0.0, 1.0, 0.1, 0.0, true);
  // Fourteen draws cover the first pass, indices 0 to 10, and three more after the wrap; every
  // value is checked to 1e-9 because repeated steps of 0.1 drift.
  std::vector<double> got = take_Double(up, 14);
  for (int i = 0; i <= 10; ++i) EXPECT_NEAR(got[i], 0.1 * i, 1e-9) << i;
  EXPECT_NEAR(got[11], 0.1, 1e-9);  // 0.0 does not come again
  EXPECT_NEAR(got[12], 0.2, 1e-9);
  // Going down from the start 0.0 wraps to 0.9, not 1.0, mirroring the upward wrap that skips 0.0.
  KrvGenNextStepD down(1.0, 0.0, 0.1, 0.0, false);
  EXPECT_THAT(take_Double(down, 3), ElementsAre(0.0, DoubleNear(0.9, 1e-12), DoubleNear(0.8, 1e-12)));
  // reset returns the walk to its start value.
  down.reset();
  EXPECT_EQ(down.gen_Double(), 0.0);
  EXPECT_FALSE(krv_Core().stop_Requested);
}

// The string is split at commas and the values come back in order, cycling.
TEST_F(GenDTest, SequenceRepeats) {
  KrvGenSeqD g("1.5,2,3.25");
  EXPECT_THAT(take_Double(g, 7), ElementsAre(1.5, 2, 3.25, 1.5, 2, 3.25, 1.5));
  // Setting from a vector replaces the whole sequence.
  g.set(std::vector<double>{-7.5});
  EXPECT_THAT(take_Double(g, 2), ElementsAre(-7.5, -7.5));
  // gen truncates toward zero, so -7.5 gives -7 as a 32-bit word.
  EXPECT_EQ(g.gen(), static_cast<uint32_t>(-7));
}

TEST_F(GenDTest, FixedPointPacksFractionBelowInteger) {
  KrvGenFixPoint g(4, 4, 0, 0xFFFFFFFFu);
  for (int i = 0; i < 500; ++i) {
    // Four integer bits plus four fraction bits make eight, so the packed word stays below 2^8.
    EXPECT_LT(g.gen(), 256u);
    double d = g.gen_Double();
    EXPECT_GE(d, 0.0);
    EXPECT_LT(d, 16.0);
    EXPECT_EQ(d * 16, std::floor(d * 16));  // four fraction bits
  }
  // Integer part held to [3, 5]; no fraction bits.
  KrvGenFixPoint whole(8, 0, 5, 3);
  for (int i = 0; i < 100; ++i) {
    uint32_t v = whole.gen();
    EXPECT_TRUE(v >= 3 && v <= 5) << v;
    double d = whole.gen_Double();
    EXPECT_TRUE(d == 3 || d == 4 || d == 5) << d;
  }
  // All 32 bits as fraction: the integer part is empty.
  KrvGenFixPoint fraction(0, 32, 0, 0);
  // With no integer bits, gen_Double stays below 1.
  for (int i = 0; i < 100; ++i) EXPECT_LT(fraction.gen_Double(), 1.0);
  EXPECT_FALSE(krv_Core().stop_Requested);
}

// Each case's action builds a generator from bad input and checks what it still yields afterwards;
// want is the report text expected from that action, and expect_Report is given both.
TEST_F(GenDTest, EachBadParameterIsReportedAndLeavesADefinedGenerator) {
  const std::string mutual = "Warning *** the mutual size is > 32 could not use GenD without problems\n";
  struct Case {
    const char* name;
    std::function<void()> act;
    std::string want;
  };
  const Case cases[] = {
      {"range list item of three numbers: ranges so far kept",
       [] {
         // Parsing stops at the bad item: 1-2 is kept and 8-9 after it is not, so every draw lies
         // in [1, 2].
         KrvGenInRangeListD g("1-2,3-4-5,8-9");
         for (int i = 0; i < 50; ++i) {
           double v = g.gen_Double();
           EXPECT_TRUE(v >= 1 && v <= 2) << v;
         }
       },
       line_Stop("pair 3 4 5 isn't valid. range must be 1 number or 2 only . str init is: 1-2,3-4-5,8-9")},
      {"next step start outside",
       [] {
         // The start 2.0 lies outside [0, 1]; it is reported, yet the first draw is still 2.0.
         KrvGenNextStepD g(0.0, 1.0, 0.5, 2.0, true);
         EXPECT_EQ(g.gen_Double(), 2.0);
       },
       line_Stop("m_StartFrom is out of range")},
      {"sequence item not a number: nothing changes",
       [] {
         // The failed set leaves the earlier sequence {4} in place.
         KrvGenSeqD g("4");
         g.set("1.5,2,abc");
         EXPECT_THAT(take_Double(g, 2), ElementsAre(4.0, 4.0));
       },
       line_Stop(" Param 2 abc Is not double format")},
      {"sequence never set",
       [] {
         KrvGenSeqD g;
         EXPECT_EQ(g.gen_Double(), 0.0);
       },
       line_Stop("KrvGenSeqD object not initial please init it")},
      {"empty sequence",
       [] {
         // An empty string counts as never set, so gen reports and gives 0.
         KrvGenSeqD g(std::string(""));
         EXPECT_EQ(g.gen(), 0u);
       },
       line_Stop("KrvGenSeqD object not initial please init it")},
      {"fixed point max above the integer width",
       [] {
         // Four integer bits hold at most 15, so 20 is refused; the generator stays uninitialised,
         // and its first gen reports again and gives 0.
         KrvGenFixPoint g(4, 4, 0, 20);
         EXPECT_EQ(g.gen(), 0u);
       },
       line_Stop("20 > 15 cannot create KrvGenFixPoint generator") +
           line_Stop("KrvGenFixPoint object not initial please init it")},
      {"fixed point wider than the vector: the 32-bit form is refused",
       [] {
         // 20 + 16 = 36 bits. After the warning, gen_Double still draws with an integer part below
         // 2^20, while gen refuses to pack into 32 bits and gives 0.
         KrvGenFixPoint g(20, 16, 0, 0xFFFFFFFFu);
         double d = g.gen_Double();
         EXPECT_GE(d, 0.0);
         EXPECT_LT(d, 1048576.0);
         EXPECT_EQ(g.gen(), 0u);
       },
       mutual + line_Stop("KrvGenFixPoint size 36 is beyond the 32 bit vector")},
      {"fixed point part wider than 32 bits",
       [] {
         // A 40-bit part is refused outright, so the later gen_Double reports the generator as
         // uninitialised and gives 0.0.
         KrvGenFixPoint g(40, 0, 0, 0xFFFFFFFFu);
         EXPECT_EQ(g.gen_Double(), 0.0);
       },
       line_Stop("size 40.0 cannot create KrvGenFixPoint generator") +
           line_Stop("KrvGenFixPoint object not initial please init it")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expect_Report(c.act, c.want);
  }
}

}  // namespace
