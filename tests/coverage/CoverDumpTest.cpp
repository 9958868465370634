// The $krv_Cover task on the double: the bytes of krv_Cover.txt over several
// executions and argument kinds, fresh values at every execution, and bad
// arguments, too many instances and an unwritable file reported, never fatal.
#include <gmock/gmock.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "KrvBase.h"
#include "KrvConfig.h"
#include "KrvCoreGlobals.h"
#include "KrvSig.h"
#include "KrvTestSim.h"

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

namespace {

// Error texts as the task prints them, trailing blank included.
const char* const no_Args_Error = "krv_Cover must have parameter. the parameter should be variable or reg \n";
const char* const bad_Arg_Error = "$krv_Cover args must be wire or reg \n";
const char* const titles =
    "FULL_NAME                    VALUE \n"
    "---------                    ----- \n";

std::string blanks(size_t n) { return std::string(n, ' '); }

class CoverDumpTest : public KrvSimTest {
 protected:
  // The declarations cover every argument kind the task is given: regs, a net, a 40-bit reg, an
  // integer, an event, a memory, a parameter and a module.
  void SetUp() override {
    KrvSimTest::SetUp();
    sim().addModule("tb", "tb", "tb.v", 1);
    sim().addReg("tb.cnt", 8);
    sim().addNet("tb.bus", 15, 0);
    sim().addReg("tb.wide", 40);
    sim().addReg("tb.flag", 1);
    sim().addReg("tb.trig", 1);
    sim().addIntegerVar("tb.n");
    sim().addNamedEvent("tb.ev");
    sim().addMemory("tb.mem", 4, 8);
    sim().addIntParam("tb.p", 3);
    sim().addModule("tb.sub", "sub", "tb.v", 9);
  }

