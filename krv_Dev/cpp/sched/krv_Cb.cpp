/*
 * Event sources that processes wait on. Each source keeps monitor lists for rise, fall, any change
 * and value waits, counts its waiters, and enables itself with the first waiter and disables
 * itself after the last. A fire compares the source's current value with the last one seen and
 * walks the matching lists. User sources are queued on the scheduler's triggered list by a
 * sensitivity signal's change, a periodic delay tick or a direct queue, and each is fired once in
 * the step's triggered phase.
 */
#include "krv_Cb.h"

#include "KrvConfig.h"
#include "KrvCoreGlobals.h"
#include "KrvErrorBlock.h"
#include "KrvRegistry.h"
#include "KrvSched.h"
#include "KrvTimeStep.h"
#include "krv_Delay.h"
#include "krv_Signal_Cb.h"

krv_Cb::~krv_Cb() { discard_Waits(); }

void krv_Cb::discard_Waits() {
  // Any monitor still linked is unlinked here, so that none keeps pointing into this source's
  // lists after it is destroyed.
  if (waiters == 0) return;
  krv_Report(KrvMsg::cb_Scope_Finished,
             {"Warning ***:krv_Cb  user | signal " + get_Name() + " scope finish before some process finished"});
  for (krv_Monitor& head : heads)
    while (krv_Monitor* m = head.get_Next()) m->unlink();
  waiters = 0;
}

void krv_Keep_Source(krv_Cb* source) {
  if (KrvRegistry* registry = krv_Core().registry) {
    registry->other_Cbs.push_back(source);
    return;
  }
  // Sources made before the registry exists go to a list that is never freed, so they stay
  // reachable for the whole run.
  static auto* before_Registry = new std::vector<krv_Cb*>();
  before_Registry->push_back(source);
}

krv_Monitor* krv_Cb::add_Edge_Wait(uint32_t edge, KrvBase* object, KrvFunc function, const std::string& name) {
  if (edge != at_Change && !can_Edge_Wait()) return nullptr;
  // Edge codes without a list of their own (3, 4, ...) wait on any change.
  uint32_t list = edge <= at_Change ? edge : list_Change;
  krv_Monitor* m = krv_Sched().monitor_Pool.get();
  m->init(this, &heads[list], false, edge, 0xFFFFFFFF, object, function, name);
  return m;
}

krv_Monitor* krv_Cb::add_Value_Wait(uint32_t mode, uint32_t value, KrvBase* object, KrvFunc function,
                                    const std::string& name) {
  krv_Monitor* m = krv_Sched().monitor_Pool.get();
  m->init(this, &heads[list_Value], true, mode, value, object, function, name);
  return m;
}

void krv_Cb::add_Waiter() {
  // Only the change from 0 to 1 enables the source, and only the change from 1 to 0 disables it.
  if (++waiters == 1) enable();
}

void krv_Cb::remove_Waiter() {
  // A removal with no waiters left is ignored, so unbalanced removals cannot wrap the count.
  if (waiters == 0) return;
  if (--waiters == 0) disable();
}

void krv_Cb::fire_List(uint32_t list) {
  for (krv_Monitor* m = heads[list].get_Next(); m; m = m->get_Next()) m->fire();
}

void krv_Cb::test_Values() {
  for (krv_Monitor* m = heads[list_Value].get_Next(); m; m = m->get_Next())
    if (m->test_Value(value)) m->fire();
}

void krv_Cb::fire() {
  // The flag is reset before the comparison, whatever its result.
  queued_As_Changed = false;
  if (!check_Change()) return;
  // When the direction is unknown, only the any-change list fires and the value tests are skipped;
  // otherwise rise or fall fires first, then change, then the value tests.
  if (change_Kind == change_Any) {
    fire_List(list_Change);
    return;
  }
  fire_List(change_Kind == change_Rise ? list_Rise : list_Fall);
  fire_List(list_Change);
  test_Values();
}

void krv_Cb::error(const std::string& message) {
  krv_Report(KrvMsg::cb,
             {std::string("Error ***: at ") + type_Label + " object: ", "--------------------------------\n",
              "The error is :", message + "\n", std::string(type_Label) + " parameter", "name is " + get_Name(),
              "time is " + get_Sim_Time_Str(), "stop simulation"});
}

