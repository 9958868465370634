// The random generator: pinned sequences, range reductions and the global draws.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "KrvRandom.h"

namespace {

// Draws n words in order from g and returns them, moving g forward by n; the tests use it both to
// read values and to skip ahead in the stream.
std::vector<uint32_t> words(KrvRandom& g, int n) {
  std::vector<uint32_t> out;
  for (int i = 0; i < n; ++i) out.push_back(g.next_Word());
  return out;
}

// The expected values below come from an independent model of the same
// recurrence (whose code shape reproduces the standard mt19937 outputs when
// given that generator's parameters); any change to the sequence fails here.
TEST(KrvRandomSequence, SeedOneStateAndFirstWordsArePinned) {
  KrvRandom g(1);
  // These state words are read before any draw, so they check the seeding alone; index 350 being
  // readable shows the state holds at least 351 words.
  EXPECT_EQ(g.get_State_Word(0), 29943828u);
  EXPECT_EQ(g.get_State_Word(1), 2607622563u);
  EXPECT_EQ(g.get_State_Word(350), 3010698202u);
  // These are the first six draws after seeding with 1; later tests rely on the first one,
  // 2258625865.
  EXPECT_EQ(words(g, 6),
            (std::vector<uint32_t>{2258625865u, 4233392635u, 1874677523u, 4178400341u, 541030912u, 2303440404u}));
}

TEST(KrvRandomSequence, LaterRegenerationsArePinned) {
  KrvRandom g(1);
  // Skipping 351 draws, the size of the state read above, means the next three come from state
  // rebuilt after the first full pass.
  words(g, 351);
  EXPECT_EQ(words(g, 3), (std::vector<uint32_t>{1102588024u, 2166859214u, 1501569222u}));
  // 351 + 3 words are already drawn, so drawing 10000 - 354 more leaves exactly 10000 before the
  // checked call.
  words(g, 10000 - 354);
  EXPECT_EQ(g.next_Word(), 3937249285u);  // draw 10001: many regenerations later
}

TEST(KrvRandomSequence, UserSeedIsPinnedAndReseedingRestarts) {
  KrvRandom g(20240611);
  const std::vector<uint32_t> first{3536876154u, 3606691376u, 1173234144u, 610437387u};
  EXPECT_EQ(words(g, 4), first);
  // Reseeding with 1 gives the seed-one first word again, so seed() restarts the stream as the
  // constructor does rather than mixing into the old state.
  g.seed(1);
  EXPECT_EQ(g.next_Word(), 2258625865u);
  g.seed(20240611);
  EXPECT_EQ(words(g, 4), first);
}

TEST(KrvRandomSequence, SeedsZeroAndAllOnesArePinned) {
  KrvRandom zero(0);
  KrvRandom ones(0xFFFFFFFFu);
  // The all-ones seed's first two words equal the zero seed's second and third, so its pinned
  // stream is the zero stream shifted by one draw.
  EXPECT_EQ(words(zero, 3), (std::vector<uint32_t>{181098056u, 2693552888u, 1109610203u}));
  EXPECT_EQ(words(ones, 3), (std::vector<uint32_t>{2693552888u, 1109610203u, 1074585042u}));
}

TEST(KrvRandomDouble, IsTheWordOver2To32SoNeverOne) {
  KrvRandom g(1);
  KrvRandom ref(1);
  // 0.525877313921228 is the first seed-one word, 2258625865, divided by 2^32; ref then drops that
  // word so both generators stay aligned through the loop.
  EXPECT_DOUBLE_EQ(g.next_Double(), 0.525877313921228);
  ref.next_Word();
  for (int i = 0; i < 5000; ++i) {
    uint32_t w = ref.next_Word();
    double d = g.next_Double();
    // Scaling by 2^-32 is exact for every 32-bit word, so plain equality is checked, not a
    // tolerance.
    ASSERT_EQ(d, std::ldexp(static_cast<double>(w), -32)) << i;
    ASSERT_LT(d, 1.0);
  }
  // The largest word gives the largest double, still below 1.
  EXPECT_LT(std::ldexp(4294967295.0, -32), 1.0);
}

TEST(KrvRandomInRange, PinnedDrawsStayWithinTheBounds) {
  KrvRandom g(1);
  std::vector<int32_t> got;
  // Both bounds are inclusive: 10 is drawn twice here.
  for (int i = 0; i < 8; ++i) got.push_back(g.next_In_Range(-10, 10));
  EXPECT_EQ(got, (std::vector<int32_t>{1, 10, -1, 10, -8, 1, 5, 9}));
  KrvRandom u(20240611);
  got.clear();
  for (int i = 0; i < 6; ++i) got.push_back(u.next_In_Range(100, 199));
  EXPECT_EQ(got, (std::vector<int32_t>{182, 183, 127, 114, 177, 185}));
}

TEST(KrvRandomInRange, ReversedBoundsGiveMinIntAndConsumeADraw) {
  KrvRandom g(1);
  // With the lower bound above the upper one the result is INT32_MIN, and the following word shows
  // the call still used up a draw.
  EXPECT_EQ(g.next_In_Range(5, 4), INT32_MIN);
  EXPECT_EQ(g.next_Word(), 4233392635u);  // the second word: one draw was used
}

TEST(KrvRandomInRange, FullIntRangeAndSingleValueNeedNoOverflow) {
  KrvRandom g(7);
  KrvRandom ref(7);
  for (int i = 0; i < 1000; ++i) {
    // INT32_MIN + floor(2^32 * w / 2^32) is w shifted down by 2^31.
    int64_t expect = static_cast<int64_t>(ref.next_Word()) - 2147483648LL;
    ASSERT_EQ(g.next_In_Range(INT32_MIN, INT32_MAX), expect);
  }
  // A range of one value has span 1, so every word reduces to that value.
  EXPECT_EQ(g.next_In_Range(INT32_MAX, INT32_MAX), INT32_MAX);
  EXPECT_EQ(g.next_In_Range(-3, -3), -3);
}

class GlobalRandom : public ::testing::Test {
 protected:
  // Both SetUp and TearDown reseed the shared generator with 1, so each test starts from the known
  // seed-one stream and leaves it seeded the same way for any test that follows.
  void SetUp() override { krv_Random().seed(1); }
  void TearDown() override { krv_Random().seed(1); }
};

TEST_F(GlobalRandom, IsOneObjectSeededOne) {
  // The same address on two calls shows krv_Random hands out one shared object.
  EXPECT_EQ(&krv_Random(), &krv_Random());
  EXPECT_EQ(krv_Random().next_Word(), 2258625865u);
}

TEST_F(GlobalRandom, RangeBoundsInEitherOrderArePinned) {
  std::vector<uint32_t> got;
  for (int i = 0; i < 8; ++i) got.push_back(get_Rand_In_Range(7, 3));
  EXPECT_EQ(got, (std::vector<uint32_t>{3, 3, 6, 4, 5, 7, 4, 7}));
  // Reseeding restarts the stream, so the bounds given low-first must give the same list as
  // high-first.
  krv_Random().seed(1);
  got.clear();
  for (int i = 0; i < 8; ++i) got.push_back(get_Rand_In_Range(3, 7));
  EXPECT_EQ(got, (std::vector<uint32_t>{3, 3, 6, 4, 5, 7, 4, 7}));
}

TEST_F(GlobalRandom, IntRangeBoundsInEitherOrderArePinned) {
  std::vector<int32_t> got;
  // The draws come back as uint32_t and are reinterpreted as int32_t to compare with signed
  // values.
  for (int i = 0; i < 8; ++i) got.push_back(static_cast<int32_t>(get_Rand_In_Int_Range(2, -3)));
  EXPECT_EQ(got, (std::vector<int32_t>{-2, -2, 2, 2, 1, -3, -1, -1}));
}

struct RangeCase {
  uint32_t a, b;
};

// Each draw is the lower bound plus one word modulo the span; the spans of
// 2^32 values (which overflow 32 bits) take the word as it is.
TEST_F(GlobalRandom, UnsignedRangeReductionTable) {
  const RangeCase cases[] = {
      {7, 3},           {5, 5},           {0, 0xFFFFFFFFu},           {0xFFFFFFFFu, 0},
      {1, 0xFFFFFFFFu}, {0, 0xFFFFFFFEu}, {0x80000000u, 0x7FFFFFFFu}, {0xFFFFFFF0u, 0xFFFFFFFFu}};
  for (const RangeCase& c : cases) {
    krv_Random().seed(99);
    KrvRandom ref(99);
    // The bounds are ordered here so the expected value can be built independently of the call's
    // own handling of order.
    uint32_t lo = c.a < c.b ? c.a : c.b;
    // The span is built in 64 bits because 0..0xFFFFFFFF has 2^32 values; for {0x80000000,
    // 0x7FFFFFFF} the difference is 1, so the span is 2 and lo is 0x7FFFFFFF.
    uint64_t span = static_cast<uint64_t>(c.a < c.b ? c.b - c.a : c.a - c.b) + 1;
    for (int i = 0; i < 200; ++i) {
      uint32_t w = ref.next_Word();
      // A full 2^32 span returns the word untouched; otherwise lo + w % span, e.g. {0xFFFFFFF0,
      // 0xFFFFFFFF} has span 16 and never passes 0xFFFFFFFF.
      uint32_t expect = span == (uint64_t{1} << 32) ? w : static_cast<uint32_t>(lo + w % span);
      ASSERT_EQ(get_Rand_In_Range(c.a, c.b), expect) << c.a << " " << c.b;
    }
  }
}

TEST_F(GlobalRandom, SignedRangeReductionTable) {
  struct Case {
    int32_t a, b;
  } const cases[] = {{-3, 2},
                     {2, -3},
                     {INT32_MIN, INT32_MAX},
                     {INT32_MAX, INT32_MIN},
                     {INT32_MIN, INT32_MIN + 9},
                     {INT32_MAX - 4, INT32_MAX},
                     {-1, 0x7FFFFFFE}};
  for (const Case& c : cases) {
    krv_Random().seed(5);
    KrvRandom ref(5);
    // Widening to int64_t lets hi - lo + 1 reach 2^32 for INT32_MIN..INT32_MAX without signed
    // overflow; {-1, 0x7FFFFFFE} gives a span of 2^31.
    int64_t lo = c.a < c.b ? c.a : c.b;
    int64_t hi = c.a < c.b ? c.b : c.a;
    uint64_t span = static_cast<uint64_t>(hi - lo + 1);
    for (int i = 0; i < 200; ++i) {
      uint32_t w = ref.next_Word();
      uint32_t got = get_Rand_In_Int_Range(c.a, c.b);
      if (span == (uint64_t{1} << 32)) {
        // For the full signed range the raw bits of the result must equal the word.
        ASSERT_EQ(got, w);
      } else {
        // The unsigned result is reinterpreted as int32_t and widened so it can be compared with
        // lo + w % span.
        int64_t value = static_cast<int32_t>(got);
        ASSERT_EQ(value, lo + static_cast<int64_t>(w % span)) << c.a << " " << c.b;
        ASSERT_LE(value, hi);
      }
    }
  }
}

}  // namespace
