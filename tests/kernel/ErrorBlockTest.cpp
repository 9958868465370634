// The shared error block: its lines in order on the console and in the log,
// then the internal-error stop.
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
      {"listed lines",
       [&] {
         krv_Error_Block({"Error ***: at X object ", "The error is :", message + "\n", "stop"});
       },
       "Error ***: at X object \nThe error is :\nbad value\n\nstop\n"},
      {"gathered lines",
       [] {
         std::vector<std::string> lines = {"first"};
         for (int i = 0; i < 3; ++i) lines.push_back("item " + std::to_string(i));
         krv_Error_Block(lines);
       },
       "first\nitem 0\nitem 1\nitem 2\n"},
      {"one line", [] { krv_Error_Block({"Signal Not initial stop simulation"}); },
       "Signal Not initial stop simulation\n"},
      {"empty and blank lines kept",
       [] {
         krv_Error_Block({"", " ", "\t"});
       },
       "\n \n\t\n"},
      {"no lines: the stop alone", [] { krv_Error_Block(std::vector<std::string>{}); }, ""},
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
