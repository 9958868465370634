// Functional coverage: single and cross covers sampled on events of the
// double, their bins, queries and reports, the database across runs, the
// field-name map, automatic cross covers, and packet fields steered to the
// values hit least.
#include <gmock/gmock.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FieldMapper.h"
#include "KrvBasePacketGenerator.h"
#include "KrvConfig.h"
#include "KrvCoreGlobals.h"
#include "KrvCoverCross.h"
#include "KrvCoverCrossAuto.h"
#include "KrvCoverCrossPoint.h"
#include "KrvCoverDb.h"
#include "KrvCoverGlobals.h"
#include "KrvCoverSingle.h"
#include "KrvPacket.h"
#include "KrvSig.h"
#include "KrvTestSim.h"
#include "krv_Cover.h"
#include "krv_Cover_Cross.h"

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::HasSubstr;
using testing::Not;

namespace {

// The answer each query gives when there is nothing to return: the cover is not initialised, an
// argument is out of range, or no bin matches. Cross queries return a point filled with this
// value.
constexpr uint32_t none = 0xFFFFFFFFu;

// Builds a cross point from a brace list, item 0 first, so a test can write pt({1, 2}).
KrvFastList<uint32_t> pt(std::initializer_list<uint32_t> values) {
  KrvFastList<uint32_t> out;
  for (uint32_t v : values) out.pushBack(v);
  return out;
}

// Builds the item ranges that a cross cover or query takes. Each KrvRange is {from, to}, and the
// tests also pass reversed pairs such as {2, 0}.
KrvFastList<KrvRange> rg(std::initializer_list<KrvRange> ranges) {
  KrvFastList<KrvRange> out;
  for (const KrvRange& r : ranges) out.pushBack(r);
  return out;
}

// Copies a framework list into a std::vector so that gmock matchers and EXPECT_EQ can compare it.
std::vector<uint32_t> vec(const KrvFastList<uint32_t>& list) {
  std::vector<uint32_t> out;
  for (int i = 0; i < list.getSize(); ++i) out.push_back(list[i]);
  return out;
}

// Turns a single cover's range list into (from, to) pairs, keeping the order in which the cover
// returned them.
std::vector<std::pair<uint32_t, uint32_t>> runs(const KrvFastList<KrvRange>& list) {
  std::vector<std::pair<uint32_t, uint32_t>> out;
  for (int i = 0; i < list.getSize(); ++i) out.emplace_back(list[i].from, list[i].to);
  return out;
}

using Point = std::vector<uint32_t>;
// The cross form of runs: each range becomes the pair of its first and last point, both as
// vectors.
std::vector<std::pair<Point, Point>> runs(const KrvFastList<KrvCoverCrossRange>& list) {
  std::vector<std::pair<Point, Point>> out;
  for (int i = 0; i < list.getSize(); ++i) out.emplace_back(vec(list[i].first), vec(list[i].last));
  return out;
}

// A single cover of a value the test sets (or of a signal).
class ValueCover : public KrvCoverSingle {
 public:
  // Samples the bound signal when there is one, otherwise the value the test set. On each sample
  // the cover counts whatever this returns.
  uint32_t exp() override { return sig ? sig->GetUint() : value; }
  KrvSig* sig = nullptr;
  uint32_t value = 0;
};

// A cross cover of the signals given, or of a point the test sets.
class PointCover : public KrvCoverCross {
 public:
  // With no signals, the test's fixed point is returned by reference. Otherwise exp_List is
  // cleared and refilled with one value per signal in order, so the point's size follows sigs.
  KrvFastList<uint32_t>& exp() override {
    if (sigs.empty()) return point;
    exp_List.clear();
    for (KrvSig* s : sigs) exp_List.pushBack(s->GetUint());
    return exp_List;
  }
  std::vector<KrvSig*> sigs;
  KrvFastList<uint32_t> point;
};

// A value source for automatic cross covers. Its span is given at construction, and the test sets
// its current value between clock cycles.
class Source : public KrvCoverSource {
 public:
  Source(uint32_t from, uint32_t to) : KrvCoverSource(from, to) {}
  uint32_t get_Value() override { return value; }
  uint32_t value = 0;
};

// Rebuilds the exact report text the framework writes. A warning has the same layout but lacks the
// closing stop line. time is the simulation time as text, and "0" for calls made outside any
// clock.
std::string block(const std::string& cls, const std::string& name, const std::string& method,
                  const std::string& message, const std::string& time = "0", bool is_Error = true) {
  std::string text = std::string(is_Error ? "Error" : "Warning") + " ***: at " + cls + " object: \n" +
                     std::string(34, '-') + "\n\nThe " + (is_Error ? "error" : "warning") + " is :\n" + message +
                     "\n\nerror occure at method " + method + "\n" + cls + " parameters:\nname: " + name +
                     "\ntime is " + time + "\n";
  return is_Error ? text + "stop simulation\n" : text;
}

// The message that every cover method reports when it is called before a successful init.
const std::string not_Init = "cover isn't init yet, please init it befor call it";

// Each test gets a fresh simulator holding a 1-bit clock, the 4-bit tb.a and the 2-bit tb.b, so
// tb.a spans 0..15 and tb.b spans 0..3.
class CoverTest : public KrvSimTest {
 protected:
  void SetUp() override {
    KrvSimTest::SetUp();
    add_Design();
  }
  void add_Design() {
    sim().addReg("tb.clk", 1);
    sim().addReg("tb.a", 4);
    sim().addReg("tb.b", 2);
  }
  // The next run in the same directory: a fresh framework and design.
  void next_Run() {
    // The framework state is reset before the simulator. Then the module, its parameter and the
    // $krv task call are registered again, before the design, so the next start runs a fresh
    // bench; only the saved coverage database carries counts over.
    krv_Core_Reset();
    sim().reset();
    sim().addModule("krv", "krv", "krv.v", 2);
    sim().addStringParam("krv.from_File_Name", "");
    krv_Task = sim().addTaskCall("$krv", "krv");
    add_Design();
  }
  // One clock period with these values: a rising edge, then a falling one.
  void cycle(uint32_t a, uint32_t b = 0) {
    // The values are set before the clock toggles, so a rising-edge sample in this cycle sees the
    // new a and b.
    sim().setValue("tb.a", uint64_t(a));
    sim().setValue("tb.b", uint64_t(b));
    sim().clock("tb.clk", 5, 2);
  }
  // Set once any report requests a stop. The tests read it to tell errors, which stop, from
  // warnings and notes, which do not.
  static bool stopped() { return krv_Core().stop_Requested; }
  KrvCoverDb* db() { return KrvCoverDb::get_Instance(); }

