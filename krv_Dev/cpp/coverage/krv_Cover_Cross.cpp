/*
 * Maps each point of a cross cover to one bin and back, using item 0 as the fastest-varying digit,
 * and answers hit and not-hit searches in terms of points. init fixes the item ranges and
 * multipliers once the base open has accepted the bin count. eval_Exp then samples the oldest
 * handle's point through bin_Of and count. count's on_Count hook passes every change on to the
 * queries the cover owns. The search results go into lists shared by the whole run, so the next
 * search call overwrites them.
 */
#include "krv_Cover_Cross.h"

#include <algorithm>

#include "KrvConfig.h"
#include "KrvErrorBlock.h"
#include "KrvUtil.h"
#include "krv_Cover_Query.h"

// The cover owns every query made by get_Query_Inst, so they go with it.
krv_Cover_Cross::~krv_Cover_Cross() {
  for (int i = 0; i < queries.getSize(); ++i) delete queries[i];
}

// Removes every copy of the handle; an empty list tells the caller to release the cover.
bool krv_Cover_Cross::drop_Handle(KrvCoverCross* handle) {
  handles.erase(std::remove(handles.begin(), handles.end(), handle), handles.end());
  return handles.empty();
}

void krv_Cover_Cross::init(const std::string& cover_Name, const KrvEvent& sample_Event,
                           const KrvFastList<KrvRange>& items, bool load) {
  if (!begin_Init(cover_Name)) return;
  // An empty item list would give one bin with no item, so it is refused before any state is
  // touched.
  if (items.getSize() == 0) {
    error("list parameter of cover is of size 0");
    return;
  }
  KrvFastList<KrvRange> ranges;
  KrvFastList<uint32_t> sizes;
  uint64_t bin_Count = 1;
  for (int i = 0; i < items.getSize(); ++i) {
    // Each range is put in low-to-high order, so 7:3 and 3:7 give the same item.
    const KrvRange r{std::min(items[i].from, items[i].to), std::max(items[i].from, items[i].to)};
    const uint64_t size = static_cast<uint64_t>(r.to) - r.from + 1;
    ranges.pushBack(r);
    sizes.pushBack(static_cast<uint32_t>(size));
    // Held to just above 32 bits, so the product never wraps.
    bin_Count = std::min<uint64_t>(bin_Count * size, uint64_t(1) << 33);
  }
  // The items are stored only after open succeeds, so a failed init leaves item_Count at 0.
  if (!open(sample_Event, bin_Count, ranges, load)) return;
  item_Ranges = ranges;
  item_Sizes = sizes;
  item_Count = static_cast<uint32_t>(ranges.getSize());
  // Multiplier i is the product of the sizes of items 0..i-1. For items 2:4 and 0:1, the sizes are
  // 3 and 2, so the multipliers are 1 and 3.
  multipliers.assign(item_Count, 1);
  for (uint32_t i = 1; i < item_Count; ++i) multipliers[i] = multipliers[i - 1] * item_Sizes[i - 1];
}

void krv_Cover_Cross::add_Val_Names(const KrvFastList<KrvFieldValNames>& names) {
  for (int i = 0; i < names.getSize(); ++i) value_Names.pushBack(names[i]);
}

bool krv_Cover_Cross::bin_Of(const KrvFastList<uint32_t>& point, uint32_t& bin, bool sampling) {
  if (!check_Init()) return false;
  // The size is checked first, so every index below is within item_Ranges and multipliers.
  if (static_cast<uint32_t>(point.getSize()) != item_Count) {
    error("element size isn't equal to cross item init size");
    return false;
  }
  bin = 0;
  for (uint32_t i = 0; i < item_Count; ++i) {
    const uint32_t v = point[i];
    const KrvRange& r = item_Ranges[i];
    if (v < r.from || v > r.to) {
      const std::string message = "value " + int_To_Str(v) + " is out of range for index " + int_To_Str(i) +
                                  " valid range is " + int_To_Str(r.from) + " : " + int_To_Str(r.to);
      // During sampling, the cover's out-of-range action decides what happens; a direct call
      // always raises an error.
      if (sampling)
        out_Of_Range(message);
      else
        error(message);
      return false;
    }
    // With multipliers 1 and 3 and ranges 2:4 and 0:1, point (3,1) gives (3-2)*1 + (1-0)*3 = 4.
    bin += (v - r.from) * multipliers[i];
  }
  return true;
}

