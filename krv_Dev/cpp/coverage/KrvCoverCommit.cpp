/*
 * Replaces a coverage index file and its list file through temporaries: each is written, locked
 * with flock and synced, then renamed over its path, the index before the list. A failure up to
 * the index rename removes both temporaries and leaves both files as they were. A failed list
 * rename leaves its temporary on disk, unlocked. recover deletes temporaries whose lock is free.
 * Before that, when no index temporary is left, it renames in a lone list temporary that extends
 * the current list.
 */
#include "KrvCoverCommit.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "KrvConfig.h"
#include "KrvCoverFiles.h"
#include "KrvCoverGlobals.h"
#include "KrvErrorBlock.h"
#include "KrvFileIo.h"

namespace {

// Makes the renames in the work directory last through a crash.
void sync_Dir() {
  int fd = ::open(krv_Cover_Work_Dir().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // This is best effort: a directory that can't be opened, or a failed fsync, is passed over.
  if (fd < 0) return;
  [[maybe_unused]] int synced = fsync(fd);
  ::close(fd);
}

// The non-blank lines of a list, trimmed.
std::vector<std::string> list_Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t from = 0; from < text.size();) {
    size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(from, end - from);
    from = end + 1;
    // Example: "  a.pool \r" gives "a.pool", and an all-blank line is dropped.
    const size_t first = line.find_first_not_of(" \t\r\n\v\f");
    if (first == std::string::npos) continue;
    lines.push_back(line.substr(first, line.find_last_not_of(" \t\r\n\v\f") - first + 1));
  }
  return lines;
}

// The temporaries of file_Name in the work directory whose writers are gone:
// each one's flock can be had. Each is returned by its name.
std::vector<std::string> dead_Temps(const std::string& file_Name) {
  std::vector<std::string> dead;
  const std::string prefix = file_Name + ".tmp";
  for (const std::string& name : krv_Cover_Dir_Names()) {
    // Only the prefix followed by one or more digits qualifies: "x.tmp42" passes, while "x.tmp"
    // and "x.tmp4a" do not.
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        name.find_first_not_of("0123456789", prefix.size()) != std::string::npos)
      continue;
    // O_NONBLOCK keeps a FIFO of that name from blocking the open; only regular files are counted.
    int fd = ::open(krv_Cover_File_Path(name).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat info {};
    // LOCK_NB fails at once while a writer still holds the lock; a lock gained here is released by
    // the close.
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0) dead.push_back(name);
    ::close(fd);
  }
  return dead;
}

std::string file_Name_Of(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

KrvCoverCommit::KrvCoverCommit(const std::string& index_Path, const std::string& list_Path) {
  index.path = index_Path;
  index.temp = krv_Temp_Name(index_Path);
  list.path = list_Path;
  list.temp = krv_Temp_Name(list_Path);
}

KrvCoverCommit::~KrvCoverCommit() {
  drop(list);
  drop(index);
}

void KrvCoverCommit::reached(Step step) {
  if (void (*at)(int) = krv_Cover_State().commit_Step) at(step);
}

bool KrvCoverCommit::write_Temp(Temp& file, const std::string& bytes) {
  // O_TRUNC reuses a leftover of the same name, and the fsync puts the bytes on disk before a
  // rename can expose them.
  file.fd = ::open(file.temp.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC, 0644);
  // Held until renamed: a later holder of the lock tells a live writer's
  // temporary from a killed one's by it.
  bool ok = file.fd >= 0 && flock(file.fd, LOCK_EX) == 0 && krv_Write_All(file.fd, bytes.data(), bytes.size()) &&
            fsync(file.fd) == 0;
  if (!ok) {
    failed_Path = file.path;
    krv_Set_Last_Error(errno);
  }
  return ok;
}

bool KrvCoverCommit::write(const std::string& index_Bytes, const std::string& list_Text) {
  // The list temporary is written only after the index temporary; either failure removes both.
  if (write_Temp(index, index_Bytes) && write_Temp(list, list_Text)) return true;
  drop(list);
  drop(index);
  return false;
}

bool KrvCoverCommit::rename_Temp(Temp& file) {
  // The descriptor stays open across the rename, so the lock holds until the file has its real
  // name.
  if (std::rename(file.temp.c_str(), file.path.c_str()) != 0) {
    failed_Path = file.path;
    krv_Set_Last_Error(errno);
    return false;
  }
  ::close(file.fd);
  file.fd = -1;
  file.temp.clear();
  sync_Dir();
  return true;
}

bool KrvCoverCommit::rename_Index() {
  if (rename_Temp(index)) return true;
  // A failure here leaves both real files unchanged, so both temporaries go.
  drop(list);
  drop(index);
  return false;
}

bool KrvCoverCommit::rename_List() {
  if (rename_Temp(list)) return true;
  // Left for the next holder, which renames it; unheld, it reads as a killed run's.
  ::close(list.fd);
  list.fd = -1;
  list.temp.clear();
  return false;
}

void KrvCoverCommit::drop(Temp& file) {
  // A temporary is unlinked only while this object still has it open; a closed one is left for
  // recover.
  if (!file.temp.empty() && file.fd >= 0) ::unlink(file.temp.c_str());
  if (file.fd >= 0) ::close(file.fd);
  file.fd = -1;
  file.temp.clear();
}

void KrvCoverCommit::recover(const std::string& index_Path, const std::string& list_Path) {
  const std::vector<std::string> index_Temps = dead_Temps(file_Name_Of(index_Path));
  const std::vector<std::string> list_Temps = dead_Temps(file_Name_Of(list_Path));
  bool rolled = false;
  // A lone list temporary with no index temporary fits a run killed between its two renames.
  if (index_Temps.empty() && list_Temps.size() == 1) {
    const std::string temp = krv_Cover_File_Path(list_Temps[0]);
    std::string current, pending;
    const bool readable = krv_Read_File_Whole(list_Path, current) || krv_Last_Error_Missing();
    const std::vector<std::string> now = list_Lines(current);
    // An unreadable temporary compares equal to the list, so it is never renamed.
    const std::vector<std::string> then = krv_Read_File_Whole(temp, pending) ? list_Lines(pending) : now;
    // It was made from the list as it is: under the lock, no run listed since.
    bool extends = readable && then.size() > now.size();
    // Example: with the list [a, b], a temporary [a, b, c] is renamed in, but [a, c, d] is not.
    for (size_t i = 0; extends && i < now.size(); ++i) extends = then[i] == now[i];
    if (extends && std::rename(temp.c_str(), list_Path.c_str()) == 0) {
      sync_Dir();
      rolled = true;
      krv_Report(KrvMsg::cover_Pool_Relisted,
                 {"Warning ***: a run was killed while it listed its coverage pool " + then.back() + " in " +
                  list_Path + "; its index was written, so the pool is listed now"});
    }
  }
  // A renamed first temporary no longer exists under its old name; every other dead temporary is
  // deleted.
  for (size_t i = rolled ? 1 : 0; i < list_Temps.size(); ++i) ::unlink(krv_Cover_File_Path(list_Temps[i]).c_str());
  for (const std::string& name : index_Temps) ::unlink(krv_Cover_File_Path(name).c_str());
}