  std::unique_ptr<KrvSig> clk, a, b;
  // Every test that calls this does so inside krv_Test_Bench, that is, after the simulator has
  // started.
  void bind() {
    clk = std::make_unique<KrvSig>("tb.clk");
    a = std::make_unique<KrvSig>("tb.a");
    b = std::make_unique<KrvSig>("tb.b");
  }
};

// ---- sampling ----

// Stops and resumes a cover's sampling at given falling edges of the clock.
class Pacer : public KrvBase {
 public:
  // n counts falling edges from 1. A cover stopped at stop_At misses every rising-edge sample
  // until the falling edge numbered resume_At.
  void run() {
    for (int n = 1;; ++n) {
      wait(*clk, at_Negedge);
      if (n == stop_At) cov->stop_Sample();
      if (n == resume_At) cov->resume_Sample();
    }
  }
  KrvSig* clk = nullptr;
  KrvCoverSingle* cov = nullptr;
  int stop_At = 0, resume_At = 0;
};

// Trace: rising edges of cycles 1..3 give counts 0,2,1,0. Cycle 4 samples 3, and its falling edge
// stops sampling. Cycles 5 and 6 rise while stopped, and the 6th falling edge resumes. Cycles 7
// and 8 add 0 and 3, giving 1,2,1,2 and 6 hits.
TEST_F(CoverTest, SingleCoverCountsTheSignalAtEachRisingEdge) {
  ValueCover cov;
  Pacer pacer;
  krv_Test_Bench = [&](int, char**) {
    bind();
    cov.sig = a.get();
    // Before init, and whenever there are no hits, efficiency is this fixed answer, and asking for
    // it writes no report.
    EXPECT_EQ(cov.cover_Efficiency(), 4294967296.0);
    // The bounds are given as 3, 0, yet the cover spans 0..3, as min_Exp_Value and max_Exp_Value
    // show below.
    cov.init("a_cov", KrvEvent(*clk, at_Posedge), 3, 0, false);
    pacer.clk = clk.get();
    pacer.cov = &cov;
    pacer.stop_At = 4;
    pacer.resume_At = 6;
    pacer.StartThread(&pacer, &Pacer::run, "pacer");
  };
  sim().start();
  EXPECT_EQ(cov.cover_Efficiency(), 4294967296.0);
  for (uint32_t v : {1, 1, 2}) cycle(v);
  EXPECT_EQ(cov.min_Exp_Value(), 0u);
  EXPECT_EQ(cov.max_Exp_Value(), 3u);
  EXPECT_EQ(cov.get_Impl()->get_Bins(), 4u);
  EXPECT_EQ(cov.get_Impl()->get_Hits(), 3u);
  EXPECT_THAT((std::vector<uint32_t>{cov.is_Covered(0), cov.is_Covered(1), cov.is_Covered(2), cov.is_Covered(3)}),
              ElementsAre(0, 2, 1, 0));
  // Percent is covered bins over all bins, so 2 of 4 is 50. Efficiency is covered bins over hits,
  // so 2 of 3 gives 200/3.
  EXPECT_DOUBLE_EQ(cov.cover_Percent(), 50.0);
  EXPECT_DOUBLE_EQ(cov.cover_Efficiency(), 200.0 / 3);
  EXPECT_EQ(cov.exp_Name(), "a_cov");

  // Stopped at the 4th falling edge, resumed at the 6th.
  for (uint32_t v : {3, 3, 3}) cycle(v);
  EXPECT_EQ(cov.is_Covered(3), 1u);
  for (uint32_t v : {0, 3}) cycle(v);
  EXPECT_THAT((std::vector<uint32_t>{cov.is_Covered(0), cov.is_Covered(1), cov.is_Covered(2), cov.is_Covered(3)}),
              ElementsAre(1, 2, 1, 2));
  EXPECT_EQ(cov.get_Impl()->get_Hits(), 6u);
  EXPECT_DOUBLE_EQ(cov.cover_Percent(), 100.0);
  EXPECT_FALSE(stopped());
  EXPECT_THAT(log(), Not(HasSubstr("Error")));
}

TEST_F(CoverTest, CrossCoverCountsPointsAtEveryChangeAndReportsAValueOutsideItsItem) {
  PointCover cov;
  krv_Test_Bench = [&](int, char**) {
    bind();
    cov.sigs = {a.get(), b.get()};
    // The event is the clk signal itself rather than one of its edges, so every change of clk
    // samples: two samples per cycle.
    cov.init("ab", *clk, rg({{0, 3}, {2, 0}}), false);
  };
  sim().start();
  cycle(1, 2);  // sampled on the rise and on the fall
  cycle(3, 0);
  // Bins are the product of the item sizes: 0..3 gives 4 and the reversed 2..0 gives 3, so 12. Two
  // points are hit, so percent is 2 of 12.
  EXPECT_EQ(cov.get_Impl()->get_Bins(), 12u);
  EXPECT_EQ(cov.get_Item_Count(), 2u);
  EXPECT_EQ(cov.is_Covered(pt({1, 2})), 2u);
  EXPECT_EQ(cov.is_Covered(pt({3, 0})), 2u);
  EXPECT_EQ(cov.is_Covered(pt({0, 0})), 0u);
  EXPECT_DOUBLE_EQ(cov.cover_Percent(), 200.0 / 12);
  EXPECT_FALSE(stopped());

  EXPECT_EQ(count_Calls("tf_dostop"), 0);
  // b = 3 lies outside item 1's span 0..2. Each of the two samples writes a report, calls
  // tf_dostop and counts nothing, so hits stay at 4.
  cycle(2, 3);  // both samples are reported, each stops at the end of its step
  EXPECT_EQ(count_Calls("tf_dostop"), 2);
  EXPECT_THAT(log(), HasSubstr(block("KrvCoverCross", "ab", "eval_Exp",
                                     "value 3 is out of range for index 1 valid range is 0 : 2", "25")));
  EXPECT_EQ(cov.get_Impl()->get_Hits(), 4u);
}

// The cases run in this order because the stop flag is never cleared between them: ignore and
// warning must leave it false before the error case sets it.
TEST_F(CoverTest, OutOfRangeActionsReportByTheirBlockAndNeverCount) {
  sim().start();
  struct Case {
    uint32_t action;
    bool warns, stops;
  } cases[] = {{cover_Ignore, false, false}, {cover_Warning, true, false}, {cover_Error, true, true}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    ValueCover single;
    PointCover cross;
    const std::string s_Name = "s" + std::to_string(n), c_Name = "c" + std::to_string(n++);
    single.init(s_Name, KrvEvent(), 0, 3, false);
    cross.init(c_Name, KrvEvent(), rg({{0, 1}, {0, 1}}), false);
    // cover_Error is the default action, so the error case sets nothing.
    if (c.action != cover_Error) {
      single.at_Out_Of_Range_Exp_Value(c.action);
      cross.at_Out_Of_Range_Exp_Value(c.action);
    }
    single.value = 9;
    cross.point = pt({1, 5});
    single.get_Impl()->eval_Exp();
    cross.get_Impl()->eval_Exp();
    const std::string s_Block =
        block("KrvCoverSingle", s_Name, "eval_Exp", "value 9 is out of range 0:3", "0", c.action == cover_Error);
    const std::string c_Block =
        block("KrvCoverCross", c_Name, "eval_Exp", "value 5 is out of range for index 1 valid range is 0 : 1", "0",
              c.action == cover_Error);
    EXPECT_EQ(log().find(s_Block) != std::string::npos, c.warns);
    EXPECT_EQ(log().find(c_Block) != std::string::npos, c.warns);
    EXPECT_EQ(stopped(), c.stops);
    // An out-of-range value counts nothing whatever the action, and the cover still counts
    // in-range values afterwards.
    EXPECT_EQ(single.get_Impl()->get_Hits() + cross.get_Impl()->get_Hits(), 0u);
    single.value = 2;
    single.get_Impl()->eval_Exp();
    EXPECT_EQ(single.is_Covered(2), 1u);
  }
  // Not an action: refused, the action stays; a point of the wrong size is an error whatever the action.
  ValueCover s;
  PointCover x;
  s.init("s_bad", KrvEvent(), 0, 3, false);
  x.init("x_bad", KrvEvent(), rg({{0, 1}, {0, 1}}), false);
  // 7 is none of the three actions, so it is refused with a report and the action stays
  // cover_Error.
  s.at_Out_Of_Range_Exp_Value(7);
  EXPECT_EQ(s.get_Impl()->get_Action(), uint32_t(cover_Error));
  EXPECT_THAT(log(), HasSubstr(block("KrvCoverSingle", "s_bad", "at_Out_Of_Range_Exp_Value",
                                     "out of range action 7 isn't cover_Error (0), cover_Warning (1) or "
                                     "cover_Ignore (2)")));
  x.at_Out_Of_Range_Exp_Value(cover_Ignore);
  // A one-value point for a two-item cover is an error even when the action is cover_Ignore.
  x.point = pt({1});
  x.get_Impl()->eval_Exp();
  EXPECT_THAT(log(), HasSubstr(block("KrvCoverCross", "x_bad", "eval_Exp",
                                     "element size isn't equal to cross item init size")));
}

// ---- queries ----

TEST_F(CoverTest, SingleCoverQueriesOnAPinnedCase) {
  sim().start();
  ValueCover cov;
  cov.init("q", KrvEvent(), 10, 13, false);
  // Only 11 is hit, so over 10..13 the hit run is 11 alone and the unhit runs are 10 and 12..13.
  cov.advance_Entry_Count(11, 1);
  struct First {
    bool not_Hit;
    uint32_t from;
    bool forward;
    uint32_t value;
  } firsts[] = {{true, 10, true, 10},   {false, 10, true, 11}, {true, 11, true, 12},    {false, 12, true, none},
                {false, 13, false, 11}, {true, 11, false, 10}, {false, 10, false, none}};
  // The search starts at from itself and walks in the chosen direction to the first bin that is
  // hit, or not hit, as asked. From 11 forward for an unhit bin it passes 11 and gives 12. From 12
  // forward for a hit bin it finds none.
  for (const First& f : firsts)
    EXPECT_EQ(cov.get_First_Value_That(f.not_Hit, f.from, f.forward), f.value)
        << f.not_Hit << " " << f.from << " " << f.forward;
  using R = std::pair<uint32_t, uint32_t>;
  struct Run {
    bool not_Hit;
    uint32_t from;
    bool forward;
    R first;
    std::vector<R> list;
  } cases[] = {
      {true, 12, true, {12, 13}, {{12, 13}}},           {true, 13, false, {12, 13}, {{12, 13}, {10, 10}}},
      {true, 10, true, {10, 10}, {{10, 10}, {12, 13}}}, {true, 11, false, {10, 10}, {{10, 10}}},
      {false, 10, true, {11, 11}, {{11, 11}}},          {false, 12, true, {none, none}, {}},
  };
  // Ranges are runs of adjacent matching bins at or beyond from. Backward, the list runs nearest
  // first, so from 13 it gives 12..13 then 10..10. From 11 backward it skips the hit 11 and gives
  // only 10..10.
  for (const Run& c : cases) {
    SCOPED_TRACE(std::to_string(c.not_Hit) + " " + std::to_string(c.from) + " " + std::to_string(c.forward));
    KrvRange r = cov.get_First_Range_That(c.not_Hit, c.from, c.forward);
    EXPECT_EQ(R(r.from, r.to), c.first);
    EXPECT_EQ(runs(cov.get_Range_List_That(c.not_Hit, c.from, c.forward)), c.list);
  }
  // Random choices come only from the unhit bins 10, 12 and 13.
  for (int i = 0; i < 20; ++i) EXPECT_THAT(cov.get_Rand_Not_Covered(), testing::AnyOf(10u, 12u, 13u));
  EXPECT_FALSE(stopped());

  // Arguments outside the range: an error, the "none" answer, nothing counted.
  struct Bad {
    const char* method;
    std::function<void()> call;
    uint32_t value;
  } bad[] = {
      {"is_Covered", [&] { EXPECT_EQ(cov.is_Covered(14), 0u); }, 14},
      {"advance_Entry_Count", [&] { cov.advance_Entry_Count(9, 3); }, 9},
      {"get_First_Value_That", [&] { EXPECT_EQ(cov.get_First_Value_That(true, 14, true), none); }, 14},
      {"get_First_Range_That", [&] { EXPECT_EQ(cov.get_First_Range_That(true, 9, true).from, none); }, 9},
      {"get_Range_List_That", [&] { EXPECT_EQ(cov.get_Range_List_That(true, 9, true).getSize(), 0); }, 9},
  };
  // Each out-of-range argument reports under the method's own name and leaves hits at 1.
  for (const Bad& c : bad) {
    SCOPED_TRACE(c.method);
    c.call();
    EXPECT_THAT(log(), HasSubstr(block("KrvCoverSingle", "q", c.method,
                                       "value " + std::to_string(c.value) + " is out of range 10:13")));
  }
  EXPECT_EQ(cov.get_Impl()->get_Hits(), 1u);

  // With every bin hit, no unhit bin is left to choose.
  for (uint32_t v : {10, 12, 13}) cov.advance_Entry_Count(v, 1);
  EXPECT_EQ(cov.get_Rand_Not_Covered(), none);
}

TEST_F(CoverTest, CrossCoverQueriesOnAPinnedCase) {
  sim().start();
  PointCover cov;
  // Items [1, 2] and [0, 2]: bins 0..5, item 0 fastest; hit (2,0) bin 1, (1,1) bin 2, (2,1) bin 3.
  cov.init("x", KrvEvent(), rg({{2, 1}, {0, 2}}), false);
  for (auto p : {pt({2, 0}), pt({1, 1}), pt({2, 1})}) cov.advance_Entry_Count(p, 1);
  struct First {
    bool not_Hit;
    Point from;
    bool forward;
    Point result;
  } firsts[] = {{true, {1, 0}, true, {1, 0}},  {false, {1, 0}, true, {2, 0}},
                {true, {1, 1}, true, {1, 2}},  {false, {2, 2}, false, {2, 1}},
                {true, {2, 1}, false, {1, 0}}, {false, {1, 2}, true, {none, none}}};
  // Traces use bin = (v0 - 1) + 2 * v1. From (1,1), bin 2, forward for unhit: bins 2 and 3 are
  // hit, giving bin 4, (1,2). From (2,1), bin 3, backward for unhit: bins 2 and 1 are hit, giving
  // bin 0, (1,0).
  for (const First& f : firsts) {
    KrvFastList<uint32_t> from;
    for (uint32_t v : f.from) from.pushBack(v);
    EXPECT_EQ(vec(cov.get_First_Value_That(f.not_Hit, from, f.forward)), f.result);
  }
  // The returned reference points to storage the cover reuses. The second call below rewrites r,
  // which then holds bins 4..5.
  KrvCoverCrossRange& r = cov.get_First_Range_That(false, pt({1, 0}), true);
  EXPECT_EQ(vec(r.first), (Point{2, 0}));
  EXPECT_EQ(vec(r.last), (Point{2, 1}));
  cov.get_First_Range_That(true, pt({2, 2}), false);
  EXPECT_EQ(vec(r.first), (Point{1, 2}));
  EXPECT_EQ(vec(r.last), (Point{2, 2}));
  using PR = std::pair<Point, Point>;
  // The unhit runs are bin 0 and bins 4..5. Going backward from (2,2), the nearer run comes first.
  EXPECT_EQ(runs(cov.get_Range_List_That(true, pt({1, 0}), true)),
            (std::vector<PR>{{{1, 0}, {1, 0}}, {{1, 2}, {2, 2}}}));
  EXPECT_EQ(runs(cov.get_Range_List_That(true, pt({2, 2}), false)),
            (std::vector<PR>{{{1, 2}, {2, 2}}, {{1, 0}, {1, 0}}}));
  EXPECT_EQ(cov.is_Covered(pt({2, 1})), 1u);
  EXPECT_EQ(cov.min_Exp_Value(1), 0u);
  EXPECT_EQ(cov.max_Exp_Value(0), 2u);
  // Random choices come only from the unhit bins 0, 4 and 5.
  for (int i = 0; i < 20; ++i)
    EXPECT_THAT(vec(cov.get_Rand_Not_Covered()), testing::AnyOf(Point{1, 0}, Point{1, 2}, Point{2, 2}));
  EXPECT_FALSE(stopped());

  struct Bad {
    const char* method;
    std::function<void()> call;
    std::string message;
  } bad[] = {
      {"max_Exp_Value", [&] { EXPECT_EQ(cov.max_Exp_Value(2), 0u); }, "index 2  is out of range 0:1"},
      {"is_Covered", [&] { EXPECT_EQ(cov.is_Covered(pt({1})), 0u); },
       "element size isn't equal to cross item init size"},
      {"get_First_Value_That",
       [&] {
         EXPECT_EQ(vec(cov.get_First_Value_That(true, pt({0, 0}), true)), (Point{none, none}));
       },
       "value 0 is out of range for index 0 valid range is 1 : 2"},
      {"advance_Entry_Count",
       [&] {
         cov.advance_Entry_Count(pt({1, 3}), 1);
       },
       "value 3 is out of range for index 1 valid range is 0 : 2"},
  };
  // Each refused call reports under the given method name and leaves hits at 3.
  for (const Bad& c : bad) {
    SCOPED_TRACE(c.method);
    c.call();
    EXPECT_THAT(log(), HasSubstr(block("KrvCoverCross", "x", c.method, c.message)));
  }
  EXPECT_EQ(cov.get_Impl()->get_Hits(), 3u);
}

TEST_F(CoverTest, QueryInstancesFollowTheCoverHitByHit) {
  sim().start();
  PointCover cov;
  cov.init("x", KrvEvent(), rg({{1, 2}, {0, 2}}), false);
  for (auto p : {pt({2, 0}), pt({1, 1}), pt({2, 1})}) cov.advance_Entry_Count(p, 1);
  // A query covers the box of points inside its item ranges, with reversed bounds normalised. col
  // is therefore item 0 fixed at 2, with item 1 over 0..2.
  KrvCoverQuery full = cov.get_Query_Inst(rg({{1, 2}, {0, 2}}));
  KrvCoverQuery col = cov.get_Query_Inst(rg({{2, 2}, {2, 0}}));
  ASSERT_TRUE(full.is_Valid() && col.is_Valid());
  // Asking again for the same box, written the other way round, returns the same query object.
  EXPECT_EQ(cov.get_Query_Inst(rg({{2, 2}, {0, 2}})).get_Impl(), col.get_Impl());
  EXPECT_EQ(full.get_Covered(), cov.get_Impl()->get_Covered());
  EXPECT_EQ(full.get_Hits(), 3u);
  EXPECT_EQ(col.get_Covered(), 2u);
  // col holds (2,0), (2,1) and (2,2). Two of three covered is 66.67, and the fraction is dropped
  // to give 66. Efficiency is 2 covered over 2 hits.
  EXPECT_DOUBLE_EQ(col.cover_Percent(), 66.0);  // whole percent
  EXPECT_DOUBLE_EQ(col.cover_Efficiency(), 100.0);
  EXPECT_EQ(vec(col.get_First_Value_That(true, true)), (Point{2, 2}));
  EXPECT_EQ(vec(col.get_First_Value_That(false, false)), (Point{2, 1}));
  for (int i = 0; i < 10; ++i) {
    EXPECT_THAT(vec(col.get_Rand_Covered()), testing::AnyOf(Point{2, 0}, Point{2, 1}));
    EXPECT_EQ(vec(col.get_Rand_Not_Covered()), (Point{2, 2}));
  }
  // The query follows later hits. (2,2) gets 4, so col has 3 covered over 1+1+4 = 6 hits, giving
  // 50. The hit at (1,0) lies outside col and changes only full.
  cov.advance_Entry_Count(pt({2, 2}), 4);
  cov.advance_Entry_Count(pt({1, 0}), 1);
  EXPECT_EQ(col.get_Covered(), 3u);
  EXPECT_EQ(col.get_Hits(), 6u);
  EXPECT_DOUBLE_EQ(col.cover_Percent(), 100.0);
  EXPECT_DOUBLE_EQ(col.cover_Efficiency(), 50.0);
  EXPECT_EQ(vec(col.get_Rand_Not_Covered()), (Point{none, none}));
  EXPECT_EQ(full.get_Covered(), cov.get_Impl()->get_Covered());
  EXPECT_EQ(full.get_Hits(), cov.get_Impl()->get_Hits());
  EXPECT_FALSE(stopped());

  // A query over more bins than its bin list keeps answers the same way.
  PointCover big;
  big.init("big", KrvEvent(), rg({{0, 99}, {0, 99}}), false);
  // A 100 by 100 box, 10000 points, with nothing hit yet.
  KrvCoverQuery all = big.get_Query_Inst(rg({{0, 99}, {0, 99}}));
  EXPECT_EQ(vec(all.get_First_Value_That(false, true)), (Point{none, none}));
  big.advance_Entry_Count(pt({5, 7}), 2);
  EXPECT_EQ(vec(all.get_First_Value_That(false, true)), (Point{5, 7}));
  EXPECT_EQ(vec(all.get_Rand_Covered()), (Point{5, 7}));
  EXPECT_EQ(vec(all.get_First_Value_That(true, false)), (Point{99, 99}));
  EXPECT_EQ(all.get_Hits(), 2u);

  // Refused requests give a handle whose answers are empty.
  struct Bad {
    KrvFastList<KrvRange> ranges;
    std::string message;
  } bad[] = {
      {rg({{1, 2}}), "get_Query_Inst Error ***:  list size 1isn't equal to cross coverage element size 2"},
      {rg({{0, 1}, {0, 2}}), "get_Query_Inst Error ***: partial range 0:1 is out of range 1:2"},
  };
  // Each refused request writes a report and returns an invalid handle, which answers with an
  // empty point and the no-hit efficiency.
  for (const Bad& c : bad) {
    KrvCoverQuery q = cov.get_Query_Inst(c.ranges);
    EXPECT_FALSE(q.is_Valid());
    EXPECT_EQ(q.get_Rand_Not_Covered().getSize(), 0);
    EXPECT_EQ(q.cover_Efficiency(), 4294967296.0);
    EXPECT_THAT(log(), HasSubstr("The error is :\n" + c.message + "\n"));
  }
}

TEST_F(CoverTest, LeastHitChoicesStayOnTheBinsHitLeast) {
  sim().start();
  ValueCover cov;
  cov.init("lh", KrvEvent(), 0, 3, false);
  std::set<uint32_t> seen;
  // With nothing hit the level is 0 and every bin is a candidate, so 40 draws are expected to
  // reach all four.
  for (int i = 0; i < 40; ++i) seen.insert(cov.get_Least_Hit_Value());
  EXPECT_EQ(seen, (std::set<uint32_t>{0, 1, 2, 3}));  // nothing hit: every bin is at level 0
  EXPECT_EQ(cov.get_Impl()->get_Level(), 0u);

  // Counts 2,1,1,3: the level is the lowest count, 1, and only bins 1 and 2 sit at it.
  for (auto [v, n] : {std::pair{0u, 2u}, {1u, 1u}, {2u, 1u}, {3u, 3u}}) cov.advance_Entry_Count(v, n);
  seen.clear();
  for (int i = 0; i < 60; ++i) seen.insert(cov.get_Least_Hit_Value());
  EXPECT_EQ(seen, (std::set<uint32_t>{1, 2}));
  EXPECT_EQ(cov.get_Impl()->get_Level(), 1u);
  // Counts become 2,2,2,3: the level rises to 2, and bins 0, 1 and 2 are candidates.
  cov.advance_Entry_Count(1, 1);
  cov.advance_Entry_Count(2, 1);
  seen.clear();
  for (int i = 0; i < 60; ++i) seen.insert(cov.get_Least_Hit_Value());
  EXPECT_EQ(seen, (std::set<uint32_t>{0, 1, 2}));
  EXPECT_EQ(cov.get_Impl()->get_Level(), 2u);

  // Counters far above the level: the choice is still the least-hit bin, at once.
  ValueCover high;
  high.init("high", KrvEvent(), 5, 7, false);
  // 50000 is the lowest of the three counts, so the choice is bin 6 and the level equals that
  // count.
  for (auto [v, n] : {std::pair{5u, 60000u}, {6u, 50000u}, {7u, 50001u}}) high.advance_Entry_Count(v, n);
  EXPECT_EQ(high.get_Least_Hit_Value(), 6u);
  EXPECT_EQ(high.get_Impl()->get_Level(), 50000u);

  PointCover cross;
  cross.init("lhx", KrvEvent(), rg({{0, 1}, {4, 5}}), false);
  for (auto p : {pt({0, 4}), pt({1, 4}), pt({1, 5})}) cross.advance_Entry_Count(p, 1);
  // (0,5) is the only point without hits, so every draw must return it.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(vec(cross.get_Least_Hit_Point()), (Point{0, 5}));
  EXPECT_FALSE(stopped());
}

TEST_F(CoverTest, CountersStopAtTheirLargestValue) {
  sim().start();
  ValueCover cov;
  cov.init("sat", KrvEvent(), 0, 1, false);
  // Counters are 16 bits wide: the 70000 and the further 1 stop at 65535, while hits keep the true
  // total of 70001.
  cov.advance_Entry_Count(1, 70000);
  cov.advance_Entry_Count(1, 1);
  EXPECT_EQ(cov.is_Covered(1), 65535u);
  EXPECT_EQ(cov.get_Impl()->get_Hits(), 70001u);
  EXPECT_EQ(cov.get_Impl()->get_Covered(), 1u);
  EXPECT_EQ(cov.get_First_Value_That(false, 0, true), 1u);
}

// The note of a cover whose bin's counter reached 65535.
std::string stop_Note(const std::string& cover, const std::string& bin, bool in_Sum = false) {
  return "Note: cover " + cover + ": the count of " + bin + " has reached 65535" +
         (in_Sum ? ", as this run's hits were added to the coverage database," : "") +
         " and stops there: a bin counts no higher, and its hits beyond 65535 are not counted\n"
         "cover_Percent and cover_Efficiency of the cover are unaffected; other bins of this cover that reach "
         "65535 are not noted again in this run\n";
}

// A counter that reaches 65535 is said once per cover, naming its value or
// point, as a note: no error is counted and nothing stops.
TEST_F(CoverTest, ACounterThatStopsIsNotedOncePerCoverAndTheRunStillPasses) {
  sim().start();
  ValueCover single;
  single.init("sat", KrvEvent(), 10, 13, false);
  PointCover cross;
  cross.init("sat_x", KrvEvent(), rg({{0, 3}, {5, 6}}), false);
  testing::internal::CaptureStdout();
  // 65534 is one short of the limit, so nothing is printed.
  single.advance_Entry_Count(11, 65534);
  const std::string short_Of_It = testing::internal::GetCapturedStdout();
  testing::internal::CaptureStdout();
  single.advance_Entry_Count(11, 1);      // reaches 65535
  single.advance_Entry_Count(11, 1);      // stays there
  single.advance_Entry_Count(12, 70000);  // another bin of the same cover
  cross.advance_Entry_Count(pt({2, 6}), 1);
  // 1 plus this count stops at 65535 instead of wrapping. It is sat_x's first counter to stop, so
  // it gets its own note.
  cross.advance_Entry_Count(pt({2, 6}), 0xFFFFFFFFu);  // a count so large it would wrap
  const std::string console = testing::internal::GetCapturedStdout();
  EXPECT_EQ(short_Of_It, "");
  // Exactly two notes: bin 12 reaching 65535 is not noted, because sat was already noted once.
  EXPECT_EQ(without_Prefix(console), stop_Note("sat", "value 11") + stop_Note("sat_x", "point (2, 6)"));
  EXPECT_THAT(log(), HasSubstr(stop_Note("sat", "value 11")));
  EXPECT_EQ(KrvConfig::get_Error_Count(), 0u);
  EXPECT_FALSE(stopped());
  EXPECT_EQ(single.is_Covered(11), 65535u);
  EXPECT_EQ(single.is_Covered(12), 65535u);
  EXPECT_EQ(cross.is_Covered(pt({2, 6})), 65535u);
  // Hits are 65534 + 1 + 1 + 70000 = 65536 + 70000. Two of four bins are hit, giving 50.
  EXPECT_EQ(single.get_Impl()->get_Hits(), 65536u + 70000u);
  EXPECT_DOUBLE_EQ(single.cover_Percent(), 50.0);
}

// ---- misuse ----

TEST_F(CoverTest, ACoverUsedBeforeInitReportsAndAnswersNone) {
  sim().start();
  ValueCover s;
  PointCover x;
  struct Case {
    const char* cls;
    const char* method;
    std::function<void()> call;
  } cases[] = {
      {"KrvCoverSingle", "cover_Percent", [&] { EXPECT_EQ(s.cover_Percent(), 0.0); }},
      {"KrvCoverSingle", "exp_Name", [&] { EXPECT_EQ(s.exp_Name(), ""); }},
      {"KrvCoverSingle", "is_Covered", [&] { EXPECT_EQ(s.is_Covered(0), 0u); }},
      {"KrvCoverSingle", "advance_Entry_Count", [&] { s.advance_Entry_Count(0, 1); }},
      {"KrvCoverSingle", "get_First_Value_That", [&] { EXPECT_EQ(s.get_First_Value_That(true, 0, true), none); }},
      {"KrvCoverSingle", "get_Range_List_That",
       [&] { EXPECT_EQ(s.get_Range_List_That(true, 0, true).getSize(), 0); }},
      {"KrvCoverSingle", "", [&] { EXPECT_EQ(s.get_Least_Hit_Value(), none); }},
      {"KrvCoverSingle", "", [&] { EXPECT_EQ(s.get_Rand_Not_Covered(), none); }},
      {"KrvCoverSingle", "", [&] { s.map_Field_Vals("a,b", "f"); }},
      {"KrvCoverSingle", "eval_Exp", [&] { s.get_Impl()->eval_Exp(); }},
      {"KrvCoverCross", "is_Covered", [&] { EXPECT_EQ(x.is_Covered(pt({0})), 0u); }},
      {"KrvCoverCross", "min_Exp_Value", [&] { EXPECT_EQ(x.min_Exp_Value(0), 0u); }},
      {"KrvCoverCross", "", [&] { EXPECT_EQ(x.get_Least_Hit_Point().getSize(), 0); }},
      {"KrvCoverCross", "",
       [&] {
         EXPECT_FALSE(x.get_Query_Inst(rg({{0, 0}})).is_Valid());
       }},
  };
  // Each call is checked only against the log text it adds. An empty method name means that
  // report's method line is not checked.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    const size_t before = log().size();
    c.call();
    const std::string added = log().substr(before);
    EXPECT_THAT(added, HasSubstr(std::string("Error ***: at ") + c.cls + " object: "));
    EXPECT_THAT(added, HasSubstr("The error is :\n" + not_Init + "\n"));
    if (*c.method) {
      EXPECT_THAT(added, HasSubstr(std::string("error occure at method ") + c.method + "\n"));
    }
  }
  EXPECT_EQ(s.cover_Efficiency(), 4294967296.0);  // no hits: no report needed
  EXPECT_TRUE(stopped());
}

