// The lock of the coverage work directory. A run holds it while it copies
// the newest snapshot and reads the index at its start, and while it merges,
// writes the index and lists its pool at its end, so that those steps of two
// runs never interleave. It is a POSIX record lock on the file "krv.lock":
// the system drops it when its holder dies, so a run killed while holding it
// leaves no stale lock behind.
//
// A run waits for the lock for as long as its holder lives, however long: a
// holder that is stopped (SIGSTOP, a debugger) or starved still holds the
// lock. Taking the lock over from a live holder cannot be made safe: once
// resumed, the holder would go on renaming its index and list with nothing to
// tell it that it lost the lock, and the counts of one run or the other would
// be lost or counted twice. So a long wait is reported once, naming the
// holder, for the user to resume or end it, and the run waits on.
#ifndef KRV_COVER_LOCK_H
#define KRV_COVER_LOCK_H

#include <string>

class KrvCoverLock {
 public:
  // Takes the lock, waiting while another process holds it and reporting the
  // wait once after krv_Cover_Globals::lock_Notice_Seconds (300 s: the
  // holder's writes take milliseconds, so only a stopped or hung holder makes
  // a run wait that long). A lock file that cannot be used is an error of the
  // run (reported and counted): the lock is not held then.
  KrvCoverLock();
  ~KrvCoverLock();
  KrvCoverLock(const KrvCoverLock&) = delete;
  KrvCoverLock& operator=(const KrvCoverLock&) = delete;

  bool is_Held() const { return held; }
  static std::string get_Path();

 private:
  bool wait_For(int notice_After);

  int fd = -1;
  bool held = false;
};

#endif
