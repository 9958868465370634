// libFuzzer target: the JPEG 2000 decoder (JP2 file format and raw codestream).
#include "FuzzDecode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return FuzzDecode(data, size, KitJ2k::Decode,
                    [size](const KitImage& img, std::vector<uint8_t>& out, std::string& err) {
                      return KitJ2k::Encode(img, out, size % 2 == 0, err);
                    });
}
