// A query instance of a cross cover over one sub-range per item, handed out
// by KrvCoverCross::get_Query_Inst. Its counts follow every hit of the cover.
#ifndef KRV_COVER_QUERY_H
#define KRV_COVER_QUERY_H

#include <cstdint>

#include "KrvFastList.h"

class krv_Cover_Query;

class KrvCoverQuery {
 public:
  explicit KrvCoverQuery(krv_Cover_Query* instance = nullptr) : impl(instance) {}

  // covered * 100 / sub-bins, in whole percent.
  double cover_Percent() const;
  // covered * 100 / hits, in whole percent; 4294967296.0 before the first hit.
  double cover_Efficiency() const;
  uint32_t get_Hits() const;
  uint32_t get_Covered() const;
  // Points, in the instance's own list: every item 0xFFFFFFFF when none.
  KrvFastList<uint32_t>& get_Rand_Not_Covered() const;
  KrvFastList<uint32_t>& get_Rand_Covered() const;
  KrvFastList<uint32_t>& get_First_Value_That(bool notHit, bool forward) const;

  // False for the handle of a refused request.
  bool is_Valid() const { return impl != nullptr; }
  krv_Cover_Query* get_Impl() const { return impl; }

 private:
  krv_Cover_Query* impl;
};

#endif
