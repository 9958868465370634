// The bit-vector pools: the global temporaries, scratch values and reference
// proxies, and the shared buffers of the text conversions. They are built
// before any other global object of the program, so that expressions in
// other globals' constructors find them, and destroyed after them.
#include "KrvBitVecPool.h"

#include "KrvBitVec.h"
#include "KrvBitVecText.h"
#include "KrvCoreGlobals.h"

__attribute__((init_priority(150))) KrvBitVecTempPool krv_Bit_Vec_Temps;
__attribute__((init_priority(150))) KrvBitVecScratch krv_Bit_Vec_Scratch;
__attribute__((init_priority(150))) KrvBitVecRefPool krv_Bit_Vec_Refs;
__attribute__((init_priority(150))) KrvStrConverter krv_Str_Converter;
__attribute__((init_priority(150))) KrvDecPrinter krv_Dec_Printer;
__attribute__((init_priority(150))) KrvBitVecStrBuffers krv_Bit_Vec_Str;

KrvBitVecTempPool::KrvBitVecTempPool() {
  // The pools are built at load, before any other owner.
  krv_Register_Reset(KrvLayer::bitvec, &krv_Bit_Vec_Pools_Reset);
  for (uint32_t width = 1; width < sized_Rings; ++width) {
    for (Slot& slot : by_Size[width]) {
      slot.value.Resize(width);
      slot.value.size_Locked = true;
    }
  }
}

KrvBitVec& KrvBitVecTempPool::skip_Operand(const KrvBitVec* taken, const KrvBitVec* keep1,
                                           const KrvBitVec* keep2) {
  auto ring = (reinterpret_cast<const char*>(taken) - reinterpret_cast<const char*>(by_Size)) / sizeof by_Size[0];
  uint32_t width = static_cast<uint32_t>(ring);
  uint32_t& next = next_By_Size[width];
  KrvBitVec* slot = &by_Size[width][next++ % ring_Size].value;
  while (slot == keep1 || slot == keep2) slot = &by_Size[width][next++ % ring_Size].value;
  return *slot;
}

KrvBitVec& KrvBitVecTempPool::take_Other(uint32_t width, const KrvBitVec* keep1, const KrvBitVec* keep2) {
  bool general_Ring = width > 0;
  uint32_t& next = general_Ring ? next_General : next_By_Size[0];
  auto at = [&](uint32_t i) {
    return general_Ring ? &general[i % ring_Size].value : &by_Size[0][i % ring_Size].value;
  };
  KrvBitVec* slot = at(next++);
  while (slot == keep1 || slot == keep2) slot = at(next++);
  // The width-0 ring holds 32-bit vectors, whatever a user did to one.
  slot->Resize(general_Ring ? width : 32);
  return *slot;
}

void KrvBitVecTempPool::reset() {
  for (uint32_t width = 0; width < sized_Rings; ++width) {
    for (Slot& slot : by_Size[width]) slot.value.Clear();
    next_By_Size[width] = 0;
  }
  for (Slot& slot : general) {
    slot.value.Resize(32);
    slot.value.Clear();
  }
  for (Slot& slot : by_Size[0]) slot.value.Resize(32);
  next_General = 0;
}

void KrvBitVecScratch::reset() {
  values[0] = 0;
  values[1] = 0;
  toggle = 0;
}

void KrvBitVecRefPool::reset() {
  for (uint32_t i = 0; i < ring_Size; ++i) {
    bits[i].target = nullptr;
    ranges[i].target = nullptr;
    formats[i].target = nullptr;
  }
  restart(0);
}

void krv_Bit_Vec_Pools_Reset() {
  krv_Bit_Vec_Temps.reset();
  krv_Bit_Vec_Scratch.reset();
  krv_Bit_Vec_Refs.reset();
}
