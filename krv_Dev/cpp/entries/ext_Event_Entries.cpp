#include "ext_Event_Entries.h"

#include "KrvSig.h"
#include "KrvSigImpl.h"
#include "KrvSigArr.h"
#include "KrvUtil.h"
#include "ext_Value_Entries.h"
#include "krv_Cover.h"

namespace {

// A name that the design holds a value object of. A signal record alone does
// not tell: handles of names that the design lacks leave unbound records.
bool in_Design(const std::string& name) {
  return KrvSig::IsExist(name) && KrvSigImpl::Find_Or_Create(name)->is_Bound();
}

}  // namespace

void ext_Event::on_Entry_Setup() {
  set_Entry_Param("KRV_EVENT:", ext_String, ext_String, ext_Numeral);
  add_Usage("KRV_EVENT        key        sig       trigger");
  add_Usage("\t              trigger = {at_Posedge,at_Negedge,at_Change,at_Value,at_Not_Value}");
}

void ext_Event::on_Entry_Read() {
  entry_Name = field(0).get_String();
  const std::string key = field(1).get_String();
  KrvSig* sig = ext_Sig_Entry.Get(key);  // a miss is reported by the "SIG:" registry
  if (!sig) return;
  const int32_t trigger = field(2).get_Int();
  // Any other number would give a trigger that no wait list serves.
  if (trigger < 0 || trigger > max_Trigger) {
    error("trigger " + field(2).get_Raw() + " is " + int_To_Str(trigger) + ", it should be from 0 to " +
          int_To_Str(max_Trigger) + " (at_Posedge to at_Not_Value)");
    return;
  }
  // A signal that the design lacks has no value to watch: the trigger would never fire.
  if (!in_Design(sig->GetName())) {
    error("sig " + sig->GetName() + " of entry " + key + " isn't in the design, " + entry_Name +
          " gets no trigger");
    return;
  }
  KrvEvent event;
  event.set_Edge(*sig, static_cast<uint32_t>(trigger));
  Add(entry_Name, event);
}

void ext_Coverage::on_Entry_Setup() {
  set_Entry_Param("KRV_COVERAGE:", ext_String, ext_String, ext_String);
  add_Usage("KRV_COVERAGE\t key        SIG_NAME   KRV_EVENT_NAME");
  add_Usage("SIG_NAME\tcould be key of: STR_LIST:||SIG_ARR:||SIG:||STR: ");
}

bool ext_Coverage::find_Items(Items& items) {
  const std::string key = field(1).get_String();
  if (ext_Str_List_Entry.Is_Exist(key)) {
    for (const std::string& s : *ext_Str_List_Entry.Get(key)) items.emplace_back(s, get_File_Base(s));
  } else if (ext_Sig_Arr_Entry.Is_Exist(key)) {
    KrvSigArr& arr = *ext_Sig_Arr_Entry.Get(key);
    for (int32_t i = 0; i < arr.getSize(); ++i) {
      const std::string name = arr[static_cast<uint32_t>(i)].GetName();
      items.emplace_back(name, get_File_Base(name));
    }
  } else if (ext_Sig_Entry.Is_Exist(key)) {
    items.emplace_back(ext_Sig_Entry.Get(key)->GetName(), "");
  } else if (ext_Str_Entry.Is_Exist(key)) {
    const std::string s = ext_Str_Entry.Get(key);
    items.emplace_back(s, get_File_Base(s));
  } else if (ext_Str_Entry.Is_Exist(field(1).get_Token())) {
    // The field was a "STR:" name and the reader put its text in place:
    // that text is the signal.
    items.emplace_back(key, get_File_Base(key));
  } else {
    error("entry " + key + " for ext_Coverage isn't exists");
    return false;
  }
  return true;
}

bool ext_Coverage::check_Signals(const Items& items, const std::string& key) {
  bool all = true;
  for (const auto& item : items) {
    if (in_Design(item.first)) continue;
    error("signal " + item.first + " of " + key + " isn't in the design, cover " + entry_Name + " isn't made");
    all = false;
  }
  return all;
}

void ext_Coverage::on_Entry_Read() {
  entry_Name = field(0).get_String();
  const KrvEvent trigger = ext_Event_Entry.Get(field(2).get_String());
  // Stored triggers always have a source: none means the key was missing (reported).
  if (!trigger.get_Cb()) return;
  Items items;
  if (!find_Items(items) || !check_Signals(items, field(1).get_Token())) return;
  auto* cover = new KrvCoverCrossAuto;
  for (const auto& item : items) cover->add_Item(item.first, item.second);
  cover->start(entry_Name, trigger, true);
  // The cover reported why it could not start (its name in use, too many
  // bins, no items): the line leaves the registry as it was.
  if (!cover->get_Impl()->is_Initialised()) {
    delete cover;
    return;
  }
  Add(entry_Name, cover);
}
