// The options file "Quorbel_Conf.txt": typed entries, the reader and the kernel's use of it.
#include <gmock/gmock.h>

#include <sys/stat.h>

#include <filesystem>
#include <regex>

#include "KrvConfig.h"
#include "KrvCoreGlobals.h"
#include "KrvKernel.h"
#include "KrvTestSim.h"
#include "param_Entry.h"
#include "param_Entry_Manager.h"

using testing::HasSubstr;
using testing::Not;

namespace {

// The four entries register with section through its address, so section is declared first and is
// built before them; each entry's text gives its name and its default, which stays in place when a
// read fails.
class OptionsTest : public KrvSimTest {
 protected:
  // A section like the kernel's, read from a file holding the given text.
  bool read(const std::string& text) {
    // The file is written afresh on each call, so one test can read several texts through the same
    // section.
    write_File("opts.txt", text);
    return section.read_File();
  }
  param_Entry_Manager section{"configuration_Param", "opts.txt"};
  param_Entry_Bool append_Log{"append_Log\t\t\t= false", &section};
  param_Entry_String seed_Type{"seed_Type            = default_Seed", &section};
  param_Entry_Int seed_Value{"seed_Value          = 1000", &section};
  // A list entry: its default values 1 and 2 stay first, and each file line appends to them.
  param_Entry_Int_List ids{"ids = 1 2", &section};
};

struct LineCase {
  const char* line;
  bool ok;
  bool append_Log;
  const char* seed_Type;
  int32_t seed_Value;
  const char* message;  // expected in the log when not ok
};

// Each case reads a one-line file into fresh entries; a failed numeric parse leaves 0 ("abc"), an
// empty value keeps the default 1000, and a line with ":" still stores 5 although the read fails.
TEST_F(OptionsTest, EachLineFormGivesItsValueOrItsError) {
  const LineCase cases[] = {
      {"append_Log=true", true, true, "default_Seed", 1000, ""},
      {"seed_Value = 12 -- the rest is a comment", true, false, "default_Seed", 12, ""},
      {"seed_Value = 12 // the rest is a comment", true, false, "default_Seed", 12, ""},
      {"-- only a comment", true, false, "default_Seed", 1000, ""},
      {"seed_Type = \"user_Seed\"", true, false, "user_Seed", 1000, ""},
      {"seed_Value = 0x10", true, false, "default_Seed", 16, ""},
      {"seed_Value = -1", true, false, "default_Seed", -1, ""},
      {"append_Log = True", false, false, "default_Seed", 1000,
       "parameter \"True\" should be true||TRUE||false||FALSE"},
      {"seed_Value = abc", false, false, "default_Seed", 0, "parameter \"abc\" should be numeric value"},
      {"seed_Value =", false, false, "default_Seed", 1000, "to few parameter , value is meesing"},
      {"seed_Value : 5", false, false, "default_Seed", 5, "second parameter should be \"=\" "},
  };
  // TearDown then SetUp gives each case an empty log and a fresh simulator, so one case's error
  // text cannot satisfy the next one's check.
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.line);
    TearDown();
    SetUp();
    // A local section rather than the fixture's, so each case starts from the defaults instead of
    // the previous case's values.
    param_Entry_Manager fresh("configuration_Param", "opts.txt");
    param_Entry_Bool append{"append_Log\t\t\t= false", &fresh};
    param_Entry_String type{"seed_Type            = default_Seed", &fresh};
    param_Entry_Int value{"seed_Value          = 1000", &fresh};
    write_File("opts.txt", std::string(c.line) + "\n");
    EXPECT_EQ(fresh.read_File(), c.ok);
    EXPECT_EQ(append.get_Bool(), c.append_Log);
    EXPECT_EQ(type.get_String(), c.seed_Type);
    EXPECT_EQ(value.get_Int(), c.seed_Value);
    if (!c.ok) {
      EXPECT_THAT(log(), HasSubstr(std::string("Error at configuration param entry \nThe error is :\n") +
                                   c.message + "\nline number at configuration file is :1\n"));
    }
  }
}

TEST_F(OptionsTest, AnUnknownNameListsTheValidLinesInNameOrderAndFails) {
  EXPECT_FALSE(read("\nseed_Value = 5\nno_Such = 1\n"));
  EXPECT_THAT(log(), HasSubstr("The following lines are example of valid line for all the configuration options\n"
                               "append_Log = false \nids = 1 2 \nseed_Type = default_Seed \nseed_Value = 5 \n"));
  // The echoed line is rebuilt with two spaces on each side of "=", not copied from the file, and
  // the block ends with the section's name.
  EXPECT_THAT(log(), HasSubstr("entry name \"no_Such\" is not valid it must be from one if following list\n"
                               "line number at configuration file is :3\n"
                               "line at configuration file is :no_Such  =  1\n"
                               "name is configuration_Param\n"));
}

TEST_F(OptionsTest, ListOptionsAppendEveryLineToTheDefault) {
  // Two lines append 3, then 4 and 0x5, after the defaults 1 and 2, which gives 1 to 5.
  EXPECT_TRUE(read("ids = 3\nids = 4 0x5\n"));
  EXPECT_EQ(ids.get_Int_List(), (std::vector<int32_t>{1, 2, 3, 4, 5}));
}

