/*
 * Keeps one generation record per packet field, indexed by the field's position, plus a pool of
 * packets to hand out. CreateInfos builds the records from a packet's field count, and the setters
 * fill them through record_For. take_Packet refills the pool and pops one packet. GenPacket runs
 * that packet's generation hooks with this generator, and BindPacket attaches this generator, and
 * each nested generator, to the packet and its fields.
 */
#include "KrvBasePacketGenerator.h"

#include "KrvErrorBlock.h"
#include "KrvPacket.h"

void KrvBasePacketGenerator::error(const std::string& message) const {
  krv_Report(KrvMsg::packet_Generator, {"The error is " + message, "stop simulation"});
}

KrvBasePacketGenerator::~KrvBasePacketGenerator() {
  // The destructor deletes every record, since the generator owns them.
  for (uint32_t i = 0; i < GetInfoCount(); ++i) delete records[i];
}

// The generator owns its records: set-up run twice must not leak the first set.
void KrvBasePacketGenerator::CreateInfos(const KrvPacket& p) {
  for (uint32_t i = 0; i < GetInfoCount(); ++i) delete records[i];
  uint32_t n = p.GetFieldCount();
  // Each entry below n is overwritten in the next loop, so none of the deleted pointers survives
  // the resize.
  records.resize(n, false);
  for (uint32_t i = 0; i < n; ++i) records[i] = new KrvFieldInfo(i);
}

KrvFieldInfo* KrvBasePacketGenerator::GetInfo(uint32_t index) const {
  // An index past the records gives null, which record_For reports.
  return index < GetInfoCount() ? records[index] : nullptr;
}

void KrvBasePacketGenerator::SetFieldName(const KrvField& f, const std::string& name) {
  if (KrvFieldInfo* info = record_For(f, name)) info->name = name;
}

const std::string& KrvBasePacketGenerator::GetFieldName(const KrvField& f) const {
  // A static empty string, so the returned reference stays valid when no record exists.
  static const std::string none;
  KrvFieldInfo* info = GetInfo(f.GetFieldIndex());
  return info ? info->name : none;
}

uint32_t KrvBasePacketGenerator::GetInfoIndex(const std::string& name) const {
  for (uint32_t i = 0; i < GetInfoCount(); ++i)
    if (records[i] && records[i]->name == name) return i;
  // A missing name is reported, and the caller gets no_Index.
  error("no such Info field that is name " + name + " return UINT_MAX");
  return no_Index;
}

KrvPacket* KrvBasePacketGenerator::GetPacket() {
  // popBack hands out the packet added last.
  if (pool.getSize() == 0) return nullptr;
  return pool.popBack();
}

void KrvBasePacketGenerator::AddPackets(KrvPacket* first, uint32_t count) {
  if (!first) {
    error("AddPackets of a null packet");
    return;
  }
  // first must point to count consecutive packets; they are pushed in order, so the last of them
  // is given out first.
  for (uint32_t i = 0; i < count; ++i) pool.pushBack(first + i);
}

KrvPacket* KrvBasePacketGenerator::take_Packet() {
  refill_Pool();
  KrvPacket* p = GetPacket();
  // Reported here, so GenPacket and BindPacket only need to pass null on.
  if (!p) error("the pool is empty after its refill, no packet is given");
  return p;
}

KrvPacket* KrvBasePacketGenerator::GenPacket() {
  KrvPacket* p = take_Packet();
  if (p) GenPacketNested(*p);
  return p;
}

void KrvBasePacketGenerator::GenPacketNested(KrvPacket& p) {
  p.pre_Generate();
  p.Generate(this);
  p.post_Generate();
  // Stored values are refreshed only when the packet class keeps them.
  if (KrvPacket::get_Store_Values()) p.refresh_Values();
}

KrvPacket* KrvBasePacketGenerator::BindPacket() {
  KrvPacket* p = take_Packet();
  if (!p) return nullptr;
  p->SetGenerator(this);
  for (uint32_t i = 0; i < GetInfoCount(); ++i) {
    KrvFieldInfo* info = records[i];
    // Only records set by SetByNestedGenerator take part here.
    if (!info || info->kind != krv_By_Nested_Generator) continue;
    // A bad index is reported by the lookup, which then gives a field of another index.
    KrvField& f = p->GetField(i);
    // A mismatched index means the lookup failed and already reported it, so that field is
    // skipped.
    if (f.GetFieldIndex() != i) continue;
    if (f.IsPacket())
      static_cast<KrvPacket&>(f).SetGenerator(info->nested_Gen);
    else
      error("field " + std::to_string(i) + " " + info->name +
            " is bound to a nested generator but is not a packet");
  }
  // post_Bind runs only after every nested generator is attached.
  p->post_Bind();
  return p;
}
