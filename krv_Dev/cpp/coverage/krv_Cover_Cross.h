// The implementation of a cross cover: items over [lo_i, hi_i], a point's bin
// is the sum of (v_i - lo_i) * multiplier_i, item 0 varying fastest.
#ifndef KRV_COVER_CROSS_IMPL_H
#define KRV_COVER_CROSS_IMPL_H

#include <vector>

#include "KrvCoverCross.h"
#include "krv_Cover.h"

class krv_Cover_Query;

class krv_Cover_Cross : public krv_Cover {
 public:
  explicit krv_Cover_Cross(KrvCoverCross* handle) : krv_Cover("KrvCoverCross"), handles{handle} {}
  ~krv_Cover_Cross() override;

  // Handles that share the cover; it samples through the oldest one left.
  void add_Handle(KrvCoverCross* handle) { handles.push_back(handle); }
  // True when the handle was the last one: the caller releases the cover.
  bool drop_Handle(KrvCoverCross* handle);

  void init(const std::string& cover_Name, const KrvEvent& sample_Event, const KrvFastList<KrvRange>& items,
            bool load);
  void eval_Exp() override;
  void add_Val_Names(const KrvFastList<KrvFieldValNames>& names);

  uint32_t min_Exp_Value(uint32_t item);
  uint32_t max_Exp_Value(uint32_t item);
  uint32_t get_Item_Count() const { return item_Count; }
  const KrvRange& get_Item_Range(uint32_t item) const { return item_Ranges[item]; }
  uint32_t get_Multiplier(uint32_t item) const { return multipliers[item]; }
  uint32_t is_Covered(const KrvFastList<uint32_t>& point);
  void advance_Entry_Count(const KrvFastList<uint32_t>& point, uint32_t n);
  KrvFastList<uint32_t>& get_First_Value_That(bool not_Hit, const KrvFastList<uint32_t>& from, bool forward);
  KrvCoverCrossRange& get_First_Range_That(bool not_Hit, const KrvFastList<uint32_t>& from, bool forward);
  KrvFastList<KrvCoverCrossRange>& get_Range_List_That(bool not_Hit, const KrvFastList<uint32_t>& from,
                                                       bool forward);
  KrvFastList<uint32_t>& get_Rand_Not_Covered();
  KrvFastList<uint32_t>& get_Least_Hit_Point();
  KrvCoverQuery get_Query_Inst(const KrvFastList<KrvRange>& sub_Ranges);
  void map_Field_Vals(uint32_t item, const KrvFastList<std::string>& names, const std::string& field_Name,
                      FieldMapper* map);

  // The point of a bin into the list (every item 0xFFFFFFFF for none).
  void point_Of(uint32_t bin, KrvFastList<uint32_t>& point) const;

 protected:
  void on_Count(uint32_t bin, uint32_t n, bool first_Hit) override;
  void orphan() override;

 private:
  // The point's bin; false after a report for a point of the wrong size or
  // with a value outside its item. Sampling reports values by the
  // out-of-range action instead.
  bool bin_Of(const KrvFastList<uint32_t>& point, uint32_t& bin, bool sampling = false);
  bool item_Ok(uint32_t item);

  std::vector<KrvCoverCross*> handles;
  KrvFastList<KrvRange> item_Ranges;
  KrvFastList<uint32_t> item_Sizes;
  uint32_t item_Count = 0;
  std::vector<uint32_t> multipliers;
  int32_t last_Bin = -1;
  KrvFastList<krv_Cover_Query*> queries;
};

#endif
