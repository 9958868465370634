// The single queue of timed wake-ups. One entry per absolute wake time; only
// the earliest entry is armed in the simulator.
#ifndef KRV_DELAY_H
#define KRV_DELAY_H

#include <cstdint>
#include <map>

#include "KrvFastList.h"
#include "KrvProc.h"

class krv_Delay_Call {
 public:
  virtual void cancel() { cancelled = true; }
  virtual ~krv_Delay_Call() = default;

  KrvBase* object = nullptr;
  KrvFunc function = nullptr;
  bool cancelled = false;
};

class krv_Delay {
 public:
  struct Entry {
    uint64_t wake_Time = 0;
    KrvFastList<krv_Delay_Call*> calls;
  };

  // Calls object->function delay time units after the current simulation time.
  static krv_Delay_Call* wait(uint64_t delay, KrvBase* object, KrvFunc function);
  // Time step phase 1, after a reactivation.
  static void wake_Up();

  static const uint64_t nothing_Armed = ~uint64_t(0);

 private:
  static void arm(const Entry& entry);
};

// The queue's state, part of the scheduler's globals.
struct krv_Delay_State {
  std::map<uint64_t, krv_Delay::Entry*> entries;
  KrvObjPool<krv_Delay::Entry> entry_Pool;
  KrvObjPool<krv_Delay_Call> call_Pool;
  uint64_t armed_Time = krv_Delay::nothing_Armed;
};

#endif