TEST_F(CoverTest, BadInitsAreRefusedAndLeaveTheCoverUninitialised) {
  sim().start();
  ValueCover first;
  first.init("dup", KrvEvent(), 0, 3, false);
  first.advance_Entry_Count(2, 1);
  // The counter pointer and record offset are compared after the refused inits below, to show that
  // neither moved.
  uint16_t* before = first.get_Impl()->counters();
  const uint32_t record = first.get_Impl()->get_Entry()->record_Offset;
  std::vector<std::unique_ptr<ValueCover>> singles;
  std::vector<std::unique_ptr<PointCover>> crosses;
  // Covers are kept in vectors so that each stays alive to the end of the test and its impl
  // pointer stays valid.
  auto single = [&](const char* name, uint32_t lo, uint32_t hi) {
    singles.push_back(std::make_unique<ValueCover>());
    singles.back()->init(name, KrvEvent(), lo, hi, false);
    return singles.back()->get_Impl();
  };
  auto cross = [&](const char* name, const KrvFastList<KrvRange>& items) {
    crosses.push_back(std::make_unique<PointCover>());
    crosses.back()->init(name, KrvEvent(), items, false);
    return crosses.back()->get_Impl();
  };
  struct Case {
    const char* what;
    std::function<krv_Cover*()> init;
    std::string cls, name, message;
  } cases[] = {
      {"name in use, another shape", [&] { return single("dup", 0, 7); }, "KrvCoverSingle", "dup",
       "cover name dup exists all ready can't create another one of this name"},
      {"2^32 values", [&] { return single("wide", 0, 0xFFFFFFFF); }, "KrvCoverSingle", "wide",
       "number of bins 4294967296 is more than a cover can count (4294967295)"},
      {"product past 32 bits",
       [&] {
         // 65536 × 65537 = 4295032832 bins, which is past what 32 bits can count.
         return cross("prod", rg({{0, 0xFFFF}, {0, 0x10000}}));
       },
       "KrvCoverCross", "prod", "number of bins 4295032832 is more than a cover can count (4294967295)"},
      {"more than the pool holds",
       [&] {
         // 65536 × 32768 bins fit in 32 bits but not in the database's room for records.
         return cross("huge", rg({{0, 0xFFFF}, {0, 0x7FFF}}));
       },
       "KrvCoverCross", "huge",
       "the coverage database has no room for the record of this cover, it counts nothing"},
      {"no items", [&] { return cross("empty", KrvFastList<KrvRange>()); }, "KrvCoverCross", "empty",
       "list parameter of cover is of size 0"},
  };
  // Each refused init leaves its cover uninitialised, and find never returns it. For dup, find
  // keeps returning the first cover.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    krv_Cover* impl = c.init();
    EXPECT_THAT(log(), HasSubstr(block(c.cls, c.name, "init", c.message)));
    EXPECT_FALSE(impl->is_Initialised());
    EXPECT_NE(krv_Cover::find(c.name), impl);
  }
  EXPECT_TRUE(stopped());
  // The first cover keeps its record and its counts.
  EXPECT_EQ(first.get_Impl()->get_Entry()->record_Offset, record);
  // The counters still sit at the same address, so the refused dup init did not move or reallocate
  // them.
  EXPECT_EQ(first.get_Impl()->counters(), before);
  EXPECT_EQ(first.is_Covered(2), 1u);
  EXPECT_EQ(krv_Cover::find("dup"), first.get_Impl());
  // A second init of a working cover would count every sample twice.
  first.init("other", KrvEvent(), 0, 1, false);
  EXPECT_THAT(log(), HasSubstr("cover is init already, it can't be init again as other"));
  EXPECT_EQ(first.exp_Name(), "dup");
}