void krv_Cover_Cross::point_Of(uint32_t bin, KrvFastList<uint32_t>& point) const {
  point.clear();
  // The list always has item_Count entries; each stays 0xFFFFFFFF when bin is none.
  for (uint32_t i = 0; i < item_Count; ++i) point.pushBack(0xFFFFFFFFu);
  if (bin == none) return;
  // Decodes from the last item down, with a divide and a remainder at each step. Bin 4 with
  // multipliers 1,3 gives 4/3 = 1, so item 1 is 1 and 1 remains; then 1/1 = 1, so item 0 is 2+1 =
  // 3.
  for (int64_t i = static_cast<int64_t>(item_Count) - 1; i >= 0; --i) {
    point[static_cast<uint32_t>(i)] = item_Ranges[static_cast<uint32_t>(i)].from + bin / multipliers[i];
    bin %= multipliers[i];
  }
}

void krv_Cover_Cross::eval_Exp() {
  set_Method(method_Eval_Exp);
  // A detached cover, or one with no handle left, has no point to take.
  if (!attached || handles.empty()) return;
  if (!check_Init()) return;
  const KrvFastList<uint32_t>& point = handles.front()->exp();
  // Set again after exp(), so a report from bin_Of is filed under eval_Exp whatever method the
  // handle's code last set.
  set_Method(method_Eval_Exp);
  uint32_t bin;
  if (!bin_Of(point, bin, true)) return;
  // Records the bin of the latest sample.
  last_Bin = static_cast<int32_t>(bin);
  count(bin, 1);
}

// Every query gets the count and keeps only the bins inside its own sub-ranges.
void krv_Cover_Cross::on_Count(uint32_t bin, uint32_t n, bool first_Hit) {
  for (int i = 0; i < queries.getSize(); ++i) queries[i]->on_Count(bin, n, first_Hit);
}

void krv_Cover_Cross::orphan() {
  krv_Cover::orphan();
  // With item_Count at 0, any non-empty point fails the size check in bin_Of.
  item_Count = 0;
}

bool krv_Cover_Cross::item_Ok(uint32_t item) {
  if (!check_Init()) return false;
  if (item < item_Count) return true;
  // Only reached after check_Init, so item_Count is not 0 here.
  error("index " + int_To_Str(item) + "  is out of range 0:" + int_To_Str(item_Count - 1));
  return false;
}

uint32_t krv_Cover_Cross::min_Exp_Value(uint32_t item) {
  set_Method(method_Min_Exp_Value);
  // 0 is returned after a report; it is also a valid bound, so the report is the only sign of
  // failure.
  return item_Ok(item) ? item_Ranges[item].from : 0;
}

uint32_t krv_Cover_Cross::max_Exp_Value(uint32_t item) {
  set_Method(method_Max_Exp_Value);
  return item_Ok(item) ? item_Ranges[item].to : 0;
}

uint32_t krv_Cover_Cross::is_Covered(const KrvFastList<uint32_t>& point) {
  set_Method(method_Is_Covered);
  uint32_t bin;
  // Returns the bin's raw counter, capped at 65535. It is 0 for an unhit bin and also after a
  // report.
  if (!bin_Of(point, bin)) return 0;
  const uint16_t* c = counters();
  return c ? c[bin] : 0;
}

void krv_Cover_Cross::advance_Entry_Count(const KrvFastList<uint32_t>& point, uint32_t n) {
  set_Method(method_Advance_Entry_Count);
  uint32_t bin;
  if (bin_Of(point, bin)) count(bin, n);
}

KrvFastList<uint32_t>& krv_Cover_Cross::get_First_Value_That(bool not_Hit, const KrvFastList<uint32_t>& from,
                                                             bool forward) {
  set_Method(method_Get_First_Value);
  KrvFastList<uint32_t>& point = krv_Cover_Runs().point;
  uint32_t bin;
  // A bad start point gives the all-0xFFFFFFFF point rather than a search from bin 0.
  point_Of(bin_Of(from, bin) ? first_Bin(not_Hit, bin, forward) : none, point);
  return point;
}

KrvCoverCrossRange& krv_Cover_Cross::get_First_Range_That(bool not_Hit, const KrvFastList<uint32_t>& from,
                                                          bool forward) {
  set_Method(method_Get_First_Range);
  KrvCoverCrossRange& range = krv_Cover_Runs().cross_Range;
  uint32_t bin, first = none, last = none;
  if (bin_Of(from, bin)) {
    // pos is signed and wider than a bin, so next_Run can step it past either end.
    int64_t pos = bin;
    // If no run is found, both ends become none, so the caller sees two all-0xFFFFFFFF points.
    if (!next_Run(not_Hit, pos, forward, first, last)) first = last = none;
  }
  point_Of(first, range.first);
  point_Of(last, range.last);
  return range;
}

