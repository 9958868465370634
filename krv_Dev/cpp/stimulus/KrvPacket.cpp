/*
 * A packet is a field made of fields. It holds an ordered list of field pointers and a link to the
 * generator that last filled it, which supplies field names and per-field info. Lookups go by
 * index, by generator name, or by a deep name search through nested packets; a failed lookup falls
 * back to field 0. Size, flattening, equality and copying consider physical fields. The packet
 * owns two lazily made stream iterators, freed by Release or the destructor, and Release hands the
 * packet back to its generator.
 */
#include "KrvPacket.h"

#include <utility>

#include "KrvBasePacketGenerator.h"
#include "KrvErrorBlock.h"
#include "KrvStimGlobals.h"

KrvPacket::KrvPacket() { is_Packet = true; }

// The iterators are made only on first start, so either pointer may still be null here.
KrvPacket::~KrvPacket() {
  delete collect_Iter;
  delete iteration_Iter;
}

// Every report carries the packet's name.
void KrvPacket::error(const std::string& msg) const {
  krv_Report(KrvMsg::packet, {"object name is " + name, "The error is " + msg, "stop simulation"});
}

// The flag lives in the stimulus globals, so it applies to every packet at once, not just this
// one.
void KrvPacket::set_Store_Values(bool value) { krv_Stim().store_Values = value; }
bool KrvPacket::get_Store_Values() { return krv_Stim().store_Values; }

void KrvPacket::Set(uint32_t status_Value, uint32_t source_Value, const std::string& name_Text) {
  status = status_Value;
  source = source_Value;
  name = name_Text;
}

// field_Index is set to the count before the push, so it equals the field's position. Generate and
// GenValue rely on that to find the field's info.
void KrvPacket::AddField(KrvField* f) {
  if (!f) {
    error("a null field can not be added");
    return;
  }
  f->field_Index = GetFieldCount();
  fields.pushBack(f);
}

// A packet without fields has no field 0: the caller gets a detached 32-bit
// zero field, rebuilt for each such lookup.
KrvField& KrvPacket::field_At(uint32_t i) const {
  KrvField* f = fields[i];
  if (f) return *f;
  // The spare is one shared global field, so a reference kept from an earlier empty-packet lookup
  // sees it reset to zero by the next one.
  KrvField& spare = krv_Stim().no_Field;
  spare.Resize(32);
  spare = 0u;
  return spare;
}

// The const lookups do the work: a lookup changes nothing, and the fields
// belong to the packet's owner, so the non-const forms hand the same field
// out writable.
const KrvField& KrvPacket::GetField(uint32_t i) const {
  // The range error is reported, but the lookup still goes ahead.
  if (i >= GetFieldCount())
    error("index " + std::to_string(i) + " is out of range 0-" + std::to_string(GetFieldCount()));
  return field_At(i);
}

KrvField& KrvPacket::GetField(uint32_t i) { return const_cast<KrvField&>(std::as_const(*this).GetField(i)); }

// Without a generator there are no names, and the lookup falls back to field 0.
const KrvField& KrvPacket::GetField(const std::string& field_Name) const {
  if (!generator) {
    error("no generator holds the field names, field " + field_Name + " is not found");
    return GetField(0);
  }
  uint32_t index = generator->GetInfoIndex(field_Name);
  // An unknown name (no_Index or above) falls back to field 0 without a report of its own.
  return index < KrvBasePacketGenerator::no_Index ? GetField(index) : GetField(0);
}

KrvField& KrvPacket::GetField(const std::string& field_Name) {
  return const_cast<KrvField&>(std::as_const(*this).GetField(field_Name));
}

// A depth-first search in field order through physical fields, entering nested packets. Each
// nested packet matches names through its own generator, and the first match wins. When nothing
// matches, found stays false and field 0 is returned.
const KrvField& KrvPacket::GetField(const std::string& field_Name, bool& found) const {
  found = false;
  for (uint32_t i = 0; i < GetFieldCount(); ++i) {
    const KrvField& f = *fields[i];
    if (!f.IsPhysical()) continue;
    if (f.IsPacket()) {
      const KrvField& inner = static_cast<const KrvPacket&>(f).GetField(field_Name, found);
      if (found) return inner;
    } else if (GetFieldName(&f) == field_Name) {
      found = true;
      return f;
    }
  }
  return GetField(0);
}

KrvField& KrvPacket::GetField(const std::string& field_Name, bool& found) {
  return const_cast<KrvField&>(std::as_const(*this).GetField(field_Name, found));
}

// Without a generator or a field the name is empty.
std::string KrvPacket::GetFieldName(const KrvField* f) const {
  if (!generator || !f) return "";
  return generator->GetFieldName(*f);
}

