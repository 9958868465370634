// Time values and clocks: unit conversions, "TIME_OR_FREQ:" and "MAKE_CLK:"
// lines, clocks toggling registers of the double, the jittery clock, and
// every refusal with its report.
#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "EntryTestSupport.h"
#include "KrvConfig.h"
#include "KrvCoreGlobals.h"
#include "KrvGenD.h"
#include "KrvRandom.h"
#include "KrvSig.h"
#include "KrvTimeAndClock.h"
#include "ext_Time_Entries.h"
#include "krv_Clk.h"
#include "krv_Ext_Entry_Manager.h"

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

namespace {

// Drives the time values and clocks through entry files that the bench reads at simulation start:
// TIME_OR_FREQ lines store a frequency or a time under a key, and MAKE_CLK lines build a clock
// that toggles a register at half the stored period. The fixture registers a 1-bit tb.clk and a
// 4-bit tb.bus, writes the unit word lists and signal keys ahead of each test's lines, and records
// whether the file read cleanly. Tests then advance simulated time and sample the register.
// Refusals are checked through exact log text built from the usage strings, the error count, and
// how many stops were requested.
const std::string units =
    "EXT_ENUM_LIST: \"V_KH,V_MH,V_GH\"\n"
    "EXT_ENUM_LIST: \"T_MS,T_US,T_NS,T_PS,T_FS\"\n";
// Usage text for TIME_OR_FREQ, paired with an error through entry_Block to form the expected
// report of a refused line.
const std::string time_Usage =
    "TIME_OR_FREQ:\t\tkey\t\t unit{freq||time}\t value\n"
    "\t\t\t\t\tname-key unit = {V_KH,V_MH,V_GH||T_MS,T_US,T_NS,T_PS,T_FS} value={double||time}\n";
const std::string clk_Usage =
    "MAKE_CLK:\t\tkey\t\t sig  time_Freq_Handle_Name run_Time_Unit init_Value\n"
    "\t\t\t\trun_Time_Unit= {T_MS,T_US,T_NS,T_PS,T_FS} init_Value = 0||1\n";
// Usage text for the jittery MAKE_CLK form, which names a generator between the time key and the
// run-time unit.
const std::string jittery_Usage =
    "MAKE_CLK:\t\tkey\t\t sig||sig_Cb  time_Freq_Handle_Name  generator_Name run_Time_Unit init_Value\n"
    "\t\t\t\trun_Time_Unit= {T_MS,T_US,T_NS,T_PS,T_FS} init_Value = 0||1\n"
    "\t\t\t\tgenerator_Name any generator that declared at external file\n";
// Logged when a stored clock's half period comes out as 0, as a period of 1 or 0 or an unset time
// value gives.
const std::string start_Proc_Refused = "StartProc at time 0 is prohibited\nStop Simulation\n";

// Entry files are read by the bench entry at start-up, as a bench does.
class ClockTest : public EntryTest {
 protected:
  // Calls the simulator base setup directly, then adds the module and both registers before any
  // test starts the simulation.
  void SetUp() override {
    KrvSimTest::SetUp();
    sim().addModule("tb", "tb", "tb.v", 1);
    sim().addReg("tb.clk", 1);
    sim().addReg("tb.bus", 4);
  }
  // Starts the simulation with a bench that reads "START:" + the lines
  // (with the unit words and S_CLOCK on tb.clk, S_BUS on tb.bus).
  void start_With(const std::string& lines, const std::function<void()>& after = nullptr) {
    write_File("clocks.txt", "START:\n" + units + "SIG: S_CLOCK tb. clk\nSIG: S_BUS tb. bus\n" + lines);
    // The bench runs inside sim().start(), so read_Clean and any after step are set before
    // start_With returns.
    krv_Test_Bench = [this, after](int, char**) {
      read_Clean = Read_Ext_File("clocks.txt");
      if (after) after();
    };
    sim().start();
  }
  // The value of the register after each of the times.
  std::vector<uint64_t> values_At(const std::string& reg, const std::vector<uint64_t>& times) {
    std::vector<uint64_t> out;
    for (uint64_t t : times) {
      // Each sample is taken after advancing to that time, so the list reads the register at those
      // moments.
      sim().advanceTo(t);
      out.push_back(sim().value(reg));
    }
    return out;
  }
  // The times at which the register changes, up to until.
  std::vector<uint64_t> changes_Until(const std::string& reg, uint64_t until) {
    std::vector<uint64_t> out;
    uint64_t last = sim().value(reg);
    while (sim().now() < until) {
      // Steps one time unit at a time and records each time at which the value differs from the
      // previous step.
      sim().advance(1);
      if (sim().value(reg) != last) out.push_back(sim().now());
      last = sim().value(reg);
    }
    return out;
  }
  static KrvTimeAndClock stored_Time(const std::string& key) { return ext_Time_Freq_Entry.Get(key); }

