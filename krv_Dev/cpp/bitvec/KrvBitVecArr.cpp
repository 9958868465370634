// The bit-vector array and its implementation.
#include "KrvBitVecArr.h"

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "KrvBitVecText.h"
#include "KrvErrorBlock.h"
#include "KrvSimTime.h"

// Owns the elements plus two result vectors that Concat and GetBitColumn return by reference, so
// each call overwrites the last result it handed out.
class KrvBitVecArrImpl {
 public:
  void init(uint32_t new_Count, uint32_t new_Width, uint32_t lo, uint32_t hi) {
    count = new_Count;
    rand_Lo = lo;
    rand_Hi = hi;
    width = new_Width;
    elements.clear();
    // Rebuilds from scratch: count zero vectors of the new width, dropping any old contents.
    elements.resize(count, KrvBitVec(0, width));
  }
  void resize(uint32_t new_Width) {
    width = new_Width;
    // Each element keeps its low bits under the new width.
    for (KrvBitVec& e : elements) e.Resize(width);
  }

  // Element i, or after the report the spare element.
  KrvBitVec& element(uint32_t i) {
    if (i < count) return elements[i];
    index_Error(std::to_string(i));
    return spare_Element();
  }
  KrvBitVec& element(const KrvBitVec& i) {
    // An index vector whose value exceeds 32 bits is reported with its decimal text.
    if (i <= UINT32_MAX) return element(i.ToUint());
    index_Error(krv_Dec_Printer.ToStr(i));
    return spare_Element();
  }

  KrvBitVec& concat(uint32_t from, uint32_t to);
  KrvBitVec& bit_Column(uint32_t bit);
  void error(const std::string& message) const;

  std::vector<KrvBitVec> elements;
  uint32_t count = 0;
  uint32_t width = 32;
  uint32_t rand_Lo = 0;
  uint32_t rand_Hi = 0xFFFFFFFF;
  KrvBitVec concat_Result;
  KrvBitVec column_Result;

 private:
  void index_Error(const std::string& index) const {
    error("Index " + index + " is out of range : 0 - " + std::to_string(int64_t{count} - 1));
  }
  // Writes through a bad index land here; reads give 0.
  KrvBitVec& spare_Element() {
    // Resized and cleared on each use, so a bad-index read gives 0 and a write through it is lost
    // at the next bad access.
    spare.Resize(width);
    spare.Clear();
    return spare;
  }

  KrvBitVec spare;
};

KrvBitVec& KrvBitVecArrImpl::concat(uint32_t from, uint32_t to) {
  if (from > to) std::swap(from, to);
  // A from beyond the last element gives a width-0 result; to is then clamped to the last element.
  if (from >= count) {
    concat_Result.Resize(0);
    return concat_Result;
  }
  to = std::min(to, count - 1);
  // Counted in 64 bits so that, e.g., 70000 elements of 70000 bits are caught instead of wrapping.
  uint64_t total = (uint64_t{to} - from + 1) * width;
  if (total > UINT32_MAX) {
    error("Concat of elements " + std::to_string(from) + " to " + std::to_string(to) + " is wider than " +
          std::to_string(UINT32_MAX) + " bits");
    concat_Result.Resize(0);
    return concat_Result;
  }
  concat_Result.Resize(static_cast<uint32_t>(total));
  // Width 0 returns early, since at + width - 1 would wrap below 0.
  if (width == 0) return concat_Result;
  // Element from takes the lowest bits: width 8, from 2 to 4 gives 24 bits with element 2 at 0..7,
  // 3 at 8..15 and 4 at 16..23.
  for (uint32_t i = from, at = 0; i <= to; ++i, at += width)
    concat_Result.SetRange(at, at + width - 1, elements[i]);
  return concat_Result;
}

KrvBitVec& KrvBitVecArrImpl::bit_Column(uint32_t bit) {
  // Bit i of the result is bit `bit` of element i; a bad bit index leaves the count-wide result
  // all zero after the report.
  column_Result.Resize(count);
  column_Result.Clear();
  if (bit >= width) {
    error("Error: bit_Index is out of range. [0:" + std::to_string(int64_t{width} - 1) + "]");
    return column_Result;
  }
  for (uint32_t i = 0; i < count; ++i) column_Result.SetBit(i, elements[i].GetBit(bit));
  return column_Result;
}

void KrvBitVecArrImpl::error(const std::string& message) const {
  krv_Report(KrvMsg::bit_Vec_Arr,
             {std::string(32, '-') + "\n", "The error is :", message + "\n", "KrvBitVecArr parameter",
              "size: " + std::to_string(count), "element base size " + std::to_string(width),
              "time is " + get_Sim_Time_Str(), "stop simulation"});
}

KrvBitVecArr::KrvBitVecArr() : impl(new KrvBitVecArrImpl) {}

KrvBitVecArr::KrvBitVecArr(uint32_t count, uint32_t width, uint32_t lo, uint32_t hi) : impl(new KrvBitVecArrImpl) {
  // Builds count elements of width bits, all 0, with lo and hi kept for Randomize.
  impl->init(count, width, lo, hi);
}

KrvBitVecArr::~KrvBitVecArr() { delete impl; }

void KrvBitVecArr::Init(uint32_t count, uint32_t width, uint32_t lo, uint32_t hi) {
  impl->init(count, width, lo, hi);
}
void KrvBitVecArr::Resize(uint32_t width) { impl->resize(width); }

void KrvBitVecArr::Clear() {
  for (KrvBitVec& e : impl->elements) e.Clear();
}

void KrvBitVecArr::SetAllOnes() {
  for (KrvBitVec& e : impl->elements) e.SetAllOnes();
}

void KrvBitVecArr::SetRandRange(uint32_t lo, uint32_t hi) {
  impl->rand_Lo = lo;
  impl->rand_Hi = hi;
}

void KrvBitVecArr::Randomize() {
  // Every element is filled from the range last set by Init or SetRandRange.
  for (KrvBitVec& e : impl->elements) e.Randomize(impl->rand_Lo, impl->rand_Hi);
}

uint32_t KrvBitVecArr::GetCount() const { return impl->count; }
uint32_t KrvBitVecArr::GetWidth() const { return impl->width; }

KrvBitVec& KrvBitVecArr::operator[](uint32_t i) { return impl->element(i); }
KrvBitVec& KrvBitVecArr::operator[](const KrvBitVec& i) { return impl->element(i); }
const KrvBitVec& KrvBitVecArr::operator[](uint32_t i) const { return impl->element(i); }

const char* KrvBitVecArr::GetStr(uint32_t i, uint32_t mode) const { return impl->element(i).GetStr(mode); }

const char* KrvBitVecArr::GetStr(uint32_t i, uint32_t lo, uint32_t hi, uint32_t mode) const {
  return impl->element(i).GetStr(lo, hi, mode);
}

KrvBitVec& KrvBitVecArr::Concat(uint32_t from, uint32_t to) { return impl->concat(from, to); }
KrvBitVec& KrvBitVecArr::GetBitColumn(uint32_t bit) { return impl->bit_Column(bit); }

std::ostream& operator<<(std::ostream& out, const KrvBitVecArr& arr) {
  // One element per line, index 0 first.
  for (uint32_t i = 0; i < arr.GetCount(); ++i) out << arr[i] << '\n';
  return out;
}
