/*
 * Generators over a list of ranges: one draws inside them, one outside them, and one walks them in
 * order. Every set_Ranges first clears a single shared list in krv_Stim() and refills it, from
 * text or from pairs. build then reads that list into the generator's own entries: it clips them
 * to the width and, for the two drawing kinds, merges them and, outside-list only, complements
 * them. Cumulative sizes are then summed. gen draws uniformly over the union or walks it value by
 * value.
 */
#include "KrvGenRangeList.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "KrvConfig.h"
#include "KrvErrorBlock.h"
#include "KrvRandom.h"
#include "KrvStimGlobals.h"
#include "KrvUtil.h"

namespace {

// Above this many entries a draw picks a range first, then a value in it.
constexpr size_t few_Entries = 21;

// Holds the built entries and the walk state for all three list kinds.
class KrvGenRangeListImpl : public KrvGenImpl {
 public:
  explicit KrvGenRangeListImpl(uint32_t list_Kind) : kind(list_Kind) {}
  uint32_t gen() override;
  void reset() override {}

  // Rebuilds the entries from the shared list.
  void build(uint32_t width);
  void set_Up(bool ascending);

  const uint32_t kind;  // type 3, 4 or 5
  // Each entry holds its inclusive bounds, its size and the running total of sizes up to and
  // including it.
  std::vector<KrvGenRangeEntry> entries;
  std::string text;
  // The walk position: current is the entry index and offset is how many values of that entry have
  // been given.
  uint32_t current = 0;
  uint32_t offset = 0;
  bool up = true;

