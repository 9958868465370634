// The implementation of a single cover over [min, max]: the bin of value v is v - min.
#ifndef KRV_COVER_SINGLE_IMPL_H
#define KRV_COVER_SINGLE_IMPL_H

#include "KrvCoverSingle.h"
#include "krv_Cover.h"

class krv_Cover_Single : public krv_Cover {
 public:
  explicit krv_Cover_Single(KrvCoverSingle* handle) : krv_Cover("KrvCoverSingle"), handle(handle) {}

  void init(const std::string& cover_Name, const KrvEvent& sample_Event, uint32_t a, uint32_t b, bool load);
  void eval_Exp() override;
  void add_Val_Names(const KrvFieldValNames& names) { value_Names.pushBack(names); }

  uint32_t min_Exp_Value();
  uint32_t max_Exp_Value();
  uint32_t is_Covered(uint32_t value);
  void advance_Entry_Count(uint32_t value, uint32_t n);
  uint32_t get_First_Value_That(bool not_Hit, uint32_t from, bool forward);
  KrvRange get_First_Range_That(bool not_Hit, uint32_t from, bool forward);
  KrvFastList<KrvRange>& get_Range_List_That(bool not_Hit, uint32_t from, bool forward);
  uint32_t get_Rand_Not_Covered();
  uint32_t get_Least_Hit_Value();
  void map_Field_Vals(const KrvFastList<std::string>& names, const std::string& field_Name, FieldMapper* map);

 private:
  // The value's bin; false after a report when it is outside [min, max].
  bool bin_Of(uint32_t value, uint32_t& bin);
  uint32_t value_Of(uint32_t bin) const { return bin == none ? none : bin + min; }

  KrvCoverSingle* handle;
  uint32_t min = 0;
  uint32_t max = 0;
};

#endif
