// Every public form of fields, packets, bit streams, packet generators, the
// sequence checker, the CRC engine and the value generators, called with the
// argument types a bench uses and, for what only reads, through const
// references. A form that is missing or takes the wrong arguments or
// const-ness fails this file's build; the checks pin the cheap results.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "KrvBasePacketGenerator.h"
#include "KrvCheckSequencePacket.h"
#include "KrvCoverCross.h"
#include "KrvCoverCrossPoint.h"
#include "KrvCoverSingle.h"
#include "KrvCrc.h"
#include "KrvFieldInfo.h"
#include "KrvGenConst.h"
#include "KrvGenD.h"
#include "KrvGenFixPoint.h"
#include "KrvGenNextStep.h"
#include "KrvGenRangeList.h"
#include "KrvGenRepeat.h"
#include "KrvGenWeighted.h"
#include "KrvPacket.h"
#include "KrvPacketSink.h"
#include "KrvTestSim.h"

namespace {

// a (8 bits), b (8 bits); the generator names them "a" and "b".
class TwoPacket : public KrvPacket {
 public:
  // The two fields are attached in declaration order, which the checks depend on: index 0 is a,
  // index 1 is b, and the packet reports 16 bits in two fields.
  TwoPacket() {
    a.set_Field(this, 8);
    b.set_Field(this, 8);
  }
  // The hooks only count their calls; the tests expect pre and post to be 1 after one GenPacket
  // and bound to be 1 after one BindPacket.
  void pre_Generate() override { ++pre; }
  void post_Bind() override { ++bound; }
  void post_Generate() override { ++post; }
  KrvField a, b;
  int pre = 0, bound = 0, post = 0;
};

// Its rules make a the constant 0x12 and b a copy of a, so each packet it fills holds 0x12 in both
// fields and has the value 0x1212, which is 4626 in the text read_Packet is expected to build.
class TwoGen : public KrvBasePacketGenerator {
 public:
  // The rules are set in the constructor so that GetInfoIndex, GetInfo and GenPacket find them
  // before any other call.
  TwoGen() { on_Gen(); }
  void on_Gen() override {
    // The const cast selects the const-reference form; the infos follow the model's field order,
    // so "a" is info 0 and "b" is info 1.
    CreateInfos(static_cast<const TwoPacket&>(model));
    SetByConst(model.a, KrvBitVec(0x12, 8), "a");
    SetByField(model.b, krv_Field_Copy, static_cast<const KrvField&>(model.a), "b");
  }
  // A packet is added only when the pool is empty, and next++ % 4 cycles through made, so the
  // fifth refill hands out made[0] again.
  void refill_Pool() override {
    if (GetPoolSize() == 0) AddPackets(&made[next++ % 4], 1);
  }
  TwoPacket model;
  TwoPacket made[4];
  uint32_t next = 0;
};

// What only reads a packet or a field, through const references.
bool same(const KrvPacket& a, const KrvPacket& b) { return a == b; }
// differ is called with its arguments in both orders below, so != is checked from either side.
bool differ(const KrvPacket& a, const KrvPacket& b) { return a != b; }
uint32_t value_Of(const KrvField& f) { return f.GetValue().ToUint(); }

// Joins every const read into one comma-separated string so that a single expectation pins them
// all; for a generated TwoPacket each lookup of b gives 18, and GetFieldName maps field 1's
// address back to "b".
std::string read_Packet(const KrvPacket& p) {
  bool found = false;
  const KrvField& by_Found = p.GetField("b", found);
  std::ostringstream out;
  out << p;
  // The output of << and Print is only checked to be non-empty, which adds the final ",printed".
  p.Print(out, 2);
  return std::to_string(p[0].ToUint()) + "," + std::to_string(p.GetField(1u).ToUint()) + "," +
         std::to_string(p.GetField(std::string("b")).ToUint()) + "," + std::to_string(by_Found.ToUint()) + "," +
         (found ? "found" : "none") + "," + p.GetFieldName(&p[1]) + "," + std::to_string(p.GetSize()) + "," +
         std::to_string(p.GetValue().ToUint()) + "," + std::to_string(p.Flatten(1).ToUint()) + "," + p.GetName() +
         "," + std::to_string(p.GetStatus()) + "," + std::to_string(p.GetSource()) + "," +
         std::to_string(p.GetTimeStamp().GetSize()) + "," + (p.IsPacket() ? "packet" : "field") + "," +
         std::to_string(p.GetFieldCount()) + (out.str().empty() ? "" : ",printed");
}

class StimulusFormsTest : public KrvSimTest {};

TEST_F(StimulusFormsTest, FieldAndPacketFormsAndTheirConstReads) {
  KrvField loose;
  EXPECT_EQ(loose.GetSize(), 32u);
  EXPECT_FALSE(loose.IsPhysical());
  EXPECT_EQ(loose.GetOwner(), nullptr);
  loose.set_Field(nullptr, 12);
  EXPECT_TRUE(loose.IsPhysical());
  loose = 0xABCu;
  EXPECT_TRUE(loose.refresh_Value());
  EXPECT_EQ(loose.GetCachedValue(), 0xABCu);
  loose.hook9(0);
  loose.hook10(0);
  KrvGenConst seven(32, 7);
  loose.Generate(seven, false);
  EXPECT_EQ(value_Of(loose), 7u);

  TwoGen gen;
  KrvPacket* p = gen.GenPacket();
  ASSERT_NE(p, nullptr);
  TwoPacket& two = static_cast<TwoPacket&>(*p);
  EXPECT_EQ(two.pre, 1);
  EXPECT_EQ(two.post, 1);
  p->Set(krvGood, krvCollector, "one");
  const KrvPacket& cp = *p;
  // After Set(krvGood, krvCollector, "one") the name reads "one" and status and source read 2 and
  // 1; the other numbers follow from two fields of 0x12.
  EXPECT_EQ(read_Packet(cp), "18,18,18,18,found,b,16,4626,18,one,2,1,64,packet,2,printed");
  // The owner is the packet that was generated, not the generator's model.
  EXPECT_EQ(cp.GetField(0u).GetOwner(), p);
  EXPECT_EQ(&cp.GetTimeStamp(), &p->GetTimeStamp());

  TwoPacket other;
  other.a = 0x12u;
  other.b = 0x12u;
  // other was never generated, yet it compares equal because only the field values differ or
  // match.
  EXPECT_TRUE(same(cp, other));
  EXPECT_FALSE(differ(cp, other));
  other.b = 0x13u;
  EXPECT_FALSE(same(cp, other));
  EXPECT_TRUE(differ(other, cp));
  testing::internal::CaptureStdout();
  // PrintDiff writes to stdout, which is captured to find the header for field 1, the only field
  // that differs.
  KrvPacket::PrintDiff(cp, static_cast<const KrvPacket&>(other));
  EXPECT_NE(testing::internal::GetCapturedStdout().find("------diff in field no 1 ------"), std::string::npos);
  static_cast<KrvPacket&>(other) = cp;
  EXPECT_TRUE(same(other, cp));
  // A copy from a const packet into a packet of another count is refused.
  KrvPacket empty;
  empty = cp;
  EXPECT_EQ(empty.GetFieldCount(), 0u);

  // refresh_Values returns true and b's cached value becomes 0x12, the generated value.
  p->refresh();
  EXPECT_TRUE(p->refresh_Values());
  EXPECT_EQ(two.b.GetCachedValue(), 0x12u);
  // The store flag is static, so it is set and read through the class rather than a packet.
  KrvPacket::set_Store_Values(false);
  EXPECT_FALSE(KrvPacket::get_Store_Values());
  p->Generate(&gen);
  p->GenNested(nullptr);  // not nested: reported, nothing changes
  cp.error("probe");
  p->Release();
  // GenPacket had emptied the pool, so the released packet is now its one entry.
  EXPECT_EQ(gen.GetPoolSize(), 1u);

  // BindPacket runs post_Bind once on the packet it hands out.
  KrvPacket* bound = gen.BindPacket();
  EXPECT_EQ(static_cast<TwoPacket*>(bound)->bound, 1);
  bound->Release();
}

TEST_F(StimulusFormsTest, BitStreamForms) {
  TwoPacket p;
  // Each CollectData call must return this same iterator, and it takes one 8-bit chunk per field.
  KrvPacketIter* it = p.StartCollection(false);
  ASSERT_NE(it, nullptr);
  EXPECT_EQ(p.CollectData(0x34u, 8), it);
  // a is filled first and holds the low byte: 0x34 then 0x56 read back as 0x5634, and the iterator
  // ends at last_Step.
  EXPECT_EQ(p.CollectData(KrvBitVec(0x56, 8), 8), it);
  EXPECT_EQ(it->GetState(), static_cast<uint32_t>(KrvPacketIter::last_Step));
  EXPECT_EQ(p.GetValue().ToUint(), 0x5634u);
  // CollectAll loads all 16 bits at once and replaces the collected value.
  p.CollectAll(KrvBitVec(0xBEEF, 16), false);
  EXPECT_EQ(p.GetValue().ToUint(), 0xBEEFu);
  ASSERT_NE(p.StartIteration(false), nullptr);
  // Next(16) returns the whole packet as a single chunk.
  const KrvPacketIter* out = p.Next(16);
  EXPECT_EQ(out->GetChunk().ToUint(), 0xBEEFu);
  // The per-field slots of the streams are public too.
  KrvPacketIter* again = p.StartCollection(false);
  static_cast<KrvField&>(p).CollectData(*again);
  p.a.Next(*p.StartIteration(false));
}

TEST_F(StimulusFormsTest, PacketGeneratorForms) {
  TwoGen gen;
  const TwoGen& cgen = gen;
  // Info indexes follow the model's field order, and a field's name is read back from its info.
  EXPECT_EQ(cgen.GetInfoIndex("b"), 1u);
  EXPECT_EQ(cgen.GetFieldName(gen.model.b), "b");
  EXPECT_NE(cgen.GetInfo(0), nullptr);
  EXPECT_EQ(cgen.GetInfoCount(), 2u);
  KrvField& f = gen.model.a;
  KrvGenConst one(8, 1);
  // Each SetBy call below sets field a's rule again; the null cover pointers are cast to choose
  // the overload.
  gen.SetByGenerator(f, &one, "a", false);
  gen.SetByRange(f, "1-3", "a", true);
  gen.SetByConst(f, KrvBitVec(1, 8), "a");
  gen.SetByCover(f, static_cast<KrvCoverSingle*>(nullptr), "a");
  gen.SetByCrossCover(f, static_cast<KrvCoverCross*>(nullptr), "a");
  KrvCoverCrossPoint point;
  gen.SetByCrossCoverItem(f, &point, 0, "a");
  const KrvField& over = gen.model.b;
  // These are the same CRC arguments that CrcForms passes to init.
  gen.SetByCrc(f, over, 8, 0x07, 0, 0, false, "a");
  gen.SetByField(f, krv_Field_Above, over, "a");
  gen.SetByParity(f, "a");
  gen.SetByFieldParity(f, over, "a");
  gen.SetByUser(f, nullptr, "a");
  gen.SetByNestedGenerator(f, nullptr, "a");
  gen.SetFieldName(f, "a");
  // Info 0 belongs to a and holds the kind of the last rule set on it, the nested generator.
  EXPECT_EQ(gen.GetInfo(0)->kind, static_cast<uint32_t>(krv_By_Nested_Generator));
  EXPECT_EQ(gen.GetPacket(), nullptr);
  gen.SetByConst(f, KrvBitVec(3, 8), "a");
  // A packet from new_Packet, filled by GenPacketNested, takes the constant 3 that was just set on
  // a.
  KrvPacket* p = gen.new_Packet();
  gen.GenPacketNested(*p);
  EXPECT_EQ(p->GetField(0u).ToUint(), 3u);
  p->Release();
  cgen.error("probe");
}

// A checker that counts its reactions; each one keeps the packets alive.
class CountingChecker : public KrvCheckSequencePacket {
 public:
  void on_Bad_Packet(KrvPacket*) override { ++bad; }
  void on_Ignored_Packet(KrvPacket*) override { ++ignored; }
  // on_Equal and report also call the base versions, so the checker's own bookkeeping, read
  // through get_Good_From_Collector, still moves forward.
  void on_Equal(KrvPacket* sent, KrvPacket* collected) override {
    ++equal;
    KrvCheckSequencePacket::on_Equal(sent, collected);
  }
  void on_Not_Equal() override { ++not_Equal; }
  void on_Time_Out_Stop(KrvPacket*) override {}
  void report() override {
    ++reports;
    KrvCheckSequencePacket::report();
  }
  int bad = 0, ignored = 0, equal = 0, not_Equal = 0, reports = 0;
};

TEST_F(StimulusFormsTest, SequenceCheckerForms) {
  TwoGen gen;
  CountingChecker checker;
  // Packets arrive through the KrvPacketSink base and also directly, so both forms of on_Packet
  // are built.
  KrvPacketSink& sink = checker;
  // A collector packet that comes before any sender packet is ignored; the sender packet is then
  // matched by the next collector packet, and both hold 0x12 twice, so they compare equal.
  KrvPacket* lone = gen.GenPacket();
  lone->Set(krvGood, krvCollector, "");
  sink.on_Packet(lone);
  KrvPacket* sent = gen.GenPacket();
  sent->Set(krvGood, krvSender, "");
  sink.on_Packet(sent);
  KrvPacket* got = gen.GenPacket();
  got->Set(krvGood, krvCollector, "");
  checker.on_Packet(got);
  EXPECT_EQ(checker.ignored, 1);
  EXPECT_EQ(checker.equal, 1);
  checker.report();
  const KrvCheckSequencePacket& c = checker;
  EXPECT_EQ(c.get_Name(), "");
  EXPECT_EQ(c.get_Good_From_Collector(), 1u);
  c.error("probe");
}

TEST_F(StimulusFormsTest, CrcForms) {
  KrvCrc crc;
  // Over the nine ASCII digits these settings give 0xF4, the usual check value for CRC-8 with
  // polynomial 0x07.
  crc.init(8, 0x07, 0, 0, false);
  crc.reset();
  const uint8_t text[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  EXPECT_EQ(crc.update_Bytes(text, 9), 0xF4u);
  crc.reset();
  KrvBitVec bytes(0, 72);
  // Byte i goes to byte position i of the 72-bit vector, so after reset the bit-vector form sees
  // the same nine bytes and must give the same 0xF4.
  for (uint32_t i = 0; i < 9; ++i) bytes.SetByte(text[i], i);
  EXPECT_EQ(crc.update(bytes), 0xF4u);
  const KrvCrc& c = crc;
  // Reflection reverses the bits within 8 bits, so 0x01 becomes 0x80.
  EXPECT_EQ(c.reflect(0x01), 0x80u);
  // The table file is written in the test's working directory, which TearDown removes.
  EXPECT_TRUE(c.write_Table("crc_table.c", "crc8"));
}

// The generator handle's slots, called as a bench calls them.
void draw_All(KrvGen& g) {
  g.gen();
  g.gen_Double();
  g.gen_Int();
  g.gen_Bool();
  g.reset();
}

// What only reads a generator handle.
std::string describe(const KrvGen& g) { return g.get_Name() + "/" + std::to_string(g.get_Size()); }

TEST_F(StimulusFormsTest, ValueGeneratorForms) {
  KrvGenConst c0;
  c0.set_Const(8, 5);
  KrvGenConst c1(8, 5);
  c1.set_Name("five");
  EXPECT_EQ(c1.get_Name(), "five");
  c1.set_Size(8);
  draw_All(c1);
  EXPECT_EQ(describe(c1), "five/8");
  EXPECT_EQ(c0.gen(), 5u);

  // Equal bounds fix the draw: r0 gives 3, r1 gives 4, and r2, a copy of r1, also gives 4.
  KrvGenInRange r0;
  r0.set_Range(8, 3, 3);
  KrvGenInRange r1(8, 4, 4);
  KrvGenInRange r2(r1);
  EXPECT_EQ(r2.gen(), 4u);
  EXPECT_EQ(r0.gen(), 3u);

  const KrvRange pairs[] = {{0, 2}};
  KrvFastList<KrvRange> list;
  list.pushBack(KrvRange{0, 2});
  const std::vector<KrvRange> vec = {{0, 2}};
  KrvGenInRangeList in[] = {KrvGenInRangeList(), KrvGenInRangeList(8, "0-2"), KrvGenInRangeList(8, pairs, 1),
                            KrvGenInRangeList(8, list), KrvGenInRangeList(8, vec)};
  // With width 2 the values run from 0 to 3, and leaving out 0 to 2 leaves only 3, which every
  // form must give.
  KrvGenNotInRangeList out[] = {KrvGenNotInRangeList(), KrvGenNotInRangeList(2, "0-2"),
                                KrvGenNotInRangeList(2, pairs, 1), KrvGenNotInRangeList(2, list),
                                KrvGenNotInRangeList(2, vec)};
  in[0].set_Ranges(8, "0-2");
  in[0].set_Ranges(8, pairs, 1);
  in[0].set_Ranges(8, list);
  in[0].set_Ranges(8, vec);
  out[0].set_Ranges(2, "0-2");
  out[0].set_Ranges(2, pairs, 1);
  out[0].set_Ranges(2, list);
  out[0].set_Ranges(2, vec);
  for (KrvGenInRangeList& g : in) EXPECT_LE(g.gen(), 2u);
  for (KrvGenNotInRangeList& g : out) EXPECT_EQ(g.gen(), 3u);
  // Reading a generator's ranges changes nothing in it.
  const KrvGenInRangeList& cin = in[1];
  // The shared range list is cleared before the read, which shows the generator keeps its ranges
  // apart from that list.
  krv_Gen_Range_List().clear();
  EXPECT_EQ(cin.get_Ranges().getSize(), 1u);

  // The flag chooses the end to start from: false starts at the top, 2 for 0-2, and true at the
  // bottom, 5 for 5-6; after reset o[0] starts at 2 again.
  krv_Gen_In_Range_Order o[] = {krv_Gen_In_Range_Order(), krv_Gen_In_Range_Order(8, "5-6", true),
                                krv_Gen_In_Range_Order(8, pairs, 1, false), krv_Gen_In_Range_Order(8, list, true),
                                krv_Gen_In_Range_Order(8, vec, true)};
  o[0].set_Ranges(8, "0-2", false);
  o[0].set_Ranges(8, pairs, 1, false);
  o[0].set_Ranges(8, list, false);
  o[0].set_Ranges(8, vec, false);
  EXPECT_EQ(o[0].gen(), 2u);
  o[0].reset();
  EXPECT_EQ(o[0].gen(), 2u);
  EXPECT_EQ(o[1].gen(), 5u);
  EXPECT_EQ(o[2].gen(), 2u);
  const krv_Gen_In_Range_Order& co = o[1];
  krv_Gen_Range_List().clear();
  EXPECT_EQ(co.get_Ranges().getSize(), 1u);

  KrvGenNextStep n0;
  // From 0 in steps of 3 up to 9 the draws begin 0, 3; n1 is drawn once and then reset, so it
  // starts at 0 again.
  n0.set(8, 3, 0, 9, 0, true);
  KrvGenNextStep n1(8, 3, 0, 9, 0, true);
  n1.gen();
  n1.reset();
  EXPECT_EQ(n1.gen(), 0u);
  EXPECT_EQ(n0.gen(), 0u);
  EXPECT_EQ(n0.gen(), 3u);

  KrvGenWeighted w0;
  w0.init_Size(8);
  KrvGenWeighted w1(8);
  EXPECT_EQ(w1.add_Gen_Element(&c1, 50.0), 0u);
  EXPECT_EQ(w1.add_Gen_Element(&r1, 50.0), 1u);
  const KrvGenWeighted& cw = w1;
  EXPECT_EQ(cw.get_Gen_Count(), 2u);
  EXPECT_EQ(cw.get_Bounds(1).to, 999999999u);
  // The draw is 5 from c1 or 4 from r1; anything below 4 wraps to a large unsigned number, so this
  // one check covers both ends.
  EXPECT_LE(w1.gen() - 4, 1u);
  EXPECT_GE(w1.gen_Double(), 4.0);
  w1.clear();
  EXPECT_EQ(w1.get_Gen_Count(), 0u);

  KrvGenRepeat q0;
  q0.init_Size(8);
  KrvGenRepeat q1(8);
  // c1 counts twice and r1 once, so after reset the draws run 5, 5, 4.
  q1.add_Gen_Element(&c1, 2);
  EXPECT_EQ(q1.add_Gen_Element(&r1, 1), 1u);
  EXPECT_EQ(q1.gen(), 5u);
  q1.reset();
  EXPECT_EQ(q1.gen(), 5u);
  EXPECT_EQ(q1.gen(), 5u);
  EXPECT_EQ(q1.gen(), 4u);
  EXPECT_EQ(static_cast<const KrvGenRepeat&>(q1).get_Gen_Count(), 2u);
  q1.clear();
}

TEST_F(StimulusFormsTest, DoubleAndFixedPointGeneratorForms) {
  KrvGenConstD c(1.5);
  KrvGenD& as_D = c;
  EXPECT_EQ(as_D.gen_Double(), 1.5);
  // The integer draw of the constant 1.5 is expected to be 1.
  EXPECT_EQ(as_D.gen(), 1u);

  KrvGenInRangeD r0;
  r0.set_Range(2.0, 2.0);
  KrvGenInRangeD r1(5.0, 2.0);
  EXPECT_EQ(r0.gen_Double(), 2.0);
  EXPECT_GE(r1.gen_Double(), 2.0);

  const KrvGenInRangeListD::Pair pairs[] = {{1.0, 3.0}};
  const std::vector<KrvGenInRangeListD::Pair> vec = {{1.0, 3.0}};
  KrvGenInRangeListD l0;
  KrvGenInRangeListD l1("1-3");
  l0.set_Ranges("1-3");
  l0.set_Ranges(pairs, 1);
  l0.set_Ranges(vec);
  EXPECT_LE(l0.gen_Double(), 3.0);
  EXPECT_GE(l1.gen_Double(), 1.0);

  KrvGenNextStepD s0;
  s0.set(0.0, 1.0, 0.5, 0.0, true);
  // s0 starts at 0.0 and s1 at 0.5, its fourth argument; after reset s1 gives 0.5 again.
  KrvGenNextStepD s1(0.0, 1.0, 0.5, 0.5, true);
  EXPECT_EQ(s0.gen_Double(), 0.0);
  EXPECT_EQ(s1.gen_Double(), 0.5);
  s1.reset();
  EXPECT_EQ(s1.gen_Double(), 0.5);

  KrvGenSeqD q0;
  // The string is split at its commas, and the first draw is its first value, 1.5.
  KrvGenSeqD q1("1.5,2");
  q0.set(std::vector<double>{3.25});
  q0.set("3.25");
  EXPECT_EQ(q0.gen_Double(), 3.25);
  EXPECT_EQ(q1.gen_Double(), 1.5);

  KrvGenFixPoint f0;
  // With 4 and 4 as the first arguments, the integer draw stays below 256 and the double draw
  // below 16.
  f0.set(4, 4, 0, 0xFFFFFFFF);
  KrvGenFixPoint f1(4, 4, 0, 0xFFFFFFFF);
  EXPECT_LT(f0.gen(), 256u);
  EXPECT_LT(f1.gen_Double(), 16.0);
}

}  // namespace