 private:
  void clip();
  void merge();
  void complement();
  void sum_Sizes();
  uint32_t draw_Union();
  uint32_t walk();
};

KrvGenRangeEntry make_Entry(uint32_t low, uint32_t high) {
  KrvGenRangeEntry e;
  e.low = low;
  e.high = high;
  e.size = uint64_t{high} - low + 1;
  return e;
}

void KrvGenRangeListImpl::build(uint32_t width) {
  // The full bounds make min 0 and max the width's top. count is then replaced by the sum of the
  // entry sizes.
  init(kind, width, 0, 0xFFFFFFFFu);
  clip();
  // The walk keeps the ranges in their given order, unmerged, so values in overlapping ranges come
  // up once for each range.
  if (type == krv_Gen_In_Range_Order_Type) {
    sum_Sizes();
    return;
  }
  merge();
  if (type == krv_Gen_Not_In_Range_List) complement();
  sum_Sizes();
  // For the walking kind an empty list is reported only when gen runs.
  if (count == 0) report_Error("There is no range to gen ");
}

void KrvGenRangeListImpl::clip() {
  uint32_t top = krv_Gen_Top(size);
  KrvFastList<KrvRange>& list = krv_Gen_Range_List();
  entries.clear();
  for (int i = 0; i < list.getSize(); ++i) {
    uint32_t low = std::min(list[i].from, list[i].to);
    uint32_t high = std::max(list[i].from, list[i].to);
    // A range lying wholly above the width's top is dropped with a warning. A range that straddles
    // the top keeps only its part up to the top.
    if (low > top) {
      krv_Report(KrvMsg::gen_Range_Beyond, {"Warning ***: Range bounds are beyond the maximum value that " +
                                            std::to_string(size) + " bits can hold"});
      krv_Print("range is " + std::to_string(low) + ":" + std::to_string(high));
      continue;
    }
    entries.push_back(make_Entry(low, std::min(high, top)));
  }
}

// Overlapping and touching ranges become one.
void KrvGenRangeListImpl::merge() {
  std::stable_sort(entries.begin(), entries.end(),
                   [](const KrvGenRangeEntry& a, const KrvGenRangeEntry& b) { return a.low < b.low; });
  std::vector<KrvGenRangeEntry> merged;
  for (const KrvGenRangeEntry& e : entries) {
    // Touching ranges join, so [1,3] and [4,6] become [1,6]. The +1 is taken in 64 bits so that a
    // high of 0xFFFFFFFF does not wrap.
    if (!merged.empty() && e.low <= uint64_t{merged.back().high} + 1) {
      KrvGenRangeEntry& last = merged.back();
      last = make_Entry(last.low, std::max(last.high, e.high));
    } else {
      merged.push_back(e);
    }
  }
  entries.swap(merged);
}

// The gaps of the (sorted, merged) entries within the width.
void KrvGenRangeListImpl::complement() {
  uint32_t top = krv_Gen_Top(size);
  std::vector<KrvGenRangeEntry> gaps;
  uint64_t next = 0;  // lowest value not yet covered
  for (const KrvGenRangeEntry& e : entries) {
    // For entries [2,4] and [7,9], the gaps are [0,1] and [5,6], then [10, top] when 10 is at most
    // the top.
    if (e.low > next) gaps.push_back(make_Entry(static_cast<uint32_t>(next), e.low - 1));
    next = uint64_t{e.high} + 1;
  }
  // When the last entry ends at 0xFFFFFFFF, next is 2^32 and no tail gap is added.
  if (next <= top) gaps.push_back(make_Entry(static_cast<uint32_t>(next), top));
  entries.swap(gaps);
}

void KrvGenRangeListImpl::sum_Sizes() {
  uint64_t sum = 0;
  for (KrvGenRangeEntry& e : entries) {
    sum += e.size;
    e.cumulative = sum;
  }
  // For sizes 2 and 2, the cumulative totals are 2 and 4, and count becomes 4.
  count = sum;
}

void KrvGenRangeListImpl::set_Up(bool ascending) {
  up = ascending;
  offset = 0;
  // Going down, the walk starts from the last entry.
  current = up || entries.empty() ? 0 : static_cast<uint32_t>(entries.size() - 1);
}

uint32_t KrvGenRangeListImpl::gen() {
  if (entries.empty()) {
    report_Error("There is no range to gen ");
    return 0;
  }
  return type == krv_Gen_In_Range_Order_Type ? walk() : draw_Union();
}

// A draw modulo n, a raw word for all 2^32 values.
uint32_t draw_Below(uint64_t n) {
  uint32_t word = krv_Random().next_Word();
  // An n at or above full_Count means every 32-bit value is allowed, so the raw word is returned.
  return n >= KrvGenImpl::full_Count ? word : static_cast<uint32_t>(word % n);
}

uint32_t KrvGenRangeListImpl::draw_Union() {
  if (entries.size() < few_Entries) {
    uint64_t v = draw_Below(count);
    for (const KrvGenRangeEntry& e : entries) {
      // For entries [0,1] and [5,6] with cumulative 2 and 4: v = 3 lands in the second entry as 6
      // - 1 + 1 = 6, and v = 0 gives 1 - 2 + 1 = 0.
      if (e.cumulative > v) return static_cast<uint32_t>(e.high - (e.cumulative - v) + 1);
    }
  }
  // With many entries, each entry is equally likely whatever its size, and then a value inside it
  // is uniform.
  const KrvGenRangeEntry& e = entries[draw_Below(entries.size())];
  return e.low + draw_Below(e.size);
}

uint32_t KrvGenRangeListImpl::walk() {
  // Guards the index: a position past the end restarts the walk for its direction.
  if (current >= entries.size()) set_Up(up);
  const KrvGenRangeEntry& e = entries[current];
  uint32_t value = up ? e.low + offset : e.high - offset;
  ++offset;
  // Reaching the entry's end bound moves to the next entry, wrapping. Entries [1,2] and [5,5] give
  // 1, 2, 5, 1 going up and 5, 2, 1, 5 going down.
  if (value == (up ? e.high : e.low)) {
    offset = 0;
    uint32_t last = static_cast<uint32_t>(entries.size() - 1);
    if (up)
      current = current == last ? 0 : current + 1;
    else
      current = current == 0 ? last : current - 1;
  }
  return value;
}

// One text item: "a" or "a b" after '-' became a blank.
void add_Text_Item(const KrvGenRangeListImpl& gen, const std::string& raw, const std::string& text) {
  std::string item = replace_Char(raw, '-', ' ');
  std::vector<std::string> numbers = split_Str(item, ' ');
  // An item with three or more numbers is reported, and then only its first number is kept, as a
  // single value. An empty item is skipped.
  if (numbers.empty() || numbers.size() > 2) {
    gen.report_Error("pair " + item + " isn't valid. range must be 1 number or 2 only . str init is: " + text);
    if (numbers.empty()) return;
    numbers.resize(1);
  }
  uint32_t value[2] = {0, 0};
  for (size_t k = 0; k < numbers.size(); ++k) {
    // One non-numeric number drops the whole item.
    if (get_Str_Format(numbers[k]) == format_String) {
      gen.report_Error("string " + numbers[k] + " isn't any digit foramt");
      return;
    }
    value[k] = static_cast<uint32_t>(str_To_Int(numbers[k]));
  }
  KrvRange range;
  range.from = value[0];
  range.to = numbers.size() == 2 ? value[1] : value[0];
  krv_Gen_Range_List().pushBack(range);
}

}  // namespace