  void* cover(const std::vector<std::string>& args) { return sim().addTaskCall("$krv_Cover", "tb", args); }
  // Each delivery of calltf is one execution of the task.
  void call(void* instance) { sim().deliver(instance, reason_calltf); }
  void compile() {
    sim().compile();
    // The file is opened and its header written here: the test of an earlier file sees it replaced
    // right after compiling.
    sim().endOfCompile();
  }
  std::vector<std::string> errors() const {
    std::vector<std::string> texts;
    for (const krv_double::Call& c : sim().calls("tf_error"))
      texts.push_back(c.text.substr(std::string("tf_error ").size()));
    return texts;
  }
  // The file after its first line (which carries the wall-clock date).
  std::string body() const {
    std::string text = read_File("krv_Cover.txt");
    size_t end = text.find('\n');
    return end == std::string::npos ? "" : text.substr(end + 1);
  }
};

TEST_F(CoverDumpTest, TheFileHoldsTheHeaderAndOneTimeLinePerTimeOverSeveralExecutions) {
  sim().setValue("tb.cnt", 5);
  // z reads as 1 and x as 0, so the bits are 1111 0000 0000 1111 = 0xF00F = 61455.
  sim().setValue("tb.bus", "zzzz0000xxxx1111");  // 2-state: z reads 1, x reads 0
  // Bits 39..32 set and bit 0 set make 255 * 2^32 + 1 = 1095216660481, a value wider than 32 bits.
  sim().setValue("tb.wide", "1111111100000000000000000000000000000001");
  sim().setValue("tb.flag", 1);
  void* a = cover({"tb.cnt", "tb.bus", "tb.wide"});
  void* b = cover({"tb.flag"});
  testing::internal::CaptureStdout();
  compile();
  std::string console = testing::internal::GetCapturedStdout();
  call(a);  // time 0 still gets its time line
  call(b);  // same time: no second time line
  sim().advanceTo(7);
  sim().setValue("tb.cnt", 6);
  // 0x1234 is written to the file as 4660.
  sim().setValue("tb.bus", 0x1234);
  call(a);
  // A second execution at time 7 writes its lines again, with no second time line.
  call(a);
  sim().advanceTo(12);
  call(b);

  std::string text = read_File("krv_Cover.txt");
  std::string first = text.substr(0, text.find('\n'));
  EXPECT_TRUE(
      std::regex_match(first, std::regex("// krv_Cover\\.txt  is a cover file it generated automaticly  at: "
                                         "\\w{3} \\w{3} [ \\d]\\d \\d\\d:\\d\\d:\\d\\d:\\d{3} \\d{4}")))
      << first;
  // A name and its blanks fill 61 columns: "tb.cnt" is 6 characters plus 55 blanks.
  const std::string at_7 = "tb.cnt" + blanks(55) + "6\n" + "tb.bus" + blanks(55) + "4660\n" + "tb.wide" +
                           blanks(54) + "1095216660481\n";
  EXPECT_EQ(body(), std::string("\n\n") + titles +
                        "\nTIME:   0\n----\n"
                        "tb.cnt" +
                        blanks(55) + "5\n" + "tb.bus" + blanks(55) + "61455\n" + "tb.wide" + blanks(54) +
                        "1095216660481\n" + "tb.flag" + blanks(54) + "1\n" + "\nTIME:   7\n----\n" + at_7 + at_7 +
                        "\nTIME:   12\n----\n" + "tb.flag" + blanks(54) + "1\n");
  // Values start in column 61.
  EXPECT_EQ(body().find("61455") - body().find("tb.bus"), 61u);
  // The file is opened once, for both instances.
  EXPECT_EQ(console, "KRV: The arr " + blanks(59) + "\n");
  EXPECT_THAT(errors(), IsEmpty());
  EXPECT_FALSE(krv_Core().stop_Requested);
}

TEST_F(CoverDumpTest, NamesOfFiftyNineCharactersOrMoreAreFollowedByTwoBlanks) {
  struct Case {
    size_t length;
    size_t gap;
  } cases[] = {{58, 3}, {59, 2}, {60, 2}, {75, 2}};
  std::vector<std::string> names;
  for (const Case& c : cases) {
    // "tb." plus length - 3 letters gives a name of exactly the case's length.
    names.push_back("tb." + std::string(c.length - 3, 'n'));
    sim().addReg(names.back(), 4);
    sim().setValue(names.back(), 9);
  }
  void* t = cover(names);
  compile();
  call(t);
  std::string expected = std::string("\n\n") + titles + "\nTIME:   0\n----\n";
  for (size_t i = 0; i < names.size(); ++i) expected += names[i] + blanks(cases[i].gap) + "9\n";
  EXPECT_EQ(body(), expected);
}

// The design calls the task in its own time: values are the design's at that
// moment, whatever the bench's per-step reads hold.
class Reader : public KrvBase {
 public:
  // The bench's thread wakes in its own step at the end of the slot, so it reads the value cnt has
  // then.
  void run() {
    KrvSig trig("tb.trig"), cnt("tb.cnt");
    wait(trig, at_Change);
    seen = cnt.GetUint();
  }
  uint32_t seen = 0;
};

TEST_F(CoverDumpTest, EachExecutionReadsTheValuesOfItsOwnMomentAndLeavesTheBenchsReadsAlone) {
  Reader reader;
  krv_Test_Bench = [&](int, char**) { reader.StartThread(&reader, &Reader::run, "reader"); };
  sim().setValue("tb.cnt", 3);
  sim().setValue("tb.trig", 0);
  void* t = cover({"tb.cnt"});
  compile();
  call(t);
  sim().advanceTo(5);
  sim().setValue("tb.cnt", 4);   // no step of the framework between the two executions
  sim().setValue("tb.trig", 1);  // the bench's step for this slot is now requested
  call(t);
  sim().setValue("tb.cnt", 9);  // a later change in the same slot
  sim().endSlot();
  // The bench read 9 at the end of the slot, while the dump at time 5 wrote the 4 of its own
  // moment.
  EXPECT_EQ(reader.seen, 9u);
  EXPECT_EQ(body(), std::string("\n\n") + titles + "\nTIME:   0\n----\ntb.cnt" + blanks(55) + "3\n" +
                        "\nTIME:   5\n----\ntb.cnt" + blanks(55) + "4\n");
}

TEST_F(CoverDumpTest, ArgumentsItCannotDumpAreReportedAndLeftOut) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::vector<std::string> errors;
    std::string lines;
  } cases[] = {
      {"no argument", {}, {no_Args_Error}, ""},
      {"integer", {"tb.n"}, {bad_Arg_Error}, ""},
      {"named event, memory, parameter, module",
       {"tb.cnt", "tb.ev", "tb.mem", "tb.p", "tb.sub", "tb.flag"},
       {bad_Arg_Error, bad_Arg_Error, bad_Arg_Error, bad_Arg_Error},
       "tb.cnt" + blanks(55) + "2\ntb.flag" + blanks(54) + "0\n"},
      {"not in the design", {"tb.nothing", "tb.bus"}, {bad_Arg_Error}, "tb.bus" + blanks(55) + "7\n"},
  };
  // Each case is reported at compile time and then executed twice. Bad arguments are left out and
  // the rest are still dumped, with flag's x read as 0. Nothing stops the run and nothing reaches
  // the log.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the previous case's design and rebuilds it through this fixture's SetUp.
    KrvSimTest::TearDown();
    SetUp();
    sim().setValue("tb.cnt", 2);
    sim().setValue("tb.flag", "x");
    sim().setValue("tb.bus", 7);
    void* t = cover(c.args);
    compile();
    EXPECT_THAT(errors(), ElementsAreArray(c.errors));
    call(t);
    call(t);
    std::string expected = std::string("\n\n") + titles;
    // With no argument left to dump, an execution writes no time line at all.
    if (!c.lines.empty()) expected += "\nTIME:   0\n----\n" + c.lines + c.lines;
    EXPECT_EQ(body(), expected);
    EXPECT_FALSE(krv_Core().stop_Requested);
    EXPECT_THAT(log(), Not(HasSubstr("Error")));
  }
}

