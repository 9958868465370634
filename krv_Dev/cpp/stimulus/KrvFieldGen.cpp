// Field generation by the generation record's kind.
#include "KrvBasePacketGenerator.h"
#include "KrvConfig.h"
#include "KrvCoverCross.h"
#include "KrvCoverCrossPoint.h"
#include "KrvCoverSingle.h"
#include "KrvErrorBlock.h"
#include "KrvField.h"
#include "KrvFieldInfo.h"
#include "KrvGen.h"
#include "KrvPacket.h"
#include "KrvRandom.h"

// Finds this field's generation record in its packet's generator by field_Index. With no owner or
// no generator, the error goes to the owner when there is one and to KrvConfig otherwise, and null
// is returned. A generator without a record for the index is reported through the generator, and
// its null is returned too.
KrvFieldInfo* KrvField::generation_Record() const {
  KrvBasePacketGenerator* gen = owner ? owner->GetGenerator() : nullptr;
  if (!gen) {
    const std::string message =
        "field index " + std::to_string(field_Index) + " has no packet generator, its value is not generated";
    if (owner)
      owner->error(message);
    else
      KrvConfig::error(message);
    return nullptr;
  }
  KrvFieldInfo* info = gen->GetInfo(field_Index);
  if (!info) gen->error("field index " + std::to_string(field_Index) + " has no Info, its value is not generated");
  return info;
}

// An empty field takes no value, except that a cover field still makes its
// draw: item 0 refreshes the cross point that the next fields share.
bool KrvField::skips_Generation() const {
  if (KrvBitVec::GetSize() != 0) return false;
  KrvBasePacketGenerator* gen = owner ? owner->GetGenerator() : nullptr;
  KrvFieldInfo* info = gen ? gen->GetInfo(field_Index) : nullptr;
  // Only kinds whose values lie from krv_By_Cover to krv_By_Cross_Cover_Item inclusive still
  // generate when empty. A missing generator or record also makes an empty field skip.
  return !info || info->kind < krv_By_Cover || info->kind > krv_By_Cross_Cover_Item;
}

void KrvField::GenValue(void* /*user_Arg*/) {
  // This check comes before generation_Record, so an empty field of a plain kind is passed over
  // without any error report.
  if (skips_Generation()) return;
  KrvFieldInfo* info = generation_Record();
  if (!info) return;
  switch (info->kind) {
    case krv_By_Random:
      KrvBitVec::Randomize(0, 0xFFFFFFFF);
      break;
    case krv_By_Generator:
      // With fill set, Generate tiles the generator's draws across the whole field. Without it,
      // one draw is assigned, cut or zero-extended to the field's width.
      if (info->value_Gen)
        Generate(*info->value_Gen, info->fill != 0);  // a bench field's own, when it has one
      else
        owner->GetGenerator()->error("field " + info->name + " has no value generator");
      break;
    case krv_By_Const:
      GetValue() = info->constant;
      break;
    case krv_By_Cover:
      if (info->cover)
        GetValue() = info->cover->get_Least_Hit_Value();
      else
        owner->GetGenerator()->error("field " + info->name + " has no cover");
      break;
    case krv_By_Cross_Cover:
      if (info->cross_Cover) {
        // The field takes the first item of the least-hit cross point, or 0 when that point has no
        // items.
        KrvFastList<uint32_t>& point = info->cross_Cover->get_Least_Hit_Point();
        GetValue() = point.getSize() > 0 ? point[0] : 0u;
      } else {
        owner->GetGenerator()->error("field " + info->name + " has no cross cover");
      }
      break;
    case krv_By_Cross_Cover_Item:
      // The record's item selects which member of the shared cross point this field receives.
      if (info->cross_Point)
        GetValue() = info->cross_Point->get_Item(info->item);
      else
        owner->GetGenerator()->error("field " + info->name + " has no cross point");
      break;
    case krv_By_Crc: {
      if (!info->crc) {
        owner->GetGenerator()->error("field " + info->name + " has no CRC engine");
        break;
      }
      // The value of the field named by crc_Field is copied into a local vector, and the engine
      // runs over its (size + 7) / 8 bytes. The masked result becomes this field's value.
      KrvBitVec over;
      over.Copy(owner->GetField(info->crc_Field).GetValue());
      // update continues from the engine's running value, so the engine is reset first.
      info->crc->reset();
      GetValue() = info->crc->update(over);
      break;
    }
    case krv_By_Field:
      gen_By_Field(*info);
      break;
    case krv_By_Parity:
      GetValue() = owner->Flatten(field_Index).Parity();
      break;
    case krv_By_Field_Parity:
      // Takes the parity of another field's value, the one named by parity_Field.
      GetValue() = owner->GetField(info->parity_Field).GetValue().Parity();
      break;
    // The value is left exactly as it stands.
    case krv_By_User:
      break;
    case krv_By_Nested_Generator:
      krv_Report(KrvMsg::field_Gen_Nested, {"Error ***: ByNestedGenerator should not be arrived to this "
                                            "line. stop simulation"});
      break;
    default:
      // Any kind outside the cases above is reported through the generator, and the value is not
      // touched.
      owner->GetGenerator()->error("generation kind " + std::to_string(info->kind) + " of field " + info->name +
                                   " is not known");
      break;
  }
}

// From the other field's value o (its low 32 bits): o itself, a value below
// it or a value above it up to the largest this field holds.
void KrvField::gen_By_Field(const KrvFieldInfo& info) {
  // The other field's whole value is copied here; copy mode assigns all of it, not just its low 32
  // bits.
  KrvBitVec o;
  o.Copy(owner->GetField(info.other_Field).GetValue());
  if (info.mode == krv_Field_Copy) {
    GetValue() = o;
    return;
  }
  uint32_t low = o.ToUint();
  if (info.mode == krv_Field_Below) {
    // A low value of 0 has nothing below it, so the field gets 0 with a warning. For low = 5, the
    // draw is from 0 to 4.
    if (low == 0) {
      GetValue() = 0u;
      krv_Report(KrvMsg::field_Gen_Below_Zero,
                 {"Warning ***: canot generate value that smaller then 0 at field" + info.name});
      return;
    }
    GetValue() = get_Rand_In_Range(0, low - 1);
    return;
  }
  uint32_t width = KrvBitVec::GetSize();
  // A width of 32 or more uses all ones, which avoids a shift by 32. For width 8, max is 255: low
  // 200 draws from 201 to 255, while low 255 or 300 yields 255 with a warning.
  uint32_t max = width >= 32 ? 0xFFFFFFFFu : (1u << width) - 1;
  if (low >= max) {
    GetValue() = max;
    krv_Report(KrvMsg::field_Gen_Above_Max, {"Warning ***: canot generate value that bigger then max value at "
                                             "field" +
                                             info.name});
    return;
  }
  GetValue() = get_Rand_In_Range(low + 1, max);
}
