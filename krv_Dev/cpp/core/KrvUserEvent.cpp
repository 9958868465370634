#include "KrvSig.h"
#include "krv_Cb.h"

namespace {
// Asks the user's event for its value on behalf of its source.
class krv_User_Event_Value : public krv_Value_Source {
 public:
  explicit krv_User_Event_Value(KrvUserEvent* e) : event(e) {}
  uint32_t get_Source_Value() override { return event->value(); }

 private:
  KrvUserEvent* event;
};
}  // namespace

// The source outlives the handle: waits may still stand in its lists.
KrvUserEvent::KrvUserEvent() : source(new krv_User_Cb(new krv_User_Event_Value(this))) {}

KrvUserEvent::KrvUserEvent(const std::string& signal_Name) : KrvUserEvent() { set_Sensitivity(signal_Name); }

KrvUserEvent::KrvUserEvent(const std::vector<std::string>& signal_Names) : KrvUserEvent() {
  set_Sensitivity(signal_Names);
}

krv_Cb* KrvUserEvent::GetCb() { return source; }

void KrvUserEvent::set_Sensitivity(const std::string& signal_Name) { source->set_Sensitivity({signal_Name}); }

void KrvUserEvent::set_Sensitivity(const std::vector<std::string>& signal_Names) {
  source->set_Sensitivity(signal_Names);
}

void KrvUserEvent::set_Name(const std::string& n) { source->set_Name(n); }

std::string KrvUserEvent::get_Name() const { return source->get_User_Name(); }

void KrvUserEvent::trigger() { source->queue(); }

void KrvUserEvent::check_At_Every_Delay(uint32_t delay) { source->check_At_Every_Delay(delay); }
