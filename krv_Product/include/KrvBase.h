// Base of every test-bench component that runs processes.
//
// A process is a member function without arguments. A thread process runs on
// its own thread, but only one thread ever runs at a time: the simulator's, or
// one process between its resume and its next wait.
#ifndef KRV_BASE_H
#define KRV_BASE_H

#include <cstdint>
#include <string>

#include "KrvEvent.h"
#include "KrvProc.h"

class KrvBase {
 public:
  // Each acts on the process running now, not on the object it is called through.
  virtual void StopProc();
  virtual bool IsProcStopped();
  virtual void ResumeProc();
  virtual void KillProc();
  virtual void RestartProc();

  // A thread process; it first runs in the next start phase of a time step.
  KrvThreadProc* StartThread(KrvBase* object, KrvFunc function, const std::string& name);
  // A callback calling the member function every period time units.
  KrvProc* StartProc(uint64_t period, KrvBase* object, KrvFunc function, const std::string& name);
  // A callback calling the member function when the trigger fires.
  KrvProc* StartMonitor(const KrvEvent& trigger, KrvBase* object, KrvFunc function, const std::string& name);
  KrvProc* StartMonitor(KrvEventHandle& handle, uint32_t edge, KrvBase* object, KrvFunc function,
                        const std::string& name);
  KrvProc* StartMonitor(KrvEventHandle& handle, uint32_t mode, uint32_t value, KrvBase* object, KrvFunc function,
                        const std::string& name);

  template <class T>
  KrvThreadProc* StartThread(T* object, void (T::*function)(), const std::string& name) {
    return StartThread(static_cast<KrvBase*>(object), static_cast<KrvFunc>(function), name);
  }
  template <class T>
  KrvProc* StartProc(uint64_t period, T* object, void (T::*function)(), const std::string& name) {
    return StartProc(period, static_cast<KrvBase*>(object), static_cast<KrvFunc>(function), name);
  }
  template <class T>
  KrvProc* StartMonitor(const KrvEvent& trigger, T* object, void (T::*function)(), const std::string& name) {
    return StartMonitor(trigger, static_cast<KrvBase*>(object), static_cast<KrvFunc>(function), name);
  }
  template <class T>
  KrvProc* StartMonitor(KrvEventHandle& handle, uint32_t edge, T* object, void (T::*function)(),
                        const std::string& name) {
    return StartMonitor(handle, edge, static_cast<KrvBase*>(object), static_cast<KrvFunc>(function), name);
  }
  template <class T>
  KrvProc* StartMonitor(KrvEventHandle& handle, uint32_t mode, uint32_t value, T* object, void (T::*function)(),
                        const std::string& name) {
    return StartMonitor(handle, mode, value, static_cast<KrvBase*>(object), static_cast<KrvFunc>(function), name);
  }

  // Waits of the running thread process: count occurrences of the trigger, an
  // edge, or a value comparison; or a delay in time units (0 returns at once).
  void wait(const KrvEvent& trigger, uint32_t count = 1);
  void wait(KrvEventHandle& handle, uint32_t edge, uint32_t count = 1);
  void wait(KrvEventHandle& handle, uint32_t mode, uint32_t value, uint32_t count);
  void wait(uint64_t delay);

  static KrvProc* GetCurrentThreadProc();
  static KrvProc* GetCurrentMonitor();
  static uint32_t GetUserData();

 protected:
  ~KrvBase() = default;
};

// Calls a member function through its pointer. Object and function are passed
// as plain values: calling through members of another object directly trips a
// false "null pointer" report of g++ 12's -fsanitize=vptr.
inline void krv_Call(KrvBase* object, KrvFunc function) {
  if (object && function) (object->*function)();
}

#endif
