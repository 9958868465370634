/*
 * Stores a memory as one flat byte vector in the header's layout and converts words to and from
 * SimValue one 32-bit chunk at a time. read and write find a word's base offset, chunk and
 * setChunk pack or unpack each aval and bval chunk, and chunkBytes gives the shorter last chunk.
 */
#include "MemoryImage.h"

namespace krv_double {

MemoryImage::MemoryImage(int words, int width)
    : words_(words), width_(width), groups_((width + 7) / 8), bytes_(static_cast<size_t>(2) * groups_ * words, 0) {
  SimValue x(width);
  // Encodes a fresh SimValue into every word, so the bytes hold its encoding instead of the
  // vector's zero fill.
  for (int k = 0; k < words; ++k) write(k, x);
}

int MemoryImage::chunkBytes(int c) const {
  // Example: width 40 gives groups 5, so chunk 0 has 4 bytes and chunk 1, the last, has 1.
  int last = (groups_ - 1) / 4;
  if (c < last || groups_ % 4 == 0) return 4;
  return groups_ % 4;
}

// part: byte offset of a word's aval or bval part.
uint32_t MemoryImage::chunk(int part, int c) const {
  int n = chunkBytes(c);
  uint32_t v = 0;
  // The unsigned char cast keeps a negative byte from sign-extending into the higher bits.
  for (int k = 0; k < n; ++k)
    v |= static_cast<uint32_t>(static_cast<unsigned char>(bytes_[part + 4 * c + k])) << (8 * (n - 1 - k));
  return v;
}

void MemoryImage::setChunk(int part, int c, uint32_t value) {
  int n = chunkBytes(c);
  for (int k = 0; k < n; ++k)
    bytes_[part + 4 * c + k] = static_cast<PLI_BYTE8>((value >> (8 * (n - 1 - k))) & 0xff);
}

SimValue MemoryImage::read(int address) const {
  SimValue v(width_);
  std::vector<s_acc_vecval> pairs(v.pairCount());
  // For width 40, word 3 starts at byte 30: aval in bytes 30..34, bval in 35..39.
  int base = 2 * groups_ * address;
  for (int c = 0; c < v.pairCount(); ++c) {
    pairs[c].aval = static_cast<PLI_INT32>(chunk(base, c));
    pairs[c].bval = static_cast<PLI_INT32>(chunk(base + groups_, c));
  }
  v.setVec(pairs.data());
  return v;
}

void MemoryImage::write(int address, const SimValue& value) {
  int base = 2 * groups_ * address;
  for (int c = 0; c < value.pairCount(); ++c) {
    setChunk(base, c, static_cast<uint32_t>(value.pairs()[c].aval));
    setChunk(base + groups_, c, static_cast<uint32_t>(value.pairs()[c].bval));
  }
}

}  // namespace krv_double
