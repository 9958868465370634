// Cross coverage: how often the design showed each combination (point) of
// the values of several items. Bin of a point: the sum of (v_i - lo_i) times
// the product of the sizes of the items before i.
//
// Values returned as lists or ranges live in shared objects, one set for all
// covers: valid until the next query of the same kind on any cover.
#ifndef KRV_COVER_CROSS_H
#define KRV_COVER_CROSS_H

#include <cstdint>
#include <string>

#include "KrvCoverDefs.h"
#include "KrvCoverQuery.h"
#include "KrvEvent.h"
#include "KrvFastList.h"
#include "KrvFieldValNames.h"
#include "KrvRange.h"

class FieldMapper;
class krv_Cover;
class krv_Cover_Cross;

class KrvCoverCross {
 public:
  KrvCoverCross();
  KrvCoverCross(const KrvCoverCross&) = delete;
  KrvCoverCross& operator=(const KrvCoverCross&) = delete;
  // An initialised cover stays in the run (its counts are saved at the end);
  // it only stops sampling.
  virtual ~KrvCoverCross();

  // The point to sample, one value per item in item order; exp_List is there to fill and return.
  virtual KrvFastList<uint32_t>& exp() = 0;

  void init(const std::string& name, KrvEventHandle& sig, const KrvFastList<KrvRange>& items, bool load);
  void init(const std::string& name, const KrvEvent& sample, const KrvFastList<KrvRange>& items, bool load);
  void add_Val_Names(const KrvFastList<KrvFieldValNames>& names);

  double cover_Percent() const;
  double cover_Efficiency() const;
  std::string exp_Name() const;
  void stop_Sample();
  void resume_Sample();
  void at_Out_Of_Range_Exp_Value(uint32_t action);
  uint32_t min_Exp_Value(uint32_t item) const;
  uint32_t max_Exp_Value(uint32_t item) const;
  uint32_t get_Item_Count() const;

  uint32_t is_Covered(const KrvFastList<uint32_t>& point) const;
  void advance_Entry_Count(const KrvFastList<uint32_t>& point, uint32_t n);
  KrvFastList<uint32_t>& get_First_Value_That(bool notHit, const KrvFastList<uint32_t>& from, bool forward) const;
  KrvCoverCrossRange& get_First_Range_That(bool notHit, const KrvFastList<uint32_t>& from, bool forward) const;
  KrvFastList<KrvCoverCrossRange>& get_Range_List_That(bool notHit, const KrvFastList<uint32_t>& from,
                                                       bool forward) const;
  KrvFastList<uint32_t>& get_Rand_Not_Covered() const;
  // A random point among those hit least.
  KrvFastList<uint32_t>& get_Least_Hit_Point() const;
  KrvCoverQuery get_Query_Inst(const KrvFastList<KrvRange>& subRanges);

  void map_Field_Vals(uint32_t item, const KrvFastList<std::string>& names, const std::string& fieldName,
                      FieldMapper* map = nullptr);
  void map_Field_Vals(uint32_t item, const std::string& names, const std::string& fieldName,
                      FieldMapper* map = nullptr);

  krv_Cover* get_Impl() const;

 protected:
  // This handle becomes one more handle of other's cover: both reach the same
  // bins and the cover samples while either exists. This handle's own cover
  // is dropped.
  void share_Cover(KrvCoverCross& other);

  KrvFastList<uint32_t> exp_List;

 private:
  krv_Cover_Cross* impl;
};

#endif
