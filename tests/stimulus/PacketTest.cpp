// Fields and packets: layout, value, comparison, copy, lookups, printing,
// release, and the bit streams that fill and empty a packet.
#include <gmock/gmock.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "KrvBasePacketGenerator.h"
#include "KrvCoreGlobals.h"
#include "KrvPacket.h"
#include "KrvTestSim.h"

using testing::HasSubstr;
using testing::Not;

namespace {

// Names the fields of the packets it binds; its pool is filled by hand.
class NameGen : public KrvBasePacketGenerator {
 public:
  // Does nothing, so the pool holds only packets given back to it by hand, as the release test
  // does.
  void refill_Pool() override {}
  // Builds the generator's records from p's fields, names them by index, then binds p to this
  // generator so p's name lookups and printing go through it; names must not outnumber p's fields,
  // since p[i] past the count is reported.
  void name(KrvPacket& p, const std::vector<std::string>& names) {
    CreateInfos(p);
    for (uint32_t i = 0; i < names.size(); ++i) SetFieldName(p[i], names[i]);
    p.SetGenerator(this);
  }
};

// Plain fields of the given widths, registered in order.
class FlatPacket : public KrvPacket {
 public:
  // The vector is sized here and never grown, so the address each field registers with the packet
  // stays valid; parts[i] becomes field i in registration order.
  explicit FlatPacket(const std::vector<uint32_t>& widths) : parts(widths.size()) {
    for (size_t i = 0; i < widths.size(); ++i) parts[i].set_Field(this, widths[i]);
  }
  // The packet's copy only: the vector's own would move the fields.
  FlatPacket& operator=(const FlatPacket& other) {
    // Only the packet's copy runs, which takes the widths and values of the paired fields; parts
    // itself is left alone, so the registered addresses still hold.
    KrvPacket::operator=(other);
    return *this;
  }
  // Direct access that skips the packet's lookup, so tests can compare the address a lookup
  // returns with the real field.
  KrvField& part(size_t i) { return parts[i]; }

