/*
 * Gives a cross cover a handle that forwards every call to a krv_Cover_Cross made at construction
 * and registered with this handle. Several handles can come to share one cover through
 * share_Cover: each joins with add_Handle, and on leaving, drop_Handle decides whether the cover
 * is released. Queries, sampling control and field mapping all act on whichever cover the handle
 * holds at the time, so after sharing they reach the other handle's cover.
 */
#include "KrvCoverCross.h"

#include "KrvUtil.h"
#include "krv_Cover_Cross.h"

KrvCoverCross::KrvCoverCross() : impl(new krv_Cover_Cross(this)) {}
// Only the last handle of a shared cover ends its sampling.
KrvCoverCross::~KrvCoverCross() {
  if (impl->drop_Handle(this)) krv_Cover::release(impl);
}

void KrvCoverCross::share_Cover(KrvCoverCross& other) {
  // Sharing with a handle already on the same cover returns at once, since dropping this handle
  // first could release the very cover it would then rejoin.
  if (other.impl == impl) return;
  // The old cover is left before the new one is taken, so a cover that only this handle held is
  // released rather than lost.
  if (impl->drop_Handle(this)) krv_Cover::release(impl);
  impl = other.impl;
  impl->add_Handle(this);
}

void KrvCoverCross::init(const std::string& name, KrvEventHandle& sig, const KrvFastList<KrvRange>& items,
                         bool load) {
  // This form samples at each change of sig, through an event built with at_Change; the other form
  // takes its sample event as given.
  impl->init(name, KrvEvent(sig, at_Change), items, load);
}
void KrvCoverCross::init(const std::string& name, const KrvEvent& sample, const KrvFastList<KrvRange>& items,
                         bool load) {
  impl->init(name, sample, items, load);
}
void KrvCoverCross::add_Val_Names(const KrvFastList<KrvFieldValNames>& names) { impl->add_Val_Names(names); }
double KrvCoverCross::cover_Percent() const { return impl->cover_Percent(); }
double KrvCoverCross::cover_Efficiency() const { return impl->cover_Efficiency(); }
std::string KrvCoverCross::exp_Name() const { return impl->exp_Name(); }
void KrvCoverCross::stop_Sample() { impl->stop_Sample(); }
void KrvCoverCross::resume_Sample() { impl->resume_Sample(); }
void KrvCoverCross::at_Out_Of_Range_Exp_Value(uint32_t action) { impl->at_Out_Of_Range_Exp_Value(action); }
uint32_t KrvCoverCross::min_Exp_Value(uint32_t item) const { return impl->min_Exp_Value(item); }
uint32_t KrvCoverCross::max_Exp_Value(uint32_t item) const { return impl->max_Exp_Value(item); }
uint32_t KrvCoverCross::get_Item_Count() const { return impl->get_Item_Count(); }
uint32_t KrvCoverCross::is_Covered(const KrvFastList<uint32_t>& point) const { return impl->is_Covered(point); }
void KrvCoverCross::advance_Entry_Count(const KrvFastList<uint32_t>& point, uint32_t n) {
  impl->advance_Entry_Count(point, n);
}
KrvFastList<uint32_t>& KrvCoverCross::get_First_Value_That(bool notHit, const KrvFastList<uint32_t>& from,
                                                           bool forward) const {
  return impl->get_First_Value_That(notHit, from, forward);
}
KrvCoverCrossRange& KrvCoverCross::get_First_Range_That(bool notHit, const KrvFastList<uint32_t>& from,
                                                        bool forward) const {
  return impl->get_First_Range_That(notHit, from, forward);
}
KrvFastList<KrvCoverCrossRange>& KrvCoverCross::get_Range_List_That(bool notHit, const KrvFastList<uint32_t>& from,
                                                                    bool forward) const {
  return impl->get_Range_List_That(notHit, from, forward);
}
KrvFastList<uint32_t>& KrvCoverCross::get_Rand_Not_Covered() const { return impl->get_Rand_Not_Covered(); }
KrvFastList<uint32_t>& KrvCoverCross::get_Least_Hit_Point() const { return impl->get_Least_Hit_Point(); }
KrvCoverQuery KrvCoverCross::get_Query_Inst(const KrvFastList<KrvRange>& subRanges) {
  return impl->get_Query_Inst(subRanges);
}
void KrvCoverCross::map_Field_Vals(uint32_t item, const KrvFastList<std::string>& names,
                                   const std::string& fieldName, FieldMapper* map) {
  impl->map_Field_Vals(item, names, fieldName, map);
}
// Splits the names at commas, so "idle,busy" becomes "idle" and "busy", and hands them on as the
// list form does.
void KrvCoverCross::map_Field_Vals(uint32_t item, const std::string& names, const std::string& fieldName,
                                   FieldMapper* map) {
  KrvFastList<std::string> list;
  for (const std::string& s : split_Str(names, ',')) list.pushBack(s);
  impl->map_Field_Vals(item, list, fieldName, map);
}
krv_Cover* KrvCoverCross::get_Impl() const { return impl; }