// ---- the database across runs ----

TEST_F(CoverTest, ASecondRunContinuesTheCountsAndLoadFalseClearsThem) {
  // Each call is one whole run: sample values on rising edges, read the counts, finish, check the
  // saved record, then prepare the next run. counts holds bins 0..3, then covered, then hits.
  auto run = [&](bool load, const std::vector<uint32_t>& values) {
    ValueCover cov;
    krv_Test_Bench = [&](int, char**) {
      bind();
      cov.sig = a.get();
      cov.init("a_cov", KrvEvent(*clk, at_Posedge), 0, 3, load);
    };
    sim().start();
    for (uint32_t v : values) cycle(v);
    std::vector<uint32_t> counts;
    for (uint32_t v = 0; v < 4; ++v) counts.push_back(cov.is_Covered(v));
    counts.push_back(cov.get_Impl()->get_Covered());
    counts.push_back(cov.get_Impl()->get_Hits());
    sim().finish();  // saves the counts into the record, closes the database
    KrvCoverDbEntry* e = db()->find_Entry("a_cov");
    EXPECT_EQ(db()->get_Field(e, KrvCoverDb::field_Covered), counts[4]);
    EXPECT_EQ(db()->get_Field(e, KrvCoverDb::field_Hits), counts[5]);
    // field_Loaded records the load flag that init was given.
    EXPECT_EQ(db()->get_Field(e, KrvCoverDb::field_Loaded), load ? 1u : 0u);
    EXPECT_TRUE(cov.get_Impl()->is_Loaded());  // read back after the save
    EXPECT_FALSE(stopped());
    next_Run();
    return counts;
  };
  EXPECT_THAT(run(false, {1, 1, 2}), ElementsAre(0, 2, 1, 0, 2, 3));
  // load=true continues from the record: 0,2,1,0 plus the samples 3 and 1 gives 0,3,1,1, with 3
  // covered and 5 hits.
  EXPECT_THAT(run(true, {3, 1}), ElementsAre(0, 3, 1, 1, 3, 5));
  EXPECT_THAT(run(true, {}), ElementsAre(0, 3, 1, 1, 3, 5));
  // load=false drops the saved counts and starts from zero, so only the single sample of 0 is
  // counted.
  EXPECT_THAT(run(false, {0}), ElementsAre(1, 0, 0, 0, 1, 1));
}

