// Runs that overlap in time in one coverage work directory: their counts add
// up, no run's name or cover is lost, and a run killed while it holds the
// database's lock holds nobody up.
#include <gmock/gmock.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "KrvCoreGlobals.h"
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
  Barrier() {
    [[maybe_unused]] int a = pipe(ready), b = pipe(go);
  }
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
    ::close(ready[1]);
    ready[1] = -1;
    char c;
    int seen = 0;
    while (seen < n && read(ready[0], &c, 1) == 1) ++seen;
    ::close(go[1]);
    go[1] = -1;
    return seen == n;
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
    for (uint32_t b = 0; b < db()->get_Field(e, KrvCoverDb::field_Bins); ++b) out.push_back(db()->get_Counters(e)[b]);
    out.push_back(db()->get_Field(e, KrvCoverDb::field_Covered));
    out.push_back(db()->get_Field(e, KrvCoverDb::field_Hits));
    return out;
  }
  // One simulation of a regression seed: a cover continued from the
  // database counts per_Bin more in every bin; wait_For_End runs before the
  // simulation finishes (and the database is written).
  void seed_Run(uint16_t per_Bin, const std::function<void()>& wait_For_End = {}) {
    ValueCover cov;
    krv_Test_Bench = [&](int, char**) { cov.init("seed_cov", KrvEvent(), 0, seed_Bins - 1, true); };
    sim().start();
    for (uint32_t b = 0; b < seed_Bins; ++b) cov.advance_Entry_Count(b, per_Bin);
    if (wait_For_End) wait_For_End();
    testing::internal::CaptureStdout();
    sim().finish();
    testing::internal::GetCapturedStdout();
    next_Run();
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

TEST_F(CoverMergeTest, ALockThatCannotBeHadIsReportedAndTheRunGoesOn) {
  db();
  const std::string path = fs::absolute(work + "krv.lock").string();
  Barrier barrier;
  const pid_t holder = spawn([&] {
    KrvCoverLock held;
    barrier.arrive();
    pause();
  });
  ASSERT_TRUE(barrier.release_After(1));
  testing::internal::CaptureStdout();
  {
    KrvCoverLock waited(1);
    EXPECT_FALSE(waited.is_Held());
  }
  EXPECT_THAT(testing::internal::GetCapturedStdout(),
              HasSubstr("Error ***: the coverage lock " + path + " is held by process " + std::to_string(holder) +
                        " for more than 1 s; this run goes on without it"));
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);

  fs::remove(path);
  fs::create_directory(path);
  testing::internal::CaptureStdout();
  KrvCoverDbEntry* a = db()->add_Record(0, "a", 2, one_Range(1), {});
  db()->get_Counters(a)[0] = 3;
  KrvCoverDb::close();
  EXPECT_THAT(testing::internal::GetCapturedStdout(),
              HasSubstr("Error ***: can't open the coverage lock " + path +
                        ", it is not a regular file; this run goes on without it"));
  EXPECT_EQ(list().size(), 1u);  // saved all the same
}

}  // namespace
