// The four codecs behind KitImage. Each decodes bytes into a picture or
// encodes a picture into bytes; on failure it returns false with a text in err
// and leaves nothing allocated.
#ifndef KIT_CODECS_H
#define KIT_CODECS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class KitImage;

class KitBmp {
 public:
  static bool Decode(const uint8_t* data, size_t size, KitImage& img, std::string& err);
  static bool Encode(const KitImage& img, std::vector<uint8_t>& out, std::string& err);
};

class KitGif {
 public:
  static bool Decode(const uint8_t* data, size_t size, KitImage& img, std::string& err);
  static bool Encode(const KitImage& img, std::vector<uint8_t>& out, std::string& err);
};

class KitJpeg {
 public:
  static bool Decode(const uint8_t* data, size_t size, KitImage& img, std::string& err);
  static bool Encode(const KitImage& img, std::vector<uint8_t>& out, std::string& err);
};

class KitJ2k {
 public:
  static bool Decode(const uint8_t* data, size_t size, KitImage& img, std::string& err);
  // codestream: a raw J2K codestream instead of the JP2 file format.
  static bool Encode(const KitImage& img, std::vector<uint8_t>& out, bool codestream, std::string& err);
};

#endif
