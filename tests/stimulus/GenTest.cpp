// Value generators: sequences pinned from the seed, the draws checked against
// the framework's generator by hand, worked examples, shared handles and
// every error block.
#include <gmock/gmock.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GenTestSupport.h"
#include "KrvBitVec.h"
#include "KrvGenConst.h"
#include "KrvGenD.h"
#include "KrvGenFixPoint.h"
#include "KrvGenNextStep.h"
#include "KrvGenRangeList.h"
#include "KrvGenRepeat.h"
#include "KrvGenWeighted.h"
#include "KrvRandom.h"

namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;

class GenTest : public GenTestBase {};

// Calls gen n times in order and returns the words, advancing g by n draws.
template <class G>
std::vector<uint32_t> take(G& g, int n) {
  std::vector<uint32_t> out;
  for (int i = 0; i < n; ++i) out.push_back(g.gen());
  return out;
}

// The shared list is emptied first because get_Ranges appends to it, as the shared-list test
// shows; the pairs returned are then only g's entries, in its own order.
std::vector<std::pair<uint32_t, uint32_t>> ranges_Of(KrvGenRangeListBase& g) {
  krv_Gen_Range_List().clear();
  KrvFastList<KrvRange>& list = g.get_Ranges();
  std::vector<std::pair<uint32_t, uint32_t>> out;
  for (int i = 0; i < list.getSize(); ++i) out.emplace_back(list[i].from, list[i].to);
  return out;
}

// 22 one-apart ranges of growing size: [100k, 100k + k].
std::vector<KrvRange> many_Ranges() {
  // Entry k holds k + 1 values, from 1 value at k = 0 to 22 at k = 21; with entries 100 apart,
  // value / 100 gives k.
  std::vector<KrvRange> ranges;
  for (uint32_t k = 0; k < 22; ++k) ranges.push_back(KrvRange{100 * k, 100 * k + k});
  return ranges;
}

// Each row makes its generator in a fresh framework (seed 1) and draws from it.
struct Pinned {
  const char* kind;
  // make returns a factory of a draw function, so each row's generator is built only after that
  // row's fresh framework exists.
  std::function<std::function<double()>()> make;
  std::vector<double> want;
};

// The lambda holds the shared_ptr, so the generator lives as long as the draw function; gen is
// widened to double so integer and double rows fit one table.
template <class G>
std::function<double()> ints(std::shared_ptr<G> g) {
  return [g] { return static_cast<double>(g->gen()); };
}
template <class G>
std::function<double()> doubles(std::shared_ptr<G> g) {
  return [g] { return g->gen_Double(); };
}

TEST_F(GenTest, EachKindGivesItsPinnedSequenceFromSeedOne) {
  // These are static, so the captureless factories below can use them, and pointers to them stay
  // valid while the draws run; a gives 7 and b gives 9.
  static KrvGenConst a(8, 7), b(8, 9);
  const Pinned table[] = {
      {"const", [] { return ints(std::make_shared<KrvGenConst>(8, 300)); }, {300, 300, 300, 300, 300, 300}},
      {"in range 8 bits 300..5",
       [] { return ints(std::make_shared<KrvGenInRange>(8, 300, 5)); },
       {111, 34, 194, 83, 166, 106}},
      {"in range full 32 bits",
       [] { return ints(std::make_shared<KrvGenInRange>(32, 0, 0xFFFFFFFFu)); },
       {2258625865, 4233392635, 1874677523, 4178400341, 541030912, 2303440404}},
      {"in range list",
       [] { return ints(std::make_shared<KrvGenInRangeList>(8, "1-3,2,10")); },
       {2, 10, 10, 2, 1, 1}},
      {"in range list of 22",
       [] { return ints(std::make_shared<KrvGenInRangeList>(16, many_Ranges())); },
       {101, 1505, 404, 1008, 1814, 1706}},
      {"not in range list",
       [] { return ints(std::make_shared<KrvGenNotInRangeList>(32, "0-10")); },
       {2258625876, 4233392646, 1874677534, 4178400352, 541030923, 2303440415}},
      {"ordered walk",
       [] { return ints(std::make_shared<krv_Gen_In_Range_Order>(8, "5-7,1-2", true)); },
       {5, 6, 7, 1, 2, 5}},
      {"next step",
       [] { return ints(std::make_shared<KrvGenNextStep>(8, 3, 0, 9, 0, true)); },
       {0, 3, 6, 9, 2, 5}},
      {"weighted",
       [] {
         auto g = std::make_shared<KrvGenWeighted>();
         g->add_Gen_Element(&a, 30);
         g->add_Gen_Element(&b, 70);
         return ints(g);
       },
       {7, 7, 9, 7, 9, 9}},
      {"repeat",
       [] {
         auto g = std::make_shared<KrvGenRepeat>();
         g->add_Gen_Element(&a, 2);
         g->add_Gen_Element(&b, 1);
         return ints(g);
       },
       {7, 7, 9, 7, 7, 9}},
      {"in range double",
       [] { return doubles(std::make_shared<KrvGenInRangeD>(5.0, 2.0)); },
       {3.5776319417636842, 4.9569905961398035, 3.309447122970596, 4.918578922515735, 2.3779057264328003,
        3.6089345356449485}},
      {"range list double",
       [] { return doubles(std::make_shared<KrvGenInRangeListD>("1-3,10-12")); },
       {10.103509255684912, 11.942654128186405, 2.7459294972941279, 11.891438563354313, 1.5038743019104004,
        10.145246047526598}},
      {"next step double",
       [] { return doubles(std::make_shared<KrvGenNextStepD>(0.0, 1.0, 0.25, 0.5, true)); },
       {0.5, 0.75, 1, 0.25, 0.5, 0.75}},
      {"sequence double",
       [] { return doubles(std::make_shared<KrvGenSeqD>("1.5,2,3.25")); },
       {1.5, 2, 3.25, 1.5, 2, 3.25}},
      {"fixed point 32-bit",
       [] { return ints(std::make_shared<KrvGenFixPoint>(4, 4, 0, 0xFFFFFFFFu)); },
       {185, 83, 64, 224, 216, 165}},
      {"fixed point double",
       [] { return doubles(std::make_shared<KrvGenFixPoint>(4, 4, 0, 0xFFFFFFFFu)); },
       {9.8125, 3.625, 0.125, 0.4375, 8.6875, 5.3125}},
  };
  for (const Pinned& row : table) {
    SCOPED_TRACE(row.kind);
    // Restarting the fixture before each row makes every row draw from the same fresh state,
    // whatever earlier rows consumed.
    TearDown();
    SetUp();
    std::function<double()> draw = row.make();
    std::vector<double> got;
    for (int i = 0; i < 6; ++i) got.push_back(draw());
    EXPECT_EQ(got, row.want);
  }
}

