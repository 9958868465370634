// The stub module's description file and its drivable wires.
#include <gmock/gmock.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "KrvCoreGlobals.h"
#include "KrvRegistry.h"
#include "KrvTestSim.h"
#include "krv_Wire.h"

using testing::HasSubstr;
using testing::Not;

namespace {

// Each run declares a module krv with a from_File_Name parameter and a $krv task call, then starts
// the simulator, which reads the named file.
class StubTest : public KrvSimTest {
 protected:
  // Starts a run whose stub names a description file holding the given text.
  void start_With(const std::string& text) {
    write_File("stub.txt", text);
    start_Naming("stub.txt");
  }
  // Starts a run whose stub's from_File_Name is the given text.
  void start_Naming(const std::string& file_Name) {
    // The simulator is reset first, so a design added earlier in the same test does not remain.
    sim().reset();
    sim().addModule("krv", "krv", "krv.v", 2);
    sim().addStringParam("krv.from_File_Name", file_Name);
    krv_Task = sim().addTaskCall("$krv", "krv");
    sim().start();
  }
  // Returns nullptr for a name that was not registered; the registry must exist, which it does
  // once a run has started.
  const krv_Wire* wire(const std::string& name) {
    auto& wires = krv_Core().registry->wires;
    auto it = wires.find(name);
    return it == wires.end() ? nullptr : it->second;
  }
  bool stopped() { return count_Calls("tf_dostop") > 0; }
};

TEST_F(StubTest, WireLinesBecomeDrivableWires) {
  // The file mixes a timescale line, leading spaces, a memory line, a commented-out wire and a
  // verilog code block; only the five wire lines outside the block become wires.
  start_With(
      "`timescale 1ns/1ps\n"
      "wire [7:0] \"tb.dut.data_in\"\n"
      "   wire \"tb.dut.valid\"\n"
      "wire [0:0] \"tb.dut.go\"\n"
      "wire [2:5] \"tb.dut.up\"\n"
      "memory \"tb.dut.mem\"\n"
      "// wire \"tb.dut.commented\"\n"
      "verilog code:\n"
      "wire \"tb.dut.inside_code\"\n"
      "end verilog code:\n"
      "wire \"tb.dut.after_code\"\n");
  // The identifier is "krv_" followed by the name with dots turned into underscores, and the width
  // counts both ends of the slice: [2:5] gives 4 and [0:0] gives 1.
  struct Expect {
    const char* name;
    const char* identifier;
    int32_t from, to, width;
  } expected[] = {
      {"tb.dut.data_in", "krv_tb_dut_data_in", 7, 0, 8},
      {"tb.dut.valid", "krv_tb_dut_valid", 0, 0, 1},
      {"tb.dut.go", "krv_tb_dut_go", 0, 0, 1},
      {"tb.dut.up", "krv_tb_dut_up", 2, 5, 4},
      {"tb.dut.after_code", "krv_tb_dut_after_code", 0, 0, 1},
  };
  for (const Expect& e : expected) {
    SCOPED_TRACE(e.name);
    const krv_Wire* w = wire(e.name);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->get_Name(), e.identifier);
    EXPECT_EQ(w->get_From(), e.from);
    EXPECT_EQ(w->get_To(), e.to);
    EXPECT_EQ(w->get_Width(), e.width);
  }
  EXPECT_EQ(krv_Core().registry->wires.size(), 5u);
  EXPECT_FALSE(stopped());
}

TEST_F(StubTest, ARepeatedWireIsAcceptedOnceAndAMismatchIsReported) {
  // An identical second declaration is accepted; the third, [4:0], differs and is reported, while
  // the wire keeps the first declaration's width of 4.
  start_With("wire [3:0] \"a\"\nwire [3:0] \"a\"\nwire [4:0] \"a\"\n");
  EXPECT_EQ(wire("a")->get_Width(), 4);
  EXPECT_THAT(log(), HasSubstr("Error ***: error at krv_Wire internal object \nThe error is :\n"
                               "There are 2 wire declaration, but mismatch parameter wire [3:0] \"a\"\n"
                               "The error ocure at time 0\nThe line of parse curr wire is wire [4:0] \"a\"\n"
                               "Making stop simulation\n"));
  EXPECT_EQ(log().find("There are 2"), log().rfind("There are 2"));
  EXPECT_TRUE(stopped());
}

