// SIGINT, SIGTERM and SIGHUP, from the moment vvp loads the bench module until
// it exits: a run a signal ends must fail and say so. vvp catches them itself
// only once the simulation starts (after the start-of-simulation callbacks,
// just before the first event) and ends the run there as if it had come to
// its end (SIGINT without -n stops at its prompt instead). So ours is in place
// from the module's load: during vvp's compile and the bench's start-up it
// only notes the signal, which is acted on at a safe point, the run's first
// event; from there on it notes the signal and hands it on to vvp's, so the
// simulation stops at vvp's next check, between two events. The framework
// reports it on its end path and the exit status becomes 128 + its number. A
// second signal before the run has ended ends vvp at once.
//
// vvp puts its handlers over ours between the start-of-simulation callbacks
// and the first event, and checks for a stop before that event runs: the
// signals are held (blocked) over that gap and taken once ours is on top
// again, so none reaches vvp's handler alone.
//
// As it stops, vvp puts back the default action, before the end-of-simulation
// callbacks put ours back: a copy of the signal then (krv-run's, of one sent
// to its whole process group) would kill vvp before the run's end. So from
// the first signal the three are held on the simulator's thread until ours is
// back, and a thread of ours takes them meanwhile: a copy is dropped, a second
// request still ends vvp at once (also when the first never takes effect).
//
// Under krv-run (its pid in KRV_RUN_PID) a signal may come twice for one
// request: krv-run hands on each signal it gets, so one sent to the whole
// process group reaches vvp directly and again from krv-run. So the signals
// are counted apart by sender, krv-run's and everyone else's, and the
// requests are the larger count: two signals to krv-run alone are two
// requests, one to the group is one. A hang-up is one request however many
// copies come (the kernel's, the shell's to its jobs, krv-run's): SIGHUP
// counts once on each side. krv-run holds back what it hands on until it
// sees our handlers in place: before them, a signal would kill vvp or, in
// the shell that starts it, be lost.
#include <pthread.h>
#include <semaphore.h>
#include <sys/types.h>
#include <unistd.h>
#include <ucontext.h>

#include <atomic>
#include <csignal>
#include <cstdlib>

#include "IcarusState.h"

using namespace krv_icarus;

namespace {

constexpr int caught[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int caught_Count = sizeof(caught) / sizeof(caught[0]);

// Written by the handler, on whichever thread the signal lands.
std::atomic<int> received{0};
static_assert(std::atomic<int>::is_always_lock_free, "the handler needs a lock-free flag");

// The handlers ours replaced (vvp's, while the simulation runs).
struct sigaction replaced[caught_Count];

// The first signal was handed on to a handler (vvp's, or another module's
// that hands it on): false while it waits for vvp's to be in place.
std::atomic<bool> handed{false};

// krv-run, when it started this vvp: the sender of the signals it hands on.
std::atomic<pid_t> relay{0};
static_assert(std::atomic<pid_t>::is_always_lock_free, "the handler needs a lock-free pid");

// The signals counted from krv-run and from other senders, whether a SIGHUP
// was counted on each side, and the requests counted so far.
struct Senders {
  std::atomic<int> signals{0};
  std::atomic<bool> hung_Up{false};
};
Senders from_Relay, from_Others;
std::atomic<int> requests{0};

// A SIGINT that vvp turned into a stop at its prompt, where the user went on:
// the step time at which the signal was first seen pending.
bool seen = false;
uint64_t seen_Time = 0;

// Posted once the first signal is noted and held: only then does the taker
// thread wait for the signals, so it never takes one that the simulator's
// thread is about to note as the first.
sem_t held;
// The taker thread runs (from the run's first event): before, a first signal
// is not held, so that a second still ends vvp while it compiles.
std::atomic<bool> taking{false};

// Calls the handler ours replaced for signal; false when there was none to call.
bool hand_On(int signal, siginfo_t* info, void* context) {
  for (int i = 0; i < caught_Count; ++i) {
    if (caught[i] != signal) continue;
    const struct sigaction& before = replaced[i];
    if (before.sa_flags & SA_SIGINFO) {
      before.sa_sigaction(signal, info, context);
      return true;
    }
    if (before.sa_handler == SIG_DFL || before.sa_handler == SIG_IGN) return false;
    before.sa_handler(signal);
    return true;
  }
  return false;
}

// Counts signal from its sender; true when it makes a request more than
// counted so far, false for a copy of one already counted.
bool new_Request(int signal, const siginfo_t* info) {
  const pid_t from = relay.load();
  const bool relayed = from != 0 && info && info->si_code == SI_USER && info->si_pid == from;
  Senders& sender = relayed ? from_Relay : from_Others;
  if (signal == SIGHUP && sender.hung_Up.exchange(true)) return false;
  const int count = sender.signals.fetch_add(1) + 1;
  int counted = requests.load();
  while (count > counted)
    if (requests.compare_exchange_weak(counted, count)) return true;
  return false;
}

void forget_Requests() {
  for (Senders* sender : {&from_Relay, &from_Others}) {
    sender->signals.store(0);
    sender->hung_Up.store(false);
  }
  requests.store(0);
}

void on_Signal(int signal, siginfo_t* info, void* context) {
  if (!new_Request(signal, info)) return;
  int none = 0;
  if (!received.compare_exchange_strong(none, signal)) {
    // Asked again before the first took effect: end now, killed by it (on
    // the taker thread too, where it is held).
    std::signal(signal, SIG_DFL);
    sigset_t own;
    sigemptyset(&own);
    sigaddset(&own, signal);
    pthread_sigmask(SIG_UNBLOCK, &own, nullptr);
    std::raise(signal);
    return;
  }
  handed.store(hand_On(signal, info, context));
  // Held on this thread from the handler's return until take_Signals.
  if (context && taking.load()) {
    for (int caught_Signal : caught) sigaddset(&static_cast<ucontext_t*>(context)->uc_sigmask, caught_Signal);
    sem_post(&held);
  }
}

sigset_t caught_Set() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : caught) sigaddset(&set, signal);
  return set;
}