TEST_F(CoverTest, ARecordOfAnotherShapeIsReplacedAndTheOthersKeepTheirCounts) {
  {
    ValueCover keep, change;
    keep.init("keep", KrvEvent(), 0, 1, false);
    change.init("change", KrvEvent(), 0, 3, false);
    keep.advance_Entry_Count(1, 2);
    change.advance_Entry_Count(3, 1);
  }
  krv_Cover_Checkpoint();  // the handles are gone, the covers' counts are saved all the same
  next_Run();
  ValueCover change, keep;
  // Same name, but range 0..7 instead of 0..3: the old record is replaced and its counts dropped.
  // keep's shape matches, so its counts load.
  change.init("change", KrvEvent(), 0, 7, true);
  keep.init("keep", KrvEvent(), 0, 1, true);
  EXPECT_EQ(change.get_Impl()->get_Hits(), 0u);
  EXPECT_EQ(change.is_Covered(3), 0u);
  EXPECT_EQ(keep.is_Covered(1), 2u);
  EXPECT_EQ(keep.get_Impl()->get_Hits(), 2u);
  EXPECT_FALSE(stopped());
}

TEST_F(CoverTest, ACoverWhoseHandleGoesStopsSamplingAndKeepsItsCounts) {
  auto cov = std::make_unique<ValueCover>();
  krv_Cover* impl = cov->get_Impl();
  krv_Test_Bench = [&](int, char**) {
    bind();
    cov->sig = a.get();
    cov->init("gone", KrvEvent(*clk, at_Posedge), 0, 3, false);
  };
  sim().start();
  cycle(2);
  cycle(2);
  // The handle is destroyed after two samples of 2. The later cycles of 1 are not sampled, yet the
  // implementation stays registered and its counts are saved at finish.
  cov.reset();
  cycle(1);
  cycle(1);
  EXPECT_EQ(krv_Cover::find("gone"), impl);
  EXPECT_EQ(impl->get_Hits(), 2u);
  sim().finish();
  KrvCoverDbEntry* e = db()->find_Entry("gone");
  EXPECT_EQ(db()->get_Field(e, KrvCoverDb::field_Hits), 2u);
  EXPECT_EQ(db()->get_Counters(e)[2], 2u);
  EXPECT_EQ(db()->get_Counters(e)[1], 0u);
  EXPECT_FALSE(stopped());
}

