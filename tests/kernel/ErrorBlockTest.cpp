// The one error path: a kind's banner and lines in order on its channel, an
// error counted for the run's status, then the stop for a stopping kind.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "KrvConfig.h"
#include "KrvCoreGlobals.h"
#include "KrvErrorBlock.h"
#include "KrvTestSim.h"
#include "ext_Entry.h"
#include "krv_Ext_Entry_Manager.h"

namespace {

class ErrorBlockTest : public KrvSimTest {};

TEST_F(ErrorBlockTest, WritesEachLineInOrderThenTakesTheErrorStop) {
  struct Case {
    const char* name;
    std::function<void()> report;
    std::string text;  // what precedes the stop path
  };
  const std::string message = "bad value";
  const Case cases[] = {
      {"listed lines after the kind's banner",
       [&] {
         krv_Report(KrvMsg::proc, {"The error is :", message + "\n", "stop"});
       },
       "Error ***: at KrvProc object \nThe error is :\nbad value\n\nstop\n"},
      {"gathered lines",
       [] {
         std::vector<std::string> lines = {"first"};
         for (int i = 0; i < 3; ++i) lines.push_back("item " + std::to_string(i));
         krv_Report(KrvMsg::sig_Not_Init, lines);
       },
       "first\nitem 0\nitem 1\nitem 2\n"},
      {"one line", [] { krv_Report(KrvMsg::sig_Not_Init, {"Signal Not initial stop simulation"}); },
       "Signal Not initial stop simulation\n"},
      {"empty and blank lines kept",
       [] {
         krv_Report(KrvMsg::sig_Not_Init, {"", " ", "\t"});
       },
       "\n \n\t\n"},
      {"no lines: the stop alone", [] { krv_Report(KrvMsg::sig_Not_Init, std::vector<std::string>{}); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    ASSERT_FALSE(krv_Core().stop_Requested);
    const uint32_t errors = KrvConfig::get_Error_Count();
    testing::internal::CaptureStdout();
    c.report();
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_EQ(log(), c.text + stop_Path_Text());
    EXPECT_EQ(without_Prefix(console), c.text + stop_Path_Text());
    EXPECT_TRUE(krv_Core().stop_Requested);
    EXPECT_EQ(KrvConfig::get_Error_Count(), errors + 1);
  }
}

// Each severity and channel: what reaches the console, the log, the
// simulator's error report and standard error, what counts and what stops.
TEST_F(ErrorBlockTest, EachKindGoesToItsChannelCountsByItsSeverityAndStopsByItsKind) {
  struct Case {
    const char* name;
    KrvMsg id;
    std::string console;  // also the log, unless log is given
    std::string log;
    std::string simulator;
    std::string std_Error;
    bool counts;
    bool stops;
  };
  const std::string log_Too = "<console>";
  const Case cases[] = {
      {"error that goes on", KrvMsg::hierarchy_Write, "a\nb\n", log_Too, "", "", true, false},
      {"warning", KrvMsg::cover_Warning, "a\nb\n", log_Too, "", "", false, false},
      {"warning continued on the line", KrvMsg::bit_Vec_Collect_Late, "ab", log_Too, "", "", false, false},
      // The double echoes the simulator's error report on standard error.
      {"error to the simulator", KrvMsg::value_Dump_Open, "", "", "tf_error a|tf_error b|",
       "simdouble: a\nsimdouble: b\n", true, false},
      {"error to the console and the simulator", KrvMsg::value_Dump_Write, "a\nb\n", "",
       "tf_error a \n|tf_error b \n|", "simdouble: a \n\nsimdouble: b \n\n", true, false},
      {"stopping error to the simulator", KrvMsg::stub_Memory_Name, stop_Path_Text(), log_Too,
       "tf_error a|tf_error b|", "simdouble: a\nsimdouble: b\n", true, true},
      {"stopping error to standard error", KrvMsg::edge_Wait_On_Event, stop_Path_Text(), log_Too, "", "a\nb\n",
       true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    const uint32_t errors = KrvConfig::get_Error_Count();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    krv_Report(c.id, {"a", "b"});
    const bool stopped = krv_Core().stop_Requested;
    // The next report's line shows what the block left open on the line.
    krv_Print("end");
    const std::string std_Error = testing::internal::GetCapturedStderr();
    const std::string console = testing::internal::GetCapturedStdout();
    std::string simulator;
    for (const krv_double::Call& call : sim().calls("tf_error")) simulator += call.text + "|";
    KrvConfig::close_Log();
    EXPECT_EQ(without_Prefix(console), c.console + "end\n");
    EXPECT_EQ(log(), (c.log == log_Too ? c.console : c.log) + "end\n");
    EXPECT_EQ(simulator, c.simulator);
    EXPECT_EQ(std_Error, c.std_Error);
    EXPECT_EQ(KrvConfig::get_Error_Count(), errors + (c.counts ? 1 : 0));
    EXPECT_EQ(stopped, c.stops);
  }
}

// Every kind that stops the run is an error (a warning never fails a run), and
// every fixed banner is an error's.
TEST_F(ErrorBlockTest, StoppingKindsAreErrorsAndBannersSayError) {
  for (size_t i = 0; i < static_cast<size_t>(KrvMsg::count); ++i) {
    const KrvMsgKind& kind = krv_Msg_Kind(static_cast<KrvMsg>(i));
    SCOPED_TRACE(i);
    if (kind.stops) {
      EXPECT_EQ(kind.severity, KrvSeverity::error);
    }
    if (*kind.banner) {
      EXPECT_EQ(std::string(kind.banner).rfind("Error", 0), 0u);
    }
  }
}

// A keyword with two help lines; the reader never sets it up here.
class usage_Entry : public ext_Entry {
 public:
  usage_Entry() {
    add_Usage("USAGE: name value");
    add_Usage("  value is a number");
  }
  void on_Entry_Setup() override {}
  void on_Entry_Read() override {}
};

// The reader's block with an entry shows the entry's help after "Usage is:".
TEST_F(ErrorBlockTest, ReaderBlockWithAnEntryListsItsHelpBeforeTheStop) {
  static usage_Entry entry;
  testing::internal::CaptureStdout();
  krv_Ext_Entry_Manager::error("bad line", &entry);
  const std::string console = testing::internal::GetCapturedStdout();
  const std::string block =
      "Error ***: at krv_Ext_Entry_Manager\nThe error is:\nbad line\nIn start_Read() file \nLine counter is 1\n"
      "Current line is: \nUsage is:\nFormat is:\nUSAGE: name value\n  value is a number\nstop simulation\n" +
      stop_Path_Text();
  EXPECT_EQ(log(), block);
  EXPECT_EQ(without_Prefix(console), block);
  EXPECT_TRUE(krv_Core().stop_Requested);
  // The help alone, as print_Usage writes it, is the same lines.
  entry.print_Usage();
  EXPECT_EQ(log().substr(block.size()), "Format is:\nUSAGE: name value\n  value is a number\n");
}

}  // namespace