TEST_F(OptionsTest, CrlfLinesReadLikeLfLines) {
  EXPECT_TRUE(read("append_Log = true\r\nseed_Type = user_Seed\r\n"));
  EXPECT_TRUE(append_Log.get_Bool());
  EXPECT_EQ(seed_Type.get_String(), "user_Seed");
}

// A file that does not exist is not an error: read_File returns true and writes nothing to the
// log.
TEST_F(OptionsTest, AMissingFileIsNoErrorAndKeepsTheDefaults) {
  param_Entry_Manager absent("configuration_Param", "no_such_file.txt");
  EXPECT_TRUE(absent.read_File());
  EXPECT_EQ(log(), "");
}

// seed_Value is an int entry, so get_String returns the empty string field, logs the mismatch and
// sets the static error_Flag.
TEST_F(OptionsTest, AGetterOfTheWrongTypeReportsAndReturnsThatField) {
  EXPECT_EQ(seed_Value.get_String(), "");
  EXPECT_THAT(log(), HasSubstr("string is not correct for this param_Entry \n"));
  EXPECT_TRUE(param_Entry_Manager::error_Flag);
}

// The kernel reads "Quorbel_Conf.txt" when it is created.
class KernelOptionsTest : public KrvSimTest {
 protected:
  // Starts a run and returns its console text with the wall-clock dates taken out.
  std::string start_Console() {
    // The console text is captured so it can be compared whole; each "Time is:" line is replaced
    // because it holds the wall-clock date.
    testing::internal::CaptureStdout();
    sim().start();
    return std::regex_replace(testing::internal::GetCapturedStdout(), std::regex("Time is:.*\n"),
                              "Time is:<date>\n");
  }
};

// The kernel's six options in name order with their default values, as the console prints them
// before an unknown-name error.
const char* const examples =
    "KRV: The following lines are example of valid line for all the configuration options\n"
    "KRV: append_Log = false \nKRV: internal_Error_Stop = true \nKRV: seed_Type = default_Seed \n"
    "KRV: seed_Value = 1000 \nKRV: underscore_Index = 8 \nKRV: use_UnderScore = true \n";
// Each line of the text with the console's prefix.
std::string console_Lines(const std::string& text) {
  // Only lines ending in a newline get the prefix, so each text passed here must end with "\n".
  return std::regex_replace(text, std::regex("([^\n]*)\n"), "KRV: $1\n");
}
// The block printed after any options error, shared by every failing case below.
const std::string config_Stop = console_Lines("problem with the configuration file must stop simulation\n" +
                                              KrvSimTest::stop_Path_Text() + "Time is:<date>\n\n");

struct KernelOptionsCase {
  const char* what;
  const char* file;  // null: no options file
  std::string console;
  unsigned seed;
  bool ok;
};

TEST_F(KernelOptionsTest, EachOptionsFileGivesItsExactConsoleAndLogLines) {
  const KernelOptionsCase cases[] = {
      {"valid file", "seed_Type = user_Seed -- from the file\nseed_Value = 12\nuse_UnderScore = false\n", "", 12,
       true},
      {"missing file", nullptr, "", 1, true},
      {"case-different seed type", "seed_Type = User_Seed\nseed_Value = 12\n", "", 1, true},
      {"unknown option name", "bogus = 1\n",
       std::string(examples) +
           "KRV: Error at configuration param entry \nKRV: The error is :\n"
           "KRV: entry name \"bogus\" is not valid it must be from one if following list\n"
           "KRV: line number at configuration file is :1\nKRV: line at configuration file is :bogus  =  1\n"
           "KRV: name is configuration_Param\n" +
           config_Stop,
       1, false},
      {"bad boolean text", "\nappend_Log = yes\n",
       "KRV: Error at configuration param entry \nKRV: The error is :\n"
       "KRV: parameter \"yes\" should be true||TRUE||false||FALSE\n"
       "KRV: line number at configuration file is :2\nKRV: line at configuration file is :append_Log  =  yes\n"
       "KRV: name is append_Log\n" +
           config_Stop,
       1, false},
  };
  // Each case starts from a fresh simulator and log, and the options file is written only when the
  // case has one.
  for (const KernelOptionsCase& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    if (c.file) write_File("Quorbel_Conf.txt", c.file);
    EXPECT_EQ(start_Console(), c.console);
    EXPECT_EQ(KrvConfig::get_Seed(), c.seed);
    EXPECT_EQ(krv_Kernel()->is_Ok(), c.ok);
    // The log holds what the console shows, without the prefix.
    std::string without_Prefix = std::regex_replace(c.console, std::regex("KRV: "), "");
    // Each options error writes the banner to the log before its block.
    std::string text = std::regex_replace(log(), std::regex("\n    starting Quorbel at time .*\n.*\n.*\n\n"), "");
    text = std::regex_replace(text, std::regex("Time is:.*\n"), "Time is:<date>\n");
    EXPECT_THAT(text, HasSubstr(without_Prefix));
    // Only the valid-file case has a seed other than 1, and its log records seed 12 at time 0.
    if (c.seed != 1) {
      EXPECT_THAT(text, HasSubstr("Use seed:12 at time 0"));
    }
  }
}