// The same draws, computed here from a generator of the same seed and the
// reductions each kind documents.
TEST_F(GenTest, DrawsFollowTheReductionsOnTheFrameworkGenerator) {
  // r replays the framework's stream. The generators below are read in the same order as r, so
  // each expectation must consume exactly the words its generator does, and reordering any line
  // breaks every line after it.
  KrvRandom r(1);
  KrvGenInRange in_Range(8, 300, 5);
  KrvGenInRangeList list(8, "1-3,2,10");
  KrvGenNotInRangeList not_In(32, "0-10");
  KrvGenInRangeList many(16, many_Ranges());
  KrvGenInRange almost_All(32, 1, 0xFFFFFFFFu);  // 2^32 - 1 values: modulo, never raw
  KrvGenFixPoint fix(4, 4, 0, 0xFFFFFFFFu);
  KrvGenInRangeD real(5.0, 2.0);
  KrvGenInRangeListD real_List("1-3,10-12");
  const uint32_t union_Values[] = {1, 2, 3, 10};
  for (int i = 0; i < 40; ++i) {
    SCOPED_TRACE(i);
    // 300 is clipped to the 8-bit top of 255, leaving [5, 255] with 251 values.
    EXPECT_EQ(in_Range.gen(), 5 + r.next_Word() % 251);
    // With few ranges the union {1, 2, 3, 10} is drawn value by value, one word picking the index.
    EXPECT_EQ(list.gen(), union_Values[r.next_Word() % 4]);
    // The complement of 0-10 over 32 bits is [11, 2^32 - 1], which has 2^32 - 11 values; the
    // 64-bit constant keeps that modulus from overflowing.
    EXPECT_EQ(not_In.gen(), 11 + r.next_Word() % (0x100000000ull - 11));
    // With many ranges, one word picks the entry and a second picks the offset within its k + 1
    // values: entry 15 with offset 5 gives 1505, as in the pinned row.
    uint32_t entry = r.next_Word() % 22;
    EXPECT_EQ(many.gen(), 100 * entry + r.next_Word() % (entry + 1));
    EXPECT_EQ(almost_All.gen(), 1 + r.next_Word() % 0xFFFFFFFFu);
    // gen reads the fraction first and then the integer, packing integer << 4 | fraction, which is
    // why fraction is read from r before the integer.
    uint32_t fraction = r.next_Word() % 16;
    EXPECT_EQ(fix.gen(), (r.next_Word() % 16) << 4 | fraction);
    // gen_Double reads the integer first, and the fraction bits are reversed: bit 0 weighs 1/2 and
    // bit 3 weighs 1/16, so f = 1 adds 0.5 and f = 8 adds 0.0625.
    double integer = r.next_Word() % 16;
    uint32_t f = r.next_Word() % 16;
    EXPECT_EQ(fix.gen_Double(),
              integer + (f & 1) * 0.5 + (f >> 1 & 1) * 0.25 + (f >> 2 & 1) * 0.125 + (f >> 3 & 1) * 0.0625);
    EXPECT_EQ(real.gen_Double(), 2.0 + r.next_Double() * 3.0);
    // 1-3 and 10-12 total 4 in length, and a point along that total is mapped into a range. A sum
    // of at most 3 stays in the first range; beyond it is shifted across the gap of 7, so along
    // 2.5 gives 3.5 and then 10.5.
    double along = r.next_Double() * 4.0;
    EXPECT_EQ(real_List.gen_Double(), along + 1.0 <= 3.0 ? along + 1.0 : along + 1.0 + 7.0);
  }
}

