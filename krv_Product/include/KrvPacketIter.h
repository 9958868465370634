// The state of one bit stream of a packet: collection fills the packet's
// leaf fields from chunks of bits, iteration turns them into chunks. Leaves
// are the physical plain fields, nested packets opened in place; the first
// stream bit is bit 0 of the first leaf and chunk bit 0 comes first.
#ifndef KRV_PACKET_ITER_H
#define KRV_PACKET_ITER_H

#include <cstdint>

#include "KrvBitVec.h"
#include "KrvFastList.h"

class KrvPacket;
class KrvField;

class KrvPacketIter {
 public:
  enum State : uint32_t { not_Started = 0, first_Step = 1, next_Step = 2, last_Step = 3 };

  explicit KrvPacketIter(KrvPacket* root_Packet) { start(root_Packet, false); }

  void start(KrvPacket* root_Packet, bool dir);
  // Moves the chunk into (collect) or out of the leaves.
  void run(bool collect);

  const KrvBitVec& GetChunk() const { return chunk; }
  uint32_t GetState() const { return state; }
  bool GetDirection() const { return direction; }

  KrvPacket* root = nullptr;
  KrvPacket* current = nullptr;
  KrvFastList<uint32_t> positions;
  uint32_t field_Index = 0;
  uint32_t bit_Position = 0;
  KrvBitVec chunk{0, 0};
  uint32_t field_Size = 0;
  uint32_t chunk_Size = 0;
  uint32_t need = 0;
  uint32_t remaining = 0;
  uint32_t state = not_Started;
  // Stored for the caller; bits move in the same order either way.
  bool direction = false;

 private:
  // The packets entered, so that a nested packet is left to the packet it
  // was entered from.
  KrvFastList<KrvPacket*> parents;

  // The leaf at the field index or the first one after it, entering and
  // leaving nested packets; null when the stream has no more leaves.
  KrvField* seek_Leaf();
  KrvField* advance();
  void end_Call(KrvField* next);
};

#endif
