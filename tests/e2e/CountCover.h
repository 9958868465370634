// The cover that the end-to-end benches on hdl/counter-like designs share: it
// counts the design's 4-bit count values, one bin a value.
#ifndef KRV_E2E_COUNT_COVER_H
#define KRV_E2E_COUNT_COVER_H

#include <cstdint>

#include "KrvCoverSingle.h"
#include "KrvSig.h"

constexpr uint32_t count_Max = 15;

class CountCover : public KrvCoverSingle {
 public:
  explicit CountCover(KrvSig& value) : count(value) {}
  uint32_t exp() override { return count.GetUint(); }

 private:
  KrvSig& count;
};

#endif
