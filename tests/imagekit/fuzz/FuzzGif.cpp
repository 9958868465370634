// libFuzzer target: the GIF decoder.
#include "FuzzDecode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return FuzzDecode(data, size, KitGif::Decode, KitGif::Encode);
}
