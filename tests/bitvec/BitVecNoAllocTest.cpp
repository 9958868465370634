// Bit vectors of up to 256 bits never touch the heap: this binary counts every
// allocation of the process and runs each operation family on such vectors.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <sstream>

#include "KrvBitVec.h"
#include "KrvTestSim.h"

namespace {
std::atomic<uint64_t> allocations{0};

void* counted(std::size_t n) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t n) { return counted(n); }
void* operator new[](std::size_t n) { return counted(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

class BitVecNoAllocTest : public KrvSimTest {};

// Heap allocations made by f.
template <class F>
uint64_t allocations_Of(F f) {
  uint64_t before = allocations.load();
  f();
  return allocations.load() - before;
}

// Every operator family on two vectors of the width and on numbers; the
// results are folded into a sum so that none of them can be dropped.
uint64_t exercise(uint32_t width) {
  KrvBitVec a(0, width), b(0, width), half(0, width / 2 + 1);
  a.Randomize(0, 0xFFFFFFFF);
  b.Randomize(0, 0xFFFFFFFF);
  half.Randomize(0, 0xFFFFFFFF);
  uint32_t n = width / 3;
  uint64_t sum = 0;
  auto fold = [&](const KrvBitVec& r) { sum += r.GetUint64() + r.GetSize(); };

  fold(a + b), fold(a - b), fold(a * b), fold(a / (b | 1u)), fold(a % (b | 1u));
  fold(a + 7u), fold(a - 7u), fold(a * 7u), fold(a / 7u), fold(a % 7u);
  fold(7u - a), fold(7u + a), fold(7u * a), fold(7u / (a | 1u)), fold(7u % (a | 1u));
  fold(a | b), fold(a ^ b), fold(a & b), fold(~a), fold(a | half), fold(half & a);
  fold(a | 5u), fold(a ^ 5u), fold(a & 5u), fold(5u | a), fold(5u ^ a), fold(5u & a);
  fold(a << n), fold(a >> n), fold(a << b), fold(a >> half), fold(1u << a), fold(0x80000000u >> a);
  sum += (a == b) + (a != b) + (a < b) + (a > b) + (a <= b) + (a >= b) + (a == half) + (half < a);
  sum += (a == 5u) + (a < 5u) + (a > 5u) + (a <= 5u) + (a >= 5u) + (5u < a) + (5u == a);

  KrvBitVec c(a);
  c += b, c -= b, c *= b, c /= 3u, c %= 1000u, c |= b, c ^= half, c &= b;
  c += 9u, c -= 9u, c |= 9u, c ^= 9u, c &= 9u, c <<= n, c >>= 1u, c <<= b, c >>= half;
  fold(c);
  uint32_t v = 12345;
  v += a, v -= a, v *= a, v |= a, v ^= a, v &= a, v <<= half, v >>= half, v /= (a | 1u), v %= (a | 1u);
  sum += v;

  // Slices, bits, concatenation and the word accessors.
  uint32_t hi = width - 1, lo = width / 4;
  fold(a.GetRange(hi, lo)), fold(a(lo, hi)), fold(half.Concat(KrvBitVec(3, 2)));
  if (width + width / 2 + 1 <= KrvBitVec::inline_Bits) fold(a.Concat(half));
  c(hi, lo) = 0x5A5Au, c(lo / 2, 0) = b, c(hi, lo) = a(hi - lo, 0);
  c[0] = true, c[hi] = a[lo], c[lo] = !c[hi];
  sum += static_cast<bool>(c[hi]) + static_cast<uint32_t>(a(hi, lo)) + (a(hi, lo) == 3u) + (a[0] == b[0]);
  c.SetBit(hi, false), c.SetRange(hi, lo, 77u), c.SetByte(0xAB, 0), c.SetUint64(0x0123456789ABCDEFull);
  sum += c.GetByte(0) + c.GetUint(0) + c.GetBit(lo) + c.Parity() + c.ToUint();
  fold(c);

  // Assignment, copies, sizes, randomisation and reversal in place.
  KrvBitVec d(5, width);
  d = a, d = 3u, d.Copy(half), d.Copy(a), d.Resize(width / 2 + 1), d.Resize(width);
  d.Clear(), d.SetAllOnes(), d.Invert(), d.Randomize(3, 9);
  for (uint32_t unit : {1u, 8u, 16u, 32u, 3u, 5u})
    if (unit == 1 || unit == 3 || unit == 5 || width % unit == 0) d.Reverse(unit);
  fold(d);
  return sum;
}

TEST_F(BitVecNoAllocTest, EveryOperationUpTo256BitsStaysOffTheHeap) {
  uint64_t sum = 0;
  for (uint32_t width : {1u,  2u,   7u,   8u,   31u,  32u,  33u,  48u,  63u,  64u,  65u,  80u,  95u,  96u,
                         97u, 100u, 127u, 128u, 129u, 160u, 191u, 192u, 193u, 200u, 224u, 250u, 255u, 256u}) {
    uint64_t count = allocations_Of([&] { sum += exercise(width); });
    EXPECT_EQ(count, 0u) << "width " << width;
  }
  EXPECT_NE(sum, 0u);
}

// A general temporary that last held a result wider than 256 bits goes back
// to its inline words, without an allocation, for a narrower result.
TEST_F(BitVecNoAllocTest, AGeneralTemporaryLeavesTheHeapForANarrowerResult) {
  KrvBitVec huge(1, 300), a(3, 200), b(5, 200);
  for (int i = 0; i < 8; ++i) static_cast<void>(huge | huge);
  uint64_t sum = 0;
  EXPECT_EQ(allocations_Of([&] {
              for (int i = 0; i < 8; ++i) sum += (a ^ b).ToUint() + (a + b).GetSize();
            }),
            0u);
  EXPECT_EQ(sum, 8u * (6 + 200));
}

// Text of small vectors allocates only while its shared buffers first grow.
TEST_F(BitVecNoAllocTest, TextOfSmallVectorsReusesItsBuffers) {
  KrvBitVec a(0, 96), b(0, 40);
  a.Randomize(0, 0xFFFFFFFF);
  b.Randomize(0, 0xFFFFFFFF);
  std::ostringstream out;
  out << std::string(4096, ' ');
  out.seekp(0);
  auto texts = [&] {
    size_t length = 0;
    for (const KrvBitVec* v : {&a, &b})
      for (uint32_t mode : {0u, 1u, 2u}) length += std::char_traits<char>::length(v->GetStr(mode));
    length += std::char_traits<char>::length(a.GetStr(70, 10, 2));
    out << a << b.Format(2) << a(60, 3);
    return length;
  };
  texts();
  out.seekp(0);
  size_t length = 0;
  EXPECT_EQ(allocations_Of([&] { length = texts(); }), 0u);
  EXPECT_GT(length, 0u);
}

// The count is real: a vector of 257 bits and more owns a heap array.
TEST_F(BitVecNoAllocTest, AWideVectorIsCounted) {
  EXPECT_EQ(allocations_Of([] { KrvBitVec inline_Vec(1, 256); }), 0u);
  EXPECT_GE(allocations_Of([] { KrvBitVec wide(1, 257); }), 1u);
}

}  // namespace
