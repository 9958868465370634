// libFuzzer target: the BMP decoder.
#include "FuzzDecode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return FuzzDecode(data, size, KitBmp::Decode, KitBmp::Encode);
}
