// Bit vectors with signal operands, text writes to signals, the other-language
// record operations, arrays filled from memories, the output directory
// setting, and fields that generate their own way.
#include <gmock/gmock.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KrvBasePacketGenerator.h"
#include "KrvBitVecArr.h"
#include "KrvConfig.h"
#include "KrvCoreGlobals.h"
#include "KrvGenConst.h"
#include "KrvHdlMem.h"
#include "KrvPacket.h"
#include "KrvSig.h"
#include "KrvSigImpl.h"
#include "KrvTestSim.h"
#include "KrvTimeStep.h"

using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;

namespace {

// The 2-state value of msb-first 4-state text: z reads 1, x reads 0.
KrvBitVec from_Bits(const std::string& bits) {
  // Character 0 is the msb, so bit index = size - 1 - i. For example, "0z01" sets bits 2 and 0,
  // which is 5.
  KrvBitVec v(0, static_cast<uint32_t>(bits.size()));
  for (size_t i = 0; i < bits.size(); ++i)
    if (bits[i] == '1' || bits[i] == 'z') v.SetBit(static_cast<uint32_t>(bits.size() - 1 - i), true);
  return v;
}

// These constants are the values set on the signals at start, and also the text used to compute
// the expected 2-state values.
const std::string r4_Bits = "0z01";      // 5
const std::string r8_Bits = "10z1x011";  // 0xB3
const std::string wide_Bits =            // 70 bits, word 0 odd
    "101101"
    "x0110100"
    "z1110001"
    "10100101"
    "00001111"
    "11z00110"
    "0101x011"
    "10010110"
    "00000011";

class BitVecSigTest : public KrvSimTest {
 protected:
  // The order of these steps follows the SetUp of the simulator fixture. It registers the module,
  // three registers plus tb.data, a memory of 4 words of 8 bits and the task call that binds that
  // memory.
  void SetUp() override {
    KrvSimTest::SetUp();
    sim().addModule("tb", "tb", "tb.v", 1);
    sim().addReg("tb.r4", 4);
    sim().addReg("tb.r8", 8);
    sim().addReg("tb.wide", 70);
    sim().addReg("tb.data", 8);
    sim().addMemory("tb.mem", 4, 8);
    sim().addTaskCall("$krv_Memory", "krv", {"tb.mem"});
  }
  // Starts the simulation and gives the three registers their 4-state values.
  void start() {
    sim().start();
    sim().setValue("tb.r4", r4_Bits);
    sim().setValue("tb.r8", r8_Bits);
    sim().setValue("tb.wide", wide_Bits);
  }
  // Runs one time step now, as after a value change: the queued writes land.
  void step() {
    // Requests a synch first so that the end of the slot carries out the queued writes.
    request_Synch();
    sim().endSlot();
  }
  static bool stopped() { return krv_Core().stop_Requested; }
};

struct OpCase {
  const char* op;
  // Both forms must give the same result, one computed from the signal and the other from the
  // vector built by from_Bits.
  std::function<KrvBitVec(const KrvBitVec&, const KrvSig&)> with_Sig;
  std::function<KrvBitVec(const KrvBitVec&, const KrvBitVec&)> with_Vec;
};

// Each result is copied into its own vector so that later temporaries from the ring cannot
// overwrite it before the comparison.
#define BINARY(op)                                                                                               \
  OpCase {                                                                                                       \
#op, [](const KrvBitVec& a,                                                                                  \
            const KrvSig& s) { return KrvBitVec(a op s); }, [](const KrvBitVec& a,                               \
                                                               const KrvBitVec& b) { return KrvBitVec(a op b); } \
  }
// The compound forms work in place and return the vector itself.
#define COMPOUND(op)                                   \
  OpCase {                                             \
#op,                                                 \
        [](const KrvBitVec& a, const KrvSig& s) {        \
          KrvBitVec c(a);                                \
          KrvBitVec& r = (c op s);                       \
          EXPECT_EQ(&r, &c);                             \
          return c;                                      \
        },                                               \
        [](const KrvBitVec& a, const KrvBitVec& b) {     \
          KrvBitVec c(a);                                \
          c op b;                                        \
          return c;                                      \
        } \
  }
