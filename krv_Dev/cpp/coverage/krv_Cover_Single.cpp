/*
 * Maps one value range onto the bins of the krv_Cover base. init orders the two bounds and opens
 * one bin per value; bin_Of turns a value into its bin, with a report when the value lies outside;
 * value_Of shifts a found bin back into a value. Each query first records its method name, then
 * converts the start value, asks the base for bins or runs, and adds min back to what it gets. The
 * counting and search methods go through bin_Of or check_Init, so they do nothing before init
 * succeeds.
 */
#include "krv_Cover_Single.h"

#include <algorithm>

#include "KrvUtil.h"

void krv_Cover_Single::init(const std::string& cover_Name, const KrvEvent& sample_Event, uint32_t a, uint32_t b,
                            bool load) {
  // When begin_Init refuses the name, the bounds and bins are left untouched.
  if (!begin_Init(cover_Name)) return;
  // The bounds may come in either order: init with 9 and 3 gives min 3 and max 9.
  min = std::min(a, b);
  max = std::max(a, b);
  KrvFastList<KrvRange> ranges;
  ranges.pushBack(KrvRange{min, max});
  // The bin count is taken in 64 bits, so the full range 0 to 0xFFFFFFFF gives 4294967296 bins;
  // the range 3..9 gives 7.
  open(sample_Event, static_cast<uint64_t>(max) - min + 1, ranges, load);
}

bool krv_Cover_Single::bin_Of(uint32_t value, uint32_t& bin) {
  if (!check_Init()) return false;
  if (value < min || value > max) {
    error("value " + int_To_Str(value) + " is out of range " + int_To_Str(min) + ":" + int_To_Str(max));
    return false;
  }
  // The bin is the offset from min: with the range 3..9, value 5 lands in bin 2.
  bin = value - min;
  return true;
}

void krv_Cover_Single::eval_Exp() {
  set_Method(method_Eval_Exp);
  if (!attached) return;
  if (!check_Init()) return;
  const uint32_t v = handle->exp();
  set_Method(method_Eval_Exp);
  if (v < min || v > max) {
    // An out-of-range sample goes to out_Of_Range and is not counted.
    out_Of_Range("value " + int_To_Str(v) + " is out of range " + int_To_Str(min) + ":" + int_To_Str(max));
    return;
  }
  count(v - min, 1);
}

uint32_t krv_Cover_Single::min_Exp_Value() {
  set_Method(method_Min_Exp_Value);
  return min;
}

uint32_t krv_Cover_Single::max_Exp_Value() {
  set_Method(method_Max_Exp_Value);
  return max;
}

uint32_t krv_Cover_Single::is_Covered(uint32_t value) {
  set_Method(method_Is_Covered);
  uint32_t bin;
  if (!bin_Of(value, bin)) return 0;
  // A null counter array reads as zero hits. Otherwise the bin's hit count is returned, not just 0
  // or 1.
  const uint16_t* c = counters();
  return c ? c[bin] : 0;
}

void krv_Cover_Single::advance_Entry_Count(uint32_t value, uint32_t n) {
  set_Method(method_Advance_Entry_Count);
  uint32_t bin;
  if (bin_Of(value, bin)) count(bin, n);
}

uint32_t krv_Cover_Single::get_First_Value_That(bool not_Hit, uint32_t from, bool forward) {
  set_Method(method_Get_First_Value);
  uint32_t bin;
  // An out-of-range start returns none after bin_Of's report.
  if (!bin_Of(from, bin)) return none;
  return value_Of(first_Bin(not_Hit, bin, forward));
}

KrvRange krv_Cover_Single::get_First_Range_That(bool not_Hit, uint32_t from, bool forward) {
  set_Method(method_Get_First_Range);
  uint32_t bin, first, last;
  if (!bin_Of(from, bin)) return KrvRange{};
  int64_t pos = bin;
  if (!next_Run(not_Hit, pos, forward, first, last)) return KrvRange{};
  // Runs come back as bin indexes: bins 2..4 of the range 3..9 become the values 5..7.
  return KrvRange{first + min, last + min};
}

KrvFastList<KrvRange>& krv_Cover_Single::get_Range_List_That(bool not_Hit, uint32_t from, bool forward) {
  set_Method(method_Get_Range_List);
  KrvFastList<KrvRange>& list = krv_Cover_Runs().range_List;
  // The list is cleared first, so an out-of-range start yields an empty list rather than the
  // previous call's runs.
  list.clear();
  uint32_t bin, first, last;
  if (!bin_Of(from, bin)) return list;
  // The loop has no step of its own; next_Run moves pos past each run it returns and ends the loop
  // when no run is left.
  for (int64_t pos = bin; next_Run(not_Hit, pos, forward, first, last);)
    list.pushBack(KrvRange{first + min, last + min});
  return list;
}

uint32_t krv_Cover_Single::get_Rand_Not_Covered() {
  if (!check_Init()) return none;
  return value_Of(rand_Not_Hit_Bin());
}

uint32_t krv_Cover_Single::get_Least_Hit_Value() {
  if (!check_Init()) return none;
  return value_Of(least_Hit_Bin());
}

void krv_Cover_Single::map_Field_Vals(const KrvFastList<std::string>& names, const std::string& field_Name,
                                      FieldMapper* map) {
  if (!check_Init()) return;
  // The names are laid over the bins from bin 0, whose value is min. The warning text is for a
  // name list whose size differs from the range.
  name_Values(
      0, min, bins, names, field_Name, map,
      "KrvCoverSingle::map_Field_Vals():  Warning: the size of the value map isn't equal to the range size!!");
}
