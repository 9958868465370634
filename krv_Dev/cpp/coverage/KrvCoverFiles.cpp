#include "KrvCoverFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <vector>

#include "KrvConfig.h"
#include "KrvFileIo.h"

namespace {

KrvFileResult last_Result;

bool fail(const KrvFileResult& result) {
  last_Result = result;
  return false;
}

bool fail_Errno() { return fail(KrvFileResult{KrvFileStatus::failed, errno}); }

// A pool that has not changed for this long belongs to no run still starting up.
constexpr time_t orphan_Age_Seconds = 60;

// The files whose whole-file writes leave "<name>.tmp<pid>" behind when killed.
const char* const temp_Bases[] = {"krv.dgn", "snapshot", "field_map"};

bool is_Temp_Of_Database(const std::string& name) {
  for (const char* base : temp_Bases) {
    const std::string prefix = std::string(base) + ".tmp";
    if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
        name.find_first_not_of("0123456789", prefix.size()) == std::string::npos)
      return true;
  }
  return false;
}

// The reserved word at offset 0: the list position the pool's run gave it at
// its end, 0 for a pool no run finished (and for one too short to hold it).
uint32_t finished_Position(int fd) {
  unsigned char word[4] = {0, 0, 0, 0};
  if (pread(fd, word, 4, 0) != 4) return 0;
  return word[0] | word[1] << 8 | word[2] << 16 | static_cast<uint32_t>(word[3]) << 24;
}

}  // namespace

std::string krv_Current_Dir() {
  std::vector<char> buf(1024);
  while (getcwd(buf.data(), buf.size()) == nullptr) {
    if (errno != ERANGE) return ".";
    buf.resize(buf.size() * 2);
  }
  return buf.data();
}

std::string krv_Append_Path(const std::string& dir, const std::string& name) {
  std::string path = dir;
  while (!path.empty() && path.back() == '/') path.pop_back();
  return path + '/' + name;
}

std::string krv_Cover_Work_Dir() {
  const std::string& out = KrvConfig::get_Output_Dir();
  return krv_Append_Path(out.empty() ? krv_Current_Dir() : out, "krv_Cover_Work");
}

std::string krv_Cover_File_Path(const std::string& name) { return krv_Append_Path(krv_Cover_Work_Dir(), name); }

bool krv_Is_Plain_File_Name(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

bool krv_Is_Pool_Name(const std::string& name) {
  return name.size() > 4 && name.compare(0, 4, "Test") == 0 &&
         name.find_first_not_of("0123456789", 4) == std::string::npos;
}

uint32_t krv_Process_Id() { return static_cast<uint32_t>(getpid()); }

int krv_Last_Error() { return last_Result.code; }

std::string krv_Last_Error_Text() { return last_Result.describe(); }

bool krv_Last_Error_Missing() { return last_Result.missing(); }

void krv_Set_Last_Error(int code) { fail(KrvFileResult{KrvFileStatus::failed, code}); }

std::vector<std::string> krv_Cover_Dir_Names() {
  std::vector<std::string> names;
  DIR* dir = opendir(krv_Cover_Work_Dir().c_str());
  if (!dir) return names;
  while (const dirent* entry = readdir(dir)) names.emplace_back(entry->d_name);
  closedir(dir);
  return names;
}

bool krv_Read_File_Whole(const std::string& path, std::string& bytes) {
  KrvFileResult result = krv_Read_Regular_File(path, bytes);
  return result.ok() || fail(result);
}

bool krv_Copy_File(const std::string& source, int target_Fd) {
  std::string bytes;
  return krv_Read_File_Whole(source, bytes) && krv_Fill_File(target_Fd, bytes);
}

bool krv_Fill_File(int target_Fd, const std::string& bytes) {
  if (krv_Write_All(target_Fd, bytes.data(), bytes.size())) return true;
  fail_Errno();
  // A part of a pool is no pool: the run begins from an empty one.
  [[maybe_unused]] int emptied = ftruncate(target_Fd, 0);
  return false;
}

int krv_Claim_File(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return fail_Errno(), -1;
  // Fresh, so no other run can hold it; a sweep only takes pools a minute old.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    fail_Errno();
    ::close(fd);
    return -1;
  }
  return fd;
}

bool krv_Write_File_Whole(const std::string& path, const std::string& bytes) {
  KrvFileResult result = krv_Write_Whole_Atomic(path, bytes);
  return result.ok() || fail(result);
}

void krv_Remove_Stale_Temps() {
  for (const std::string& name : krv_Cover_Dir_Names())
    if (is_Temp_Of_Database(name) && krv_Is_Stale_Temp(name)) ::unlink(krv_Cover_File_Path(name).c_str());
}

std::vector<KrvUnlistedPool> krv_Sweep_Unlisted_Pools(const std::vector<std::string>& listed) {
  std::vector<KrvUnlistedPool> finished;
  const time_t now = std::time(nullptr);
  for (const std::string& name : krv_Cover_Dir_Names()) {
    if (!krv_Is_Pool_Name(name) || std::find(listed.begin(), listed.end(), name) != listed.end()) continue;
    const std::string path = krv_Cover_File_Path(name);
    KrvFileResult result;
    FILE* file = krv_Open_Regular_File(path, result);
    if (!file) continue;  // gone meanwhile, or not a pool at all
    // Held: a live run works on it, or another run is sweeping it.
    int fd = dup(fileno(file));
    std::fclose(file);
    if (fd < 0 || flock(fd, LOCK_EX | LOCK_NB) != 0) {
      if (fd >= 0) ::close(fd);
      continue;
    }
    const uint32_t position = finished_Position(fd);
    if (position != 0) {
      finished.push_back(KrvUnlistedPool{name, position, fd});
      continue;
    }
    struct stat info {};
    if (fstat(fd, &info) == 0 && info.st_mtime + orphan_Age_Seconds <= now) ::unlink(path.c_str());
    ::close(fd);
  }
  std::sort(finished.begin(), finished.end(), [](const KrvUnlistedPool& a, const KrvUnlistedPool& b) {
    return a.position != b.position ? a.position < b.position : a.name < b.name;
  });
  return finished;
}
