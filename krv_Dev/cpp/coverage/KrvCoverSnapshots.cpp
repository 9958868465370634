/*
 * Keeps the ordered list of finished pools both in memory and in its text file. One instance, made
 * on first use, reads the file at creation and notes how many names it then held. read_List can be
 * called again to append only the names that other runs listed since; add_Name and write_List list
 * this run's pool. relist puts back, or drops, pools that finished without being named. Each name
 * has a pool slot, opened on demand and deleted with the list.
 */
#include "KrvCoverSnapshots.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "KrvConfig.h"
#include "KrvCoverFiles.h"
#include "KrvCoverGlobals.h"
#include "KrvErrorBlock.h"
#include "KrvFileIo.h"
#include "KrvMappedPool.h"
#include "KrvUtil.h"

KrvCoverSnapshots::KrvCoverSnapshots() : list_Path(krv_Cover_File_Path("snapshot")) {
  // A file that exists but cannot be read marks the list unreadable. A missing file is an empty
  // list, not an error.
  unreadable = !read_List();
  count_At_Creation = static_cast<uint32_t>(names.size());
}

KrvCoverSnapshots::~KrvCoverSnapshots() {
  for (KrvMappedPool* pool : pools) delete pool;
}

KrvCoverSnapshots* KrvCoverSnapshots::get_Instance() {
  krv_Cover_Globals& g = krv_Cover_State();
  // The instance lives in the global state and is never replaced here.
  if (!g.snapshots) g.snapshots = new KrvCoverSnapshots();
  return g.snapshots;
}

// Strips the C whitespace characters from both ends. A line that holds only whitespace gives "",
// which read_List skips.
static std::string trimmed(const std::string& line) {
  size_t first = line.find_first_not_of(" \t\r\n\v\f");
  if (first == std::string::npos) return "";
  size_t last = line.find_last_not_of(" \t\r\n\v\f");
  return line.substr(first, last - first + 1);
}

bool KrvCoverSnapshots::read_List() {
  std::string text;
  if (!krv_Read_File_Whole(list_Path, text)) {
    // A missing file means nothing has been listed yet: the list is read as empty.
    if (krv_Last_Error_Missing()) return true;
    krv_Cover_Error("Error ***: can't read the coverage snapshot list " + list_Path + ", " +
                    krv_Last_Error_Text() + "; the coverage database will not be saved");
    return false;
  }
  // Names already known are taken to be the file's first usable lines, so they are skipped by
  // position. With 3 known and 5 usable lines, only the last 2 are appended.
  size_t known = names.size();
  size_t seen = 0;
  size_t bad_Seen = 0;
  for (size_t from = 0; from < text.size();) {
    size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    std::string name = trimmed(text.substr(from, end - from));
    from = end + 1;
    if (name.empty()) continue;
    // A name from the file must not lead the copy of a pool out of the work directory.
    if (!krv_Is_Plain_File_Name(name)) {
      // bad_Seen counts unusable lines in this read. Only those beyond the ones already reported
      // are warned about, so a reread does not repeat earlier warnings.
      if (bad_Seen++ >= bad_Reported) {
        krv_Report(KrvMsg::cover_Snapshot_List,
                   {"Warning ***: the coverage snapshot list " + list_Path + " names \"" +
                    krv_Clip_For_Message(name) + "\", which is not a file of the work directory; it is ignored"});
        bad_Reported = bad_Seen;
      }
      continue;
    }
    // Skipped lines do not count in seen, so they do not shift the positions of the known names.
    if (seen++ < known) continue;
    names.push_back(name);
    pools.push_back(nullptr);
  }
  return true;
}

uint32_t KrvCoverSnapshots::add_Name(const std::string& name) {
  // Listing the newest name again adds nothing; the position returned is then that of the existing
  // last entry.
  if (names.empty() || names.back() != name) {
    names.push_back(name);
    pools.push_back(nullptr);
  }
  return static_cast<uint32_t>(names.size());
}

std::string KrvCoverSnapshots::text_With(const std::string& name) const {
  std::string text;
  for (const std::string& n : names) text += n + "\n";
  // Builds the same text that add_Name followed by write_List would write, while leaving names
  // unchanged.
  if (names.empty() || names.back() != name) text += name + "\n";
  return text;
}

bool KrvCoverSnapshots::write_List() {
  std::string text;
  for (const std::string& n : names) text += n + "\n";
  if (krv_Write_File_Whole(list_Path, text)) return true;
  // When krv_Cover_Folder_Error returns true, false is returned without this list's own message.
  // Otherwise only the first failure of this instance is reported.
  if (krv_Cover_Folder_Error(krv_Cover_Work_Dir(), krv_Last_Error())) return false;
  if (!write_Reported)
    krv_Cover_Error("Error ***: can't write the coverage snapshot list " + list_Path + ", " +
                    krv_Last_Error_Text());
  write_Reported = true;
  return false;
}

namespace {

// The sweep holds the pool through a descriptor that only reads: the mark is
// cleared through one that writes, opened on the same file, so that no later
// run reports the pool again.
void clear_Finished_Mark(const std::string& path, int held_Fd) {
  // O_NONBLOCK keeps the open from waiting on a FIFO put in place of the pool. The inode check
  // writes only when the name still leads to the file that held_Fd holds.
  const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  struct stat opened {
  }, held{};
  if (fstat(fd, &opened) == 0 && fstat(held_Fd, &held) == 0 && opened.st_dev == held.st_dev &&
      opened.st_ino == held.st_ino) {
    const unsigned char unfinished[4] = {0, 0, 0, 0};
    // The result is not checked: a failed write leaves the mark in place, and a later run may
    // report the pool again.
    [[maybe_unused]] ssize_t cleared = pwrite(fd, unfinished, 4, 0);
  }
  ::close(fd);
}

}  // namespace

void KrvCoverSnapshots::relist(const std::vector<KrvUnlistedPool>& finished) {
  if (finished.empty()) return;
  const std::string does_Not_Name = "Warning ***: the coverage snapshot list " + list_Path + " does not name ";
  bool listed = false;
  for (const KrvUnlistedPool& pool : finished) {
    const std::string what =
        pool.name + ", a pool that a run finished as snapshot " + std::to_string(pool.position);
    // A position beyond the list's length means lines were lost after the pool was listed. For
    // example, with 4 names, a pool finished as snapshot 5 or later is appended after them.
    // Otherwise later runs have taken its position.
    if (pool.position > names.size()) {
      krv_Report(KrvMsg::cover_Snapshot_List,
                 {does_Not_Name + what +
                  "; the list was cut or its run was killed while listing it: it is listed again"});
      names.push_back(pool.name);
      pools.push_back(nullptr);
      listed = true;
      continue;
    }
    krv_Report(KrvMsg::cover_Snapshot_List,
               {does_Not_Name + what + "; runs listed since did not add its counts, and listed as the newest it " +
                "would lose theirs: it is dropped"});
    clear_Finished_Mark(krv_Cover_File_Path(pool.name), pool.lock_Fd);
  }
  // The names listed again now count as known at creation.
  count_At_Creation = static_cast<uint32_t>(names.size());
  // Only listing a pool again rewrites the file; dropping one changes no line.
  if (listed) write_List();
}
