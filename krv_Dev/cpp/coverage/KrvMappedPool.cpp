#include "KrvMappedPool.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>

#include "KrvCoverFiles.h"
#include "KrvFileIo.h"

static constexpr uint32_t krv_Pool_Step = 1024;

// Pool errors are one console line each, the code right after the text.
void KrvMappedPool::report(const char* text) { std::cout << text << errno << std::endl; }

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
  if (!map(file_Size == 0 ? krv_Pool_Step : file_Size)) {
    report("Error on map");
    close();
    return false;
  }
  used = 0;
  return true;
}

// Extends the file when needed and maps it whole; the old view stays until
// the new one exists, so a failure leaves the pool as it was.
bool KrvMappedPool::map(uint32_t new_Size) {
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
    if (!map(static_cast<uint32_t>(grown))) {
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
  if (!view) return false;
  return msync(view, size, MS_SYNC) == 0 && fsync(file) == 0;
}

void KrvMappedPool::close() {
  if (view) {
    msync(view, size, MS_ASYNC);
    munmap(view, size);
  }
  view = nullptr;
  if (file >= 0) ::close(file);
  file = -1;
  used = size = 0;
}
