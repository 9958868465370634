/*
 * Keeps every file the framework reads or writes a regular file. open_Regular opens without
 * blocking and checks the file for the readers; krv_Open_Output does the same for writers and then
 * empties or appends. Each outcome comes back as a KrvFileResult, whose status and errno
 * describe() turns into text for messages. Whole-file writes go to a "<path>.tmp<pid>" file that
 * is renamed over the target, and krv_Is_Stale_Temp recognises such files left behind by a process
 * that has died.
 */
#include "KrvFileIo.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <climits>
#include <cstring>
#include <vector>

std::string KrvFileResult::describe() const {
  switch (status) {
    case KrvFileStatus::ok:
      return "no error";
    case KrvFileStatus::missing:
      // The system's words: "No such file or directory", "Not a directory".
      if (code != 0) break;
      return "no such file";
    case KrvFileStatus::not_Regular:
      return "it is not a regular file";
    case KrvFileStatus::too_Big:
      // The limit named is always krv_Max_Read_Bytes, even when a caller passed a smaller
      // max_Bytes to the read.
      return "it is larger than " + std::to_string(krv_Max_Read_Bytes()) + " bytes";
    case KrvFileStatus::failed:
      break;
  }
  return std::strerror(code);
}

std::string KrvFileResult::describe(const std::string& name) const {
  std::string text = describe();
  // Only a missing file with a relative name gets the directory; if getcwd fails, the text goes
  // without it.
  if (!missing() || name.empty() || name[0] == '/') return text;
  std::vector<char> dir(PATH_MAX);
  if (getcwd(dir.data(), dir.size())) text += " (looked for in " + std::string(dir.data()) + ")";
  return text;
}

namespace {

KrvFileResult failure(KrvFileStatus status, int code = 0) { return KrvFileResult{status, code}; }

KrvFileResult from_Errno() {
  // errno is kept as the code, so describe() prints the system's own reason even for a missing
  // file.
  return failure(errno == ENOENT || errno == ENOTDIR ? KrvFileStatus::missing : KrvFileStatus::failed, errno);
}

// Opens without blocking (a FIFO with no writer would block the open) and
// keeps the descriptor only for a regular file, which then reads blocking.
int open_Regular(const std::string& path, int flags, KrvFileResult& result, struct stat& info) {
  // O_CLOEXEC keeps the descriptor out of programs the process execs, and O_NOCTTY stops a
  // terminal from becoming the controlling one; mode 0644 only matters when O_CREAT is passed (the
  // read-write open).
  int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
  if (fd < 0) {
    result = from_Errno();
    return -1;
  }
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    result = failure(KrvFileStatus::not_Regular);
    ::close(fd);
    return -1;
  }
  // Back to blocking, so later reads wait for data instead of failing with EAGAIN.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  result = KrvFileResult{};
  return fd;
}

bool write_All(int fd, const char* data, size_t n) {
  while (n > 0) {
    ssize_t done = ::write(fd, data, n);
    if (done < 0 && errno == EINTR) continue;
    if (done < 0) return false;
    // A write that takes nothing is reported as a full disk, so the loop cannot spin forever.
    if (done == 0) {
      errno = ENOSPC;
      return false;
    }
    data += done;
    n -= static_cast<size_t>(done);
  }
  return true;
}

}  // namespace

KrvFileResult krv_Read_Regular_File(const std::string& path, std::string& bytes, size_t max_Bytes) {
  // Cleared first, so on any early failure the caller finds bytes empty.
  bytes.clear();
  KrvFileResult result;
  struct stat info;
  int fd = open_Regular(path, O_RDONLY, result, info);
  if (fd < 0) return result;
  // The size when opened bounds the read: a file that grows meanwhile still ends.
  const uint64_t size = static_cast<uint64_t>(info.st_size);
  if (size > max_Bytes) {
    ::close(fd);
    return failure(KrvFileStatus::too_Big);
  }
  bytes.resize(static_cast<size_t>(size));
  size_t have = 0;
  while (have < bytes.size()) {
    ssize_t n = ::read(fd, &bytes[have], bytes.size() - have);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // bytes keeps what was read before the error, trimmed below.
      result = failure(KrvFileStatus::failed, errno);
      break;
    }
    if (n == 0) break;  // shrank meanwhile
    have += static_cast<size_t>(n);
  }
  bytes.resize(have);
  ::close(fd);
  return result;
}

FILE* krv_Open_Regular_File(const std::string& path, KrvFileResult& result) {
  struct stat info;
  int fd = open_Regular(path, O_RDONLY, result, info);
  if (fd < 0) return nullptr;
  // On success the FILE owns fd and fclose closes it; on failure fd is closed here.
  FILE* file = fdopen(fd, "r");
  if (!file) {
    result = failure(KrvFileStatus::failed, errno);
    ::close(fd);
  }
  return file;
}

int krv_Open_Regular_Rw(const std::string& path, KrvFileResult& result) {
  struct stat info;
  return open_Regular(path, O_RDWR | O_CREAT, result, info);
}

