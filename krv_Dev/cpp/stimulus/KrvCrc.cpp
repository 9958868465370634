#include "KrvCrc.h"

#include <cerrno>
#include <cstdio>

#include "KrvBitVec.h"
#include "KrvErrorBlock.h"
#include "KrvFileIo.h"

namespace {

// 2^width - 1 for width 1..32 without a shift by 32.
uint32_t width_Mask(uint32_t width) { return 0xFFFFFFFFu >> (32 - width); }

}  // namespace

void KrvCrc::error(const std::string& message) const {
  krv_Report(KrvMsg::crc, {"The error is " + message, "stop simulation"});
}

void KrvCrc::init(uint32_t width_Bits, uint32_t poly_Value, uint32_t init_Crc, uint32_t xor_Out,
                  bool reflect_Flag) {
  if (width_Bits < min_Width || width_Bits > max_Width) {
    error("CRC width " + std::to_string(width_Bits) + " is out of range 8-32");
    width_Bits = width_Bits < min_Width ? min_Width : max_Width;
  }
  width = width_Bits;
  poly = poly_Value;
  init_Value = init_Crc;
  xorout = xor_Out;
  reflected = reflect_Flag;
  mask = width_Mask(width);
  build_Table();
}

void KrvCrc::build_Table() {
  if (reflected) {
    uint32_t rp = reflect(poly);
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t r = i;
      for (int k = 0; k < 8; ++k) r = (r & 1) ? (r >> 1) ^ rp : r >> 1;
      table[i] = r & mask;
    }
    return;
  }
  uint32_t top = 1u << (width - 1);
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t r = i << (width - 8);
    for (int k = 0; k < 8; ++k) r = ((r & top) ? (r << 1) ^ poly : r << 1) & mask;
    table[i] = r;
  }
}

uint32_t KrvCrc::reflect(uint32_t v) const {
  uint32_t r = 0;
  for (uint32_t i = 0; i < width; ++i)
    if (v >> i & 1) r |= 1u << (width - 1 - i);
  return r;
}

// The running value may keep bits above the width between steps; only
// results are masked.
void KrvCrc::step(uint8_t b) {
  if (reflected)
    crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
  else
    crc = table[((crc >> (width - 8)) ^ b) & 0xFF] ^ (crc << 8);
}

// An engine never given its parameters has no table to run on.
bool KrvCrc::ready() const {
  if (width != 0) return true;
  error("KrvCrc used before init");
  return false;
}

uint32_t KrvCrc::update(const KrvBitVec& v) {
  if (!ready()) return 0;
  uint32_t bytes = (v.GetSize() + 7) / 8;
  for (uint32_t i = 0; i < bytes; ++i) step(static_cast<uint8_t>(v.GetByte(i)));
  last = (crc ^ xorout) & mask;
  return last;
}

uint32_t KrvCrc::update_Bytes(const uint8_t* buf, uint32_t n) {
  if (!ready()) return 0;
  if (!buf && n > 0) {
    error("update_Bytes of a null buffer");
    return (crc ^ xorout) & mask;
  }
  for (uint32_t i = 0; i < n; ++i) step(buf[i]);
  return (crc ^ xorout) & mask;
}

bool KrvCrc::write_Table(const std::string& file, const std::string& name) const {
  std::string text = "const unsigned long " + name + "[256] = {\n";
  char value[32];
  for (uint32_t i = 0; i < 256; ++i) {
    std::snprintf(value, sizeof value, "%-8d", static_cast<int32_t>(table[i]));
    text += value;
    if (i != 255) text += ',';
    if (i % 8 == 7) text += '\n';
  }
  text += "};\n";
  // Whole or not at all: a run killed while it writes leaves the old table.
  const KrvFileResult written = krv_Write_Whole_Output(file, text);
  if (written.ok()) return true;
  // A full disk or the file-size limit cut the writing; anything else kept
  // the file from being made at all.
  const int code = written.code;
  if (code == ENOSPC || code == EFBIG || code == EDQUOT || code == EIO)
    error("could not write the CRC table " + file + ": " + written.describe());
  else
    error("could not open " + file + " to write the CRC table: " + written.describe());
  return false;
}
