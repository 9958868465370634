// Every public form of the Brix bench: its entry, top object, driver,
// collector, packet generator and field value sources, taken at its exact
// signature (a derived bench overrides the virtual ones), and the packet
// read through a const reference as a checker or a printer reads it. A
// missing form or a wrong argument or const-ness fails this file's build.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <type_traits>

#include "BrixBenchUtil.h"
#include "BrixGenParams.h"
#include "BrixPacket.h"
#include "BrixPacketCol.h"
#include "BrixPacketDefElemGen.h"
#include "BrixPacketDriver.h"
#include "BrixPacketGen.h"
#include "BrixPacketTb.h"
#include "BrixTestSupport.h"
#include "KrvGenConst.h"
#include "KrvMain.h"

namespace {

template <class Want, class Got>
constexpr bool is = std::is_same_v<Want, Got>;

static_assert(is<void (*)(int, char**), decltype(&krv_Main)>);
static_assert(is<void (BrixPacketTb::*)(), decltype(&BrixPacketTb::Start)>);
static_assert(std::has_virtual_destructor_v<BrixPacketTb>);

static_assert(is<void (BrixPacketDriver::*)(), decltype(&BrixPacketDriver::Init)>);
static_assert(is<bool (BrixPacketDriver::*)(KrvBitVec&), decltype(&BrixPacketDriver::MakePacket)>);
static_assert(is<bool (BrixPacketDriver::*)(), decltype(&BrixPacketDriver::Gen)>);
static_assert(is<void (BrixPacketDriver::*)(), decltype(&BrixPacketDriver::ResetPulseThread)>);
static_assert(is<void (BrixPacketDriver::*)(), decltype(&BrixPacketDriver::DriveThread)>);
static_assert(is<void (BrixPacketDriver::*)(), decltype(&BrixPacketDriver::ResetThread)>);

static_assert(is<void (BrixPacketCol::*)(), decltype(&BrixPacketCol::Init)>);
static_assert(is<void (BrixPacketCol::*)(), decltype(&BrixPacketCol::PacketInThread)>);
static_assert(is<void (BrixPacketCol::*)(), decltype(&BrixPacketCol::PacketOutThread)>);
static_assert(is<void (BrixPacketCol::*)(), decltype(&BrixPacketCol::ResetThread)>);
static_assert(is<uint32_t (BrixPacketCol::*)(uint32_t), decltype(&BrixPacketCol::ExpectedValue)>);
static_assert(is<bool (BrixPacketCol::*)(uint32_t, uint32_t), decltype(&BrixPacketCol::CompareValue)>);
static_assert(is<void (BrixPacketCol::*)(), decltype(&BrixPacketCol::CollectWord)>);

// A bench for a design that transforms the stream overrides the collector's
// and the driver's virtual operations.
class InvertingCol : public BrixPacketCol {
 public:
  uint32_t ExpectedValue(uint32_t input) override { return ~input; }
  bool CompareValue(uint32_t expected, uint32_t received) override {
    return BrixPacketCol::CompareValue(expected, received);
  }
  void CollectWord() override {}
  void Init() override {}
  void PacketInThread() override {}
  void PacketOutThread() override {}
  void ResetThread() override {}
};

class QuietDriver : public BrixPacketDriver {
 public:
  void Init() override {}
  bool MakePacket(KrvBitVec& bits) override { return BrixPacketDriver::MakePacket(bits); }
  void ResetPulseThread() override {}
  void DriveThread() override {}
  void ResetThread() override {}
};

class QuietTb : public BrixPacketTb {
 public:
  void Start() override { ++starts; }
  int starts = 0;
};

class BrixFormsTest : public BrixTest {};

TEST_F(BrixFormsTest, ComponentsAreBuiltAndOverriddenThroughTheirForms) {
  InvertingCol col;
  BrixPacketCol& as_Col = col;
  EXPECT_EQ(as_Col.ExpectedValue(0), 0xFFFFFFFFu);
  EXPECT_TRUE(as_Col.CompareValue(3, 3));
  EXPECT_FALSE(as_Col.CompareValue(3, 4));
  as_Col.Init();

  QuietDriver driver;
  BrixPacketDriver& as_Driver = driver;
  as_Driver.Init();
  EXPECT_EQ(static_cast<const BrixPacketDriver&>(driver).GetSentCount(), 0u);

  QuietTb tb;
  BrixPacketTb& top = tb;
  top.Start();
  EXPECT_EQ(tb.starts, 1);
  EXPECT_NE(static_cast<const BrixPacketTb&>(tb).GetDriver(), nullptr);
  EXPECT_NE(static_cast<const BrixPacketTb&>(tb).GetCollector(), nullptr);
  // The top object never frees its components; this one goes before the run ends.
  delete tb.GetDriver();
  delete tb.GetCollector();
}

TEST_F(BrixFormsTest, FieldValueSourceForms) {
  BrixPacketDefElemGen by_Entry;
  EXPECT_EQ(by_Entry.GetMode(), static_cast<uint32_t>(BrixPacketDefElemGen::mode_Const));
  BrixPacketDefElemGen constant(8, 0x5A);
  const BrixPacketDefElemGen& read = constant;
  EXPECT_EQ(read.GetValue(), 0x5Au);
  EXPECT_FALSE(read.HasGenerator());
  EXPECT_EQ(constant.gen(), 0x5Au);
  constant.Init(16, 0x1234);
  EXPECT_EQ(read.GetValue(), 0x1234u);
  constant.SetConst(7u, true);
  EXPECT_EQ(read.GetValue(), 7u);
  constant.SetConst(KrvBitVec(9, 16), false);
  EXPECT_EQ(constant.gen(), 9u);
  KrvGenConst three(8, 3);
  BrixPacketDefElemGen by_Generator(three);
  EXPECT_TRUE(by_Generator.HasGenerator());
  EXPECT_EQ(by_Generator.gen(), 3u);
  constant.InitGenerator(three);
  constant.SetGenerator(&three);
  constant.SetMode(BrixPacketDefElemGen::mode_Generator);
  EXPECT_EQ(constant.gen(), 3u);

  BrixGenParams params;
  BrixGenParams::LoadFromConfig(params);
  EXPECT_EQ(BrixGenParams::GetNumPalettes(), 0u);
}

TEST_F(BrixFormsTest, PacketGeneratorAndConstPacketReads) {
  BrixGenParams params;
  BrixPacketGen gen(params);
  BrixPacket* p = gen.new_Packet();
  ASSERT_NE(p, nullptr);
  BrixPacket* q = gen.new_Packet();
  const BrixPacket& a = *p;
  const BrixPacket& b = *q;
  // Each packet counts its container: the two differ there only.
  EXPECT_FALSE(a == b);
  bool found = false;
  EXPECT_EQ(a.GetField("ContainerCnt", found).ToUint(), 0u);
  EXPECT_TRUE(found);
  EXPECT_EQ(b.GetField("ContainerCnt", found).ToUint(), 1u);
  EXPECT_EQ(a.ContainerHeader.GetSize(), 192u);
  EXPECT_GE(a.GetValue().GetSize(), 704u);  // both headers, then the data
  std::ostringstream out;
  out << a;
  EXPECT_NE(out.str().find("ContainerCnt : 0x"), std::string::npos);
  testing::internal::CaptureStdout();
  brix_Print_Packet(1, "Sent", a);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("*** Packet #1 Sent ***"), std::string::npos);
  p->Release();
  q->Release();
}

}  // namespace
