/*
 * Keeps the hits and covered bins of a sub-box of a cross cover's items, and searches that box for
 * hit or unhit points. The box is walked by an index k, with item 0 varying fastest. Each k is
 * turned into an owner bin through the owner's ranges and multipliers, and these bins are cached
 * when there are few enough. The counts start from the counters at construction, and the owner's
 * on_Count keeps them current after that.
 */
#include "krv_Cover_Query.h"

#include "krv_Cover_Cross.h"

krv_Cover_Query::krv_Cover_Query(krv_Cover_Cross* owner, const KrvFastList<KrvRange>& ranges)
    : owner(owner), sub_Ranges(ranges), item_Count(static_cast<uint32_t>(ranges.getSize())), handle(this) {
  for (uint32_t i = 0; i < item_Count; ++i) {
    // Each lies inside an item of a cover whose bins fit 32 bits, so the product does too.
    sub_Sizes.pushBack(sub_Ranges[i].to - sub_Ranges[i].from + 1);
    sub_Bins *= sub_Sizes[i];
  }
  random.set_Range(32, 0, sub_Bins - 1);
  // The bin table is kept only for small boxes; larger ones compute each bin on demand.
  if (sub_Bins <= max_Bin_List) bin_List.reserve(sub_Bins);
  const uint16_t* c = owner->counters();
  for (uint32_t k = 0; k < sub_Bins; ++k) {
    const uint32_t bin = compute_Bin(k);
    if (sub_Bins <= max_Bin_List) bin_List.push_back(bin);
    if (c && c[bin] != 0) {
      // The hit sum stops at 0xFFFFFFFF rather than wrapping.
      hits = hits > 0xFFFFFFFFu - c[bin] ? 0xFFFFFFFFu : hits + c[bin];
      ++covered;
    }
  }
}

uint32_t krv_Cover_Query::owner_Bin(uint32_t k) const { return bin_List.empty() ? compute_Bin(k) : bin_List[k]; }

uint32_t krv_Cover_Query::compute_Bin(uint32_t k) const {
  uint32_t bin = 0;
  for (uint32_t i = 0; i < item_Count; ++i) {
    // Owner ranges 2:4,0:1 (multipliers 1,3) with sub-box 3:4,1:1: k=1 gives item 0 = 4 and item 1
    // = 1, so bin (4-2)*1 + 1*3 = 5.
    const uint32_t v = sub_Ranges[i].from + k % sub_Sizes[i];
    k /= sub_Sizes[i];
    bin += (v - owner->get_Item_Range(i).from) * owner->get_Multiplier(i);
  }
  return bin;
}

bool krv_Cover_Query::holds(uint32_t bin) const {
  for (int64_t i = static_cast<int64_t>(item_Count) - 1; i >= 0; --i) {
    const uint32_t item = static_cast<uint32_t>(i);
    // Decodes the owner bin the same way point_Of does, and rejects the bin as soon as one item
    // falls outside the sub-range.
    const uint32_t v = owner->get_Item_Range(item).from + bin / owner->get_Multiplier(item);
    bin %= owner->get_Multiplier(item);
    if (v < sub_Ranges[item].from || v > sub_Ranges[item].to) return false;
  }
  return true;
}

bool krv_Cover_Query::same_Ranges(const KrvFastList<KrvRange>& ranges) const {
  // The ranges are compared exactly, so callers must order them low-to-high first, as
  // get_Query_Inst does.
  if (ranges.getSize() != sub_Ranges.getSize()) return false;
  for (uint32_t i = 0; i < item_Count; ++i)
    if (ranges[i].from != sub_Ranges[i].from || ranges[i].to != sub_Ranges[i].to) return false;
  return true;
}

void krv_Cover_Query::on_Count(uint32_t bin, uint32_t n, bool first_Hit) {
  if (!holds(bin)) return;
  hits = hits > 0xFFFFFFFFu - n ? 0xFFFFFFFFu : hits + n;
  // covered grows only on a bin's first hit, so repeated counts add only to hits.
  if (first_Hit) ++covered;
}

double krv_Cover_Query::cover_Percent() const {
  // Integer division comes before the conversion, so 2 of 3 bins gives 66, not 66.67.
  return static_cast<double>(static_cast<uint64_t>(covered) * 100 / sub_Bins);
}

double krv_Cover_Query::cover_Efficiency() const {
  // With no hits, the fixed value 4294967296 is returned. Otherwise the result is whole percent,
  // e.g. 3 covered out of 12 hits gives 25.
  if (hits == 0) return 4294967296.0;
  return static_cast<double>(static_cast<uint64_t>(covered) * 100 / hits);
}

KrvFastList<uint32_t>& krv_Cover_Query::answer(uint32_t bin) {
  // The answer goes into this query's own point list, so it is overwritten by the query's next
  // answer.
  owner->point_Of(bin, point);
  return point;
}

KrvFastList<uint32_t>& krv_Cover_Query::get_Rand(bool not_Hit) {
  const uint16_t* c = owner->counters();
  if (!c) return answer(krv_Cover::none);
  // Scans from a random start to the end, then from 0 up to the start. Every bin is tried once,
  // and the first match after the start wins.
  const uint32_t r = random.gen();
  for (uint32_t k = r; k < sub_Bins; ++k)
    if ((c[owner_Bin(k)] == 0) == not_Hit) return answer(owner_Bin(k));
  for (uint32_t k = 0; k < r; ++k)
    if ((c[owner_Bin(k)] == 0) == not_Hit) return answer(owner_Bin(k));
  return answer(krv_Cover::none);
}

KrvFastList<uint32_t>& krv_Cover_Query::get_First_Value_That(bool not_Hit, bool forward) {
  const uint16_t* c = owner->counters();
  if (!c) return answer(krv_Cover::none);
  for (uint64_t i = 0; i < sub_Bins; ++i) {
    // A backward search starts at the last index, sub_Bins-1; the 64-bit counter lets the loop end
    // without wrapping.
    const uint32_t k = forward ? static_cast<uint32_t>(i) : static_cast<uint32_t>(sub_Bins - 1 - i);
    if ((c[owner_Bin(k)] == 0) == not_Hit) return answer(owner_Bin(k));
  }
  return answer(krv_Cover::none);
}
