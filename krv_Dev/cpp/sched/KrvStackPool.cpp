#include "KrvStackPool.h"

#include <sys/mman.h>

#include <cerrno>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#define KRV_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KRV_ASAN 1
#endif
#endif
#ifdef KRV_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace {
// Linux 6.13 and later mark guard regions inside one mapping without splitting
// it; older kernels need mprotect, which costs one more mapping per stack.
const int madv_Guard_Install = 102;
enum guard_Method { guard_Unknown, guard_Madvise, guard_Mprotect };
guard_Method method = guard_Unknown;
}  // namespace

KrvStackPool& KrvStackPool::get() {
  // Never freed: stacks may still be in use while static objects are destroyed.
  static KrvStackPool* pool = new KrvStackPool();
  return *pool;
}

bool KrvStackPool::take(KrvStack& stack, std::string& error) {
  if (free_Stacks.empty() && !add_Slab(error)) return false;
  stack.bottom = free_Stacks.back();
  stack.size = stack_Size;
  free_Stacks.pop_back();
  ++taken;
  return true;
}

void KrvStackPool::give(const KrvStack& stack) {
#ifdef KRV_ASAN
  // Frames of the process that used it may still be poisoned.
  __asan_unpoison_memory_region(stack.bottom, stack.size);
#endif
  free_Stacks.push_back(stack.bottom);
  --taken;
}

bool KrvStackPool::install_Guard(char* guard, std::string& error) {
  if (method != guard_Mprotect) {
    if (madvise(guard, guard_Size, madv_Guard_Install) == 0) {
      method = guard_Madvise;
      return true;
    }
    if (method == guard_Madvise) {
      error = std::string("guard page refused: ") + std::strerror(errno);
      return false;
    }
    method = guard_Mprotect;
  }
  if (mprotect(guard, guard_Size, PROT_NONE) == 0) return true;
  error = std::string("guard page refused: ") + std::strerror(errno);
  return false;
}

bool KrvStackPool::add_Slab(std::string& error) {
  const size_t slot = guard_Size + stack_Size;
  void* base =
      mmap(nullptr, slot * per_Slab, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (base == MAP_FAILED) {
    error = std::string("no address space for process stacks: ") + std::strerror(errno);
    return false;
  }
  char* slab = static_cast<char*>(base);
  // Handed out from the low end first, so a new slab's stacks go last.
  for (size_t i = per_Slab; i-- > 0;) {
    char* guard = slab + i * slot;
    if (!install_Guard(guard, error)) {
      munmap(base, slot * per_Slab);
      return false;
    }
  }
  for (size_t i = per_Slab; i-- > 0;) free_Stacks.push_back(slab + i * slot + guard_Size);
  ++slabs;
  return true;
}
