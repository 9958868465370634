// The in-process simulator behind the PLI routines in the framework's unit tests.
//
// A test builds a small design, adds task calls of the veriusertfs tasks,
// delivers reasons and moves time; every PLI routine the framework calls is
// answered from here and recorded in calls(). Deterministic: no process, no
// clock, no randomness.
//
// Conventions:
// - Regs, nets, integers and memory words start all x.
// - Values are 4-state; a change of the visible value fires the object's
//   acc_vcl_add callbacks at once, in order of registration, with bit 0's
//   logic value. Setting the same value fires nothing.
// - A forced object shows its forced value; setValue then changes only the
//   underlying value. On release a reg or integer keeps the forced value, a net
//   shows its underlying value again.
// - During a delivery tf_getinstance gives that instance; outside any delivery
//   it gives null, and tf_setworkarea/tf_getworkarea act on the instance most
//   recently delivered to (or added, before any delivery).
// - tf_dofinish inside a delivery marks a finish pending, carried out at the
//   end of the endSlot() (or advance, clock, start) that is running, or of the
//   next one; outside any delivery it finishes at once.
// - Nothing moves after finished(): endSlot, advance and clock do nothing.
// - Return values: tf_isynchronize 0 (1 on error); tf_isetlongdelay and
//   tf_iclearalldelays 1 (0 on error); acc_fetch_range and acc_set_value 0
//   (1 on error); acc_fetch_location 1 (0 on error); acc_fetch_value the
//   value's binary text, valid until the next call (null on error).
// - Errors (bad handles, wrong kinds, bad arguments, tf_error texts) go to
//   errors() and to stderr with the prefix "simdouble: "; nothing crashes.
// Calls may come from several threads, one at a time; nothing is locked.
#ifndef KRV_DOUBLE_SIMDOUBLE_H
#define KRV_DOUBLE_SIMDOUBLE_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "KrvPli.h"
#include "SimDesign.h"
#include "TaskCall.h"

namespace krv_double {

// One PLI routine call as the double saw it.
struct Call {
  std::string routine;              // "acc_set_value"
  std::string object;               // full name of the handle's object, if any
  uint64_t time = 0;                // simulation time of the call
  std::string text;                 // "acc_set_value top.a 4'b10x1 accNoDelay"
  int model = -1;                   // acc_set_value's delay model
  std::vector<s_acc_vecval> value;  // acc_set_value's value, one pair per 32 bits
  uint64_t delay = 0;               // tf_isetlongdelay's ticks
};

class SimDouble {
 public:
  static SimDouble& get();

  // Forgets everything: design, task calls, time 0, calls, errors, callbacks,
  // delays, synchs, stop and finish state, interrupt, arguments, time units -9/-9.
  void reset();

  // ------------------------------------------------------------ design
  // Names are full dotted names; an object lives in the module named by its
  // prefix, created on demand with the last component as its definition name.
  bool addModule(const std::string& fullName, const std::string& defName = "", const std::string& file = "",
                 int line = 0);
  bool addNet(const std::string& fullName, int width = 1);
  bool addNet(const std::string& fullName, int msb, int lsb);
  bool addReg(const std::string& fullName, int width = 1);
  bool addReg(const std::string& fullName, int msb, int lsb);
  bool addIntegerVar(const std::string& fullName);
  bool addNamedEvent(const std::string& fullName);
  bool addMemory(const std::string& fullName, int words, int width);
  bool addStringParam(const std::string& fullName, const std::string& text);
  bool addIntParam(const std::string& fullName, int value);
  bool addRealParam(const std::string& fullName, double value);
  handle objectHandle(const std::string& fullName) const;  // null when absent; not recorded

  // ------------------------------------------------------------ values
  bool setValue(const std::string& name, const std::string& bits);  // msb first, "10x"
  bool setValue(const std::string& name, uint64_t value);
  std::string bits(const std::string& name) const;  // visible value, msb first
  uint64_t value(const std::string& name) const;    // aval of its low 64 bits
  bool toggle(const std::string& name);             // bit 0 inverted; x or z becomes 1
  bool triggerEvent(const std::string& name);
  bool forced(const std::string& name) const;
  bool setWord(const std::string& memory, int address, const std::string& bits);
  std::string word(const std::string& memory, int address) const;
  int vclCount(const std::string& name) const;

