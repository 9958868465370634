// HDL memories on the double: binding by $krv_Memory, words read and written
// in the memory image, the views, copies with bit-vector arrays, and errors.
#include <gmock/gmock.h>

#include <functional>
#include <sstream>

#include "KrvBitVecArr.h"
#include "KrvCoreGlobals.h"
#include "KrvHdlMem.h"
#include "KrvHdlMemImpl.h"
#include "KrvRegistry.h"
#include "KrvSig.h"
#include "KrvTestSim.h"
#include "KrvTimeStep.h"
#include "MemoryImage.h"

using testing::HasSubstr;
using testing::Not;

namespace {

class HdlMemTest : public KrvSimTest {
 protected:
  void SetUp() override {
    KrvSimTest::SetUp();
    sim().addModule("tb", "tb", "tb.v", 1);
    // Arguments are name, word count and width: tb.mem has 16 words of 8 bits, so its addresses
    // are 0 to 15 and its msb is 7.
    sim().addMemory("tb.mem", 16, 8);
    sim().addMemory("tb.m40", 4, 40);
    sim().addMemory("tb.m12", 4, 12);
    sim().addReg("tb.r8", 8);
    // tb.mem is named by two task calls, yet the registry ends with three memories: a second call
    // for a bound name adds none.
    for (const char* name : {"tb.mem", "tb.m40", "tb.m12", "tb.mem"})
      sim().addTaskCall("$krv_Memory", "krv", {name});
    sim().start();
    // The handles are made after start, when the task calls have bound the memories they look up
    // by name.
    mem = KrvHdlMem("tb.mem");
    m40 = KrvHdlMem("tb.m40");
    m12 = KrvHdlMem("tb.m12");
  }
  void fill(const std::string& name, int words, const std::string& bits) {
    for (int a = 0; a < words; ++a) sim().setWord(name, a, bits);
  }
  // This is the whole report for a memory error, naming the memory, as one string the log must
  // contain.
  static std::string memory_Error(const std::string& message, const std::string& name) {
    return "Error ***: at object KrvHdlMem \nThe error is :\n" + message +
           "\nmemory parameter are : \nname is :" + name + "\nstop simulation\n";
  }

 public:
  KrvHdlMem mem, m40, m12;
};

TEST_F(HdlMemTest, TheMemoryTaskBindsEachMemoryOnceWithItsShape) {
  ASSERT_NE(mem.GetImpl(), nullptr);
  EXPECT_EQ(krv_Core().registry->memories.size(), 3u);
  struct Case {
    KrvHdlMem* handle;
    const char* name;
    uint32_t hi, msb, groups;
  } cases[] = {{&mem, "tb.mem", 15, 7, 1}, {&m40, "tb.m40", 3, 39, 5}, {&m12, "tb.m12", 3, 11, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.handle->GetName(), c.name);
    EXPECT_EQ(c.handle->GetHiAddr(), c.hi);
    EXPECT_EQ(c.handle->GetLoAddr(), 0u);
    EXPECT_EQ(c.handle->GetMsb(), c.msb);
    EXPECT_EQ(c.handle->GetLsb(), 0u);
    EXPECT_EQ(c.handle->GetImpl()->get_Groups(), c.groups);
  }
  EXPECT_THAT(log(), Not(HasSubstr("Error")));
}

TEST_F(HdlMemTest, WritesLandInTheDesignsWordsThroughTheImage) {
  struct Case {
    const char* what;
    const char* memory;
    const char* before;
    std::function<void(HdlMemTest&)> write;
    const char* after;
  } cases[] = {
      {"whole word", "tb.mem", "xxxxxxxx", [](HdlMemTest& t) { t.mem[4] = 0x5A; }, "01011010"},
      {"cut to the width", "tb.mem", "xxxxxxxx", [](HdlMemTest& t) { t.mem[4] = 0x1FF; }, "11111111"},
      {"one bit", "tb.mem", "11111111", [](HdlMemTest& t) { t.mem[4][0] = 0; }, "11111110"},
      {"z bit", "tb.mem", "11111111", [](HdlMemTest& t) { t.mem[4].set_Mode(z_Logic)[3] = 1; }, "1111z111"},
      {"x range", "tb.mem", "00000000", [](HdlMemTest& t) { t.mem[4].set_Mode(x_Logic)(7, 4) = 5; }, "0x0x0000"},
      {"range", "tb.mem", "xxxxxxxx", [](HdlMemTest& t) { t.mem[4](0, 3) = 0x1A; }, "xxxx1010"},
      {"z word", "tb.mem", "11111111", [](HdlMemTest& t) { t.mem[4].set_Mode(z_Logic) = 0x0F; }, "0000zzzz"},
      {"x word", "tb.mem", "11111111", [](HdlMemTest& t) { t.mem[4].set_Mode(x_Logic) = 0xF0; }, "xxxx0000"},
      {"signal value", "tb.mem", "xxxxxxxx", [](HdlMemTest& t) { t.mem[4] = KrvSig("tb.r8"); }, "00110011"},
      {"40 bits", "tb.m40", "xxxxxxxx",
       [](HdlMemTest& t) { t.m40[1] = KrvBitVec(0x9A, 40).SetUint64(0x123456789AULL); },
       "0001001000110100010101100111100010011010"},
      {"fifth byte", "tb.m40", "0", [](HdlMemTest& t) { t.m40[1](39, 32) = 0xAB; },
       "1010101100000000000000000000000000000000"},
  };
  // tb.r8 holds 0x33, which the "signal value" case writes as 00110011. In the other cases a value
  // wider than the word is cut (0x1FF gives 11111111), the 1 bits of a z or x mode write become z
  // or x and its 0 bits 0, and the range (0, 3) takes 0x1A cut to 4 bits, 1010, as bits 3 down to
  // 0.
  sim().setValue("tb.r8", uint64_t(0x33));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // tb.mem's cases use word 4 and tb.m40's use word 1.
    int address = std::string(c.memory) == "tb.mem" ? 4 : 1;
    sim().setWord(c.memory, address, c.before);
    // The write is made inside a step, as a process would make it, and endSlot then closes that
    // step.
    request_Synch();
    c.write(*this);
    // In place: the design has the word before the step's write phase.
    EXPECT_EQ(sim().word(c.memory, address), c.after);
    sim().endSlot();
  }
  EXPECT_EQ(sim().word("tb.mem", 3), "xxxxxxxx");  // the neighbours are untouched
  EXPECT_EQ(sim().word("tb.mem", 5), "xxxxxxxx");
  EXPECT_THAT(log(), Not(HasSubstr("Error")));
}

