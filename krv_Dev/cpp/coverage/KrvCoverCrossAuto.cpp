#include "KrvCoverCrossAuto.h"

#include "krv_Cover_Item_Manager.h"

KrvCoverCrossAuto::KrvCoverCrossAuto() : items(new krv_Cover_Item_Manager(this)) {}
KrvCoverCrossAuto::~KrvCoverCrossAuto() { delete items; }

KrvFastList<uint32_t>& KrvCoverCrossAuto::exp() { return items->exp(); }
void KrvCoverCrossAuto::add_Item(const std::string& signal, const std::string& item) { items->add_Item(signal, item); }
void KrvCoverCrossAuto::add_Item(KrvCoverSource* source, const std::string& item) { items->add_Item(source, item); }
// The counts always continue from the database, whatever load says.
void KrvCoverCrossAuto::start(const std::string& name, const KrvEvent& sample, bool /*load*/) {
  items->start(name, sample);
}
bool KrvCoverCrossAuto::is_Started() const { return items->is_Started(); }
uint32_t KrvCoverCrossAuto::get_Items() const { return items->get_Items(); }
std::string KrvCoverCrossAuto::get_Item_Name(uint32_t item) const {
  return item < items->get_Items() ? items->get_Item(item).name : "";
}
