#include "KrvMappedPool.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

#include "KrvCoverFiles.h"
#include "KrvCoverGlobals.h"
#include "KrvFileIo.h"

static constexpr uint32_t krv_Pool_Step = 1024;

// Pool errors are one console line each, the code right after the text,
// then the system's reason.
void KrvMappedPool::report(const char* text) {
  const int code = errno;
  std::cout << text << code << ": " << std::strerror(code) << std::endl;
}

bool KrvMappedPool::open(const std::string& name, int32_t baseSnapshot, int claimed_Fd) {
  close();
  base_Snapshot = baseSnapshot;
  path = krv_Cover_File_Path(name);
  KrvFileResult result;
  file = claimed_Fd >= 0 ? claimed_Fd : krv_Open_Regular_Rw(path, result);
  if (file < 0) {
    // A FIFO or a device cannot hold a pool: mapping one is what fails.
    errno = result.status == KrvFileStatus::not_Regular ? ENODEV : result.code;
    report(result.status == KrvFileStatus::not_Regular ? "Error on map" : "Error on create");
    return false;
  }
  struct stat st {};
  if (fstat(file, &st) != 0 || st.st_size > static_cast<off_t>(0xFFFFFFFFu)) {
    if (errno == 0 || st.st_size > 0) errno = EFBIG;
    report("Error on map");
    close();
    return false;
  }
  uint32_t file_Size = static_cast<uint32_t>(st.st_size);
  const uint32_t want = file_Size == 0 ? krv_Pool_Step : file_Size;
  if (!map(want) && !go_To_Memory(errno, want)) {
    report("Error on map");
    close();
    return false;
  }
  used = 0;
  return true;
}

bool KrvMappedPool::open_Memory(const std::string& name, const std::string& bytes) {
  close();
  path = krv_Cover_File_Path(name);
  in_Memory = true;
  const uint64_t want = bytes.size() < krv_Pool_Step ? krv_Pool_Step : bytes.size();
  if (want > 0xFFFFFFFFu || !map_Memory(static_cast<uint32_t>(want))) {
    close();
    return false;
  }
  std::memcpy(view, bytes.data(), bytes.size());
  return true;
}

bool KrvMappedPool::map_Memory(uint32_t new_Size) {
  void* new_View = mmap(nullptr, new_Size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (new_View == MAP_FAILED) return false;
  if (view) {
    std::memcpy(new_View, view, size < new_Size ? size : new_Size);
    munmap(view, size);
  }
  view = new_View;
  size = new_Size;
  return true;
}

bool KrvMappedPool::go_To_Memory(int code, uint32_t new_Size) {
  const size_t slash = path.rfind('/');
  if (in_Memory || !krv_Cover_Folder_Error(path.substr(0, slash == std::string::npos ? 0 : slash), code))
    return false;
  // The file stays open, and with it this run's claim on its name.
  in_Memory = true;
  return map_Memory(new_Size);
}

// Extends the file when needed and maps it whole; the old view stays until
// the new one exists, so a failure leaves the pool as it was.
bool KrvMappedPool::map(uint32_t new_Size) {
  if (in_Memory) return map_Memory(new_Size);
  struct stat st {};
  if (fstat(file, &st) != 0) return false;
  if (static_cast<uint64_t>(st.st_size) < new_Size) {
    // Blocks taken now: a page of a full device that the mapping first
    // touches would kill the run with SIGBUS instead of failing here.
    const int taken = posix_fallocate(file, st.st_size, static_cast<off_t>(new_Size - st.st_size));
    if (taken != 0 && taken != EOPNOTSUPP && taken != EINVAL) {
      [[maybe_unused]] int restored = ftruncate(file, st.st_size);
      errno = taken;
      return false;
    }
    if (taken != 0 && ftruncate(file, static_cast<off_t>(new_Size)) != 0) return false;
  }
  void* new_View = mmap(nullptr, new_Size, PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
  if (new_View == MAP_FAILED) return false;
  if (view) munmap(view, size);
  view = new_View;
  size = new_Size;
  return true;
}

uint32_t KrvMappedPool::alloc(uint32_t n) {
  if (!view) return alloc_Failed;
  uint64_t end = static_cast<uint64_t>(used) + n;
  if (end > size) {
    uint64_t grown = static_cast<uint64_t>(size) + (n > krv_Pool_Step ? n : krv_Pool_Step);
    if (grown > 0xFFFFFFFFu) {
      errno = EFBIG;
      report("allocate Error on map ");
      return alloc_Failed;
    }
    if (!map(static_cast<uint32_t>(grown)) && !go_To_Memory(errno, static_cast<uint32_t>(grown))) {
      report("allocate Error on map ");
      return alloc_Failed;
    }
  }
  uint32_t offset = used;
  used = static_cast<uint32_t>(end);
  return offset;
}

void* KrvMappedPool::get_Ptr(uint32_t offset) const {
  if (!view || offset >= size) return nullptr;
  return static_cast<char*>(view) + offset;
}

std::string KrvMappedPool::get_Name() const {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool KrvMappedPool::sync() {
  if (!view || in_Memory) return false;
  return msync(view, size, MS_SYNC) == 0 && fsync(file) == 0;
}

void KrvMappedPool::close() {
  if (view) {
    if (!in_Memory) msync(view, size, MS_ASYNC);
    munmap(view, size);
  }
  view = nullptr;
  in_Memory = false;
  if (file >= 0) ::close(file);
  file = -1;
  used = size = 0;
}
