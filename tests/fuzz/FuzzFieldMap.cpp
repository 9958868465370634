// libFuzzer target: the field-name map file. Each input is loaded as
// "field_map"; the map is then saved and loaded into a second map, and the
// two must be equal: a name that does not survive a save is a finding.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FieldMapper.h"
#include "KrvMain.h"

void krv_Main(int, char**) {}

namespace {

bool same_Maps(const FieldMapper& a, const FieldMapper& b) {
  const auto& left = a.get_Structures();
  const auto& right = b.get_Structures();
  if (left.size() != right.size()) return false;
  for (auto l = left.begin(), r = right.begin(); l != left.end(); ++l, ++r) {
    if (l->first != r->first || l->second.size() != r->second.size()) return false;
    for (auto lf = l->second.begin(), rf = r->second.begin(); lf != l->second.end(); ++lf, ++rf)
      if (lf->first != rf->first || lf->second.name != rf->second.name || lf->second.values != rf->second.values)
        return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Each input saves and loads a file: in memory, where the machine has a
  // memory file system, that is cheapest.
  char in_Memory[] = "/dev/shm/krv_fuzz_field_map_XXXXXX";
  char on_Disk[] = "/tmp/krv_fuzz_field_map_XXXXXX";
  char* dir = mkdtemp(in_Memory);
  if (!dir) dir = mkdtemp(on_Disk);
  if (!dir || chdir(dir) != 0) abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* file = fopen("field_map", "wb");
  if (!file) abort();
  fwrite(data, 1, size, file);
  fclose(file);
  FieldMapper first;
  if (!first.Load(".")) abort();
  // The save replaces the input file, so the second map reads only what Save wrote.
  if (!first.Save()) abort();
  FieldMapper second;
  if (!second.Load(".") || !same_Maps(first, second)) abort();
  return 0;
}
