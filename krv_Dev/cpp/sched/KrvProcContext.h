// The process-switching layer: how a thread process's code is switched in and
// out. The scheduler knows only this interface. One backend is built:
//   coroutine (default)  every process on its own stack on the simulator's
//                        thread; a switch is a user-level context switch
//   thread               every process on its own POSIX thread, handing over
//                        through binary semaphores (-DKRV_PROC_BACKEND=thread)
// Either way exactly one side runs at a time.
#ifndef KRV_PROC_CONTEXT_H
#define KRV_PROC_CONTEXT_H

#include <string>

class KrvProcContext {
 public:
  using Entry = void (*)(void* arg);

  // A context that runs entry(arg) at its first enter. Null when the platform
  // refuses one (no stack, no thread); why is then in error.
  static KrvProcContext* create(Entry entry, void* arg, std::string& error);
  // "coroutine" or "thread".
  static const char* backend_Name();

  virtual ~KrvProcContext() = default;
  KrvProcContext() = default;
  KrvProcContext(const KrvProcContext&) = delete;
  KrvProcContext& operator=(const KrvProcContext&) = delete;

  // Scheduler's side: runs the process until it leaves or its entry returns.
  virtual void enter() = 0;
  // Process side: back to the scheduler's side; returns at the next enter.
  virtual void leave() = 0;
  // True once the entry has returned; the context may then be deleted.
  bool is_Done() const { return done; }

 protected:
  bool done = false;
};

#endif
