// libFuzzer target: the JPEG decoder.
#include "FuzzDecode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return FuzzDecode(data, size, KitJpeg::Decode, KitJpeg::Encode);
}
