// The items of a KrvCoverCrossAuto: named signals or value sources, each
// with its range, and their current values as the cover's point.
#ifndef KRV_COVER_ITEM_MANAGER_H
#define KRV_COVER_ITEM_MANAGER_H

#include <cstdint>
#include <deque>
#include <string>

#include "KrvEvent.h"
#include "KrvFastList.h"
#include "KrvRange.h"
#include "KrvSig.h"

class KrvCoverCrossAuto;
class KrvCoverSource;

struct krv_Cover_Item {
  std::string name;
  bool is_Signal = false;
  KrvRange range;
  KrvSig* signal = nullptr;          // made for the item, kept by the manager
  KrvCoverSource* source = nullptr;  // the caller's
};

class krv_Cover_Item_Manager {
 public:
  krv_Cover_Item_Manager() = default;
  krv_Cover_Item_Manager(const krv_Cover_Item_Manager&) = delete;
  krv_Cover_Item_Manager& operator=(const krv_Cover_Item_Manager&) = delete;

  void add_Item(const std::string& signal, const std::string& item);
  void add_Item(KrvCoverSource* source, const std::string& item);
  // Every handle that shares the items shares the cover too: any one of them starts it.
  void start(KrvCoverCrossAuto& handle, const std::string& name, const KrvEvent& sample);
  KrvFastList<uint32_t>& exp();

  bool is_Started() const { return started; }
  const std::string& get_Name() const { return cover_Name; }
  uint32_t get_Items() const { return static_cast<uint32_t>(items.getSize()); }
  const krv_Cover_Item& get_Item(uint32_t i) const { return items[i]; }

  // The error block of the cover's handle; it takes the stop path.
  void error(const std::string& message);

 private:
  bool refuse_After_Start();

  KrvFastList<krv_Cover_Item> items;
  std::deque<KrvSig> signals;  // a deque keeps their addresses
  KrvFastList<KrvRange> item_Ranges;
  KrvFastList<uint32_t> values;
  KrvEvent sample;
  bool started = false;
  std::string cover_Name;
};

#endif