TEST_F(HdlMemTest, TheImageHoldsAvalThenBvalMostSignificantByteFirstAndNothingAboveTheWidth) {
  // 0xFFFF is cut to 12 bits, so the image holds aval 0x0FFF and bval 0.
  m12[2] = 0xFFFF;
  // In the z view each 1 bit becomes z, which the image holds as aval 0 and bval 1, so word 3 has
  // aval 0 and bval 0xABC.
  m12[3].set_Mode(z_Logic) = 0xABC;
  // Each word takes 2 bytes per group and 2 groups, so word 2 starts at byte 8.
  const auto* image = reinterpret_cast<const uint8_t*>(sim().design().find("tb.m12")->memory->data());
  // Word k takes 4 bytes: aval high, aval low, bval high, bval low.
  EXPECT_THAT(std::vector<uint8_t>(image + 8, image + 16),
              testing::ElementsAre(0x0F, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x0A, 0xBC));
  EXPECT_EQ(sim().word("tb.m12", 2), "111111111111");
}

TEST_F(HdlMemTest, ReadsGiveTheTwoStateValueOrTheXOrZView) {
  sim().setWord("tb.mem", 5, "1x0z1x0z");
  sim().setWord("tb.m40", 2, "1000000000000000000000000000000000000001");
  // In "1x0z1x0z" the 1 bits are 7 and 3 (0x88), the x bits 6 and 2 (0x44) and the z bits 4 and 0
  // (0x11).
  EXPECT_EQ(mem.Read(5), 0x88u);  // x and z read 0
  EXPECT_EQ(mem[5].set_Mode(x_Logic).Read(), 0x44u);
  EXPECT_EQ(mem[5].set_Mode(z_Logic).Read(), 0x11u);
  EXPECT_EQ(mem[5][7].Read(), 1u);
  EXPECT_EQ(mem[5][7].Read().GetSize(), 1u);
  // Bits 7 to 4 are "1x0z": 1000 in two states is 8, and the x view, 0100, is 4.
  EXPECT_EQ(mem[5](7, 4).Read(), 8u);
  EXPECT_EQ(mem[5](7, 4).set_Mode(x_Logic).Read(), 4u);
  EXPECT_EQ(m40.Read(2).GetUint64(), 0x8000000001ULL);
  EXPECT_STREQ(mem.GetStr(5, 1), "10001000");
  EXPECT_STREQ(mem.GetStr(5, 7, 4, 2), "8");
  std::ostringstream out;
  out << mem[5] << ' ' << m40[2];
  // The stream prints the two-state value in decimal: 0x88 is 136, and bits 39 and 0 give
  // 549755813889.
  EXPECT_EQ(out.str(), "136 549755813889");
  sim().setWord("tb.m12", 0, "000000000001");
  sim().setWord("tb.m12", 1, "000000000010");
  sim().setWord("tb.m12", 2, "xxxxxxxxxxxx");
  sim().setWord("tb.m12", 3, "100000000000");
  std::ostringstream all;
  all << m12;
  // A whole memory prints one decimal word per line, and the all-x word prints as 0.
  EXPECT_EQ(all.str(), "1\n2\n0\n2048\n");
}

