// Bit-vector temporaries and reference proxies: ring reuse, the width classes,
// operands never overwritten by their own result, and the proxy mask that the
// kernel's creation opens.
#include <gmock/gmock.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "KrvBitVec.h"
#include "KrvCoreGlobals.h"
#include "KrvTestSim.h"

using testing::HasSubstr;

namespace {

// Uses the shared simulator fixture with no additions.
class BitVecPoolTest : public KrvSimTest {};

TEST_F(BitVecPoolTest, EightTemporariesPerWidthThenTheFirstAgain) {
  // Takes ring slots of width 12. The value written into the first slot should still be there when
  // the ring comes back to it.
  KrvBitVec* first = &krv_Bit_Vec_Temps.take(12);
  *first = 0x123;
  std::set<KrvBitVec*> seen{first};
  for (int i = 1; i < 8; ++i) seen.insert(&krv_Bit_Vec_Temps.take(12));
  EXPECT_EQ(seen.size(), 8u);
  // The ninth take wraps to the first slot without clearing it or changing its size.
  KrvBitVec& ninth = krv_Bit_Vec_Temps.take(12);
  EXPECT_EQ(&ninth, first);
  EXPECT_EQ(ninth, 0x123u);
  EXPECT_EQ(ninth.GetSize(), 12u);
  // Two takes of the same width in a row give different slots.
  EXPECT_NE(&krv_Bit_Vec_Temps.take(13), &krv_Bit_Vec_Temps.take(13));
}

TEST_F(BitVecPoolTest, ResultsStayValidForEightMoreOfTheirWidth) {
  KrvBitVec a(100, 32);
  KrvBitVec* results[8];
  // Each sum is a reference to a slot in the 32-bit ring, which is why taking its address is
  // meaningful.
  for (uint32_t i = 0; i < 8; ++i) results[i] = &(a + i);
  for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(*results[i], 100 + i);
  // Other width classes do not disturb them.
  for (uint32_t i = 0; i < 20; ++i) (void)(KrvBitVec(1, 8) + KrvBitVec(1, 40));
  for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(*results[i], 100 + i);
  // The ninth 32-bit result reuses the slot of the first one.
  EXPECT_EQ(&(a + 8u), results[0]);
}

TEST_F(BitVecPoolTest, PreSizedTemporariesAreLocked) {
  KrvBitVec& t = krv_Bit_Vec_Temps.take(12);
  EXPECT_TRUE(t.IsSizeLocked());
  // A locked slot refuses to resize. It only logs a warning and does not request a stop.
  t.Resize(13);
  EXPECT_EQ(t.GetSize(), 12u);
  EXPECT_EQ(log(), "Warning ***: KrvBitVec::Resize(): This instance's size is locked, return it as is\n");
  EXPECT_FALSE(krv_Core().stop_Requested);
  // Copying into a locked 12-bit slot keeps 12 bits, so 0xFFFF is cut to 0xFFF.
  t.Copy(KrvBitVec(0xFFFF, 16));
  EXPECT_EQ(t.GetSize(), 12u);
  EXPECT_EQ(t, 0xFFFu);
}

TEST_F(BitVecPoolTest, WidthZeroAndWideResultsComeFromTheirOwnRings) {
  // A result involving a zero-width operand comes back 32 bits wide and not locked.
  KrvBitVec& zero = KrvBitVec(5, 8) & KrvBitVec(0, 0);
  EXPECT_EQ(zero.GetSize(), 32u);
  EXPECT_FALSE(zero.IsSizeLocked());
  // Widths above 256 come from one general ring whose slots take the requested width. These three
  // takes are distinct slots.
  KrvBitVec& w400 = krv_Bit_Vec_Temps.take(400);
  KrvBitVec& w300 = krv_Bit_Vec_Temps.take(300);
  KrvBitVec& w257 = krv_Bit_Vec_Temps.take(257);
  EXPECT_EQ(w400.GetSize(), 400u);
  EXPECT_EQ(w300.GetSize(), 300u);
  EXPECT_EQ(w257.GetSize(), 257u);
  EXPECT_EQ(std::set<KrvBitVec*>({&w400, &w300, &w257}).size(), 3u);
  // Every inline width has its own pre-sized ring; the general one starts above.
  for (uint32_t width : {100u, 128u, 129u, 200u, 256u}) {
    KrvBitVec& t = krv_Bit_Vec_Temps.take(width);
    EXPECT_TRUE(t.IsSizeLocked());
    EXPECT_EQ(t.GetSize(), width);
  }
  // A general slot handed out again takes the new width.
  for (int i = 0; i < 5; ++i) krv_Bit_Vec_Temps.take(257);
  EXPECT_EQ(&krv_Bit_Vec_Temps.take(40 + 300), &w400);
  EXPECT_EQ(w400.GetSize(), 340u);
}

// When the next slot of the result's ring is an operand, the result takes the
// slot after it: writing the result must not destroy what it is made from.
TEST_F(BitVecPoolTest, AResultNeverOverwritesItsOwnOperand) {
  // 290 ones below a 3-bit 0x5 make a 293-bit operand in the general ring.
  KrvBitVec low = KrvBitVec(0, 290).SetAllOnes();
  KrvBitVec& operand = low.Concat(KrvBitVec(0x5, 3));  // 293 bits, general ring
  // Seven more takes bring the general ring back round to the operand's slot.
  for (int i = 0; i < 7; ++i) krv_Bit_Vec_Temps.take(257);
  KrvBitVec& r = KrvBitVec(0xA, 4).Concat(operand);  // the next general slot is the operand
  EXPECT_NE(&r, &operand);
  EXPECT_EQ(r.GetSize(), 297u);
  // The receiver 0xA sits in bits 0..3 and the operand above it, so the operand's 0x5 ends up in
  // bits 294..296.
  EXPECT_EQ(r.GetRange(0, 3), 0xAu);
  EXPECT_EQ(r.GetRange(4, 293), KrvBitVec(0, 290).SetAllOnes());
  EXPECT_EQ(r.GetRange(294, 296), 0x5u);

  // The same check in the inline ring for width 200: the operand keeps its value, with low bits
  // binary 10.
  KrvBitVec& inline_Wide = KrvBitVec(0, 200).SetAllOnes() ^ 1u;
  for (int i = 0; i < 7; ++i) krv_Bit_Vec_Temps.take(200);
  KrvBitVec& flipped = inline_Wide ^ 3u;
  EXPECT_NE(&flipped, &inline_Wide);
  EXPECT_EQ(flipped, (KrvBitVec(0, 200).SetAllOnes() ^ 2u));
  EXPECT_EQ(inline_Wide.GetRange(0, 1), 2u);

  // The same check for width 32, where narrow + narrow must give 14 and leave narrow at 7.
  KrvBitVec& narrow = KrvBitVec(3, 32) + 4u;
  for (int i = 0; i < 7; ++i) krv_Bit_Vec_Temps.take(32);
  KrvBitVec& sum = narrow + narrow;
  EXPECT_NE(&sum, &narrow);
  EXPECT_EQ(sum, 14u);
  EXPECT_EQ(narrow, 7u);
}

TEST_F(BitVecPoolTest, ProxyRingsOpenWhenTheKernelIsCreated) {
  KrvBitVec v(0x28, 8);
  // Before the simulation starts the mask is 0, so every proxy of a kind is the same object and
  // the latest call overwrites it.
  EXPECT_EQ(krv_Bit_Vec_Refs.get_Mask(), 0u);
  KrvBitVecBitRef& b3 = v[3];
  KrvBitVecBitRef& b5 = v[5];
  EXPECT_EQ(&b3, &b5);
  // The shared bit proxy now holds index 5, the one set by the second call.
  EXPECT_EQ(b3.GetIndex(), 5u);
  EXPECT_EQ(&v(1, 0), &v(7, 4));
  EXPECT_EQ(&v.Format(1), &v.Format(2));

  sim().start();
  // A mask of 7 gives rings of eight proxies, so the ninth of each kind is the first again.
  EXPECT_EQ(krv_Bit_Vec_Refs.get_Mask(), 7u);
  KrvBitVecBitRef* bits[9];
  KrvBitVecRangeRef* ranges[9];
  KrvBitVecFormat* formats[9];
  for (uint32_t i = 0; i < 9; ++i) {
    bits[i] = &v[i];
    ranges[i] = &v(i, 0);
    formats[i] = &v.Format(i % 3);
  }
  EXPECT_EQ(std::set<KrvBitVecBitRef*>(bits, bits + 8).size(), 8u);
  EXPECT_EQ(std::set<KrvBitVecRangeRef*>(ranges, ranges + 8).size(), 8u);
  EXPECT_EQ(std::set<KrvBitVecFormat*>(formats, formats + 8).size(), 8u);
  EXPECT_EQ(bits[8], bits[0]);
  EXPECT_EQ(ranges[8], ranges[0]);
  EXPECT_EQ(formats[8], formats[0]);
  // 0x28 has bits 3 and 5 set and bit 4 clear.
  EXPECT_TRUE(v[3] && v[5] && !v[4]);

  // A reset puts the framework back to its load state.
  krv_Core_Reset();
  EXPECT_EQ(krv_Bit_Vec_Refs.get_Mask(), 0u);
  EXPECT_EQ(&v[3], &v[5]);
}

TEST_F(BitVecPoolTest, ResetGivesTheRingsTheirLoadState) {
  KrvBitVec* first = &krv_Bit_Vec_Temps.take(12);
  *first = 0x5;
  KrvBitVec* first_Wide = &krv_Bit_Vec_Temps.take(500);
  krv_Core_Reset();
  KrvBitVec& t = krv_Bit_Vec_Temps.take(12);
  // After a reset the ring starts again at its first slot, and the slot reads 0.
  EXPECT_EQ(&t, first);
  EXPECT_EQ(t, 0u);
  // The general ring also starts again from its first slot.
  EXPECT_EQ(&krv_Bit_Vec_Temps.take(257), first_Wide);
}

TEST_F(BitVecPoolTest, BitProxiesReadWriteAndCompare) {
  sim().start();
  KrvBitVec a(0x1, 8), b(0x3, 8);
  EXPECT_TRUE(a[0] == b[0]);
  EXPECT_FALSE(a[1] == b[1]);
  EXPECT_TRUE(a[1] != b[1]);
  a[7] = true;
  // Bit 2 of 0x3 is 0, so bit 0 is cleared, and with bit 7 set the value is 0x80.
  a[0] = b[2];
  EXPECT_EQ(a, 0x80u);
  // A range reading 3 sets bit 1, which gives 0x82.
  a[1] = b(1, 0);
  EXPECT_EQ(a, 0x82u);
  EXPECT_TRUE(a[7] == 1);
  EXPECT_TRUE(1 == a[7]);
  uint32_t bit = a[7];
  EXPECT_EQ(bit, 1u);
  KrvBitVec copy;
  copy = a[1];
  EXPECT_EQ(copy, 1u);
  // A default-built vector is 32 bits, and assigning a bit to it keeps that width.
  EXPECT_EQ(copy.GetSize(), 32u);
  // The clone is separate from the ring, so eight more bit proxies do not change its index.
  std::unique_ptr<KrvBitVecBitRef> kept(a[7].Clone());
  for (int i = 0; i < 8; ++i) (void)a[0];
  EXPECT_EQ(kept->GetIndex(), 7u);
  EXPECT_TRUE(*kept);
}

TEST_F(BitVecPoolTest, BitProxyOutsideTheVectorReportsOnReadAndWrite) {
  sim().start();
  KrvBitVec v(0xFFFFFFFF, 32);
  for (bool write : {false, true}) {
    SCOPED_TRACE(write ? "write" : "read");
    TearDown();
    SetUp();
    // Both the read and the write of index 40 in a 32-bit vector are expected to log the range
    // error, request a stop and leave the value as it was.
    if (write)
      v[40] = false;
    else
      EXPECT_FALSE(v[40]);
    EXPECT_THAT(log(), HasSubstr("Error text: \nIndex 40 is out of bit range 0:31\n\nObject size: 32\n"));
    EXPECT_TRUE(krv_Core().stop_Requested);
    EXPECT_EQ(v, 0xFFFFFFFFu);
  }
}

TEST_F(BitVecPoolTest, RangeProxiesReadWriteReflectAndCompare) {
  sim().start();
  KrvBitVec v(0xABCD, 16);
  KrvBitVec low = v(7, 0);
  EXPECT_EQ(low.GetSize(), 8u);
  EXPECT_EQ(low, 0xCDu);
  EXPECT_TRUE(v(15, 8) == 0xAB);
  // The bounds may also be given low first.
  EXPECT_TRUE(0xAB == v(8, 15));
  EXPECT_TRUE(v(15, 8) > 0xAA && v(15, 8) < 0xAC && v(15, 8) >= 0xAB && v(15, 8) <= 0xAB);
  EXPECT_TRUE(v(15, 8) != v(7, 0));
  uint32_t n = v(3, 0);
  EXPECT_EQ(n, 0xDu);
  KrvBitVec into(0, 4);
  into = v(15, 12);
  EXPECT_EQ(into, 0xAu);
  // The low nibble takes the top nibble, 0xA, so 0xABCD becomes 0xABCA.
  v(3, 0) = v(15, 12);
  EXPECT_EQ(v, 0xABCAu);
  v(15, 12) = KrvBitVec(0x5, 4);
  EXPECT_EQ(v, 0x5BCAu);
  KrvBitVecRangeRef& r = v(3, 0);
  // Reflecting 3..0 in a 16-bit vector maps each bound b to 15 - b, which gives 12..15. That
  // nibble now reads 0x5.
  r.Reflect();
  EXPECT_EQ(r.GetLow(), 12u);
  EXPECT_EQ(r.GetHigh(), 15u);
  EXPECT_EQ(*r.Eval(), 0x5u);
  // The clone is kept outside the ring and stays at 12..15 while the ring wraps.
  std::unique_ptr<KrvBitVecRangeRef> kept(r.Clone());
  for (int i = 0; i < 8; ++i) (void)v(1, 0);
  EXPECT_EQ(kept->GetLow(), 12u);
  EXPECT_EQ(v.Format(2).Eval(), &v);
  EXPECT_EQ(v.Format(2).GetPrintMode(), 2u);
}

}  // namespace
