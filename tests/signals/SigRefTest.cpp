// Signal reference proxies on the double: slices and bits written in one
// step, index mapping by declared direction, value views, printing, and the
// reports of bad indices and of handles that name no signal.
#include <gmock/gmock.h>

#include <functional>
#include <memory>
#include <sstream>

#include "KrvCoreGlobals.h"
#include "KrvSig.h"
#include "KrvSigImpl.h"
#include "KrvTestSim.h"
#include "KrvTimeStep.h"

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

namespace {

// Fixture with tb.data declared [7:0], tb.up declared [0:7], a 4-bit tb.r4 and a 70-bit tb.wide;
// after start it binds the three members used by the cases.
class SigRefTest : public KrvSimTest {
 protected:
  void SetUp() override {
    KrvSimTest::SetUp();
    sim().addModule("tb", "tb", "tb.v", 1);
    sim().addReg("tb.data", 7, 0);
    sim().addReg("tb.up", 0, 7);
    sim().addReg("tb.r4", 4);
    sim().addReg("tb.wide", 70);
    sim().start();
    data.Init("tb.data");
    up.Init("tb.up");
    r4.Init("tb.r4");
  }
  // Runs ops as the body of one time step; its writes reach the design at its end.
  void in_Step(const std::function<void()>& ops) {
    // Opens a step before ops so that the writes ops queue are flushed when endSlot closes it.
    request_Synch();
    ops();
    sim().endSlot();
  }
  // Returns the text of each recorded acc_set_value call in order, so a test can match the exact
  // write commands.
  std::vector<std::string> writes() {
    std::vector<std::string> out;
    for (const auto& c : sim().calls("acc_set_value")) out.push_back(c.text);
    return out;
  }