// A simulator whose image is a copy learns of every word the framework reads
// (before the read) and writes (after the write), and of no other.
TEST_F(HdlMemTest, EveryWordReadIsFetchedFirstAndEveryWordWrittenIsStoredAfter) {
  using Calls = std::vector<std::string>;
  // Sixteen words of 8 bits match tb.mem, so the copies in both directions touch every word.
  KrvBitVecArr array(16, 8);
  Calls all_Fetched, all_Stored;
  for (int k = 0; k < 16; ++k) {
    all_Fetched.push_back("krv_Mem_Word fetch " + std::to_string(k));
    all_Stored.push_back("krv_Mem_Word store " + std::to_string(k));
  }
  struct Case {
    const char* what;
    std::function<void(HdlMemTest&)> access;
    Calls expected;
  } cases[] = {
      {"read", [](HdlMemTest& t) { t.mem.Read(5); }, {"krv_Mem_Word fetch 5"}},
      {"x view of a bit", [](HdlMemTest& t) { t.mem[6][2].set_Mode(x_Logic).Read(); }, {"krv_Mem_Word fetch 6"}},
      {"text", [](HdlMemTest& t) { t.mem.GetStr(7, 0); }, {"krv_Mem_Word fetch 7"}},
      {"whole word", [](HdlMemTest& t) { t.mem[4] = 1; }, {"krv_Mem_Word store 4"}},
      {"z word", [](HdlMemTest& t) { t.mem[4].set_Mode(z_Logic) = 1; }, {"krv_Mem_Word store 4"}},
      {"bit", [](HdlMemTest& t) { t.mem[3][1] = 1; }, {"krv_Mem_Word fetch 3", "krv_Mem_Word store 3"}},
      {"range", [](HdlMemTest& t) { t.m40[2](39, 32) = 1; }, {"krv_Mem_Word fetch 2", "krv_Mem_Word store 2"}},
      {"word to word",
       [](HdlMemTest& t) { t.mem[1] = t.mem[9]; },
       {"krv_Mem_Word fetch 9", "krv_Mem_Word store 1"}},
      {"copy out", [&array](HdlMemTest& t) { t.mem.CopyToArr(array); }, all_Fetched},
      {"copy in", [&array](HdlMemTest& t) { t.mem = array; }, all_Stored},
      {"past the end", [](HdlMemTest& t) { t.mem[16] = t.mem.Read(16); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sim().clearCalls();
    c.access(*this);
    Calls seen;
    for (const auto& call : sim().calls("krv_Mem_Word")) seen.push_back(call.text);
    EXPECT_EQ(seen, c.expected);
  }
}

// Every word holds 1, so a stray write of 0xFF would show in any of them.
TEST_F(HdlMemTest, AnAddressPastTheLastWordIsReportedAndTouchesNothing) {
  fill("tb.mem", 16, "00000001");
  EXPECT_EQ(mem.Read(15), 1u);
  mem[16] = 0xFF;
  EXPECT_THAT(log(), HasSubstr(memory_Error("index 16 is out of range 0:15", "tb.mem")));
  EXPECT_EQ(mem.Read(16), 1u);  // the previous result
  for (int a = 0; a < 16; ++a) EXPECT_EQ(sim().word("tb.mem", a), "00000001");
  EXPECT_TRUE(krv_Core().stop_Requested);
}

TEST_F(HdlMemTest, AFifthWordReferenceReusesTheFirst) {
  KrvHdlMemRef* first = &mem[0];
  mem[1];
  mem[2];
  mem[3];
  // References are kept in a ring of four, so the fifth request hands back the first one, now set
  // to address 9 and not active.
  EXPECT_EQ(&mem[9], first);
  EXPECT_EQ(first->GetIndex().address, 9u);
  EXPECT_FALSE(first->GetIndex().active);
}

TEST_F(HdlMemTest, AnUnknownNameIsReportedAndItsHandleReachesNothing) {
  KrvHdlMem none("tb.nomem");
  EXPECT_THAT(log(), HasSubstr("Memory signal name:tb.nomem doesn't exists in krv.v or in txt file\n"));
  EXPECT_EQ(none.GetImpl(), nullptr);
  none[0] = 1;
  EXPECT_EQ(none.Read(0), 0u);
  EXPECT_EQ(none.GetHiAddr(), 0u);
  EXPECT_THAT(log(), HasSubstr(memory_Error("no memory is bound under the name tb.nomem", "tb.nomem")));
  // The missing memory is reported only in the framework's log; no error routine of the simulator
  // is called.
  EXPECT_TRUE(sim().errors().empty());
}

TEST_F(HdlMemTest, CopiesWithAnArrayCutEachValueToTheReceivingWidth) {
  KrvBitVecArr wide(16, 12);
  // Each value is 0xF00 + 3k in 12 bits; cut to 8 bits, word 1 gets 0x03 and word 15 gets 0xF2D
  // cut to 0x2D, 00101101.
  for (uint32_t k = 0; k < 16; ++k) wide[k] = 0xF00 + k * 3;
  mem = wide;
  EXPECT_EQ(sim().word("tb.mem", 1), "00000011");
  EXPECT_EQ(sim().word("tb.mem", 15), "00101101");
  // The two-state value of "1111xxzz" is 0xF0, which is cut to 0 in a 4-bit array and kept whole
  // in an 8-bit one.
  sim().setWord("tb.mem", 2, "1111xxzz");
  KrvBitVecArr narrow(16, 4);
  mem.CopyToArr(narrow);
  EXPECT_EQ(narrow[1], 3u);
  EXPECT_EQ(narrow[2], 0u);  // 2-state value 0xF0, cut to 4 bits
  // 0x2D cut to 4 bits is 0xD.
  EXPECT_EQ(narrow[15], 0xDu);
  KrvBitVecArr exact(16, 8);
  mem.CopyToArr(exact);
  EXPECT_EQ(exact[2], 0xF0u);
  EXPECT_EQ(exact[2].GetSize(), 8u);
  EXPECT_THAT(log(), Not(HasSubstr("Error")));
}

// With a 4-word array for a 16-word memory, neither copy direction moves any word.
TEST_F(HdlMemTest, AnArrayShorterThanTheMemoryIsReportedAndNothingIsCopied) {
  fill("tb.mem", 16, "00000111");
  KrvBitVecArr small(4, 8);
  small[0] = 0x55;
  mem.CopyToArr(small);
  EXPECT_EQ(small[0], 0x55u);
  EXPECT_EQ(small[3], 0u);
  std::string message = "KrvBitVecArr size 4 is smaller then verilog memory size: 16";
  EXPECT_THAT(log(), HasSubstr(memory_Error(message, "tb.mem")));

  sim().clearCalls();
  small.SetAllOnes();
  mem = small;
  // Copying in from the short array stores no word, so the memory keeps its 00000111 fill.
  EXPECT_TRUE(sim().calls("krv_Mem_Word").empty());
  for (int a = 0; a < 16; ++a) EXPECT_EQ(sim().word("tb.mem", a), "00000111");
  EXPECT_THAT(log(), Not(HasSubstr("KrvBitVecArr object")));  // no element past the array's end
}

// Stub modules that call $krv_Memory wrongly.
class MemoryTaskTest : public KrvSimTest {};

// One stub call has no argument and the other names a register, not a memory; together they give
// one simulator error and one stop, and nothing is bound.
TEST_F(MemoryTaskTest, AStubWithoutTheMemoryOrWithAnotherObjectIsReported) {
  sim().addModule("tb", "tb", "tb.v", 1);
  sim().addReg("tb.r8", 8);
  sim().addTaskCall("$krv_Memory", "krv", {});
  sim().addTaskCall("$krv_Memory", "krv", {"tb.r8"});
  sim().start();
  EXPECT_THAT(log(), HasSubstr("The stub file isn't correct please re create it\nstop simulation from Quorbel\n"));
  auto errors = sim().calls("tf_error");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_THAT(errors[0].text,
              HasSubstr("Error: couldn't get information about the memory name , Please re create the stub file"));
  EXPECT_TRUE(krv_Core().registry->memories.empty());
  EXPECT_EQ(count_Calls("tf_dostop"), 1);
}

TEST_F(MemoryTaskTest, AMemoryTaskBeforeTheKernelIsReportedAndBindsNothing) {
  // The reset clears what the fixture set up, so the memory task can be queued before the $krv
  // call that starts the kernel.
  sim().reset();
  sim().addModule("krv", "krv", "krv.v", 2);
  sim().addStringParam("krv.from_File_Name", "");
  sim().addMemory("tb.mem", 2, 8);
  sim().addTaskCall("$krv_Memory", "krv", {"tb.mem"});
  sim().addTaskCall("$krv", "krv");
  testing::internal::CaptureStdout();
  sim().start();
  std::string console = testing::internal::GetCapturedStdout();
  // This report goes to standard output, which is captured around start.
  EXPECT_THAT(console, HasSubstr("The stub file isn't correct please re create it\n"));
  EXPECT_TRUE(krv_Core().registry->memories.empty());
}

}  // namespace