 private:
  std::vector<KrvField> parts;
};

// head (8 bits), inner packet (a 4-bit and a 12-bit leaf), tail (8 bits).
class InnerPacket : public KrvPacket {
 public:
  // x is registered first, so it takes the low 4 bits of this packet's value and y the 12 above
  // it.
  InnerPacket() {
    x.set_Field(this, 4);
    y.set_Field(this, 12);
  }
  KrvField x, y;
};

class OuterPacket : public KrvPacket {
 public:
  // Registration order sets bit order: head bits 0-7, inner bits 8-23, tail bits 24-31; inner's
  // own x and y are already registered by the time this body runs.
  OuterPacket() {
    head.set_Field(this, 8);
    inner.set_Field(this, 16);
    tail.set_Field(this, 8);
  }
  KrvField head;
  InnerPacket inner;
  KrvField tail;
};

class PacketTest : public KrvSimTest {
 protected:
  // The store-values flag is static, so it is cleared on both sides of each test; a test that sets
  // it cannot leak into the next.
  void SetUp() override {
    KrvSimTest::SetUp();
    KrvPacket::set_Store_Values(false);
  }
  void TearDown() override {
    KrvPacket::set_Store_Values(false);
    KrvSimTest::TearDown();
  }
  // The packet's error block for a packet without name, then the stop path.
  static std::string packet_Error(const std::string& message) {
    // The object name is empty because none of these packets is given one.
    return "Error ***: from KrvPacket object\nobject name is \nThe error is " + message + "\nstop simulation\n" +
           stop_Path_Text();
  }
  // Goes through the packet's stream operator, the same text the printing tests compare.
  static std::string print(KrvPacket& p) {
    std::ostringstream out;
    out << p;
    return out.str();
  }
};

// Banners that open and close every full packet print.
const std::string start_Line = "-----------------------  Start Print Packet  -----------------------\n";
const std::string end_Line = "-----------------------  End Print Packet  -----------------------\n";

// ---- layout and value ----

TEST_F(PacketTest, ValueConcatenatesPhysicalFieldsWithFieldZeroLowest) {
  // Widths 3, 5 and 8 put field 0 in bits 0-2, field 1 in bits 3-7 and field 2 in bits 8-15.
  FlatPacket p({3, 5, 8});
  KrvField loose;  // added without set_Field: not physical
  p.AddField(&loose);
  // The loose field holds 0xFF, yet it is counted in GetFieldCount and left out of both GetSize
  // and the value.
  loose = 0xFFu;
  p[0] = 0x5u;
  p[1] = 0x13u;
  p[2] = 0xA7u;
  EXPECT_EQ(loose.GetFieldIndex(), 3u);
  EXPECT_EQ(p.GetFieldCount(), 4u);
  EXPECT_EQ(p.GetSize(), 16u);
  KrvBitVec& v = p.GetValue();
  // The qualified call reads the bit vector's own width, bypassing any packet or field override.
  EXPECT_EQ(v.KrvBitVec::GetSize(), 16u);
  EXPECT_EQ(v.ToUint(), (0xA7u << 8) | (0x13u << 3) | 0x5u);
  // Flatten(2) joins only fields 0 and 1: 0x13 << 3 | 0x5 = 0x9D, 3 + 5 = 8 bits wide.
  EXPECT_EQ(p.Flatten(2).ToUint(), (0x13u << 3) | 0x5u);
  EXPECT_EQ(p.Flatten(2).KrvBitVec::GetSize(), 8u);
  // A field's assignment keeps its width.
  p[0] = 0xFu;
  // 0xF cut to 3 bits leaves 0x7.
  EXPECT_EQ(p[0].ToUint(), 0x7u);
}

TEST_F(PacketTest, NestedPacketContributesItsConcatenationInPlace) {
  OuterPacket p;
  p.head = 0x11u;
  p.inner.x = 0x3u;
  p.inner.y = 0xABCu;
  p.tail = 0x99u;
  EXPECT_TRUE(p.inner.IsPacket());
  EXPECT_EQ(p.inner.GetOwner(), &p);
  // Inner value is y << 4 | x = 0xABC << 4 | 0x3 = 0xABC3.
  EXPECT_EQ(p.inner.GetValue().ToUint(), 0xABC3u);
  // tail << 24 | inner << 8 | head = 0x99 << 24 | 0xABC3 << 8 | 0x11 = 0x99ABC311.
  EXPECT_EQ(p.GetValue().ToUint(), 0x99ABC311u);
  EXPECT_EQ(p.GetSize(), 32u);
  // Size counts a nested packet with its registered width, not its own sum.
  OuterPacket q;
  // The registered width becomes 4, so GetSize gives 8 + 4 + 8 = 20, while the value still carries
  // inner's full 16 bits of leaves, 32 in all.
  q.inner.Resize(4);
  EXPECT_EQ(q.GetSize(), 20u);
  EXPECT_EQ(q.GetValue().KrvBitVec::GetSize(), 32u);
}

TEST_F(PacketTest, ConstructionValues) {
  KrvPacket p;
  KrvField f;
  EXPECT_EQ(p.GetStatus(), static_cast<uint32_t>(krvGood));
  EXPECT_EQ(p.GetSource(), static_cast<uint32_t>(krvSender));
  EXPECT_EQ(p.GetTimeStamp().KrvBitVec::GetSize(), 64u);
  EXPECT_EQ(p.GetGenerator(), nullptr);
  EXPECT_EQ(p.GetName(), "");
  EXPECT_TRUE(p.IsPacket());
  EXPECT_FALSE(f.IsPacket());
  EXPECT_FALSE(f.IsPhysical());
  EXPECT_EQ(f.GetFieldIndex(), KrvField::no_Index);
  // A bare field is a 32-bit vector, not physical and without index; set_Field with no owner still
  // makes it physical with the given width.
  EXPECT_EQ(f.KrvBitVec::GetSize(), 32u);
  f.set_Field(nullptr, 7);
  EXPECT_TRUE(f.IsPhysical());
  EXPECT_EQ(f.GetSize(), 7u);
  p.Set(krvBad, krvCollector, "got");
  EXPECT_EQ(p.GetStatus(), static_cast<uint32_t>(krvBad));
  EXPECT_EQ(p.GetSource(), static_cast<uint32_t>(krvCollector));
  EXPECT_EQ(p.GetName(), "got");
}

TEST_F(PacketTest, AFieldDeletedThroughItsBitVectorRunsItsOwnDestructor) {
  // A field kind with state of its own, as benches write them.
  struct CountedField : KrvField {
    // A 40-character string goes beyond the in-place buffer of common standard libraries, so a
    // skipped destructor would also leak its storage.
    explicit CountedField(int& gone) : gone(gone), name(40, 'f') {}
    ~CountedField() override { ++gone; }
    int& gone;
    std::string name;
  };
  int gone = 0;
  // Deleting through the base pointer must reach the derived destructor, which bumps the counter
  // exactly once.
  KrvBitVec* v = new CountedField(gone);
  delete v;
  EXPECT_EQ(gone, 1);
}

// ---- lookups ----

TEST_F(PacketTest, IndexAtTheCountIsReportedAndGivesFieldZero) {
  // Every test here that expects a report starts the simulation first.
  sim().start();
  FlatPacket p({4, 4});
  p[0] = 0x9u;
  // With 2 fields, index 2 is one past the end: it is reported, and field 0 comes back in its
  // place; the message's upper bound equals the field count.
  KrvField& f = p[2];
  EXPECT_EQ(&f, &p.part(0));
  EXPECT_TRUE(krv_Core().stop_Requested);
  EXPECT_THAT(log(), HasSubstr(packet_Error("index 2 is out of range 0-2")));
}

TEST_F(PacketTest, EmptyPacketGivesADetachedZeroFieldNotANullOne) {
  sim().start();
  KrvPacket p;
  // With no fields, the lookup gives a 32-bit zero field that belongs to no packet, never a null
  // reference.
  KrvField& f = p[0];
  EXPECT_EQ(f.KrvBitVec::GetSize(), 32u);
  EXPECT_EQ(f.ToUint(), 0u);
  f = 0x1234u;  // writable, and the next lookup starts from zero again
  // Writing to that returned field does not stick: the next lookup reads zero again.
  EXPECT_EQ(p.GetField(0).ToUint(), 0u);
  bool found = true;
  // The name form clears found rather than reporting on its own for this empty packet.
  EXPECT_EQ(p.GetField("x", found).ToUint(), 0u);
  EXPECT_FALSE(found);
  EXPECT_EQ(p.GetFieldCount(), 0u);
  EXPECT_THAT(log(), HasSubstr(packet_Error("index 0 is out of range 0-0")));
}

TEST_F(PacketTest, NameLookupWithoutGeneratorIsReportedAndGivesFieldZero) {
  sim().start();
  FlatPacket p({8, 8});
  // Without a bound generator no names exist: the lookup is reported and gives field 0, and
  // GetFieldName gives an empty string.
  EXPECT_EQ(&p.GetField("b"), &p.part(0));
  EXPECT_EQ(p.GetFieldName(&p.part(1)), "");
  EXPECT_TRUE(krv_Core().stop_Requested);
  EXPECT_THAT(log(), HasSubstr(packet_Error("no generator holds the field names, field b is not found")));
}

TEST_F(PacketTest, NameLookupByGeneratorRecord) {
  sim().start();
  FlatPacket p({8, 8, 8});
  NameGen gen;
  gen.name(p, {"a", "b", "c"});
  EXPECT_EQ(&p.GetField("c"), &p.part(2));
  EXPECT_FALSE(krv_Core().stop_Requested);
  // An unknown name is reported by the generator, and the packet falls back to field 0.
  EXPECT_EQ(&p.GetField("zz"), &p.part(0));
  EXPECT_THAT(log(),
              HasSubstr("Error ***: from KrvPacketGenerator object\nThe error is no such Info field that is "
                        "name zz return UINT_MAX\nstop simulation\n"));
}

TEST_F(PacketTest, NameAndFlagLookupFindsALeafInsideANestedPacket) {
  OuterPacket p;
  NameGen outer_Names, inner_Names;
  outer_Names.name(p, {"head", "inner", "tail"});
  inner_Names.name(p.inner, {"x", "y"});
  bool found = false;
  // The search goes down into the nested packet and finds y among its leaves.
  EXPECT_EQ(&p.GetField("y", found), &p.inner.y);
  EXPECT_TRUE(found);
  EXPECT_EQ(&p.GetField("tail", found), &p.tail);
  EXPECT_TRUE(found);
  // The nested packet's own name is not compared.
  EXPECT_EQ(&p.GetField("inner", found), &p.head);
  EXPECT_FALSE(found);
  EXPECT_EQ(&p.GetField("none", found), &p.head);
  EXPECT_FALSE(found);
}

// ---- comparison and copy ----

TEST_F(PacketTest, EqualityPairsPhysicalFieldsByValueAndWidth) {
  // flip_Bit counts from bit 0 of the whole value; field 0 is 4 bits wide, so bit 9 is bit 5 of
  // b[1], and 0x123 ^ 0x20 = 0x103.
  struct Case {
    const char* what;
    std::vector<uint32_t> widths_B;
    uint32_t flip_Bit;  // bit of b's value to flip; 99 for none
    bool equal;
  };
  const Case cases[] = {
      {"same values", {4, 12}, 99, true},
      {"one differing bit", {4, 12}, 9, false},
      {"differing width, same value", {4, 13}, 99, false},
      {"more physical fields", {4, 12, 1}, 99, false},
  };
  for (const Case& c : cases) {
    FlatPacket a({4, 12});
    FlatPacket b(c.widths_B);
    a[0] = 0x5u;
    a[1] = 0x123u;
    b[0] = 0x5u;
    b[1] = 0x123u;
    if (c.flip_Bit != 99) b[1] = b[1].ToUint() ^ (1u << (c.flip_Bit - 4));
    // Both orders are checked, so the comparison must be symmetric in every case.
    EXPECT_EQ(a == b, c.equal) << c.what;
    EXPECT_EQ(b == a, c.equal) << c.what;
  }
}

// extra is added with AddField and never registered with set_Field, so it has no width in the
// packet and is skipped when the packets are compared.
TEST_F(PacketTest, FieldsThatAreNotPhysicalAreLeftOutOfTheComparison) {
  FlatPacket a({8});
  FlatPacket b({8});
  KrvField extra;
  extra = 0x77u;
  b.AddField(&extra);
  a[0] = 0x42u;
  b[0] = 0x42u;
  EXPECT_TRUE(a == b);
  b[0] = 0x43u;
  EXPECT_FALSE(a == b);
}

TEST_F(PacketTest, NestedPacketsCompareTheirContents) {
  // Both packets start from their default field values, so only inner.y sets them apart.
  OuterPacket a, b;
  a.inner.y = 0x100u;
  EXPECT_FALSE(a == b);
  b.inner.y = 0x100u;
  EXPECT_TRUE(a == b);
}

TEST_F(PacketTest, CopyTakesWidthsAndValuesOfPairedFields) {
  FlatPacket a({4, 12});
  FlatPacket b({8, 20});
  b[0] = 0xEEu;
  b[1] = 0xABCDEu;
  // The copy takes b's widths too: a[0] grows from 4 to 8 bits and a[1] from 12 to 20, giving
  // 0xABCDE << 8 | 0xEE = 0xABCDEEE.
  a = b;
  EXPECT_EQ(a[0].KrvBitVec::GetSize(), 8u);
  EXPECT_EQ(a[1].ToUint(), 0xABCDEu);
  EXPECT_TRUE(a == b);
  EXPECT_EQ(a.GetValue().ToUint(), 0xABCDEEEu);
}

TEST_F(PacketTest, CopyBetweenPacketsOfDifferentFieldCountsIsRefused) {
  sim().start();
  FlatPacket a({8});
  FlatPacket b({8, 8});
  a[0] = 0x12u;
  b[0] = 0x34u;
  // Field counts 1 and 2 differ, so the copy is reported and a keeps 0x12.
  a = b;
  EXPECT_EQ(a[0].ToUint(), 0x12u);
  EXPECT_THAT(
      log(),
      HasSubstr(packet_Error("could not copy (operator =) packet to this packet, fields size are not equal")));
}

// ---- printing ----

TEST_F(PacketTest, PrintOfATwoFieldPacket) {
  FlatPacket p({4, 12});
  NameGen gen;
  gen.name(p, {"alpha", "beta"});
  p.Set(krvGood, krvSender, "pkt");
  p[0] = 0xAu;
  p[1] = 0x3C5u;
  // Values print in hex with one digit per 4 bits of width: 4 bits give 0xa and 12 bits give
  // 0x3c5.
  EXPECT_EQ(print(p), start_Line +
                          "\tPacket info \n"
                          "\tPacket name is: pkt\n"
                          "\tNumber of Fields: 2\n"
                          "\tNo 0: alpha : 0xa\n"
                          "\tNo 1: beta : 0x3c5\n" +
                          end_Line);
}

TEST_F(PacketTest, PrintOfAnEmptyPacketAndOfAFieldThatIsNotPhysical) {
  KrvPacket empty;
  EXPECT_EQ(print(empty), start_Line + "\tPacket info \n\tPacket name is: \n\tNumber of Fields: 0\n" + end_Line);
  FlatPacket p({8});
  KrvField loose;
  p.AddField(&loose);
  // The loose field has no width, so it prints as not physical with no value; field 0 has no name
  // without a generator, and its 8 zero bits print as 0x00.
  EXPECT_THAT(print(p), HasSubstr("\tNumber of Fields: 2\n\tNo 0:  : 0x00\n\tNo 1: Not Physical field.\n"));
}

TEST_F(PacketTest, PrintIndentsANestedPacketByOneMoreTab) {
  OuterPacket p;
  NameGen outer_Names, inner_Names;
  outer_Names.name(p, {"head", "inner", "tail"});
  inner_Names.name(p.inner, {"x", "y"});
  p.head = 0x11u;
  p.inner.x = 0x3u;
  p.inner.y = 0xABCu;
  p.tail = 0x99u;
  // A nested packet prints its name and fields one tab deeper, without banners or a name line of
  // its own.
  EXPECT_EQ(print(p), start_Line +
                          "\tPacket info \n"
                          "\tPacket name is: \n"
                          "\tNumber of Fields: 3\n"
                          "\tNo 0: head : 0x11\n"
                          "\tNo 1:  Nested Packet inner\n"
                          "\t\tNumber of Fields: 2\n"
                          "\t\tNo 0: x : 0x3\n"
                          "\t\tNo 1: y : 0xabc\n"
                          "\tNo 2: tail : 0x99\n" +
                          end_Line);
}

TEST_F(PacketTest, PrintDiffListsDifferingFieldsAndTheLongerPacketsRest) {
  FlatPacket a({8, 8});
  FlatPacket b({8, 8, 12});
  a[0] = 0x01u;
  b[0] = 0x01u;
  a[1] = 0x0Fu;
  b[1] = 0xF0u;
  b[2] = 0xABCu;
  // PrintDiff writes to the log rather than a stream; equal field 0 is skipped, field 1 shows a's
  // value over b's, and field 2, which exists only in b, follows the notice.
  KrvPacket::PrintDiff(a, b);
  EXPECT_EQ(log(),
            "----------print the difference fields----------\n\n\n"
            "------diff in field no 1 ------\n0f\nf0\n"
            "\nthe following field exists only in one packet\n"
            "------diff in field no 2 ------\nabc\n");
}

// ---- release and the store-values flag ----

TEST_F(PacketTest, ReleaseFreesTheStreamsAndReturnsThePacketToItsPool) {
  FlatPacket p({8});
  NameGen gen;
  gen.name(p, {"a"});
  // Both streams are opened so that Release has two iterators to free.
  p.StartCollection(false);
  p.StartIteration(false);
  // The packet goes back to its bound generator, so the pool now holds it, and the next GetPacket
  // gives this same packet.
  p.Release();
  EXPECT_EQ(p.GetCollectIter(), nullptr);
  EXPECT_EQ(p.GetIterationIter(), nullptr);
  EXPECT_EQ(gen.GetPoolSize(), 1u);
  EXPECT_EQ(gen.GetPacket(), &p);
}

TEST_F(PacketTest, ReleaseWithoutGeneratorOnlyFreesTheStreams) {
  FlatPacket p({8});
  p.StartCollection(false);
  // With no generator there is no pool to go back to, and no report is made either.
  p.Release();
  EXPECT_EQ(p.GetCollectIter(), nullptr);
  EXPECT_FALSE(krv_Core().stop_Requested);
}

TEST_F(PacketTest, CollectAllCachesValuesOnlyWhenTheStoreFlagIsSet) {
  OuterPacket p;
  KrvBitVec data(0x99ABC311u, 32);
  // With the flag clear the fields are filled but their caches are not, so tail's cache still
  // reads 0.
  p.CollectAll(data, false);
  EXPECT_EQ(p.tail.GetCachedValue(), 0u);
  KrvPacket::set_Store_Values(true);
  EXPECT_TRUE(KrvPacket::get_Store_Values());
  // 0x99ABC311 splits into head 0x11, x 0x3, y 0xABC and tail 0x99, and each cache now holds its
  // field's value.
  p.CollectAll(data, false);
  EXPECT_EQ(p.head.GetCachedValue(), 0x11u);
  EXPECT_EQ(p.inner.y.GetCachedValue(), 0xABCu);
  EXPECT_EQ(p.tail.GetCachedValue(), 0x99u);
}

TEST_F(PacketTest, RefreshCachesSixtyFourBits) {
  FlatPacket p({72});
  p[0].SetUint64(0x0123456789ABCDEFull);
  // Bits 64-71 are set, yet the cache keeps only the low 64 bits.
  p[0].SetRange(64, 71, 0xFFu);
  p.refresh();
  EXPECT_EQ(p[0].GetCachedValue(), 0x0123456789ABCDEFull);
}

// ---- bit streams ----

TEST_F(PacketTest, CollectingThreeFieldsFromOneChunk) {
  FlatPacket p({8, 8, 8});
  p.StartCollection(false);
  // The 24-bit chunk is spread lowest bits first: 0xA1 to field 0, 0xB2 to field 1, 0xC3 to field
  // 2, completing the packet in one call.
  KrvPacketIter* it = p.CollectData(KrvBitVec(0xC3B2A1u, 24), 24);
  ASSERT_NE(it, nullptr);
  EXPECT_EQ(it, p.GetCollectIter());
  EXPECT_EQ(p[0].ToUint(), 0xA1u);
  EXPECT_EQ(p[1].ToUint(), 0xB2u);
  EXPECT_EQ(p[2].ToUint(), 0xC3u);
  EXPECT_EQ(it->GetState(), static_cast<uint32_t>(KrvPacketIter::last_Step));
}

TEST_F(PacketTest, ChunkBeyondTheLastFieldIsIgnoredAndASecondCallReportsLastStep) {
  sim().start();
  FlatPacket p({8, 8, 8});
  p.StartCollection(false);
  // The fields hold 24 bits, so the chunk's top byte 0xFF is dropped without a report.
  KrvPacketIter* it = p.CollectData(0xFFC3B2A1u, 32);
  EXPECT_EQ(it->GetState(), static_cast<uint32_t>(KrvPacketIter::last_Step));
  EXPECT_EQ(p.GetValue().ToUint(), 0xC3B2A1u);
  EXPECT_FALSE(krv_Core().stop_Requested);
  // A call after the last step is reported and returns the same iterator, leaving the value alone.
  EXPECT_EQ(p.CollectData(0x11111111u, 32), it);
  EXPECT_EQ(p.GetValue().ToUint(), 0xC3B2A1u);
  EXPECT_TRUE(krv_Core().stop_Requested);
  EXPECT_THAT(
      log(),
      HasSubstr(packet_Error("Warning ***:Canot make CollectData because in LastStep, return the old CIInfo")));
  // A new start accepts chunks again.
  p.StartCollection(false);
  p.CollectData(0x00654321u, 32);
  EXPECT_EQ(p.GetValue().ToUint(), 0x654321u);
}

TEST_F(PacketTest, WideLeafSpansChunksWithFirstAndLaterStates) {
  // 8 + 40 + 16 bits from 32-bit chunks: L0 and the low 24 bits of L1, then
  // the top 16 bits of L1 and L2, ending exactly at the chunk's end.
  FlatPacket p({8, 40, 16});
  p.StartCollection(false);
  // First chunk: 0xAA goes to field 0 and 0x332211 to L1's low 24 bits, which leaves L1 open.
  KrvPacketIter* it = p.CollectData(0x332211AAu, 32);
  EXPECT_EQ(it->GetState(), static_cast<uint32_t>(KrvPacketIter::first_Step));
  EXPECT_EQ(p[0].ToUint(), 0xAAu);
  // Second chunk: 0x5544 fills L1's top 16 bits and 0xBBCC fills L2.
  p.CollectData(0xBBCC5544u, 32);
  EXPECT_EQ(it->GetState(), static_cast<uint32_t>(KrvPacketIter::last_Step));
  EXPECT_EQ(p[1].GetUint64(), 0x5544332211ull);
  EXPECT_EQ(p[2].ToUint(), 0xBBCCu);

  FlatPacket q({40});
  it = q.StartCollection(false);
  // One 40-bit field fed 32, 4 and 4 bits moves through first, next and last steps: 0xA << 36 |
  // 0x3 << 32 | 0x44332211 = 0xA344332211.
  q.CollectData(0x44332211u, 32);
  EXPECT_EQ(it->GetState(), static_cast<uint32_t>(KrvPacketIter::first_Step));
  q.CollectData(0x3u, 4);
  EXPECT_EQ(it->GetState(), static_cast<uint32_t>(KrvPacketIter::next_Step));
  q.CollectData(0xAu, 4);
  EXPECT_EQ(it->GetState(), static_cast<uint32_t>(KrvPacketIter::last_Step));
  EXPECT_EQ(q[0].GetUint64(), 0xA344332211ull);
}

TEST_F(PacketTest, NestedPacketIsStreamedInPlace) {
  OuterPacket p;
  KrvField ghost;  // not physical: carries no bits
  p.inner.AddField(&ghost);
  p.StartCollection(false);
  // 0xC311 gives head 0x11, x 0x3 and y's low nibble 0xC; then 0x99AB gives y's top 8 bits 0xAB,
  // so y becomes 0xABC, and tail takes 0x99.
  p.CollectData(0xC311u, 16);
  p.CollectData(0x99ABu, 16);
  EXPECT_EQ(p.head.ToUint(), 0x11u);
  EXPECT_EQ(p.inner.x.ToUint(), 0x3u);
  EXPECT_EQ(p.inner.y.ToUint(), 0xABCu);
  EXPECT_EQ(p.tail.ToUint(), 0x99u);
  EXPECT_EQ(p.GetCollectIter()->GetState(), static_cast<uint32_t>(KrvPacketIter::last_Step));
}

TEST_F(PacketTest, IterationGivesChunksLowestBitFirstAndZeroFillsTheRest) {
  FlatPacket p({8, 8});
  p[0] = 0x34u;
  p[1] = 0x12u;
  p.StartIteration(false);
  // A 32-bit request on a 16-bit packet gives a 32-bit chunk whose top 16 bits are zero.
  KrvPacketIter* it = p.Next(32);
  EXPECT_EQ(it->GetChunk().KrvBitVec::GetSize(), 32u);
  EXPECT_EQ(it->GetChunk().ToUint(), 0x1234u);
  EXPECT_EQ(it->GetState(), static_cast<uint32_t>(KrvPacketIter::last_Step));
}

TEST_F(PacketTest, IterationInSmallChunksReproducesTheValue) {
  OuterPacket p;
  // The value is read once before the fields change, so the chunks below are checked against the
  // fields' later contents.
  p.GetValue();
  p.head = 0x11u;
  p.inner.x = 0x3u;
  p.inner.y = 0xABCu;
  p.tail = 0x99u;
  p.StartIteration(false);
  uint32_t got = 0;
  for (uint32_t shift = 0; shift < 32; shift += 4) {
    KrvPacketIter* it = p.Next(4);
    got |= it->GetChunk().ToUint() << shift;
    // Eight 4-bit chunks: the first, the six middle ones and the last each expect their own state.
    EXPECT_EQ(it->GetState(), shift == 28 ? 3u : shift == 0 ? 1u : 2u) << shift;
  }
  EXPECT_EQ(got, 0x99ABC311u);
}

TEST_F(PacketTest, SecondNextAfterTheLastStepIsReported) {
  sim().start();
  FlatPacket p({8});
  p[0] = 0x5Au;
  p.StartIteration(false);
  p.Next(8);
  // A second Next after the last step is reported and gives a zero chunk.
  KrvPacketIter* it = p.Next(8);
  EXPECT_EQ(it->GetChunk().ToUint(), 0u);
  EXPECT_THAT(
      log(),
      HasSubstr(packet_Error("Warning ***:Canot make Next iteration because in LastStep, return the old one")));
}

TEST_F(PacketTest, StreamCallsBeforeTheirStartAreReported) {
  sim().start();
  FlatPacket p({8});
  // Before its start, each stream call returns null and leaves the fields untouched.
  EXPECT_EQ(p.CollectData(0x1u, 8), nullptr);
  EXPECT_EQ(p.Next(8), nullptr);
  EXPECT_EQ(p[0].ToUint(), 0u);
  EXPECT_THAT(log(), HasSubstr(packet_Error("CollectData before StartCollection is prohibit")));
  EXPECT_THAT(log(), HasSubstr(packet_Error("Next before StartIteration is prohibit")));
}

TEST_F(PacketTest, ZeroBitChunksAndFieldsMoveNothing) {
  FlatPacket p({8, 0, 8, 0});
  // The direction flag is set here, yet below the low byte still lands in field 0.
  KrvPacketIter* it = p.StartCollection(true);
  EXPECT_TRUE(it->GetDirection());
  // A zero-bit chunk leaves the stream not started; the zero-width fields 1 and 3 take no bits, so
  // 16 bits fill fields 0 and 2.
  p.CollectData(0xFFu, 0);
  EXPECT_EQ(it->GetState(), static_cast<uint32_t>(KrvPacketIter::not_Started));
  p.CollectData(0xBBAAu, 16);
  EXPECT_EQ(p[0].ToUint(), 0xAAu);
  EXPECT_EQ(p[2].ToUint(), 0xBBu);
  EXPECT_EQ(it->GetState(), static_cast<uint32_t>(KrvPacketIter::last_Step));

  p.StartIteration(false);
  // A zero-bit request gives an empty chunk and leaves the iteration not started.
  KrvPacketIter* out = p.Next(0);
  EXPECT_EQ(out->GetChunk().KrvBitVec::GetSize(), 0u);
  EXPECT_EQ(out->GetState(), static_cast<uint32_t>(KrvPacketIter::not_Started));
  EXPECT_EQ(p.Next(16)->GetChunk().ToUint(), 0xBBAAu);
}

// An empty part adds no bits: the value is exactly what the stream carries.
TEST_F(PacketTest, EmptyFieldsAndEmptyNestedPacketsAddNoBitsToTheValue) {
  FlatPacket zeros({0, 0});
  EXPECT_EQ(zeros.GetValue().GetSize(), 0u);

  FlatPacket empty_Inner({0});
  FlatPacket outer({0, 8});
  // The packet registers itself as a 0-bit field of outer, so outer counts 3 fields but its value
  // holds only field 1's 8 bits.
  empty_Inner.set_Field(&outer, 0);
  outer.part(1) = 0x5Au;
  EXPECT_EQ(outer.GetFieldCount(), 3u);
  EXPECT_EQ(outer.GetValue().GetSize(), 8u);
  EXPECT_EQ(outer.GetValue().ToUint(), 0x5Au);
}

TEST_F(PacketTest, PacketWithoutLeavesCompletesAtOnce) {
  KrvPacket p;
  p.StartCollection(false);
  // With no leaves to fill, the first chunk completes the collection, and the first Next gives a
  // zero chunk.
  EXPECT_EQ(p.CollectData(0x1u, 8)->GetState(), static_cast<uint32_t>(KrvPacketIter::last_Step));
  p.StartIteration(false);
  EXPECT_EQ(p.Next(8)->GetChunk().ToUint(), 0u);
  EXPECT_EQ(p.GetIterationIter()->GetState(), static_cast<uint32_t>(KrvPacketIter::last_Step));
}

TEST_F(PacketTest, NumberChunkWiderThanThirtyTwoBitsHasZeroTopBits) {
  FlatPacket p({40});
  p[0].SetUint64(0xFFFFFFFFFFull);
  p.StartCollection(false);
  // A number chunk supplies only 32 bits, so the top 8 bits of the 40-bit field become zero and
  // the earlier ones are overwritten.
  p.CollectData(0x12345678u, 40);
  EXPECT_EQ(p[0].GetUint64(), 0x12345678ull);
}

TEST_F(PacketTest, RestartingAStreamReusesItsIterator) {
  FlatPacket p({16});
  KrvPacketIter* first = p.StartCollection(false);
  p.CollectData(0xFFu, 8);
  // A second start hands back the same iterator, reset to not started; the partial 8 bits are
  // overwritten by the next 16.
  KrvPacketIter* again = p.StartCollection(false);
  EXPECT_EQ(again, first);
  EXPECT_EQ(again->GetState(), static_cast<uint32_t>(KrvPacketIter::not_Started));
  p.CollectData(0x1234u, 16);
  EXPECT_EQ(p[0].ToUint(), 0x1234u);
}

TEST_F(PacketTest, PacketGoingOutOfScopeFreesItsIterators) {
  // Under the address build a leaked iterator fails the run.
  for (int i = 0; i < 3; ++i) {
    // Each pass opens both iterators and leaves scope without Release, so the destructor alone
    // must free them.
    FlatPacket p({8});
    p.StartCollection(false);
    p.StartIteration(false);
    p.Next(8);
  }
}

}  // namespace
