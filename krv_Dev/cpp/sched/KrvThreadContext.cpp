// The thread backend: each process on its own POSIX thread. The scheduler's
// side and the process hand over through two binary semaphores, the shared
// hand-over semaphore and the process's own, so that exactly one runs.
#include <pthread.h>

#include <csignal>
#include <cstring>

#include "KrvBinarySem.h"
#include "KrvProcContext.h"

namespace {

// Held while a process runs: the scheduler's side waits on it. Never freed, so
// a thread may post it as its very last act.
KrvBinarySem& handover() {
  static KrvBinarySem* sem = new KrvBinarySem(true);
  return *sem;
}

class KrvThreadContext final : public KrvProcContext {
 public:
  KrvThreadContext(Entry entry, void* arg) : entry(entry), arg(arg) {}
  bool start(std::string& error);
  void enter() override;
  void leave() override;

 private:
  static void* thread_Body(void* context);

  Entry entry;
  void* arg;
  KrvBinarySem own{true};  // the process waits on it between its runs
};

// Below each thread's stack: larger than the most a probed frame leaves
// untouched, so an overflow faults instead of reaching another thread's stack.
const size_t guard_Size = size_t(64) << 10;

bool KrvThreadContext::start(std::string& error) {
  pthread_t thread;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setguardsize(&attr, guard_Size);
  // A run's SIGINT, SIGTERM and SIGHUP are the simulator's thread's to take:
  // the thread starts with them blocked, as it inherits the creator's mask.
  sigset_t run_Signals, before;
  sigemptyset(&run_Signals);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&run_Signals, signal);
  pthread_sigmask(SIG_BLOCK, &run_Signals, &before);
  int err = pthread_create(&thread, &attr, &KrvThreadContext::thread_Body, this);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  pthread_attr_destroy(&attr);
  if (err != 0) {
    error = "could not create the process thread (error " + std::to_string(err) + ")";
    return false;
  }
  pthread_detach(thread);
  return true;
}

void* KrvThreadContext::thread_Body(void* context) {
  auto* self = static_cast<KrvThreadContext*>(context);
  self->own.wait();
  self->entry(self->arg);
  self->done = true;
  // The scheduler's side may delete this context as soon as it runs again.
  handover().post();
  return nullptr;
}

void KrvThreadContext::enter() {
  own.post();
  handover().wait();
}

void KrvThreadContext::leave() {
  handover().post();
  own.wait();
}

}  // namespace

KrvProcContext* KrvProcContext::create(Entry entry, void* arg, std::string& error) {
  auto* context = new KrvThreadContext(entry, arg);
  if (context->start(error)) return context;
  delete context;
  return nullptr;
}

const char* KrvProcContext::backend_Name() { return "thread"; }
