// Base of the packet-type generators: one record per field of the packet
// type (its name, and how it gets its value) and a pool of packets.
// Only what packets rely on so far: names, records, the pool.
#ifndef KRV_BASE_PACKET_GENERATOR_H
#define KRV_BASE_PACKET_GENERATOR_H

#include <cstdint>
#include <string>

#include "KrvFastList.h"

class KrvField;
class KrvPacket;

// The generation record of one field.
class KrvFieldInfo {
 public:
  explicit KrvFieldInfo(uint32_t i = 0) : index(i) {}
  virtual ~KrvFieldInfo() = default;

  std::string name;
  uint32_t index;
  void* user_Arg = nullptr;
};

class KrvBasePacketGenerator {
 public:
  static constexpr uint32_t no_Index = 0xFFFFFFFF;

  KrvBasePacketGenerator() = default;
  KrvBasePacketGenerator(const KrvBasePacketGenerator&) = delete;
  KrvBasePacketGenerator& operator=(const KrvBasePacketGenerator&) = delete;
  // Deletes the current records; pooled packets belong to whoever made them.
  virtual ~KrvBasePacketGenerator();

  // Set-up of the records; derived generators call it from their constructors.
  virtual void on_Gen() {}
  // Adds packets with AddPackets when the pool is empty.
  virtual void refill_Pool() = 0;

  // One new record per field of p; earlier records are not deleted.
  void CreateInfos(KrvPacket& p);
  void SetFieldName(const KrvField& f, const std::string& name);
  // The name of f's record; "" for a field without one.
  const std::string& GetFieldName(const KrvField& f) const;
  // Index of the first record of that name; reported and no_Index when none.
  uint32_t GetInfoIndex(const std::string& name);
  // Null for a field index without record.
  KrvFieldInfo* GetInfo(uint32_t index) const;
  uint32_t GetInfoCount() const { return static_cast<uint32_t>(records.getSize()); }

  // The last pooled packet, removed; null when the pool is empty.
  KrvPacket* GetPacket();
  // count consecutive packets of an array starting at first (count 1: one
  // packet of any derived class).
  void AddPackets(KrvPacket* first, uint32_t count);
  uint32_t GetPoolSize() const { return static_cast<uint32_t>(pool.getSize()); }

  void error(const std::string& message) const;

 protected:
  KrvFastList<KrvFieldInfo*> records;
  KrvFastList<KrvPacket*> pool;
};

#endif
