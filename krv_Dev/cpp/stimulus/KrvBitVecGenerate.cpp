#include <algorithm>

#include "KrvBitVec.h"
#include "KrvGen.h"

void KrvGen::gen_Into(KrvBitVec& chunk) { chunk = gen(); }

// A chunk from a generator wider than 32 bits takes its value through
// gen_Into, so a wide generator fills every bit of it; narrower ones keep the
// plain 32-bit draw. The vector handed over is as wide as the bits written,
// however wide the generator says it is: a draw costs what it fills.
static void write_Chunk(KrvBitVec& target, KrvGen& gen, uint32_t lo, uint32_t hi, uint64_t declared) {
  if (declared <= 32) {
    target.SetRange(lo, hi, gen.gen());
    return;
  }
  KrvBitVec part(0, hi - lo + 1);
  gen.gen_Into(part);
  target.SetRange(lo, hi, part);
}

void KrvBitVec::Generate(KrvGen& gen, bool fill) {
  uint32_t width = gen.get_Size();
  if (!fill) {
    if (width <= 32 || size == 0) {
      *this = gen.gen();
      return;
    }
    // Cut to this vector's width or zero-extended to it, as the assignment does.
    KrvBitVec part(0, std::min(width, size));
    gen.gen_Into(part);
    *this = part;
    return;
  }
  if (size == 0) return;
  uint64_t chunk = width;
  if (chunk == 0) chunk = size;
  uint64_t at = 0;
  for (; at + chunk <= size; at += chunk)
    write_Chunk(*this, gen, static_cast<uint32_t>(at), static_cast<uint32_t>(at + chunk - 1), chunk);
  if (at < size) write_Chunk(*this, gen, static_cast<uint32_t>(at), size - 1, chunk);
}
