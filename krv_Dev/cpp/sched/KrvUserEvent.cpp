#include "KrvSig.h"
#include "krv_Cb.h"

namespace {
// The source of a user event: asks the event for its value.
class krv_User_Event_Cb : public krv_User_Cb, private krv_Value_Source {
 public:
  explicit krv_User_Event_Cb(KrvUserEvent* e) : krv_User_Cb(this), event(e) {}

 private:
  uint32_t get_Source_Value() override { return event->value(); }

  KrvUserEvent* event;
};

// The source outlives the handle, since waits may still stand in its lists;
// the registry keeps it for the run.
krv_User_Cb* new_Source(KrvUserEvent* event) {
  auto* source = new krv_User_Event_Cb(event);
  krv_Keep_Source(source);
  return source;
}
}  // namespace

KrvUserEvent::KrvUserEvent() : source(new_Source(this)) {}

KrvUserEvent::KrvUserEvent(const std::string& signal_Name) : KrvUserEvent() { set_Sensitivity(signal_Name); }

KrvUserEvent::KrvUserEvent(const std::vector<std::string>& signal_Names) : KrvUserEvent() {
  set_Sensitivity(signal_Names);
}

krv_Cb* KrvUserEvent::GetCb() { return source; }

void KrvUserEvent::set_Sensitivity(const std::string& signal_Name) { source->set_Sensitivity(signal_Name); }

void KrvUserEvent::set_Sensitivity(const std::vector<std::string>& signal_Names) {
  source->set_Sensitivity(signal_Names);
}

void KrvUserEvent::set_Name(const std::string& n) { source->set_Name(n); }

std::string KrvUserEvent::get_Name() const { return source->get_User_Name(); }

void KrvUserEvent::trigger() { source->queue(); }

void KrvUserEvent::check_At_Every_Delay(uint32_t delay) { source->check_At_Every_Delay(delay); }
