// One point of a cross cover shared by the fields of a packet: the field of
// item 0 draws a least-hit point, the fields of the other items read it.
#ifndef KRV_COVER_CROSS_POINT_H
#define KRV_COVER_CROSS_POINT_H

#include <cstdint>

#include "KrvFastList.h"

class KrvCoverCross;

class KrvCoverCrossPoint {
 public:
  explicit KrvCoverCrossPoint(KrvCoverCross* cover = nullptr) : cover(cover) {}

  // Item 0 takes a new least-hit point first; every item reads the point.
  uint32_t get_Item(uint32_t item);

  KrvCoverCross* cover;
  KrvFastList<uint32_t> values;
};

#endif