// ---- names of values ----

TEST_F(CoverTest, MapFieldValsNamesTheValuesInTheFieldMap) {
  sim().start();
  ValueCover s;
  PointCover x;
  s.init("op", KrvEvent(), 10, 13, false);
  x.init("pair", KrvEvent(), rg({{0, 1}, {4, 6}}), false);
  FieldMapper map;
  const std::string single_Warning =
      "KrvCoverSingle::map_Field_Vals():  Warning: the size of the value map isn't equal to the range size!!";
  const std::string cross_Warning =
      "KrvCoverCross::map_Field_Vals():  Warning: the size of the value map isn't equal to the range size!!";

  s.map_Field_Vals("zero,one,,two", "opcode", &map);  // empty pieces dropped: three names for four values
  EXPECT_THAT(log(), HasSubstr(single_Warning + "\n"));
  // A single cover keeps its names under field index 0.
  EXPECT_EQ(map.get_Field_Name("op", 0), "opcode");
  EXPECT_EQ(map.get_Value_Name("op", 0, 10), "zero");
  EXPECT_EQ(map.get_Value_Name("op", 0, 12), "two");
  EXPECT_EQ(map.get_Value_Name("op", 0, 13), "");

  KrvFastList<std::string> names;
  for (const char* n : {"lo", "mid", "hi"}) names.pushBack(n);
  const size_t before = log().size();
  // Three names for item 1's span 4..6 match its size, so no warning is written. Names are given
  // per item index.
  x.map_Field_Vals(1, names, "level", &map);
  // An empty field name leaves that item's field name empty, while its value names are still
  // stored.
  x.map_Field_Vals(0, "no,yes", "", &map);
  EXPECT_THAT(log().substr(before), Not(HasSubstr("Warning")));
  EXPECT_EQ(map.get_Field_Name("pair", 1), "level");
  EXPECT_EQ(map.get_Value_Name("pair", 1, 4), "lo");
  EXPECT_EQ(map.get_Value_Name("pair", 1, 6), "hi");
  EXPECT_EQ(map.get_Value_Name("pair", 0, 1), "yes");
  EXPECT_EQ(map.get_Field_Name("pair", 0), "");
  x.map_Field_Vals(1, "a", "", &map);
  EXPECT_THAT(log(), HasSubstr(cross_Warning + "\n"));
  // Index 2 is past the cover's two items, so the call is ignored and only a warning is written.
  x.map_Field_Vals(2, "a,b", "third", &map);
  EXPECT_THAT(log(),
              HasSubstr("KrvCoverCross::MapFieldVals():  Warning: \"field_Ind\" is overflow, ignoring!!\n"));
  EXPECT_EQ(map.get_Field_Name("pair", 2), "");
  EXPECT_FALSE(stopped());

  // Value names given before init go into the cover's database record.
  ValueCover named;
  KrvFieldValNames list;
  list.field_Index = 0;
  for (const char* n : {"idle", "busy"}) list.value_Names.pushBack(n);
  // Names given before init are written into the cover's database record when init creates it.
  named.add_Val_Names(list);
  named.init("named", KrvEvent(), 0, 1, false);
  KrvFastList<std::string> stored;
  db()->read_Value_Names(db()->find_Entry("named"), stored);
  ASSERT_EQ(stored.getSize(), 2);
  EXPECT_EQ(stored[1], "busy");

  // Without a map: the framework's own, written at the end of the run.
  s.map_Field_Vals("a,b,c,d", "kind");
  sim().finish();
  // The map file has one "@cover" line, one "$index field" line, then one "value name" line per
  // value.
  EXPECT_EQ(read_File("krv_Cover_Work/field_map"), "@op\n$0 kind\n10 a\n11 b\n12 c\n13 d\n");
}

