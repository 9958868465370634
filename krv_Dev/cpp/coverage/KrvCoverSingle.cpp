/*
 * A handle that owns a krv_Cover_Single, made with a pointer back to the handle, and forwards each
 * call to it unchanged. The one exception is map_Field_Vals given as a single string, which is
 * first split into a list of names. The instance is handed back through krv_Cover::release, never
 * deleted here.
 */
#include "KrvCoverSingle.h"

#include "KrvUtil.h"
#include "krv_Cover_Single.h"

KrvCoverSingle::KrvCoverSingle() : impl(new krv_Cover_Single(this)) {}
// Release rather than delete: a cover still listed among the run's covers stays alive, detached,
// until reset_All deletes it, so that list never holds a freed pointer.
KrvCoverSingle::~KrvCoverSingle() { krv_Cover::release(impl); }

void KrvCoverSingle::init(const std::string& name, KrvEventHandle& sig, uint32_t min, uint32_t max, bool load) {
  // The signal form samples on each change of sig: it wraps sig in an at_Change event and then
  // goes the same way as the event form.
  impl->init(name, KrvEvent(sig, at_Change), min, max, load);
}
void KrvCoverSingle::init(const std::string& name, const KrvEvent& sample, uint32_t min, uint32_t max, bool load) {
  impl->init(name, sample, min, max, load);
}
void KrvCoverSingle::add_Val_Names(const KrvFieldValNames& names) { impl->add_Val_Names(names); }
double KrvCoverSingle::cover_Percent() const { return impl->cover_Percent(); }
double KrvCoverSingle::cover_Efficiency() const { return impl->cover_Efficiency(); }
std::string KrvCoverSingle::exp_Name() const { return impl->exp_Name(); }
void KrvCoverSingle::stop_Sample() { impl->stop_Sample(); }
void KrvCoverSingle::resume_Sample() { impl->resume_Sample(); }
void KrvCoverSingle::at_Out_Of_Range_Exp_Value(uint32_t action) { impl->at_Out_Of_Range_Exp_Value(action); }
uint32_t KrvCoverSingle::min_Exp_Value() const { return impl->min_Exp_Value(); }
uint32_t KrvCoverSingle::max_Exp_Value() const { return impl->max_Exp_Value(); }
uint32_t KrvCoverSingle::is_Covered(uint32_t value) const { return impl->is_Covered(value); }
void KrvCoverSingle::advance_Entry_Count(uint32_t value, uint32_t n) { impl->advance_Entry_Count(value, n); }
uint32_t KrvCoverSingle::get_First_Value_That(bool notHit, uint32_t from, bool forward) const {
  return impl->get_First_Value_That(notHit, from, forward);
}
KrvRange KrvCoverSingle::get_First_Range_That(bool notHit, uint32_t from, bool forward) const {
  return impl->get_First_Range_That(notHit, from, forward);
}
KrvFastList<KrvRange>& KrvCoverSingle::get_Range_List_That(bool notHit, uint32_t from, bool forward) const {
  return impl->get_Range_List_That(notHit, from, forward);
}
uint32_t KrvCoverSingle::get_Rand_Not_Covered() const { return impl->get_Rand_Not_Covered(); }
uint32_t KrvCoverSingle::get_Least_Hit_Value() const { return impl->get_Least_Hit_Value(); }
void KrvCoverSingle::map_Field_Vals(const KrvFastList<std::string>& names, const std::string& fieldName,
                                    FieldMapper* map) {
  impl->map_Field_Vals(names, fieldName, map);
}
// names is one comma-separated string. Each piece, in order, becomes one entry of the list form,
// so "idle,busy" gives two names.
void KrvCoverSingle::map_Field_Vals(const std::string& names, const std::string& fieldName, FieldMapper* map) {
  KrvFastList<std::string> list;
  for (const std::string& s : split_Str(names, ',')) list.pushBack(s);
  impl->map_Field_Vals(list, fieldName, map);
}
// The pointer stays owned by the handle; after release it may already be deleted.
krv_Cover* KrvCoverSingle::get_Impl() const { return impl; }
