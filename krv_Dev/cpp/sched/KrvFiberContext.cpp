// The coroutine backend: each process runs on its own stack on the simulator's
// thread, switched with Boost.Context.
#include <cxxabi.h>

#include <boost/context/fiber.hpp>
#include <cstring>
#include <memory>
#include <utility>

#include "KrvProcContext.h"
#include "KrvStackPool.h"

#if defined(__SANITIZE_ADDRESS__)
#define KRV_ASAN 1
#endif
#if defined(__SANITIZE_THREAD__)
#define KRV_TSAN 1
#endif
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KRV_ASAN 1
#endif
#if __has_feature(thread_sanitizer)
#define KRV_TSAN 1
#endif
#endif
#ifdef KRV_ASAN
#include <sanitizer/common_interface_defs.h>
#endif
#ifdef KRV_TSAN
#include <sanitizer/tsan_interface.h>
#endif

namespace ctx = boost::context;

namespace {

// The C++ runtime keeps the exceptions being handled, and the count of those
// being thrown, per thread. Processes sharing the thread must each keep their
// own, or a process that waits inside a catch block would see another
// process's exception on its return. This mirrors the runtime's own record.
struct Eh_State {
  void* caught = nullptr;
  unsigned int uncaught = 0;
};

void swap_Eh_State(Eh_State& saved) {
  auto* live = reinterpret_cast<Eh_State*>(abi::__cxa_get_globals());
  std::swap(*live, saved);
}

// Hands Boost.Context the stack taken from the pool, and gives it back.
class Pool_Stack {
 public:
  explicit Pool_Stack(const KrvStack& stack) : stack(stack) {}
  ctx::stack_context allocate() {
    ctx::stack_context sc;
    sc.size = stack.size;
    sc.sp = stack.bottom + stack.size;
    return sc;
  }
  void deallocate(ctx::stack_context&) { KrvStackPool::get().give(stack); }

 private:
  KrvStack stack;
};

class KrvFiberContext final : public KrvProcContext {
 public:
  KrvFiberContext(Entry entry, void* arg, const KrvStack& stack);
  ~KrvFiberContext() override;
  void enter() override;
  void leave() override;

 private:
  ctx::fiber run(ctx::fiber&& from);

  Entry entry;
  void* arg;
  KrvStack stack;
  ctx::fiber process;  // the process, while it is switched out
  ctx::fiber caller;   // the scheduler's side, while the process runs
  Eh_State eh_Saved;   // the switched-out side's exception state
#ifdef KRV_ASAN
  const void* caller_Bottom = nullptr;
  size_t caller_Size = 0;
#endif
#ifdef KRV_TSAN
  void* tsan_Fiber = nullptr;
  void* tsan_Caller = nullptr;
#endif
};

KrvFiberContext::KrvFiberContext(Entry e, void* a, const KrvStack& s) : entry(e), arg(a), stack(s) {
  process = ctx::fiber(std::allocator_arg, Pool_Stack(stack),
                       [this](ctx::fiber&& from) { return run(std::move(from)); });
#ifdef KRV_TSAN
  tsan_Fiber = __tsan_create_fiber(0);
#endif
}

KrvFiberContext::~KrvFiberContext() {
#ifdef KRV_TSAN
  __tsan_destroy_fiber(tsan_Fiber);
#endif
}

ctx::fiber KrvFiberContext::run(ctx::fiber&& from) {
  caller = std::move(from);
#ifdef KRV_ASAN
  __sanitizer_finish_switch_fiber(nullptr, &caller_Bottom, &caller_Size);
#endif
  entry(arg);
  done = true;
#ifdef KRV_ASAN
  __sanitizer_start_switch_fiber(nullptr, caller_Bottom, caller_Size);
#endif
#ifdef KRV_TSAN
  __tsan_switch_to_fiber(tsan_Caller, 0);
#endif
  // Returning ends the fiber; Boost gives the stack back on the caller's side.
  return std::move(caller);
}

void KrvFiberContext::enter() {
  swap_Eh_State(eh_Saved);
#ifdef KRV_ASAN
  void* fake = nullptr;
  __sanitizer_start_switch_fiber(&fake, stack.bottom, stack.size);
#endif
#ifdef KRV_TSAN
  tsan_Caller = __tsan_get_current_fiber();
  __tsan_switch_to_fiber(tsan_Fiber, 0);
#endif
  process = std::move(process).resume();
#ifdef KRV_ASAN
  __sanitizer_finish_switch_fiber(fake, nullptr, nullptr);
#endif
  swap_Eh_State(eh_Saved);
}

void KrvFiberContext::leave() {
#ifdef KRV_ASAN
  void* fake = nullptr;
  __sanitizer_start_switch_fiber(&fake, caller_Bottom, caller_Size);
#endif
#ifdef KRV_TSAN
  __tsan_switch_to_fiber(tsan_Caller, 0);
#endif
  caller = std::move(caller).resume();
#ifdef KRV_ASAN
  __sanitizer_finish_switch_fiber(fake, &caller_Bottom, &caller_Size);
#endif
}

}  // namespace

KrvProcContext* KrvProcContext::create(Entry entry, void* arg, std::string& error) {
  KrvStack stack;
  if (!KrvStackPool::get().take(stack, error)) return nullptr;
  return new KrvFiberContext(entry, arg, stack);
}

const char* KrvProcContext::backend_Name() { return "coroutine"; }