// There is one list for all range-list generators, and each set_Ranges overwrites it.
KrvFastList<KrvRange>& krv_Gen_Range_List() { return krv_Stim().range_List; }

KrvGenRangeListBase::KrvGenRangeListBase(uint32_t type) : KrvGen(std::make_shared<KrvGenRangeListImpl>(type)) {}

namespace {

// The walk keeps its direction over a new set-up.
void build_From_Shared(KrvGenRangeListImpl& g, uint32_t size) {
  // set_Up also returns the walk to the first value for the kept direction.
  g.build(size);
  g.set_Up(g.up);
}

}  // namespace

void KrvGenRangeListBase::set_Ranges(uint32_t size, const std::string& text) {
  KrvGenRangeListImpl& g = impl_As<KrvGenRangeListImpl>();
  g.text = text;
  krv_Gen_Range_List().clear();
  std::vector<std::string> items = split_Str(text, ',');
  for (const std::string& item : items) add_Text_Item(g, item, text);
  build_From_Shared(g, size);
}

void KrvGenRangeListBase::set_Ranges(uint32_t size, const KrvRange* pairs, uint32_t n) {
  KrvFastList<KrvRange>& list = krv_Gen_Range_List();
  list.clear();
  // A null pointer leaves the shared list empty whatever n is.
  for (uint32_t i = 0; pairs && i < n; ++i) list.pushBack(pairs[i]);
  build_From_Shared(impl_As<KrvGenRangeListImpl>(), size);
}

void KrvGenRangeListBase::set_Ranges(uint32_t size, const KrvFastList<KrvRange>& ranges) {
  // Copied first: the input may be the shared list itself.
  std::vector<KrvRange> copy;
  for (int i = 0; i < ranges.getSize(); ++i) copy.push_back(ranges[i]);
  set_Ranges(size, copy);
}

void KrvGenRangeListBase::set_Ranges(uint32_t size, const std::vector<KrvRange>& ranges) {
  set_Ranges(size, ranges.data(), static_cast<uint32_t>(ranges.size()));
}

// Appends the built entries to the shared list without clearing it first. The returned list
// therefore also holds whatever the shared list already had, such as the ranges last loaded by any
// set_Ranges.
KrvFastList<KrvRange>& KrvGenRangeListBase::get_Ranges() const {
  KrvFastList<KrvRange>& list = krv_Gen_Range_List();
  for (const KrvGenRangeEntry& e : impl_As<KrvGenRangeListImpl>().entries) {
    KrvRange range;
    range.from = e.low;
    range.to = e.high;
    list.pushBack(range);
  }
  return list;
}

