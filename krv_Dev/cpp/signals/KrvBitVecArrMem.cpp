// An array of vectors assigned from an HDL memory: the memory copies itself
// in, so bit vectors need not know memories.
#include "KrvBitVecArr.h"
#include "KrvHdlMem.h"

KrvBitVecArr& KrvBitVecArr::operator=(const KrvHdlMem& memory) {
  memory.CopyToArr(*this);
  return *this;
}
