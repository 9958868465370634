// The coverage database's and the $krv_Cover dump's files when they are not
// what a run expects: FIFOs and endless devices in their place, writes that
// fail at the file-size limit or on a full device, a snapshot list that lost
// its newest lines, and what runs killed half-way leave behind.
#include <gmock/gmock.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "FieldMapper.h"
#include "KrvConfig.h"
#include "KrvCoreGlobals.h"
#include "KrvCoverDb.h"
#include "KrvCoverGlobals.h"
#include "KrvCoverSnapshots.h"
#include "KrvMappedPool.h"
#include "KrvTestSim.h"
#include "CoverTestSupport.h"

using testing::HasSubstr;
using testing::Not;
namespace fs = std::filesystem;

namespace {

const std::string work = "krv_Cover_Work/";

size_t count_Of(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Runs body in a child process whose files may grow to file_Limit bytes at
// most (SIGXFSZ ignored, so writes past it fail with EFBIG) and which is
// killed after 5 s, so that a run that hangs or reads without end fails the
// test instead of stalling or starving the machine. What it prints is returned.
std::string in_Child(const std::function<void()>& body, rlim_t file_Limit = RLIM_INFINITY) {
  int fds[2];
  if (pipe(fds) != 0) return "[no pipe]";
  std::cout.flush();
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    ::close(fds[0]);
    dup2(fds[1], STDOUT_FILENO);
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{file_Limit, file_Limit};
    setrlimit(RLIMIT_FSIZE, &limit);
    alarm(5);
    body();
    std::cout.flush();
    std::fflush(stdout);
    _exit(0);
  }
  ::close(fds[1]);
  std::string out;
  char buf[4096];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) != 0;) {
    if (n > 0)
      out.append(buf, static_cast<size_t>(n));
    else if (errno != EINTR)
      break;
  }
  ::close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    out += "\n[the child ended with status " + std::to_string(status) + "]";
  return out;
}

pid_t dead_Pid() {
  const pid_t pid = fork();
  if (pid == 0) _exit(0);
  waitpid(pid, nullptr, 0);
  return pid;
}

void set_Age(const std::string& path, std::chrono::seconds age) {
  fs::last_write_time(path, fs::file_time_type::clock::now() - age);
}

class CoverFilesTest : public KrvSimTest {
 protected:
  KrvCoverDb* db() { return KrvCoverDb::get_Instance(); }
  void next_Run() { krv_Core_Reset(); }
  std::string pool_Name() { return db()->get_Pool()->get_Name(); }
  std::string abs(const std::string& name) { return fs::absolute(work + name).string(); }
  // One run that counts n more in bin 0 of cover "a" and ends; its pool's name.
  std::string counting_Run(uint16_t n) {
    next_Run();
    KrvCoverDbEntry* a = db()->find_Entry("a");
    if (!a) a = db()->add_Record(0, "a", 2, one_Range(1), {});
    db()->get_Counters(a)[0] += n;
    const std::string name = pool_Name();
    testing::internal::CaptureStdout();
    KrvCoverDb::close();
    testing::internal::GetCapturedStdout();
    return name;
  }
  uint16_t count_A() {
    KrvCoverDbEntry* a = db()->find_Entry("a");
    return a ? db()->get_Counters(a)[0] : 0xFFFF;
  }
  std::string list() { return read_File(work + "snapshot"); }
};