bool krv_Write_All(int fd, const char* data, size_t n) { return write_All(fd, data, n); }

int krv_Open_Output(const std::string& path, KrvOutMode mode, KrvFileResult& result) {
  // Not emptied at the open: a refused file is left as it was.
  const int flags = O_WRONLY | O_CREAT | (mode == KrvOutMode::append ? O_APPEND : 0);
  int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
  if (fd < 0) {
    // A FIFO that nobody reads refuses a non-blocking open for writing.
    const bool irregular = errno == ENXIO || errno == EISDIR;
    result = irregular ? failure(KrvFileStatus::not_Regular) : failure(KrvFileStatus::failed, errno);
    return -1;
  }
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    result = failure(KrvFileStatus::not_Regular);
    ::close(fd);
    return -1;
  }
  // Emptied only after the file is known to be regular, so a refused path is never truncated.
  if (mode == KrvOutMode::truncate && ftruncate(fd, 0) != 0) {
    result = failure(KrvFileStatus::failed, errno);
    ::close(fd);
    return -1;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  result = KrvFileResult{};
  return fd;
}

FILE* krv_Open_Output_File(const std::string& path, KrvOutMode mode, KrvFileResult& result) {
  int fd = krv_Open_Output(path, mode, result);
  if (fd < 0) return nullptr;
  FILE* file = fdopen(fd, mode == KrvOutMode::append ? "a" : "w");
  if (!file) {
    result = failure(KrvFileStatus::failed, errno);
    ::close(fd);
  }
  return file;
}

bool krv_Read_Line_Piece(FILE* file, std::string& piece, size_t max_Chars, bool& ended) {
  piece.clear();
  ended = false;
  int c;
  // With max_Chars 3, "abc\n" gives "abc" with ended true, because the newline is tested first;
  // "abcde\n" gives "abc" with ended false and 'd' pushed back, and then "de" with ended true.
  while ((c = std::getc(file)) != EOF) {
    if (c == '\n') {
      ended = true;
      break;
    }
    if (piece.size() == max_Chars) {
      std::ungetc(c, file);
      return true;
    }
    piece += static_cast<char>(c);
  }
  // A last line with no newline still comes back with ended true; the call after that returns
  // false.
  if (c == EOF) {
    if (piece.empty() && !ended) return false;
    ended = true;
  }
  if (!piece.empty() && piece.back() == '\r') piece.pop_back();
  return true;
}

uint64_t krv_Skip_Line_Rest(FILE* file) {
  uint64_t skipped = 0;
  int c;
  while ((c = std::getc(file)) != EOF && c != '\n') ++skipped;
  return skipped;
}

// The pid keeps processes that write the same path off each other's temporary: "cov.dat" in
// process 4123 becomes "cov.dat.tmp4123".
std::string krv_Temp_Name(const std::string& path) { return path + ".tmp" + std::to_string(getpid()); }

KrvFileResult krv_Write_Whole_Atomic(const std::string& path, const std::string& bytes) {
  const std::string temp = krv_Temp_Name(path);
  // O_TRUNC empties a leftover temporary of this same name.
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return failure(KrvFileStatus::failed, errno);
  KrvFileResult result;
  if (!write_All(fd, bytes.data(), bytes.size())) result = failure(KrvFileStatus::failed, errno);
  // A write error can first show up at close, so close is checked before the rename is allowed.
  if (::close(fd) != 0 && result.ok()) result = failure(KrvFileStatus::failed, errno);
  if (result.ok() && std::rename(temp.c_str(), path.c_str()) != 0) result = failure(KrvFileStatus::failed, errno);
  if (!result.ok()) ::unlink(temp.c_str());
  return result;
}

KrvFileResult krv_Write_Whole_Output(const std::string& path, const std::string& bytes) {
  // Refused like krv_Open_Output refuses it: a FIFO, a device or a directory
  // in the file's place stays as it is.
  struct stat info;
  // A failed stat (for instance a missing file) does not refuse the write; the atomic write
  // creates the file.
  if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) return failure(KrvFileStatus::not_Regular);
  return krv_Write_Whole_Atomic(path, bytes);
}

bool krv_Is_Stale_Temp(const std::string& name) {
  size_t at = name.rfind(".tmp");
  // at 0 rejects a name that is only ".tmp…", and a name ending in ".tmp" has no pid;
  // "out.txt.tmp812" passes with digits "812".
  if (at == std::string::npos || at == 0 || at + 4 == name.size()) return false;
  const std::string digits = name.substr(at + 4);
  if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) return false;
  const long pid = std::strtol(digits.c_str(), nullptr, 10);
  if (pid <= 0) return false;
  // Only a process that no longer exists cannot finish its rename.
  return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

std::string krv_Clip_For_Message(const std::string& text, size_t max_Chars) {
  if (text.size() <= max_Chars) return text;
  // A 250-character text with max_Chars 200 keeps 200 characters and adds " ... [50 more
  // characters]".
  return text.substr(0, max_Chars) + " ... [" + std::to_string(text.size() - max_Chars) + " more characters]";
}
