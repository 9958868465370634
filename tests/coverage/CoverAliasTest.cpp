// GetCoverage into the caller's own KrvCoverCrossAuto: the caller's handle
// becomes a second handle of the stored cover. Either handle may go first
// without stopping the other's counts; a started handle is refused.
#include <gmock/gmock.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "EntryTestSupport.h"
#include "KrvCoreGlobals.h"
#include "KrvCoverCrossAuto.h"
#include "krv_Cover.h"

using testing::HasSubstr;

namespace {

KrvFastList<uint32_t> pt(std::initializer_list<uint32_t> values) {
  KrvFastList<uint32_t> out;
  for (uint32_t v : values) out.pushBack(v);
  return out;
}

std::string refusal_Block(const std::string& own_Name, const std::string& other_Name) {
  const std::string message = "the cover is started already, it can't become a handle of cover " + other_Name;
  return "Error ***: at krv_Cover object\nthe error is " + message + "\ncover name is " + own_Name +
         "\nStop simulation\n";
}

class CoverAliasTest : public EntryTest {
 protected:
  // A design with a clock and two 2-bit registers; COV crosses the
  // registers at each rising clock edge.
  void SetUp() override {
    KrvSimTest::SetUp();
    sim().addModule("tb", "tb", "tb.v", 1);
    sim().addReg("tb.clk", 1);
    sim().addReg("tb.r0", 2);
    sim().addReg("tb.r1", 2);
    sim().setValue("tb.clk", uint64_t(0));
    write_File("cover.txt",
               "START:\nEXT_ENUM_LIST: \"at_Posedge,at_Negedge,at_Change,at_Value,at_Not_Value\"\n"
               "SIG: S_CLOCK tb. clk\nSIG_ARR: REGS tb.r 0 1 \"\"\n"
               "KRV_EVENT: EV S_CLOCK at_Posedge\nKRV_COVERAGE: COV REGS EV\n");
  }
  // Starts the simulation; the bench reads the entries, then runs after
  // (where covers made by hand start, as a bench starts them).
  void begin(const std::function<void()>& after = nullptr) {
    krv_Test_Bench = [this, after](int, char**) {
      read_Clean = Read_Ext_File("cover.txt");
      if (after) after();
    };
    sim().start();
    ASSERT_TRUE(read_Clean);
    stored = GetCoverage("COV");
    ASSERT_NE(stored, nullptr);
  }
  // Sets the registers and gives one rising edge (and the falling one after it).
  void cycle(uint64_t r0, uint64_t r1) {
    sim().setValue("tb.r0", r0);
    sim().setValue("tb.r1", r1);
    sim().clock("tb.clk", 5, 2);
  }
  static uint32_t hits(KrvCoverCross& cover) { return cover.get_Impl()->get_Hits(); }

