// KrvBitVec against plain machine words: the hot operations on 8-, 32-, 64-,
// 96-, 128- and 256-bit vectors, each beside the same operation on uint64_t
// (arrays of uint64_t words above 64 bits, where construction and copy of a
// local vector are timed too).
//
// Every iteration hands its result to an empty asm statement with a memory
// clobber, on both sides, so neither loop can be removed, hoisted or
// vectorised: the figures compare one scalar operation with another.
//
// Last lines: "bitvec_ratio_64: R", the geometric mean over the 64-bit
// operations of our time divided by the uint64_t time; "bitvec_worst_128_256:
// R (width name)", the largest ratio at 128 and 256 bits; and the heap allocations
// of the timed loops at those widths.
//
// An argument N runs N iterations of one round per operation, for counting
// instructions under callgrind, where each timed loop is its own time_Ns
// instantiation: "valgrind --tool=callgrind bitvec_bench 100000".
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "KrvBitVec.h"
#include "KrvMain.h"
#include "KrvRandom.h"

void krv_Main(int, char**) {}

// Counts every heap allocation of the process.
static uint64_t allocations = 0;

void* operator new(std::size_t n) {
  ++allocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr uint32_t operand_Count = 1024;
uint32_t iterations = 1u << 21;
int rounds = 7;

template <class T>
inline void keep(const T& value) {
  asm volatile("" : : "r,m"(value) : "memory");
}

// Nanoseconds per call of op(i), the best of several rounds. Never inlined,
// so that callgrind counts each timed loop on its own.
template <class F>
__attribute__((noinline)) double time_Ns(F op) {
  double best = 1e30;
  for (int r = 0; r < rounds; ++r) {
    auto t0 = std::chrono::steady_clock::now();
    for (uint32_t i = 0; i < iterations; ++i) op(i % operand_Count);
    auto t1 = std::chrono::steady_clock::now();
    best = std::min(best, std::chrono::duration<double, std::nano>(t1 - t0).count() / iterations);
  }
  return best;
}

uint64_t random_Word() { return (uint64_t{krv_Random().next_Word()} << 32) | krv_Random().next_Word(); }

// N 64-bit words, word 0 least significant, the top word cut to `top` bits:
// the plain-word reference for 96 and 256 bits.
template <uint32_t N>
struct Words {
  uint64_t w[N];
};

template <uint32_t N>
inline uint64_t top_Mask(uint32_t width) {
  uint32_t top = width - 64 * (N - 1);
  return top >= 64 ? ~0ull : (1ull << top) - 1;
}

template <uint32_t N>
inline Words<N> add(const Words<N>& a, const Words<N>& b, uint32_t width) {
  Words<N> r;
  uint64_t carry = 0;
  for (uint32_t k = 0; k < N; ++k) {
    uint64_t sum = a.w[k] + carry;
    carry = sum < carry;
    r.w[k] = sum + b.w[k];
    carry += r.w[k] < sum;
  }
  r.w[N - 1] &= top_Mask<N>(width);
  return r;
}

template <uint32_t N, class F>
inline Words<N> each(const Words<N>& a, const Words<N>& b, F f) {
  Words<N> r;
  for (uint32_t k = 0; k < N; ++k) r.w[k] = f(a.w[k], b.w[k]);
  return r;
}

// Bits n and up moved down to bit 0 (n below 64 * N).
template <uint32_t N>
inline Words<N> shr(const Words<N>& a, uint32_t n) {
  Words<N> r;
  uint32_t q = n / 64, s = n % 64;
  for (uint32_t k = 0; k < N; ++k) {
    uint64_t low = k + q < N ? a.w[k + q] : 0;
    uint64_t high = k + q + 1 < N ? a.w[k + q + 1] : 0;
    r.w[k] = s == 0 ? low : (low >> s) | (high << (64 - s));
  }
  return r;
}

template <uint32_t N>
inline Words<N> shl(const Words<N>& a, uint32_t n, uint32_t width) {
  Words<N> r;
  uint32_t q = n / 64, s = n % 64;
  for (uint32_t k = 0; k < N; ++k) {
    uint64_t high = k >= q ? a.w[k - q] : 0;
    uint64_t low = k >= q + 1 ? a.w[k - q - 1] : 0;
    r.w[k] = s == 0 ? high : (high << s) | (low >> (64 - s));
  }
  r.w[N - 1] &= top_Mask<N>(width);
  return r;
}

template <uint32_t N>
inline bool less(const Words<N>& a, const Words<N>& b) {
  for (uint32_t k = N; k-- > 0;)
    if (a.w[k] != b.w[k]) return a.w[k] < b.w[k];
  return false;
}

// Bits lo .. lo + len - 1 (len up to 64 * N) into the low bits.
template <uint32_t N>
inline Words<N> range(const Words<N>& a, uint32_t lo, uint32_t len) {
  Words<N> r = shr(a, lo);
  for (uint32_t k = 0; k < N; ++k) {
    uint32_t from = 64 * k;
    r.w[k] &= len <= from ? 0 : len - from >= 64 ? ~0ull : (1ull << (len - from)) - 1;
  }
  return r;
}

// Bits lo .. lo + 31 take v.
template <uint32_t N>
inline void set_Range(Words<N>& a, uint32_t lo, uint32_t v) {
  uint32_t k = lo / 64, s = lo % 64;
  a.w[k] = (a.w[k] & ~(0xFFFFFFFFull << s)) | (uint64_t{v} << s);
  if (s > 32 && k + 1 < N) a.w[k + 1] = (a.w[k + 1] & ~(0xFFFFFFFFull >> (64 - s))) | (uint64_t{v} >> (64 - s));
}

struct Row {
  const char* name;
  double ours;
  double plain;
};

void print_Rows(uint32_t width, const std::vector<Row>& rows) {
  for (const Row& r : rows)
    std::printf("%4u-bit %-12s KrvBitVec %6.2f ns   plain %6.2f ns   ratio %5.2f\n", width, r.name, r.ours,
                r.plain, r.ours / r.plain);
}

// One width of at most 64 bits against uint64_t. Id only makes each width
// its own instantiation, which callgrind counts apart; the width stays a
// run-time value, as it is for a user's vectors.
template <uint32_t Id>
std::vector<Row> bench_Word(uint32_t width, uint64_t* allocated) {
  const uint64_t mask = width >= 64 ? ~0ull : (1ull << width) - 1;
  const uint32_t half = width / 2;
  const uint64_t half_Mask = (1ull << half) - 1;
  std::vector<KrvBitVec> a, b, ha, hb;
  std::vector<uint64_t> x, y, hx, hy;
  std::vector<uint32_t> n, lo, v;
  for (uint32_t i = 0; i < operand_Count; ++i) {
    a.emplace_back(0, width);
    b.emplace_back(0, width);
    ha.emplace_back(0, half);
    hb.emplace_back(0, half);
    x.push_back(random_Word() & mask);
    y.push_back(random_Word() & mask);
    hx.push_back(random_Word() & half_Mask);
    hy.push_back(random_Word() & half_Mask);
    a.back().SetUint64(x.back());
    b.back().SetUint64(y.back());
    ha.back().SetUint64(hx.back());
    hb.back().SetUint64(hy.back());
    n.push_back(krv_Random().next_Word() % width);
    lo.push_back(krv_Random().next_Word() % (width - half + 1));
    v.push_back(krv_Random().next_Word());
  }
  std::vector<KrvBitVec> wa = a;
  std::vector<uint64_t> wx = x;
  std::vector<Row> rows;
  rows.reserve(16);
  uint64_t before = allocations;
  rows.push_back({"add", time_Ns([&](uint32_t i) { keep(&(a[i] + b[i])); }),
                  time_Ns([&](uint32_t i) { keep((x[i] + y[i]) & mask); })});
  rows.push_back({"and", time_Ns([&](uint32_t i) { keep(&(a[i] & b[i])); }),
                  time_Ns([&](uint32_t i) { keep(x[i] & y[i]); })});
  rows.push_back({"xor", time_Ns([&](uint32_t i) { keep(&(a[i] ^ b[i])); }),
                  time_Ns([&](uint32_t i) { keep(x[i] ^ y[i]); })});
  rows.push_back({"shift left", time_Ns([&](uint32_t i) { keep(&(a[i] << n[i])); }),
                  time_Ns([&](uint32_t i) { keep((x[i] << n[i]) & mask); })});
  rows.push_back({"shift right", time_Ns([&](uint32_t i) { keep(&(a[i] >> n[i])); }),
                  time_Ns([&](uint32_t i) { keep(x[i] >> n[i]); })});
  rows.push_back({"compare", time_Ns([&](uint32_t i) { keep(a[i] < b[i]); }),
                  time_Ns([&](uint32_t i) { keep(x[i] < y[i]); })});
  rows.push_back({"equal", time_Ns([&](uint32_t i) { keep(a[i] == b[i]); }),
                  time_Ns([&](uint32_t i) { keep(x[i] == y[i]); })});
  rows.push_back({"range read",
                  time_Ns([&](uint32_t i) { keep(&static_cast<KrvBitVec&>(a[i](lo[i] + half - 1, lo[i]))); }),
                  time_Ns([&](uint32_t i) { keep((x[i] >> lo[i]) & half_Mask); })});
  rows.push_back({"range write", time_Ns([&](uint32_t i) {
                    wa[i](lo[i] + half - 1, lo[i]) = v[i];
                    keep(&wa[i]);
                  }),
                  time_Ns([&](uint32_t i) {
                    wx[i] = (wx[i] & ~(half_Mask << lo[i])) | ((v[i] & half_Mask) << lo[i]);
                    keep(&wx[i]);
                  })});
  rows.push_back({"concat", time_Ns([&](uint32_t i) { keep(&ha[i].Concat(hb[i])); }),
                  time_Ns([&](uint32_t i) { keep(hx[i] | (hy[i] << half)); })});
  *allocated = allocations - before;
  return rows;
}

// A width above 64 bits against N uint64_t words; Id as above.
template <uint32_t N, uint32_t Id>
std::vector<Row> bench_Words(uint32_t width, uint64_t* allocated) {
  const uint32_t half = width / 2;
  std::vector<KrvBitVec> a, b, ha, hb;
  std::vector<Words<N>> x, y, hx, hy;
  std::vector<uint32_t> n, lo, v;
  auto make = [&](uint32_t w, std::vector<KrvBitVec>& vecs, std::vector<Words<N>>& plain) {
    KrvBitVec vec(0, w);
    vec.Randomize(0, 0xFFFFFFFF);
    Words<N> p{};
    for (uint32_t k = 0; k < vec.GetWordCount(); ++k) p.w[k / 2] |= uint64_t{vec.GetUint(k)} << (32 * (k % 2));
    vecs.push_back(vec);
    plain.push_back(p);
  };
  for (uint32_t i = 0; i < operand_Count; ++i) {
    make(width, a, x);
    make(width, b, y);
    make(half, ha, hx);
    make(half, hb, hy);
    n.push_back(krv_Random().next_Word() % width);
    lo.push_back(krv_Random().next_Word() % (width - 32 + 1));
    v.push_back(krv_Random().next_Word());
  }
  std::vector<KrvBitVec> wa = a;
  std::vector<Words<N>> wx = x;
  std::vector<Row> rows;
  rows.reserve(16);
  uint64_t before = allocations;
  rows.push_back({"construct", time_Ns([&](uint32_t i) {
                    KrvBitVec made(v[i], width);
                    keep(&made);
                  }),
                  time_Ns([&](uint32_t i) {
                    Words<N> made{};
                    made.w[0] = v[i];
                    keep(&made);
                  })});
  rows.push_back({"copy", time_Ns([&](uint32_t i) {
                    KrvBitVec copied(a[i]);
                    keep(&copied);
                  }),
                  time_Ns([&](uint32_t i) {
                    Words<N> copied = x[i];
                    keep(&copied);
                  })});
  rows.push_back({"add", time_Ns([&](uint32_t i) { keep(&(a[i] + b[i])); }),
                  time_Ns([&](uint32_t i) { keep(add(x[i], y[i], width)); })});
  rows.push_back({"and", time_Ns([&](uint32_t i) { keep(&(a[i] & b[i])); }), time_Ns([&](uint32_t i) {
                    keep(each(x[i], y[i], [](uint64_t p, uint64_t q) { return p & q; }));
                  })});
  rows.push_back({"xor", time_Ns([&](uint32_t i) { keep(&(a[i] ^ b[i])); }), time_Ns([&](uint32_t i) {
                    keep(each(x[i], y[i], [](uint64_t p, uint64_t q) { return p ^ q; }));
                  })});
  rows.push_back({"shift left", time_Ns([&](uint32_t i) { keep(&(a[i] << n[i])); }),
                  time_Ns([&](uint32_t i) { keep(shl(x[i], n[i], width)); })});
  rows.push_back({"shift right", time_Ns([&](uint32_t i) { keep(&(a[i] >> n[i])); }),
                  time_Ns([&](uint32_t i) { keep(shr(x[i], n[i])); })});
  rows.push_back({"compare", time_Ns([&](uint32_t i) { keep(a[i] < b[i]); }),
                  time_Ns([&](uint32_t i) { keep(less(x[i], y[i])); })});
  rows.push_back({"equal", time_Ns([&](uint32_t i) { keep(a[i] == b[i]); }), time_Ns([&](uint32_t i) {
                    bool same = true;
                    for (uint32_t k = 0; k < N; ++k) same &= x[i].w[k] == y[i].w[k];
                    keep(same);
                  })});
  rows.push_back({"range read", time_Ns([&](uint32_t i) {
                    uint32_t from = lo[i] % (half + 1);
                    keep(&static_cast<KrvBitVec&>(a[i](from + half - 1, from)));
                  }),
                  time_Ns([&](uint32_t i) { keep(range(x[i], lo[i] % (half + 1), half)); })});
  rows.push_back({"range write", time_Ns([&](uint32_t i) {
                    wa[i](lo[i] + 31, lo[i]) = v[i];
                    keep(&wa[i]);
                  }),
                  time_Ns([&](uint32_t i) {
                    set_Range(wx[i], lo[i], v[i]);
                    keep(&wx[i]);
                  })});
  rows.push_back({"concat", time_Ns([&](uint32_t i) { keep(&ha[i].Concat(hb[i])); }), time_Ns([&](uint32_t i) {
                    Words<N> r = hx[i];
                    Words<N> up = shl(hy[i], half, width);
                    keep(each(r, up, [](uint64_t p, uint64_t q) { return p | q; }));
                  })});
  *allocated = allocations - before;
  return rows;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    iterations = static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10));
    rounds = 1;
  }
  double log_Sum_64 = 0;
  int count_64 = 0;
  uint64_t small_Allocations = 0;
  uint64_t wide_Allocations = 0;
  Row worst{"none", 0, 1};
  uint32_t worst_Width = 0;
  auto report = [&](uint32_t width, const std::vector<Row>& rows, uint64_t allocated) {
    std::printf("%4u-bit heap allocations in the timed loops: %llu\n", width,
                static_cast<unsigned long long>(allocated));
    print_Rows(width, rows);
    if (width <= 96) small_Allocations += allocated;
    if (width == 128 || width == 256) {
      wide_Allocations += allocated;
      for (const Row& r : rows)
        if (r.ours / r.plain > worst.ours / worst.plain) {
          worst = r;
          worst_Width = width;
        }
    }
    if (width != 64) return;
    for (const Row& r : rows) {
      log_Sum_64 += std::log(r.ours / r.plain);
      ++count_64;
    }
  };
  uint64_t allocated = 0;
  std::vector<Row> rows8 = bench_Word<8>(8, &allocated);
  report(8, rows8, allocated);
  std::vector<Row> rows32 = bench_Word<32>(32, &allocated);
  report(32, rows32, allocated);
  std::vector<Row> rows64 = bench_Word<64>(64, &allocated);
  report(64, rows64, allocated);
  std::vector<Row> rows96 = bench_Words<2, 96>(96, &allocated);
  report(96, rows96, allocated);
  std::vector<Row> rows128 = bench_Words<2, 128>(128, &allocated);
  report(128, rows128, allocated);
  std::vector<Row> rows256 = bench_Words<4, 256>(256, &allocated);
  report(256, rows256, allocated);
  std::printf("heap allocations up to 96 bits: %llu\n", static_cast<unsigned long long>(small_Allocations));
  std::printf("heap allocations at 128 and 256 bits: %llu\n", static_cast<unsigned long long>(wide_Allocations));
  std::printf("bitvec_worst_128_256: %.2f (%u-bit %s)\n", worst.ours / worst.plain, worst_Width, worst.name);
  std::printf("bitvec_ratio_64: %.2f\n", std::exp(log_Sum_64 / count_64));
  return 0;
}
