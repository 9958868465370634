// Settings, log writers, console buffer and the date text.
#include <gmock/gmock.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <iostream>
#include <regex>

#include "KrvConfig.h"
#include "KrvCoreGlobals.h"
#include "KrvEntry.h"
#include "KrvEntryMsg.h"
#include "KrvPli.h"
#include "KrvTestSim.h"
#include "KrvUtil.h"

using testing::HasSubstr;

namespace {

class ConfigTest : public KrvSimTest {};

TEST_F(ConfigTest, SwitchingBetweenLogWritersKeepsTheOrderWritten) {
  for (int i = 0; i < 5; ++i) {
    KrvConfig::get_Log_Stream() << "stream " << i << std::endl;
    std::fprintf(KrvConfig::get_Log_File_Handle(), "handle %d\n", i);
  }
  KrvConfig::get_Log_Stream() << "last" << std::endl;
  KrvConfig::close_Log();
  EXPECT_EQ(log(),
            "stream 0\nhandle 0\nstream 1\nhandle 1\nstream 2\nhandle 2\nstream 3\nhandle 3\n"
            "stream 4\nhandle 4\nlast\n");
}

// A log that can no longer be written says so once, on the console, and
// fails the run; the reports go on there. A device or a directory in the
// log's place: refused at the open (only a regular file is written).
// File-size limit: the log already holds 1 MiB and the limit is set just
// above that (so the console capture stays below it), with SIGXFSZ ignored
// as a simulator that survives the limit would have it.
TEST_F(ConfigTest, AFailedLogWriteIsReportedOnceOnTheConsoleAndFailsTheRun) {
  for (const char* fault : {"device", "directory", "file-size limit"}) {
    SCOPED_TRACE(fault);
    const std::string kind = fault;
    TearDown();
    SetUp();
    krv_Print("before the fault");
    KrvConfig::close_Log();
    rlimit old_Limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_Limit), 0);
    void (*old_Handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    if (kind == "device") {
      ASSERT_EQ(std::remove("krv.log"), 0);
      ASSERT_EQ(symlink("/dev/full", "krv.log"), 0);
    } else if (kind == "directory") {
      ASSERT_EQ(std::remove("krv.log"), 0);
      ASSERT_EQ(mkdir("krv.log", 0755), 0);
    } else {
      write_File("krv.log", std::string(1 << 20, '.'));
      rlimit small = old_Limit;
      small.rlim_cur = (1 << 20) + 512;
      ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    }
    testing::internal::CaptureStdout();
    for (int i = 0; i < 1000; ++i) krv_Print("report line " + std::to_string(i));
    KrvConfig::get_Log_File_Handle();  // the other writer does not report it again
    KrvConfig::close_Log();
    const std::string console = testing::internal::GetCapturedStdout();
    setrlimit(RLIMIT_FSIZE, &old_Limit);
    std::signal(SIGXFSZ, old_Handler);
    const std::string report = "KRV: Error ***: can't write the log ";
    const size_t at = console.find(report);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(console.find(report, at + 1), std::string::npos) << "reported more than once";
    EXPECT_THAT(console, HasSubstr(kind == "file-size limit" ? "File too large" : "it is not a regular file"));
    EXPECT_THAT(console, HasSubstr("KRV: report line 999\n"));
    EXPECT_FALSE(KrvConfig::check_Log());
    EXPECT_EQ(KrvConfig::get_Error_Count(), 1u);
    EXPECT_EQ(krv_Run_Status(), 1);
    if (kind == "device") std::remove("krv.log");
  }
}

TEST_F(ConfigTest, ConsoleHoldsAPartialLineUntilItsLineEnd) {
  testing::internal::CaptureStdout();
  std::cout << "half a line" << std::flush;
  std::fflush(stdout);
  std::string before = testing::internal::GetCapturedStdout();
  testing::internal::CaptureStdout();
  std::cout << ", the rest\nsecond\n" << std::flush;
  std::string after = testing::internal::GetCapturedStdout();
  EXPECT_EQ(before, "");
  EXPECT_EQ(after, "KRV: half a line, the rest\nKRV: second\n");
}