// The bool result is wrapped in a 1-bit vector so that compares are checked the same way as the
// other operators.
#define COMPARE(op)                                                                                                 \
  OpCase {                                                                                                          \
#op,                                                                                                            \
        [](const KrvBitVec& a,                                                                                      \
           const KrvSig&                                                                                            \
               s) { return KrvBitVec((a op s) ? 1u : 0u, 1); },                                                     \
                                                             [](const KrvBitVec& a,                                 \
                                                                const KrvBitVec&                                    \
                                                                    b) { return KrvBitVec((a op b) ? 1u : 0u, 1); } \
  }

TEST_F(BitVecSigTest, EveryOperatorWithASignalOnTheRightActsOnTheSignalsTwoStateValue) {
  start();
  const std::vector<OpCase> ops = {
      BINARY(|),    BINARY(^),    BINARY(&),    BINARY(+),    BINARY(-),     BINARY(*),     BINARY(/),
      BINARY(%),    BINARY(<<),   BINARY(>>),   COMPOUND(|=), COMPOUND(^=),  COMPOUND(&=),  COMPOUND(+=),
      COMPOUND(-=), COMPOUND(*=), COMPOUND(/=), COMPOUND(%=), COMPOUND(<<=), COMPOUND(>>=), COMPARE(==),
      COMPARE(!=),  COMPARE(<),   COMPARE(>),   COMPARE(<=),  COMPARE(>=),
  };
  // The 100-bit left operand has bits 0..2, 63 and 90..99 set, so it spans more than two words.
  KrvBitVec wide_Left(0, 100);
  wide_Left.SetUint64(0x8000000000000007ull);
  wide_Left.SetRange(90, 99, 0x3FFu);
  KrvBitVec big_40(0, 40);
  big_40.SetUint64(0x123456789Aull);
  // The 0xB3 operand equals r8's 2-state value, so the equality and ordering compares also see an
  // equal case.
  const std::vector<KrvBitVec> lefts = {KrvBitVec(0xF0, 8), KrvBitVec(5, 40), big_40, KrvBitVec(0xB3, 8),
                                        wide_Left};
  struct Sig {
    const char* name;
    std::string bits;
  } sigs[] = {{"tb.r4", r4_Bits}, {"tb.r8", r8_Bits}, {"tb.wide", wide_Bits}};
  for (const Sig& sig : sigs) {
    KrvSig s(sig.name);
    const KrvBitVec value = from_Bits(sig.bits);
    for (const KrvBitVec& a : lefts) {
      for (const OpCase& c : ops) {
        SCOPED_TRACE(std::string(sig.name) + " " + c.op + " left " + a.GetStr(2));
        KrvBitVec got = c.with_Sig(a, s);
        KrvBitVec want = c.with_Vec(a, value);
        EXPECT_EQ(got.GetSize(), want.GetSize());
        // Comparing binary text checks every bit, including bits above 64.
        EXPECT_STREQ(got.GetStr(2), want.GetStr(2));
      }
    }
  }
  EXPECT_THAT(log(), Not(HasSubstr("Error")));
  EXPECT_FALSE(stopped());
}

