// One started (or restarted) thread process: its execution context and the
// slots of its last wait of each kind.
#ifndef KRV_PROC_RECORD_H
#define KRV_PROC_RECORD_H

#include <cstddef>
#include <cstdint>

#include "KrvBase.h"
#include "KrvEvent.h"
#include "KrvProc.h"

class KrvProcContext;
class krv_Cb;
class krv_Delay_Call;
class krv_Monitor;

enum krv_Wait_Kind : uint32_t { wait_Event = 0, wait_Edge = 1, wait_Value = 2, wait_Delay = 3 };

// Derives from KrvBase so that its resume can be a wake target like any member function.
class KrvProcRecord final : public KrvBase {
 public:
  KrvProcRecord(KrvThreadProc* handle, KrvBase* object, KrvFunc function, uint32_t id);
  ~KrvProcRecord();

  // Runs the process until it yields or ends; the scheduler's side only.
  void resume();
  // Hands control back until the next resume; the process's own code only.
  void yield();
  // Runs a killed or abandoned process once more so that it unwinds.
  void unwind();

  void stop();
  void resume_Wait();
  bool is_Stopped() const { return stopped; }
  bool is_Active() const;
  void kill();
  void restart();

  void wait_Trigger(const KrvEvent& trigger, uint32_t count);
  void wait_Edge_Of(krv_Cb* source, uint32_t edge, uint32_t count);
  void wait_Value_Of(krv_Cb* source, uint32_t mode, uint32_t value, uint32_t count);
  void wait_Delay_Of(uint64_t delay);

  uint32_t get_Id() const { return id; }
  bool is_Finished() const { return finished; }
  // Killed or abandoned: its code never runs again but to unwind.
  bool is_Dead() const { return dead; }
  KrvThreadProc* get_Handle() const { return handle; }

 private:
  static void body_Entry(void* record);
  void run_Body();
  void switch_In();
  [[noreturn]] void raise_Unwind();
  // At its end, kill or restart: finishes the callback processes of its waits
  // and cancels its delay.
  void release_Waits();
  // Whether the code running now is this process's own.
  bool in_Own_Code() const;
  // The callback process of a wait kind; kind 3 names the inert heartbeat.
  KrvProc* slot_Proc(uint32_t kind) const;
  krv_Monitor*& slot_Monitor(uint32_t kind);
  uint32_t& slot_Skip(uint32_t kind);
  // Registers a wait of the kind; same_As_Slot tells whether it equals the remembered one.
  template <class Create>
  void arm_Slot(uint32_t kind, bool same_As_Slot, uint32_t count, Create create);
  void stop_Previous_Wait(uint32_t next_Kind);

  // What a wake-up and the wait after it read, first, on one cache line of
  // their own: with thousands of processes waiting, every line a wake-up
  // touches is a miss.
  alignas(64) KrvProcContext* context = nullptr;  // from the first resume to the end of its code
  KrvThreadProc* handle;
  bool finished = false;
  bool dead = false;           // killed or abandoned by a restart
  bool unwind_Raised = false;  // the unwind was raised in its code
  bool swallowed = false;      // its code caught the unwind and went on: parked for good
  uint32_t wait_Kind = wait_Delay;
  krv_Monitor* edge_Monitor = nullptr;
  krv_Cb* edge_Source = nullptr;
  uint32_t edge_Skip = 1;
  uint32_t edge_Code = 0;
  krv_Monitor* event_Monitor = nullptr;

  uint32_t id;
  KrvBase* object;
  KrvFunc function;
  KrvEvent event;
  uint32_t event_Skip = 1;
  krv_Monitor* value_Monitor = nullptr;
  krv_Cb* value_Source = nullptr;
  uint32_t value_Skip = 1;
  uint32_t value_Mode = 0;
  uint32_t value_Compare = 0;
  krv_Delay_Call* delay_Call = nullptr;
  uint64_t delay = 0;
  bool stopped = false;

 public:
  size_t live_Index = 0;  // its place in the process table's live list
  // Once ended: which of the process table's lists of ended handles holds its
  // handle (0 none, 1 ending, 2 reusable), and where.
  uint8_t end_List = 0;
  size_t end_Index = 0;
};

#endif
