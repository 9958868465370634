// Every public form of single, cross and automatic cross covers, their query
// instances and the field-name map, called with the argument types a bench
// uses and, for what only reads, through const references. A missing form or
// a wrong argument or const-ness fails this file's build.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FieldMapper.h"
#include "KrvCoverCross.h"
#include "KrvCoverCrossAuto.h"
#include "KrvCoverDefs.h"
#include "KrvCoverQuery.h"
#include "KrvCoverSingle.h"
#include "KrvEvent.h"
#include "KrvFieldValNames.h"
#include "KrvSig.h"
#include "KrvTestSim.h"

namespace {

// Builds a list holding the given values in order, so a cross point such as {0, 1} can be written
// inline.
KrvFastList<uint32_t> pt(std::initializer_list<uint32_t> values) {
  KrvFastList<uint32_t> out;
  for (uint32_t v : values) out.pushBack(v);
  return out;
}

// Copies the list element by element into a vector, so two points can be compared with the
// vector's operator!=.
std::vector<uint32_t> vec_Of(const KrvFastList<uint32_t>& list) {
  std::vector<uint32_t> out;
  for (int i = 0; i < list.getSize(); ++i) out.push_back(list[i]);
  return out;
}

// A single cover whose sampled value is always 0; the tests set counts directly with
// advance_Entry_Count instead of sampling.
class Single : public KrvCoverSingle {
 public:
  uint32_t exp() override { return 0; }
};

// A cross cover whose sampled point is always the member point, (0, 0).
class Cross : public KrvCoverCross {
 public:
  KrvFastList<uint32_t>& exp() override { return point; }
  KrvFastList<uint32_t> point = pt({0, 0});
};

class Source : public KrvCoverSource {
 public:
  Source() : KrvCoverSource(0, 1) {}
  uint32_t get_Value() override { return 1; }
};

// The queries, through a const cover: "value,percent,efficiency,name,min,max,
// hits of 2,first not hit,first range,runs"; the least hit value is drawn
// among the bins hit least, so only checked to be one of them.
std::string read_Single(const KrvCoverSingle& c) {
  // The cover spans 0 to 3 and only value 2 has hits, so the first range searched from 0 is 0-1
  // and the range list holds two runs, 0-1 and 3-3.
  const KrvRange first = c.get_First_Range_That(true, 0, true);
  const uint32_t first_Not_Hit = c.get_First_Value_That(true, 0, true);
  const int runs = c.get_Range_List_That(true, 0, true).getSize();
  c.get_Rand_Not_Covered();
  // With one of four bins hit, cover_Percent gives 25; is_Covered(2) yields 3, the hits added to
  // value 2.
  return std::to_string(c.cover_Percent()) + "," + std::to_string(c.cover_Efficiency()) + "," + c.exp_Name() +
         "," + std::to_string(c.min_Exp_Value()) + "," + std::to_string(c.max_Exp_Value()) + "," +
         std::to_string(c.is_Covered(2)) + "," + std::to_string(first_Not_Hit) + "," + std::to_string(first.from) +
         "-" + std::to_string(first.to) + "," + std::to_string(runs) + "," +
         (c.get_Least_Hit_Value() != 2 ? "least" : "hit");
}

std::string read_Cross(const KrvCoverCross& c) {
  const KrvFastList<uint32_t> from = pt({0, 0});
  // Index 1 picks the second field of the returned point.
  const uint32_t first = c.get_First_Value_That(false, from, true)[1];
  const uint32_t range_End = c.get_First_Range_That(false, from, true).last[1];
  const int runs = c.get_Range_List_That(false, from, true).getSize();
  c.get_Rand_Not_Covered();
  // Items of {0,1} and {0,1} make four points, and only (0, 0) has hits, so cover_Percent is 25;
  // the least hit point must then be one of the three unhit points.
  return std::to_string(c.cover_Percent()) + "," + std::to_string(c.cover_Efficiency()) + "," + c.exp_Name() +
         "," + std::to_string(c.min_Exp_Value(1)) + "," + std::to_string(c.max_Exp_Value(1)) + "," +
         std::to_string(c.get_Item_Count()) + "," + std::to_string(c.is_Covered(pt({0, 1}))) + "," +
         std::to_string(first) + "," + std::to_string(range_End) + "," + std::to_string(runs) + "," +
         (vec_Of(c.get_Least_Hit_Point()) != std::vector<uint32_t>{0, 0} ? "least" : "hit");
}

std::string read_Query(const KrvCoverQuery& q) {
  q.get_Rand_Not_Covered();
  q.get_Rand_Covered();
  q.get_First_Value_That(true, true);
  // get_Hits and get_Covered are expected to give 2 and 1: the two hits on point (0, 0), which is
  // the one covered point.
  return std::to_string(q.cover_Percent()) + "," + std::to_string(q.cover_Efficiency()) + "," +
         std::to_string(q.get_Hits()) + "," + std::to_string(q.get_Covered());
}

class CoverFormsTest : public KrvSimTest {
 protected:
  // The registers must be added before start; the auto cross cover below finds "tb.a" by that
  // name.
  void SetUp() override {
    KrvSimTest::SetUp();
    sim().addReg("tb.clk", 1);
    sim().addReg("tb.a", 2);
    sim().start();
  }
};

TEST_F(CoverFormsTest, SingleCoverForms) {
  KrvSig clk("tb.clk");
  Single by_Handle;
  // The same init reached with a signal handle instead of an event.
  by_Handle.init("by_handle", clk, 0, 3, false);
  Single s;
  KrvFieldValNames names;
  names.value_Names.pushBack("zero");
  s.add_Val_Names(names);
  s.init("s", KrvEvent(), 0, 3, false);
  s.at_Out_Of_Range_Exp_Value(cover_Ignore);
  // Adds 3 hits to value 2; the read_Single expectation below is built on this single count.
  s.advance_Entry_Count(2, 3);
  s.stop_Sample();
  s.resume_Sample();
  KrvFastList<std::string> value_Names;
  value_Names.pushBack("zero");
  FieldMapper map;
  s.map_Field_Vals(value_Names, "f", &map);
  // In the comma-separated form each name's place is its value, so value 1 of field 0 maps to
  // "one".
  s.map_Field_Vals("zero,one", "f", &map);
  EXPECT_EQ(map.get_Value_Name("s", 0, 1), "one");
  EXPECT_EQ(read_Single(s), "25.000000,33.333333,s,0,3,3,0,0-1,2,least");
  EXPECT_NE(s.get_Impl(), nullptr);
}

TEST_F(CoverFormsTest, CrossCoverQueryAndAutoForms) {
  KrvSig clk("tb.clk");
  KrvFastList<KrvRange> items;
  items.pushBack(KrvRange{0, 1});
  items.pushBack(KrvRange{0, 1});
  Cross by_Handle;
  by_Handle.init("by_handle", clk, items, false);
  Cross c;
  KrvFastList<KrvFieldValNames> names;
  names.pushBack(KrvFieldValNames{});
  c.add_Val_Names(names);
  // items gives both fields the range 0 to 1.
  c.init("c", KrvEvent(), items, false);
  c.at_Out_Of_Range_Exp_Value(cover_Ignore);
  // Adds 2 hits to point (0, 0), the only point with hits.
  c.advance_Entry_Count(pt({0, 0}), 2);
  c.stop_Sample();
  c.resume_Sample();
  KrvFastList<std::string> value_Names;
  value_Names.pushBack("zero");
  FieldMapper map;
  c.map_Field_Vals(1, value_Names, "y", &map);
  c.map_Field_Vals(1, "zero,one", "y", &map);
  EXPECT_EQ(map.get_Field_Name("c", 1), "y");
  EXPECT_EQ(read_Cross(c), "25.000000,50.000000,c,0,1,2,0,0,0,1,least");

  // A query over the same items as the cover, so its percentages match the cross's own.
  const KrvCoverQuery q = c.get_Query_Inst(items);
  EXPECT_EQ(read_Query(q), "25.000000,50.000000,2,1");

  KrvCoverCrossAuto by_Name;
  by_Name.add_Item("tb.a", "a");
  Source source;
  by_Name.add_Item(&source, "src");
  by_Name.start("auto", KrvEvent(clk, at_Posedge), false);
  // The started state and the item count are read through a const reference, so both queries must
  // be const.
  const KrvCoverCrossAuto& auto_Cover = by_Name;
  EXPECT_TRUE(auto_Cover.is_Started());
  // The two items are the register added by name and the Source object.
  EXPECT_EQ(auto_Cover.get_Item_Count(), 2u);
}

TEST_F(CoverFormsTest, FieldMapperForms) {
  FieldMapper map(false);
  EXPECT_TRUE(map.set_Field_Name("s", 0, "f"));
  // A cover name that is empty is refused and returns false.
  EXPECT_FALSE(map.set_Field_Name("", 0, "f"));
  EXPECT_TRUE(map.set_Value_Name("s", 0, 5, "five"));
  const FieldMapper& read = map;
  EXPECT_EQ(read.get_Field_Name("s", 0), "f");
  EXPECT_EQ(read.get_Value_Name("s", 0, 5), "five");
  EXPECT_TRUE(map.Save());
  std::unique_ptr<FieldMapper> loaded = std::make_unique<FieldMapper>(true);
  // Loading from a directory that doesn't exist returns false.
  EXPECT_FALSE(loaded->Load("no_such_dir"));
  FieldMapEntry entry;
  // Values and names are paired by position, so the name "one" is stored under key 1.
  entry.set_Values("f", std::vector<int32_t>{1}, std::vector<std::string>{"one"});
  EXPECT_EQ(entry.values[1], "one");
  entry.reset();
  EXPECT_TRUE(entry.values.empty());
}

}  // namespace
