// Table-driven CRC of 8 to 32 bits: polynomial (normal form, top bit
// implicit), initial value, final xor and one flag for input and output
// reflection, as in the usual CRC catalogues.
#ifndef KRV_CRC_H
#define KRV_CRC_H

#include <cstdint>
#include <string>

class KrvBitVec;

class KrvCrc {
 public:
  static constexpr uint32_t min_Width = 8;
  static constexpr uint32_t max_Width = 32;

  KrvCrc() = default;

  // Stores the parameters and builds the table; reset sets the running value.
  // A width outside 8..32 is reported and clamped into that range.
  void init(uint32_t width, uint32_t poly, uint32_t init, uint32_t xorout, bool reflect);
  void reset() { crc = init_Value; }

  // Runs over the bytes of v, byte 0 (bits 7..0) first, continuing the
  // running value; returns and keeps (crc ^ xorout) & mask.
  uint32_t update(const KrvBitVec& v);
  // The same over n bytes, buf[0] first; the result is not kept as last.
  uint32_t update_Bytes(const uint8_t* buf, uint32_t n);
  // The low width bits of v in reversed order.
  uint32_t reflect(uint32_t v) const;

  // The table as C source; false (after a report) when the file cannot be opened.
  bool write_Table(const std::string& file, const std::string& name) const;

  uint32_t get_Width() const { return width; }
  uint32_t get_Mask() const { return mask; }
  uint32_t get_Last() const { return last; }
  uint32_t get_Table(uint8_t i) const { return table[i]; }

 private:
  void build_Table();
  bool ready() const;
  void step(uint8_t b);
  void error(const std::string& message) const;

  uint32_t width = 0;
  uint32_t poly = 0;
  uint32_t init_Value = 0;
  uint32_t xorout = 0;
  bool reflected = false;
  uint32_t crc = 0;
  uint32_t mask = 0;
  uint32_t table[256] = {};
  uint32_t last = 0;
};

#endif
