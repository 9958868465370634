// Types shared by the coverage handles.
#ifndef KRV_COVER_DEFS_H
#define KRV_COVER_DEFS_H

#include <cstdint>

#include "KrvFastList.h"

// What sampling does with a value outside the cover's range; the value is
// never counted.
enum KrvOutOfRangeAction : uint32_t { cover_Error = 0, cover_Warning = 1, cover_Ignore = 2 };

// The first and the last point of a run of cross bins.
struct KrvCoverCrossRange {
  KrvFastList<uint32_t> first;
  KrvFastList<uint32_t> last;
};

#endif
