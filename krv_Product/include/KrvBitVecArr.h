// An array of bit vectors of one width: the test-bench side of an HDL memory.
//
// The handle owns its implementation. A bad element index is reported
// (internal-error stop) and the access gets a spare element of the array's
// width, value 0, that no element shares.
#ifndef KRV_BIT_VEC_ARR_H
#define KRV_BIT_VEC_ARR_H

#include <cstdint>
#include <iosfwd>

#include "KrvBitVec.h"

class KrvBitVecArrImpl;
class KrvHdlMem;

class KrvBitVecArr {
 public:
  // No elements: Init before use.
  KrvBitVecArr();
  KrvBitVecArr(uint32_t count, uint32_t width, uint32_t lo = 0, uint32_t hi = 0xFFFFFFFF);
  ~KrvBitVecArr();
  KrvBitVecArr(const KrvBitVecArr&) = delete;
  KrvBitVecArr& operator=(const KrvBitVecArr&) = delete;
  // Element k takes the 2-state value of word k of the memory, cut or
  // zero-extended to the element width (KrvHdlMem::CopyToArr): an array
  // shorter than the memory, or a handle that reaches no memory, is reported.
  KrvBitVecArr& operator=(const KrvHdlMem& memory);

  // Replaces the elements by count zero elements of the width; lo and hi
  // are the range of Randomize.
  void Init(uint32_t count, uint32_t width, uint32_t lo = 0, uint32_t hi = 0xFFFFFFFF);
  // Every element to the width, values kept modulo 2^width.
  void Resize(uint32_t width);
  void Clear();
  void SetAllOnes();
  void SetRandRange(uint32_t lo, uint32_t hi);
  // Every word of every element drawn from the random range.
  void Randomize();
  uint32_t GetCount() const;
  uint32_t GetWidth() const;

  KrvBitVec& operator[](uint32_t i);
  // The vector's value as the index; one above 32 bits is out of range.
  KrvBitVec& operator[](const KrvBitVec& i);
  KrvBitVec& at(uint32_t i) { return (*this)[i]; }
  const KrvBitVec& operator[](uint32_t i) const;
  const KrvBitVec& operator[](const KrvBitVec& i) const { return (*this)[i.ToUint()]; }
  const KrvBitVec& at(uint32_t i) const { return (*this)[i]; }

  // KrvBitVec::GetStr of element i, or of its bits lo..hi.
  const char* GetStr(uint32_t i, uint32_t mode) const;
  const char* GetStr(uint32_t i, uint32_t lo, uint32_t hi, uint32_t mode) const;

  // Elements from..to (either order, to cut at the last element) side by
  // side, element from in the lowest bits; width 0 when from is past the
  // last element. The result belongs to the array until the next Concat.
  KrvBitVec& Concat(uint32_t from, uint32_t to);
  // Bit i is bit `bit` of element i. The result belongs to the array until
  // the next call; after a bad bit it is count bits of 0.
  KrvBitVec& GetBitColumn(uint32_t bit);

 private:
  KrvBitVecArrImpl* impl;
};

// Every element in decimal, each followed by a line end.
std::ostream& operator<<(std::ostream& out, const KrvBitVecArr& arr);

#endif
