#include "KrvPacketIter.h"

#include "KrvPacket.h"

void KrvPacketIter::start(KrvPacket* root_Packet, bool dir) {
  root = root_Packet;
  current = root_Packet;
  positions.clear();
  parents.clear();
  field_Index = 0;
  bit_Position = 0;
  need = 0;
  remaining = 0;
  state = not_Started;
  direction = dir;
}

// Fields that are not physical and 0-bit fields carry no bits and are
// stepped over; a nested packet is entered at its field 0 and left after its
// last field.
KrvField* KrvPacketIter::seek_Leaf() {
  for (;;) {
    if (field_Index >= current->GetFieldCount()) {
      if (current == root || parents.getSize() == 0) return nullptr;
      current = parents.popBack();
      field_Index = positions.popBack() + 1;
      continue;
    }
    KrvField& f = current->GetField(field_Index);
    if (!f.IsPhysical()) {
      ++field_Index;
    } else if (f.IsPacket()) {
      positions.pushBack(field_Index);
      parents.pushBack(current);
      current = static_cast<KrvPacket*>(&f);
      field_Index = 0;
    } else if (f.GetSize() == 0) {
      ++field_Index;
    } else {
      return &f;
    }
  }
}

KrvField* KrvPacketIter::advance() {
  ++field_Index;
  bit_Position = 0;
  return seek_Leaf();
}

void KrvPacketIter::end_Call(KrvField* next) {
  if (!next)
    state = last_Step;
  else
    state = state == not_Started ? first_Step : next_Step;
}

void KrvPacketIter::run(bool collect) {
  KrvField* leaf = seek_Leaf();
  if (!leaf) {
    state = last_Step;
    return;
  }
  collect ? leaf->CollectData(*this) : leaf->Next(*this);
  while (remaining != 0) {
    leaf = advance();
    if (!leaf) {
      state = last_Step;
      return;
    }
    collect ? leaf->CollectData(*this) : leaf->Next(*this);
  }
  // The chunk ended inside a leaf, or exactly at its end.
  end_Call(need != 0 ? leaf : advance());
}
