#include "KrvCoverCrossAuto.h"

#include "krv_Cover.h"
#include "krv_Cover_Item_Manager.h"

KrvCoverCrossAuto::KrvCoverCrossAuto() : items(std::make_shared<krv_Cover_Item_Manager>()) {}
KrvCoverCrossAuto::~KrvCoverCrossAuto() = default;

KrvFastList<uint32_t>& KrvCoverCrossAuto::exp() { return items->exp(); }
void KrvCoverCrossAuto::add_Item(const std::string& signal, const std::string& item) {
  items->add_Item(signal, item);
}
void KrvCoverCrossAuto::add_Item(KrvCoverSource* source, const std::string& item) {
  items->add_Item(source, item);
}
// The counts always continue from the database, whatever load says.
void KrvCoverCrossAuto::start(const std::string& name, const KrvEvent& sample, bool /*load*/) {
  items->start(*this, name, sample);
}

bool KrvCoverCrossAuto::assign_From(KrvCoverCrossAuto& other) {
  // A started handle has a cover of its own, sampling and in the database:
  // dropping it silently would lose what it counts.
  if (items->is_Started() || get_Impl()->is_Initialised()) {
    items->error("the cover is started already, it can't become a handle of cover " + other.items->get_Name());
    return false;
  }
  share_Cover(other);
  items = other.items;
  return true;
}
bool KrvCoverCrossAuto::is_Started() const { return items->is_Started(); }
uint32_t KrvCoverCrossAuto::get_Items() const { return items->get_Items(); }
std::string KrvCoverCrossAuto::get_Item_Name(uint32_t item) const {
  return item < items->get_Items() ? items->get_Item(item).name : "";
}
