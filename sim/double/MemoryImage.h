// A Verilog memory stored as the tf_nodeinfo image the framework reads and
// writes in place: per word, groups aval bytes then groups bval bytes; within
// each part, 32-bit value chunk c sits in bytes 4c.. with its most significant
// byte first (the last chunk only groups mod 4 bytes long when that is not 0).
#ifndef KRV_DOUBLE_MEMORYIMAGE_H
#define KRV_DOUBLE_MEMORYIMAGE_H

#include <vector>

#include "SimValue.h"

namespace krv_double {

class MemoryImage {
 public:
  MemoryImage(int words, int width);  // every word all x

  int words() const { return words_; }
  int width() const { return width_; }
  int groups() const { return groups_; }
  PLI_BYTE8* data() { return bytes_.data(); }

  SimValue read(int address) const;
  void write(int address, const SimValue& value);

 private:
  uint32_t chunk(int part, int c) const;
  void setChunk(int part, int c, uint32_t value);
  int chunkBytes(int c) const;

  int words_, width_, groups_;
  std::vector<PLI_BYTE8> bytes_;
};

}  // namespace krv_double

#endif