 public:
  // Public because the case-table lambdas take a SigRefTest& and reach these members through that
  // base reference.
  KrvSig data, up, r4;
};

TEST_F(SigRefTest, TwoSliceWritesInOneStepBothArriveWhileReadsStillSeeTheDesign) {
  sim().setValue("tb.data", uint64_t(0xFF));
  sim().clearCalls();
  in_Step([&] {
    // Together with the next line this writes 1 into bits 3 to 0 and 2 into bits 7 to 4, both
    // queued for one write.
    data(3, 0) = 1;
    data(7, 4) = 2;
    EXPECT_EQ(data(3, 0), 0xFu);  // the design's value until the write phase
    EXPECT_EQ(data.GetUint(), 0xFFu);
  });
  // One call carries both slices: 2 in the high nibble and 1 in the low nibble give 8'b00100001.
  EXPECT_THAT(writes(), ElementsAre("acc_set_value tb.data 8'b00100001 accNoDelay"));

  // Bits outside the slice keep their 4-state value.
  sim().setValue("tb.data", "xxzzxxzz");
  // Only the low four bits of 0x1F3 fit the slice, giving 0011, while the upper four bits keep
  // their xxzz.
  in_Step([&] { data(3, 0) = 0x1F3; });  // cut to the slice
  EXPECT_EQ(sim().bits("tb.data"), "xxzz0011");

  // A slice after a whole write in the same step keeps the whole write.
  in_Step([&] {
    // The pending whole value 0xA0 is the base the slice below merges into, giving 0xA5.
    data = 0xA0;
    data(3, 0) = 5;
  });
  EXPECT_EQ(sim().value("tb.data"), 0xA5u);
}

// Each case clears its signal, writes through a bit or a slice, and compares the design's bits
// listed left-hand bit first.
TEST_F(SigRefTest, IndicesOfAnAscendingSignalCountFromTheLeftHandBit) {
  struct Case {
    const char* what;
    std::function<void(SigRefTest&)> write;
    const char* name;
    const char* bits;  // design value after the step, left-hand bit first
  } cases[] = {
      {"[0:7] bit 0", [](SigRefTest& t) { t.up[0] = true; }, "tb.up", "10000000"},
      {"[7:0] bit 0", [](SigRefTest& t) { t.data[0] = true; }, "tb.data", "00000001"},
      {"[0:7] slice (0,3)", [](SigRefTest& t) { t.up(0, 3) = 0xF; }, "tb.up", "11110000"},
      {"[0:7] slice (0,3) = 5", [](SigRefTest& t) { t.up(0, 3) = 5; }, "tb.up", "01010000"},
      {"[0:7] slice (3,0) = 5", [](SigRefTest& t) { t.up(3, 0) = 5; }, "tb.up", "01010000"},
      {"[7:0] slice (0,3) = 5", [](SigRefTest& t) { t.data(0, 3) = 5; }, "tb.data", "00000101"},
      {"[7:0] slice (3,0) = 5", [](SigRefTest& t) { t.data(3, 0) = 5; }, "tb.data", "00000101"},
      {"[0:7] bit 7", [](SigRefTest& t) { t.up[KrvBitVec(7, 8)] = true; }, "tb.up", "00000001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from zero so that only its own write shows in the bits.
    sim().setValue(c.name, uint64_t(0));
    in_Step([&] { c.write(*this); });
    EXPECT_EQ(sim().bits(c.name), c.bits);
  }

  sim().setValue("tb.up", "10000011");
  in_Step([&] {
    EXPECT_TRUE(up[0]);
    EXPECT_FALSE(up[1]);
    // With tb.up at 10000011, indices 0 to 3 are the four left-hand bits 1000, read with index 0
    // as the top bit.
    EXPECT_EQ(up(0, 3), 0b1000u);
    EXPECT_EQ(up(6, 7), 0b11u);
    EXPECT_STREQ(up.GetStr(0, 3, 1), "1000");
    EXPECT_EQ(up.ToString(0, 3, 1), "0011");  // ToString counts from the right-hand bit
  });
}

TEST_F(SigRefTest, ValueViewsReadAndWriteTheXAndZMasksAndTheWholeValue) {
  sim().setValue("tb.r4", "1xz0");
  in_Step([&] {
    // Over 1xz0 the x mask has only bit 2 set, the z mask only bit 1, and the value view reads z
    // as 1 and x as 0, giving 1010.
    EXPECT_EQ(r4.Value(x_Logic), 0b0100u);
    EXPECT_EQ(r4.Value(z_Logic), 0b0010u);
    EXPECT_EQ(r4.Value(val_Logic), 0b1010u);
    // Views of one signal share its vector; a compare must not see it twice.
    EXPECT_TRUE(r4.Value(x_Logic) != r4.Value(z_Logic));
    EXPECT_FALSE(r4.Value(x_Logic) == r4.GetValue(z_Logic));
    // Bits 3 to 2 (1x) read 2 and bits 2 to 1 (xz) read 1, so two slices of one signal still
    // compare unequal.
    EXPECT_FALSE(r4(3, 2) == r4(2, 1));
    // Values copied out of the views keep their own bits after the other view of the same signal
    // is made.
    KrvBitVec x = r4.Value(x_Logic);
    KrvBitVec z = r4.Value(z_Logic);
    EXPECT_EQ(x.ToUint(), 0b0100u);
    EXPECT_EQ(z.ToUint(), 0b0010u);
    // A bit proxy is 1 only for a 1 bit.
    EXPECT_TRUE(r4[3]);
    EXPECT_FALSE(r4[2]);
    EXPECT_FALSE(r4[1]);
  });

  struct Case {
    uint32_t mode;
    const char* bits;
  } cases[] = {{z_Logic, "1111zzzz"}, {x_Logic, "1111xxxx"}, {val_Logic, "00001111"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    sim().setValue("tb.data", uint64_t(0xF0));
    in_Step([&] { data.Value(c.mode) = 0x0F; });
    EXPECT_EQ(sim().bits("tb.data"), c.bits);
  }
}

// Each case writes all ones through a view, a slice or a bit of the 4-bit tb.r4 and checks the
// aval and bval words of the one write.
TEST_F(SigRefTest, NoWriteCarriesBitsAboveTheSignalsWidth) {
  struct Case {
    const char* what;
    std::function<void(SigRefTest&)> write;
    uint32_t aval, bval;
  } cases[] = {
      {"z view", [](SigRefTest& t) { t.r4.Value(z_Logic) = 0xFFFFFFFF; }, 0x0, 0xF},
      {"x view", [](SigRefTest& t) { t.r4.Value(x_Logic) = 0xFFFFFFFF; }, 0xF, 0xF},
      {"value view", [](SigRefTest& t) { t.r4.Value(val_Logic) = 0xFFFFFFFF; }, 0xF, 0x0},
      {"slice", [](SigRefTest& t) { t.r4(3, 0) = 0xFFFFFFFF; }, 0xF, 0x0},
      {"top bit", [](SigRefTest& t) { t.r4[3] = true; }, 0x8, 0x0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sim().setValue("tb.r4", uint64_t(0));
    sim().clearCalls();
    in_Step([&] { c.write(*this); });
    auto calls = sim().calls("acc_set_value");
    // Both sizes are asserted before indexing so that a missing call or word stops the case
    // instead of reading past the end.
    ASSERT_EQ(calls.size(), 1u);
    ASSERT_EQ(calls[0].value.size(), 1u);
    EXPECT_EQ(static_cast<uint32_t>(calls[0].value[0].aval), c.aval);
    EXPECT_EQ(static_cast<uint32_t>(calls[0].value[0].bval), c.bval);
  }
  // Across a word boundary of a 70-bit signal.
  KrvSig wide("tb.wide");
  sim().setValue("tb.wide", uint64_t(0));
  sim().clearCalls();
  // Bits 69 to 60 span two words: bits 28 to 31 of word 1 give 0xF0000000 and bits 0 to 5 of word
  // 2 give 0x3F, only ten bits of the 32 written.
  in_Step([&] { wide(69, 60) = 0xFFFFFFFF; });
  auto calls = sim().calls("acc_set_value");
  ASSERT_EQ(calls.size(), 1u);
  // Seventy bits need three 32-bit words.
  ASSERT_EQ(calls[0].value.size(), 3u);
  EXPECT_EQ(static_cast<uint32_t>(calls[0].value[1].aval), 0xF0000000u);
  EXPECT_EQ(static_cast<uint32_t>(calls[0].value[2].aval), 0x3Fu);
}

TEST_F(SigRefTest, FormatsPrintInTheirRadixAndAnUnknownRadixPrintsNothing) {
  sim().setValue("tb.data", uint64_t(0xA5));
  in_Step([&] {
    struct Case {
      uint32_t mode;
      const char* text;
    } cases[] = {{0, "165"}, {1, "10100101"}, {2, "a5"}, {7, ""}};
    for (const Case& c : cases) {
      std::ostringstream out;
      out << data.Format(c.mode);
      EXPECT_EQ(out.str(), c.text) << "mode " << c.mode;
    }
    std::ostringstream out;
    // The whole signal prints 165, bits 0 and 1 of 0xA5 print 1 and 0, bits 7 to 4 print 10, and
    // the value view prints 165.
    out << data << ' ' << data[0] << data[1] << ' ' << data(7, 4) << ' ' << data.Value(val_Logic);
    EXPECT_EQ(out.str(), "165 10 10 165");
    EXPECT_STREQ(data.GetStr(2), "a5");
    // An index past the top bit gives the message text as the result.
    EXPECT_STREQ(data.GetStr(9, 4, 1), "9 is out of range 0 - 7");
    EXPECT_EQ(data.ToString(2), "a5");
    EXPECT_EQ(data.ToString(4, 9, 2), "index 9 is out of range 0-8");
    // Each call gives its own text: two in one expression compare as their signals.
    EXPECT_FALSE(data.ToString(2) == data.ToString(4, 7, 2));
    EXPECT_FALSE(data.ToString(1) == data.ToString(2));
  });
  EXPECT_FALSE(krv_Core().stop_Requested);  // out-of-range texts are results, not errors
}

TEST_F(SigRefTest, ComparesWithTheNumberOnTheLeftMirrorTheOnesOnTheRight) {
  sim().setValue("tb.data", uint64_t(0x35));
  in_Step([&] {
    for (uint32_t v : {0u, 1u, 5u, 6u}) {
      SCOPED_TRACE(v);
      // Each operand calls p() for its own proxy of bits 3 to 0, which read 5 out of 0x35.
      auto p = [&]() -> KrvSigRangeRef& { return data(3, 0); };  // 5
      // This compares v < p() with p() > v.
      EXPECT_EQ(v<p(), p()> v);
      EXPECT_EQ(v > p(), p() < v);
      EXPECT_EQ(v <= p(), p() >= v);
      EXPECT_EQ(v >= p(), p() <= v);
      EXPECT_EQ(v == p(), p() == v);
      EXPECT_EQ(v != p(), p() != v);
      EXPECT_EQ(p() == v, v == 5);
      EXPECT_EQ(p() > v, 5 > v);
    }
    EXPECT_TRUE(1 == data[0]);
    // Bits 7 to 4 of 0x35 are 3, compared against a 4-bit vector.
    EXPECT_TRUE(data(7, 4) == KrvBitVec(3, 4));
    KrvBitVec copy(0x35, 8);
    // Slices of a plain KrvBitVec copy compare with signal slices whichever side each one is on.
    EXPECT_TRUE(data(3, 0) == copy(3, 0));
    EXPECT_TRUE(copy(7, 4) == data(7, 4));
  });
}

TEST_F(SigRefTest, AFifthProxyOfAKindReusesTheFirstAndACloneStaysBehind) {
  in_Step([&] {
    // The bit proxies of a handle are reused in turn: the fifth request gives back the object the
    // first one returned.
    KrvSigBitRef* first = &data[0];
    // The clone is a separate object, so it keeps index 0 after the shared proxy is redirected.
    std::unique_ptr<KrvSigBitRef> kept(first->Clone());
    data[1];
    data[2];
    data[3];
    KrvSigBitRef* fifth = &data[4];
    EXPECT_EQ(fifth, first);
    EXPECT_EQ(kept->GetIndex(), 0u);
    // Range proxies cycle the same way: three more requests, then the fifth returns this object
    // redirected to (4, 5).
    KrvSigRangeRef* range = &up(0, 1);
    for (int i = 0; i < 3; ++i) up(2, 3);
    EXPECT_EQ(&up(4, 5), range);
    EXPECT_EQ(range->GetLow(), 2u);  // (4, 5) of an ascending 8-bit signal
  });
}

TEST_F(SigRefTest, AHandleWithoutARecordReportsAndItsProxiesReachNothing) {
  sim().clearCalls();
  // A default-built handle has no record, so every proxy operation below reports instead of
  // reaching the simulator.
  KrvSig none;
  in_Step([&] {
    none[3] = true;
    none(3, 0) = 5;
    none.Value(z_Logic) = 1;
    EXPECT_FALSE(none[0]);
    EXPECT_EQ(none(7, 0), 0u);
    std::ostringstream out;
    out << none.Format(1);
  });
  EXPECT_THAT(log(), HasSubstr("Signal Not initial stop simulation\n"));
  EXPECT_EQ(count_Calls("acc_set_value"), 0);
  EXPECT_EQ(count_Calls("acc_fetch_value"), 0);
  // The double records no misuse of its interface, and only one stop is issued for all the bad
  // operations.
  EXPECT_TRUE(sim().errors().empty());
  EXPECT_EQ(count_Calls("tf_dostop"), 1);
}

TEST_F(SigRefTest, ASignalTheSimulatorLacksReportsItsSliceWriteAndCallsNothing) {
  // The handle is bound to a name the double never registered, so its slice write and its x-view
  // write each report and make no PLI call.
  KrvSig ghost("tb.ghost");
  sim().clearCalls();
  in_Step([&] {
    ghost(3, 0) = 1;
    ghost.Value(x_Logic) = 1;
  });
  EXPECT_THAT(log(), HasSubstr("The error is :\nSignal tb.ghost not exists could not set value\n"));
  EXPECT_EQ(count_Calls("acc_set_value"), 0);
  EXPECT_EQ(count_Calls("acc_fetch_value"), 0);
  EXPECT_TRUE(sim().errors().empty());
}

TEST_F(SigRefTest, IndicesOutsideTheSignalAreReportedWithTheCallersIndexAndWriteNothing) {
  sim().setValue("tb.up", uint64_t(0));
  sim().clearCalls();
  in_Step([&] {
    // Index 8 is one past [0:7]; the report carries the caller's index, not a mapped bit position.
    up[8] = true;
    up(9, 0) = 1;
  });
  std::string text = log();
  EXPECT_THAT(text, HasSubstr("The error is :\nindex 8 is out of range \n"));
  EXPECT_THAT(text, HasSubstr("Index 9 is out of bit range 0:7"));
  EXPECT_EQ(count_Calls("acc_set_value"), 0);
  // The value stays 0, so neither bad write was partly applied.
  EXPECT_EQ(sim().value("tb.up"), 0u);
  EXPECT_EQ(count_Calls("tf_dostop"), 1);
}

}  // namespace