  bool read_Clean = false;
};

TEST_F(ClockTest, UnitConversionsTruncateAndTheTimeRatioIsSinglePrecision) {
  sim().start();
  struct Period {
    uint32_t freq_Unit;
    double freq;
    uint32_t time_Unit;
    uint64_t want;
  };
  const Period periods[] = {
      {krv_Unit_MHz, 100, krv_Unit_Ns, 10},
      {krv_Unit_MHz, 3, krv_Unit_Ns, 333},
      {krv_Unit_MHz, 33, krv_Unit_Ns, 30},
      {krv_Unit_KHz, 2.5, krv_Unit_Us, 400},
      {krv_Unit_GHz, 1, krv_Unit_Ps, 1000},
      {krv_Unit_KHz, 1, krv_Unit_Ms, 1},
      {krv_Unit_GHz, 2, krv_Unit_Ns, 0},                                     // half a unit truncates to nothing
      {krv_Unit_KHz, 0, krv_Unit_Fs, std::numeric_limits<uint64_t>::max()},  // held, not undefined
      {krv_Unit_KHz, -5, krv_Unit_Ns, 0},
  };
  // Periods truncate toward 0: 3 MHz is 333.3 ns and gives 333, 33 MHz gives 30, and 2 GHz gives 0
  // ns. A zero frequency gives the largest count, and a negative one gives 0.
  for (const Period& p : periods)
    EXPECT_EQ(freq_To_Period(p.freq_Unit, p.freq, p.time_Unit), p.want) << p.freq << " in " << p.time_Unit;
  struct Convert {
    uint32_t from;
    int64_t value;
    uint32_t to;
    int64_t want;
  };
  const int64_t top = std::numeric_limits<int64_t>::max();
  const Convert converts[] = {
      {krv_Unit_Ns, 10, krv_Unit_Ps, 10000},       {krv_Unit_Ns, 999, krv_Unit_Us, 0},
      {krv_Unit_Ms, 1, krv_Unit_Fs, 999999995904}, {krv_Unit_Ms, 3, krv_Unit_Us, 3000},
      {krv_Unit_Fs, 123, krv_Unit_Fs, 123},        {krv_Unit_Us, -7, krv_Unit_Ns, -7000},
      {krv_Unit_Ms, top, krv_Unit_Fs, top},        {krv_Unit_Ms, -top, krv_Unit_Fs, -top - 1},
  };
  // Conversion truncates, so 999 ns is 0 us, and the ratio is single precision, so 1 ms is
  // 999999995904 fs rather than 10^12. Results beyond the signed range are held at its largest and
  // smallest values.
  for (const Convert& c : converts)
    EXPECT_EQ(convert_Time_Unit(c.from, c.value, c.to), c.want) << c.value << " from " << c.from << " to " << c.to;
  EXPECT_FALSE(krv_Core().stop_Requested);

  set_Mark();
  // Frequency unit index 3 and time unit index 5 are out of range; each call returns 0 and logs an
  // error followed by the stop path text.
  EXPECT_EQ(freq_To_Period(3, 1, krv_Unit_Ns), 0u);
  EXPECT_EQ(convert_Time_Unit(krv_Unit_Ns, 5, 5), 0);
  EXPECT_EQ(log_Since_Mark(),
            "Error ***: at KrvTimeAndClock object\nthe error is :\nfrequency unit index 3 is out of range 0 to 2\n"
            "Time is 0\n" +
                stop_Path_Text() +
                "Error ***: at KrvTimeAndClock object\nthe error is :\ntime unit index 5 is out of range 0 to 4\n"
                "Time is 0\n" +
                stop_Path_Text());
}

TEST_F(ClockTest, TranslateFollowsTheKindAndAnUnsetValueWarns) {
  sim().start();
  KrvTimeAndClock value;
  EXPECT_EQ(value.get_Kind(), 0u);
  set_Mark();
  // An unset value translates to 1 with a warning.
  EXPECT_EQ(value.translate(krv_Unit_Ns), 1u);
  EXPECT_EQ(log_Since_Mark(), "Warning ***: translate time before init KrvTimeAndClock\n");
  value.set_Freq(krv_Unit_MHz, 100);
  // Kind 1 holds a frequency and kind 2 a time, and each set replaces the kind.
  EXPECT_EQ(value.get_Kind(), 1u);
  EXPECT_EQ(value.translate(krv_Unit_Ps), 10000u);
  value.set_Time(krv_Unit_Us, 3);
  EXPECT_EQ(value.get_Kind(), 2u);
  EXPECT_EQ(value.translate(krv_Unit_Ns), 3000u);
  value.set_Time(krv_Unit_Ns, ~uint64_t(0));  // beyond a signed count: held at its top
  EXPECT_EQ(value.translate(krv_Unit_Ns), uint64_t(std::numeric_limits<int64_t>::max()));
  EXPECT_FALSE(krv_Core().stop_Requested);
}

TEST_F(ClockTest, EveryUnitFormReadFromAFile) {
  struct Form {
    const char* line;  // after "TIME_OR_FREQ: K "
    uint32_t kind;
    uint32_t unit;  // of the kind
    double freq;
    uint64_t time;
    uint32_t run_Unit;
    uint64_t period;
  };
  // T_NS 2.9 stores 2, so times are truncated on reading, and T_NS -0.5 stores 0. V_MH 1e-3 is 1
  // kHz, whose period is 1000 us.
  const Form forms[] = {
      {"V_KH 2.5", 1, 0, 2.5, 0, krv_Unit_Us, 400}, {"V_MH 100", 1, 1, 100, 0, krv_Unit_Ns, 10},
      {"V_GH 1", 1, 2, 1, 0, krv_Unit_Ps, 1000},    {"V_MH 1e-3", 1, 1, 0.001, 0, krv_Unit_Us, 1000},
      {"T_MS 3", 2, 0, 0, 3, krv_Unit_Us, 3000},    {"T_US 7", 2, 1, 0, 7, krv_Unit_Ns, 7000},
      {"T_NS 2.9", 2, 2, 0, 2, krv_Unit_Ns, 2},     {"T_PS 40", 2, 3, 0, 40, krv_Unit_Fs, 40000},
      {"T_FS 123", 2, 4, 0, 123, krv_Unit_Fs, 123}, {"T_NS -0.5", 2, 2, 0, 0, krv_Unit_Ns, 0},
  };
  std::string lines;
  for (size_t i = 0; i < std::size(forms); ++i)
    lines += "TIME_OR_FREQ: K" + std::to_string(i) + " " + forms[i].line + "\n";
  start_With(lines);
  EXPECT_TRUE(read_Clean);
  for (size_t i = 0; i < std::size(forms); ++i) {
    const Form& f = forms[i];
    SCOPED_TRACE(f.line);
    KrvTimeAndClock value = stored_Time("K" + std::to_string(i));
    EXPECT_EQ(value.get_Kind(), f.kind);
    // A frequency carries its frequency unit and a time its time unit, while the other value field
    // reads 0.
    EXPECT_EQ(f.kind == 1 ? value.get_Freq_Unit() : value.get_Time_Unit(), f.unit);
    EXPECT_EQ(value.get_Freq(), f.freq);
    EXPECT_EQ(value.get_Time(), f.time);
    EXPECT_EQ(value.translate(f.run_Unit), f.period);
  }
  EXPECT_FALSE(krv_Core().stop_Requested);
}

TEST_F(ClockTest, ASysClockOfOneHundredMegahertzTogglesEveryFiveNanoseconds) {
  start_With(
      "TIME_OR_FREQ: CLK100 V_MH 100\n"
      "MAKE_CLK: SYSCLK S_CLOCK CLK100 T_NS 0\n");
  EXPECT_TRUE(read_Clean);
  // A half period of 5 from init value 0: the register rises at 5 and falls at 10, so times 20 and
  // 25 read 0 and 1.
  EXPECT_THAT(values_At("tb.clk", {0, 4, 5, 9, 10, 14, 15, 20, 25}), ElementsAre(0, 0, 1, 1, 0, 0, 1, 0, 1));
  krv_Clk clock = GetClk("SYSCLK");
  EXPECT_EQ(clock.get_Sig_Name(), "tb.clk");
  EXPECT_EQ(clock.get_Half_Period(), 5u);
  EXPECT_EQ(clock.get_Init_Value(), 0u);
  ASSERT_NE(clock.get_Proc(), nullptr);
  krv_Clk out;
  EXPECT_TRUE(GetClk(out, "SYSCLK"));
  // The clock copied out shares the stored clock's signal and procedure pointers.
  EXPECT_EQ(out.get_Signal(), clock.get_Signal());
  EXPECT_EQ(out.get_Proc(), clock.get_Proc());
  EXPECT_FALSE(krv_Core().stop_Requested);
}

TEST_F(ClockTest, ClocksInvertTheWholeValueFromTheirInitialValue) {
  struct Case {
    const char* lines;
    const char* reg;
    std::vector<uint64_t> times;
    std::vector<uint64_t> want;
  };
  // A 2 us time in ns gives a half period of 1000 from init 1. On the 4-bit bus the whole value
  // inverts, so 5, which is 0101, alternates with 10, which is 1010, every 3 ns.
  const Case cases[] = {
      // 333 in ns: half period 166, so the signal's period is 332.
      {"TIME_OR_FREQ: F3 V_MH 3\nMAKE_CLK: C S_CLOCK F3 T_NS 0\n",
       "tb.clk",
       {0, 165, 166, 331, 332, 497, 498},
       {0, 0, 1, 1, 0, 0, 1}},
      {"TIME_OR_FREQ: T T_US 2\nMAKE_CLK: C S_CLOCK T T_NS 1\n",
       "tb.clk",
       {0, 999, 1000, 2000, 3000},
       {1, 1, 0, 1, 0}},
      {"TIME_OR_FREQ: T T_NS 6\nMAKE_CLK: C S_BUS T T_NS 5\n", "tb.bus", {0, 3, 6, 9}, {5, 10, 5, 10}},
      // A period of 3 halves to 1.
      {"TIME_OR_FREQ: T T_NS 3\nMAKE_CLK: C S_CLOCK T T_NS 0\n", "tb.clk", {1, 2, 3}, {1, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    // Each case starts again on a fresh simulator.
    TearDown();
    SetUp();
    start_With(c.lines);
    EXPECT_TRUE(read_Clean);
    EXPECT_EQ(values_At(c.reg, c.times), c.want);
  }
}

TEST_F(ClockTest, CopiesShareTheProcedure) {
  start_With("TIME_OR_FREQ: T T_NS 10\nMAKE_CLK: C S_CLOCK T T_NS 0\n");
  EXPECT_THAT(values_At("tb.clk", {5, 10}), ElementsAre(1, 0));
  GetClk("C").get_Proc()->stop();  // takes effect at the end of the next step
  sim().advanceTo(15);
  EXPECT_THAT(changes_Until("tb.clk", 60), ElementsAre());
  // The clock rose at 15 just before the stop took effect, and it stays at 1 through time 60.
  EXPECT_EQ(sim().value("tb.clk"), 1u);
}

TEST_F(ClockTest, AUnitThatIsNoWordLeavesTheValueUnsetAndItsClockIsRefused) {
  start_With(
      "TIME_OR_FREQ: F 1 100\n"
      "MAKE_CLK: C S_CLOCK F T_NS 1\n");
  std::string text = log();
  EXPECT_THAT(text, HasSubstr("Error ***: in krv_Time_Freq_Handle, Unit are not correct\n"
                              "Warning ***: translate time before init KrvTimeAndClock\n" +
                              start_Proc_Refused + stop_Path_Text()));
  // The unit 1 is not a word, so F stays unset. The clock's translate then warns and gives 1,
  // which halves to 0, so C has no procedure and tb.clk keeps its initial value 1.
  EXPECT_EQ(stored_Time("F").get_Kind(), 0u);
  krv_Clk clock = GetClk("C");
  EXPECT_EQ(clock.get_Half_Period(), 0u);
  EXPECT_EQ(clock.get_Proc(), nullptr);
  EXPECT_EQ(sim().value("tb.clk"), 1u);
  EXPECT_THAT(changes_Until("tb.clk", 50), ElementsAre());
}

// The line is kept as before and the run goes on, but it does not pass.
TEST_F(ClockTest, AUnitThatIsNoWordFailsTheRunWithoutStoppingIt) {
  start_With("TIME_OR_FREQ: F 1 100\n");
  EXPECT_THAT(log(), HasSubstr("Error ***: in krv_Time_Freq_Handle, Unit are not correct\n"));
  // The bad line is counted as one error, which fails the run, while no stop is requested.
  EXPECT_EQ(KrvConfig::get_Error_Count(), 1u);
  EXPECT_FALSE(krv_Core().stop_Requested);
}

TEST_F(ClockTest, TheUnitNeedsItsFirstLetterOnly) {
  // The index comes from the number the word stands for, not from its letters.
  start_With(
      "NUMBER: VERY_FAST 2\nNUMBER: TICKS 4\n"
      "TIME_OR_FREQ: F VERY_FAST 1\nTIME_OR_FREQ: T TICKS 9\n");
  EXPECT_TRUE(read_Clean);
  // The first letter picks frequency or time. VERY_FAST stands for 2, the gigahertz index, so 1 of
  // it is 1000 ps, and TICKS stands for 4, femtoseconds, so 9 of it is 9 fs.
  EXPECT_EQ(stored_Time("F").translate(krv_Unit_Ps), 1000u);
  EXPECT_EQ(stored_Time("T").translate(krv_Unit_Fs), 9u);
}

TEST_F(ClockTest, BadValuesAreRefusedBeforeAnythingRuns) {
  struct Case {
    std::string lines;
    std::string report;  // the log from the bad line on
    const char* key;     // stored nothing under it
  };
  // Frequencies must be above 0, which 0, -3 and 1e999 all fail. Times must be from 0 to 2^63 - 1.
  // NUMBER values used as units must fall in 0 to 2 for frequency or 0 to 4 for time.
  const Case cases[] = {
      {"TIME_OR_FREQ: F V_MH 0\n", entry_Block("frequency 0 of F should be above 0", time_Usage), "F"},
      {"TIME_OR_FREQ: F V_MH -3\n", entry_Block("frequency -3 of F should be above 0", time_Usage), "F"},
      {"TIME_OR_FREQ: F V_MH 1e999\n", entry_Block("frequency 1e999 of F should be above 0", time_Usage), "F"},
      {"TIME_OR_FREQ: F T_NS -1\n", entry_Block("time -1 of F should be from 0 to 2^63 - 1", time_Usage), "F"},
      {"TIME_OR_FREQ: F T_NS 1e30\n", entry_Block("time 1e30 of F should be from 0 to 2^63 - 1", time_Usage), "F"},
      {"NUMBER: V_TOO_BIG 3\nTIME_OR_FREQ: F V_TOO_BIG 1\n",
       entry_Block("frequency unit V_TOO_BIG is 3, it should be from 0 to 2", time_Usage), "F"},
      {"NUMBER: T_NEG -1\nTIME_OR_FREQ: F T_NEG 1\n",
       entry_Block("time unit T_NEG is -1, it should be from 0 to 4", time_Usage), "F"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    TearDown();
    SetUp();
    start_With(c.lines);
    EXPECT_FALSE(read_Clean);
    std::string text = log();
    EXPECT_THAT(text, HasSubstr(c.report));
    EXPECT_FALSE(ext_Time_Freq_Entry.Is_Exist(c.key));
    // Each bad line leaves nothing under its key, makes the read unclean and requests exactly one
    // stop.
    EXPECT_EQ(sim().stopCount(), 1);
  }
}

TEST_F(ClockTest, ClocksThatCannotRunReportAndNeverToggle) {
  struct Case {
    std::string lines;
    std::string report;
    bool stored;          // a clock without procedure is stored under C
    const char* initial;  // tb.clk from the start on
  };
  // 10000 ms in femtoseconds is about 10^16, so the half period is about 5 * 10^15, far past the
  // 32-bit limit.
  const std::string too_Long =
      "Error ***: at krv_Clk object\nthe error is :\nhalf period 4999999979520000 of the clock of tb.clk is more "
      "than 4294967295 time units\nTime is 0\n" +
      stop_Path_Text();
  // Clocks with a half period of 0 or one that is too long are still stored, but without a
  // procedure. A run-time unit of 7 is refused before anything is stored, so tb.clk is never
  // driven and reads x.
  const Case cases[] = {
      // A period of 1 halves to 0.
      {"TIME_OR_FREQ: T T_NS 1\nMAKE_CLK: C S_CLOCK T T_NS 1\n", start_Proc_Refused + stop_Path_Text(), true, "1"},
      {"TIME_OR_FREQ: T T_NS 0\nMAKE_CLK: C S_CLOCK T T_NS 0\n", start_Proc_Refused + stop_Path_Text(), true, "0"},
      {"TIME_OR_FREQ: T T_NS 5\nMAKE_CLK: C S_CLOCK NO_TIME T_NS 1\n",
       entry_Block("Error ***: entry NO_TIME does not exist at ", time_Usage) +
           "Warning ***: translate time before init KrvTimeAndClock\n" + start_Proc_Refused + stop_Path_Text(),
       true, "1"},
      // Would wrap to a different clock in the procedure's 32 bits.
      {"TIME_OR_FREQ: T T_MS 10000\nMAKE_CLK: C S_CLOCK T T_FS 1\n", too_Long, true, "1"},
      {"TIME_OR_FREQ: T T_NS 10\nMAKE_CLK: C S_CLOCK T 7 1\n",
       entry_Block("run_Time_Unit 7 is 7, it should be from 0 to 4", clk_Usage), false, "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    TearDown();
    SetUp();
    start_With(c.lines);
    EXPECT_FALSE(read_Clean);
    std::string text = log();
    EXPECT_THAT(text, HasSubstr(c.report));
    EXPECT_EQ(ext_Make_Clk_Entry.Is_Exist("C"), c.stored);
    if (c.stored) {
      EXPECT_EQ(GetClk("C").get_Proc(), nullptr);
    }
    EXPECT_EQ(sim().bits("tb.clk"), c.initial);
    EXPECT_THAT(changes_Until("tb.clk", 100), ElementsAre());
    EXPECT_EQ(sim().stopCount(), 1);
  }
}

// The clock is stored for an empty signal name; with nothing to toggle it gets no procedure.
TEST_F(ClockTest, AMissingSignalGivesAClockOfNoName) {
  start_With("TIME_OR_FREQ: T T_NS 10\nMAKE_CLK: C S_NONE T T_NS 1\n");
  EXPECT_FALSE(read_Clean);
  // The missing key is reported with the clock usage, the empty signal name is not found in the
  // simulator, and no procedure start is attempted.
  EXPECT_THAT(log(), HasSubstr(entry_Block("there is no sig | sig_Cb entry with key name S_NONE", clk_Usage)));
  EXPECT_THAT(log(), HasSubstr("Signal  not found in simulator"));
  EXPECT_THAT(log(), Not(HasSubstr("StartProc")));
  krv_Clk clock = GetClk("C");
  EXPECT_EQ(clock.get_Sig_Name(), "");
  EXPECT_EQ(clock.get_Proc(), nullptr);
  EXPECT_THAT(changes_Until("tb.clk", 100), ElementsAre());
  EXPECT_EQ(sim().stopCount(), 1);
}

TEST_F(ClockTest, TheFirstMakeClkClassOwnsTheKeyword) {
  start_With(
      "TIME_OR_FREQ: CLK100 V_MH 100\n"
      "NUMBER: G_JIT 2\n"
      "MAKE_CLK: J S_CLOCK CLK100 G_JIT 1 T_PS\n"  // the jittery form: G_JIT is the run-time unit
      "MAKE_CLK: BAD S_CLOCK CLK100 G_NONE T_NS 0\n");
  // The lookup returns the plain clock entry, so the line for J is read in its plain form with
  // G_JIT, the number 2, as run-time unit: 100 MHz gives a half period of 5, and the next field
  // gives init value 1.
  EXPECT_EQ(krv_Ext_Entry_Manager::find_Entry("MAKE_CLK:"), &ext_Make_Clk_Entry);
  EXPECT_TRUE(ext_Make_Jittery_Clk_Entry.is_Param_Set());
  krv_Clk clock = GetClk("J");
  EXPECT_EQ(clock.get_Half_Period(), 5u);
  EXPECT_EQ(clock.get_Init_Value(), 1u);
  // G_NONE is no number, so the BAD line fails at field 3 and stores nothing.
  EXPECT_THAT(log(), HasSubstr(field_Block(3, "ext_Numeral", "MAKE_CLK: BAD S_CLOCK CLK100 G_NONE T_NS 0", 9)));
  EXPECT_FALSE(ext_Make_Clk_Entry.Is_Exist("BAD"));

  set_Mark();
  krv_Jittery_Clk out;
  // J is stored only among plain clocks, so the jittery lookup fails with one line.
  EXPECT_FALSE(GetJittery_Clk(out, "J"));
  EXPECT_EQ(log_Since_Mark(), "***ERROR: Get Jittery_Clk: Value J Was not found, on time0\n");
  set_Mark();
  EXPECT_FALSE(GetClk(clock, "M"));
  // A failed GetClk leaves its output clock as it was, still holding J's half period of 5.
  EXPECT_EQ(clock.get_Half_Period(), 5u);
  EXPECT_EQ(log_Since_Mark(), "***ERROR: Get Clk: Value M Was not found, on time0\n");
  set_Mark();
  // The one-argument getters log the usage block of their own form and return a clock without a
  // procedure.
  EXPECT_EQ(GetClk("M").get_Proc(), nullptr);
  EXPECT_EQ(log_Since_Mark(), entry_Block("Error ***: entry M does not exist at ", clk_Usage));
  set_Mark();
  EXPECT_EQ(GetJittery_Clk("J").get_Proc(), nullptr);
  EXPECT_EQ(log_Since_Mark(), entry_Block("Error ***: entry J does not exist at ", jittery_Usage));
}

// The jittery class is reached only by handing it a line directly.
TEST_F(ClockTest, AJitteryClockStaysWithinItsBoundsAndFollowsItsGenerator) {
  start_With("TIME_OR_FREQ: CLK50 V_MH 50\nGRD: G_JIT -2 2\n", [] {
    // Seeding before the line is parsed lets the test replay the same draws later from the same
    // seed.
    krv_Random().seed(7);
    ASSERT_TRUE(
        ext_Make_Jittery_Clk_Entry.parse_Line({"MAKE_CLK:", "JC", "S_CLOCK", "CLK50", "G_JIT", "T_NS", "0"}));
  });
  EXPECT_TRUE(read_Clean);
  std::vector<uint64_t> changes = changes_Until("tb.clk", 400);
  ASSERT_GE(changes.size(), 30u);
  // The same draws again: every half period is 10 plus one rounded draw.
  krv_Random().seed(7);
  KrvGenInRangeD same(-2, 2);
  uint64_t at = 0;
  std::vector<uint64_t> halves;
  for (size_t i = 0; i < changes.size(); ++i) {
    uint64_t half = changes[i] - at;
    at = changes[i];
    halves.push_back(half);
    EXPECT_GE(half, 8u);
    EXPECT_LE(half, 12u);
    // 50 MHz is 20 ns, so the half period is 10, and a draw in -2 to 2, rounded, keeps each half
    // period from 8 to 12.
    EXPECT_EQ(half, static_cast<uint64_t>(10 + std::round(same.gen_Double()))) << "half period " << i;
  }
  // At least two half periods differ, so the jitter really moves the edges.
  EXPECT_NE(*std::min_element(halves.begin(), halves.end()), *std::max_element(halves.begin(), halves.end()));
  krv_Jittery_Clk clock = GetJittery_Clk("JC");
  EXPECT_EQ(clock.get_Nominal_Half_Period(), 10u);
  EXPECT_EQ(clock.get_Sig_Name(), "tb.clk");
  EXPECT_FALSE(krv_Core().stop_Requested);
}

TEST_F(ClockTest, JitterNeverStopsAClockNorStartsARefusedOne) {
  struct Case {
    const char* time_Line;
    const char* gen_Line;
    std::vector<uint64_t> changes;  // up to 6
    bool refused;
  };
  const Case cases[] = {
      {"TIME_OR_FREQ: T T_NS 10", "GCD: G -100", {1, 2, 3, 4, 5, 6}, false},  // held at 1
      {"TIME_OR_FREQ: T T_NS 4", "GCD: G 0.4", {2, 4, 6}, false},             // rounds to no jitter
      {"TIME_OR_FREQ: T T_NS 1", "GCD: G 5", {}, true},                       // half period 0 stays refused
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gen_Line);
    TearDown();
    SetUp();
    start_With(std::string(c.time_Line) + "\n" + c.gen_Line + "\n", [] {
      // The parse result is not checked, because the refused case still stores the clock, without
      // a procedure.
      ext_Make_Jittery_Clk_Entry.parse_Line({"MAKE_CLK:", "JC", "S_CLOCK", "T", "G", "T_NS", "0"});
    });
    // Only times 1 to 6 are watched: a period of 10 with -100 added is held at a half period of 1,
    // a period of 4 gives halves of 2 with 0.4 rounding away, and a period of 1 never toggles.
    EXPECT_EQ(changes_Until("tb.clk", 6), c.changes);
    EXPECT_EQ(GetJittery_Clk("JC").get_Proc() == nullptr, c.refused);
    if (c.refused) {
      EXPECT_THAT(log(), HasSubstr(start_Proc_Refused + stop_Path_Text()));
    }
  }
}

}  // namespace
