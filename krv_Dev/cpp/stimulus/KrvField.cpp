#include "KrvField.h"

#include "KrvPacket.h"
#include "KrvPacketIter.h"

void KrvField::set_Field(KrvPacket* owner_Packet, uint32_t bits) {
  Resize(bits);
  owner = owner_Packet;
  if (owner) owner->AddField(this);
  physical = true;
}

bool KrvField::refresh_Value() {
  cached_Value = GetUint64();
  return true;
}

void KrvField::CollectData(KrvPacketIter& it) { move_Bits(it, true); }
void KrvField::Next(KrvPacketIter& it) { move_Bits(it, false); }

// Matches this leaf's bits from the bit position with the chunk's unmoved
// bits, lowest to lowest; the leaf is continued by the next chunk when the
// chunk runs out first.
void KrvField::move_Bits(KrvPacketIter& it, bool collect) {
  it.field_Size = GetSize();
  it.need = it.field_Size - it.bit_Position;
  uint32_t off = it.chunk_Size - it.remaining;
  uint32_t n = it.need <= it.remaining ? it.need : it.remaining;
  if (n > 0) {
    uint32_t lo = it.bit_Position;
    if (collect)
      SetRange(lo, lo + n - 1, it.chunk.GetRange(off, off + n - 1));
    else
      it.chunk.SetRange(off, off + n - 1, GetRange(lo, lo + n - 1));
  }
  if (it.need <= it.remaining) {
    it.remaining -= it.need;
    it.need = 0;
  } else {
    it.bit_Position += it.remaining;
    it.need -= it.remaining;
    it.remaining = 0;
  }
}
