// File type codes of the imaging kit and recognition of a file by its first bytes.
#ifndef KIT_FORMAT_H
#define KIT_FORMAT_H

#include <cstddef>
#include <cstdint>
#include <string>

class KitFormat {
 public:
  enum : uint32_t { kNone = 0, kBmp = 1, kGif = 2, kJpeg = 3, kJp2 = 4 };

  // The type whose signature starts the bytes, or kNone.
  static uint32_t Detect(const uint8_t* data, size_t size);
  // True for a JPEG 2000 codestream signature (as opposed to the JP2 box).
  static bool IsJ2kCodestream(const uint8_t* data, size_t size);
  // Saving JPEG 2000: ".j2k", ".j2c" and ".jpc" (any case) name a raw codestream.
  static bool NamesCodestream(const std::string& file);
  static const char* Name(uint32_t type);
};

#endif
