// Signal arrays on the double: names from a pattern and from a list, texts of
// their signals, and the reports of a bad index and of a range too large.
#include <gmock/gmock.h>

#include <vector>

#include "KrvCoreGlobals.h"
#include "KrvSigArr.h"
#include "KrvTestSim.h"
#include "KrvTimeStep.h"

using testing::ElementsAreArray;
using testing::HasSubstr;
using testing::Not;

namespace {

// Fixture that registers four 8-bit registers top.d0_r to top.d3_r and three 4-bit registers under
// top.u1, then starts the double so that every handle an array builds can bind to an existing
// signal.
class SigArrTest : public KrvSimTest {
 protected:
  void SetUp() override {
    KrvSimTest::SetUp();
    for (const char* name : {"top.d0_r", "top.d1_r", "top.d2_r", "top.d3_r"}) sim().addReg(name, 8);
    for (const char* name : {"top.u1.a", "top.u1.b", "top.u1.c"}) sim().addReg(name, 4);
    sim().start();
  }
  // Reads each element's name by index from 0 up to getSize() minus 1, so an empty array gives an
  // empty vector.
  static std::vector<std::string> names(KrvSigArr& arr) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < arr.getSize(); ++i) out.push_back(arr[i].GetName());
    return out;
  }
};

TEST_F(SigArrTest, APatternNamesOneHandlePerIndexInEitherOrder) {
  const std::vector<std::string> expected = {"top.d0_r", "top.d1_r", "top.d2_r", "top.d3_r"};
  // Bounds 3 down to 0 and 0 up to 3 are both expected to list top.d0_r at index 0, so the order
  // of the bounds does not reverse the array.
  KrvSigArr down("top.d", 3, 0, "_r");
  KrvSigArr rising("top.d", 0, 3, "_r");
  EXPECT_THAT(names(down), ElementsAreArray(expected));
  EXPECT_THAT(names(rising), ElementsAreArray(expected));
  KrvSigArr one("top.d", 2, 2, "_r");
  EXPECT_THAT(names(one), ElementsAreArray({"top.d2_r"}));
  // Equal GetImpl pointers show that two arrays naming top.d2_r share one signal record rather
  // than each binding its own.
  EXPECT_EQ(down[2].GetImpl(), rising[2].GetImpl());  // one record per name
  EXPECT_THAT(log(), Not(HasSubstr("Error")));
}

TEST_F(SigArrTest, AListNamesHandlesUnderItsScope) {
  // The same three short names are tried under a scope without a dot, with a trailing dot and with
  // an empty scope; the expectations show a dot is added only when missing and an empty scope
  // leaves the names bare.
  struct Case {
    const char* scope;
    std::vector<std::string> expected;
  } cases[] = {
      {"top.u1", {"top.u1.a", "top.u1.b", "top.u1.c"}},
      {"top.u1.", {"top.u1.a", "top.u1.b", "top.u1.c"}},
      {"", {"a", "b", "c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scope);
    KrvSigArr from_Text("a,b,c", c.scope);
    EXPECT_THAT(names(from_Text), ElementsAreArray(c.expected));
    KrvSigArr from_List(std::vector<std::string>{"a", "b", "c"}, c.scope);
    EXPECT_THAT(names(from_List), ElementsAreArray(c.expected));
  }
  KrvSigArr again("a", "top.u1");
  // Init on an array that already holds one element replaces it with the two new ones, kept in the
  // order given.
  again.Init({"c", "b"}, "top.u1");
  EXPECT_THAT(names(again), ElementsAreArray({"top.u1.c", "top.u1.b"}));
}

TEST_F(SigArrTest, TextsOfASignalComeFromItsValue) {
  sim().setValue("top.u1.b", "1x0z");
  request_Synch();
  KrvSigArr arr("a,b,c", "top.u1");
  EXPECT_STREQ(arr.GetStr(1, 1), "1001");  // z reads 1 in the 2-state value
  // Bits 3 down to 2 of 1x0z, with the x read as 0, give 10.
  EXPECT_STREQ(arr.GetStr(1, 3, 2, 1), "10");
  EXPECT_STREQ(arr.GetLogicStr(1), "1X0Z");
  // Bits 0 to 1 print bit 1 first, so the 0 comes before the Z.
  EXPECT_STREQ(arr.GetLogicStr(1, 0, 1), "0Z");
}

TEST_F(SigArrTest, ABadIndexListsTheArrayAndStopsAndItsHandleWritesNothing) {
  KrvSigArr arr("a,b,c", "top.u1");
  // Calls are cleared after binding so the counts below see only what the bad index causes.
  sim().clearCalls();
  request_Synch();
  // Index 3 is one past the three elements, so this assignment goes to a handle that reaches no
  // signal.
  arr[3] = 1;
  sim().endSlot();
  EXPECT_THAT(log(), HasSubstr("\tError ***:Index 3 is out of range in module KrvSigArr: 0 - 2\n"
                               "signal name for current array are:\n"
                               "top.u1.a\ntop.u1.b\ntop.u1.c\n"
                               "stop simulation\n"));
  EXPECT_EQ(count_Calls("acc_set_value"), 0);
  EXPECT_EQ(count_Calls("tf_dostop"), 1);
  // An index past the end gives an empty text instead of a second report.
  EXPECT_STREQ(arr.GetStr(7, 0), "");
}

TEST_F(SigArrTest, ARangeOfTwoToThe31IndicesIsReportedAndStopsInOrder) {
  request_Synch();
  // A range from 0 to 2^31 does not fit a non-negative int32 size, so the array stays empty and
  // the error only requests a stop.
  KrvSigArr huge("top.d", 0, 0x80000000u, "_r");
  EXPECT_EQ(huge.getSize(), 0);
  EXPECT_THAT(log(), HasSubstr("Error: array size must be >= 0\nstop simulation from Quorbel\n"));
  // The request is recorded at once, but tf_dostop is called only when the slot ends.
  EXPECT_TRUE(krv_Core().stop_Requested);
  sim().endSlot();
  EXPECT_EQ(count_Calls("tf_dostop"), 1);  // the process lives on to the orderly stop
  // The largest unsigned bound with 0 as the other bound is refused in the same way when the range
  // runs downward.
  KrvSigArr reversed("top.d", 0xFFFFFFFFu, 0, "_r");
  EXPECT_EQ(reversed.getSize(), 0);
}

}  // namespace