TEST_F(GenTest, WeightedDrawPicksTheMemberWhoseBoundsHoldTheInnerDraw) {
  KrvGenConst a(8, 7), b(8, 9), c(8, 11);
  KrvGenWeighted w;
  // add_Gen_Element returns the new member's index.
  EXPECT_EQ(w.add_Gen_Element(&a, 50), 0u);
  EXPECT_EQ(w.add_Gen_Element(&b, 25), 1u);
  EXPECT_EQ(w.add_Gen_Element(&c, 25), 2u);
  EXPECT_EQ(w.get_Size(), 8u);  // the first member's width
  KrvRandom r(1);
  for (int i = 0; i < 40; ++i) {
    // Each inner draw is taken modulo 10^9. a owns [0, 499999999], b owns up to 749999999 and c
    // owns the rest.
    uint32_t draw = r.next_Word() % 1000000000u;
    EXPECT_EQ(w.gen(), draw < 500000000u ? 7u : draw < 750000000u ? 9u : 11u) << i;
  }
}

TEST_F(GenTest, WeightedBoundsShareAboutTenToTheNineDraws) {
  KrvGenConst a(8, 1), b(8, 2), c(8, 3);
  KrvGenWeighted halves;
  halves.add_Gen_Element(&a, 50);
  halves.add_Gen_Element(&b, 50);
  // 50 and 50 split the 10^9 draws into two equal halves.
  EXPECT_EQ(halves.get_Bounds(0).from, 0u);
  EXPECT_EQ(halves.get_Bounds(0).to, 499999999u);
  EXPECT_EQ(halves.get_Bounds(1).from, 500000000u);
  EXPECT_EQ(halves.get_Bounds(1).to, 999999999u);
  // Percents need not sum to 100; a new member rebuilds the bounds.
  KrvGenWeighted thirds;
  thirds.add_Gen_Element(&a, 1);
  thirds.add_Gen_Element(&b, 1);
  EXPECT_EQ(thirds.get_Bounds(1).to, 999999999u);
  thirds.add_Gen_Element(&c, 1);
  // 10^9 / 3 in single precision is 333333344.
  EXPECT_EQ(thirds.get_Bounds(0).to, 333333343u);
  EXPECT_EQ(thirds.get_Bounds(1).from, 333333344u);
  EXPECT_EQ(thirds.get_Bounds(2).from, 666666688u);
  // Three slices of 333333344 sum to 1000000032, so the last bound runs past 10^9 - 1; any draw
  // below 10^9 still lands in some member.
  EXPECT_EQ(thirds.get_Bounds(2).to, 1000000031u);
  EXPECT_EQ(thirds.get_Bounds(3).from, 0xFFFFFFFFu);  // no such member
  KrvGenConstD real(2.5);
  KrvGenWeighted doubles;
  doubles.add_Gen_Element(&real, 10);
  // The weighted generator passes the double constant through: gen_Double gives 2.5 and gen gives
  // its truncation, 2.
  EXPECT_EQ(doubles.gen_Double(), 2.5);
  EXPECT_EQ(doubles.gen(), 2u);
  // clear removes every member.
  doubles.clear();
  EXPECT_EQ(doubles.get_Gen_Count(), 0u);
}

TEST_F(GenTest, InRangeBoundsAndCounts) {
  struct Case {
    uint32_t size, a, b, min, max;
    uint64_t count;
  };
  // The bounds may come in either order, and the larger one is clipped to 2^size - 1. count is max
  // - min + 1 held in 64 bits, so the full 32-bit range counts 2^32, and width 0 holds only 0.
  const Case cases[] = {
      {8, 300, 5, 5, 255, 251},
      {8, 5, 300, 5, 255, 251},
      {32, 0, 0xFFFFFFFFu, 0, 0xFFFFFFFFu, 0x100000000ull},
      {32, 0xFFFFFFFFu, 1, 1, 0xFFFFFFFFu, 0xFFFFFFFFull},
      {31, 0, 0xFFFFFFFFu, 0, 0x7FFFFFFFu, 0x80000000ull},
      {0, 0, 9, 0, 0, 1},
      {4, 7, 7, 7, 7, 1},
  };
  for (const Case& c : cases) {
    KrvGenInRange g(c.size, c.a, c.b);
    SCOPED_TRACE(std::to_string(c.size) + " " + std::to_string(c.a) + " " + std::to_string(c.b));
    EXPECT_EQ(g.get_Impl().get_Min(), c.min);
    EXPECT_EQ(g.get_Impl().get_Max(), c.max);
    EXPECT_EQ(g.get_Impl().get_Count(), c.count);
    for (int i = 0; i < 50; ++i) {
      uint32_t v = g.gen();
      EXPECT_GE(v, c.min);
      EXPECT_LE(v, c.max);
    }
  }
  EXPECT_FALSE(krv_Core().stop_Requested);
  // Each of the 350 draws above read one word, even from single-value ranges, so skipping 350
  // words lines r up with the framework; the full 32-bit range then returns the word itself.
  KrvRandom r(1);
  for (int i = 0; i < 7 * 50; ++i) r.next_Word();
  KrvGenInRange raw(32, 0xFFFFFFFFu, 0);
  EXPECT_EQ(raw.gen(), r.next_Word());
}

