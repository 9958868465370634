// Base of the packet-type generators: one generation record per field of the
// packet type (its name, and how it gets its value) and a pool of packets.
//
// A derived generator builds its records in its constructor (CreateInfos,
// then one setter per field) and refills the pool with AddPackets when it is
// empty. GenPacket hands out a packet with freshly generated fields;
// KrvPacket::Release gives it back. Every setter takes the field first and
// its name after the kind's parameters; fields named by kinds 6, 7 and 9 are
// kept by their field index.
#ifndef KRV_BASE_PACKET_GENERATOR_H
#define KRV_BASE_PACKET_GENERATOR_H

#include <cstdint>
#include <string>
#include <type_traits>

#include "KrvFastList.h"
#include "KrvFieldInfo.h"

class KrvBitVec;
class KrvField;
class KrvGen;
class KrvPacket;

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

  // One new record per field of p; the earlier records are deleted.
  void CreateInfos(const KrvPacket& p);

  // Setters: kind and parameters into the record of f's index, then the name.
  void SetByGenerator(KrvField& f, KrvGen* gen, const std::string& name, bool fill);
  // A 32-bit generator over the range text: in the ranges, or outside them.
  void SetByRange(KrvField& f, const std::string& ranges, const std::string& name, bool in_Range);
  void SetByConst(KrvField& f, const KrvBitVec& value, const std::string& name);
  // A least-hit value of the cover; element 0 of a least-hit point of the
  // cross cover; item `item` of the shared cross point.
  void SetByCover(KrvField& f, KrvCoverSingle* cover, const std::string& name);
  void SetByCrossCover(KrvField& f, KrvCoverCross* cover, const std::string& name);
  void SetByCrossCoverItem(KrvField& f, KrvCoverCrossPoint* point, uint32_t item, const std::string& name);
  void SetByCrc(KrvField& f, const KrvField& over, uint32_t width, uint32_t poly, uint32_t init, uint32_t xorout,
                bool reflect, const std::string& name);
  // mode 0 a copy of other, 1 a value below it, 2 a value above it.
  void SetByField(KrvField& f, uint32_t mode, const KrvField& other, const std::string& name);
  // Parity of all physical fields before f.
  void SetByParity(KrvField& f, const std::string& name);
  void SetByFieldParity(KrvField& f, const KrvField& other, const std::string& name);
  // Nothing generated here: the argument reaches f's own GenValue.
  void SetByUser(KrvField& f, void* user_Arg, const std::string& name);
  void SetByNestedGenerator(KrvField& nested, KrvBasePacketGenerator* gen, const std::string& name);

  void SetFieldName(const KrvField& f, const std::string& name);
  // The name of f's record; "" for a field without one.
  const std::string& GetFieldName(const KrvField& f) const;
  // Index of the first record of that name; reported and no_Index when none.
  uint32_t GetInfoIndex(const std::string& name) const;
  // Null for a field index without record.
  KrvFieldInfo* GetInfo(uint32_t index) const;
  uint32_t GetInfoCount() const { return static_cast<uint32_t>(records.getSize()); }

  // Refill, take a packet and generate its fields; null (after a report)
  // when the refill left the pool empty.
  KrvPacket* GenPacket();
  KrvPacket* new_Packet() { return GenPacket(); }
  // Generates p's fields with this generator, without the pool.
  void GenPacketNested(KrvPacket& p);
  // Refill, take a packet and attach the generators (its own and those of
  // its nested packets) without generating values; null as GenPacket.
  KrvPacket* BindPacket();

  // The last pooled packet, removed; null when the pool is empty.
  KrvPacket* GetPacket();
  // count consecutive packets of a KrvPacket array starting at first; with
  // count 1 one packet of any derived class.
  void AddPackets(KrvPacket* first, uint32_t count);
  // count consecutive packets of an array of a derived class.
  template <class T, class = std::enable_if_t<std::is_base_of_v<KrvPacket, T>>>
  void AddPackets(T* first, uint32_t count) {
    if (!first) return AddPackets(static_cast<KrvPacket*>(nullptr), count);
    for (uint32_t i = 0; i < count; ++i) AddPackets(static_cast<KrvPacket*>(first + i), 1);
  }
  uint32_t GetPoolSize() const { return static_cast<uint32_t>(pool.getSize()); }

  void error(const std::string& message) const;

 protected:
  KrvFastList<KrvFieldInfo*> records;
  KrvFastList<KrvPacket*> pool;

 private:
  // The record of f's index; reported (naming the setter's field) when none.
  KrvFieldInfo* record_For(const KrvField& f, const std::string& name);
  KrvPacket* take_Packet();
};

#endif