// Takes the signals while the simulator's thread holds them (no other thread
// wants them: the process threads hold them from their start).
void* take_Held(void*) {
  while (sem_wait(&held) != 0) {
  }
  const sigset_t set = caught_Set();
  for (;;) {
    siginfo_t info;
    if (const int signal = sigwaitinfo(&set, &info); signal > 0) on_Signal(signal, &info, nullptr);
  }
  return nullptr;
}

// Started with the signals held, as the thread inherits its creator's mask.
void start_Taker() {
  if (taking.load()) return;
  sem_init(&held, 0, 0);
  const sigset_t set = caught_Set();
  sigset_t before;
  pthread_sigmask(SIG_BLOCK, &set, &before);
  pthread_t thread;
  if (pthread_create(&thread, nullptr, take_Held, nullptr) == 0) {
    pthread_detach(thread);
    taking.store(true);
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

}  // namespace

namespace krv_icarus {

void install_Signal_Handlers() {
  struct sigaction ours {};
  ours.sa_sigaction = on_Signal;
  ours.sa_flags = SA_SIGINFO | SA_RESTART;
  sigemptyset(&ours.sa_mask);
  for (int i = 0; i < caught_Count; ++i) {
    struct sigaction before {};
    sigaction(caught[i], &ours, &before);
    // Installed again over our own: keep the one it replaced first.
    if (!((before.sa_flags & SA_SIGINFO) && before.sa_sigaction == on_Signal)) replaced[i] = before;
  }
}

void find_Krv_Run() {
  // Only the krv-run that started this vvp: a KRV_RUN_PID left in a shell's
  // environment names no sender.
  const char* krv_Run = std::getenv("KRV_RUN_PID");
  const pid_t pid = krv_Run ? static_cast<pid_t>(std::atol(krv_Run)) : 0;
  if (pid > 0 && pid == getppid()) relay.store(pid);
}

void hold_Signals() {
  const sigset_t set = caught_Set();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void take_Signals(bool run_Ended) {
  install_Signal_Handlers();
  start_Taker();
  // Noted before vvp's handler was in place: handed on now, so vvp stops at
  // its next check, before the design's first event; held until its end.
  if (const int signal = received.load(); signal != 0 && !handed.load()) {
    handed.store(hand_On(signal, nullptr, nullptr));
    if (handed.load() && taking.load() && !run_Ended) {
      sem_post(&held);
      return;
    }
  }
  // One held meanwhile comes now, to ours.
  const sigset_t set = caught_Set();
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

void note_Step_Signal() {
  if (received.load(std::memory_order_relaxed) != SIGINT) return;
  s_vpi_time now{};
  now.type = vpiSimTime;
  vpi_get_time(nullptr, &now);
  const uint64_t ticks = time_Of(now);
  // vvp checks its stop request before it moves time on: a step at a later
  // time than the one that first saw the signal comes after vvp's prompt.
  if (!seen) {
    seen = true;
    seen_Time = ticks;
  } else if (ticks > seen_Time) {
    seen = false;
    forget_Requests();
    received.store(0);
    const sigset_t set = caught_Set();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  }
}

}  // namespace krv_icarus

extern "C" PLI_INT32 krv_Interrupt_Signal(void) { return received.load(); }
