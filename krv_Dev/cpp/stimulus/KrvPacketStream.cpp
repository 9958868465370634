// The packet's side of its bit streams; the walk itself is KrvPacketIter's.
#include "KrvPacket.h"
#include "KrvStimGlobals.h"

// Each packet keeps one iterator for collection and one for iteration. They are made on first use
// and restarted in place afterwards, so collecting and iterating can go on at the same time.
KrvPacketIter* KrvPacket::start_Iter(KrvPacketIter*& it, KrvPacket* root, bool dir) {
  if (!it) it = new KrvPacketIter(root);
  it->start(root, dir);
  return it;
}

KrvPacketIter* KrvPacket::StartCollection(bool dir) { return start_Iter(collect_Iter, this, dir); }
KrvPacketIter* KrvPacket::StartIteration(bool dir) { return start_Iter(iteration_Iter, this, dir); }

// Once the walk has reached its last step, further calls only warn, and the iterator is left as it
// was.
void KrvPacket::CollectData(KrvPacketIter& it) {
  if (it.state == KrvPacketIter::last_Step) {
    error("Warning ***:Canot make CollectData because in LastStep, return the old CIInfo");
    return;
  }
  it.run(true);
}

void KrvPacket::Next(KrvPacketIter& it) {
  if (it.state == KrvPacketIter::last_Step) {
    error("Warning ***:Canot make Next iteration because in LastStep, return the old one");
    return;
  }
  it.run(false);
}

// A chunk of 0 bits moves nothing and leaves the stream as it is.
KrvPacketIter* KrvPacket::CollectData(const KrvBitVec& data, uint32_t bits) {
  if (!collect_Iter) {
    error("CollectData before StartCollection is prohibit");
    return nullptr;
  }
  // Returns before touching the chunk, so the previous chunk stays in the iterator.
  if (bits == 0) return collect_Iter;
  KrvPacketIter& it = *collect_Iter;
  it.chunk.Resize(bits);
  it.chunk = data;
  it.chunk_Size = bits;
  // run keeps passing leaves this chunk until remaining reaches 0 or the packet runs out of
  // leaves.
  it.remaining = bits;
  CollectData(it);
  return collect_Iter;
}

// Every numeric call reuses the same global scratch vector for the chunk.
KrvPacketIter* KrvPacket::CollectData(uint32_t value, uint32_t bits) {
  KrvBitVec& scratch = krv_Stim().collect_Scratch;
  scratch.Resize(bits);
  scratch = value;
  return CollectData(scratch, bits);
}

// Restarts the collection, feeds all of data as one chunk, then refreshes the cached values only
// when storing is on.
KrvPacketIter* KrvPacket::CollectAll(const KrvBitVec& data, bool dir) {
  StartCollection(dir);
  CollectData(data, data.KrvBitVec::GetSize());
  if (krv_Stim().store_Values) refresh_Values();
  return collect_Iter;
}

KrvPacketIter* KrvPacket::Next(uint32_t bits) {
  if (!iteration_Iter) {
    error("Next before StartIteration is prohibit");
    return nullptr;
  }
  KrvPacketIter& it = *iteration_Iter;
  // Unlike CollectData, the chunk is resized and cleared even for a 0-bit call.
  it.chunk.Resize(bits);
  it.chunk.Clear();
  if (bits == 0) return iteration_Iter;
  it.chunk_Size = bits;
  it.remaining = bits;
  Next(it);
  return iteration_Iter;
}