krv_User_Cb::~krv_User_Cb() { delete sensitivity; }

// Every name gets a source of its own, even when the signal has one already.
void krv_User_Cb::set_Sensitivity(const std::vector<std::string>& signal_Names) {
  if (!sensitivity) sensitivity = new KrvFastList<krv_Cb*>();
  for (const std::string& name : signal_Names) sensitivity->pushBack(new krv_Signal_Cb(name));
  if (get_Waiters() > 0) watch_Sensitivity();
}

void krv_User_Cb::set_Sensitivity(const std::string& signal_Name) {
  set_Sensitivity(std::vector<std::string>{signal_Name});
}

// One any-change wait per sensitivity signal, each queueing this source.
void krv_User_Cb::watch_Sensitivity() {
  sensitivity_Waits.clear();
  for (int i = 0; i < sensitivity->getSize(); ++i)
    sensitivity_Waits.pushBack(
        (*sensitivity)[i]->add_Edge_Wait(at_Change, this, static_cast<KrvFunc>(&krv_User_Cb::queue), ""));
}

void krv_User_Cb::enable() {
  if (sensitivity) {
    // The existing waits are resumed only while their number still matches the sensitivity list;
    // after names are added, the whole set is built again.
    if (sensitivity_Waits.getSize() == sensitivity->getSize()) {
      for (int i = 0; i < sensitivity_Waits.getSize(); ++i) sensitivity_Waits[i]->resume();
    } else {
      watch_Sensitivity();
    }
  }
  if (periodic) schedule_Tick();
  // This resynchronises the stored value, so the first fire after enabling compares against the
  // value at enable time.
  check_Change();
}

void krv_User_Cb::disable() {
  for (int i = 0; i < sensitivity_Waits.getSize(); ++i) sensitivity_Waits[i]->stop();
  if (periodic && pending_Tick) {
    pending_Tick->cancel();
    pending_Tick = nullptr;
  }
}

bool krv_User_Cb::check_Change() {
  uint32_t now = value_Source ? value_Source->get_Source_Value() : 0;
  if (now == value) return false;
  // Any decrease is a fall: 3 to 1 is a fall, and 0 to 1 is a rise.
  change_Kind = value > now ? change_Fall : change_Rise;
  value = now;
  return true;
}

void krv_User_Cb::schedule_Tick() {
  pending_Tick = krv_Delay::wait(period, this, static_cast<KrvFunc>(&krv_User_Cb::tick));
}

void krv_User_Cb::queue() {
  if (queued) return;
  queued = true;
  krv_Sched().triggered_List.pushBack(this);
}

void krv_User_Cb::tick() {
  // This call's record goes back to the delay queue's pool after the wake-up.
  pending_Tick = nullptr;
  // With no waiters, no new tick is scheduled, and the periodic chain stays broken until enable
  // schedules it again.
  if (get_Waiters() == 0) return;
  queue();
  schedule_Tick();
}

void krv_User_Cb::check_At_Every_Delay(uint32_t p) {
  if (p == 0) {
    error("Error ***: check_At_Every_Delay(0) is Forbidden delay must be great than 0");
    return;
  }
  periodic = true;
  // The same period keeps the tick that is already pending; a new period cancels it and restarts
  // only if there are waiters.
  if (p == period) return;
  period = p;
  if (pending_Tick) {
    pending_Tick->cancel();
    pending_Tick = nullptr;
  }
  if (get_Waiters() > 0) schedule_Tick();
}

void krv_User_Cb::run_Triggered_Cbs() {
  KrvFastList<krv_User_Cb*>& list = krv_Sched().triggered_List;
  for (int i = 0; i < list.getSize(); ++i) {
    krv_User_Cb* cb = list[i];
    cb->fire();
    // queued is cleared only after fire, so a source that queues itself while firing is not added
    // to the list a second time.
    cb->queued = false;
  }
  list.clear();
}

void krv_Start_Proc_Cb::release_To_Pool() { krv_Sched().start_Proc_Pool.put(this); }
