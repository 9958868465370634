// Generators over a list of ranges: uniform in the union, uniform outside
// it, and an ordered walk through the ranges. Every set-up passes its ranges
// through one shared list (krv_Gen_Range_List), which afterwards still holds
// that set-up's input.
#ifndef KRV_GEN_RANGE_LIST_H
#define KRV_GEN_RANGE_LIST_H

#include <cstdint>
#include <string>
#include <vector>

#include "KrvFastList.h"
#include "KrvGen.h"
#include "KrvRange.h"

// The shared range list, held by the stimulus state; a reset between the
// simulations of a test suite empties it.
KrvFastList<KrvRange>& krv_Gen_Range_List();

// One range of a generator: size and cumulative size count values (up to 2^32).
struct KrvGenRangeEntry {
  uint32_t low = 0;
  uint32_t high = 0;
  uint64_t size = 1;
  uint64_t cumulative = 0;
};

// Set-ups shared by the three range-list handles.
class KrvGenRangeListBase : public KrvGen {
 public:
  // Text: items split at ',', each "a" or "a-b" (decimal, 0x hexadecimal,
  // Verilog binary or floating numbers).
  void set_Ranges(uint32_t size, const std::string& text);
  void set_Ranges(uint32_t size, const KrvRange* pairs, uint32_t n);
  void set_Ranges(uint32_t size, const KrvFastList<KrvRange>& ranges);
  void set_Ranges(uint32_t size, const std::vector<KrvRange>& ranges);
  // Appends this generator's entries to the shared list (not emptied first).
  KrvFastList<KrvRange>& get_Ranges() const;
  uint32_t gen() override { return impl->gen(); }

 protected:
  explicit KrvGenRangeListBase(uint32_t type);
};

class KrvGenInRangeList : public KrvGenRangeListBase {
 public:
  KrvGenInRangeList();
  KrvGenInRangeList(uint32_t size, const std::string& text);
  KrvGenInRangeList(uint32_t size, const KrvRange* pairs, uint32_t n);
  KrvGenInRangeList(uint32_t size, const KrvFastList<KrvRange>& ranges);
  KrvGenInRangeList(uint32_t size, const std::vector<KrvRange>& ranges);
};

// Every value of the width outside the given ranges.
class KrvGenNotInRangeList : public KrvGenRangeListBase {
 public:
  KrvGenNotInRangeList();
  KrvGenNotInRangeList(uint32_t size, const std::string& text);
  KrvGenNotInRangeList(uint32_t size, const KrvRange* pairs, uint32_t n);
  KrvGenNotInRangeList(uint32_t size, const KrvFastList<KrvRange>& ranges);
  KrvGenNotInRangeList(uint32_t size, const std::vector<KrvRange>& ranges);
};

// Every value of every range, in the given range order (unmerged), up or
// down, forever.
class krv_Gen_In_Range_Order : public KrvGenRangeListBase {
 public:
  krv_Gen_In_Range_Order();
  krv_Gen_In_Range_Order(uint32_t size, const std::string& text, bool up);
  krv_Gen_In_Range_Order(uint32_t size, const KrvRange* pairs, uint32_t n, bool up);
  krv_Gen_In_Range_Order(uint32_t size, const KrvFastList<KrvRange>& ranges, bool up);
  krv_Gen_In_Range_Order(uint32_t size, const std::vector<KrvRange>& ranges, bool up);
  // The set-ups of every range list keep the direction; these also set it.
  using KrvGenRangeListBase::set_Ranges;
  void set_Ranges(uint32_t size, const std::string& text, bool up);
  void set_Ranges(uint32_t size, const KrvRange* pairs, uint32_t n, bool up);
  void set_Ranges(uint32_t size, const KrvFastList<KrvRange>& ranges, bool up);
  void set_Ranges(uint32_t size, const std::vector<KrvRange>& ranges, bool up);
  // Direction, and back to the first value of that direction.
  void set_Up(bool up);
  void reset() override;
};

#endif