TEST_F(KernelOptionsTest, OptionsReachTheSettings) {
  // With append_Log true the earlier log text is kept, and the new run's banner follows it after a
  // blank line.
  write_File("krv.log", "earlier run\n");
  write_File("Quorbel_Conf.txt",
             "append_Log = true\nuse_UnderScore = false\nunderscore_Index = 4\ninternal_Error_Stop = false\n");
  sim().start();
  EXPECT_THAT(log(), HasSubstr("earlier run\n\n    starting Quorbel at time "));
  EXPECT_FALSE(KrvConfig::get_Use_Underscore());
  EXPECT_EQ(KrvConfig::get_Underscore_Group(), 4u);
  // internal_Error_Stop = false in the file gives error action 1.
  EXPECT_EQ(KrvConfig::get_Error_Action(), 1);
}

TEST_F(KernelOptionsTest, ABadOptionStopsAtStartUpAndEveryLaterStep) {
  bool bench_Called = false;
  // After a bad option the bench is never called, no registry is built, and tf_dostop is called
  // once at start-up.
  krv_Test_Bench = [&](int, char**) { bench_Called = true; };
  write_File("Quorbel_Conf.txt", "append_Log = maybe\n");
  sim().start();
  EXPECT_FALSE(bench_Called);
  EXPECT_EQ(krv_Core().registry, nullptr);
  EXPECT_EQ(count_Calls("tf_dostop"), 1);
  // A run continued from the prompt stops again at the end of every step.
  sim().deliver(krv_Task, reason_reactivate);
  sim().endSlot();
  EXPECT_EQ(count_Calls("tf_dostop"), 2);
}

// A directory or a FIFO in place of the options file is reported at once:
// opening a FIFO with no writer used to block the run for good.
TEST_F(KernelOptionsTest, AnOptionsFileThatIsNotARegularFileStopsTheRun) {
  for (const char* kind : {"directory", "fifo"}) {
    SCOPED_TRACE(kind);
    TearDown();
    SetUp();
    // mkfifo fails on a path that already exists, so whatever the previous iteration created under
    // this name is removed first.
    std::filesystem::remove_all("Quorbel_Conf.txt");
    if (std::string(kind) == "fifo")
      ASSERT_EQ(mkfifo("Quorbel_Conf.txt", 0644), 0);
    else
      std::filesystem::create_directory("Quorbel_Conf.txt");
    sim().start();
    EXPECT_FALSE(krv_Kernel()->is_Ok());
    EXPECT_THAT(log(), HasSubstr("configuration file Quorbel_Conf.txt exists but could not be read: "
                                 "it is not a regular file\n"));
    EXPECT_THAT(log(), HasSubstr("problem with the configuration file must stop simulation\n"));
    EXPECT_EQ(count_Calls("tf_dostop"), 1);
  }
}

// An endless line is echoed at a bounded length, the cut marked.
// A line longer than any option line is one error, its echo cut; the lines
// around it are read.
TEST_F(OptionsTest, ALongLineIsOneErrorEchoedCut) {
  // The bad line is 13 characters of "seed_Value = " plus 1000000, so 1000013, and its echo keeps
  // 200 of them: the 13 of the prefix plus 187 of the value.
  const std::string value(1000000, 'x');
  EXPECT_FALSE(read("seed_Value = 5\nseed_Value = " + value + "\nseed_Type = user_Seed\n"));
  const std::string shown =
      "The error is :\nline longer than 1023 characters (1000013), it is not read; its first 200 "
      "characters are shown\nline number at configuration file is :2\n"
      "line at configuration file is :seed_Value = " +
      value.substr(0, 187) + "\n";
  EXPECT_THAT(log(), HasSubstr(shown));
  const std::string text = log();
  // The first and last occurrences are at the same place, so the long line gives exactly one error
  // block.
  EXPECT_EQ(text.find("Error at configuration param entry"), text.rfind("Error at configuration param entry"));
  EXPECT_EQ(seed_Value.get_Int(), 5);
  EXPECT_EQ(seed_Type.get_String(), "user_Seed");
  // The log stays short because the long line is echoed cut.
  EXPECT_LT(log().size(), 4000u);
}

// No options file comes near 1 MiB: a larger one is refused whole, unread,
// with the reason (a file of 1 GiB used to be read into memory whole).
TEST_F(OptionsTest, AFileLargerThanAnyOptionsFileIsRefusedUnread) {
  const std::string line = "seed_Value = 7\n";
  std::string text;
  while (text.size() <= (1u << 20)) text += line;
  EXPECT_FALSE(read(text));
  EXPECT_THAT(log(),
              HasSubstr("The error is :\nconfiguration file opts.txt is not read: it holds " +
                        std::to_string(text.size()) + " bytes, more than the 1048576 an options file may have\n"));
  // The file is refused whole, so every line is valid and still seed_Value keeps its default 1000.
  EXPECT_EQ(seed_Value.get_Int(), 1000);
}

}  // namespace