TEST_F(BitVecSigTest, ASignalGivesItsWidthOnConstructionAndTheValueOnAssignment) {
  start();
  KrvSig wide("tb.wide"), r8("tb.r8");
  // Copy-initialisation takes the signal's width of 70.
  KrvBitVec copy = wide;  // copy-initialisation: a bench writes it so
  EXPECT_EQ(copy.GetSize(), 70u);
  EXPECT_TRUE(copy == from_Bits(wide_Bits));
  struct Case {
    uint32_t width;
    KrvSig* sig;
    uint64_t expected;
  } cases[] = {{16, &r8, 0xB3}, {4, &r8, 0x3}, {40, &wide, 0x0FE6539603ull}, {3, &wide, 0x3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    KrvBitVec v(0, c.width);
    v.SetAllOnes();
    KrvBitVec& r = (v = *c.sig);
    EXPECT_EQ(&r, &v);
    EXPECT_EQ(v.GetSize(), c.width);
    EXPECT_EQ(v.GetUint64(), c.expected);
  }
  EXPECT_FALSE(stopped());
}

TEST_F(BitVecSigTest, AHandleWithoutARecordIsReportedAndCountsAsZero) {
  start();
  KrvSig none;
  // A handle bound to no record yields a 32-bit 0. Operators treat it as 0, log the error and
  // request a stop.
  KrvBitVec from_None = none;
  EXPECT_EQ(from_None.GetSize(), 32u);
  EXPECT_EQ(from_None, 0u);
  KrvBitVec a(0x77, 8);
  EXPECT_EQ(KrvBitVec(a + none), 0x77u);
  EXPECT_TRUE(a > none);
  EXPECT_THAT(log(), HasSubstr("Signal Not initial stop simulation\n"));
  EXPECT_TRUE(stopped());
}

TEST_F(BitVecSigTest, TextWrittenToASignalIsConvertedAndFittedToItsWidth) {
  start();
  KrvSig data("tb.data");
  struct Case {
    std::function<KrvBitVec&(KrvSig&)> write;
    uint64_t expected;
  } cases[] = {
      {[](KrvSig& s) -> KrvBitVec& { return s = "0x5A"; }, 0x5A},
      {[](KrvSig& s) -> KrvBitVec& { return s = "0X3c"; }, 0x3C},
      {[](KrvSig& s) -> KrvBitVec& { return s = "200"; }, 200},
      {[](KrvSig& s) -> KrvBitVec& { return s = "0x1FF"; }, 0xFF},  // cut to 8 bits
      {[](KrvSig& s) -> KrvBitVec& { return s = std::string("0x7"); }, 0x7},
      {[](KrvSig& s) -> KrvBitVec& { return s = 0; }, 0},  // the literal 0 stays a number
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    sim().clearCalls();
    KrvBitVec& r = c.write(data);
    EXPECT_EQ(r.GetSize(), 8u);
    EXPECT_EQ(r.GetUint64(), c.expected);
    // The write lands only after a time step, with exactly one acc_set_value call.
    step();
    EXPECT_EQ(count_Calls("acc_set_value"), 1);
    EXPECT_EQ(sim().value("tb.data"), c.expected);
  }
  EXPECT_THAT(log(), Not(HasSubstr("Error")));
}

TEST_F(BitVecSigTest, BadTextToASignalIsReportedAndANullTextWritesNothing) {
  start();
  KrvSig data("tb.data");
  data = "1z";
  EXPECT_THAT(log(), HasSubstr("Error ***: at KrvBitVec object at assign string as a value: "));
  EXPECT_TRUE(stopped());
  // The stop flag is cleared by hand so the next check can see that the null text sets it again.
  krv_Core().stop_Requested = false;
  step();
  sim().clearCalls();
  data = static_cast<const char*>(nullptr);
  EXPECT_THAT(log(), HasSubstr("a null text"));
  EXPECT_TRUE(stopped());
  step();
  // Neither the bad text nor the null text leads to any write.
  EXPECT_EQ(count_Calls("acc_set_value"), 0);
  KrvSig none;
  // Writing text through an unbound handle reports the same error as reading from one.
  none = "0x5";
  EXPECT_THAT(log(), HasSubstr("Signal Not initial stop simulation\n"));
}

TEST_F(BitVecSigTest, OtherLanguageEnumOperationsRefuseVerilogObjectsAndCheckTheIndex) {
  start();
  KrvSigImpl* r8 = KrvSig("tb.r8").GetImpl();
  struct Case {
    bool assign;
    uint32_t index;
    const char* text;
    bool error;
  } cases[] = {
      {true, 0, "method AssignStdEnumVal not supported for verilog", false},
      {false, 7, "method GetStdEnumVal not supported for verilog", false},
      {true, 8, "The error is :\nIndex 8 is out of range for AssignStdEnumVal\n", true},
      {false, 100, "The error is :\nIndex 100 is out of range for GetStdEnumVal\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    sim().clearCalls();
    krv_Core().stop_Requested = false;
    if (c.assign)
      r8->AssignStdEnumVal(c.index, 1);
    else
      EXPECT_EQ(r8->GetStdEnumVal(c.index), 0u);
    EXPECT_EQ(stopped(), c.error);
    if (c.error)
      EXPECT_THAT(log(), HasSubstr(c.text));
    else
      EXPECT_THAT(log(), EndsWith(c.text));  // no line end
    step();
    // None of the four calls writes to the signal.
    EXPECT_EQ(count_Calls("acc_set_value"), 0);
  }
  // The register still holds its start value.
  EXPECT_EQ(KrvSig("tb.r8").GetValue(), from_Bits(r8_Bits));
}

TEST_F(BitVecSigTest, AnArrayTakesTheMemorysWordsAtItsOwnWidth) {
  start();
  // Word 1, "1x0z0011", reads 0x83 here, because in memory words both x and z read 0, unlike
  // from_Bits.
  const char* words[] = {"00000001", "1x0z0011", "11111111", "01111110"};
  for (int a = 0; a < 4; ++a) sim().setWord("tb.mem", a, words[a]);
  KrvHdlMem mem("tb.mem");
  KrvBitVecArr wide(4, 12), narrow(4, 4);
  wide.SetAllOnes();
  KrvBitVecArr& r = (wide = mem);
  EXPECT_EQ(&r, &wide);
  // Each element keeps its own width, so the 4-bit array keeps only the low nibble of each word.
  narrow = mem;
  const uint32_t expected[] = {0x01, 0x83, 0xFF, 0x7E};  // x and z read 0
  for (uint32_t k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(wide[k].GetSize(), 12u);
    EXPECT_EQ(wide[k], expected[k]);
    EXPECT_EQ(narrow[k], expected[k] & 0xF);
  }
  EXPECT_THAT(log(), Not(HasSubstr("Error")));

  KrvHdlMem none;
  // An unbound memory leaves the array unchanged, logs an error and requests a stop.
  wide = none;
  EXPECT_EQ(wide[1], 0x83u);
  EXPECT_THAT(log(), HasSubstr("The error is :\nno memory is bound under the name \n"));
  EXPECT_TRUE(stopped());
}

TEST_F(BitVecSigTest, SettingTheOutputDirectoryCreatesItsPath) {
  start();
  write_File("plain", "x");
  struct Case {
    const char* dir;
    bool made;
  } cases[] = {{"out/a/b", true}, {"", true}, {"out/a/b", true}, {"plain/sub", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dir);
    EXPECT_EQ(KrvConfig::set_Output_Dir(c.dir), c.made);
    EXPECT_EQ(KrvConfig::get_Output_Dir(), c.dir);
    if (c.made && *c.dir) {
      EXPECT_TRUE(std::filesystem::is_directory(c.dir));
    }
  }
}

// A field that marks what it generated, so the call is seen.
class MarkingField : public KrvField {
 public:
  // Counts each call, fills the field through the base class and then sets bit 15 as the mark.
  void Generate(KrvGen& gen, bool fill) override {
    ++calls;
    KrvBitVec::Generate(gen, fill);
    SetBit(15, true);
  }
  int calls = 0;
};

class MarkedPacket : public KrvPacket {
 public:
  // Registers the field with the packet as 16 bits wide.
  MarkedPacket() { field.set_Field(this, 16); }
  MarkingField field;
};

class MarkedGen : public KrvBasePacketGenerator {
 public:
  // Builds the field infos from the shape packet, then has the named generator drive its field.
  explicit MarkedGen(KrvGen* gen) {
    CreateInfos(shape);
    SetByGenerator(shape.field, gen, "marked", true);
  }
  // Adds a packet only when the pool is empty, one at a time. made owns it, so the pool's pointer
  // stays valid as long as the generator exists.
  void refill_Pool() override {
    if (GetPoolSize() > 0) return;
    made.push_back(std::make_unique<MarkedPacket>());
    AddPackets(made.back().get(), 1);
  }
  MarkedPacket shape;
  std::vector<std::unique_ptr<MarkedPacket>> made;
};

TEST_F(BitVecSigTest, AFieldGeneratedByAGeneratorUsesItsOwnGenerate) {
  start();
  KrvGenConst byte_25(8, 0x25);
  MarkedGen g(&byte_25);
  auto& p = static_cast<MarkedPacket&>(*g.GenPacket());
  EXPECT_EQ(p.field.calls, 1);
  // The constant 8-bit 0x25 fills both bytes, giving 0x2525, and the mark then sets bit 15 to make
  // 0xA525.
  EXPECT_EQ(p.field.ToUint(), 0xA525u);  // two chunks of the generator's width, then the mark
  KrvBitVec& as_Vector = p.field;
  // The call goes through a KrvBitVec reference and still reaches the field's own Generate.
  as_Vector.Generate(byte_25, false);
  EXPECT_EQ(p.field.calls, 2);
  // With fill set to false, only the low byte takes 0x25, and bit 15 is the mark, which gives
  // 0x8025.
  EXPECT_EQ(p.field.ToUint(), 0x8025u);
  EXPECT_FALSE(stopped());
}

}  // namespace