TEST_F(ConfigTest, UnderscoreGroupZeroIsStoredReportedAndStops) {
  sim().start();
  KrvConfig::set_Underscore(true, 0);
  EXPECT_EQ(KrvConfig::get_Underscore_Group(), 0u);
  EXPECT_TRUE(krv_Core().stop_Requested);
  EXPECT_THAT(log(),
              HasSubstr("Error ***: at KrvConfig object \nthe error is :\nunderScore_Ind == 0 is not valid\n"));
}

TEST_F(ConfigTest, SeedModesAndTheirLogLine) {
  sim().start();
  KrvConfig::set_Seed(2, 77);
  EXPECT_EQ(KrvConfig::get_Seed(), 77u);
  KrvConfig::set_Seed(9, 77);
  EXPECT_EQ(KrvConfig::get_Seed(), 1u);
  KrvConfig::set_Seed(1, 77);
  EXPECT_GT(KrvConfig::get_Seed(), 1000000u);
  EXPECT_THAT(log(), HasSubstr("Use seed:77 at time 0Use seed:1 at time 0"));
}

TEST_F(ConfigTest, InterfaceErrorBlockThenStop) {
  sim().start();
  krv_Interface_Error("no such handle");
  EXPECT_THAT(log(), HasSubstr("Error at interface to simulator \nthe error is :\nno such handle\ntime is 0\n"
                               "making stop simulation\nstop simulation from Quorbel\n"));
  EXPECT_TRUE(krv_Core().stop_Requested);
  EXPECT_TRUE(krv_Core().stop_Mode);
}

// Each error of a run counts once, whether it stops the run or not; the run
// status the simulator hands on fails with the first. Reports, and the stop
// and finish a bench asks for itself, are no errors. A new run starts at 0.
TEST_F(ConfigTest, EveryErrorCountsOnceTowardsAFailingRunStatus) {
  struct Case {
    const char* name;
    std::string entries;
    std::function<void()> run;
    uint32_t errors;
  };
  const Case cases[] = {
      {"KrvConfig error", "", [] { KrvConfig::error("bad"); }, 1},
      {"interface error", "", [] { krv_Interface_Error("bad"); }, 1},
      {"internal-error stop", "", [] { KrvConfig::stop_Simulation(false); }, 1},
      {"error printer, stopping", "", [] { krv_Error_Msg("bad"); }, 1},
      {"error printer, going on", "BOOL: KRV_STOP_ON_ERROR false\n", [] { krv_Error_Msg("bad"); }, 1},
      {"two errors", "BOOL: KRV_STOP_ON_ERROR false\n",
       [] {
         krv_Error_Msg("bad");
         KrvConfig::error("worse");
       },
       2},
      {"a key the bench needs, missing: the getter's error line", "",
       [] {
         int needed = 0;
         GetInt(needed, "NEEDED");
       },
       1},
      {"reports, the bench's own stop and finish", "",
       [] {
         krv_Print("fine");
         krv_Debug_Msg("fine", 1);
         krv_Stop_Now();
         krv_Request_Finish();
         KrvConfig::stop_Simulation();
       },
       0},
      {"optional keys of the printers, missing: silent", "BOOL: KRV_STOP_ON_ERROR false\n",
       [] {
         testing::internal::CaptureStdout();
         krv_Debug_Msg("fine", 1);
         const std::string console = testing::internal::GetCapturedStdout();
         EXPECT_EQ(console, "KRV: *** KRV DEBUG: fine on Time: 0\n");
       },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    sim().start();
    write_File("entries.txt", "START:\n" + c.entries);
    ASSERT_TRUE(Read_Ext_File("entries.txt"));
    c.run();
    EXPECT_EQ(KrvConfig::get_Error_Count(), c.errors);
    EXPECT_EQ(krv_Run_Status(), c.errors > 0 ? 1 : 0);
  }
}

TEST(DateText, IsAsctimeWithMillisecondsBeforeTheYear) {
  std::string date = get_Date_Str();
  EXPECT_TRUE(std::regex_match(date, std::regex("\\w{3} \\w{3} [ 0-9]\\d \\d\\d:\\d\\d:\\d\\d:\\d{3} \\d{4}\n")))
      << date;
}

}  // namespace
