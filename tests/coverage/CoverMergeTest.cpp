// Runs that overlap in time in one coverage work directory: their counts add
// up, no run's name or cover is lost, and a run killed while it holds the
// database's lock holds nobody up.
#include <gmock/gmock.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "KrvConfig.h"
#include "KrvCoreGlobals.h"
#include "KrvCoverCommit.h"
#include "KrvCoverDb.h"
#include "KrvCoverGlobals.h"
#include "KrvCoverLock.h"
#include "KrvCoverSingle.h"
#include "KrvMappedPool.h"
#include "KrvTestSim.h"
#include "CoverTestSupport.h"

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::HasSubstr;
using testing::Not;
namespace fs = std::filesystem;

namespace {

const std::string work = "krv_Cover_Work/";
constexpr uint32_t seed_Bins = 4;

class ValueCover : public KrvCoverSingle {
 public:
  uint32_t exp() override { return 0; }
};

std::vector<std::string> lines_Of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// A child process running body, killed after 20 s so that a hang fails the
// test; its exit status (0 when body returned).
pid_t spawn(const std::function<void()>& body) {
  std::cout.flush();
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    alarm(20);
    body();
    std::cout.flush();
    std::fflush(stdout);
    _exit(0);
  }
  return pid;
}

bool ended_Well(pid_t pid) {
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Children that report when they are ready and wait for one release.
class Barrier {
 public:
  Barrier() { [[maybe_unused]] int a = pipe(ready), b = pipe(go); }
  ~Barrier() {
    for (int fd : {ready[0], ready[1], go[0], go[1]})
      if (fd >= 0) ::close(fd);
  }
  // In a child: ready, then wait for the release.
  void arrive() {
    ::close(go[1]);
    char c = 'r';
    [[maybe_unused]] ssize_t w = write(ready[1], &c, 1);
    [[maybe_unused]] ssize_t r = read(go[0], &c, 1);  // 0 at the release: every write end closed
  }
  // In the parent: waits for n children, then releases them all at once.
  bool release_After(int n) {
    const bool all = wait_Ready(n);
    release();
    return all;
  }
  // In the parent: waits until n children are ready.
  bool wait_Ready(int n) {
    if (ready[1] >= 0) ::close(ready[1]);
    ready[1] = -1;
    char c;
    int seen = 0;
    while (seen < n && read(ready[0], &c, 1) == 1) ++seen;
    return seen == n;
  }
  void release() {
    if (go[1] >= 0) ::close(go[1]);
    go[1] = -1;
  }
  // In a child that takes no part: it must not hold the release back.
  void leave() {
    for (int* fd : {&ready[1], &go[1]}) {
      if (*fd >= 0) ::close(*fd);
      *fd = -1;
    }
  }

 private:
  int ready[2], go[2];
};

class CoverMergeTest : public KrvSimTest {
 protected:
  KrvCoverDb* db() { return KrvCoverDb::get_Instance(); }
  void next_Run() {
    krv_Core_Reset();
    sim().reset();
    sim().addModule("krv", "krv", "krv.v", 2);
    sim().addStringParam("krv.from_File_Name", "");
    krv_Task = sim().addTaskCall("$krv", "krv");
  }
  std::vector<std::string> list() { return lines_Of(read_File(work + "snapshot")); }
  std::vector<uint32_t> counts(const char* name) {
    std::vector<uint32_t> out;
    const KrvCoverDbEntry* e = db()->find_Entry(name);
    if (!e) return out;
    for (uint32_t b = 0; b < db()->get_Field(e, KrvCoverDb::field_Bins); ++b)
      out.push_back(db()->get_Counters(e)[b]);
    out.push_back(db()->get_Field(e, KrvCoverDb::field_Covered));
    out.push_back(db()->get_Field(e, KrvCoverDb::field_Hits));
    return out;
  }
  // One simulation of a regression seed: a cover continued from the
  // database counts per_Bin more in every bin; wait_For_End runs before the
  // simulation finishes (and the database is written).
  // What its end printed, and whether it counted an error of the run.
  struct Run_End {
    std::string out;
    bool failed;
  };
  Run_End seed_Run(uint16_t per_Bin, const std::function<void()>& wait_For_End = {}) {
    ValueCover cov;
    krv_Test_Bench = [&](int, char**) { cov.init("seed_cov", KrvEvent(), 0, seed_Bins - 1, true); };
    sim().start();
    for (uint32_t b = 0; b < seed_Bins; ++b) cov.advance_Entry_Count(b, per_Bin);
    if (wait_For_End) wait_For_End();
    testing::internal::CaptureStdout();
    sim().finish();
    std::fflush(stdout);
    Run_End end{testing::internal::GetCapturedStdout(), KrvConfig::get_Error_Count() > 0};
    next_Run();
    return end;
  }
  // A seed run in a child process that exits 3 when its end counted an error.
  pid_t seed_Child(uint16_t per_Bin, const std::function<void()>& wait_For_End = {}) {
    return spawn([=] {
      const Run_End end = seed_Run(per_Bin, wait_For_End);
      std::cout << end.out;
      std::cout.flush();
      if (end.failed) _exit(3);
    });
  }
  // Counts every child's runs must add up to: the seed cover's bins and hits.
  void expect_Seed_Counts(uint32_t per_Bin, const std::string& trial) {
    std::vector<uint32_t> expected(seed_Bins, per_Bin);
    expected.push_back(seed_Bins);
    expected.push_back(per_Bin * seed_Bins);
    EXPECT_THAT(counts("seed_cov"), ElementsAreArray(expected)) << trial;
  }
};

TEST_F(CoverMergeTest, WithoutAnOverlappingRunTheEndOfTheRunWritesWhatTheRunHolds) {
  KrvCoverDbEntry* a = db()->add_Record(0, "a", 3, one_Range(2), names(0, {"lo", "mid", "hi"}));
  db()->get_Counters(a)[1] = 4;
  KrvCoverDb::close();
  const std::string first = db()->get_Pool()->get_Name();
  next_Run();
  db()->get_Counters(db()->find_Entry("a"))[2] = 9;
  KrvCoverDbEntry* b = db()->add_Record(0, "b", 2, one_Range(1), {});
  b->set_Hits(3);
  const KrvMappedPool* pool = db()->get_Pool();
  std::string held(static_cast<const char*>(pool->get_Ptr(0)), pool->get_Size());
  const std::string index = db()->index_Bytes();
  KrvCoverDb::close();
  held[0] = 2;  // the run's place in the list, and nothing else, is written into its pool
  EXPECT_EQ(bytes_Of(work + pool->get_Name()), held);
  EXPECT_EQ(bytes_Of(work + "krv.dgn"), index);
  EXPECT_THAT(list(), ElementsAre(first, pool->get_Name()));
}

TEST_F(CoverMergeTest, TwoOverlappingRunsAddUpAndKeepTheCoversEachCreated) {
  // The runs begin from 10 in bin 0 of "shared"; both hit bin 1, one bin 2.
  KrvCoverDbEntry* shared = db()->add_Record(0, "shared", 4, one_Range(3), {});
  db()->get_Counters(shared)[0] = 10;
  shared->set_Covered(1);
  shared->set_Hits(10);
  KrvCoverDb::close();
  const std::string base = db()->get_Pool()->get_Name();
  next_Run();
  Barrier barrier;
  const pid_t other = spawn([&] {
    KrvCoverDbEntry* s = db()->find_Entry("shared");
    db()->get_Counters(s)[1] += 1000;
    s->set_Covered(2);
    s->set_Hits(1010);
    KrvCoverDbEntry* mine = db()->add_Record(0, "only_other", 2, one_Range(1), names(0, {"x", "y"}));
    db()->get_Counters(mine)[0] = 5;
    mine->set_Covered(1);
    mine->set_Hits(5);
    std::cout << db()->get_Pool()->get_Name();
    barrier.arrive();
    KrvCoverDb::close();
  });
  KrvCoverDbEntry* s = db()->find_Entry("shared");  // this run began from the same snapshot
  db()->get_Counters(s)[1] += 7;
  db()->get_Counters(s)[2] += 7;
  s->set_Covered(3);
  s->set_Hits(24);
  db()->add_Record(0, "only_this", 3, one_Range(2), names(0, {"p", "q", "r"}));
  const std::string mine = db()->get_Pool()->get_Name();
  ASSERT_TRUE(barrier.release_After(1));
  ASSERT_TRUE(ended_Well(other));
  KrvCoverDb::close();

  next_Run();
  // Counters and hits: this run's + the newest's - the base's; covered counted again.
  EXPECT_THAT(counts("shared"), ElementsAre(10, 1007, 7, 0, 3, 1024));
  EXPECT_THAT(counts("only_other"), ElementsAre(5, 0, 1, 5));
  EXPECT_THAT(counts("only_this"), ElementsAre(0, 0, 0, 0, 0));
  KrvFastList<std::string> names;
  db()->read_Value_Names(db()->find_Entry("only_other"), names);
  ASSERT_EQ(names.getSize(), 2);
  EXPECT_EQ(names[0] + names[1], "xy");
  db()->read_Value_Names(db()->find_Entry("only_this"), names);
  ASSERT_EQ(names.getSize(), 3);
  EXPECT_EQ(names[2], "r");
  const std::vector<std::string> listed = list();
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(listed[0], base);
  EXPECT_EQ(listed[2], mine);
}

TEST_F(CoverMergeTest, EightRunsEndingTogetherAllAddUpInEveryTrial) {
  const auto started = std::chrono::steady_clock::now();
  for (int trial = 1; trial <= 5; ++trial) {
    const std::string label = "trial " + std::to_string(trial);
    next_Run();
    fs::remove_all("krv_Cover_Work");
    seed_Run(10);
    std::vector<pid_t> runs;
    {
      Barrier barrier;
      for (int i = 0; i < 8; ++i) runs.push_back(spawn([&] { seed_Run(1000, [&] { barrier.arrive(); }); }));
      EXPECT_TRUE(barrier.release_After(8)) << label;
    }
    for (pid_t pid : runs) EXPECT_TRUE(ended_Well(pid)) << label;
    expect_Seed_Counts(8010, label);
    EXPECT_EQ(list().size(), 9u) << label;
  }
  std::cout << "8 runs ending together, 5 trials: "
            << std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() << " s\n";
}

TEST_F(CoverMergeTest, ThirtyTwoRunsOnTheMachinesCoresAccountForEveryHit) {
  const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
  std::vector<pid_t> running;
  uint32_t total = 0;
  for (uint16_t run = 1; run <= 32; ++run) {
    if (running.size() == cores) {
      EXPECT_TRUE(ended_Well(running.front()));
      running.erase(running.begin());
    }
    running.push_back(spawn([&] { seed_Run(run); }));  // each run its own count, so no two mistakes cancel
    total += run;
  }
  for (pid_t pid : running) EXPECT_TRUE(ended_Well(pid));
  expect_Seed_Counts(total, "32 runs");
  EXPECT_EQ(list().size(), 32u);
  std::cout << "32 runs on " << cores << " at a time: " << counts("seed_cov").back() << " hits of "
            << total * seed_Bins << " accounted for\n";
}

// Two runs that end together with 40,000 hits in each bin: the one that adds
// them up at its end notes the cover once, as a note, and both pass. A third
// run that counts on from the sum notes it in its own counting. Every bin
// holds 65535, and the hits stay exact.
TEST_F(CoverMergeTest, ACountThatStopsInTheSumIsNotedOnceByTheRunThatAddsIt) {
  const std::string note_Tail =
      " and stops there: a bin counts no higher, and its hits beyond 65535 are not counted\n"
      "cover_Percent and cover_Efficiency of the cover are unaffected; other bins of this cover that reach 65535 "
      "are not noted again in this run\n";
  const std::string in_Sum =
      "Note: cover seed_cov: the count of value 0 has reached 65535, as this run's hits "
      "were added to the coverage database," +
      note_Tail;
  std::vector<pid_t> runs;
  {
    Barrier barrier;
    for (int i = 0; i < 2; ++i)
      runs.push_back(spawn([&, i] {
        const Run_End end = seed_Run(40000, [&] { barrier.arrive(); });
        std::ofstream("end" + std::to_string(i)) << without_Prefix(end.out);
        if (end.failed) _exit(3);
      }));
    ASSERT_TRUE(barrier.release_After(2));
  }
  for (pid_t pid : runs) EXPECT_TRUE(ended_Well(pid));
  const std::vector<std::string> ends = {read_File("end0"), read_File("end1")};
  // The first to end had nothing to add to.
  EXPECT_THAT(ends, testing::UnorderedElementsAre(HasSubstr(in_Sum), Not(HasSubstr("Note:"))));
  for (const std::string& end : ends) EXPECT_EQ(end.find("Note:"), end.rfind("Note:")) << end;

  ValueCover cov;
  krv_Test_Bench = [&](int, char**) { cov.init("seed_cov", KrvEvent(), 0, seed_Bins - 1, true); };
  sim().start();
  testing::internal::CaptureStdout();
  for (uint32_t b = 0; b < seed_Bins; ++b) cov.advance_Entry_Count(b, 1);
  sim().finish();
  const std::string third = without_Prefix(testing::internal::GetCapturedStdout());
  EXPECT_THAT(third, HasSubstr("Note: cover seed_cov: the count of value 0 has reached 65535" + note_Tail));
  EXPECT_EQ(third.find("Note:"), third.rfind("Note:")) << third;
  EXPECT_EQ(KrvConfig::get_Error_Count(), 0u);
  next_Run();
  EXPECT_THAT(counts("seed_cov"), ElementsAre(65535, 65535, 65535, 65535, seed_Bins, 2 * 40000 * seed_Bins + 4));
}

TEST_F(CoverMergeTest, ARunKilledWhileHoldingTheLockHoldsUpNoRunAndLeavesTheDatabaseLoadable) {
  seed_Run(10);
  Barrier barrier;
  const pid_t killed = spawn([&] {
    // Half-way through its end: its counts merged into its pool, the lock held.
    seed_Run(1000, [&] {
      KrvCoverLock held;
      barrier.arrive();
      pause();
    });
  });
  ASSERT_TRUE(barrier.release_After(1));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  kill(killed, SIGKILL);
  int status = 0;
  waitpid(killed, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status));
  const auto started = std::chrono::steady_clock::now();
  seed_Run(1);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
  expect_Seed_Counts(11, "after the killed run");
  EXPECT_EQ(list().size(), 2u);
}