KrvFastList<KrvCoverCrossRange>& krv_Cover_Cross::get_Range_List_That(bool not_Hit,
                                                                      const KrvFastList<uint32_t>& from,
                                                                      bool forward) {
  set_Method(method_Get_Range_List);
  KrvFastList<KrvCoverCrossRange>& list = krv_Cover_Runs().cross_Range_List;
  // Cleared before the checks, so after a report the list is empty rather than holding the last
  // call's runs.
  list.clear();
  uint32_t bin, first, last;
  if (!bin_Of(from, bin)) return list;
  // next_Run moves pos past each run it returns, so the loop takes successive runs until none is
  // left.
  for (int64_t pos = bin; next_Run(not_Hit, pos, forward, first, last);) {
    KrvCoverCrossRange run;
    point_Of(first, run.first);
    point_Of(last, run.last);
    list.pushBack(run);
  }
  return list;
}

KrvFastList<uint32_t>& krv_Cover_Cross::get_Rand_Not_Covered() {
  KrvFastList<uint32_t>& point = krv_Cover_Runs().point;
  // The point is all 0xFFFFFFFF when the cover is not initialised or no unhit bin exists.
  point_Of(check_Init() ? rand_Not_Hit_Bin() : none, point);
  return point;
}

KrvFastList<uint32_t>& krv_Cover_Cross::get_Least_Hit_Point() {
  KrvFastList<uint32_t>& point = krv_Cover_Runs().point;
  point_Of(check_Init() ? least_Hit_Bin() : none, point);
  return point;
}

KrvCoverQuery krv_Cover_Cross::get_Query_Inst(const KrvFastList<KrvRange>& sub_Ranges) {
  // A default handle stands for no query.
  if (!check_Init()) return KrvCoverQuery();
  const uint32_t n = static_cast<uint32_t>(sub_Ranges.getSize());
  if (n != item_Count) {
    error("get_Query_Inst Error ***:  list size " + int_To_Str(n) + "isn't equal to cross coverage element size " +
          int_To_Str(item_Count));
    return KrvCoverQuery();
  }
  KrvFastList<KrvRange> ordered;
  for (uint32_t i = 0; i < n; ++i)
    ordered.pushBack(
        KrvRange{std::min(sub_Ranges[i].from, sub_Ranges[i].to), std::max(sub_Ranges[i].from, sub_Ranges[i].to)});
  // An existing query with the same ordered ranges is returned before the bounds check; it already
  // passed that check when it was made.
  for (int q = 0; q < queries.getSize(); ++q)
    if (queries[q]->same_Ranges(ordered)) return queries[q]->get_Handle();
  for (uint32_t i = 0; i < n; ++i) {
    const KrvRange& r = item_Ranges[i];
    if (ordered[i].from < r.from || ordered[i].to > r.to) {
      error("get_Query_Inst Error ***: partial range " + int_To_Str(ordered[i].from) + ":" +
            int_To_Str(ordered[i].to) + " is out of range " + int_To_Str(r.from) + ":" + int_To_Str(r.to));
      return KrvCoverQuery();
    }
  }
  // The query counts its bins now, from the current counters, and on_Count keeps it up to date
  // after that.
  krv_Cover_Query* q = new krv_Cover_Query(this, ordered);
  queries.pushBack(q);
  return q->get_Handle();
}

void krv_Cover_Cross::map_Field_Vals(uint32_t item, const KrvFastList<std::string>& names,
                                     const std::string& field_Name, FieldMapper* map) {
  if (!check_Init()) return;
  // A bad item index gives a warning, not an error, so the run goes on.
  if (item >= item_Count) {
    krv_Report(KrvMsg::cover_Field_Overflow,
               {"KrvCoverCross::MapFieldVals():  Warning: \"field_Ind\" is overflow, ignoring!!"});
    return;
  }
  // The item's low bound and size let name_Values match each name to a bin value.
  name_Values(
      item, item_Ranges[item].from, item_Sizes[item], names, field_Name, map,
      "KrvCoverCross::map_Field_Vals():  Warning: the size of the value map isn't equal to the range size!!");
}