// ---- automatic cross covers ----

TEST_F(CoverTest, CrossAutoSamplesRegistersAndSources) {
  KrvCoverCrossAuto cov;
  // Reversed bounds: this source spans 5..6.
  Source src(6, 5);
  krv_Test_Bench = [&](int, char**) {
    bind();
    cov.add_Item("tb.a", "a");
    cov.add_Item("tb.b", "b");
    cov.add_Item(&src, "mode");
    cov.start("auto", KrvEvent(*clk, at_Posedge), false);
  };
  sim().start();
  ASSERT_TRUE(cov.is_Started());
  EXPECT_EQ(cov.get_Items(), 3u);
  EXPECT_EQ(cov.get_Item_Name(2), "mode");
  // Item spans come from the signal widths, 4-bit tb.a 0..15 and 2-bit tb.b 0..3, plus the
  // source's 5..6, giving 16 × 4 × 2 bins.
  EXPECT_EQ(cov.get_Impl()->get_Bins(), 16u * 4 * 2);
  EXPECT_EQ(cov.min_Exp_Value(2), 5u);
  EXPECT_EQ(cov.max_Exp_Value(0), 15u);
  EXPECT_TRUE(cov.get_Impl()->is_Loaded());  // always continues from the database
  src.value = 5;
  // The source value is set before the cycle so that the rising-edge sample reads it with a and b.
  cycle(9, 3);
  src.value = 6;
  cycle(15, 0);
  cycle(15, 0);
  EXPECT_EQ(cov.is_Covered(pt({9, 3, 5})), 1u);
  EXPECT_EQ(cov.is_Covered(pt({15, 0, 6})), 2u);
  EXPECT_EQ(cov.get_Impl()->get_Hits(), 3u);
  EXPECT_FALSE(stopped());

  // Items added after start are refused with a report and a stop, and the item count stays 3.
  Source late(0, 1);
  cov.add_Item(&late, "late");
  cov.add_Item("tb.a", "late_sig");
  EXPECT_EQ(cov.get_Items(), 3u);
  const std::string report =
      "Error ***: at krv_Cover object\nthe error is Adding Item after start is  Forbidden\ncover name is "
      "auto\nStop simulation\n";
  EXPECT_THAT(log(), HasSubstr(report + "stop simulation from Quorbel"));
  EXPECT_TRUE(stopped());
  // Sampling goes on with the three items: (1,1,6) counts, bringing hits to 4.
  cycle(1, 1);  // the point still has three items
  EXPECT_EQ(cov.get_Impl()->get_Hits(), 4u);
}

