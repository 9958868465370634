// The names of the values of one field of a cover, stored with its record.
#ifndef KRV_FIELD_VAL_NAMES_H
#define KRV_FIELD_VAL_NAMES_H

#include <cstdint>
#include <string>

#include "KrvFastList.h"

struct KrvFieldValNames {
  uint32_t field_Index = 0;
  KrvFastList<std::string> value_Names;
};

#endif
