// The lock of the coverage work directory. A run holds it while it copies
// the newest snapshot and reads the index at its start, and while it merges,
// writes the index and lists its pool at its end, so that those steps of two
// runs never interleave. It is a POSIX record lock on the file "krv.lock":
// the system drops it when its holder dies, so a run killed while holding it
// leaves no stale lock behind.
#ifndef KRV_COVER_LOCK_H
#define KRV_COVER_LOCK_H

#include <string>

class KrvCoverLock {
 public:
  // How long a run waits for another run's end-of-run writes before it goes
  // on without the lock: they take milliseconds, so only a stopped or hung
  // holder makes a run wait that long.
  static constexpr int wait_Limit_Seconds = 300;

  // Takes the lock, waiting at most wait_Seconds; when the lock file cannot
  // be used or the wait runs out, the reason is reported and the run goes on
  // without it.
  explicit KrvCoverLock(int wait_Seconds = wait_Limit_Seconds);
  ~KrvCoverLock();
  KrvCoverLock(const KrvCoverLock&) = delete;
  KrvCoverLock& operator=(const KrvCoverLock&) = delete;

  bool is_Held() const { return held; }
  static std::string get_Path();

 private:
  bool wait_For(int wait_Seconds);

  int fd = -1;
  bool held = false;
};

#endif
