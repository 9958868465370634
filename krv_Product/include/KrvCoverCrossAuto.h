// A cross cover that builds its items itself, from named signals or from
// value sources, and samples their current values.
#ifndef KRV_COVER_CROSS_AUTO_H
#define KRV_COVER_CROSS_AUTO_H

#include <cstdint>
#include <memory>
#include <string>

#include "KrvCoverCross.h"
#include "KrvRange.h"

class krv_Cover_Item_Manager;

// A value source of an item: its current value and the range it takes.
class KrvCoverSource {
 public:
  KrvCoverSource() = default;
  KrvCoverSource(uint32_t from, uint32_t to) : range{from, to} {}
  virtual uint32_t get_Value() = 0;

  KrvRange range;

 protected:
  ~KrvCoverSource() = default;
};

class KrvCoverCrossAuto : public KrvCoverCross {
 public:
  KrvCoverCrossAuto();
  ~KrvCoverCrossAuto() override;

  // The items' current values.
  KrvFastList<uint32_t>& exp() override;

  // An item over the signal of that name: range 0 .. 2^width - 1.
  void add_Item(const std::string& signal, const std::string& item);
  // An item over a source the caller owns.
  void add_Item(KrvCoverSource* source, const std::string& item);
  // Makes the cover; it always continues the counts of the database.
  void start(const std::string& name, const KrvEvent& sample, bool load = true);

  // This handle becomes a second handle of other's cover, as the out form
  // of GetCoverage makes it: the same items and counts, and the cover
  // samples while either handle exists. A handle that is started already is
  // refused with an error: false.
  bool assign_From(KrvCoverCrossAuto& other);

  bool is_Started() const;
  uint32_t get_Items() const;
  std::string get_Item_Name(uint32_t item) const;

 private:
  std::shared_ptr<krv_Cover_Item_Manager> items;  // shared with the handles of the same cover
};

#endif