TEST_F(CoverTest, CrossAutoWithoutItemsOrOverAWideSignalIsRefused) {
  sim().addReg("tb.wide", 32);
  sim().start();
  KrvCoverCrossAuto empty, wide;
  KrvSig clk_Sig("tb.clk");
  // Starting without items reports like a cross init given an empty list.
  empty.start("none", KrvEvent(clk_Sig, at_Posedge));
  EXPECT_THAT(log(), HasSubstr(block("KrvCoverCross", "none", "init", "list parameter of cover is of size 0")));
  wide.add_Item("tb.wide", "w");
  wide.start("wide", KrvEvent(clk_Sig, at_Posedge));
  EXPECT_THAT(log(), HasSubstr("number of bins 4294967296 is more than a cover can count"));
  EXPECT_FALSE(wide.get_Impl()->is_Initialised());
  sim().clock("tb.clk", 5, 2);  // neither samples
}

// ---- packet fields from coverage ----

class FlatPacket : public KrvPacket {
 public:
  // Each width becomes one field of this packet, in order.
  explicit FlatPacket(const std::vector<uint32_t>& widths) : parts(widths.size()) {
    for (size_t i = 0; i < widths.size(); ++i) parts[i].set_Field(this, widths[i]);
  }
  KrvField& part(size_t i) { return parts[i]; }

 private:
  std::vector<KrvField> parts;
};

class FlatGen : public KrvBasePacketGenerator {
 public:
  // The generator's field setup is built from shape, and f(i) hands out shape's fields to the
  // SetBy calls.
  explicit FlatGen(const std::vector<uint32_t>& w) : widths(w), shape(w) { CreateInfos(shape); }
  // A packet is created only when the pool is empty, and only one at a time.
  void refill_Pool() override {
    if (GetPoolSize() > 0) return;
    made.push_back(std::make_unique<FlatPacket>(widths));
    AddPackets(made.back().get(), 1);
  }
  KrvField& f(size_t i) { return shape.part(i); }
  // The fields' values of a new packet, which goes back to the pool.
  std::vector<uint32_t> gen() {
    // The packet is read and then released, so a later gen can draw it from the pool again.
    KrvPacket* p = GenPacket();
    std::vector<uint32_t> out;
    for (size_t i = 0; i < widths.size(); ++i) out.push_back((*p)[static_cast<uint32_t>(i)].ToUint());
    p->Release();
    return out;
  }

  std::vector<uint32_t> widths;
  FlatPacket shape;
  std::vector<std::unique_ptr<FlatPacket>> made;
};

TEST_F(CoverTest, PacketFieldsTakeTheValuesHitLeastUntilEveryBinIsHit) {
  sim().start();
  ValueCover single;
  PointCover cross, pair;
  // The 4-bit field drives s over 2..9, the 8-bit field drives c's item 0 over 0..3, and the 2-
  // and 3-bit fields drive p's items 0..2 and 5..7 through one shared point.
  single.init("s", KrvEvent(), 2, 9, false);
  cross.init("c", KrvEvent(), rg({{0, 3}, {0, 1}}), false);
  pair.init("p", KrvEvent(), rg({{0, 2}, {5, 7}}), false);
  KrvCoverCrossPoint point(&pair);
  FlatGen g({4, 8, 2, 3});
  g.SetByCover(g.f(0), &single, "op");
  g.SetByCrossCover(g.f(1), &cross, "c0");
  g.SetByCrossCoverItem(g.f(2), &point, 0, "p0");
  g.SetByCrossCoverItem(g.f(3), &point, 1, "p1");
  EXPECT_EQ(g.GetFieldName(g.f(3)), "p1");
  // Each packet's values are counted as the design would see them.
  for (int n = 0; n < 9; ++n) {
    std::vector<uint32_t> v = g.gen();
    single.advance_Entry_Count(v[0], 1);
    pair.advance_Entry_Count(pt({v[2], v[3]}), 1);
    // Field 1 drives only item 0 of c, and this loop counts it with both item-1 values, so each
    // value of item 0 completes two bins.
    for (uint32_t item1 = 0; item1 < 2; ++item1) cross.advance_Entry_Count(pt({v[1], item1}), 1);
  }
  EXPECT_DOUBLE_EQ(single.cover_Percent(), 100.0);  // 8 bins in 9 packets
  EXPECT_DOUBLE_EQ(pair.cover_Percent(), 100.0);    // 9 bins in 9 packets
  EXPECT_DOUBLE_EQ(cross.cover_Percent(), 100.0);
  EXPECT_EQ(pair.get_Impl()->get_Hits(), 9u);
  EXPECT_FALSE(stopped());

  // The least-hit value is the only one left.
  ValueCover last;
  last.init("last", KrvEvent(), 0, 3, false);
  for (uint32_t v : {0, 1, 3}) last.advance_Entry_Count(v, 1);
  // Field 0 is moved onto a new cover. With 0, 1 and 3 hit, 2 is the only least-hit value, so
  // every packet gets it.
  g.SetByCover(g.f(0), &last, "op");
  for (int n = 0; n < 3; ++n) EXPECT_EQ(g.gen()[0], 2u);
}

// The item-0 field refreshes the shared point even when it carries no bits.
TEST_F(CoverTest, EmptyItemZeroFieldStillRefreshesTheCrossPoint) {
  sim().start();
  PointCover pair;
  pair.init("p", KrvEvent(), rg({{0, 2}, {5, 7}}), false);
  KrvCoverCrossPoint point(&pair);
  // Field 0 is 0 bits wide, so the packet carries nothing for item 0, yet point.values[0] still
  // takes a fresh value for each packet.
  FlatGen g({0, 3});
  g.SetByCrossCoverItem(g.f(0), &point, 0, "p0");
  g.SetByCrossCoverItem(g.f(1), &point, 1, "p1");
  for (int n = 0; n < 9; ++n) {
    std::vector<uint32_t> v = g.gen();
    ASSERT_EQ(point.values.getSize(), 2u);
    EXPECT_EQ(v[1], point.values[1]);
    // Counts the point's item 0 together with the packet's item 1. Reaching 100% in 9 packets
    // needs every one of the 9 points exactly once.
    pair.advance_Entry_Count(pt({point.values[0], v[1]}), 1);
  }
  EXPECT_DOUBLE_EQ(pair.cover_Percent(), 100.0);  // a new point for every packet
  EXPECT_FALSE(stopped());
}

TEST_F(CoverTest, CoverageKindsWithoutTheirCoverAreReported) {
  sim().start();
  FlatGen g({4, 4, 4});
  // Null covers leave the fields at 0 and write reports. orphan is built without a cross cover.
  g.SetByCover(g.f(0), nullptr, "s");
  g.SetByCrossCover(g.f(1), nullptr, "c");
  KrvCoverCrossPoint orphan;
  g.SetByCrossCoverItem(g.f(2), &orphan, 0, "p");
  EXPECT_THAT(g.gen(), ElementsAre(0, 0, 0));
  for (const char* what : {"field s has no cover", "field c has no cross cover"})
    EXPECT_THAT(log(), HasSubstr("Error ***: from KrvPacketGenerator object\nThe error is " + std::string(what)));
  EXPECT_THAT(log(), HasSubstr("KrvCoverCrossPoint has no cross cover, item 0 gives 0"));
  EXPECT_TRUE(stopped());
}

}  // namespace
