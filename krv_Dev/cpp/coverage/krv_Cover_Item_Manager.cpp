/*
 * Collects a KrvCoverCrossAuto's items, each a signal made by the manager or a caller's value
 * source, until start fixes their ranges. start then initialises the cross cover over those ranges
 * with loading on. After that, exp() reads the items' current values as the point to sample. Items
 * added after start are refused.
 */
#include "krv_Cover_Item_Manager.h"

#include "KrvCoverCrossAuto.h"
#include "KrvErrorBlock.h"

void krv_Cover_Item_Manager::error(const std::string& message) {
  // Every report carries the cover's name; the name is empty before start.
  krv_Report(KrvMsg::cover_Item, {"the error is " + message, "cover name is " + cover_Name, "Stop simulation"});
}

// The cover's items are fixed by start: a later item would never be sampled.
bool krv_Cover_Item_Manager::refuse_After_Start() {
  if (started) error("Adding Item after start is  Forbidden");
  return started;
}

void krv_Cover_Item_Manager::add_Item(const std::string& signal, const std::string& item) {
  if (refuse_After_Start()) return;
  krv_Cover_Item it;
  it.name = item;
  it.is_Signal = true;
  // The signal lives in the deque, which keeps its address as later items are added, so the stored
  // pointer stays valid.
  it.signal = &signals.emplace_back(signal);
  items.pushBack(it);
}

void krv_Cover_Item_Manager::add_Item(KrvCoverSource* source, const std::string& item) {
  if (refuse_After_Start()) return;
  // A null source is refused here, so exp() never has to test for it.
  if (!source) {
    error("the value source of item " + item + " is null");
    return;
  }
  krv_Cover_Item it;
  it.name = item;
  it.source = source;
  items.pushBack(it);
}

void krv_Cover_Item_Manager::start(KrvCoverCrossAuto& handle, const std::string& name,
                                   const KrvEvent& sample_Event) {
  if (started) {
    error("the cover is started already");
    return;
  }
  cover_Name = name;
  sample = sample_Event;
  values.clear();
  item_Ranges.clear();
  for (int i = 0; i < items.getSize(); ++i) {
    krv_Cover_Item& it = items[i];
    values.pushBack(0);
    // A signal's range comes from its width. A width of 4 gives 0:15, a width of 0 gives 0:0, and
    // a width of 32 or more gives the whole 32-bit span.
    if (it.is_Signal) {
      // A signal of 32 bits or more spans every 32-bit value, more bins than a cover counts.
      const uint32_t width = it.signal->GetSize();
      it.range = KrvRange{0, width >= 32 ? 0xFFFFFFFFu : (1u << width) - 1};
    } else {
      it.range = it.source->range;
    }
    item_Ranges.pushBack(it.range);
  }
  // The base init is called directly, with load set to true, so saved counts are read back.
  handle.KrvCoverCross::init(name, sample, item_Ranges, true);
  // Set whatever init reported, so items are locked from here on.
  started = true;
}

KrvFastList<uint32_t>& krv_Cover_Item_Manager::exp() {
  // values is sized only at start, so before start the loop does nothing and an empty point is
  // returned.
  for (int i = 0; i < values.getSize() && i < items.getSize(); ++i) {
    krv_Cover_Item& it = items[i];
    values[i] = it.is_Signal ? it.signal->GetUint() : it.source->get_Value();
  }
  return values;
}
