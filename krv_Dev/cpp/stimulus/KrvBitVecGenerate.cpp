#include "KrvBitVec.h"
#include "KrvGen.h"

void KrvGen::gen_Into(KrvBitVec& chunk) { chunk = gen(); }

// A chunk wider than 32 bits takes its value through gen_Into, so a wide
// generator fills every bit of it; narrower chunks keep the plain 32-bit draw.
static void write_Chunk(KrvBitVec& target, KrvGen& gen, uint32_t lo, uint32_t hi, uint32_t chunk) {
  if (chunk <= 32) {
    target.SetRange(lo, hi, gen.gen());
    return;
  }
  KrvBitVec wide(0, chunk);
  gen.gen_Into(wide);
  target.SetRange(lo, hi, wide);
}

void KrvBitVec::Generate(KrvGen& gen, bool fill) {
  uint32_t width = gen.get_Size();
  if (!fill) {
    if (width <= 32 || size == 0) {
      *this = gen.gen();
      return;
    }
    KrvBitVec wide(0, width);
    gen.gen_Into(wide);
    *this = wide;
    return;
  }
  if (size == 0) return;
  uint64_t chunk = width;
  if (chunk == 0) chunk = size;
  uint64_t at = 0;
  for (; at + chunk <= size; at += chunk)
    write_Chunk(*this, gen, static_cast<uint32_t>(at), static_cast<uint32_t>(at + chunk - 1),
                static_cast<uint32_t>(chunk));
  if (at < size) write_Chunk(*this, gen, static_cast<uint32_t>(at), size - 1, static_cast<uint32_t>(chunk));
}
