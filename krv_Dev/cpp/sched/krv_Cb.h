// Event sources: an edge or value change of something, with four wait lists
// (rising edge, falling edge, any change, value compare).
#ifndef KRV_CB_H
#define KRV_CB_H

#include <cstdint>
#include <string>
#include <vector>

#include "KrvBase.h"
#include "KrvFastList.h"
#include "krv_Monitor.h"

class krv_Delay_Call;

enum krv_Change_Kind : uint32_t { change_Rise = 0, change_Fall = 1, change_Any = 2 };
enum krv_List : uint32_t { list_Rise = 0, list_Fall = 1, list_Change = 2, list_Value = 3 };

class krv_Cb {
 public:
  explicit krv_Cb(const char* type_Label) : type_Label(type_Label) {}
  virtual ~krv_Cb();

  virtual bool can_Edge_Wait() { return true; }
  virtual void enable() = 0;
  virtual void disable() = 0;
  // Whether a change is to be reported; sets the change kind.
  virtual bool check_Change() = 0;
  virtual std::string get_Name() { return ""; }

  krv_Monitor* add_Edge_Wait(uint32_t edge, KrvBase* object, KrvFunc function, const std::string& name);
  krv_Monitor* add_Value_Wait(uint32_t mode, uint32_t value, KrvBase* object, KrvFunc function,
                              const std::string& name);
  void fire();
  static void end_Step() { krv_Monitor::end_Step(); }

  // Linking and leaving keep the waiter count; the first waiter enables the source, the last disables it.
  void add_Waiter();
  void remove_Waiter();
  uint32_t get_Waiters() const { return waiters; }
  uint32_t get_Value() const { return value; }
  const char* get_Type_Label() const { return type_Label; }

  bool queued_As_Changed = false;
  bool changed_Again = false;

 protected:
  void error(const std::string& message);
  // Warns and unlinks the waits still linked. A derived source with a name
  // calls it from its own destructor, where get_Name still gives that name.
  void discard_Waits();

  krv_Monitor heads[4];
  uint32_t value = 0;
  uint32_t change_Kind = change_Any;

 private:
  void fire_List(uint32_t list);
  void test_Values();

  uint32_t waiters = 0;
  const char* type_Label;
};

// Keeps a source that no name map holds until the registry goes, or, before
// there is a registry, to the end of the program.
void krv_Keep_Source(krv_Cb* source);

// Something asked for a 32-bit value by a user source.
class krv_Value_Source {
 public:
  virtual uint32_t get_Source_Value() = 0;

 protected:
  ~krv_Value_Source() = default;
};

// A user event source: fires when its value source changes, checked when a
// sensitivity signal changes, every period, or when triggered.
class krv_User_Cb : public KrvBase, public krv_Cb {
 public:
  explicit krv_User_Cb(krv_Value_Source* source = nullptr) : krv_Cb("krv_User_Cb"), value_Source(source) {}
  ~krv_User_Cb() override;

  void enable() override;
  void disable() override;
  bool check_Change() override;

  void set_Value_Source(krv_Value_Source* source) { value_Source = source; }
  // The source re-evaluates its value whenever one of these signals changes.
  void set_Sensitivity(const std::vector<std::string>& signal_Names);
  void set_Sensitivity(const std::string& signal_Name);
  void check_At_Every_Delay(uint32_t period);
  // Puts the source on the triggered list once; it fires in phase 3 of the step.
  void queue();
  void tick();
  void set_Name(const std::string& n) { user_Name = n; }
  const std::string& get_User_Name() const { return user_Name; }

  // Time step phase 3.
  static void run_Triggered_Cbs();

 private:
  void schedule_Tick();
  void watch_Sensitivity();

  krv_Value_Source* value_Source;
  KrvFastList<krv_Cb*>* sensitivity = nullptr;
  KrvFastList<krv_Monitor*> sensitivity_Waits;
  bool queued = false;
  std::string user_Name;
  krv_Delay_Call* pending_Tick = nullptr;
  bool periodic = false;
  uint32_t period = 0xFFFFFFFF;
};

// The source of one periodic procedure: every request of its value is one
// more than the last, so every tick reports a rise.
class krv_Start_Proc_Cb : public krv_User_Cb, private krv_Value_Source {
 public:
  krv_Start_Proc_Cb() : krv_User_Cb(this) {}
  void release_To_Pool();

 private:
  uint32_t get_Source_Value() override { return step++; }
  uint32_t step = 0;
};

#endif
