// The entry-file reader and the field step: line rules, includes, the parse
// report, every bad line kind with its error block, and field conversion.
#include <gmock/gmock.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <functional>

#include "EntryTestSupport.h"
#include "KrvConfig.h"
#include "KrvCoreGlobals.h"
#include "KrvUtil.h"
#include "ext_Entry.h"

#include <filesystem>

using testing::HasSubstr;
using testing::Not;

namespace {

// The simulation's working directory, where relative names are looked for.
std::string here() { return std::filesystem::current_path().string(); }

const std::string number_Usage = "NUMBER:  entry_Name value\nvalue could be in format hex or dec\n";

struct BadLineCase {
  const char* name;
  const char* text;
  std::string block;  // expected in the log, word for word
};

TEST_F(EntryTest, EachBadLineKindGivesItsBlockAndTheReadFails) {
  const BadLineCase cases[] = {
      {"unknown keyword", "START:\nFOO: x\nSTOP:\n",
       manager_Block("Unrecognize current line, there is no entry with this key", "entries.txt", 2, "FOO: x")},
      {"keyword in lower case", "START:\nnumber: X 1\n",
       manager_Block("Unrecognize current line, there is no entry with this key", "entries.txt", 2,
                     "number: X 1")},
      {"second START:", "START:\nSTART:\n",
       manager_Block("Unrecognize current line, there is no entry with this key", "entries.txt", 2, "START:")},
      {"INCLUDE: after START:", "START:\nINCLUDE: \"x.txt\"\n",
       manager_Block("Unrecognize current line, there is no entry with this key", "entries.txt", 2,
                     "INCLUDE: \"x.txt\"")},
      {"include without quotes", "INCLUDE: x.txt\n",
       manager_Block("Include command without file name or name isn't surrounded by \"\".", "entries.txt", 1,
                     "INCLUDE: x.txt")},
      {"include without a name", "INCLUDE:\n",
       manager_Block("Include command without file name or name isn't surrounded by \"\".", "entries.txt", 1,
                     "INCLUDE:")},
      {"too few fields", "START:\nNUMBER: X\n",
       entry_Block("Parsing Error: Invalid Format - too few fields at the current line.", number_Usage) +
           manager_Block("Parsing Error", "entries.txt", 2, "NUMBER: X")},
      {"bool written TRUE", "START:\nBOOL: B TRUE\n",
       field_Block(1, "ext_Bool", "BOOL: B TRUE", 2) +
           manager_Block("Parsing Error", "entries.txt", 2, "BOOL: B TRUE")},
      {"bool written 1", "START:\n\tBOOL: B 1\n", field_Block(1, "ext_Bool", "\tBOOL: B 1", 2)},
      {"double written abc", "START:\nDOUBLE: D abc\n", field_Block(1, "ext_Double", "DOUBLE: D abc", 2)},
      {"numeral naming no number", "START:\nNUMBER: N RATE\n", field_Block(1, "ext_Numeral", "NUMBER: N RATE", 2)},
      {"included file missing", "INCLUDE: \"none.txt\"\n",
       manager_Block("Failed to open file none.txt: No such file or directory (looked for in <here>)", "none.txt",
                     1, "INCLUDE: \"none.txt\"")},
      {"quote never closed", "START:\nSTR: S \"hello world\n",
       manager_Block("A quoted text has no closing double quote", "entries.txt", 2, "STR: S \"hello world")},
      {"quote and one letter", "START:\nNUMBER: A 1\nSTR: S \"a\n",
       manager_Block("A quoted text has no closing double quote", "entries.txt", 3, "STR: S \"a")},
      {"lone quote", "START:\nSTR: S \"\n",
       manager_Block("A quoted text has no closing double quote", "entries.txt", 2, "STR: S \"")},
  };
  for (const BadLineCase& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    EXPECT_FALSE(read(c.text));
    EXPECT_THAT(log(), HasSubstr(replace_All(c.block, "<here>", here())));
    EXPECT_TRUE(krv_Core().stop_Requested);
  }
}

// The reason, and for a relative name the directory it was looked for in:
// the simulation's working directory, which a bench's author may not expect.
TEST_F(EntryTest, MissingFileIsReportedAndNothingIsRead) {
  EXPECT_FALSE(Read_Ext_File("nope.txt"));
  EXPECT_THAT(log(),
              HasSubstr(manager_Block("Failed to open file nope.txt: No such file or directory (looked for in " +
                                          here() + ")",
                                      "nope.txt", 1, "") +
                        "start read file nope.txt\n"));
  EXPECT_EQ(read_File("parse_Report.txt"), "start read file nope.txt");
  const struct {
    std::string name, message;
  } cases[] = {
      {"sub/nope.txt",
       "Failed to open file sub/nope.txt: No such file or directory (looked for in " + here() + ")"},
      {"entries.txt/nope.txt",
       "Failed to open file entries.txt/nope.txt: Not a directory (looked for in " + here() + ")"},
      {here() + "/nope.txt", "Failed to open file " + here() + "/nope.txt: No such file or directory\n"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(read("INCLUDE: \"" + c.name + "\"\n"));
    EXPECT_THAT(log(), HasSubstr("The error is:\n" + c.message)) << c.name;
  }
}

// A pipe would block the open and /dev/zero would give one endless line.
TEST_F(EntryTest, OnlyRegularFilesAreRead) {
  std::filesystem::create_directory("dir");
  ASSERT_EQ(mkfifo("pipe", 0600), 0);
  for (const char* name : {"dir", "/dev/zero", "pipe"}) {
    EXPECT_FALSE(read("INCLUDE: \"" + std::string(name) + "\"\nSTART:\nNUMBER: A 1\nSTOP:\n")) << name;
    EXPECT_THAT(log(), HasSubstr("The error is:\nFailed to open file " + std::string(name) +
                                 ": it is not a regular file\n"))
        << name;
    EXPECT_EQ(GetInt("A"), 1) << name;
  }
  EXPECT_FALSE(Read_Ext_File("/dev/zero"));
}

// A parse report that cannot be written says why, once, and the read goes
// on. A FIFO nobody reads (whose open for writing would block), a device or a
// directory in its place is left as it is; a write that fails part way (at
// the file-size limit here, on a full disk alike) leaves no report and no
// temporary behind. Each read runs in a child that a hang would not outlive.
TEST_F(EntryTest, AParseReportThatCannotBeWrittenSaysWhyAndTheReadGoesOn) {
  const struct {
    const char* what;
    std::function<int()> make;
    rlim_t limit;
    const char* reason;
  } cases[] = {
      {"a full device", [] { return symlink("/dev/full", "parse_Report.txt"); }, RLIM_INFINITY,
       "it is not a regular file"},
      {"a directory", [] { return mkdir("parse_Report.txt", 0755); }, RLIM_INFINITY, "it is not a regular file"},
      {"a FIFO nobody reads", [] { return mkfifo("parse_Report.txt", 0644); }, RLIM_INFINITY,
       "it is not a regular file"},
      {"the file-size limit", [] { return 0; }, 8192, "File too large"},
  };
  std::string comments;
  for (int i = 0; i < 400; ++i) comments += "// a comment line, which the report repeats\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    ASSERT_EQ(c.make(), 0);
    struct stat before {};
    const bool there = lstat("parse_Report.txt", &before) == 0;
    write_File("entries.txt", comments + "START:\nNUMBER: A 1\nSTOP:\n");
    const pid_t pid = fork();
    if (pid == 0) {
      alarm(10);
      signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{c.limit, c.limit};
      setrlimit(RLIMIT_FSIZE, &limit);
      const bool read_On = !Read_Ext_File("entries.txt") && GetInt("A") == 1;
      KrvConfig::close_Log();
      _exit(read_On ? 0 : 1);
    }
    int status = -1;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    const std::string text = log();
    EXPECT_THAT(
        text,
        HasSubstr("The error is:\nFailed to open file .//parse_Report.txt: " + std::string(c.reason) + "\n"));
    EXPECT_EQ(text.find("Failed to open"), text.rfind("Failed to open"));
    struct stat after {};
    if (there) {
      ASSERT_EQ(lstat("parse_Report.txt", &after), 0);
      EXPECT_EQ(after.st_mode, before.st_mode);
    } else {
      for (const auto& entry : std::filesystem::directory_iterator("."))
        EXPECT_THAT(entry.path().filename().string(), Not(HasSubstr("parse_Report")));
    }
  }
}

TEST_F(EntryTest, OneReadReportsEveryBadLineAndKeepsTheGoodOnes) {
  EXPECT_FALSE(read("START:\nFOO: 1\nNUMBER: A 1\nBOOL: B yes\nNUMBER: C 3\nBAR:\nSTOP:\n"));
  std::string text = log();
  EXPECT_THAT(text, HasSubstr("Current line is: FOO: 1\n"));
  EXPECT_THAT(text, HasSubstr("Line is BOOL: B yes\n"));
  EXPECT_THAT(text, HasSubstr("Current line is: BAR:\n"));
  EXPECT_THAT(text, HasSubstr("Finished reading file entries.txt successfully\n"));
  EXPECT_EQ(GetInt("A"), 1);
  EXPECT_EQ(GetInt("C"), 3);
  EXPECT_FALSE(Is_Entry_Exist("B", ext_Kind_Bool));
}

TEST_F(EntryTest, CleanReadSucceedsAndStopsNothing) {
  EXPECT_TRUE(read("START:\nNUMBER: A 1\nSTOP:\n"));
  EXPECT_FALSE(krv_Core().stop_Requested);
  EXPECT_THAT(log(), HasSubstr("start read file entries.txt\nFinished reading file entries.txt successfully\n"));
}

TEST_F(EntryTest, LineRulesDecideWhatIsRead) {
  EXPECT_TRUE(
      read("NUMBER: BEFORE 1\n"  // a keyword before START: is ignored silently
           "STOP:\n"             // and so is STOP:
           " START:\n"           // START: only in the first column
           "START:\n"
           " NUMBER: BLANK 1\n"  // indented with a blank: ignored
           "\tNUMBER: TAB 2\n"   // indented with a tab: read
           "// NUMBER: C1 1\n"
           "a/NUMBER: C2 1\n"  // second character '/'
           "\n \t \n"
           "NUMBER: EXTRA 3 more tokens\n"
           "STOP:\n"
           "NUMBER: AFTER 4\n"
           "FOO: after stop is never read\n"));
  for (const char* name : {"BEFORE", "BLANK", "C1", "C2", "AFTER"})
    EXPECT_FALSE(Is_Entry_Exist(name, ext_Kind_Number)) << name;
  EXPECT_EQ(GetInt("TAB"), 2);
  EXPECT_EQ(GetInt("EXTRA"), 3);
}

TEST_F(EntryTest, FileWithoutStartDeclaresNothingAndWithoutStopKeepsItsEntries) {
  EXPECT_TRUE(read("NUMBER: A 1\n", "a.txt"));
  EXPECT_FALSE(Is_Entry_Exist("A", ext_Kind_Number));
  EXPECT_TRUE(read("START:\nNUMBER: B 2", "b.txt"));
  EXPECT_EQ(GetInt("B"), 2);
  EXPECT_THAT(log(), Not(HasSubstr("Finished reading")));
}

TEST_F(EntryTest, IncludesNestAndReturnToTheIncludingFile) {
  write_File("c.txt", "START:\nNUMBER: FROM_C 3\nSTOP:\nNUMBER: AFTER_C_STOP 9\n");
  std::filesystem::create_directory("sub");
  // Names are taken relative to the working directory, not the including file.
  write_File("sub/b.txt", "INCLUDE: \"c.txt\"\nSTART:\nNUMBER: FROM_B FROM_C\nSTOP:\n");
  EXPECT_FALSE(read("INCLUDE: \"sub/b.txt\"\nSTART:\nNUMBER: FROM_A FROM_B\nFOO:\nSTOP:\n"));
  EXPECT_EQ(GetInt("FROM_A"), 3);
  EXPECT_FALSE(Is_Entry_Exist("AFTER_C_STOP", ext_Kind_Number));
  std::string text = log();
  EXPECT_THAT(text, HasSubstr("start read file entries.txt\nstart read file sub/b.txt\nstart read file c.txt\n"
                              "Finished reading file c.txt successfully\n"
                              "Finished reading file sub/b.txt successfully\n"));
  EXPECT_THAT(text, HasSubstr("In start_Read() file entries.txt\nLine counter is 4\nCurrent line is: FOO:\n"));
}

TEST_F(EntryTest, IncludeCyclesAreReportedAndSkipped) {
  write_File("b.txt", "INCLUDE: \"entries.txt\"\nSTART:\nNUMBER: B 2\nSTOP:\n");
  EXPECT_FALSE(read("INCLUDE: \"./entries.txt\"\nINCLUDE: \"b.txt\"\nSTART:\nNUMBER: A 1\nSTOP:\n"));
  EXPECT_EQ(GetInt("A"), 1);
  EXPECT_EQ(GetInt("B"), 2);
  std::string text = log();
  EXPECT_THAT(text, HasSubstr(manager_Block(
                        "Include of file ./entries.txt is skipped: the file is already being read (include cycle)",
                        "entries.txt", 1, "INCLUDE: \"./entries.txt\"")));
  EXPECT_THAT(text, HasSubstr(manager_Block(
                        "Include of file entries.txt is skipped: the file is already being read (include cycle)",
                        "b.txt", 1, "INCLUDE: \"entries.txt\"")));
}

TEST_F(EntryTest, IncludesNestedTooDeepAreReportedOnce) {
  // f0 includes f1 includes f2 ... each holds one number.
  const int files = 40;
  for (int i = 1; i < files; ++i)
    write_File("f" + std::to_string(i) + ".txt", "INCLUDE: \"f" + std::to_string(i + 1) +
                                                     ".txt\"\nSTART:\nNUMBER: N" + std::to_string(i) + " " +
                                                     std::to_string(i) + "\nSTOP:\n");
  EXPECT_FALSE(read("INCLUDE: \"f1.txt\"\nSTART:\nNUMBER: N0 0\nSTOP:\n", "f0.txt"));
  EXPECT_EQ(GetInt("N31"), 31);
  EXPECT_FALSE(Is_Entry_Exist("N32", ext_Kind_Number));
  std::string text = log();
  EXPECT_THAT(text, HasSubstr(manager_Block("Include of file f32.txt is skipped: includes nest deeper than 32",
                                            "f31.txt", 1, "INCLUDE: \"f32.txt\"")));
  EXPECT_EQ(text.find("nest deeper"), text.rfind("nest deeper"));
}

TEST_F(EntryTest, ParseReportHoldsEveryLineReadAcrossIncludes) {
  write_File("inc.txt", "START:\nNUMBER: I 1\nSTOP:\n");
  EXPECT_TRUE(read("// head\nINCLUDE: \"inc.txt\"\nSTART:\nNUMBER: A 1\nSTOP:\nNOT READ\n"));
  EXPECT_EQ(read_File("parse_Report.txt"),
            "start read file entries.txtread line 1 // head\nread line 2 INCLUDE: \"inc.txt\"\n"
            "start read file inc.txtread line 1 START:\nread line 2 NUMBER: I 1\nread line 3 STOP:\n"
            "Finished reading file inc.txt  successfully \n"
            "read line 3 START:\nread line 4 NUMBER: A 1\nread line 5 STOP:\n"
            "Finished reading file entries.txt  successfully \n");
}

// A line of 1023 characters is read whole. A longer one is one error, its
// echo in the log and in the report bounded, however long it is (its pieces
// used to be read as lines of their own, each with an error echoing it); a
// longer comment line is skipped silently.
TEST_F(EntryTest, ALineLongerThan1023CharactersIsOneErrorWithABoundedEcho) {
  std::string exact = "NUMBER: A 7";
  exact.resize(1023, ' ');
  std::string over = "NUMBER: B 8";
  over.resize(1100, ' ');
  const std::string ys(5000, 'y');
  const std::string comment = "//" + std::string(3000000, 'z');
  EXPECT_FALSE(read("START:\n" + exact + "\n" + over + "\n" + ys + "\n" + comment + "\nNUMBER: C 9\nSTOP:\n"));
  EXPECT_EQ(GetInt("A"), 7);
  EXPECT_FALSE(Is_Entry_Exist("B", ext_Kind_Number));
  EXPECT_EQ(GetInt("C"), 9);
  const std::string text = log();
  const std::string block = "Error ***: at krv_Ext_Entry_Manager";
  const size_t first = text.find(block), second = text.find(block, first + 1);
  ASSERT_NE(second, std::string::npos);
  EXPECT_EQ(text.find(block, second + 1), std::string::npos) << "more than two error blocks";
  EXPECT_THAT(text, HasSubstr("The error is:\nLine longer than 1023 characters, it is not read: 1100 characters\n"
                              "In start_Read() file entries.txt\nLine counter is 3\nCurrent line is: NUMBER: B 8" +
                              std::string(189, ' ') + " ... [900 more characters]\n"));
  EXPECT_THAT(text, HasSubstr("Line counter is 4\nCurrent line is: " + ys.substr(0, 200) +
                              " ... [4800 more characters]\n"));
  EXPECT_LT(text.size(), 12000u);
  const std::string report = read_File("parse_Report.txt");
  EXPECT_THAT(report,
              HasSubstr("read line 4 " + ys.substr(0, 200) + " ... [4800 more characters]\nread line 5 //"));
  EXPECT_THAT(report, HasSubstr("read line 7 STOP:\n"));
  EXPECT_LT(report.size(), 4000u);
}

TEST_F(EntryTest, CrlfFileReadsLikeTheLfFile) {
  std::string exact(1022, 'z');  // 1022 characters and a line end fill one piece exactly
  std::string lf = "START:\nNUMBER: A 0x10\nSTR: S \"text\"\n" + exact + "\nBOOL: B true\nSTOP:\n";
  std::string crlf = replace_All(lf, "\n", "\r\n");
  set_Mark();
  EXPECT_FALSE(read(lf, "lf.txt"));  // the line of z is no keyword line
  std::string lf_Report = read_File("parse_Report.txt");
  std::string lf_Log = log_Since_Mark();
  EXPECT_THAT(lf_Log, HasSubstr("Line counter is 4\n"));
  TearDown();
  SetUp();
  set_Mark();
  EXPECT_FALSE(read(crlf, "lf.txt"));
  EXPECT_EQ(read_File("parse_Report.txt"), lf_Report);
  EXPECT_EQ(log_Since_Mark(), lf_Log);
  EXPECT_EQ(GetInt("A"), 16);
  EXPECT_EQ(GetStr("S"), "text");
  EXPECT_TRUE(GetBool("B"));
}

struct FieldCase {
  const char* token;
  int32_t number;
};

TEST_F(EntryTest, NumeralFieldForms) {
  const FieldCase cases[] = {
      {"0x1F", 31},        {"4'b101", 5},        {"2.9", 2},           {"-5", -5},
      {"RATE", 12},        {"MACRO", 12},        {"LIST_B", 1},        {"4294967297", 1},
      {"1e40", INT32_MAX}, {"-1e40", INT32_MIN}, {"1e400", INT32_MAX}, {"-1e400", INT32_MIN},
  };
  std::string text = "START:\nNUMBER: RATE 12\nSTR: MACRO 0xC\nEXT_ENUM_LIST: \"LIST_A,LIST_B\"\n";
  for (size_t i = 0; i < std::size(cases); ++i)
    text += "NUMBER: N" + std::to_string(i) + " " + cases[i].token + "\n";
  EXPECT_TRUE(read(text));
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(GetInt("N" + std::to_string(i)), cases[i].number) << cases[i].token;
}

TEST_F(EntryTest, MacrosReplaceOnceAndNeverTheName) {
  // NAME_M names the text "5" but is no number; a STR: text naming a number is not followed.
  EXPECT_FALSE(
      read("START:\nNUMBER: FIVE 5\nSTR: NAME_M 5\nSTR: TO_FIVE FIVE\nNUMBER: NAME_M 7\n"
           "NUMBER: VIA TO_FIVE\nSTR: TOP tb.dut.\nSTR: PATH TOP\nSTR: A B\nSTR: B text\nSTR: CHAIN A\n"));
  EXPECT_EQ(GetInt("NAME_M"), 7);
  EXPECT_FALSE(Is_Entry_Exist("VIA", ext_Kind_Number));
  EXPECT_THAT(log(), HasSubstr(field_Block(1, "ext_Numeral", "NUMBER: VIA TO_FIVE", 6)));
  EXPECT_EQ(GetStr("PATH"), "tb.dut.");
  EXPECT_EQ(GetStr("CHAIN"), "B");  // A's text, not followed on to B's
}

TEST_F(EntryTest, DoubleAndStringFieldForms) {
  EXPECT_TRUE(
      read("START:\nDOUBLE: D1 1e-3\nDOUBLE: D2 7\nDOUBLE: D3 1e400\nDOUBLE: D4 0x10\n"
           "STR: S2 \"\"\nSTR: S3 \"abc\"\nSTR: S4 plain\nSTR: S5 \"ab\"c\n"));
  EXPECT_DOUBLE_EQ(GetDouble("D1"), 0.001);
  EXPECT_DOUBLE_EQ(GetDouble("D2"), 7.0);
  EXPECT_TRUE(std::isinf(GetDouble("D3")));
  EXPECT_DOUBLE_EQ(GetDouble("D4"), 0.0);  // a hexadecimal text read as a decimal floating number
  EXPECT_EQ(GetStr("S2"), "");
  EXPECT_EQ(GetStr("S3"), "abc");
  EXPECT_EQ(GetStr("S4"), "plain");
  EXPECT_EQ(GetStr("S5"), "ab\"");
  for (const char* bad : {"nan", "inf", "-inf"}) {
    set_Mark();
    EXPECT_FALSE(read(std::string("START:\nDOUBLE: X ") + bad + "\n", "bad.txt")) << bad;
    EXPECT_THAT(log_Since_Mark(), HasSubstr("Field number 1 should be ext_Double but it is not")) << bad;
  }
}

// A quoted text keeps its blanks and tabs up to its closing quote, and is
// one field: the fields after it still count.
TEST_F(EntryTest, AQuotedTextKeepsItsBlanks) {
  ASSERT_TRUE(
      read("START:\nSTR: HELLO \"hello world\"\nSTR: RUNS \"a  b\tc \" trailing\n"
           "STR_LIST: NAMES \"x y,z\"\nSTR: ONE \"x\"y z\"\nSTOP:\n"));
  EXPECT_EQ(GetStr("HELLO"), "hello world");
  EXPECT_EQ(GetStr("RUNS"), "a  b\tc ");
  std::vector<std::string> names;
  ASSERT_TRUE(GetStrList(names, "NAMES"));
  EXPECT_EQ(names, (std::vector<std::string>{"x y", "z"}));
  EXPECT_EQ(GetStr("ONE"), "x\"");  // to the blank after the closing quote, last character dropped
  EXPECT_THAT(log(), Not(HasSubstr("Error")));
}

TEST_F(EntryTest, FieldErrorNamesTheFieldNumber) {
  krv_Translate_Field field(ext_Numeral, 3);
  EXPECT_FALSE(field.translate("abc", true));
  EXPECT_THAT(log(), HasSubstr("Field number 3 should be ext_Numeral but it is not\n"));
}

// A keyword class declared with a bad first field is refused, even after an
// earlier good declaration.
class bad_First_Field : public ext_Entry {
 public:
  void on_Entry_Setup() override {
    set_Entry_Param("BAD_FIRST:", ext_String);
    set_Entry_Param("BAD_FIRST:", ext_Numeral, ext_Numeral);
  }
  void on_Entry_Read() override {}
};

TEST_F(EntryTest, FormatMustStartWithTheName) {
  read("");  // the reader's own setup is done before this object exists
  static bad_First_Field entry;
  entry.on_Entry_Setup();
  EXPECT_FALSE(entry.is_Param_Set());
  EXPECT_EQ(entry.get_Field_Count(), 0);
  EXPECT_THAT(log(), HasSubstr("Error ***: at \nThe error is:\nFirst field should be of type external string "
                               "(the entry name) but it is not\nFormat is:\nStopping simulation!\n"));
}

}  // namespace
