/*
 * Forwards each query of the handle to its instance when it has one. Without an instance the
 * handle answers as an empty cover: zero percent, zero hits and covered, 4294967296.0 for the
 * efficiency, and an empty list of points.
 */
#include "KrvCoverQuery.h"

#include "krv_Cover_Query.h"

namespace {

// The answer of a handle without an instance.
KrvFastList<uint32_t>& no_Point() {
  // One list is shared by every handle without an instance and is emptied on each call, so a list
  // that a caller still holds is cleared by the next such call.
  static KrvFastList<uint32_t> none;
  none.clear();
  return none;
}

}  // namespace

double KrvCoverQuery::cover_Percent() const { return impl ? impl->cover_Percent() : 0.0; }
double KrvCoverQuery::cover_Efficiency() const { return impl ? impl->cover_Efficiency() : 4294967296.0; }
uint32_t KrvCoverQuery::get_Hits() const { return impl ? impl->get_Hits() : 0; }
uint32_t KrvCoverQuery::get_Covered() const { return impl ? impl->get_Covered() : 0; }
KrvFastList<uint32_t>& KrvCoverQuery::get_Rand_Not_Covered() const {
  return impl ? impl->get_Rand(true) : no_Point();
}
KrvFastList<uint32_t>& KrvCoverQuery::get_Rand_Covered() const {
  return impl ? impl->get_Rand(false) : no_Point();
}
KrvFastList<uint32_t>& KrvCoverQuery::get_First_Value_That(bool notHit, bool forward) const {
  return impl ? impl->get_First_Value_That(notHit, forward) : no_Point();
}
