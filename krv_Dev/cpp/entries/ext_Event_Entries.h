// The event and coverage keywords of the entry file: "KRV_EVENT:" names a
// trigger on a "SIG:" signal, "KRV_COVERAGE:" builds an automatic cross
// cover over named signals, sampled on such a trigger.
#ifndef EXT_EVENT_ENTRIES_H
#define EXT_EVENT_ENTRIES_H

#include <string>
#include <utility>
#include <vector>

#include "KrvCoverCrossAuto.h"
#include "KrvEvent.h"
#include "ext_Typed_Entry.h"

// The trigger number is its edge code: at_Posedge 0, at_Negedge 1,
// at_Change 2, at_Value 3, at_Not_Value 4 (3 and 4 have no list of their
// own and wait on any change).
class ext_Event : public ext_Typed_Entry<KrvEvent> {
 public:
  static constexpr int32_t max_Trigger = 4;

  void on_Entry_Setup() override;
  void on_Entry_Read() override;
};

// The cover is named after the entry and lives to the end of the run; a
// line that cannot build a sampling cover stores nothing.
class ext_Coverage : public ext_Typed_Entry<KrvCoverCrossAuto*> {
 public:
  void on_Entry_Setup() override;
  void on_Entry_Read() override;

 private:
  using Items = std::vector<std::pair<std::string, std::string>>;  // signal name, item name
  // The items that the SIG_NAME field names; false after a report.
  bool find_Items(Items& items);
  // Every item's signal is in the design; each missing one is reported.
  bool check_Signals(const Items& items, const std::string& key);
};

// The keyword objects, created at load in keyword order.
extern ext_Event ext_Event_Entry;
extern ext_Coverage ext_Coverage_Entry;

#endif
