// A query instance of a cross cover: the bins inside one sub-range per item,
// enumerated item 0 fastest (sub-bin k). Its covered and hits counts follow
// every count of the cover.
#ifndef KRV_COVER_QUERY_IMPL_H
#define KRV_COVER_QUERY_IMPL_H

#include <cstdint>
#include <vector>

#include "KrvCoverQuery.h"
#include "KrvFastList.h"
#include "KrvGenConst.h"
#include "KrvRange.h"

class krv_Cover_Cross;

class krv_Cover_Query {
 public:
  // Sub-bin counts up to this keep a list of their cover bins; larger ones
  // compute each bin when asked.
  static constexpr uint32_t max_Bin_List = 5000;

  // The sub-ranges are ordered and inside the cover's items.
  krv_Cover_Query(krv_Cover_Cross* owner, const KrvFastList<KrvRange>& sub_Ranges);
  krv_Cover_Query(const krv_Cover_Query&) = delete;
  krv_Cover_Query& operator=(const krv_Cover_Query&) = delete;

  bool same_Ranges(const KrvFastList<KrvRange>& ranges) const;
  void on_Count(uint32_t bin, uint32_t n, bool first_Hit);

  double cover_Percent() const;
  double cover_Efficiency() const;
  uint32_t get_Hits() const { return hits; }
  uint32_t get_Covered() const { return covered; }
  uint32_t get_Sub_Bins() const { return sub_Bins; }
  KrvFastList<uint32_t>& get_Rand(bool not_Hit);
  KrvFastList<uint32_t>& get_First_Value_That(bool not_Hit, bool forward);
  KrvCoverQuery get_Handle() { return handle; }

 private:
  // The cover's bin of sub-bin k.
  uint32_t owner_Bin(uint32_t k) const;
  uint32_t compute_Bin(uint32_t k) const;
  bool holds(uint32_t bin) const;
  // The point of the first sub-bin from k in the order given whose counter matches; none fills 0xFFFFFFFF.
  KrvFastList<uint32_t>& answer(uint32_t bin);

  krv_Cover_Cross* owner;
  KrvFastList<KrvRange> sub_Ranges;
  KrvFastList<uint32_t> point;
  KrvFastList<uint32_t> sub_Sizes;
  uint32_t sub_Bins = 1;
  uint32_t item_Count;
  std::vector<uint32_t> bin_List;
  KrvGenInRange random;
  uint32_t covered = 0;
  uint32_t hits = 0;
  KrvCoverQuery handle;
};

#endif
