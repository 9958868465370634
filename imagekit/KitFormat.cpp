/*
 * Recognises image files by their leading signature bytes and maps the kit's type codes to names.
 * It also tells a raw JPEG 2000 codestream from a JP2 file, both from bytes and from a file name.
 */
#include "KitFormat.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

bool StartsWith(const uint8_t* data, size_t size, const char* sig, size_t n) {
  return size >= n && std::memcmp(data, sig, n) == 0;
}

}  // namespace

// Signatures are tested in turn. Each test first checks that size holds the whole signature, so
// short input yields kNone. JP2 files and raw codestreams both map to kJp2.
uint32_t KitFormat::Detect(const uint8_t* data, size_t size) {
  if (StartsWith(data, size, "BM", 2)) return kBmp;
  if (StartsWith(data, size, "GIF87a", 6) || StartsWith(data, size, "GIF89a", 6)) return kGif;
  if (StartsWith(data, size, "\xFF\xD8\xFF", 3)) return kJpeg;
  if (StartsWith(data, size, "\0\0\0\x0CjP  \r\n\x87\n", 12) || IsJ2kCodestream(data, size)) return kJp2;
  return kNone;
}

bool KitFormat::IsJ2kCodestream(const uint8_t* data, size_t size) {
  return StartsWith(data, size, "\xFF\x4F\xFF\x51", 4);
}

// Only a dot after the last '/' starts an extension: "Out.J2K" gives true, while "a.j2k/out" gives
// false.
bool KitFormat::NamesCodestream(const std::string& file) {
  size_t dot = file.find_last_of('.');
  if (dot == std::string::npos || file.find('/', dot) != std::string::npos) return false;
  std::string ext = file.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == "j2k" || ext == "j2c" || ext == "jpc";
}

const char* KitFormat::Name(uint32_t type) {
  switch (type) {
    case kBmp:
      return "BMP";
    case kGif:
      return "GIF";
    case kJpeg:
      return "JPEG";
    case kJp2:
      return "JPEG 2000";
    default:
      return "unknown";
  }
}
