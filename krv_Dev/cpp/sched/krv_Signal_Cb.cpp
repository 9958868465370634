#include "krv_Signal_Cb.h"

#include <iostream>

#include "KrvConfig.h"
#include "KrvCoreGlobals.h"
#include "KrvErrorBlock.h"
#include "KrvRegistry.h"
#include "KrvSched.h"
#include "KrvSigImpl.h"
#include "KrvTimeStep.h"

krv_Signal_Cb::krv_Signal_Cb(const std::string& name, int index) : krv_Cb("krv_Signal_Cb"), sig(name, index) {
  KrvSigImpl* record = sig.GetImpl();
  named_Event = record && record->is_Named_Event();
  one_Bit = record && record->get_Width() == 1 && !named_Event;
  if (record) record->event_Source = this;
  // The first source of a name stays the one the name map gives.
  KrvRegistry* registry = krv_Core().registry;
  if (!registry || !registry->signal_Cbs.emplace(sig.GetName(), this).second) krv_Keep_Source(this);
}

krv_Signal_Cb* krv_Signal_Cb::Find_Or_Create(const std::string& name) {
  if (KrvRegistry* registry = krv_Core().registry) {
    auto found = registry->signal_Cbs.find(name);
    if (found != registry->signal_Cbs.end()) return found->second;
  }
  return new krv_Signal_Cb(name);
}

std::string krv_Signal_Cb::get_Name() { return sig.GetName(); }

uint32_t krv_Signal_Cb::read_Low_Word() {
  KrvSigImpl* record = sig.GetImpl();
  return record ? record->GetVal().GetUint(0) : 0;
}

bool krv_Signal_Cb::can_Edge_Wait() {
  if (!named_Event) return true;
  krv_Report(KrvMsg::edge_Wait_On_Event,
             {"Error: signal " + sig.GetName() +
              " is Event can't use at_Posedge|at_Negedge|at_Value|at_Not_Value . use only at_Event. "});
  return false;
}

void krv_Signal_Cb::enable() {
  KrvSigImpl* record = sig.GetImpl();
  if (!record || !record->is_Bound()) return;
  record->watch_Started();
  if (!named_Event) {
    value = read_Low_Word();
    logic = value & 1;
  }
  krv_Add_Value_Change(record->get_Read_Handle(), this);
}

void krv_Signal_Cb::disable() {
  KrvSigImpl* record = sig.GetImpl();
  if (!record || !record->is_Bound()) return;
  record->watch_Ended();
  krv_Remove_Value_Change(record->get_Read_Handle(), this);
}

bool krv_Signal_Cb::check_Change() {
  if (named_Event) {
    change_Kind = change_Any;
    return true;
  }
  uint32_t now = one_Bit ? logic : read_Low_Word();
  if (now != value) {
    change_Kind = now > value ? change_Rise : change_Fall;
    value = now;
    return true;
  }
  if (!changed_Again) return false;
  change_Kind = change_Any;
  return true;
}

// A one-bit signal moves one way within a slot, away from the value it had
// before (value): only that edge's waits, the any-change waits and the value
// compares can fire. A wider signal is read in the step, so it always asks for one.
bool krv_Signal_Cb::can_Wake() const {
  if (!one_Bit) return true;
  return heads[value ? list_Fall : list_Rise].get_Next() || heads[list_Change].get_Next() ||
         heads[list_Value].get_Next();
}

extern "C" PLI_INT32 krv_Value_Change_Cb(p_vc_record record) {
  auto* source = static_cast<krv_Signal_Cb*>(record->user_data);
  // x counts as 0 and z as 1, as in the 2-state view.
  uint32_t bit = record->out_value.logic_value & 1u;
  source->note_Change(record->out_value.logic_value);
  if (krv_Core().quiet_Slot) end_Quiet_Slot(record);
  if (source->queued_As_Changed) {
    source->changed_Again = true;
    if (source->keeps_Logic()) source->set_Logic(bit);
    return 1;
  }
  source->changed_Again = false;
  // A change that can wake nothing is queued without a step: the next step,
  // or the start of the next slot, fires it as the skipped step would have.
  if (krv_Core().step_Request_Armed && !source->can_Wake() && !step_Has_Work())
    queue_Quiet_Change(*record);
  else
    request_Synch();
  if (source->keeps_Logic()) source->set_Logic(bit);
  krv_Sched().changed_List.pushBack(source);
  source->queued_As_Changed = true;
  return 1;
}

void krv_Add_Value_Change(handle object, krv_Signal_Cb* source) {
  acc_vcl_add(object, &krv_Value_Change_Cb, source, vcl_verilog_logic);
}

void krv_Remove_Value_Change(handle object, krv_Signal_Cb* source) {
  acc_vcl_delete(object, &krv_Value_Change_Cb, source, vcl_verilog_logic);
}
