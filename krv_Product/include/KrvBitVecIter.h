// Cutting a bit vector into steps and assembling one from steps.
//
// A step of n bits at position p covers bits p .. p + n - 1; counted from the
// most significant end the window is mirrored (bits width - p - n ..
// width - p - 1). Bits inside a step keep their order either way. A last step
// shorter than the step width is zero-extended (iterator) or takes the low
// bits of the value given (collector).
//
// A zero step width is reported and leaves the object finished, so that a
// loop that runs to the last step ends at once.
#ifndef KRV_BIT_VEC_ITER_H
#define KRV_BIT_VEC_ITER_H

#include <cstdint>
#include <string>

#include "KrvBitVec.h"

class KrvBitVecIter {
 public:
  static constexpr uint32_t default_Step = 0xFFFFFFFF;

  KrvBitVecIter(const KrvBitVec& source, uint32_t size_To_Iter, bool fromMost);
  // A copy of the source, step width and direction; position 0.
  void init(const KrvBitVec& source, uint32_t size_To_Iter, bool fromMost);

  // The next step of n bits (the default width for default_Step). After the
  // last step: reported, and a 0 of n bits.
  KrvBitVec& next(uint32_t n = default_Step);

  bool is_Not_Started() const { return not_Started; }
  uint32_t get_Position() const { return position; }
  uint32_t get_Remain_Size() const { return source_Size - position; }
  // Width of the step last returned: the remaining bits for a short last step.
  uint32_t get_Last_Step_Size() const { return last_Step_Size; }
  bool is_First_Step() const { return first_Step; }
  bool is_Last_Step() const { return last_Step; }
  bool is_Middle_Step() const { return !first_Step && !last_Step && position > 0; }
  KrvBitVec& get_Step_Value() { return step; }
  const KrvBitVec& get_Step_Value() const { return step; }
  operator const KrvBitVec&() const { return step; }

 private:
  void error(const std::string& message) const;

  KrvBitVec step;
  KrvBitVec source;
  uint32_t position = 0;
  uint32_t size_To_Iter = 0;
  uint32_t last_Step_Size = 0;
  uint32_t source_Size = 0;
  bool from_Most = false;
  bool initialised = false;
  bool not_Started = true;
  bool first_Step = false;
  bool last_Step = false;
};

class KrvBitVecCollect {
 public:
  static constexpr uint32_t default_Step = 0xFFFFFFFF;

  KrvBitVecCollect(uint32_t bit_Vector_Size, uint32_t collect_Step_Size, bool fromMost);
  // The collected vector cleared to bit_Vector_Size bits; position 0.
  void init(uint32_t bit_Vector_Size, uint32_t collect_Step_Size, bool fromMost);

  // Places the value (cut or zero-extended to n bits; the default width for
  // default_Step) as the next step and returns the collected vector. After
  // the last step: reported and warned, and nothing changes.
  KrvBitVec& set_Next(const KrvBitVec& value, uint32_t n = default_Step);
  KrvBitVec& set_Next(uint32_t value, uint32_t n = default_Step);

  bool is_Not_Started() const { return not_Started; }
  uint32_t get_Position() const { return position; }
  uint32_t get_Remain_Size() const { return bit_Vector_Size - position; }
  uint32_t get_Last_Step_Size() const { return last_Step_Size; }
  bool is_First_Step() const { return first_Step; }
  bool is_Last_Step() const { return last_Step; }
  bool is_Middle_Step() const { return !first_Step && !last_Step && position > 0; }
  KrvBitVec& get_Step_Value() { return step; }
  const KrvBitVec& get_Step_Value() const { return step; }
  KrvBitVec& get_Result() { return collected; }
  const KrvBitVec& get_Result() const { return collected; }

 private:
  void error(const std::string& message) const;

  KrvBitVec step;
  KrvBitVec collected;
  uint32_t bit_Vector_Size = 0;
  uint32_t position = 0;
  uint32_t collect_Step_Size = 0;
  uint32_t last_Step_Size = 0;
  bool initialised = false;
  bool from_Most = false;
  bool not_Started = true;
  bool first_Step = false;
  bool last_Step = false;
};

#endif
