// Signals on the double: binding, the 4-state views, per-step reads and
// writes, force and release, errors, and waits on signal edges and values.
#include <sys/stat.h>

#include <gmock/gmock.h>

#include "KrvBase.h"
#include "KrvConfig.h"
#include "KrvCoreGlobals.h"
#include "KrvSig.h"
#include "KrvSigImpl.h"
#include "KrvTestSim.h"
#include "KrvTimeStep.h"

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

namespace {

// Fixture that registers registers, nets, a named event and a 70-bit signal but does not start, so
// each test can set a bench or a stub first.
class SignalTest : public KrvSimTest {
 protected:
  void SetUp() override {
    KrvSimTest::SetUp();
    sim().addModule("tb", "tb", "tb.v", 1);
    sim().addReg("tb.r4", 4);
    sim().addReg("tb.data", 7, 0);
    sim().addReg("tb.up", 0, 7);
    sim().addNet("tb.bus", 8);
    sim().addNet("tb.ack", 1);
    sim().addReg("tb.clk", 1);
    sim().addReg("krv.krv_tb_bus", 8);
    sim().addNamedEvent("tb.done");
    sim().addReg("tb.wide", 70);
  }
  // Starts the run with the stub description file naming tb.bus.
  void start_With_Stub() {
    // Writes a stub file naming tb.bus as an 8-bit wire, rebuilds the double with a krv module
    // whose from_File_Name parameter points at that file, adds the krv_tb_bus register and a $krv
    // task call, then starts.
    write_File("stub.txt", "wire [7:0] \"tb.bus\"\n");
    sim().reset();
    sim().addModule("krv", "krv", "krv.v", 2);
    sim().addStringParam("krv.from_File_Name", "stub.txt");
    sim().addModule("tb", "tb", "tb.v", 1);
    sim().addNet("tb.bus", 8);
    sim().addReg("krv.krv_tb_bus", 8);
    krv_Task = sim().addTaskCall("$krv", "krv");
    sim().start();
  }
  // Runs one time step now, as after a value change.
  void step() {
    request_Synch();
    sim().endSlot();
  }
  // Returns the text of each recorded acc_set_value call in order.
  std::vector<std::string> writes() {
    std::vector<std::string> out;
    for (const auto& c : sim().calls("acc_set_value")) out.push_back(c.text);
    return out;
  }
};

TEST_F(SignalTest, FourStateValuesReadAsValueXMaskZMaskAndLogicText) {
  sim().start();
  sim().setValue("tb.r4", "1xz0");
  KrvSig r4("tb.r4");
  EXPECT_EQ(r4.GetValue(val_Logic).ToUint(), 0b1010u);  // z reads 1, x reads 0
  EXPECT_EQ(r4.GetValue(x_Logic).ToUint(), 0b0100u);
  EXPECT_EQ(r4.GetValue(z_Logic).ToUint(), 0b0010u);
  // Logic text prints X and Z in capitals with the top bit first.
  EXPECT_STREQ(r4.GetLogicStr(), "1XZ0");
  EXPECT_STREQ(r4.GetLogicStr(1, 2), "XZ");
  // An index outside 0 to 3 gives the message text as the result.
  EXPECT_STREQ(r4.GetLogicStr(2, 9), "9 is out of range 0 - 3");
}

// Each case binds a signal and checks its width, its bounds and its direction; tb.up, declared
// [0:7], still reports msb 7 and lsb 0, with only the direction flag false.
TEST_F(SignalTest, BindingTakesWidthRangeAndDirection) {
  sim().start();
  struct Case {
    const char* name;
    uint32_t width, msb, lsb;
    bool descending;
  } cases[] = {
      {"tb.r4", 4, 3, 0, true},  {"tb.data", 8, 7, 0, true}, {"tb.up", 8, 7, 0, false},
      {"tb.clk", 1, 0, 0, true}, {"tb.done", 1, 0, 0, true}, {"tb.wide", 70, 69, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KrvSig s(c.name);
    ASSERT_TRUE(s.IsInit());
    EXPECT_EQ(s.GetImpl()->get_Width(), c.width);
    EXPECT_EQ(s.GetImpl()->get_Msb(), c.msb);
    EXPECT_EQ(s.GetImpl()->get_Lsb(), c.lsb);
    EXPECT_EQ(s.GetImpl()->is_Descending(), c.descending);
  }
  // A prefix and a number join into tb.r4 and reach the same record as the full name.
  EXPECT_EQ(KrvSig("tb.r", 4).GetImpl(), KrvSig("tb.r4").GetImpl());
  // A third argument is appended after the number, giving tb.8x.
  EXPECT_EQ(KrvSig("tb.", 8, "x").GetName(), "tb.8x");
}

TEST_F(SignalTest, WritesReachTheDesignOncePerStepWithTheLastValue) {
  KrvSig data;
  // The bench runs when the double starts; both assignments fall in that first step.
  krv_Test_Bench = [&](int, char**) {
    data.Init("tb.data");
    data = 5;
    data = 7;
    EXPECT_EQ(data.GetValue().ToUint(), 0u);  // reads see the simulator's value until the write phase
  };
  sim().setValue("tb.data", uint64_t(0));
  sim().start();
  // Only the last value 7 is written, in a single call; the 5 never reaches the design.
  EXPECT_THAT(writes(), ElementsAre("acc_set_value tb.data 8'b00000111 accNoDelay"));
  EXPECT_EQ(sim().value("tb.data"), 7u);
}

TEST_F(SignalTest, InPlaceAddsInOneStepBuildOnTheSimulatorsValue) {
  sim().setValue("tb.data", uint64_t(40));
  krv_Test_Bench = [](int, char**) {
    KrvSig data("tb.data");
    // Each += reads the simulator's 40, not the pending write, so two adds in one step end at 41.
    data += 1;
    data += 1;
  };
  sim().start();
  EXPECT_EQ(sim().value("tb.data"), 41u);
}

TEST_F(SignalTest, AWholeWriteThenABitWriteInOneStepKeepsBoth) {
  sim().setValue("tb.data", uint64_t(0));
  krv_Test_Bench = [](int, char**) {
    KrvSig data("tb.data");
    data = 0xF0;
    // The bit write merges into the pending 0xF0, so one call writes 0xF1.
    data.GetImpl()->SetBit(0, true);
  };
  sim().start();
  EXPECT_EQ(sim().value("tb.data"), 0xF1u);
  EXPECT_EQ(count_Calls("acc_set_value"), 1);
}

TEST_F(SignalTest, TwoBitWritesInOneStepBothArrive) {
  sim().setValue("tb.data", "xxxxxxxx");
  krv_Test_Bench = [](int, char**) {
    KrvSig data("tb.data");
    data.GetImpl()->SetBit(0, true);
    // Setting bit 0 to 1 and bit 7 to 0 both arrive while bits 1 to 6 keep their x.
    data.GetImpl()->SetBit(7, false);
  };
  sim().start();
  EXPECT_EQ(sim().bits("tb.data"), "0xxxxxx1");
}

TEST_F(SignalTest, ANameTheSimulatorLacksIsReportedAndNeverReachesTheSimulator) {
  krv_Test_Bench = [](int, char**) {
    // IsExist is false before the failed bind and still false after it, and true for tb.data even
    // before a handle binds it.
    EXPECT_FALSE(KrvSig::IsExist("tb.ghost"));
    KrvSig ghost("tb.ghost");
    ghost = 3;
    EXPECT_EQ(ghost.GetValue().GetSize(), 0u);
    // The record the failed lookup left behind names nothing.
    EXPECT_FALSE(KrvSig::IsExist("tb.ghost"));
    EXPECT_TRUE(KrvSig::IsExist("tb.data"));
    KrvSig data("tb.data");
    EXPECT_TRUE(KrvSig::IsExist("tb.data"));
  };
  sim().start();
  // The report shows the failed record with size 0 and range [0:0] and ends with the stop request.
  EXPECT_THAT(log(), HasSubstr("Error ***: at KrvSig object: \n" + std::string(32, '-') +
                               "\n\nThe error is :\nSignal tb.ghost not found in simulator\n\nSignal parameter\n"
                               "name: tb.ghost\nsize: 0\nrange: [0:0]\ntime is 0\nstop simulation\n"));
  EXPECT_THAT(log(), HasSubstr("The error is :\nSignal tb.ghost not exists could not set value\n"));
  // Neither the failed bind nor the write made any value call.
  EXPECT_EQ(count_Calls("acc_set_value"), 0);
  EXPECT_EQ(count_Calls("acc_fetch_value"), 0);
  EXPECT_EQ(count_Calls("tf_dostop"), 1);
}

TEST_F(SignalTest, AHandleWithoutARecordStopsAndGivesZero) {
  sim().start();
  KrvSig none;
  // A handle with no record reads 0; the assignment that follows reports and requests a stop.
  EXPECT_EQ(none.GetUint(), 0u);
  none = 4;
  EXPECT_THAT(log(), HasSubstr("Signal Not initial stop simulation\n"));
  EXPECT_TRUE(krv_Core().stop_Requested);
}

TEST_F(SignalTest, ANetWithoutAStubWireIsReportedButStillWritten) {
  // tb.ack is a net and no stub file names it, so the write is reported yet still goes straight to
  // the net, and the run stops once.
  krv_Test_Bench = [](int, char**) { KrvSig("tb.ack") = 1; };
  sim().start();
  EXPECT_THAT(log(), HasSubstr("signal is wire but wire declaration at stub file isn't exists , please re create "
                               "stub file with this wire declaration\n"));
  EXPECT_THAT(writes(), ElementsAre("acc_set_value tb.ack 1'b1 accNoDelay"));
  EXPECT_EQ(count_Calls("tf_dostop"), 1);
}

TEST_F(SignalTest, AStubWireIsWrittenThroughItsStubRegister) {
  // With the stub naming tb.bus, the write goes to the register krv.krv_tb_bus instead of the net.
  krv_Test_Bench = [](int, char**) { KrvSig("tb.bus") = 0x5A; };
  start_With_Stub();
  EXPECT_THAT(writes(), ElementsAre("acc_set_value krv.krv_tb_bus 8'b01011010 accNoDelay"));
  EXPECT_THAT(log(), Not(HasSubstr("Error")));
}

TEST_F(SignalTest, ForceHoldsThePresentValueAndReleaseOfANetReleasesTheNet) {
  sim().setValue("tb.data", uint64_t(9));
  KrvSig data, ack;
  krv_Test_Bench = [&](int, char**) {
    data.Init("tb.data");
    ack.Init("tb.ack");
    // Force writes the present value 9 with accForceFlag and leaves the signal forced in the
    // double.
    data.Force();
  };
  sim().start();
  EXPECT_THAT(writes(), ElementsAre("acc_set_value tb.data 8'b00001001 accForceFlag"));
  EXPECT_TRUE(sim().forced("tb.data"));
  sim().clearCalls();
  // Both releases are issued outside the bench, and each shows up as an acc_set_value call with
  // accReleaseFlag.
  data.Release();
  ack.Release();
  EXPECT_THAT(writes(), ElementsAre("acc_set_value tb.data 8'b00001001 accReleaseFlag",
                                    "acc_set_value tb.ack 1'b0 accReleaseFlag"));
}

// Test process whose threads wait on tb.clk edges or on a tb.data compare and record each wake-up
// as a name and the simulation time.
class Waiter : public KrvBase {
 public:
  std::vector<std::string> trace;
  KrvSig clk;
  KrvSig data;
  // Signals bind once the kernel exists, in the bench entry.
  void bind() {
    clk.Init("tb.clk");
    data.Init("tb.data");
  }
  void note(const std::string& what) { trace.push_back(what + "@" + get_Sim_Time_Str()); }
  void on_Rise() {
    for (;;) {
      wait(clk, at_Posedge);
      note("rise");
    }
  }
  void on_Change() {
    for (;;) {
      wait(clk, at_Change);
      note("change");
    }
  }
  void on_Value() {
    // The test shows this wakes when data becomes 9 and not when it becomes 11.
    wait(data, krv_GT, 10, 1);
    note("data below 10");
    data = 100;  // written once at the end of this step
  }
};

TEST_F(SignalTest, EdgeWaitsWakeRisingBeforeAnyChangeAndLeaveTheCallbackWhenDone) {
  sim().setValue("tb.clk", uint64_t(0));
  Waiter w;
  krv_Test_Bench = [&](int, char**) {
    w.bind();
    w.StartThread(&w, &Waiter::on_Change, "");
    w.StartThread(&w, &Waiter::on_Rise, "");
  };
  sim().start();
  // Two threads wait on tb.clk, but the double holds only one value-change callback for it.
  EXPECT_EQ(sim().vclCount("tb.clk"), 1);
  sim().clock("tb.clk", 5, 2);
  // Although on_Change started first, the rising-edge waiter wakes before it in the same slot at
  // 5.
  EXPECT_THAT(w.trace, ElementsAre("rise@5", "change@5", "change@10"));
}

TEST_F(SignalTest, AGlitchWithinOneSlotWakesOnlyAnyChangeWaits) {
  sim().setValue("tb.clk", uint64_t(0));
  Waiter w;
  krv_Test_Bench = [&](int, char**) {
    w.bind();
    w.StartThread(&w, &Waiter::on_Rise, "");
    w.StartThread(&w, &Waiter::on_Change, "");
  };
  sim().start();
  sim().advance(3);
  // Two toggles in one slot leave clk at 0, so no rising edge is seen and only the change waiter
  // wakes, once.
  sim().toggle("tb.clk");
  sim().toggle("tb.clk");
  sim().endSlot();
  EXPECT_THAT(w.trace, ElementsAre("change@3"));
}

TEST_F(SignalTest, AValueWaitFiresWhenTheSignalFallsBelowTheCompareValue) {
  sim().setValue("tb.data", uint64_t(50));
  Waiter w;
  krv_Test_Bench = [&](int, char**) {
    w.bind();
    w.StartThread(&w, &Waiter::on_Value, "");
  };
  sim().start();
  sim().advance(1);
  sim().setValue("tb.data", uint64_t(11));
  sim().endSlot();
  // At 11 the compare does not hold, so the thread stays asleep.
  EXPECT_TRUE(w.trace.empty());
  sim().advance(1);
  sim().setValue("tb.data", uint64_t(9));
  sim().endSlot();
  EXPECT_THAT(w.trace, ElementsAre("data below 10@2"));
  // The write of 100 made after the wake-up reaches the design when that step ends.
  EXPECT_EQ(sim().value("tb.data"), 100u);
  // The process ended: its wait left the list and the callback was removed.
  EXPECT_EQ(sim().vclCount("tb.data"), 0);
}

// A watched one-bit signal is read from the values its changes delivered.
// Each case below would read a stale value if one delivery were missed or
// the watch outlived its last wait.
class BitReader : public KrvBase {
 public:
  // Bound in bind(); reads of this handle are checked against the number of value fetches the
  // double records.
  KrvSig clk;
  std::vector<std::string> seen;
  void bind() { clk.Init("tb.clk"); }
  void note() { seen.push_back(std::string(clk.GetLogicStr()) + "@" + get_Sim_Time_Str()); }
  void on_Change() {
    for (;;) {
      wait(clk, at_Change);
      note();
    }
  }
  void on_Rise() {
    for (;;) wait(clk, at_Posedge);
  }
  // Watches until a change, then again from 3 later.
  void twice() {
    wait(clk, at_Change);
    // While this time wait runs no thread waits on clk, so the watch and its callback can be
    // dropped.
    wait(uint64_t(3));
    wait(clk, at_Change);
  }
  // Reads at 10, writes 1, reads at 20 and 30.
  void poll_And_Write() {
    wait(uint64_t(10));
    note();
    clk = 1;
    wait(uint64_t(10));
    note();
    wait(uint64_t(10));
    note();
  }
};

// Counts the acc_fetch_value calls on the double whose object is tb.clk.
int clk_Fetches() {
  int n = 0;
  for (const auto& c : krv_double::SimDouble::get().calls("acc_fetch_value")) n += c.object == "tb.clk";
  return n;
}

TEST_F(SignalTest, AWatchedBitReadsEachDeliveredValueWithoutAskingTheSimulator) {
  sim().setValue("tb.clk", uint64_t(0));
  BitReader b;
  krv_Test_Bench = [&](int, char**) {
    b.bind();
    b.StartThread(&b, &BitReader::on_Change, "");
  };
  sim().start();
  // One slot each, then a glitch 0 then 1 within one slot: the last value holds.
  const char* values[] = {"1", "x", "z", "0", "1"};
  for (const char* v : values) {
    sim().advance(1);
    sim().setValue("tb.clk", v);
    sim().endSlot();
  }
  sim().advance(1);
  sim().setValue("tb.clk", "0");
  sim().setValue("tb.clk", "1");
  sim().endSlot();
  // Each value arrives through the watch, and the glitch at 6 leaves the last value 1.
  EXPECT_THAT(b.seen, ElementsAre("1@1", "X@2", "Z@3", "0@4", "1@5", "1@6"));
  EXPECT_EQ(clk_Fetches(), 1);  // the value the first wait starts from
}

TEST_F(SignalTest, AWatchedBitReadsItsValueBeforeAnyChangeAndTheBenchsOwnWrite) {
  // The signal starts at z; on_Rise keeps clk watched while poll_And_Write reads, writes 1 and
  // reads again.
  sim().setValue("tb.clk", "z");
  BitReader b;
  krv_Test_Bench = [&](int, char**) {
    b.bind();
    b.StartThread(&b, &BitReader::on_Rise, "");
    b.StartThread(&b, &BitReader::poll_And_Write, "");
  };
  sim().start();
  sim().advanceTo(15);
  sim().setValue("tb.clk", "x");
  sim().endSlot();
  sim().advanceTo(30);
  // Before any change arrived the simulator is asked (z at 10); the write
  // at 10 and the x at 15 arrive, and 20 and 30 read the last of them.
  EXPECT_THAT(b.seen, ElementsAre("Z@10", "X@20", "X@30"));
  // Only two fetches were made, so the reads at 20 and 30 took the values the watch delivered.
  EXPECT_EQ(clk_Fetches(), 2);
}

TEST_F(SignalTest, ABitNoLongerWatchedIsReadFromTheSimulatorAgain) {
  sim().setValue("tb.clk", uint64_t(1));
  BitReader b;
  krv_Test_Bench = [&](int, char**) {
    b.bind();
    b.StartThread(&b, &BitReader::twice, "");
    b.StartThread(&b, &BitReader::poll_And_Write, "");
  };
  sim().start();
  sim().advance(5);
  sim().setValue("tb.clk", uint64_t(0));  // wakes the first wait: unwatched until 8
  sim().endSlot();
  // While twice waits on time, tb.clk has no callback.
  EXPECT_EQ(sim().vclCount("tb.clk"), 0);
  sim().advance(2);
  sim().setValue("tb.clk", "x");  // no callback tells of this one
  sim().endSlot();
  sim().advanceTo(30);  // watched again from 8: 10 reads before any change arrived
  // The read at 10 asks the simulator and sees x; the write of 1 at 10 then arrives through the
  // new watch, so 20 and 30 read 1.
  EXPECT_THAT(b.seen, ElementsAre("X@10", "1@20", "1@30"));
}

TEST_F(SignalTest, TheHierarchyListsModulesWithTheirNetsAndRegisters) {
  sim().start();
  print_Hdl_Hierarchy("hier.txt");
  std::string text = read_File("hier.txt");
  // The hierarchy lists the module with its file and line, then each register with its range and
  // each net as a wire.
  EXPECT_THAT(text, HasSubstr("$$tb:verilog.module  @filetb.v@line 1\n$tb:tb @<top>\n"));
  EXPECT_THAT(text, HasSubstr("tb.data@reg[7:0]\tfile@"));
  EXPECT_THAT(text, HasSubstr("tb.ack@wire\tfile@"));
}

// A FIFO nobody reads in place of the file is refused without blocking, and
// the lost dump fails the run.
TEST_F(SignalTest, AHierarchyFileThatIsNotARegularFileIsReportedAndCounted) {
  sim().start();
  // The FIFO has no reader, so an open that waits for one would hang the test.
  ASSERT_EQ(mkfifo("hier.txt", 0644), 0);
  print_Hdl_Hierarchy("hier.txt");
  EXPECT_THAT(log(), HasSubstr("Error ***: can't write the design hierarchy to hier.txt"));
  // The lost dump is added to the error count that can fail the run.
  EXPECT_EQ(KrvConfig::get_Error_Count(), 1u);
}

}  // namespace
