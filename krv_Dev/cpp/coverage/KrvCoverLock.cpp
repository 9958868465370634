/*
 * Takes and holds the work directory's lock for the life of a KrvCoverLock object. The constructor
 * opens the lock file and polls a write lock over the whole file until it is granted or fails.
 * is_Held tells the caller whether the lock was got, and the destructor releases it.
 */
#include "KrvCoverLock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "KrvConfig.h"
#include "KrvCoverFiles.h"
#include "KrvCoverGlobals.h"
#include "KrvErrorBlock.h"
#include "KrvFileIo.h"

namespace {

const char* const not_Saved = "; the coverage database of this run is not saved";

// Start 0 from SEEK_SET with length 0 covers the whole file, including bytes past its current end,
// so an empty lock file can still be locked.
flock whole_File(short type) {
  flock lock{};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;
  return lock;
}

}  // namespace

std::string KrvCoverLock::get_Path() { return krv_Cover_File_Path("krv.lock"); }

KrvCoverLock::KrvCoverLock() {
  KrvFileResult result;
  fd = krv_Open_Regular_Rw(get_Path(), result);
  // On every failure path held stays false. A folder error is left to the folder's single report,
  // and anything else is reported here.
  if (fd < 0) {
    // A folder that cannot be written is said once, as the folder's error.
    if (krv_Cover_State().folder_Failed || krv_Cover_Folder_Error(krv_Cover_Work_Dir(), result.code)) return;
    // A directory fails to open for writing before its type is looked at.
    const bool not_Regular = result.status == KrvFileStatus::not_Regular || result.code == EISDIR;
    const std::string why = not_Regular ? "it is not a regular file" : result.describe();
    krv_Cover_Error("Error ***: can't open the coverage lock " + get_Path() + ", " + why + not_Saved);
    return;
  }
  held = wait_For(krv_Cover_State().lock_Notice_Seconds);
}

// Polled rather than waited on in F_SETLKW, so that a long wait is reported.
bool KrvCoverLock::wait_For(int notice_After) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  std::chrono::microseconds pause(200);
  bool noticed = false;
  for (;;) {
    flock lock = whole_File(F_WRLCK);
    // F_SETLK returns at once. EACCES or EAGAIN means another process holds the lock and EINTR
    // means a signal came; all three poll again.
    if (fcntl(fd, F_SETLK, &lock) == 0) return true;
    if (errno != EACCES && errno != EAGAIN && errno != EINTR) {
      krv_Cover_Error("Error ***: can't lock the coverage lock " + get_Path() + ", " + std::strerror(errno) +
                      not_Saved);
      return false;
    }
    if (!noticed && Clock::now() - start >= std::chrono::seconds(notice_After)) {
      noticed = true;
      flock holder = whole_File(F_WRLCK);
      // F_GETLK fills holder with the conflicting lock and its pid. When the holder let go in the
      // meantime, the warning names no process.
      const std::string by = fcntl(fd, F_GETLK, &holder) == 0 && holder.l_type != F_UNLCK
                                 ? " by process " + std::to_string(holder.l_pid)
                                 : "";
      krv_Report(KrvMsg::cover_Lock_Held,
                 {"Warning ***: the coverage lock " + get_Path() + " is held" + by + " for more than " +
                  std::to_string(notice_After) + " s; this run waits until its holder ends or lets it go"});
    }
    std::this_thread::sleep_for(pause);
    // Pauses run 200, 400, 800, 1600, 3200, 6400, 12800, 25600 and then 51200 µs. They stay there,
    // so a long wait polls about twenty times a second.
    if (pause < std::chrono::milliseconds(50)) pause *= 2;
  }
}

KrvCoverLock::~KrvCoverLock() {
  // Closing the file drops the lock.
  if (fd >= 0) ::close(fd);
}