TEST_F(CoverFilesTest, FilesThatAreNotRegularAreReportedAndTheRunGoesOnWithoutSaving) {
  struct Case {
    const char* what;
    std::string file;  // "" for the newest pool
    bool fifo;         // else a link to /dev/zero
    std::string message;
  } cases[] = {
      {"index FIFO", "krv.dgn", true, "Error ***: can't read the coverage index %krv.dgn"},
      {"index endless", "krv.dgn", false, "Error ***: can't read the coverage index %krv.dgn"},
      {"list FIFO", "snapshot", true, "Error ***: can't read the coverage snapshot list %snapshot"},
      {"list endless", "snapshot", false, "Error ***: can't read the coverage snapshot list %snapshot"},
      {"pool FIFO", "", true, "Error ***: can't copy the coverage snapshot %"},
      {"pool endless", "", false, "Error ***: can't copy the coverage snapshot %"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all("krv_Cover_Work");
    const std::string pool = counting_Run(1);
    const std::string file = c.file.empty() ? pool : c.file;
    const std::string path = work + file;
    fs::remove(path);
    if (c.fifo)
      ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
    else
      fs::create_symlink("/dev/zero", path);
    const std::string list_Before = c.file == "snapshot" ? "" : list();
    next_Run();
    const std::string out = in_Child([&] {
      KrvCoverDbEntry* a = db()->add_Record(0, "a", 2, one_Range(1), {});
      db()->get_Counters(a)[0] = 5;
      KrvCoverDb::close();
    });
    std::string message = c.message;
    message.replace(message.find('%'), 1, c.file.empty() ? pool + " to " : abs(""));
    EXPECT_THAT(out, HasSubstr(message));
    EXPECT_THAT(out, HasSubstr(", it is not a regular file; the coverage database will not be saved"));
    EXPECT_THAT(out, HasSubstr("Error ***: the coverage database of this run is not saved: its "));
    EXPECT_THAT(out, Not(HasSubstr("[the child")));
    // The file is left in place and nothing else was written.
    EXPECT_EQ(fs::symlink_status(path).type(), c.fifo ? fs::file_type::fifo : fs::file_type::symlink);
    if (c.file != "snapshot") {
      EXPECT_EQ(list(), list_Before);
    }
  }
}

TEST_F(CoverFilesTest, AFailedWriteOfTheIndexOrTheListIsReportedOnce) {
  struct Case {
    const char* what;
    rlim_t limit;
    std::string list_Names;  // written before the run: a long list
    std::string message;
  } cases[] = {
      {"index", 20, "", "Error ***: can't write the coverage index %krv.dgn, File too large"},
      {"list", 50, "Test1\nTest2\nTest3\nTest4\nTest5\nTest6\n",
       "Error ***: can't write the coverage snapshot list %snapshot, File too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all("krv_Cover_Work");
    const std::string first = counting_Run(1);
    write_File(work + "snapshot", c.list_Names + first + "\n");
    const std::string index_Before = bytes_Of(work + "krv.dgn");
    next_Run();
    db()->get_Counters(db()->find_Entry("a"))[0] = 9;
    const std::string out = in_Child(
        [] {
          KrvCoverDb::close();  // restart
          KrvCoverDb::close();  // finish
        },
        c.limit);
    std::string message = c.message;
    message.replace(message.find('%'), 1, abs(""));
    EXPECT_EQ(count_Of(out, message), 1u) << out;
    // Whole files or none: no half-written file, no temporary left.
    EXPECT_EQ(list(), c.list_Names + first + "\n");
    if (c.limit < index_Before.size()) {
      EXPECT_EQ(bytes_Of(work + "krv.dgn"), index_Before);
    }
    for (const auto& entry : fs::directory_iterator("krv_Cover_Work"))
      EXPECT_THAT(entry.path().filename().string(), Not(HasSubstr(".tmp")));
  }
}

// A coverage folder that cannot be written: read-only (a read-only mount, or
// no write permission), or full (a 64 KB tmpfs, at the start or while the run
// grows its pool). The run says so once, in words, and fails; nothing that
// follows from it is reported; its covers count on in memory from the stored
// counts; the folder is left as it was. A pool that cannot grow is not a
// SIGBUS when the mapping first touches a page that has no block behind it.
// The mounted cases need a process that may mount a tmpfs.
TEST_F(CoverFilesTest, AFolderThatCannotBeWrittenIsOneErrorAndTheRunCountsOn) {
  enum class Way { read_Only_Mount, no_Permission, full_At_Start, full_While_Running, full_At_End };
  struct Case {
    const char* what;
    Way way;
    const char* reason;
  } cases[] = {
      {"read-only mount", Way::read_Only_Mount, "Read-only file system"},
      {"no permission", Way::no_Permission, "Permission denied"},
      {"full at the start", Way::full_At_Start, "No space left on device"},
      {"full while running", Way::full_While_Running, "No space left on device"},
      {"full at the end, when the index is written", Way::full_At_End, "No space left on device"},
  };
  const auto fill = [](const std::string& dir) {
    std::ofstream filler(dir + "/filler", std::ios::binary);
    const std::string block(1024, 'x');
    while (filler.write(block.data(), block.size())) {
    }
  };
  // Runs as another user when root, who may write anywhere.
  const auto as_Nobody = [] {
    if (geteuid() != 0) return;
    if (setgid(65534) != 0 || setuid(65534) != 0) std::cout << "[no other user]\n";
  };
  chmod(".", 0777);  // the other user reaches the folder and writes the log
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = fs::absolute(std::string("folder_") + std::to_string(int(c.way))).string();
    fs::create_directory(folder);
    const bool mounted = c.way != Way::no_Permission;
    if (mounted && mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") != 0) {
      std::cout << "no tmpfs can be mounted here: " << c.what << " not tried\n";
      continue;
    }
    // Unmounted however the case ends; the pool, which holds the mount busy, closed first.
    const std::unique_ptr<void, std::function<void(void*)>> unmount(this, [&](void*) {
      next_Run();
      if (c.way == Way::no_Permission) fs::permissions(folder + "/krv_Cover_Work", fs::perms::owner_all);
      if (mounted) umount(folder.c_str());
    });
    const auto in_Folder = [&] {
      next_Run();
      KrvConfig::set_Output_Dir(folder);
    };
    in_Folder();
    const std::string work_Dir = folder + "/krv_Cover_Work";
    db()->get_Counters(db()->add_Record(0, "a", 2, one_Range(1), {}))[0] = 1;
    testing::internal::CaptureStdout();
    KrvCoverDb::close();
    testing::internal::GetCapturedStdout();
    in_Folder();
    if (c.way == Way::read_Only_Mount) {
      ASSERT_EQ(mount("tmpfs", folder.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64k"), 0);
    }
    if (c.way == Way::no_Permission) fs::permissions(work_Dir, fs::perms::owner_write, fs::perm_options::remove);
    if (c.way == Way::full_At_Start) fill(folder);
    if (c.way == Way::full_While_Running || c.way == Way::full_At_End) db(), fill(folder);
    std::vector<std::string> files_Before;
    for (const auto& entry : fs::directory_iterator(work_Dir)) files_Before.push_back(entry.path().string());
    const std::string list_Before = bytes_Of(work_Dir + "/snapshot");
    chmod("krv.log", 0666);
    const std::string out = in_Child([&] {
      if (c.way == Way::no_Permission) as_Nobody();
      KrvCoverDbEntry* a = db()->find_Entry("a");
      std::cout << "stored " << (a ? db()->get_Counters(a)[0] : 9999) << "\n";
      KrvCoverDbEntry* big = db()->add_Record(0, "big", c.way == Way::full_At_End ? 8 : 8000, one_Range(7), {});
      std::cout << "record " << (big && db()->get_Counters(big) ? "made" : "refused") << "\n";
      krv_Cover_Checkpoint();  // restart
      krv_Cover_Checkpoint();  // finish
      std::cout << "counted " << KrvConfig::get_Error_Count() << "\n";
    });
    const std::string error = "Error ***: can't write in the coverage folder " + work_Dir + ": " + c.reason +
                              "; the coverage of this run is not saved\n";
    EXPECT_THAT(out, HasSubstr(error));
    EXPECT_EQ(count_Of(out, "rror"), 1u) << out;  // nothing that follows from it
    EXPECT_THAT(out, HasSubstr("stored 1\n"));
    EXPECT_THAT(out, HasSubstr("record made\n"));
    EXPECT_THAT(out, HasSubstr("counted 1\n"));
    EXPECT_THAT(out, Not(HasSubstr("[")));
    std::vector<std::string> files_After;
    for (const auto& entry : fs::directory_iterator(work_Dir)) files_After.push_back(entry.path().string());
    EXPECT_THAT(files_After, testing::UnorderedElementsAreArray(files_Before));
    EXPECT_EQ(bytes_Of(work_Dir + "/snapshot"), list_Before);
  }
}

// A coverage folder that cannot be made: a regular file in its path or in
// its place, or a parent without write permission (as another user when
// root), right above it or with missing folders between. The same one error
// as a read-only folder, with the reason of the mkdir that failed (not the
// "No such file or directory" of the folders below it), where each open used
// to add its own error and the cover refused its record and stopped the run;
// the covers count in memory and nothing is made.
TEST_F(CoverFilesTest, AFolderThatCannotBeMadeIsOneErrorAndTheRunCountsOn) {
  const auto locked_Parent = [] {
    fs::create_directory("parent");
    fs::permissions("parent", fs::perms::owner_write, fs::perm_options::remove);
  };
  struct Case {
    const char* what;
    std::function<void()> make;
    bool other_User;
    const char* reason;
    std::string output = "";  // the output folder, below "parent"
  } cases[] = {
      {"parent a regular file", [] { std::ofstream("parent") << "x"; }, false, "Not a directory"},
      {"the folder's name a regular file",
       [] {
         fs::create_directory("parent");
         std::ofstream("parent/krv_Cover_Work") << "x";
       },
       false, "Not a directory"},
      {"parent without write permission", locked_Parent, true, "Permission denied"},
      {"missing folders under a parent without write permission", locked_Parent, true, "Permission denied",
       "/out/put"},
  };
  const auto writable = [] {
    std::error_code none;
    fs::permissions("parent", fs::perms::owner_all, fs::perm_options::add, none);
  };
  chmod(".", 0777);  // the other user reaches the folder and writes the log
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writable();
    fs::remove_all("parent");
    c.make();
    next_Run();
    std::ofstream("krv.log").close();
    chmod("krv.log", 0666);
    const std::string parent = fs::absolute("parent").string();
    const std::string out = in_Child([&] {
      if (c.other_User && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
        std::cout << "[no other user]\n";
      KrvConfig::set_Output_Dir(parent + c.output);
      KrvCoverDbEntry* a = db()->add_Record(0, "a", 2, one_Range(1), {});
      std::cout << "record " << (a && db()->get_Counters(a) ? "made" : "refused") << "\n";
      FieldMapper::get_Shared()->set_Value_Name("S", 0, 1, "one");
      krv_Cover_Checkpoint();  // restart
      krv_Cover_Checkpoint();  // finish
      std::cout << "counted " << KrvConfig::get_Error_Count() << "\n";
    });
    EXPECT_THAT(out, HasSubstr("Error ***: can't write in the coverage folder " + parent + c.output +
                               "/krv_Cover_Work: " + c.reason + "; the coverage of this run is not saved\n"));
    EXPECT_EQ(count_Of(out, "rror"), 1u) << out;
    EXPECT_THAT(out, HasSubstr("record made\n"));
    EXPECT_THAT(out, HasSubstr("counted 1\n"));
    EXPECT_THAT(out, Not(HasSubstr("[")));
    EXPECT_FALSE(fs::is_directory(parent + c.output + "/krv_Cover_Work"));
  }
  writable();
}

TEST_F(CoverFilesTest, ACopyOfTheNewestPoolThatFailsHalfWayLeavesAnEmptyPoolThatIsNotSaved) {
  db()->add_Record(0, "big", 600, one_Range(599), {});  // a pool of 2264 bytes
  const std::string first = pool_Name();
  testing::internal::CaptureStdout();
  KrvCoverDb::close();
  testing::internal::GetCapturedStdout();
  next_Run();
  const std::string out = in_Child(
      [&] {
        const uint32_t entries = db()->get_Entry_Count();
        std::cout << "entries " << entries << " size " << db()->get_Pool()->get_Size() << "\n";
        KrvCoverDb::close();
      },
      1500);
  EXPECT_THAT(out, HasSubstr("Error ***: can't copy the coverage snapshot " + first + " to Test"));
  EXPECT_THAT(out, HasSubstr(", File too large; the coverage database will not be saved"));
  EXPECT_THAT(out, HasSubstr("entries 0 size 1024\n"));  // nothing of the part copied is used
  EXPECT_THAT(out, HasSubstr("Error ***: the coverage database of this run is not saved"));
  EXPECT_EQ(list(), first + "\n");
}

TEST_F(CoverFilesTest, PoolsThatRunsFinishedButTheListLostAreListedAgainInTheirOrder) {
  const std::string a = counting_Run(1);
  const std::string b = counting_Run(2);
  const std::string c = counting_Run(4);
  EXPECT_EQ(list(), a + "\n" + b + "\n" + c + "\n");
  // Names whose order, as text or as numbers, is not the order the runs finished in.
  fs::rename(work + b, work + "Test20");
  fs::rename(work + c, work + "Test10");
  write_File(work + "snapshot", a + "\n");  // the two newest lines lost
  next_Run();
  testing::internal::CaptureStdout();
  db();
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string warning = "Warning ***: the coverage snapshot list " + abs("snapshot") + " does not name ";
  const std::string tail = "; the list was cut or its run was killed while listing it: it is listed again";
  EXPECT_THAT(out, HasSubstr(warning + "Test20, a pool that a run finished as snapshot 2" + tail));
  EXPECT_THAT(out, HasSubstr(warning + "Test10, a pool that a run finished as snapshot 3" + tail));
  EXPECT_EQ(list(), a + "\nTest20\nTest10\n");
  EXPECT_EQ(count_A(), 7);  // this run goes on from the newest finished pool
  KrvCoverDb::close();
  EXPECT_EQ(list(), a + "\nTest20\nTest10\n" + pool_Name() + "\n");
}

// A finished pool the list lost, whose place runs listed since have taken: the
// run that finds it reports it and clears its mark, so neither that run's end
// nor any later run reports it again, and the counts stay the listed runs'.
TEST_F(CoverFilesTest, AFinishedPoolThatIsDroppedIsReportedOnceOnly) {
  const std::string a = counting_Run(1);
  const std::string b = counting_Run(2);
  fs::copy_file(work + a, work + "Test40");  // finished as snapshot 1, which is a's place
  next_Run();
  testing::internal::CaptureStdout();
  db();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_THAT(out, HasSubstr("Warning ***: the coverage snapshot list " + abs("snapshot") +
                             " does not name Test40, a pool that a run finished as snapshot 1; runs listed "
                             "since did not add its counts, and listed as the newest it would lose theirs: "
                             "it is dropped"));
  EXPECT_EQ(bytes_Of(work + "Test40").substr(0, 4), std::string(4, '\0'));
  EXPECT_EQ(count_A(), 3);
  const std::string own = pool_Name();
  testing::internal::CaptureStdout();
  KrvCoverDb::close();
  next_Run();
  EXPECT_EQ(count_A(), 3);
  EXPECT_THAT(testing::internal::GetCapturedStdout(), Not(HasSubstr("does not name")));
  EXPECT_EQ(list(), a + "\n" + b + "\n" + own + "\n");
}

TEST_F(CoverFilesTest, ARunWhoseListingFailsSaysSoFailsAndChangesNothing) {
  const std::string first = counting_Run(1);
  const std::string older = "Test1\nTest2\nTest3\nTest4\nTest5\nTest6\n";  // a list longer than the index
  write_File(work + "snapshot", older + first + "\n");
  const std::string index = bytes_Of(work + "krv.dgn");
  next_Run();
  db()->get_Counters(db()->find_Entry("a"))[0] = 6;
  const std::string out = in_Child(
      [] {
        KrvCoverDb::close();
        std::cout << "errors " << KrvConfig::get_Error_Count() << "\n";
      },
      50);
  EXPECT_THAT(out, HasSubstr("Error ***: can't write the coverage snapshot list " + abs("snapshot") +
                             ", File too large; the coverage database of this run is not saved"));
  // The size limit also stops the log's writes, which is an error of its own.
  const bool log_Lost = out.find("can't write the log") != std::string::npos;
  EXPECT_THAT(out, HasSubstr(log_Lost ? "errors 2\n" : "errors 1\n"));
  EXPECT_EQ(list(), older + first + "\n");
  EXPECT_EQ(bytes_Of(work + "krv.dgn"), index);
  next_Run();
  testing::internal::CaptureStdout();
  EXPECT_EQ(count_A(), 1);
  EXPECT_THAT(testing::internal::GetCapturedStdout(), Not(HasSubstr("does not name")));
}

TEST_F(CoverFilesTest, WhatKilledRunsLeftIsRemovedAndNothingElse) {
  const std::string listed = counting_Run(1);
  const std::string dead = std::to_string(dead_Pid());
  const std::string alive = std::to_string(getpid());
  const std::string unfinished(8, '\0');
  const std::string finished_5 = std::string("\5\0\0\0\0\0\0\0", 8);
  struct File {
    std::string name;
    std::string bytes;
    int age;  // seconds since its last change
    bool kept;
  } files[] = {
      {"krv.dgn.tmp" + dead, "x", 0, false},
      {"snapshot.tmp" + dead, "x", 0, false},
      {"field_map.tmp" + dead, "x", 0, false},
      {"krv.dgn.tmp" + alive, "x", 0, true},  // its run holds it: it may still rename it
      {"notes.tmp" + dead, "x", 0, true},     // not a file of the database
      {"Test7", unfinished, 120, false},      // an orphan pool
      {"Test8", unfinished, 10, true},        // a run may be starting on it
      {"Test9", unfinished, 120, true},       // held by a live run
      {"Test31", finished_5, 120, true},      // finished, but held by a live run
      {"Testx9", unfinished, 120, true},      // not a pool name
      {"Test", unfinished, 120, true},
  };
  for (const File& f : files) {
    write_File(work + f.name, f.bytes);
    set_Age(work + f.name, std::chrono::seconds(f.age));
  }
  set_Age(work + listed, std::chrono::seconds(120));
  ASSERT_EQ(mkfifo((work + "Test12").c_str(), 0644), 0);  // not a pool at all
  int held_Temp = open((work + "krv.dgn.tmp" + alive).c_str(), O_RDONLY);
  ASSERT_EQ(flock(held_Temp, LOCK_EX), 0);
  int held_9 = open((work + "Test9").c_str(), O_RDONLY);
  int held_31 = open((work + "Test31").c_str(), O_RDONLY);
  ASSERT_EQ(flock(held_9, LOCK_EX), 0);
  ASSERT_EQ(flock(held_31, LOCK_EX), 0);

  next_Run();
  const std::string out = in_Child([&] { std::cout << "pool " << pool_Name() << "\n"; });
  EXPECT_THAT(out, HasSubstr("pool Test"));
  EXPECT_THAT(out, Not(HasSubstr("Warning")));
  for (const File& f : files) EXPECT_EQ(fs::exists(work + f.name), f.kept) << f.name;
  EXPECT_TRUE(fs::exists(work + listed));
  EXPECT_TRUE(fs::is_fifo(work + "Test12"));
  EXPECT_EQ(list(), listed + "\n");

  // Once its run is gone, the finished pool is listed again.
  ::close(held_31);
  ::close(held_Temp);
  next_Run();
  testing::internal::CaptureStdout();
  db();
  EXPECT_THAT(testing::internal::GetCapturedStdout(), HasSubstr("does not name Test31"));
  EXPECT_EQ(list(), listed + "\nTest31\n");
  ::close(held_9);

  // While the list cannot be read no pool is known to be unlisted: none is removed.
  fs::remove(work + "snapshot");
  ASSERT_EQ(mkfifo((work + "snapshot").c_str(), 0644), 0);
  next_Run();
  const std::string blocked = in_Child([&] { db(); });
  EXPECT_THAT(blocked, HasSubstr("can't read the coverage snapshot list"));
  EXPECT_THAT(blocked, Not(HasSubstr("[the child")));
  EXPECT_TRUE(fs::exists(work + "Test9"));
  EXPECT_TRUE(fs::exists(work + listed));
}

TEST_F(CoverFilesTest, ARunHoldsItsPoolUntilItsDatabaseIsGone) {
  const std::string path = work + pool_Name();
  int fd = open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  EXPECT_NE(flock(fd, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(errno, EWOULDBLOCK);
  krv_Cover_Reset();
  EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
  ::close(fd);
}

// A damaged snapshot is never taken silently nor copied forward: the run
// that meets it fails, goes on from the newest whole snapshot before it, and
// leaves the damaged file where it is; later runs take their own snapshots.
TEST_F(CoverFilesTest, ADamagedNewestSnapshotIsAnErrorAndTheRunGoesOnFromTheNewestWholeOne) {
  const auto resize_To = [](uint64_t size) {
    return [size](const std::string& path) { fs::resize_file(path, size); };
  };
  const auto garbage = [this](const std::string& path) {
    write_File(path, std::string(static_cast<size_t>(fs::file_size(path)), '\xA5'));
  };
  struct Case {
    const char* what;
    std::function<void(const std::string& path)> damage;
    std::string problem;
  } cases[] = {
      {"cut inside its record", resize_To(30), "(the record of a at offset 8 is cut short or does not match"},
      {"cut inside its header", resize_To(5), "(it is 5 bytes long, shorter than its header)"},
      {"empty", resize_To(0), "(it is 0 bytes long, shorter than its header)"},
      {"garbage", garbage, "(the record of a at offset 8 is cut short or does not match"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all("krv_Cover_Work");
    const std::string first = counting_Run(1);
    const std::string second = counting_Run(2);
    const std::string damaged = counting_Run(4);
    c.damage(work + damaged);
    const std::string damaged_Bytes = bytes_Of(work + damaged);
    next_Run();
    testing::internal::CaptureStdout();
    EXPECT_EQ(count_A(), 3);  // the counts of the two whole snapshots
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_THAT(out, HasSubstr("Error ***: the coverage snapshot " + abs(damaged) + " is damaged " + c.problem));
    EXPECT_THAT(out, HasSubstr("; it is passed over: this run goes on from the snapshot " + second +
                               ", and the counts that only the damaged one holds are lost"));
    EXPECT_EQ(KrvConfig::get_Error_Count(), 1u);  // the run fails
    db()->get_Counters(db()->find_Entry("a"))[0] += 8;
    const std::string own = pool_Name();
    testing::internal::CaptureStdout();
    KrvCoverDb::close();
    const std::string at_End = testing::internal::GetCapturedStdout();
    EXPECT_THAT(at_End, Not(HasSubstr("damaged")));  // reported once per run
    EXPECT_EQ(list(), first + "\n" + second + "\n" + damaged + "\n" + own + "\n");
    EXPECT_EQ(bytes_Of(work + damaged), damaged_Bytes);  // left for inspection
    // A later run takes the newest, whole snapshot, and says nothing.
    next_Run();
    testing::internal::CaptureStdout();
    EXPECT_EQ(count_A(), 11);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(KrvConfig::get_Error_Count(), 0u);
  }
}

TEST_F(CoverFilesTest, DamagedSnapshotsArePassedOverAtTheStartAndAtTheEndOfARun) {
  const std::string first = counting_Run(1);
  const std::string second = counting_Run(2);
  const std::string third = counting_Run(4);
  fs::resize_file(work + second, 20);
  fs::resize_file(work + third, 20);
  // Every damaged one is named; without a whole older one the run keeps the
  // records that the newest still holds whole: here none.
  next_Run();
  testing::internal::CaptureStdout();
  EXPECT_EQ(count_A(), 1);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_THAT(out, HasSubstr("snapshot " + abs(third) + " is damaged (the record of a at offset 8 is cut short"));
  EXPECT_THAT(out, HasSubstr("snapshot " + abs(second) + " is damaged (the record of a at offset 8 is cut short"));
  EXPECT_THAT(out, HasSubstr("this run goes on from the snapshot " + first));
  EXPECT_EQ(KrvConfig::get_Error_Count(), 2u);
  fs::resize_file(work + first, 20);
  next_Run();
  testing::internal::CaptureStdout();
  EXPECT_EQ(db()->find_Entry("a"), nullptr);
  out = testing::internal::GetCapturedStdout();
  EXPECT_THAT(out, HasSubstr("no listed snapshot is whole, so this run goes on from the records it can read in "
                             "the newest, " +
                             third));

  // A run that ended meanwhile listed a damaged pool: this run's end passes
  // it over and lists its own counts on top of the whole snapshot it began from.
  fs::remove_all("krv_Cover_Work");
  const std::string base = counting_Run(1);
  next_Run();
  db()->get_Counters(db()->find_Entry("a"))[0] += 2;
  const std::string own = pool_Name();
  write_File(work + "Test77", std::string(1024, '\xA5'));
  write_File(work + "snapshot", base + "\nTest77\n");
  testing::internal::CaptureStdout();
  KrvCoverDb::close();
  out = testing::internal::GetCapturedStdout();
  EXPECT_THAT(out, HasSubstr("Error ***: the coverage snapshot " + abs("Test77") +
                             " is damaged (the record of a at offset 8 is cut short or does not match the index); "
                             "it is passed over, and the counts that only it holds are not added to this run's"));
  EXPECT_EQ(KrvConfig::get_Error_Count(), 1u);
  EXPECT_EQ(list(), base + "\nTest77\n" + own + "\n");
  next_Run();
  EXPECT_EQ(count_A(), 3);
}

// ---- the $krv_Cover dump ----

class DumpFilesTest : public KrvSimTest {
 protected:
  void SetUp() override {
    KrvSimTest::SetUp();
    sim().addModule("tb", "tb", "tb.v", 1);
    sim().addReg("tb.cnt", 8);
  }
  void* cover() { return sim().addTaskCall("$krv_Cover", "tb", {"tb.cnt"}); }
  void compile() {
    sim().compile();
    sim().endOfCompile();
  }
  // Executions at times 1, 2, ..., each writing its time; then the tf_error
  // texts, each as "[text]" without its line end.
  void executions(void* task, uint64_t count) {
    for (uint64_t time = 1; time <= count; ++time) {
      sim().advanceTo(time);
      sim().setValue("tb.cnt", time);
      sim().deliver(task, reason_calltf);
    }
    for (const krv_double::Call& c : sim().calls("tf_error")) {
      std::string text = c.text;
      if (!text.empty() && text.back() == '\n') text.pop_back();
      std::cout << "[" << text << "]\n";
    }
  }
  static std::string execution_Text(uint64_t time) {
    return "\nTIME:   " + std::to_string(time) + "\n----\ntb.cnt" + std::string(55, ' ') + std::to_string(time) +
           "\n";
  }
};

TEST_F(DumpFilesTest, AWriteThatFailsAtTheFileSizeLimitIsReportedOnceAndTheFileEndsWithAWholeExecution) {
  void* task = cover();
  compile();
  const std::string head = read_File("krv_Cover.txt");
  const std::string out = in_Child([&] { executions(task, 20); }, head.size() + 300);
  const std::string message = "Error ***: can't write krv_Cover.txt: File too large";
  EXPECT_EQ(count_Of(out, message + "\n"), 1u) << out;  // the console line
  EXPECT_EQ(count_Of(out, "[tf_error " + message + " ]"), 1u) << out;
  std::string whole = head;
  uint64_t time = 1;
  const std::string text = read_File("krv_Cover.txt");
  while (whole.size() < text.size()) whole += execution_Text(time++);
  EXPECT_EQ(text, whole);
  EXPECT_GT(time, 2u);
}

TEST_F(DumpFilesTest, AFullDeviceIsReportedAndAFifoWithoutReaderDoesNotHang) {
  struct Case {
    const char* what;
    std::function<void()> make;
    std::string error;
  } cases[] = {
      // Only a regular file takes the dump: a device is refused at the open.
      {"full device", [] { fs::create_symlink("/dev/full", "krv_Cover.txt"); },
       "[tf_error $krv_Cover: could not open krv_Cover.txt for writing: it is not a regular file, no value will "
       "be "
       "dumped ]"},
      {"FIFO", [] { mkfifo("krv_Cover.txt", 0644); },
       "[tf_error $krv_Cover: could not open krv_Cover.txt for writing: it is not a regular file, no value will "
       "be "
       "dumped ]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KrvSimTest::TearDown();
    SetUp();
    c.make();
    void* task = cover();
    const std::string out = in_Child([&] {
      compile();
      executions(task, 3);
    });
    EXPECT_EQ(count_Of(out, "[tf_error "), 1u) << out;
    EXPECT_THAT(out, HasSubstr(c.error));
    EXPECT_THAT(out, Not(HasSubstr("[the child")));
  }
}

}  // namespace