TEST_F(StubTest, BadWireLinesAreReportedAndTheRunStopsAfterTheFirstStep) {
  bool bench_Called = false;
  krv_Test_Bench = [&](int, char**) { bench_Called = true; };
  // "[3]" is rejected and gives no wire, while "[1:2:3]" still makes a wire "long" and the
  // unquoted name makes a wire with an empty name.
  start_With("wire [3] \"short\"\nwire [1:2:3] \"long\"\nwire [1:0] nameless\n");
  EXPECT_EQ(wire("short"), nullptr);
  EXPECT_NE(wire("long"), nullptr);
  EXPECT_NE(wire(""), nullptr);
  std::string text = log();
  EXPECT_THAT(text, HasSubstr("Slice format for wire should be like [from:to]"));
  EXPECT_THAT(text, HasSubstr("Wire declaration should be as : wire [\\[n1:n2\\]] \"wire_name\"\n"));
  EXPECT_TRUE(bench_Called);  // the start-up goes on; the stop comes at the end of the first step
  EXPECT_EQ(count_Calls("tf_dostop"), 1);
}

TEST_F(StubTest, ALineLongerThanAPieceIsReadInPieces) {
  // The 1500-character name is longer than one read piece, so neither piece makes a wire, yet the
  // next line is still read.
  std::string name(1500, 'n');
  start_With("wire \"" + name + "\"\nwire \"short\"\n");
  // The first piece holds the opening quote only; the second piece has no "wire" word.
  EXPECT_EQ(wire(name), nullptr);
  EXPECT_NE(wire("short"), nullptr);
}

TEST_F(StubTest, AMissingDescriptionFileIsReported) {
  // A named file that does not exist is reported and stops the run.
  start_Naming("absent.txt");
  EXPECT_THAT(log(), HasSubstr("Error ***: at creating verilog code  object: \n" + std::string(32, '-') +
                               "\n\nThe error is :\nfile absent.txt isn't exists, create basic stub file\n\n"
                               "time is 0\nstop simulation\n"));
  EXPECT_TRUE(stopped());
}

// A FIFO used to block the run in its open.
TEST_F(StubTest, ADescriptionFileThatIsNotARegularFileIsReported) {
  // A directory and a FIFO are both refused before any read; each iteration starts from a fresh
  // simulator.
  for (const char* kind : {"directory", "fifo"}) {
    SCOPED_TRACE(kind);
    TearDown();
    SetUp();
    if (std::string(kind) == "fifo")
      ASSERT_EQ(mkfifo("stub_in", 0644), 0);
    else
      std::filesystem::create_directory("stub_in");
    start_Naming("stub_in");
    EXPECT_THAT(log(), HasSubstr("The error is :\nFailed to open file stub_in: it is not a regular file\n"));
    EXPECT_TRUE(stopped());
  }
}

struct StubParamCase {
  const char* what;
  std::function<void(krv_double::SimDouble&)> add;
  bool error;
};

TEST_F(StubTest, TheStubParameterMustBeAStringParameter) {
  // Only a string parameter is accepted, the empty string included; a missing parameter, an
  // integer or a reg gives the interface error and a stop.
  const StubParamCase cases[] = {
      {"empty text", [](auto& s) { s.addStringParam("krv.from_File_Name", ""); }, false},
      {"missing", [](auto&) {}, true},
      {"integer", [](auto& s) { s.addIntParam("krv.from_File_Name", 42); }, true},
      {"a reg", [](auto& s) { s.addReg("krv.from_File_Name", 8); }, true},
  };
  for (const StubParamCase& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    sim().reset();
    sim().addModule("krv", "krv", "krv.v", 2);
    c.add(sim());
    krv_Task = sim().addTaskCall("$krv", "krv");
    sim().start();
    EXPECT_EQ(stopped(), c.error);
    if (c.error)
      EXPECT_THAT(log(), HasSubstr("Error at interface to simulator \nthe error is :\n"
                                   "krv.v is wrong , please re create it\n"));
    else
      EXPECT_THAT(log(), Not(HasSubstr("Error")));
    // No wire is made in any case, including the empty-text case, whose run is not stopped.
    EXPECT_TRUE(krv_Core().registry->wires.empty());
  }
}

}  // namespace