  // ------------------------------------------------------------ task calls
  // A call of a veriusertfs task (by tfname) in module scope; args are object
  // full names. Returns the instance, null when the task is unknown.
  void* addTaskCall(const std::string& task, const std::string& scope, std::vector<std::string> args = {});
  // Reason 1 goes to checktf, 3 to calltf, every other reason to misctf; a null
  // routine is skipped.
  void deliver(void* instance, int reason);
  void compile();       // reason 1 to every call, in order of adding
  void endOfCompile();  // reason 16
  void callTasks();     // reason 3: the initial blocks at time 0
  void start();         // compile, endOfCompile, callTasks, endSlot
  void finish();        // reason 9 to every call, once; then finished()
  void restart();       // reason 5
  void interactive();   // reason 18

  // ------------------------------------------------------------ time
  uint64_t now() const { return now_; }
  void setTimeUnits(int unit, int precision);
  // Ends the current slot: reactivations due now (reason 10) and queued
  // synchs (reason 8, once per tf_isynchronize, in call order), repeated while
  // they queue more; at most 10,000 rounds. Then a pending finish.
  void endSlot();
  void advance(uint64_t ticks);
  void advanceTo(uint64_t time);  // ends each slot with a due reactivation on the way
  void clock(const std::string& name, uint64_t halfPeriod, int edges);
  size_t pendingSynchs() const { return synchs_.size(); }
  std::vector<uint64_t> armedDelays() const;  // due times, earliest first

  // ------------------------------------------------------------ stop and finish
  int stopCount() const { return stopCount_; }
  bool finishPending() const { return finishPending_; }
  bool finished() const { return finished_; }
  // A signal the simulator caught (krv_Interrupt_Signal); 0 for none.
  void interrupt(int signal) { interrupt_ = signal; }
  int interruptSignal() const { return interrupt_; }

  // ------------------------------------------------------------ command line
  void setArgs(std::vector<std::string> args);

  // ------------------------------------------------------------ record
  const std::vector<Call>& calls() const { return calls_; }
  std::vector<Call> calls(const std::string& routine) const;
  void clearCalls() { calls_.clear(); }
  // Benchmarks switch the call log off; reset() switches it on again.
  void setRecording(bool on) { recording_ = on; }
  std::vector<std::string> errors() const { return errors_; }

  // ------------------------------------------------------------ for the PLI routines
  void record(Call call);
  void record(const char* routine, SimObject* object, const std::string& detail = "");
  void complain(const std::string& what) const;
  SimDesign& design() { return design_; }
  SimObject* object(handle h, const char* routine);     // null (complained) for null or foreign h
  TaskCall* task(void* instance, const char* routine);  // null (complained) for a bad instance
  TaskCall* current() const { return current_; }
  TaskCall* workAreaTask() const { return current_ ? current_ : last_; }
  bool delivering() const { return depth_ > 0; }
  int timeUnit() const { return unit_; }
  int timePrecision() const { return precision_; }
  void synchronize(TaskCall* t) { synchs_.push_back(t); }
  void armDelay(TaskCall* t, uint64_t ticks);
  void clearDelays(TaskCall* t);
  void requestStop() { ++stopCount_; }
  void requestFinish();
  void assign(SimObject& o, const SimValue& v);  // underlying value
  void force(SimObject& o, const SimValue& v);
  void release(SimObject& o);
  int argc() const { return static_cast<int>(args_.size()); }
  char** argv() { return argv_.data(); }
  char* keepText(std::string text);  // valid until the next keepText

 private:
  SimDouble();
  bool addObject(Kind kind, const std::string& fullName, int width);
  SimObject* named(const std::string& name, const char* what) const;
  SimObject* valueObject(const std::string& name, const char* what) const;
  void fire(SimObject& o, int logic);
  void changed(SimObject& o, const SimValue& before);
  void deliverAll(int reason);
  bool reactivateDue();

  struct Armed {
    TaskCall* task;
    uint64_t due;
    uint64_t order;
  };

  SimDesign design_;
  std::vector<std::unique_ptr<TaskCall>> tasks_;
  TaskCall* current_ = nullptr;
  TaskCall* last_ = nullptr;
  int depth_ = 0;
  uint64_t now_ = 0;
  int unit_ = -9, precision_ = -9;
  std::vector<TaskCall*> synchs_;
  std::vector<Armed> armed_;
  uint64_t armOrder_ = 0;
  int stopCount_ = 0;
  bool finishPending_ = false, finished_ = false;
  int interrupt_ = 0;
  std::vector<std::string> args_;
  std::vector<char*> argv_;
  std::string kept_;
  std::vector<Call> calls_;
  mutable std::vector<std::string> errors_;
  bool recording_ = true;
};

}  // namespace krv_double

#endif
