// File and folder names of KrvUtil.h: name parts, free numbered names,
// existence and directory creation.
#include "KrvUtil.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <unordered_map>

#include "KrvErrorBlock.h"
#include "KrvNumberedFile.h"
#include "KrvTextScan.h"

using krv_text::all_Of;
using krv_text::split_Into;

namespace {

bool is_Directory(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// 0 when the directory is there afterwards, else the reason (errno); a name
// held by something that is no directory is ENOTDIR, as for its children.
int make_Dir(const std::string& path) {
  if (mkdir(path.c_str(), 0777) == 0) return 0;
  const int code = errno;
  if (code != EEXIST) return code;
  return is_Directory(path) ? 0 : ENOTDIR;
}

bool is_Only_Points(const std::string& part) {
  return all_Of(part, 0, [](char c) { return c == '.'; });
}

}  // namespace

std::string get_File_Base(const std::string& name) { return name.substr(0, name.rfind('.')); }

std::string get_File_Ext(const std::string& name) {
  size_t point = name.rfind('.');
  return point == std::string::npos ? "" : name.substr(point + 1);
}

std::string get_Dir_Part(const std::string& name) {
  size_t slash = name.rfind('/');
  return slash == std::string::npos ? "" : name.substr(0, slash + 1);
}

std::string get_File_Part(const std::string& name) {
  size_t slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

namespace {

// How a numbered name is taken: 0 when it is now this run's, EEXIST when it
// was taken already, another errno when no name can be taken.
using Claim = int (*)(const std::string& candidate, const std::string& temp);

int create_Empty(const std::string& candidate, const std::string&) {
  int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  close(fd);
  return 0;
}

int link_Whole(const std::string& candidate, const std::string& temp) {
  if (link(temp.c_str(), candidate.c_str()) == 0) return 0;
  if (errno == EEXIST) return EEXIST;
  // A file system without hard links: reserve the name, then put the whole
  // file over it at once.
  if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP && errno != EMLINK) return errno;
  if (int taken = create_Empty(candidate, temp)) return taken;
  return std::rename(temp.c_str(), candidate.c_str()) == 0 ? 0 : errno;
}

int name_Free(const std::string& candidate, const std::string&) { return is_File_Exist(candidate) ? EEXIST : 0; }

// The last number claimed for each name: a long run of saves goes on after
// it instead of probing every earlier name again. It counts only while that
// file is still there, so an emptied directory (or another working directory)
// starts at 0 again. The search wraps around below it before giving up. Kept
// for the whole run: threads may still save at unload. A claim that only
// looks (remember false) leaves the table alone.
bool find_Free_Name(const std::string& name, uint32_t max, Claim claim, const std::string& temp, bool remember,
                    std::string& candidate, int& code) {
  std::string file = get_File_Part(name);
  std::string head = get_Dir_Part(name) + get_File_Base(file);
  std::string tail = file.find('.') == std::string::npos ? "" : "." + get_File_Ext(file);
  static std::mutex& lock = *new std::mutex;
  static std::unordered_map<std::string, uint32_t>& last_Claimed = *new std::unordered_map<std::string, uint32_t>;
  std::lock_guard<std::mutex> guard(lock);
  uint32_t start = 0;
  auto known = last_Claimed.find(name);
  if (known != last_Claimed.end() && uint64_t(known->second) + 1 < max &&
      is_File_Exist(head + int_To_Str(known->second) + tail))
    start = known->second + 1;
  code = EEXIST;
  for (uint64_t tried = 0; tried < max; ++tried) {
    const uint32_t counter = uint32_t((start + tried) % max);
    candidate = head + int_To_Str(counter) + tail;
    code = claim(candidate, temp);
    if (code == 0) {
      if (!remember) return true;
      // Many different names would grow the table without end.
      if (known == last_Claimed.end() && last_Claimed.size() >= 4096) last_Claimed.clear();
      last_Claimed[name] = counter;
      return true;
    }
    if (code != EEXIST) return false;
  }
  candidate = max == 0 ? "" : head + int_To_Str(max - 1) + tail;
  return false;
}

void report_All_Taken(uint32_t max) {
  krv_Report(KrvMsg::too_Many_Files,
             {"There are at least more than " + int_To_Str(max) + " files in this mame please delete them"});
}

}  // namespace

std::string get_Free_File_Name(const std::string& name, uint32_t max) {
  std::string candidate;
  int code = 0;
  if (find_Free_Name(name, max, create_Empty, "", true, candidate, code) || code != EEXIST) return candidate;
  report_All_Taken(max);
  return candidate;
}

std::string krv_Next_Free_File_Name(const std::string& name, uint32_t max) {
  std::string candidate;
  int code = 0;
  if (find_Free_Name(name, max, name_Free, "", false, candidate, code)) return candidate;
  report_All_Taken(max);
  return "";
}

std::string krv_Link_Free_File_Name(const std::string& temp, const std::string& name, uint32_t max) {
  std::string candidate;
  int code = 0;
  if (find_Free_Name(name, max, link_Whole, temp, true, candidate, code)) return candidate;
  if (code == EEXIST) report_All_Taken(max);
  errno = code;
  return "";
}

// Asks the file system rather than opening: opening a FIFO would block.
bool is_File_Exist(const std::string& name) {
  struct stat info;
  return ::stat(name.c_str(), &info) == 0;
}

bool make_Dir_Path(const std::string& path) {
  if (path.empty()) return true;
  std::string whole = replace_Char(path, '\\', '/');
  if (make_Dir(whole) == 0) return true;
  // Create each missing parent in turn. The reason kept is that of the first
  // mkdir failing after the last one that worked: the deeper ones then fail
  // only because that parent is missing ("No such file or directory").
  std::string prefix = whole[0] == '/' ? "/" : "";
  std::vector<std::string> parts;
  split_Into(whole, '/', parts);
  bool first = true;
  int reason = 0;
  for (const std::string& part : parts) {
    prefix += (first ? "" : "/") + part;
    first = false;
    if (is_Only_Points(part)) continue;
    const int code = make_Dir(prefix);
    if (code == 0 || reason == 0) reason = code;
  }
  const int code = make_Dir(whole);
  if (code == 0) return true;
  errno = reason != 0 ? reason : code;
  return false;
}
