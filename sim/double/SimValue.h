// A 4-state vector value held as IEEE aval/bval pairs, 32 bits per pair.
#ifndef KRV_DOUBLE_SIMVALUE_H
#define KRV_DOUBLE_SIMVALUE_H

#include <cstdint>
#include <string>
#include <vector>

#include "KrvPli.h"

namespace krv_double {

class SimValue {
 public:
  explicit SimValue(int width = 1);  // all bits x

  // Text msb first of 0 1 x z (either case); shorter text is zero-extended.
  // False (value untouched) on a bad character or text longer than the width.
  bool setText(const std::string& bits);
  void setU64(uint64_t value);
  void setVec(const s_acc_vecval* pairs);  // pairs() of them; bits above the width dropped

  int width() const { return width_; }
  int pairCount() const { return static_cast<int>(pairs_.size()); }
  const s_acc_vecval* pairs() const { return pairs_.data(); }
  int bit(int index) const;  // acc0, acc1, accX or accZ
  void setBit(int index, int code);
  std::string text() const;  // msb first, width characters
  uint64_t low64() const;    // aval of the low 64 bits

  bool operator==(const SimValue& other) const;
  bool operator!=(const SimValue& other) const { return !(*this == other); }

 private:
  int width_;
  std::vector<s_acc_vecval> pairs_;
};

}  // namespace krv_double

#endif
