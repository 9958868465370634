// Stacks for coroutine processes. Address space is reserved in slabs and the
// kernel commits a page only when it is first touched, so a waiting process
// costs the few pages it has used. Each stack has a guard region below it: an
// overflow faults at once instead of writing into the next stack. The code
// is compiled with stack-clash probing, which touches every page of a large
// frame, so no frame steps over the guard. Freed stacks are kept and handed
// out again.
#ifndef KRV_STACK_POOL_H
#define KRV_STACK_POOL_H

#include <cstddef>
#include <string>
#include <vector>

struct KrvStack {
  char* bottom = nullptr;  // lowest usable address
  size_t size = 0;         // usable bytes; the stack grows down from bottom + size
};

class KrvStackPool {
 public:
  static const size_t stack_Size = size_t(1) << 20;
  // Larger than the most a probed frame leaves untouched (a page), with room to
  // spare for code built without probing; it costs address space only.
  static const size_t guard_Size = size_t(64) << 10;

  static KrvStackPool& get();

  // False, with the reason in error, when no address space can be had.
  bool take(KrvStack& stack, std::string& error);
  void give(const KrvStack& stack);

  size_t in_Use() const { return taken; }
  size_t reserved() const { return slabs * per_Slab; }

 private:
  static const size_t per_Slab = 64;
  bool add_Slab(std::string& error);
  bool install_Guard(char* guard, std::string& error);

  std::vector<char*> free_Stacks;
  size_t taken = 0;
  size_t slabs = 0;
};

#endif