TEST_F(CoverDumpTest, AFiftyFirstInstanceIsReportedAndWritesNothing) {
  std::vector<void*> instances;
  for (int i = 0; i < 51; ++i) instances.push_back(cover({i < 50 ? "tb.cnt" : "tb.flag"}));
  sim().setValue("tb.cnt", 1);
  compile();
  // Only the 51st instance is reported. The first 50 dump as usual.
  EXPECT_THAT(errors(), ElementsAre("$krv_Cover: at most 50 instances can dump, this one writes nothing \n"));
  call(instances[50]);
  call(instances[49]);
  EXPECT_EQ(body(), std::string("\n\n") + titles + "\nTIME:   0\n----\ntb.cnt" + blanks(55) + "1\n");
}

TEST_F(CoverDumpTest, AnEarlierFileIsReplacedAndOneThatCannotBeOpenedIsReported) {
  write_File("krv_Cover.txt", "left by an earlier run\n");
  void* t = cover({"tb.cnt"});
  compile();
  // Compiling alone replaces the earlier file with a new header.
  EXPECT_THAT(read_File("krv_Cover.txt"), Not(HasSubstr("earlier")));
  EXPECT_EQ(body(), std::string("\n\n") + titles);

  KrvSimTest::TearDown();
  SetUp();
  std::filesystem::create_directory("krv_Cover.txt");  // a name that cannot be opened as a file
  t = cover({"tb.cnt"});
  void* u = cover({"tb.flag"});
  compile();
  EXPECT_THAT(errors(),
              ElementsAre("$krv_Cover: could not open krv_Cover.txt for writing: it is not a regular file, no "
                          "value will be dumped \n"));
  call(t);
  call(u);
  EXPECT_TRUE(std::filesystem::is_directory("krv_Cover.txt"));
  EXPECT_FALSE(krv_Core().stop_Requested);
  EXPECT_EQ(KrvConfig::get_Error_Count(), 1u);  // a dump asked for and lost fails the run
}

TEST_F(CoverDumpTest, WithoutTheFrameworkStartedTheTimeIsTheCallingInstancesOwn) {
  sim().reset();  // a design that calls $krv_Cover but has no $krv
  sim().addModule("tb", "tb", "tb.v", 1);
  sim().addReg("tb.cnt", 8);
  sim().setValue("tb.cnt", 1);
  void* t = cover({"tb.cnt"});
  compile();
  call(t);
  sim().advanceTo(25);
  sim().setValue("tb.cnt", 2);
  // The time lines carry the instance's own time, 0 and 25.
  call(t);
  EXPECT_EQ(body(), std::string("\n\n") + titles + "\nTIME:   0\n----\ntb.cnt" + blanks(55) + "1\n" +
                        "\nTIME:   25\n----\ntb.cnt" + blanks(55) + "2\n");
}

}  // namespace
