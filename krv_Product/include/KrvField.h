// A packet field: a bit vector that knows its place in its packet.
#ifndef KRV_FIELD_H
#define KRV_FIELD_H

#include <cstdint>

#include "KrvBitVec.h"

class KrvFieldInfo;
class KrvPacket;
class KrvPacketIter;

class KrvField : public KrvBitVec {
 public:
  static constexpr uint32_t no_Index = 0xFFFFFFFF;

  KrvField() = default;
  // Width and value only: a copy is not registered anywhere.
  KrvField(const KrvField& other) : KrvBitVec(other) {}
  // The value into this field's width; the field keeps its place.
  KrvField& operator=(const KrvField& other) {
    KrvBitVec::operator=(other);
    return *this;
  }
  virtual ~KrvField() = default;

  virtual bool IsPacket() const { return false; }
  virtual bool IsPhysical() const { return physical; }
  virtual KrvBitVec& GetValue() { return *this; }
  // The same value for reading through a const field or packet.
  virtual const KrvBitVec& GetValue() const { return *this; }
  virtual uint32_t GetSize() const { return KrvBitVec::GetSize(); }
  // Generation by the field's record in the owner's generator; a bench field
  // class overrides it for the user kind. A field of width 0 is left alone.
  // The generator kind calls the virtual Generate, which a field may override too.
  virtual void GenValue(void* user_Arg);
  // Cached value := the low 64 bits of the value.
  virtual bool refresh_Value();
  // Take (collection) or give (iteration) this leaf's share of the chunk.
  virtual void CollectData(KrvPacketIter& it);
  virtual void Next(KrvPacketIter& it);
  virtual void hook9(uint32_t) {}
  virtual void hook10(uint32_t) {}

  // Resize to bits, register in owner (when given) and become physical.
  void set_Field(KrvPacket* owner, uint32_t bits);
  KrvPacket* GetOwner() const { return owner; }
  uint32_t GetFieldIndex() const { return field_Index; }
  uint64_t GetCachedValue() const { return cached_Value; }

  using KrvBitVec::operator=;

 protected:
  friend class KrvPacket;
  void move_Bits(KrvPacketIter& it, bool collect);
  // The record of this field's index in the owner's generator; reported
  // and null when there is none.
  KrvFieldInfo* generation_Record() const;
  bool skips_Generation() const;
  void gen_By_Field(const KrvFieldInfo& info);

  uint64_t cached_Value = 0;
  uint32_t field_Index = no_Index;
  KrvPacket* owner = nullptr;
  bool physical = false;
  bool is_Packet = false;
};

#endif
