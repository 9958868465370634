// A fixed step through a range, wrapping modulo the range.
#ifndef KRV_GEN_NEXT_STEP_H
#define KRV_GEN_NEXT_STEP_H

#include "KrvGen.h"

class KrvGenNextStep : public KrvGen {
 public:
  KrvGenNextStep();
  // The step is taken modulo the range's value count; a start outside the
  // range starts at min (up) or max (down).
  KrvGenNextStep(uint32_t size, uint32_t step, uint32_t from, uint32_t to, uint32_t startFrom, bool up);
  void set(uint32_t size, uint32_t step, uint32_t from, uint32_t to, uint32_t startFrom, bool up);
  uint32_t gen() override { return impl->gen(); }
  // Back to the start value.
  void reset() override { impl->reset(); }
};

#endif
