/*
 * Text output for packets. Print writes an indented listing, one line per field, and recurses into
 * nested packets one tab deeper. Only the top level (level 1) writes the start and end banners,
 * and operator<< begins there. PrintDiff pairs the fields of two packets by position through
 * krv_Print, then lists the fields only the longer packet has.
 */
#include <ostream>
#include <sstream>

#include "KrvConfig.h"
#include "KrvPacket.h"

namespace {

std::string hex_Text(const KrvBitVec& v) {
  std::ostringstream text;
  v.PrintHex(text);
  return text.str();
}

void print_Field_Diff(uint32_t i, const KrvField& f) {
  krv_Print("------diff in field no " + std::to_string(i) + " ------");
  krv_Print(hex_Text(f.GetValue()));
}

}  // namespace

std::ostream& KrvPacket::Print(std::ostream& os, uint32_t level) const {
  // One tab per level. A call at level 0 gets no indent and no banners.
  const std::string indent(level, '\t');
  if (level == 1) {
    os << "-----------------------  Start Print Packet  -----------------------\n";
    os << indent << "Packet info \n";
    os << indent << "Packet name is: " << name << "\n";
  }
  os << indent << "Number of Fields: " << GetFieldCount() << "\n";
  for (uint32_t i = 0; i < GetFieldCount(); ++i) {
    const KrvField& f = GetField(i);
    os << indent << "No " << i;
    if (!f.IsPhysical()) {
      os << ": Not Physical field.\n";
    } else if (f.IsPacket()) {
      os << ":  Nested Packet " << GetFieldName(&f) << "\n";
      static_cast<const KrvPacket&>(f).Print(os, level + 1);
    } else {
      os << ": " << GetFieldName(&f) << " : 0x";
      f.PrintHex(os);
      os << "\n";
    }
  }
  if (level == 1) os << "-----------------------  End Print Packet  -----------------------\n";
  return os;
}

std::ostream& operator<<(std::ostream& os, const KrvPacket& p) { return p.Print(os, 1); }

// Fields are compared by value, a nested packet by its concatenation.
void KrvPacket::PrintDiff(const KrvPacket& a, const KrvPacket& b) {
  krv_Print("----------print the difference fields----------");
  uint32_t na = a.GetFieldCount();
  uint32_t nb = b.GetFieldCount();
  uint32_t common = na < nb ? na : nb;
  // Fields are paired by position, physical or not. For a differing pair, a's value is printed in
  // the header block and b's value on the line after it.
  for (uint32_t i = 0; i < common; ++i) {
    const KrvField& fa = a.GetField(i);
    const KrvField& fb = b.GetField(i);
    if (fa.GetValue() == fb.GetValue()) continue;
    krv_Print("");
    krv_Print("");
    print_Field_Diff(i, fa);
    krv_Print(hex_Text(fb.GetValue()));
  }
  if (na == nb) return;
  const KrvPacket& longer = na > nb ? a : b;
  krv_Print("");
  krv_Print("the following field exists only in one packet");
  // The extra fields are printed one by one, under the same header form as a difference.
  for (uint32_t i = common; i < longer.GetFieldCount(); ++i) print_Field_Diff(i, longer.GetField(i));
}
