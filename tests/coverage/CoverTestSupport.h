// What the coverage database tests build their records from and read their
// files with.
#ifndef COVER_TEST_SUPPORT_H
#define COVER_TEST_SUPPORT_H

#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>

#include "KrvFastList.h"
#include "KrvFieldValNames.h"
#include "KrvRange.h"

// One range, 0 to `to`.
inline KrvFastList<KrvRange> one_Range(uint32_t to) {
  KrvFastList<KrvRange> out;
  out.pushBack(KrvRange{0, to});
  return out;
}

// The value names of one field.
inline KrvFastList<KrvFieldValNames> names(uint32_t field, std::initializer_list<const char*> list) {
  KrvFastList<KrvFieldValNames> out;
  KrvFieldValNames n;
  n.field_Index = field;
  for (const char* s : list) n.value_Names.pushBack(s);
  out.pushBack(n);
  return out;
}

// A whole file as bytes; empty when it cannot be read.
inline std::string bytes_Of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

#endif
