// The step iterator and the step collector of bit vectors.
#include "KrvBitVecIter.h"

#include <iostream>
#include <string>

#include "KrvConfig.h"
#include "KrvErrorBlock.h"

namespace {

const char* const not_Init = "object is not init can't call next use init again to init this object";

// The lowest bit of a window of len bits at position pos of a vector of
// width bits; pos + len never passes the width.
uint32_t window_Low(uint32_t width, uint32_t pos, uint32_t len, bool from_Most) {
  // Positions count from the side chosen by from_Most: for width 16, pos 4 and len 4, from the top
  // gives bits 8..11, from the bottom bits 4..7.
  return from_Most ? width - pos - len : pos;
}

}  // namespace

KrvBitVecIter::KrvBitVecIter(const KrvBitVec& source_Vec, uint32_t size, bool fromMost) {
  init(source_Vec, size, fromMost);
}

void KrvBitVecIter::init(const KrvBitVec& source_Vec, uint32_t size, bool fromMost) {
  // The source is copied at its own width, so later changes to the caller's vector do not reach
  // the iterator.
  source.Copy(source_Vec);
  source_Size = source.GetSize();
  size_To_Iter = size;
  from_Most = fromMost;
  step.Resize(size);
  step.Clear();
  position = 0;
  last_Step_Size = 0;
  initialised = true;
  not_Started = true;
  first_Step = false;
  last_Step = false;
  // A zero size ends the iterator at once, so next only returns cleared steps.
  if (size == 0) {
    error("size_To_Iter is 0, it must be great then 0");
    initialised = false;
    last_Step = true;
  }
}

KrvBitVec& KrvBitVecIter::next(uint32_t n) {
  if (!initialised) error(not_Init);
  not_Started = false;
  // default_Step means the size given at init; the step vector takes the width of each call's n.
  if (n == default_Step) n = size_To_Iter;
  step.Resize(n);
  if (n == 0) return step;
  first_Step = position == 0;
  // Past the end each call gives an all-zero step and a last step size of 0.
  if (last_Step) {
    last_Step_Size = 0;
    step.Clear();
    return step;
  }
  uint32_t remain = source_Size - position;
  // E.g. 10 source bits read 4 at a time give two full steps, then the 2 remaining bits in the low
  // end of a zeroed 4-bit step, with last_Step_Size 2.
  if (n >= remain) {
    // The short last step: the remaining bits, zero-extended to n.
    step.Clear();
    if (remain > 0) {
      uint32_t lo = window_Low(source_Size, position, remain, from_Most);
      step.SetRange(0, remain - 1, source.GetRange(lo, lo + remain - 1));
    }
    last_Step = true;
    // initialised goes false, so a later next also reports not_Init before returning its zero
    // step.
    initialised = false;
    last_Step_Size = remain;
    position = source_Size;
    return step;
  }
  uint32_t lo = window_Low(source_Size, position, n, from_Most);
  step = source.GetRange(lo, lo + n - 1);
  position += n;
  last_Step_Size = n;
  return step;
}

void KrvBitVecIter::error(const std::string& message) const {
  krv_Report(KrvMsg::bit_Vec_Iter,
             {"The error is : ", message, "Iter parameter is :", "size to iter  " + std::to_string(size_To_Iter),
              std::string("iterator direction ") + (from_Most ? "most -> list " : "list -> most"),
              "making stop simulation "});
}

KrvBitVecCollect::KrvBitVecCollect(uint32_t size, uint32_t step_Size, bool fromMost) {
  init(size, step_Size, fromMost);
}

void KrvBitVecCollect::init(uint32_t size, uint32_t step_Size, bool fromMost) {
  bit_Vector_Size = size;
  collect_Step_Size = step_Size;
  from_Most = fromMost;
  collected.Resize(size);
  collected.Clear();
  step.Resize(step_Size);
  step.Clear();
  position = 0;
  last_Step_Size = 0;
  initialised = true;
  not_Started = true;
  first_Step = false;
  last_Step = false;
  // A zero step size ends the collector at once; a zero total size is only reported.
  if (step_Size == 0) {
    error("collect_Step_Size can't equal to 0");
    initialised = false;
    last_Step = true;
  }
  if (size == 0) error("collection size 0 is prohibited");
}

KrvBitVec& KrvBitVecCollect::set_Next(const KrvBitVec& value, uint32_t n) {
  if (!initialised) error(not_Init);
  not_Started = false;
  if (n == default_Step) n = collect_Step_Size;
  if (n == 0) return collected;
  step.Resize(n);
  // The value is put in a step of n bits before the end check, so a late call still changes step.
  step = value;
  if (last_Step) {
    // No line end: the next report continues this line.
    krv_Report(KrvMsg::bit_Vec_Collect_Late,
               {"Warning ***: using \"set_Next()\" after last step. collection ignored"});
    return collected;
  }
  first_Step = position == 0;
  // The final call writes only the low remain bits of step: with 10 bits collected 4 at a time,
  // the third call fills the last 2.
  uint32_t remain = bit_Vector_Size - position;
  uint32_t len = n >= remain ? remain : n;
  if (len > 0) {
    uint32_t lo = window_Low(bit_Vector_Size, position, len, from_Most);
    collected.SetRange(lo, lo + len - 1, step);
  }
  position += len;
  last_Step_Size = len;
  if (n >= remain) {
    last_Step = true;
    initialised = false;
  }
  return collected;
}

// The number goes in as a 32-bit vector, then is fitted to the step width.
KrvBitVec& KrvBitVecCollect::set_Next(uint32_t value, uint32_t n) { return set_Next(KrvBitVec(value, 32), n); }

void KrvBitVecCollect::error(const std::string& message) const {
  krv_Report(
      KrvMsg::bit_Vec_Collect,
      {"The error is :", message,
       "collector parameter is :", "bit_Vector_Size to collect is : " + std::to_string(bit_Vector_Size),
       "collect_Step_Size is:" + std::to_string(collect_Step_Size),
       std::string("direction is ") + (from_Most ? "most -> list " : "list -> most"), "making stop simulation"});
}