// Each constructor with arguments builds at once through the matching set_Ranges.
KrvGenInRangeList::KrvGenInRangeList() : KrvGenRangeListBase(krv_Gen_In_Range_List) {}
KrvGenInRangeList::KrvGenInRangeList(uint32_t size, const std::string& text) : KrvGenInRangeList() {
  set_Ranges(size, text);
}
KrvGenInRangeList::KrvGenInRangeList(uint32_t size, const KrvRange* pairs, uint32_t n) : KrvGenInRangeList() {
  set_Ranges(size, pairs, n);
}
KrvGenInRangeList::KrvGenInRangeList(uint32_t size, const KrvFastList<KrvRange>& ranges) : KrvGenInRangeList() {
  set_Ranges(size, ranges);
}
KrvGenInRangeList::KrvGenInRangeList(uint32_t size, const std::vector<KrvRange>& ranges) : KrvGenInRangeList() {
  set_Ranges(size, ranges);
}

KrvGenNotInRangeList::KrvGenNotInRangeList() : KrvGenRangeListBase(krv_Gen_Not_In_Range_List) {}
KrvGenNotInRangeList::KrvGenNotInRangeList(uint32_t size, const std::string& text) : KrvGenNotInRangeList() {
  set_Ranges(size, text);
}
KrvGenNotInRangeList::KrvGenNotInRangeList(uint32_t size, const KrvRange* pairs, uint32_t n)
    : KrvGenNotInRangeList() {
  set_Ranges(size, pairs, n);
}
KrvGenNotInRangeList::KrvGenNotInRangeList(uint32_t size, const KrvFastList<KrvRange>& ranges)
    : KrvGenNotInRangeList() {
  set_Ranges(size, ranges);
}
KrvGenNotInRangeList::KrvGenNotInRangeList(uint32_t size, const std::vector<KrvRange>& ranges)
    : KrvGenNotInRangeList() {
  set_Ranges(size, ranges);
}

krv_Gen_In_Range_Order::krv_Gen_In_Range_Order() : KrvGenRangeListBase(krv_Gen_In_Range_Order_Type) {}
krv_Gen_In_Range_Order::krv_Gen_In_Range_Order(uint32_t size, const std::string& text, bool up)
    : krv_Gen_In_Range_Order() {
  set_Ranges(size, text, up);
}
krv_Gen_In_Range_Order::krv_Gen_In_Range_Order(uint32_t size, const KrvRange* pairs, uint32_t n, bool up)
    : krv_Gen_In_Range_Order() {
  set_Ranges(size, pairs, n, up);
}
krv_Gen_In_Range_Order::krv_Gen_In_Range_Order(uint32_t size, const KrvFastList<KrvRange>& ranges, bool up)
    : krv_Gen_In_Range_Order() {
  set_Ranges(size, ranges, up);
}
krv_Gen_In_Range_Order::krv_Gen_In_Range_Order(uint32_t size, const std::vector<KrvRange>& ranges, bool up)
    : krv_Gen_In_Range_Order() {
  set_Ranges(size, ranges, up);
}

void krv_Gen_In_Range_Order::set_Ranges(uint32_t size, const std::string& text, bool up) {
  // The base set_Ranges sets up with the old direction, and set_Up then applies the new one from
  // the walk's start.
  set_Ranges(size, text);
  set_Up(up);
}
void krv_Gen_In_Range_Order::set_Ranges(uint32_t size, const KrvRange* pairs, uint32_t n, bool up) {
  set_Ranges(size, pairs, n);
  set_Up(up);
}
void krv_Gen_In_Range_Order::set_Ranges(uint32_t size, const KrvFastList<KrvRange>& ranges, bool up) {
  set_Ranges(size, ranges);
  set_Up(up);
}
void krv_Gen_In_Range_Order::set_Ranges(uint32_t size, const std::vector<KrvRange>& ranges, bool up) {
  set_Ranges(size, ranges);
  set_Up(up);
}

void krv_Gen_In_Range_Order::set_Up(bool up) { impl_As<KrvGenRangeListImpl>().set_Up(up); }

// Restarts the walk from its first value and keeps the current direction.
void krv_Gen_In_Range_Order::reset() {
  KrvGenRangeListImpl& g = impl_As<KrvGenRangeListImpl>();
  g.set_Up(g.up);
}
