// Bit vector to decimal text of any width: the words are fed from the most
// significant end into base-10^9 cells (value times 2^32 plus the word).
#include <algorithm>
#include <ostream>
#include <string>

#include "KrvBitVecText.h"

namespace {
constexpr uint32_t cell_Base = 1000000000;
constexpr size_t cell_Digits = 9;
}  // namespace

const char* KrvDecPrinter::ToStr(const KrvBitVec& v) {
  uint32_t count = v.GetWordCount();
  const uint32_t* words = v.GetWords();
  // A word adds at most 9.64 digits: fewer than 32/29 cells.
  size_t max_Cells = size_t{count} * 32 / 29 + 2;
  if (cells.size() < max_Cells) cells.resize(max_Cells);
  size_t used = 1;
  cells[0] = 0;
  for (uint32_t i = count; i-- > 0;) {
    // A cell is below 10^9 and the carry below 2^32 + 5: no 64-bit overflow.
    uint64_t carry = words[i];
    for (size_t j = 0; j < used; ++j) {
      uint64_t t = (uint64_t{cells[j]} << 32) + carry;
      cells[j] = static_cast<uint32_t>(t % cell_Base);
      carry = t / cell_Base;
    }
    for (; carry != 0; carry /= cell_Base) cells[used++] = static_cast<uint32_t>(carry % cell_Base);
  }
  size_t length = used * cell_Digits;
  if (text.size() < length + 1) text.resize(length + 1);
  // The top cell without leading zeros, every lower cell with all 9 digits.
  std::string top = std::to_string(cells[used - 1]);
  char* out = std::copy(top.begin(), top.end(), text.data());
  for (size_t j = used - 1; j-- > 0;) {
    uint32_t cell = cells[j];
    for (size_t k = cell_Digits; k-- > 0; cell /= 10) out[k] = static_cast<char>('0' + cell % 10);
    out += cell_Digits;
  }
  *out = '\0';
  return text.data();
}

void KrvDecPrinter::Print(std::ostream& out, const KrvBitVec& v) { out << ToStr(v); }
