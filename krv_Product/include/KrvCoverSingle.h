// Single coverage: how often the design showed each value of an expression.
//
// Derive, supply exp, and init with a name, a sampling event and the value
// range [min, max]: one 16-bit counter (a bin) per value, kept in the
// coverage database and saved at the end of the run.
#ifndef KRV_COVER_SINGLE_H
#define KRV_COVER_SINGLE_H

#include <cstdint>
#include <string>

#include "KrvCoverDefs.h"
#include "KrvEvent.h"
#include "KrvFastList.h"
#include "KrvFieldValNames.h"
#include "KrvRange.h"

class FieldMapper;
class krv_Cover;
class krv_Cover_Single;

class KrvCoverSingle {
 public:
  KrvCoverSingle();
  KrvCoverSingle(const KrvCoverSingle&) = delete;
  KrvCoverSingle& operator=(const KrvCoverSingle&) = delete;
  // An initialised cover stays in the run (its counts are saved at the end);
  // it only stops sampling.
  virtual ~KrvCoverSingle();

  // The value to sample.
  virtual uint32_t exp() = 0;

  // Sampled on every change of sig.
  void init(const std::string& name, KrvEventHandle& sig, uint32_t min, uint32_t max, bool load);
  // Sampled when the event fires; a default event never samples (advance_Entry_Count counts).
  void init(const std::string& name, const KrvEvent& sample, uint32_t min, uint32_t max, bool load);
  // Value names stored with the database record made by a later init.
  void add_Val_Names(const KrvFieldValNames& names);

  double cover_Percent() const;
  // covered * 100 / hits; 4294967296.0 before the first hit.
  double cover_Efficiency() const;
  std::string exp_Name() const;
  void stop_Sample();
  void resume_Sample();
  void at_Out_Of_Range_Exp_Value(uint32_t action);
  uint32_t min_Exp_Value() const;
  uint32_t max_Exp_Value() const;

  // The value's counter; 0 = never hit.
  uint32_t is_Covered(uint32_t value) const;
  void advance_Entry_Count(uint32_t value, uint32_t n);
  // Searches from a value up (forward) or down; none gives 0xFFFFFFFF.
  uint32_t get_First_Value_That(bool notHit, uint32_t from, bool forward) const;
  KrvRange get_First_Range_That(bool notHit, uint32_t from, bool forward) const;
  // Shared result: valid until the next range-list query of any cover.
  KrvFastList<KrvRange>& get_Range_List_That(bool notHit, uint32_t from, bool forward) const;
  uint32_t get_Rand_Not_Covered() const;
  // A random value among those hit least.
  uint32_t get_Least_Hit_Value() const;

  // Names the values in the field-name map (null: the framework's map).
  void map_Field_Vals(const KrvFastList<std::string>& names, const std::string& fieldName,
                      FieldMapper* map = nullptr);
  // The same with the names separated by ','.
  void map_Field_Vals(const std::string& names, const std::string& fieldName, FieldMapper* map = nullptr);

  krv_Cover* get_Impl() const;

 private:
  krv_Cover_Single* impl;
};

#endif