uint32_t KrvPacket::GetSize() const {
  uint32_t sum = 0;
  for (uint32_t i = 0; i < GetFieldCount(); ++i) {
    const KrvField* f = fields[i];
    // The qualified call takes each field's own bit-vector width and skips any override, so a
    // nested packet adds its KrvBitVec size, not a recursive sum.
    if (f->IsPhysical()) sum += f->KrvBitVec::GetSize();
  }
  return sum;
}

// Returns the shared concat buffer, which the next Flatten call overwrites.
KrvBitVec& KrvPacket::Flatten(uint32_t n) {
  std::as_const(*this).Flatten(n);
  return concat;
}

// n limits how many fields are looked at, counting non-physical ones, so Flatten(2) over
// [physical, non-physical, physical] joins only field 0.
const KrvBitVec& KrvPacket::Flatten(uint32_t n) const {
  concat.Resize(0);
  for (uint32_t i = 0; i < n && i < GetFieldCount(); ++i) {
    const KrvField* f = fields[i];
    if (!f->IsPhysical()) continue;
    // An empty part adds nothing; joined with an empty front it would give
    // the width-0 temporaries' 32 bits.
    const KrvBitVec& value = f->GetValue();
    if (value.GetSize() == 0) continue;
    concat.Copy(concat.Concat(value));
  }
  return concat;
}

bool KrvPacket::refresh_Value() {
  for (uint32_t i = 0; i < GetFieldCount(); ++i) fields[i]->refresh_Value();
  // Always reports success.
  return true;
}

// The generator is stored first because a nested field's GenValue reads it back through its owner.
// Each physical field then gets the user_Arg of the info at its own index, or null if there is
// none.
void KrvPacket::Generate(KrvBasePacketGenerator* gen) {
  generator = gen;
  for (uint32_t i = 0; i < GetFieldCount(); ++i) {
    KrvField* f = fields[i];
    if (!f->IsPhysical()) continue;
    KrvFieldInfo* info = gen ? gen->GetInfo(i) : nullptr;
    f->GenValue(info ? info->user_Arg : nullptr);
  }
}

// The argument is ignored. The nested packet finds its info through its owner's generator at its
// own field_Index, and that info's nested generator fills it.
void KrvPacket::GenValue(void* /*user_Arg*/) {
  KrvBasePacketGenerator* owner_Gen = owner ? owner->GetGenerator() : nullptr;
  KrvFieldInfo* info = owner_Gen ? owner_Gen->GetInfo(field_Index) : nullptr;
  if (!info || !info->nested_Gen) {
    error("Nested Packet should be keeped by KrvBasePacketGenerator");
    return;
  }
  info->nested_Gen->GenPacketNested(*this);
}

namespace {

uint32_t physical_Count(const KrvFastList<KrvField*>& list) {
  uint32_t n = 0;
  for (uint32_t i = 0; i < static_cast<uint32_t>(list.getSize()); ++i)
    if (list[i]->IsPhysical()) ++n;
  return n;
}

}  // namespace

// Pairs the k-th physical fields. Values are the fields' own values, for a
// nested packet its concatenation, so nested contents are compared too.
bool KrvPacket::operator==(const KrvPacket& other) const {
  // Equal physical counts guarantee that the inner scan over other always finds a partner.
  // Example: [P, n, P] against [n, P, P] pairs a0 with b1 and a2 with b2.
  if (physical_Count(fields) != physical_Count(other.fields)) return false;
  uint32_t j = 0;
  for (uint32_t i = 0; i < GetFieldCount(); ++i) {
    const KrvField* a = fields[i];
    if (!a->IsPhysical()) continue;
    while (!other.fields[j]->IsPhysical()) ++j;
    const KrvField* b = other.fields[j++];
    if (a->GetSize() != b->GetSize()) return false;
    if (!(a->GetValue() == b->GetValue())) return false;
  }
  return true;
}

// Only the physical counts must match. The copy then goes by position over the shorter list,
// taking the value, the index and the physical flag.
KrvPacket& KrvPacket::operator=(const KrvPacket& other) {
  if (this == &other) return *this;
  if (physical_Count(fields) != physical_Count(other.fields)) {
    error("could not copy (operator =) packet to this packet, fields size are not equal");
    return *this;
  }
  uint32_t n = GetFieldCount() < other.GetFieldCount() ? GetFieldCount() : other.GetFieldCount();
  for (uint32_t i = 0; i < n; ++i) {
    KrvField* to = fields[i];
    const KrvField* from = other.fields[i];
    to->GetValue().Copy(from->GetValue());
    to->field_Index = from->field_Index;
    to->physical = from->IsPhysical();
  }
  return *this;
}

// A packet with no generator has no pool to go back to: only its stream
// state is freed.
void KrvPacket::Release() {
  delete collect_Iter;
  delete iteration_Iter;
  collect_Iter = nullptr;
  iteration_Iter = nullptr;
  // The iterator pointers are nulled so the destructor does not free them again and a later start
  // makes fresh ones. Returning the packet to the generator's pool comes last.
  if (generator) generator->AddPackets(this, 1);
}
