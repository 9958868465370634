#include "KrvBitVec.h"
#include "KrvGen.h"

void KrvBitVec::Generate(KrvGen& gen, bool fill) {
  if (!fill) {
    *this = gen.gen();
    return;
  }
  if (size == 0) return;
  uint64_t chunk = gen.get_Size();
  if (chunk == 0) chunk = size;
  uint64_t at = 0;
  for (; at + chunk <= size; at += chunk)
    SetRange(static_cast<uint32_t>(at), static_cast<uint32_t>(at + chunk - 1), gen.gen());
  if (at < size) SetRange(static_cast<uint32_t>(at), size - 1, gen.gen());
}
