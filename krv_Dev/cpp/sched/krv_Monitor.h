// The callback process behind every wait: it stands in one wait list of an
// event source and calls its target when that list fires. Its link, leave and
// finish requests take effect at the end of the time step.
#ifndef KRV_MONITOR_H
#define KRV_MONITOR_H

#include <cstdint>
#include <string>

#include "KrvProc.h"

class krv_Cb;

enum krv_Pending : uint32_t { pending_None = 0, pending_Finish = 1, pending_Leave = 2, pending_Link = 3 };

class krv_Monitor : public KrvProc {
 public:
  krv_Monitor() : KrvProc("", false) {}

  void stop() override;
  void resume() override;
  bool is_Stopped() override { return !is_Active(); }
  bool is_Active() override;
  void kill() override;

  // Sets it up for a source and a wait list, parked with a link pending.
  void init(krv_Cb* source, krv_Monitor* list_Head, bool value_Wait, uint32_t edge_Or_Mode, uint32_t value,
            KrvBase* object, KrvFunc function, const std::string& name);
  void fire();
  void call_Now();
  void set_Skip_Step(uint32_t n);
  void set_Limit(uint32_t n) { limit = n; }
  void reset_Iterations() { iterations = 0; }
  uint32_t get_Iterations() const { return iterations; }
  void set_Compare(uint32_t mode, uint32_t value);
  void set_On_Finish(KrvBase* object, KrvFunc function);
  bool test_Value(uint32_t x) const;

  krv_Cb* get_Source() const { return source; }
  bool is_Value_Wait() const { return value_Wait; }
  uint32_t get_Edge() const { return edge; }
  uint32_t get_Compare_Mode() const { return compare_Mode; }
  uint32_t get_Compare_Value() const { return compare_Value; }
  uint32_t get_Skip_Step() const { return skip_Step; }
  uint64_t get_Start_Time() const { return start_Time; }
  krv_Monitor* get_Next() const { return next; }

  // Time step phase 5: applies the requests made during the step.
  static void end_Step();
  // The stop path's report of the callback process that fired last.
  static void report_Current_Proc();

  // Intrusive list links; a list starts at a head monitor that never fires.
  void push_Front_Of(krv_Monitor* head);
  void unlink();

 private:
  void queue(uint32_t state);
  void link();
  void leave();
  void finish();

  // What a wait list's firing reads, on one cache line of its own: with
  // thousands of processes waiting, every line a wake-up touches is a miss.
  alignas(64) krv_Monitor* next = nullptr;
  KrvBase* object = nullptr;
  KrvFunc function = nullptr;
  uint32_t countdown = 1;
  uint32_t skip_Step = 1;
  uint32_t iterations = 0;
  uint32_t limit = 0xFFFFFFFF;

  krv_Cb* source = nullptr;
  KrvBase* finish_Object = nullptr;
  KrvFunc finish_Function = nullptr;
  krv_Monitor* list_Head = nullptr;
  bool parked = true;
  uint32_t pending = pending_None;
  bool queued = false;
  bool value_Wait = false;
  bool compare_Queued = false;
  uint32_t compare_Mode = 0;
  uint32_t compare_Value = 0;
  uint32_t new_Mode = 0;
  uint32_t new_Value = 0;
  krv_Monitor* prev = nullptr;
  uint64_t start_Time = 0;
  uint32_t edge = 0;
};

#endif