  bool read_Clean = false;
  KrvCoverCrossAuto* stored = nullptr;
};

TEST_F(CoverAliasTest, TheAliasSeesTheStoredCoversHitsAndItsEndLeavesTheCoverCounting) {
  begin();
  cycle(1, 2);
  {
    KrvCoverCrossAuto alias;
    ASSERT_TRUE(GetCoverage(alias, "COV"));
    EXPECT_TRUE(alias.is_Started());
    EXPECT_EQ(alias.get_Impl(), stored->get_Impl());
    EXPECT_EQ(alias.exp_Name(), "COV");
    EXPECT_EQ(alias.get_Items(), 2u);
    EXPECT_EQ(alias.max_Exp_Value(1), 3u);
    // Counts from before the alias existed, and after: one sample per edge,
    // not one per handle.
    cycle(3, 0);
    EXPECT_EQ(alias.is_Covered(pt({1, 2})), 1u);
    EXPECT_EQ(alias.is_Covered(pt({3, 0})), 1u);
    EXPECT_EQ(hits(alias), 2u);
    EXPECT_EQ(alias.cover_Percent(), stored->cover_Percent());
    // A count through the alias is a count of the stored cover.
    alias.advance_Entry_Count(pt({0, 0}), 4);
    EXPECT_EQ(stored->is_Covered(pt({0, 0})), 4u);
  }
  cycle(2, 2);
  cycle(2, 2);
  EXPECT_EQ(stored->is_Covered(pt({2, 2})), 2u);
  EXPECT_EQ(hits(*stored), 8u);
  EXPECT_FALSE(krv_Core().stop_Requested);
}

TEST_F(CoverAliasTest, AnAliasKeepsCountingWhenTheHandleItCameFromIsGone) {
  // A cover made by hand, so that its first handle can be deleted here.
  auto first = std::make_unique<KrvCoverCrossAuto>();
  begin([&first] {
    first->add_Item("tb.r0", "r0");
    first->start("MINE", GetEvent("EV"));
  });
  KrvCoverCrossAuto alias;
  ASSERT_TRUE(alias.assign_From(*first));
  cycle(1, 0);
  first.reset();
  cycle(2, 0);
  cycle(2, 0);
  EXPECT_EQ(alias.is_Covered(pt({1})), 1u);
  EXPECT_EQ(alias.is_Covered(pt({2})), 2u);
  EXPECT_EQ(hits(alias), 3u);
  EXPECT_EQ(alias.get_Item_Name(0), "r0");
  EXPECT_EQ(krv_Cover::find("MINE"), alias.get_Impl());
  EXPECT_FALSE(krv_Core().stop_Requested);
}

TEST_F(CoverAliasTest, AnAliasOutlivesTheRunThatOwnedTheStoredCover) {
  begin();
  auto alias = std::make_unique<KrvCoverCrossAuto>();
  ASSERT_TRUE(GetCoverage(*alias, "COV"));
  cycle(1, 1);
  // The end of the run frees the registry's handle first; the alias goes
  // after it, in the next run.
  TearDown();
  SetUp();
  begin();
  alias.reset();
  cycle(3, 3);
  EXPECT_EQ(stored->is_Covered(pt({3, 3})), 1u);
  EXPECT_EQ(hits(*stored), 1u);
}

TEST_F(CoverAliasTest, AStartedOutHandleIsRefusedAndKeepsItsOwnCover) {
  struct Case {
    const char* what;
    std::string own_Name;  // in the error block
    void (*make)(KrvCoverCrossAuto&);
    uint32_t own_Hits;  // after one more edge
  };
  const Case cases[] = {
      {"started", "MINE",
       [](KrvCoverCrossAuto& c) {
         c.add_Item("tb.r0", "r0");
         c.start("MINE", GetEvent("EV"));
       },
       1},
      {"already an alias", "COV", [](KrvCoverCrossAuto& c) { ASSERT_TRUE(GetCoverage(c, "COV")); }, 1},
      // Initialised through the cross cover's own init, without items and
      // without a sampling trigger.
      {"initialised by init", "",
       [](KrvCoverCrossAuto& c) {
         KrvFastList<KrvRange> items;
         items.pushBack(KrvRange{0, 3});
         c.KrvCoverCross::init("MINE", KrvEvent(), items, false);
       },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    KrvCoverCrossAuto mine;
    begin([&mine, &c] { c.make(mine); });
    krv_Cover* own = mine.get_Impl();
    ASSERT_TRUE(own->is_Initialised());
    ASSERT_FALSE(krv_Core().stop_Requested);
    set_Mark();
    EXPECT_FALSE(GetCoverage(mine, "COV"));
    EXPECT_EQ(log_Since_Mark(), refusal_Block(c.own_Name, "COV") + stop_Path_Text());
    EXPECT_TRUE(krv_Core().stop_Requested);
    EXPECT_EQ(mine.get_Impl(), own);
    // Both covers still sample, each its own bins.
    cycle(1, 2);
    EXPECT_EQ(own->get_Hits(), c.own_Hits);
    EXPECT_EQ(hits(*stored), 1u);
  }
}

TEST_F(CoverAliasTest, AMissPrintsTheMissLineAndLeavesTheHandleFree) {
  KrvCoverCrossAuto out;
  bool found = true;
  bool indexed = true;
  begin([&] {
    set_Mark();
    found = GetCoverage(out, "NONE");
    indexed = GetCoverage(out, "COV", 9);  // the exact key only
    EXPECT_EQ(log_Since_Mark(),
              "***ERROR: Get Coverage: Value NONE Was not found, on time0\n"
              "***ERROR: Get Coverage: Value COV Was not found, on time0\n");
    EXPECT_FALSE(out.is_Started());
    // Still a handle of its own: it starts its own cover.
    out.add_Item("tb.r1", "r1");
    out.start("OWN", GetEvent("EV"));
  });
  EXPECT_FALSE(found);
  EXPECT_FALSE(indexed);
  EXPECT_FALSE(krv_Core().stop_Requested);
  cycle(0, 3);
  EXPECT_EQ(out.is_Covered(pt({3})), 1u);
  EXPECT_NE(out.get_Impl(), stored->get_Impl());
  EXPECT_FALSE(krv_Core().stop_Requested);
}

}  // namespace
