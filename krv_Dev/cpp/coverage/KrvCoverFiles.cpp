#include "KrvCoverFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "KrvConfig.h"

static int last_Error = 0;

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

uint32_t krv_Process_Id() { return static_cast<uint32_t>(getpid()); }

int krv_Last_Error() { return last_Error; }

static bool fail() {
  last_Error = errno;
  return false;
}

static bool write_All(int fd, const char* data, size_t n) {
  while (n > 0) {
    ssize_t done = ::write(fd, data, n);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    data += done;
    n -= static_cast<size_t>(done);
  }
  return true;
}

bool krv_Read_File_Whole(const std::string& path, std::string& bytes) {
  bytes.clear();
  int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return fail();
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      fail();
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    bytes.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return true;
}

bool krv_Copy_File(const std::string& source, const std::string& target) {
  std::string bytes;
  if (!krv_Read_File_Whole(source, bytes)) return false;
  int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return fail();
  bool ok = write_All(fd, bytes.data(), bytes.size());
  if (!ok) fail();
  if (::close(fd) != 0 && ok) ok = fail();
  return ok;
}

bool krv_Claim_File(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (fd < 0) return fail();
  ::close(fd);
  return true;
}

bool krv_Write_File_Whole(const std::string& path, const std::string& bytes) {
  const std::string temp = path + ".tmp" + std::to_string(krv_Process_Id());
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return fail();
  bool ok = write_All(fd, bytes.data(), bytes.size());
  if (!ok) fail();
  if (::close(fd) != 0 && ok) ok = fail();
  if (ok && std::rename(temp.c_str(), path.c_str()) != 0) ok = fail();
  if (!ok) std::remove(temp.c_str());
  return ok;
}