// A run killed while its start copies the newest pool into its own (here by
// its file size limit, half-way through the copy) leaves a pool no run
// finished: the next run neither warns of it nor loses a count.
TEST_F(CoverMergeTest, ARunKilledWhileItCopiesTheNewestPoolLeavesNothingTheNextRunWarnsOf) {
  constexpr uint32_t bins = 100000;  // a pool of 200 KB: the copy passes the limit, the log never does
  KrvCoverDbEntry* wide = db()->add_Record(0, "wide", bins, one_Range(bins - 1), {});
  db()->get_Counters(wide)[5] = 3;
  KrvCoverDb::close();
  const std::string base = db()->get_Pool()->get_Name();
  const off_t limit = static_cast<off_t>(fs::file_size(work + base) / 2);
  next_Run();
  const pid_t killed = spawn([&] {
    const rlimit no_Core{0, 0}, half{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
    setrlimit(RLIMIT_CORE, &no_Core);
    setrlimit(RLIMIT_FSIZE, &half);
    db();
  });
  int status = 0;
  ASSERT_EQ(waitpid(killed, &status, 0), killed);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
  std::vector<std::string> cut;
  for (const auto& file : fs::directory_iterator(work)) {
    const std::string name = file.path().filename().string();
    if (name.rfind("Test", 0) == 0 && name != base) cut.push_back(name);
  }
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_EQ(fs::file_size(work + cut[0]), static_cast<uintmax_t>(limit)) << "the copy was not cut";

  testing::internal::CaptureStdout();
  db()->get_Counters(db()->find_Entry("wide"))[5] += 1;
  KrvCoverDb::close();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_THAT(log(), Not(HasSubstr("***")));
  const std::string last = db()->get_Pool()->get_Name();
  EXPECT_THAT(list(), ElementsAre(base, last));
  next_Run();
  EXPECT_EQ(db()->get_Counters(db()->find_Entry("wide"))[5], 4);
}

TEST_F(CoverMergeTest, ALongWaitForTheLockIsReportedAndALockThatCannotBeHadFailsTheRun) {
  db();
  const std::string path = fs::absolute(work + "krv.lock").string();
  Barrier barrier;
  const pid_t holder = spawn([&] {
    KrvCoverLock held;
    barrier.arrive();
    pause();
  });
  ASSERT_TRUE(barrier.release_After(1));
  krv_Cover_State().lock_Notice_Seconds = 1;
  std::thread ender([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    kill(holder, SIGKILL);
  });
  testing::internal::CaptureStdout();
  {
    KrvCoverLock waited;
    EXPECT_TRUE(waited.is_Held());
  }
  ender.join();
  krv_Cover_State().lock_Notice_Seconds = 300;
  EXPECT_THAT(
      testing::internal::GetCapturedStdout(),
      HasSubstr("Warning ***: the coverage lock " + path + " is held by process " + std::to_string(holder) +
                " for more than 1 s; this run waits until its holder ends or lets it go"));
  waitpid(holder, nullptr, 0);

  // A lock that cannot be had at all: nothing is saved, and the run fails.
  fs::remove(path);
  fs::create_directory(path);
  testing::internal::CaptureStdout();
  KrvCoverDbEntry* a = db()->add_Record(0, "a", 2, one_Range(1), {});
  db()->get_Counters(a)[0] = 3;
  KrvCoverDb::close();
  EXPECT_THAT(testing::internal::GetCapturedStdout(),
              HasSubstr("Error ***: can't open the coverage lock " + path +
                        ", it is not a regular file; the coverage database of this run is not saved"));
  EXPECT_GT(KrvConfig::get_Error_Count(), 0u);
  EXPECT_FALSE(fs::exists(work + "snapshot"));
  next_Run();
  testing::internal::CaptureStdout();
  db();
  KrvCoverDb::close();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_THAT(out, HasSubstr("Error ***: the coverage database of this run is not saved: its work directory could "
                             "not be locked"));
  EXPECT_GT(KrvConfig::get_Error_Count(), 0u);
}

// ---- runs that die, stall or run out of space at their end ----

int commit_Stop_Step = 0;
int commit_Stop_Signal = 0;

void stop_At_Step(int step) {
  if (step == commit_Stop_Step) raise(commit_Stop_Signal);
}

// Run A ends while run C, begun from the same snapshot, still runs: A is
// killed or runs out of space during its end-of-run writes, then C ends. The
// next run finds C's counts whole, and A's only when A's index was written
// (its list is then written for it). Out of space is a file-size limit: a
// write past it fails (EFBIG) or, with SIGXFSZ at its default, kills the run.
TEST_F(CoverMergeTest, ARunKilledOrOutOfSpaceWhileItListsLosesNoHitsOfARunThatEndsLater) {
  constexpr rlim_t between = 60;  // more than the index, less than the list
  struct Case {
    const char* what;
    rlim_t file_Limit;
    bool killed_By_Limit;
    int kill_At;  // a commit step where A kills itself; 0: none
    bool a_Kept;
  } cases[] = {
      {"killed writing the list", between, true, 0, false},
      {"out of space writing the list", between, false, 0, false},
      {"killed writing the index", 10, true, 0, false},
      {"out of space writing the index", 10, false, 0, false},
      {"killed with both files written", RLIM_INFINITY, false, KrvCoverCommit::temps_Written, false},
      {"killed once its index was renamed", RLIM_INFINITY, false, KrvCoverCommit::index_Renamed, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all("krv_Cover_Work");
    next_Run();
    seed_Run(10);
    // Older names make the list longer than the index.
    std::string older;
    for (int i = 1; i <= 12; ++i) older += "Test" + std::to_string(i) + "\n";
    const std::string base = list().back();
    write_File(work + "snapshot", older + base + "\n");
    Barrier c_Ready;
    const pid_t run_C = seed_Child(100, [&] { c_Ready.arrive(); });
    ASSERT_TRUE(c_Ready.wait_Ready(1));
    const pid_t run_A = seed_Child(1000, [&] {
      c_Ready.leave();
      const rlimit no_Core{0, 0}, limit{c.file_Limit, c.file_Limit};
      setrlimit(RLIMIT_CORE, &no_Core);
      if (!c.killed_By_Limit) signal(SIGXFSZ, SIG_IGN);
      commit_Stop_Step = c.kill_At;
      commit_Stop_Signal = SIGKILL;
      krv_Cover_State().commit_Step = stop_At_Step;
      setrlimit(RLIMIT_FSIZE, &limit);
    });
    int status = 0;
    ASSERT_EQ(waitpid(run_A, &status, 0), run_A);
    if (c.killed_By_Limit || c.kill_At)
      EXPECT_TRUE(WIFSIGNALED(status)) << status;
    else
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << "A's failed end must fail the run: " << status;
    c_Ready.release();
    EXPECT_TRUE(ended_Well(run_C));

    next_Run();
    testing::internal::CaptureStdout();
    const uint32_t per_Bin = 110 + (c.a_Kept ? 1000 : 0);
    expect_Seed_Counts(per_Bin, c.what);
    EXPECT_THAT(testing::internal::GetCapturedStdout(), Not(HasSubstr("***")));
    EXPECT_EQ(list().size(), 13u + 1 + (c.a_Kept ? 1 : 0)) << read_File(work + "snapshot");
  }
  krv_Cover_State().commit_Step = nullptr;
}

// The process that holds the work directory's lock; 0 when none does.
pid_t lock_Holder(int lock_Fd) {
  struct flock probe {};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  return fcntl(lock_Fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK ? probe.l_pid : 0;
}

// 16 runs end at once, each adding its own bit (1, 2, 4, ..., 32768) to every
// bin; 8 of them are killed with SIGKILL while they hold the lock for their
// end-of-run writes, each after a random pause of 20 us to 5 ms (log-uniform),
// so that the kills fall all over the writes. Every survivor's bit is in the
// database, a killed run's at most once, and the counters, the hits and the
// list agree. 10 trials.
TEST_F(CoverMergeTest, SixteenRunsKilledDuringTheirEndOfRunWritesLoseNoSurvivorsHits) {
  constexpr int runs = 16, victims = 8, trials = 10;
  const unsigned seed = static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> log_Pause(std::log(20.0), std::log(5000.0));
  int kills_In_Writes = 0;
  for (int trial = 1; trial <= trials; ++trial) {
    const std::string label = "trial " + std::to_string(trial) + " of random seed " + std::to_string(seed);
    fs::remove_all("krv_Cover_Work");
    next_Run();
    std::vector<pid_t> pids;
    Barrier barrier;
    for (int i = 0; i < runs; ++i)
      pids.push_back(seed_Child(static_cast<uint16_t>(1u << i), [&] { barrier.arrive(); }));
    ASSERT_TRUE(barrier.wait_Ready(runs)) << label;
    const int lock_Fd = open((work + "krv.lock").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(lock_Fd, 0);
    std::vector<pid_t> targets = pids;
    std::shuffle(targets.begin(), targets.end(), random);
    targets.resize(victims);
    std::map<pid_t, int> status;
    barrier.release();
    while (!targets.empty()) {
      for (auto t = targets.begin(); t != targets.end();) {
        int s = 0;
        if (waitpid(*t, &s, WNOHANG) == *t) {
          status[*t] = s;  // ended before its turn came
          t = targets.erase(t);
        } else {
          ++t;
        }
      }
      const pid_t holder = lock_Holder(lock_Fd);
      const auto victim = std::find(targets.begin(), targets.end(), holder);
      if (holder == 0 || victim == targets.end()) continue;
      const auto until = std::chrono::steady_clock::now() +
                         std::chrono::microseconds(static_cast<int64_t>(std::exp(log_Pause(random))));
      while (std::chrono::steady_clock::now() < until) {
      }
      kills_In_Writes += lock_Holder(lock_Fd) == holder;
      kill(holder, SIGKILL);
      targets.erase(victim);
    }
    ::close(lock_Fd);
    uint32_t survived = 0, killed = 0;
    for (int i = 0; i < runs; ++i) {
      int s = 0;
      if (status.count(pids[i]))
        s = status[pids[i]];
      else
        waitpid(pids[i], &s, 0);
      if (WIFEXITED(s) && WEXITSTATUS(s) == 0)
        survived |= 1u << i;
      else if (WIFSIGNALED(s) && WTERMSIG(s) == SIGKILL)
        killed |= 1u << i;
      else
        ADD_FAILURE() << label << ": run " << i << " ended with status " << s;
    }
    next_Run();
    testing::internal::CaptureStdout();
    const std::vector<uint32_t> c = counts("seed_cov");
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(c.size(), seed_Bins + 2) << label;
    const uint32_t held = c[0];
    for (uint32_t b = 0; b < seed_Bins; ++b) EXPECT_EQ(c[b], held) << label << ", bin " << b;
    EXPECT_EQ(held & survived, survived) << label << ": survivors' hits lost";
    EXPECT_EQ(held & ~(survived | killed), 0u) << label;
    EXPECT_EQ(c[seed_Bins], held ? seed_Bins : 0) << label;
    EXPECT_EQ(c[seed_Bins + 1], held * seed_Bins) << label << ": hits disagree with the counters";
    EXPECT_EQ(list().size(), static_cast<size_t>(__builtin_popcount(held))) << label;
  }
  std::cout << "16 runs, 8 killed, " << trials << " trials: " << kills_In_Writes
            << " kills while the run still held the lock\n";
}

// Run A is stopped (SIGSTOP) half-way through its end, holding the lock,
// while run C waits for it far longer than the notice (1 s here, 300 s in a
// run). C waits on; once A is resumed both end well and both counts are kept.
TEST_F(CoverMergeTest, ARunStoppedWhileItHoldsTheLockIsWaitedForAndBothRunsCount) {
  seed_Run(10);
  const std::string base = list().back();
  krv_Cover_State().lock_Notice_Seconds = 1;
  Barrier c_Ready;
  const pid_t run_C = seed_Child(100, [&] { c_Ready.arrive(); });
  ASSERT_TRUE(c_Ready.wait_Ready(1));
  const pid_t run_A = seed_Child(1000, [&] {
    c_Ready.leave();
    commit_Stop_Step = KrvCoverCommit::index_Renamed;
    commit_Stop_Signal = SIGSTOP;
    krv_Cover_State().commit_Step = stop_At_Step;
  });
  int status = 0;
  ASSERT_EQ(waitpid(run_A, &status, WUNTRACED), run_A);
  ASSERT_TRUE(WIFSTOPPED(status));
  c_Ready.release();
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  EXPECT_EQ(waitpid(run_C, &status, WNOHANG), 0) << "C went on while A held the lock";
  kill(run_A, SIGCONT);
  EXPECT_TRUE(ended_Well(run_A));
  EXPECT_TRUE(ended_Well(run_C));
  krv_Cover_State().lock_Notice_Seconds = 300;
  EXPECT_THAT(log(), HasSubstr("is held by process " + std::to_string(run_A) +
                               " for more than 1 s; this run waits until its holder ends or lets it go"));

  next_Run();
  expect_Seed_Counts(1110, "after the stopped run");
  ASSERT_EQ(list().size(), 3u);
  EXPECT_EQ(list()[0], base);
}

}  // namespace