TEST_F(GenTest, RangeListsMergeClipAndComplement) {
  struct Case {
    const char* name;
    std::function<std::shared_ptr<KrvGenRangeListBase>()> make;
    std::vector<std::pair<uint32_t, uint32_t>> entries;
    uint64_t count;
  };
  using P = std::vector<std::pair<uint32_t, uint32_t>>;
  // Numbers may be hex, sized binary such as 4'b0110 (6) or fractional, with 7.9 read as 7, so 5,
  // 6 and 7 merge into 5-7. Touching ranges merge and clipping cuts entries to the width. At the
  // top, 0-2 and 4-0xFFFFFFEF count 3 + 0xFFFFFFEC. The walk keeps its entries unmerged, counting
  // 3 + 2 + 1.
  const Case cases[] = {
      {"in 1-3,2,10", [] { return std::make_shared<KrvGenInRangeList>(8, "1-3,2,10"); }, P{{1, 3}, {10, 10}}, 4},
      {"touching merge, any order",
       [] { return std::make_shared<KrvGenInRangeList>(8, "20-30,10-19,0x05,4'b0110,7.9"); }, P{{5, 7}, {10, 30}},
       24},
      {"reversed pair",
       [] {
         // The reversed pair {9, 3} is stored as 3-9.
         return std::make_shared<KrvGenInRangeList>(8, std::vector<KrvRange>{{9, 3}});
       },
       P{{3, 9}}, 7},
      {"in clipped to the width", [] { return std::make_shared<KrvGenInRangeList>(4, "10-20"); }, P{{10, 15}}, 6},
      {"not in 0-3,8-15", [] { return std::make_shared<KrvGenNotInRangeList>(4, "0-3,8-15"); }, P{{4, 7}}, 4},
      {"not in 0-10 over 32 bits", [] { return std::make_shared<KrvGenNotInRangeList>(32, "0-10"); },
       P{{11, 0xFFFFFFFFu}}, 0x100000000ull - 11},
      {"not in at the top", [] { return std::make_shared<KrvGenNotInRangeList>(32, "0xFFFFFFF0-0xFFFFFFFF,3"); },
       P{{0, 2}, {4, 0xFFFFFFEFu}}, 0xFFFFFFEFull},
      {"whole 32-bit range and a touching one",
       [] { return std::make_shared<KrvGenInRangeList>(32, "0-0xFFFFFFFF,5-6"); }, P{{0, 0xFFFFFFFFu}},
       0x100000000ull},
      {"not in nothing", [] { return std::make_shared<KrvGenNotInRangeList>(2, std::vector<KrvRange>{}); },
       P{{0, 3}}, 4},
      {"walk keeps order and overlaps",
       [] { return std::make_shared<krv_Gen_In_Range_Order>(8, "5-7,1-2,6", true); }, P{{5, 7}, {1, 2}, {6, 6}},
       6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::shared_ptr<KrvGenRangeListBase> g = c.make();
    EXPECT_EQ(ranges_Of(*g), c.entries);
    EXPECT_EQ(g->get_Impl().get_Count(), c.count);
    // Every draw must fall inside one of the listed entries.
    for (int i = 0; i < 200; ++i) {
      uint32_t v = g->gen();
      bool inside = false;
      for (const auto& e : c.entries) inside = inside || (v >= e.first && v <= e.second);
      EXPECT_TRUE(inside) << v;
    }
  }
  EXPECT_FALSE(krv_Core().stop_Requested);
}

TEST_F(GenTest, UnionDrawsWeighValuesFewRangesAndRangesMany) {
  KrvGenInRangeList few(8, "1-3,2,10");
  std::map<uint32_t, int> seen;
  // 2 appears both in 1-3 and alone, but after merging it is one of just four values, each taking
  // about 2000 of the 8000 draws.
  for (int i = 0; i < 8000; ++i) ++seen[few.gen()];
  EXPECT_EQ(seen.size(), 4u);
  for (const auto& v : seen) EXPECT_NEAR(v.second, 2000, 200) << v.first;
  // 22 ranges: each range equally likely, however wide.
  KrvGenInRangeList many(16, many_Ranges());
  std::map<uint32_t, int> per_Range;
  // value / 100 gives the entry index, and each entry takes about 1000 of the 22000 draws,
  // although entry 21 is 22 times wider than entry 0.
  for (int i = 0; i < 22000; ++i) ++per_Range[many.gen() / 100];
  EXPECT_EQ(per_Range.size(), 22u);
  for (const auto& v : per_Range) EXPECT_NEAR(v.second, 1000, 150) << v.first;
}

TEST_F(GenTest, SharedRangeListHoldsTheLastInputAndTakesItBack) {
  KrvGenNotInRangeList g(4, "9-8,20-30");  // 20-30 is dropped: [0, 7], [10, 15]
  // The input as given, unclipped and unordered.
  KrvFastList<KrvRange>& shared = krv_Gen_Range_List();
  // The stored 9-8 at width 4 excludes 8 and 9, giving the complement [0, 7] and [10, 15].
  ASSERT_EQ(shared.getSize(), 2);
  EXPECT_EQ(shared[0].from, 9u);
  EXPECT_EQ(shared[0].to, 8u);
  EXPECT_EQ(shared[1].from, 20u);
  // get_Ranges appends; a set-up from the shared list itself reads it before emptying it.
  KrvFastList<KrvRange>& both = g.get_Ranges();
  // The two shared items plus the two appended entries make four.
  EXPECT_EQ(both.getSize(), 4);
  KrvGenInRangeList copy(8, both);
  // Read at width 8, the four items 9-8, 20-30, 0-7 and 10-15 touch into 0-15 and leave 20-30
  // apart.
  EXPECT_EQ(ranges_Of(copy), (std::vector<std::pair<uint32_t, uint32_t>>{{0, 15}, {20, 30}}));
}

TEST_F(GenTest, OrderedWalksUpAndDownAndReset) {
  krv_Gen_In_Range_Order up(8, "5-7,1-2", true);
  // Going up visits entries in the order given, ascending within each, then wraps to the first.
  EXPECT_THAT(take(up, 11), ElementsAre(5, 6, 7, 1, 2, 5, 6, 7, 1, 2, 5));
  krv_Gen_In_Range_Order down(8, std::vector<KrvRange>{{5, 7}, {2, 1}}, false);
  // Going down visits entries last to first, descending within each; {2, 1} is stored as 1-2 and
  // yields 2 and then 1.
  EXPECT_THAT(take(down, 7), ElementsAre(2, 1, 7, 6, 5, 2, 1));
  take(up, 1);
  up.reset();
  EXPECT_THAT(take(up, 2), ElementsAre(5, 6));
  // After 5 and 6, changing direction restarts the walk at the downward start, 2, rather than
  // stepping back from 6.
  up.set_Up(false);
  EXPECT_THAT(take(up, 3), ElementsAre(2, 1, 7));
  // The walk reaches the top of a 32-bit width and wraps.
  krv_Gen_In_Range_Order top(32, "0xFFFFFFFE-0xFFFFFFFF,0", true);
  // Past 0xFFFFFFFF the walk moves to the next entry, 0, and then wraps to the first.
  EXPECT_THAT(take(top, 4), ElementsAre(0xFFFFFFFEu, 0xFFFFFFFFu, 0u, 0xFFFFFFFEu));
}

TEST_F(GenTest, EachOrderedWalkSetUpTakesItsDirection) {
  const KrvRange pairs[] = {{5, 7}, {1, 2}};
  KrvFastList<KrvRange> list;
  list.pushBack(pairs[0]);
  list.pushBack(pairs[1]);
  const std::vector<KrvRange> vec(pairs, pairs + 2);
  // Each set-up starts the walk again, down at first and then up.
  krv_Gen_In_Range_Order walk(8, "1-4", true);
  take(walk, 2);
  walk.set_Ranges(8, "5-7,1-2", false);
  EXPECT_THAT(take(walk, 3), ElementsAre(2, 1, 7));
  walk.set_Ranges(8, pairs, 2, true);
  EXPECT_THAT(take(walk, 3), ElementsAre(5, 6, 7));
  walk.set_Ranges(8, list, false);
  EXPECT_THAT(take(walk, 3), ElementsAre(2, 1, 7));
  walk.set_Ranges(8, vec, true);
  EXPECT_THAT(take(walk, 3), ElementsAre(5, 6, 7));
  // The set-ups without a direction keep the one the walk has.
  walk.set_Up(false);
  walk.set_Ranges(8, "3-4");
  // The walk is still going down, so it yields 4, then 3, and then wraps to 4.
  EXPECT_THAT(take(walk, 3), ElementsAre(4, 3, 4));
}

TEST_F(GenTest, NextStepWrapsModuloTheRange) {
  struct Case {
    const char* name;
    KrvGenNextStep gen;
    std::vector<uint32_t> want;
  };
  // The arguments are width, step, two bounds, start and direction, and sums wrap modulo the value
  // count. For example, 9 + 3 over 0..9 gives 2, and a step of 13 acts as 3. A start outside the
  // range begins at min going up or at max going down. With 0..0xFFFFFFFE, 0xF0000000 + 0x80000000
  // wraps to 0x70000001. Width 4 clips 10..40 to 10..15, so 14 + 4 gives 12.
  Case cases[] = {
      {"up", KrvGenNextStep(8, 3, 0, 9, 0, true), {0, 3, 6, 9, 2, 5, 8, 1, 4}},
      {"down from 1", KrvGenNextStep(8, 3, 9, 0, 1, false), {1, 8, 5, 2, 9, 6}},
      {"step above the count", KrvGenNextStep(8, 13, 0, 9, 0, true), {0, 3, 6, 9, 2}},
      {"start outside: min going up", KrvGenNextStep(8, 2, 4, 8, 100, true), {4, 6, 8, 5, 7, 4}},
      {"start outside: max going down", KrvGenNextStep(8, 2, 4, 8, 1, false), {8, 6, 4, 7, 5, 8}},
      {"full 32 bits", KrvGenNextStep(32, 5, 0, 0xFFFFFFFFu, 0xFFFFFFFDu, true), {0xFFFFFFFDu, 2, 7}},
      {"full 32 bits down", KrvGenNextStep(32, 5, 0, 0xFFFFFFFFu, 2, false), {2, 0xFFFFFFFDu, 0xFFFFFFF8u}},
      {"sum beyond 32 bits",
       KrvGenNextStep(32, 0x80000000u, 0, 0xFFFFFFFEu, 0xF0000000u, true),
       {0xF0000000u, 0x70000001u, 0xF0000001u}},
      {"width clips the range", KrvGenNextStep(4, 4, 10, 40, 14, true), {14, 12, 10, 14}},
  };
  // The loop takes each case by non-const reference because take advances c.gen.
  for (Case& c : cases) EXPECT_EQ(take(c.gen, static_cast<int>(c.want.size())), c.want) << c.name;
  KrvGenNextStep g(8, 3, 0, 9, 6, true);
  take(g, 3);
  g.reset();
  // reset returns to the start value 6, not to the minimum.
  EXPECT_THAT(take(g, 2), ElementsAre(6, 9));
}

TEST_F(GenTest, RepeatGivesEachMemberItsQuantityInARow) {
  KrvGenConst a(8, 0xA), b(16, 0xB);
  KrvGenRepeat g;
  EXPECT_EQ(g.add_Gen_Element(&a, 2), 0u);
  EXPECT_EQ(g.add_Gen_Element(&b, 1), 1u);
  // The width is the first member's, 8, not b's 16.
  EXPECT_EQ(g.get_Size(), 8u);
  EXPECT_EQ(g.get_Gen_Count(), 2u);
  // Each member is repeated its quantity in a row, and the pattern cycles.
  EXPECT_THAT(take(g, 7), ElementsAre(0xA, 0xA, 0xB, 0xA, 0xA, 0xB, 0xA));
  g.reset();
  EXPECT_THAT(take(g, 3), ElementsAre(0xA, 0xA, 0xB));
  // A width given to the constructor overrides the member's.
  KrvGenRepeat sized(12);
  sized.add_Gen_Element(&b, 1);
  EXPECT_EQ(sized.get_Size(), 12u);
}

TEST_F(GenTest, CopiesShareOneGenerator) {
  krv_Gen_In_Range_Order walk(8, "1-4", true);
  krv_Gen_In_Range_Order copy(walk);
  // walk and copy interleave over one shared state, so their draws run 1, 2, 3.
  EXPECT_EQ(walk.gen(), 1u);
  EXPECT_EQ(copy.gen(), 2u);
  EXPECT_EQ(walk.gen(), 3u);
  copy.set_Name("G_DATA");
  EXPECT_EQ(walk.get_Name(), "G_DATA");
  krv_Gen_In_Range_Order other(8, "7", true);
  // After assignment, other shares walk's generator and continues at 4; the walk over 7 is no
  // longer reached through it.
  other = walk;
  EXPECT_EQ(other.gen(), 4u);
  // set_Size changes only the width field.
  other.set_Size(2);
  EXPECT_EQ(walk.get_Size(), 2u);
  // The shrunk width leaves the walk's ranges alone, so after 4 it still wraps to 1.
  EXPECT_EQ(walk.gen(), 1u);
}

TEST_F(GenTest, BaseSlotsConvertGen) {
  KrvGenConst zero(8, 0), big(32, 0xFFFFFFFFu), wide(4, 300);
  EXPECT_FALSE(zero.gen_Bool());
  EXPECT_TRUE(big.gen_Bool());
  // gen_Double converts the 32-bit word exactly, and gen_Bool is true for any nonzero word.
  EXPECT_EQ(big.gen_Double(), 4294967295.0);
  EXPECT_EQ(big.gen_Int(), 0xFFFFFFFFu);
  EXPECT_EQ(wide.gen(), 300u);  // not masked to the width
  EXPECT_EQ(wide.get_Size(), 4u);
  EXPECT_EQ(wide.get_Impl().get_Type(), static_cast<uint32_t>(krv_Gen_Const));
  KrvGenInRange unset;
  // A default-constructed range is not initialised, and its gen gives 0.
  EXPECT_FALSE(unset.get_Impl().is_Initialised());
  EXPECT_EQ(unset.gen(), 0u);
}

TEST_F(GenTest, EachBadParameterIsReportedAndLeavesADefinedGenerator) {
  std::string dropped =
      "Warning ***: Range bounds are beyond the maximum value that 4 bits can hold\nrange is 20:30\n";
  struct Case {
    const char* name;
    std::function<void()> act;
    std::string want;
  };
  const Case cases[] = {
      {"width over 32",
       [] {
         KrvGenInRange g(40, 3, 1);
         // The width 40 is reported, yet the bounds 1 and 3 are still kept, giving three values.
         EXPECT_EQ(g.get_Impl().get_Count(), 3u);
         EXPECT_LE(g.gen(), 3u);
       },
       block("size of this type should be  in range : 0:32 ", 40, 2)},
      {"min above the width: held at the top",
       [] {
         KrvGenInRange g(4, 20, 30);
         // Both bounds are held at 4 bits' top, 15, after the report, so every draw is 15.
         EXPECT_THAT(take(g, 5), ElementsAre(15, 15, 15, 15, 15));
       },
       block("contradiction : min value 20 great then max value 15 ability for 4 bit", 4, 2)},
      {"next step with min above the width",
       [] {
         KrvGenNextStep g(4, 3, 20, 30, 20, true);
         EXPECT_THAT(take(g, 3), ElementsAre(15, 15, 15));
       },
       block("contradiction : min value 20 great then max value 15 ability for 4 bit", 4, 6)},
      {"not in the whole width: nothing left",
       [] {
         KrvGenNotInRangeList g(4, "0-15");
         EXPECT_EQ(g.get_Impl().get_Count(), 0u);
       },
       block("There is no range to gen ", 4, 4)},
      {"draw with nothing left",
       [] {
         KrvGenNotInRangeList g(4, "0-15");
         // The constructor reports that no range is left, and drawing reports again and gives 0,
         // hence the two blocks.
         EXPECT_EQ(g.gen(), 0u);
       },
       block("There is no range to gen ", 4, 4) + block("There is no range to gen ", 4, 4)},
      {"range beyond the width", [] { KrvGenInRangeList g(4, "20-30"); },
       dropped + block("There is no range to gen ", 4, 3)},
      {"walk with no range",
       [] {
         // As with the list above, 20-30 is dropped with the warning and then no range is left, so
         // gen gives 0.
         krv_Gen_In_Range_Order g(4, "20-30", true);
         EXPECT_EQ(g.gen(), 0u);
       },
       dropped + block("There is no range to gen ", 4, 5)},
      {"three numbers keep the first",
       [] {
         // An item of three numbers keeps only its first, 1, as a single value, and parsing goes
         // on to 7, unlike the double list, which stops at a bad item.
         KrvGenInRangeList g(8, "1-2-3,7");
         EXPECT_EQ(ranges_Of(g), (std::vector<std::pair<uint32_t, uint32_t>>{{1, 1}, {7, 7}}));
       },
       block("pair 1 2 3 isn't valid. range must be 1 number or 2 only . str init is: 1-2-3,7", 32, 0)},
      {"item with no number adds nothing",
       [] {
         // A lone dash yields an empty pair, which adds no entry.
         KrvGenInRangeList g(8, "-,4");
         EXPECT_EQ(ranges_Of(g), (std::vector<std::pair<uint32_t, uint32_t>>{{4, 4}}));
       },
       block("pair   isn't valid. range must be 1 number or 2 only . str init is: -,4", 32, 0)},
      {"not a number",
       [] {
         // An item that is not a number is dropped whole, and 4 is still read.
         KrvGenInRangeList g(8, "abc-3,4");
         EXPECT_EQ(ranges_Of(g), (std::vector<std::pair<uint32_t, uint32_t>>{{4, 4}}));
       },
       block("string abc isn't any digit foramt", 32, 0)},
      {"weighted with no member",
       [] {
         KrvGenWeighted g(8);
         EXPECT_EQ(g.gen(), 0u);
       },
       block("There is no generator in KrvGenWeighted canot gen() value", 8, 7)},
      {"weighted double with no member",
       [] {
         KrvGenWeighted g;
         EXPECT_EQ(g.gen_Double(), 0.0);
       },
       block("There is no generator in KrvGenWeighted canot gen() value", 32, 0)},
      {"weighted null member",
       [] {
         KrvGenWeighted g(8);
         // A null member is refused: the index returned is 0 and the count stays 0.
         EXPECT_EQ(g.add_Gen_Element(nullptr, 5), 0u);
         EXPECT_EQ(g.get_Gen_Count(), 0u);
       },
       block("add_Gen_Element got a null generator", 8, 7)},
      {"repeat with no member",
       [] {
         KrvGenRepeat g(16);
         EXPECT_EQ(g.gen(), 0u);
       },
       block("call gen befor adding any generator to class gen_Collection_Quantity_Elements", 16, 8)},
      {"repeat quantity 0 is refused",
       [] {
         KrvGenConst a(8, 1);
         KrvGenRepeat g;
         EXPECT_EQ(g.add_Gen_Element(&a, 0), 0u);
         EXPECT_EQ(g.get_Gen_Count(), 0u);
       },
       block("using add_Gen_Element with Quantity 0 is illegal", 8, 8)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expect_Report(c.act, c.want);
  }
}

TEST_F(GenTest, WeightedRefusesPercentsThatAreNotPositive) {
  struct Case {
    double percent;
    const char* text;
  };
  // The percents zero, negative zero, negative, NaN and infinity are each refused, with text
  // giving how the warning prints that percent.
  const Case cases[] = {{0.0, "0"}, {-0.0, "0"}, {-5.0, "-5"}, {std::nan(""), "nan"}, {HUGE_VAL, "inf"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    expect_Report(
        [&c] {
          KrvGenConst a(8, 1), b(8, 2);
          KrvGenWeighted g;
          g.add_Gen_Element(&a, 1);
          EXPECT_EQ(g.add_Gen_Element(&b, c.percent), 0u);
          EXPECT_EQ(g.get_Gen_Count(), 1u);
          // Only a remains, so every draw is 1.
          EXPECT_THAT(take(g, 5), ElementsAre(1, 1, 1, 1, 1));
        },
        std::string("Warning ***: neglect command add_Gen_Element because percent is ") + c.text + "\n", false);
  }
}

}  // namespace

namespace {

TEST_F(GenTest, BitVectorTakesOneValueOrFillsInChunksOfTheGeneratorWidth) {
  krv_Gen_In_Range_Order walk(4, "1-15", true);
  KrvBitVec v(0, 40);
  v.Generate(walk, false);
  // Without fill, the whole field takes a single draw, 1.
  EXPECT_EQ(v.GetUint64(), 1u);
  // Ten whole 4-bit chunks: values 2 to 11 from bit 0 up.
  v.Generate(walk, true);
  // Forty bits take ten 4-bit chunks, values 2 to 11, the first at bit 0, so the hex digits read 2
  // to B from the right.
  EXPECT_EQ(v.GetUint64(), 0xBA98765432ull);
  // 10 bits from a 4-bit walk: 12 and 13, then 14 cut to its low 2 bits.
  KrvBitVec odd(0, 10);
  odd.Generate(walk, true);
  EXPECT_EQ(odd.ToUint(), 0x2DCu);
  // A 40-bit chunk takes the 32-bit value zero-extended; bits 40 to 71 are
  // the last, partial chunk.
  KrvGenConst wide(32, 0xFFFFFFFFu);
  wide.set_Size(40);
  KrvBitVec full(0, 72);
  full.Generate(wide, true);
  // The first 40-bit chunk holds 0xFFFFFFFF with bits 32 to 39 zero, and the second starts at bit
  // 40. Word 1 therefore has its low 8 bits clear, and word 2 holds bits 64 to 71.
  EXPECT_EQ(full.GetUint(0), 0xFFFFFFFFu);
  EXPECT_EQ(full.GetUint(1), 0xFFFFFF00u);
  EXPECT_EQ(full.GetUint(2), 0xFFu);
  KrvGenConst none(0, 5);
  KrvBitVec whole(0, 12);
  whole.Generate(none, true);
  // A width-0 generator fills the whole 12-bit field with one value, 5.
  EXPECT_EQ(whole.ToUint(), 5u);
}

// A generator that notes the width of each chunk it is handed.
class ChunkProbe : public KrvGen {
 public:
  uint32_t gen() override { return 0x1A5; }
  // Records each chunk's width and writes 0x1A5, which the chunk cuts to its own width: 8 bits
  // keep 0xA5.
  void gen_Into(KrvBitVec& chunk) override {
    widths.push_back(chunk.GetSize());
    chunk = 0x1A5u;
  }
  std::vector<uint32_t> widths;
};

// A draw costs what it fills: however wide the generator says it is, the
// chunk it is handed is no wider than the bits it fills.
TEST_F(GenTest, AWideGeneratorIsHandedOnlyTheBitsItFills) {
  struct Case {
    uint32_t declared;
    uint32_t field;
    bool fill;
    std::vector<uint32_t> handed;
    uint64_t value;
  };
  // However large the declared width, the chunk handed over is no wider than the field, or than
  // what is left of it. Width 40 filling 64 bits hands 40 and then 24, with the second value
  // shifted to bit 40.
  const Case cases[] = {
      {1u << 30, 8, true, {8}, 0xA5},
      {1u << 30, 8, false, {8}, 0xA5},
      {0xFFFFFFFFu, 8, true, {8}, 0xA5},
      {0xFFFFFFFFu, 8, false, {8}, 0xA5},
      {0xFFFFFFFFu, 40, false, {40}, 0x1A5},
      // A whole chunk of 40 bits, then the 24 bits left.
      {40, 64, true, {40, 24}, 0x1A5ull | 0x1A5ull << 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.declared) + " into " + std::to_string(c.field) + (c.fill ? " fill" : ""));
    ChunkProbe probe;
    // set_Size sets only the declared width, and gen_Into keeps writing the same value.
    probe.set_Size(c.declared);
    KrvBitVec field(0, c.field);
    field.Generate(probe, c.fill);
    EXPECT_EQ(probe.widths, c.handed);
    EXPECT_EQ(field.GetUint64(), c.value);
  }
}

}  // namespace
