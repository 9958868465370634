#include "KrvBinarySem.h"

#include <sched.h>

#include <cerrno>

namespace {
// About 10-20 microseconds on current machines: longer than a typical
// hand-over, short enough not to burn a core while a process sleeps.
const int spin_Tries = 4000;

// On one CPU the poster cannot run while the waiter spins: block at once.
int spin_Limit() {
  static const int limit = [] {
    cpu_set_t cpus;
    if (sched_getaffinity(0, sizeof cpus, &cpus) == 0 && CPU_COUNT(&cpus) <= 1) return 0;
    return spin_Tries;
  }();
  return limit;
}

inline void cpu_Relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}
}  // namespace

KrvBinarySem::KrvBinarySem(bool taken) { sem_init(&sem, 0, taken ? 0 : 1); }

KrvBinarySem::~KrvBinarySem() { sem_destroy(&sem); }

void KrvBinarySem::post() { sem_post(&sem); }

void KrvBinarySem::wait() {
  // Spin on a plain read and only then try to take it: a spinning write would
  // keep pulling the semaphore's cache line away from the thread that posts.
  const int tries = spin_Limit();
  for (int i = 0; i < tries; ++i) {
    int value = 0;
    sem_getvalue(&sem, &value);
    if (value > 0 && sem_trywait(&sem) == 0) return;
    cpu_Relax();
  }
  while (sem_wait(&sem) != 0 && errno == EINTR) {
  }
}
