#include "KrvBasePacketGenerator.h"

#include "KrvConfig.h"
#include "KrvPacket.h"

void KrvBasePacketGenerator::error(const std::string& message) const {
  krv_Print("Error ***: from KrvPacketGenerator object");
  krv_Print("The error is " + message);
  krv_Print("stop simulation");
  KrvConfig::stop_Simulation(false);
}

KrvBasePacketGenerator::~KrvBasePacketGenerator() {
  for (uint32_t i = 0; i < GetInfoCount(); ++i) delete records[i];
}

void KrvBasePacketGenerator::CreateInfos(KrvPacket& p) {
  uint32_t n = p.GetFieldCount();
  records.resize(n, false);
  for (uint32_t i = 0; i < n; ++i) records[i] = new KrvFieldInfo(i);
}

KrvFieldInfo* KrvBasePacketGenerator::GetInfo(uint32_t index) const {
  return index < GetInfoCount() ? records[index] : nullptr;
}

void KrvBasePacketGenerator::SetFieldName(const KrvField& f, const std::string& name) {
  KrvFieldInfo* info = GetInfo(f.GetFieldIndex());
  if (!info) {
    error("field index " + std::to_string(f.GetFieldIndex()) + " has no Info, name " + name + " is not kept");
    return;
  }
  info->name = name;
}

const std::string& KrvBasePacketGenerator::GetFieldName(const KrvField& f) const {
  static const std::string none;
  KrvFieldInfo* info = GetInfo(f.GetFieldIndex());
  return info ? info->name : none;
}

uint32_t KrvBasePacketGenerator::GetInfoIndex(const std::string& name) {
  for (uint32_t i = 0; i < GetInfoCount(); ++i)
    if (records[i] && records[i]->name == name) return i;
  error("no such Info field that is name " + name + " return UINT_MAX");
  return no_Index;
}

KrvPacket* KrvBasePacketGenerator::GetPacket() {
  if (pool.getSize() == 0) return nullptr;
  return pool.popBack();
}

void KrvBasePacketGenerator::AddPackets(KrvPacket* first, uint32_t count) {
  if (!first) {
    error("AddPackets of a null packet");
    return;
  }
  for (uint32_t i = 0; i < count; ++i) pool.pushBack(first + i);
}
