// The setters of the generation records.
#include <memory>

#include "KrvBasePacketGenerator.h"
#include "KrvField.h"
#include "KrvGenRangeList.h"

// Every setter below calls this first and returns on null, so a field without a record keeps
// nothing; the report names the field index and the name that was lost.
KrvFieldInfo* KrvBasePacketGenerator::record_For(const KrvField& f, const std::string& name) {
  KrvFieldInfo* info = GetInfo(f.GetFieldIndex());
  if (!info)
    error("field index " + std::to_string(f.GetFieldIndex()) + " has no Info, name " + name + " is not kept");
  return info;
}

void KrvBasePacketGenerator::SetByGenerator(KrvField& f, KrvGen* gen, const std::string& name, bool fill) {
  KrvFieldInfo* info = record_For(f, name);
  if (!info) return;
  info->kind = krv_By_Generator;
  info->value_Gen = gen;
  // fill is kept as 1 or 0.
  info->fill = fill ? 1 : 0;
  // Each setter stores the name as well, which is how GetInfoIndex and GetFieldName find the
  // record later.
  info->name = name;
}

void KrvBasePacketGenerator::SetByRange(KrvField& f, const std::string& ranges, const std::string& name,
                                        bool in_Range) {
  KrvFieldInfo* info = record_For(f, name);
  if (!info) return;
  // The record owns the range generator through owned_Gen; a repeated SetByRange destroys the
  // earlier one on assignment. Both kinds work on 32 bits.
  if (in_Range)
    info->owned_Gen = std::make_unique<KrvGenInRangeList>(32, ranges);
  else
    info->owned_Gen = std::make_unique<KrvGenNotInRangeList>(32, ranges);
  // Passing the owned generator on makes the record's kind krv_By_Generator with fill off.
  SetByGenerator(f, info->owned_Gen.get(), name, false);
}

void KrvBasePacketGenerator::SetByConst(KrvField& f, const KrvBitVec& value, const std::string& name) {
  KrvFieldInfo* info = record_For(f, name);
  if (!info) return;
  info->kind = krv_By_Const;
  // The constant is copied into the record, so the caller's vector may change afterwards.
  info->constant.Copy(value);
  info->name = name;
}

void KrvBasePacketGenerator::SetByCover(KrvField& f, KrvCoverSingle* cover, const std::string& name) {
  KrvFieldInfo* info = record_For(f, name);
  if (!info) return;
  info->kind = krv_By_Cover;
  info->cover = cover;
  info->name = name;
}

void KrvBasePacketGenerator::SetByCrossCover(KrvField& f, KrvCoverCross* cover, const std::string& name) {
  KrvFieldInfo* info = record_For(f, name);
  if (!info) return;
  info->kind = krv_By_Cross_Cover;
  info->cross_Cover = cover;
  info->name = name;
}

void KrvBasePacketGenerator::SetByCrossCoverItem(KrvField& f, KrvCoverCrossPoint* point, uint32_t item,
                                                 const std::string& name) {
  KrvFieldInfo* info = record_For(f, name);
  if (!info) return;
  info->kind = krv_By_Cross_Cover_Item;
  info->cross_Point = point;
  info->item = item;
  info->name = name;
}

void KrvBasePacketGenerator::SetByCrc(KrvField& f, const KrvField& over, uint32_t width, uint32_t poly,
                                      uint32_t init, uint32_t xorout, bool reflect, const std::string& name) {
  KrvFieldInfo* info = record_For(f, name);
  if (!info) return;
  info->kind = krv_By_Crc;
  // Every call makes a new KrvCrc and drops the one set before.
  info->crc = std::make_unique<KrvCrc>();
  info->crc->init(width, poly, init, xorout, reflect);
  // Only the covered field's index is kept, not a reference to the field.
  info->crc_Field = over.GetFieldIndex();
  info->name = name;
}

void KrvBasePacketGenerator::SetByField(KrvField& f, uint32_t mode, const KrvField& other,
                                        const std::string& name) {
  KrvFieldInfo* info = record_For(f, name);
  if (!info) return;
  // A mode above krv_Field_Above is rejected before anything is written, so the record keeps its
  // earlier kind and name.
  if (mode > krv_Field_Above) {
    error("SetByField mode " + std::to_string(mode) + " of field " + name + " is not 0, 1 or 2");
    return;
  }
  info->kind = krv_By_Field;
  info->mode = mode;
  // Only the index of the other field is kept.
  info->other_Field = other.GetFieldIndex();
  info->name = name;
}

void KrvBasePacketGenerator::SetByParity(KrvField& f, const std::string& name) {
  KrvFieldInfo* info = record_For(f, name);
  if (!info) return;
  info->kind = krv_By_Parity;
  info->name = name;
}

void KrvBasePacketGenerator::SetByFieldParity(KrvField& f, const KrvField& other, const std::string& name) {
  KrvFieldInfo* info = record_For(f, name);
  if (!info) return;
  info->kind = krv_By_Field_Parity;
  info->parity_Field = other.GetFieldIndex();
  info->name = name;
}

void KrvBasePacketGenerator::SetByUser(KrvField& f, void* user_Arg, const std::string& name) {
  KrvFieldInfo* info = record_For(f, name);
  if (!info) return;
  info->kind = krv_By_User;
  // user_Arg is kept exactly as given.
  info->user_Arg = user_Arg;
  info->name = name;
}

void KrvBasePacketGenerator::SetByNestedGenerator(KrvField& nested, KrvBasePacketGenerator* gen,
                                                  const std::string& name) {
  KrvFieldInfo* info = record_For(nested, name);
  if (!info) return;
  info->kind = krv_By_Nested_Generator;
  // BindPacket later gives this generator to the field if the field is a packet, and reports it
  // otherwise.
  info->nested_Gen = gen;
  info->name = name;
}
