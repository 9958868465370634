// The hand-over's binary semaphore: post from one thread, wait in another.
// A waiter spins briefly before blocking: the other side usually posts within
// microseconds, and a blocked thread woken from another core costs far more.
#ifndef KRV_BINARY_SEM_H
#define KRV_BINARY_SEM_H

#include <semaphore.h>

class KrvBinarySem {
 public:
  explicit KrvBinarySem(bool taken);
  ~KrvBinarySem();
  KrvBinarySem(const KrvBinarySem&) = delete;
  KrvBinarySem& operator=(const KrvBinarySem&) = delete;

  void post();
  void wait();

 private:
  sem_t sem;
};

#endif
