/*
 * Maps each object kind to its acc type and acc size. The constructor starts both the assigned and
 * the forced value at the given width with every bit x, and sets msb to width minus one with lsb
 * at 0.
 */
#include "SimObject.h"

#include <algorithm>

namespace krv_double {

// A width of 0 gives msb -1, while SimValue raises its own width to 1.
SimObject::SimObject(Kind k, const std::string& name, int width)
    : kind(k), fullName(name), msb(width - 1), value(width), forcedValue(width) {}

int SimObject::accType() const {
  switch (kind) {
    case Kind::Module:
      return accModule;
    case Kind::Net:
      return accNet;
    case Kind::Reg:
      return accReg;
    case Kind::Integer:
      return accIntegerVar;
    case Kind::Event:
      return accNamedEvent;
    case Kind::Param:
      return accParameter;
    case Kind::Memory:
      // A memory has no acc type here and reports accUnknown.
      return accUnknown;
  }
  return accUnknown;
}

int SimObject::size() const {
  switch (kind) {
    case Kind::Module:
      return 0;
    case Kind::Event:
      return 1;
    case Kind::Memory:
      // Relies on memory being set for a Memory object; the size is its word count.
      return memory->words();
    case Kind::Param:
      // A string parameter counts 8 bits per character, so "abc" gives 24. A real parameter gives
      // 64 and any other gives 32.
      if (paramType == accStringParam) return 8 * static_cast<int>(text.size());
      return paramType == accRealParam ? 64 : 32;
    default:
      return value.width();
  }
}

bool SimObject::watching(const VcEntry& e) const {
  // Matches on both routine and user data, so one routine added with two user data values is two
  // watchers.
  return std::find(watchers.begin(), watchers.end(), e) != watchers.end();
}

}  // namespace krv_double
