/*
 * Holds a 4-state vector as aval/bval pairs, with bit i at position i % 32 of pair i / 32. Every
 * setter goes through setBit and every reader through bit, so the encoding lives in those two: a
 * alone is 1, b alone is z, both are x and neither is 0. An index outside the width reads as acc0
 * and is ignored on write.
 */
#include "SimValue.h"

namespace krv_double {

namespace {
uint32_t u(PLI_INT32 v) { return static_cast<uint32_t>(v); }
PLI_INT32 s(uint32_t v) { return static_cast<PLI_INT32>(v); }

int codeOf(char c) {
  switch (c) {
    case '0':
      return acc0;
    case '1':
      return acc1;
    case 'x':
    case 'X':
      return accX;
    case 'z':
    case 'Z':
      return accZ;
    default:
      return -1;
  }
}
}  // namespace

// width_ is declared before pairs_, so the pair count uses the clamped width: width 40 gives 2
// pairs, and width 0 gives 1.
SimValue::SimValue(int width) : width_(width < 1 ? 1 : width), pairs_((width_ + 31) / 32) {
  for (int i = 0; i < width_; ++i) setBit(i, accX);
}

int SimValue::bit(int index) const {
  if (index < 0 || index >= width_) return acc0;
  const s_acc_vecval& p = pairs_[index / 32];
  uint32_t mask = 1u << (index % 32);
  bool a = u(p.aval) & mask, b = u(p.bval) & mask;
  if (!b) return a ? acc1 : acc0;
  return a ? accX : accZ;
}

void SimValue::setBit(int index, int code) {
  if (index < 0 || index >= width_) return;
  s_acc_vecval& p = pairs_[index / 32];
  uint32_t mask = 1u << (index % 32);
  bool a = code == acc1 || code == accX, b = code == accX || code == accZ;
  p.aval = s(a ? (u(p.aval) | mask) : (u(p.aval) & ~mask));
  p.bval = s(b ? (u(p.bval) | mask) : (u(p.bval) & ~mask));
}

bool SimValue::setText(const std::string& bits) {
  // Every character is checked before any bit is set, so a rejected text leaves the value as it
  // was.
  if (static_cast<int>(bits.size()) > width_) return false;
  for (char c : bits)
    if (codeOf(c) < 0) return false;
  for (int i = 0; i < width_; ++i) {
    // Bit i takes the character i places from the end. "1x" into width 4 gives bit 0 x and bit 1
    // one, while bits 2 and 3 become 0.
    int from = static_cast<int>(bits.size()) - 1 - i;
    setBit(i, from >= 0 ? codeOf(bits[from]) : acc0);
  }
  return true;
}

void SimValue::setU64(uint64_t value) {
  for (int i = 0; i < width_; ++i) setBit(i, i < 64 && ((value >> i) & 1) ? acc1 : acc0);
}

void SimValue::setVec(const s_acc_vecval* pairs) {
  for (int i = 0; i < width_; ++i) {
    uint32_t mask = 1u << (i % 32);
    bool a = u(pairs[i / 32].aval) & mask, b = u(pairs[i / 32].bval) & mask;
    setBit(i, b ? (a ? accX : accZ) : (a ? acc1 : acc0));
  }
}

std::string SimValue::text() const {
  static const char kChar[] = {'0', '1', 'x', 'z'};
  std::string out(width_, '0');
  // The code from bit() indexes kChar directly, and the least significant bit lands at the end of
  // the string.
  for (int i = 0; i < width_; ++i) out[width_ - 1 - i] = kChar[bit(i)];
  return out;
}

uint64_t SimValue::low64() const {
  // Only aval is read, so an x bit shows as 1 and a z bit as 0.
  uint64_t v = u(pairs_[0].aval);
  if (pairs_.size() > 1) v |= static_cast<uint64_t>(u(pairs_[1].aval)) << 32;
  return v;
}

bool SimValue::operator==(const SimValue& other) const {
  // Values of different widths are never equal, even when their bits match.
  if (width_ != other.width_) return false;
  for (size_t i = 0; i < pairs_.size(); ++i)
    if (pairs_[i].aval != other.pairs_[i].aval || pairs_[i].bval != other.pairs_[i].bval) return false;
  return true;
}

}  // namespace krv_double
