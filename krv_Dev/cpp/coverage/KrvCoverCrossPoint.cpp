/*
 * Reads a cross cover's least-hit point item by item; item 0 fetches a new point, later items
 * reuse it.
 */
#include "KrvCoverCrossPoint.h"

#include "KrvConfig.h"
#include "KrvCoverCross.h"

uint32_t KrvCoverCrossPoint::get_Item(uint32_t item) {
  if (!cover) {
    KrvConfig::error("KrvCoverCrossPoint has no cross cover, item " + std::to_string(item) + " gives 0");
    return 0;
  }
  if (item == 0) values = cover->get_Least_Hit_Point();
  return values[item];
}
