// What a bench writer sees of the framework core: every public form of the
// published headers, called with the argument types a bench has at hand and
// with const objects where the operation only reads. A form that is missing,
// takes other arguments or loses its const-ness fails the build of this test;
// results are checked where that is cheap. Only published headers are included.
#include <gmock/gmock.h>

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "KrvBase.h"
#include "KrvBitVec.h"
#include "KrvBitVecArr.h"
#include "KrvBitVecIter.h"
#include "KrvBitVecText.h"
#include "KrvConfig.h"
#include "KrvFastList.h"
#include "KrvHdlMem.h"
#include "KrvMain.h"
#include "KrvRandom.h"
#include "KrvSig.h"
#include "KrvSigArr.h"
#include "KrvSimTime.h"
#include "KrvTestSim.h"
#include "KrvUtil.h"

// Defined in PublicFormsTimeProbe.cpp, which includes KrvEntryMsg.h alone.
uint64_t time_Through_Entry_Msg_Header();

using testing::HasSubstr;

namespace {

// Shorthand for std::is_same_v, used by every compile-time check of a form's type.
template <class F, class G>
constexpr bool same = std::is_same_v<F, G>;

// A bench class whose members all append "what@time" to trace, so the tests can check what ran and
// when.
class FormsBench : public KrvBase {
 public:
  std::vector<std::string> trace;
  KrvSig* clock = nullptr;
  KrvThreadProc* self = nullptr;

  void note(const std::string& what) { trace.push_back(what + "@" + std::to_string(get_Sim_Time())); }

  // Every wait form, then the process operations of KrvBase on itself.
  void waits() {
    note("start");
    // By the expected trace, the thread passes the edge at 1, the value at 2 and the event at 3,
    // so the delay of 3 and the delay of 1 bring it to 6 and then 7, where current@7 and running@7
    // are expected.
    wait(*clock, at_Posedge, 1);
    note("edge");
    wait(*clock, krv_Equ, 0, 1);
    note("value");
    const KrvEvent rise(*clock, at_Posedge);
    wait(rise, 1);
    note("event");
    // uint64_t{3} selects the plain-delay overload of wait.
    wait(uint64_t{3});
    note("delay");
    self->wait(uint64_t{1});
    note("own handle");
    KrvProc* me = GetCurrentThreadProc();
    // All three ways of naming the running process must agree, and inside a thread there must be
    // no current monitor.
    note(me == self && GetCurrentMonitor() == nullptr && KrvProc::get_Current() == self ? "current" : "wrong");
    note(IsProcStopped() ? "stopped" : "running");
  }
  // The user data appears in the note; the fall monitor is given 5 after start, so the test looks
  // for "monitor 5@2".
  void on_Edge() { note("monitor " + std::to_string(GetUserData())); }
  void on_Value() { note("value monitor"); }
  void on_Period() { note("period"); }
  void on_Finish() { note("finished"); }
};

// A user event whose value() is whatever the test last stored in level.
class FormsEvent : public KrvUserEvent {
 public:
  uint32_t level = 0;
  uint32_t value() override { return level; }
};

// seen starts at 99, so a delivered code of 0 shows up as a change.
class FormsHandler : public KrvSimEventHandler {
 public:
  unsigned seen = 99;
  void on_Sim_Event(unsigned code) override { seen = code; }
};

// The operator families, every operator in every operand form: a vector, a
// u32 or a signal on the right, a u32 on the left. Binary operators give a
// temporary vector, compound ones the vector itself (the u32 itself with a
// u32 on the left), compares a bool. The signal's compound forms give the
// record's vector.
template <class T>
T& lvalue();

// X-macros: each one applies X to every operator token in its family, so a single forms macro
// expands into checks for all of them.
#define KRV_EACH_BINARY(X) X(|) X(^) X(&) X(+) X(-) X(*) X(/) X(%) X(<<) X(>>)
#define KRV_EACH_COMPOUND(X) X(|=) X(^=) X(&=) X(+=) X(-=) X(*=) X(/=) X(%=) X(<<=) X(>>=)
#define KRV_EACH_COMPARE(X) X(==) X(!=) X(<) X(>) X(<=) X(>=)

// lvalue<T>() is only declared. Inside decltype it gives a T& without any object, so each assert
// checks an overload's result type at compile time without running anything.
#define KRV_BINARY_FORMS(op)                                                                         \
  static_assert(same<decltype(lvalue<const KrvBitVec>() op lvalue<const KrvBitVec>()), KrvBitVec&>); \
  static_assert(same<decltype(lvalue<const KrvBitVec>() op 1u), KrvBitVec&>);                        \
  static_assert(same<decltype(lvalue<const KrvBitVec>() op lvalue<const KrvSig>()), KrvBitVec&>);    \
  static_assert(same<decltype(1u op lvalue<const KrvBitVec>()), KrvBitVec&>);                        \
  static_assert(same<decltype(lvalue<const KrvSig>() op lvalue<const KrvBitVec>()), KrvBitVec&>);    \
  static_assert(same<decltype(lvalue<const KrvSig>() op 1u), KrvBitVec&>);                           \
  static_assert(same<decltype(lvalue<const KrvSig>() op lvalue<const KrvSig>()), KrvBitVec&>);       \
  static_assert(same<decltype(1u op lvalue<const KrvSig>()), KrvBitVec&>);
// Compound forms need a non-const left side; with a uint32_t on the left the result must be
// uint32_t&.
#define KRV_COMPOUND_FORMS(op)                                                                 \
  static_assert(same<decltype(lvalue<KrvBitVec>() op lvalue<const KrvBitVec>()), KrvBitVec&>); \
  static_assert(same<decltype(lvalue<KrvBitVec>() op 1u), KrvBitVec&>);                        \
  static_assert(same<decltype(lvalue<KrvBitVec>() op lvalue<const KrvSig>()), KrvBitVec&>);    \
  static_assert(same<decltype(lvalue<uint32_t>() op lvalue<const KrvBitVec>()), uint32_t&>);   \
  static_assert(same<decltype(lvalue<KrvSig>() op lvalue<const KrvBitVec>()), KrvBitVec&>);    \
  static_assert(same<decltype(lvalue<KrvSig>() op 1u), KrvBitVec&>);                           \
  static_assert(same<decltype(lvalue<KrvSig>() op lvalue<const KrvSig>()), KrvBitVec&>);       \
  static_assert(same<decltype(lvalue<uint32_t>() op lvalue<const KrvSig>()), uint32_t&>);
// Compares also cover the bit-vector and signal expression proxies against a u32 on either side.
#define KRV_COMPARE_FORMS(op)                                                                  \
  static_assert(same<decltype(lvalue<const KrvBitVec>() op lvalue<const KrvBitVec>()), bool>); \
  static_assert(same<decltype(lvalue<const KrvBitVec>() op 1u), bool>);                        \
  static_assert(same<decltype(lvalue<const KrvBitVec>() op lvalue<const KrvSig>()), bool>);    \
  static_assert(same<decltype(1u op lvalue<const KrvBitVec>()), bool>);                        \
  static_assert(same<decltype(lvalue<const KrvSig>() op lvalue<const KrvBitVec>()), bool>);    \
  static_assert(same<decltype(lvalue<const KrvSig>() op 1u), bool>);                           \
  static_assert(same<decltype(lvalue<const KrvSig>() op lvalue<const KrvSig>()), bool>);       \
  static_assert(same<decltype(1u op lvalue<const KrvSig>()), bool>);                           \
  static_assert(same<decltype(lvalue<const KrvBitVecExpr>() op 1u), bool>);                    \
  static_assert(same<decltype(1u op lvalue<const KrvBitVecExpr>()), bool>);                    \
  static_assert(same<decltype(lvalue<const KrvSigExpr>() op 1u), bool>);                       \
  static_assert(same<decltype(1u op lvalue<const KrvSigExpr>()), bool>);

// Expands into 80 binary, 80 compound and 72 compare checks.
KRV_EACH_BINARY(KRV_BINARY_FORMS)
KRV_EACH_COMPOUND(KRV_COMPOUND_FORMS)
KRV_EACH_COMPARE(KRV_COMPARE_FORMS)
static_assert(same<decltype(~lvalue<const KrvBitVec>()), KrvBitVec&>);
static_assert(same<decltype(~lvalue<const KrvSig>()), KrvBitVec&>);
// Proxy against proxy: bit-vector and signal proxies in either order.
static_assert(same<decltype(lvalue<const KrvBitVecExpr>() == lvalue<const KrvBitVecExpr>()), bool>);
static_assert(same<decltype(lvalue<const KrvBitVecExpr>() != lvalue<const KrvBitVecExpr>()), bool>);
static_assert(same<decltype(lvalue<const KrvSigExpr>() == lvalue<const KrvSigExpr>()), bool>);
static_assert(same<decltype(lvalue<const KrvSigExpr>() != lvalue<const KrvSigExpr>()), bool>);
static_assert(same<decltype(lvalue<const KrvSigExpr>() == lvalue<const KrvBitVecExpr>()), bool>);
static_assert(same<decltype(lvalue<const KrvBitVecExpr>() != lvalue<const KrvSigExpr>()), bool>);
// Callback-process operations through a handle.
static_assert(same<decltype(&KrvProc::stop), void (KrvProc::*)()>);
static_assert(same<decltype(&KrvProc::resume), void (KrvProc::*)()>);
static_assert(same<decltype(&KrvProc::is_Stopped), bool (KrvProc::*)()>);
static_assert(same<decltype(&KrvProc::is_Active), bool (KrvProc::*)()>);
static_assert(same<decltype(&KrvProc::kill), void (KrvProc::*)()>);
// Each member-pointer type pins the exact signature; for example, set_Skip_Step must take a
// uint32_t and return nothing.
static_assert(same<decltype(&KrvProc::set_Skip_Step), void (KrvProc::*)(uint32_t)>);
static_assert(same<decltype(&KrvProc::set_Limit), void (KrvProc::*)(uint32_t)>);
static_assert(same<decltype(&KrvProc::reset_Iterations), void (KrvProc::*)()>);
static_assert(same<decltype(&KrvProc::get_Iterations), uint32_t (KrvProc::*)()>);
static_assert(same<decltype(&KrvProc::set_Compare), void (KrvProc::*)(uint32_t, uint32_t)>);
static_assert(same<decltype(&KrvProc::call_Now), void (KrvProc::*)()>);
static_assert(same<decltype(&KrvProc::get_Value), uint32_t (KrvProc::*)()>);

// Builds the simulated design tb: a 1-bit clk, an 8-bit r8, a 4-bit r4, a memory of 4 words by 8
// bits, and one $krv_Memory call on that memory.
class PublicFormsTest : public KrvSimTest {
 protected:
  void SetUp() override {
    KrvSimTest::SetUp();
    sim().addModule("tb", "tb", "tb.v", 1);
    sim().addReg("tb.clk", 1);
    sim().addReg("tb.r8", 8);
    sim().addReg("tb.r4", 4);
    sim().addMemory("tb.mem", 4, 8);
    sim().addTaskCall("$krv_Memory", "krv", {"tb.mem"});
  }
};

}  // namespace

// Kernel, settings, log, stop path and time: the static forms of KrvConfig and
// the free functions beside them.
TEST_F(PublicFormsTest, KernelSettingsAndTimeForms) {
  static_assert(same<decltype(&KrvConfig::get_Log_Stream), std::ostream& (*)()>);
  static_assert(same<decltype(&KrvConfig::get_Log_File_Handle), FILE* (*)()>);
  static_assert(same<decltype(&KrvConfig::print_Banner), void (*)()>);
  static_assert(same<decltype(&KrvConfig::set_Seed), void (*)(unsigned, unsigned)>);
  static_assert(same<decltype(&KrvConfig::set_Underscore), void (*)(bool, unsigned)>);
  static_assert(same<decltype(&KrvConfig::set_Error_Action), void (*)(int32_t)>);
  static_assert(same<decltype(&KrvConfig::set_Output_Dir), bool (*)(const std::string&)>);
  static_assert(same<decltype(&KrvConfig::print_Hierarchy), void (*)(const std::string&)>);
  static_assert(same<decltype(&KrvConfig::error), void (*)(const std::string&)>);
  // stop_Simulation is overloaded, so each cast selects one form to check.
  static_assert(same<decltype(static_cast<void (*)(bool)>(&KrvConfig::stop_Simulation)), void (*)(bool)>);
  static_assert(same<decltype(static_cast<int (*)()>(&KrvConfig::stop_Simulation)), int (*)()>);
  static_assert(same<decltype(&KrvConfig::do_Stop), void (*)()>);
  static_assert(same<decltype(&KrvConfig::save_Coverage), void (*)()>);
  static_assert(same<decltype(&KrvConfig::checkpoint_Coverage), void (*)()>);
  static_assert(same<decltype(&KrvConfig::add_Event_Handler), void (*)(KrvSimEventHandler*, unsigned)>);
  static_assert(same<decltype(&krv_Request_Stop), void (*)()>);
  static_assert(same<decltype(&krv_Request_Finish), void (*)()>);
  static_assert(same<decltype(&krv_Stop_Now), void (*)()>);
  static_assert(same<decltype(&krv_Finish_Now), void (*)()>);
  static_assert(same<decltype(&krv_Stop_Sim), void (*)()>);
  static_assert(same<decltype(&krv_Interface_Error), void (*)(const std::string&)>);
  static_assert(same<decltype(&krv_Get_Time_Unit), int32_t (*)()>);
  static_assert(same<decltype(&krv_Get_Time_Precision), int32_t (*)()>);
  static_assert(same<decltype(&print_Hdl_Hierarchy), void (*)(const std::string&)>);
  static_assert(same<decltype(&read_Sim_Time), void (*)()>);
  static_assert(same<decltype(&get_Sim_Time), uint64_t (*)()>);
  static_assert(same<decltype(&DbgExport::DbgExpMethod), void (*)()>);
  static_assert(same<decltype(&krv_Fatal_Error), void (*)(const char*)>);

  // The process operations of KrvBase act on the process running now.
  static_assert(same<decltype(&KrvBase::StopProc), void (KrvBase::*)()>);
  static_assert(same<decltype(&KrvBase::IsProcStopped), bool (KrvBase::*)()>);
  static_assert(same<decltype(&KrvBase::ResumeProc), void (KrvBase::*)()>);
  static_assert(same<decltype(&KrvBase::KillProc), void (KrvBase::*)()>);
  static_assert(same<decltype(&KrvBase::RestartProc), void (KrvBase::*)()>);
  static_assert(same<decltype(&KrvBase::GetCurrentThreadProc), KrvProc* (*)()>);
  static_assert(same<decltype(&KrvBase::GetCurrentMonitor), KrvProc* (*)()>);
  static_assert(same<decltype(&KrvBase::GetUserData), uint32_t (*)()>);
  static_assert(same<decltype(&KrvProc::get_Current), KrvProc* (*)()>);
  static_assert(same<decltype(&KrvProc::set_User_Data), void (KrvProc::*)(uint32_t)>);
  static_assert(same<decltype(&KrvProc::restart), void (KrvProc::*)()>);

  FormsHandler handler;
  // sim().start() runs this bench lambda, which registers the handler under code 0.
  krv_Test_Bench = [&](int, char**) { KrvConfig::add_Event_Handler(&handler, 0); };
  sim().start();
  sim().interactive();
  // seen went from 99 to 0, so a simulator event reached the handler during interactive().
  EXPECT_EQ(handler.seen, 0u);
  sim().advance(7);
  // read_Sim_Time refreshes the time before get_Sim_Time reads it after the advance of 7.
  read_Sim_Time();
  EXPECT_EQ(get_Sim_Time(), 7u);
  // The time accessors come with the header of the entry-file messages.
  EXPECT_EQ(time_Through_Entry_Msg_Header(), 7u);
  KrvConfig::set_Seed(2, 5);
  // get_Seed is expected to give back the second argument of set_Seed.
  EXPECT_EQ(KrvConfig::get_Seed(), 5u);
  DbgExport::DbgExpMethod();
  KrvConfig::get_Log_Stream() << "through the log stream" << std::endl;
  EXPECT_THAT(log(), HasSubstr("through the log stream"));
  // The int overload is expected to return 1 in this run.
  EXPECT_EQ(KrvConfig::stop_Simulation(), 1);
}

// Random generator, bit functions and text functions.
TEST_F(PublicFormsTest, RandomBitAndTextForms) {
  KrvRandom r(7u);
  r.seed(9u);
  static_assert(same<decltype(r.next_Word()), uint32_t>);
  static_assert(same<decltype(r.next_Double()), double>);
  static_assert(same<decltype(r.next_In_Range(int32_t{-3}, int32_t{4})), int32_t>);
  int32_t drawn = r.next_In_Range(-3, 4);
  EXPECT_TRUE(drawn >= -3 && drawn <= 4);
  // A range of a single value can only give that value; -2 comes back as uint32_t 0xFFFFFFFE.
  EXPECT_EQ(get_Rand_In_Range(5u, 5u), 5u);
  EXPECT_EQ(get_Rand_In_Int_Range(-2, -2), static_cast<uint32_t>(-2));

  // set_Bit_Field takes the low bit first and puts 0xA into bits 7..4, giving 0xA0; get_Bit_Field
  // takes the high bit first and gets 0xA back.
  EXPECT_EQ(set_Bit_Field(4, 7, 0x0000u, 0xAu), 0xA0u);
  EXPECT_EQ(get_Bit_Field(7, 4, 0xA0u), 0xAu);
  EXPECT_EQ(swap_Bytes(0x11223344u), 0x44332211u);
  // The 16-bit halves trade places: 0x1122 and 0x3344 become 0x3344 and 0x1122.
  EXPECT_EQ(swap_Half_Words(0x11223344u), 0x33441122u);
  EXPECT_EQ(reverse_Bits_32(1u), 0x80000000u);
  // reverse_Bits turns 0001 into 1000 (8), and small_Reverse_Bits turns 001 into 100 (4).
  EXPECT_EQ(reverse_Bits(1u, 4), 8u);
  EXPECT_EQ(small_Reverse_Bits(uint8_t{1}, 3), 4u);
  // 1 (01) and 3 (11) first differ at bit 1; 0 has no set bit, so the result is -1.
  EXPECT_EQ(first_Diff_Bit(1u, 3u, true), 1);
  EXPECT_EQ(first_Set_Bit(0u, false), -1);
  EXPECT_EQ(get_Bits_Num(255u), 8u);
  EXPECT_EQ(abs_Diff(3u, 10u), 7u);
  uint32_t a = 9, b = 2;
  order_Pair(a, b);
  EXPECT_EQ(a, 2u);
  // The first argument is the low word: make_U64(1, 2) is 0x2'00000001, and split_U64 returns the
  // high word 2 and stores 1 in lo.
  EXPECT_EQ(make_U64(1u, 2u), 0x200000001ull);
  uint32_t lo = 0, hi = 0;
  EXPECT_EQ(split_U64(0x200000001ull, lo, hi), 2u);
  EXPECT_EQ(lo, 1u);
  std::ostringstream u64_Text;
  u64_Text << uint64_t{0x123456789Aull};
  // 0x12 * 2^32 + 0x3456789A = 77309411328 + 878082202 = 78187493530, which shows that a uint64_t
  // streams in decimal.
  EXPECT_EQ(u64_Text.str(), "78187493530");

  const std::string text = "a  b\tc";
  EXPECT_EQ(int_To_Str(-4), "-4");
  EXPECT_EQ(int_To_Str(4u), "4");
  EXPECT_EQ(int_To_Hex_Str(255u), "ff");
  std::vector<std::string> parts = split_Str(text, ' ');
  EXPECT_EQ(parts.size(), 3u);
  // The joined "a b c " shows the parts are a, b and c: the two spaces and the tab each split only
  // once, and join puts a blank after every part.
  EXPECT_EQ(join_Str_List(parts), "a b c ");
  EXPECT_EQ(collapse_Blanks(text), "a b c");
  EXPECT_EQ(remove_Blanks(text), "abc");
  EXPECT_FALSE(is_Blank(text));
  EXPECT_EQ(get_First_Word(text), "a");
  EXPECT_EQ(get_Str_Between("x[ab]y", '[', ']', 0), "ab");
  // The text before the first "b", with both blanks kept.
  EXPECT_EQ(get_Str_Before(text, "b"), "a  ");
  EXPECT_EQ(replace_Char(text, 'a', 'z'), "z  b\tc");
  EXPECT_EQ(replace_All("aXbX", "X", "--"), "a--b--");
  EXPECT_EQ(find_Str(text, "b"), 3);
  // The base keeps the directory and drops only the extension; the directory part keeps its slash.
  EXPECT_EQ(get_File_Base("d/f.txt"), "d/f");
  EXPECT_EQ(get_File_Ext("d/f.txt"), "txt");
  EXPECT_EQ(get_Dir_Part("d/f.txt"), "d/");
  EXPECT_EQ(get_File_Part("d/f.txt"), "f.txt");
  // "f0.txt" is expected when no such file exists.
  EXPECT_EQ(get_Free_File_Name("f.txt", 3u), "f0.txt");
  EXPECT_FALSE(is_File_Exist("absent.txt"));
  // Creates the nested directories on disk under the working directory.
  EXPECT_TRUE(make_Dir_Path("made/here"));
  EXPECT_FALSE(get_Date_Str().empty());
  std::ostringstream date;
  print_Date(date);
  EXPECT_FALSE(date.str().empty());
  EXPECT_TRUE(is_Dec_Str("12"));
  EXPECT_TRUE(is_Hex_Str("0x1f"));
  EXPECT_TRUE(is_Verilog_Bin_Str("4'b1010"));
  EXPECT_TRUE(is_Float_Str("1.5"));
  EXPECT_TRUE(is_Num_Str("0x1F"));
  EXPECT_EQ(get_Str_Format("4'b1010"), 2u);
  EXPECT_EQ(str_To_Int("0x10"), 16);
  EXPECT_EQ(str_To_Int("10", 0u), 10);
  EXPECT_EQ(str_To_Dec("12"), 12);
  EXPECT_EQ(str_To_Double("1.5"), 1.5);
}

// Processes, waits, callback processes and periodic procedures, through the
// forms a bench uses: member functions of its own class, const triggers.
TEST_F(PublicFormsTest, ProcessWaitAndMonitorForms) {
  // bench and clk outlive the lambda, which captures them by reference and runs inside
  // sim().start().
  FormsBench bench;
  KrvSig clk;
  bench.clock = &clk;
  KrvProc* edge_Monitor = nullptr;
  KrvProc* periodic = nullptr;
  krv_Test_Bench = [&](int, char**) {
    clk.Init("tb.clk");
    // The handle StartThread returns is kept in self, so waits() can call wait on its own process.
    bench.self = bench.StartThread(&bench, &FormsBench::waits, "waits");
    const KrvEvent fall("tb.clk", at_Negedge);
    edge_Monitor = bench.StartMonitor(fall, &bench, &FormsBench::on_Edge, "fall");
    KrvProc* rise = bench.StartMonitor(clk, at_Posedge, &bench, &FormsBench::on_Edge, "rise");
    // With a limit of 1 the rise monitor ends after one call, and its on_Finish member must add
    // "finished" to the trace.
    rise->set_Limit(1);
    // A member function of the bench's own class, as for the other forms.
    rise->set_On_Finish(&bench, &FormsBench::on_Finish);
    bench.StartMonitor(clk, krv_Equ, 1, &bench, &FormsBench::on_Value, "high")->set_Skip_Step(2);
    // A periodic procedure every 4 time units; the test later stops, resumes and kills it through
    // the handle.
    periodic = bench.StartProc(uint64_t{4}, &bench, &FormsBench::on_Period, "period");
  };
  sim().start();
  // User data is set after start, before any clock edge, so the fall monitor's first note already
  // reads 5.
  edge_Monitor->set_User_Data(5);
  // Callback-process forms: the documented arguments, a member function of the bench.
  periodic->set_Compare(krv_Equ, 1);
  periodic->reset_Iterations();
  static_assert(same<decltype(periodic->get_Iterations()), uint32_t>);
  static_assert(same<decltype(periodic->get_Value()), uint32_t>);
  static_assert(same<decltype(periodic->is_Active()), bool>);
  for (int i = 0; i < 4; ++i) sim().clock("tb.clk", 1, 2);
  sim().advance(10);
  periodic->stop();
  EXPECT_TRUE(periodic->is_Stopped());
  periodic->resume();
  periodic->kill();
  // Restarts the waits thread, and the advance of 1 that follows lets it run.
  bench.self->restart();
  sim().advance(1);
  // IsSupersetOf checks that these entries are present, not their order or any extra entries.
  EXPECT_THAT(bench.trace, testing::IsSupersetOf({"start@0", "edge@1", "value@2", "event@3", "monitor 5@2",
                                                  "value monitor@3", "current@7", "running@7"}));
  EXPECT_THAT(bench.trace, testing::Contains(testing::StartsWith("own handle")));
  EXPECT_THAT(bench.trace, testing::Contains(testing::StartsWith("finished")));

  const KrvEvent copy(KrvEvent("tb.clk", krv_GT, 3u));
  KrvEvent other;
  other = copy;
  EXPECT_TRUE(other == copy);
  EXPECT_FALSE(copy.is_Edge());
  EXPECT_EQ(copy.get_Value(), 3u);
  EXPECT_EQ(copy.get_Compare_Mode(), static_cast<uint32_t>(krv_GT));
  EXPECT_NE(copy.get_Cb(), nullptr);
  other.set_Edge(clk, at_Change);
  EXPECT_EQ(other.get_Edge(), static_cast<uint32_t>(at_Change));
  other.set_Value(clk, krv_LT, 2u);
  // Two events are equal when signal, mode and value match; a value event and an edge event on the
  // same signal are not.
  EXPECT_TRUE(KrvEvent(clk, krv_LT, 2u) == other);
  EXPECT_FALSE(KrvEvent(clk, at_Posedge) == other);
  // The same setters also take a signal name in place of a handle.
  other.set_Edge("tb.clk", at_Posedge);
  other.set_Value("tb.clk", krv_LT, 2u);
}

// The user event: constructors, sensitivity, name, trigger and the periodic check.
TEST_F(PublicFormsTest, UserEventForms) {
  FormsBench bench;
  FormsEvent event;
  FormsEvent named;
  krv_Test_Bench = [&](int, char**) {
    event.set_Sensitivity("tb.r8");
    event.set_Sensitivity(std::vector<std::string>{"tb.r8", "tb.r4"});
    // The event's value() is also checked every 3 time units.
    event.check_At_Every_Delay(3u);
    event.set_Name("ev");
    bench.StartMonitor(event, at_Posedge, &bench, &FormsBench::on_Value, "rise");
  };
  sim().start();
  const FormsEvent& view = event;
  EXPECT_EQ(view.get_Name(), "ev");
  event.level = 1;
  // level goes from 0 to 1, so the posedge monitor must run, and the advance of 4 also covers the
  // periodic check at 3.
  event.trigger();
  sim().advance(4);
  EXPECT_THAT(bench.trace, testing::Contains(testing::StartsWith("value monitor")));
  named.set_Name("other");
  EXPECT_EQ(named.get_Name(), "other");
}

// Bit vectors: construction, assignment, the three operand forms of every
// operator, the u32-on-the-left forms, and the other operations.
TEST_F(PublicFormsTest, BitVectorForms) {
  const KrvBitVec c(0x0Fu, 8);
  KrvBitVec v;
  // A default vector has 32 bits.
  EXPECT_EQ(v.GetSize(), 32u);
  KrvBitVec copied(c);
  v.Copy(c);
  v = c;
  v = 3u;
  v = "0x1F";
  v = std::string("0x2F");
  EXPECT_EQ(v.ToUint(), 0x2Fu);
  v.Resize(16);
  // Each call returns the vector, so the chain leaves all bits inverted from ones, that is zero.
  v.Clear().SetAllOnes().Invert();
  v.MaskTopWord();
  EXPECT_EQ(c.GetSize(), 8u);
  EXPECT_EQ(c.ToUint(), 0x0Fu);
  // Each binary operator with a vector, a u32 and (below) a signal on the right,
  // and with a u32 on the left; compares likewise.
  EXPECT_EQ((c | c).ToUint(), 0x0Fu);
  // With c = 15 in 8 bits: 15 ^ 1 = 14, 15 / 5 = 3, 15 % 4 = 3, 15 << 1 = 30 and 15 >> 2 = 3.
  EXPECT_EQ((c ^ 1u).ToUint(), 0x0Eu);
  EXPECT_EQ((c & 3u).ToUint(), 3u);
  EXPECT_EQ((c + c).ToUint(), 0x1Eu);
  EXPECT_EQ((c - 1u).ToUint(), 0x0Eu);
  EXPECT_EQ((c * 2u).ToUint(), 0x1Eu);
  EXPECT_EQ((c / 5u).ToUint(), 3u);
  EXPECT_EQ((c % 4u).ToUint(), 3u);
  EXPECT_EQ((c << 1u).ToUint(), 0x1Eu);
  EXPECT_EQ((c >> KrvBitVec(2, 32)).ToUint(), 3u);
  // The inversion stays within 8 bits: ~0x0F is 0xF0.
  EXPECT_EQ((~c).ToUint(), 0xF0u);
  // With the u32 on the left: 32 - 15 = 17.
  EXPECT_EQ((32u - c).ToUint(), 17u);
  EXPECT_EQ((1u << c).GetSize(), 32u);
  uint32_t n = 1;
  n += c;
  n <<= KrvBitVec(1, 8);
  // n = 1 + 15 = 16, then 16 << 1 = 32.
  EXPECT_EQ(n, 32u);
  EXPECT_TRUE(c == 0x0Fu && 0x0Fu == c && c != 0u && c > 1u && 1u < c && c >= c && c <= c && !(c < c));
  KrvBitVec w(1, 8);
  // Not asserted. The chain gives 0x0F, 0x10, 1, 3, 3, 3, 6, then 0 after >> 15, then 0x0F and
  // 0x0F.
  w |= c;
  w += 1u;
  w -= c;
  w *= 3u;
  w /= KrvBitVec(1, 8);
  w %= 7u;
  w <<= 1u;
  w >>= c;
  w ^= c;
  w &= 0xFFu;
  EXPECT_EQ(c.Concat(c).GetSize(), 16u);
  // 0x0F has four set bits, so the parity is 0.
  EXPECT_EQ(c.Parity(), 0u);
  // A random range of 0 to 0 can only draw 0.
  v.Randomize(0u, 0u);
  EXPECT_EQ(v.ToUint(), 0u);
  v.SetUint64(0x123456789Aull);
  EXPECT_EQ(c.GetUint64(), 0x0Full);
  EXPECT_EQ(c.GetUint(0), 0x0Fu);
  EXPECT_EQ(c.GetByte(0), 0x0Fu);
  v.SetByte(uint8_t{0xAB}, 0);
  v.Reverse(8);
  // Text and printing.
  EXPECT_STREQ(c.ToStr(2), "0f");
  EXPECT_STREQ(c.GetStr(0), "15");
  EXPECT_STREQ(c.GetStr(0, 3, 1), "1111");
  std::ostringstream out;
  c.PrintBin(out);
  c.PrintHex(out);
  out << c;
  EXPECT_EQ(out.str(), "000011110f15");
  KrvBitVec& converted = krv_Str_Converter.Convert("0x1FF");
  EXPECT_EQ(converted.ToUint(), 0x1FFu);
  EXPECT_STREQ(krv_Dec_Printer.ToStr(c), "15");
  std::ostringstream dec;
  krv_Dec_Printer.Print(dec, c);
  EXPECT_EQ(dec.str(), "15");
}

// A bit of a vector reads into any integer type and takes part in
// arithmetic and compares without ambiguity, const vector or not.
TEST_F(PublicFormsTest, BitProxyReadsIntoEveryIntegerType) {
  sim().start();  // proxies of their own, not the one slot used before the kernel exists
  KrvBitVec v(0x5u, 8);
  const KrvBitVec& cv = v;
  // v = 0x5 = 101 in binary: bits 0 and 2 are 1 and bit 1 is 0.
  uint64_t u64 = v[2];
  int64_t i64 = v[0];
  unsigned long long ull = cv[2];
  long long ll = cv[1];
  int i = v[0];
  uint32_t u32 = v[2];
  bool b = v[1];
  EXPECT_EQ(u64, 1u);
  EXPECT_EQ(i64, 1);
  EXPECT_EQ(ull, 1u);
  EXPECT_EQ(ll, 0);
  EXPECT_EQ(i, 1);
  EXPECT_EQ(u32, 1u);
  EXPECT_FALSE(b);
  if (v[1]) ADD_FAILURE() << "bit 1 is 0";
  EXPECT_TRUE(!v[1] && v[0] && (v[2] || v[1]));
  EXPECT_EQ(v[0] + 1, 2u);
  EXPECT_EQ(v[2] * 3u, 3u);
  EXPECT_EQ(v[0] + v[2], 2u);
  EXPECT_TRUE(v[0] == 1u && 1u == v[0] && v[1] != 1u && v[1] < 1u && 0u < v[0] && v[0] >= 1u);
  EXPECT_TRUE(v[0] == v[2]);
  // The writes turn 0x5 into 0x7, then 0xF, then 0x1F.
  v[1] = true;
  v[3] = v[0];
  v[4] = v(0, 1);
  EXPECT_EQ(v.ToUint(), 0x1Fu);
}

// Bit and range proxies, format proxies and their printing and compares.
TEST_F(PublicFormsTest, BitVectorProxyForms) {
  sim().start();
  // 0xA5 is 1010 0101, so bits 0 and 2 are set, bits 3..0 read 5 and bits 5..2 read 1001, which is
  // 9.
  KrvBitVec v(0xA5u, 8);
  const KrvBitVec& cv = v;
  const KrvBitVec i2(2, 32), i5(5, 32);
  EXPECT_TRUE(static_cast<bool>(cv[0]));
  EXPECT_TRUE(static_cast<bool>(cv[i2]));
  EXPECT_FALSE(static_cast<bool>(cv[1]));
  KrvBitVec low = cv(3, 0);
  EXPECT_EQ(low.ToUint(), 5u);
  EXPECT_EQ(KrvBitVec(cv(i5, i2)).ToUint(), 9u);
  // The range is named low to high. The printed "aa" shows that the final assignment leaves the
  // low nibble equal to the high one, 0xA, which is why the two ranges compare equal and v(7, 4)
  // reads 10.
  KrvBitVecRangeRef& r = v(0, 3);
  r = 0xFu;
  r = KrvBitVec(0x3u, 4);
  r = v[7];
  r = v(4, 7);
  // Clone returns a new copy that the caller deletes.
  KrvBitVecRangeRef* kept = r.Clone();
  kept->Reflect();
  EXPECT_EQ(kept->GetLow(), 4u);
  delete kept;
  std::ostringstream out;
  out << cv.Format(2) << " " << cv(7, 4) << " " << static_cast<const KrvBitVecExpr&>(cv[0]);
  EXPECT_EQ(out.str(), "aa 10 0");
  EXPECT_TRUE(cv(7, 4) == cv(3, 0));
  EXPECT_FALSE(cv(7, 4) != cv(3, 0));
  EXPECT_EQ(static_cast<uint32_t>(cv(7, 4)), 0xAu);
}

// Step iterator and collector; their queries on const objects.
TEST_F(PublicFormsTest, IteratorAndCollectorForms) {
  // Steps of 4 bits taken from the low end of 0xABCD: first 0xD, then 8 bits 0xBC, which leaves
  // the position at 12 with 4 bits remaining.
  KrvBitVecIter it(KrvBitVec(0xABCDu, 16), 4, false);
  it.init(KrvBitVec(0xABCDu, 16), 4, false);
  EXPECT_EQ(it.next().ToUint(), 0xDu);
  EXPECT_EQ(it.next(8).ToUint(), 0xBCu);
  const KrvBitVecIter& ci = it;
  EXPECT_FALSE(ci.is_Not_Started());
  EXPECT_EQ(ci.get_Position(), 12u);
  EXPECT_EQ(ci.get_Remain_Size(), 4u);
  EXPECT_TRUE(ci.is_Middle_Step() || ci.is_First_Step() || !ci.is_Last_Step());
  EXPECT_EQ(ci.get_Step_Value().ToUint(), 0xBCu);

  // Collects 16 bits in 8-bit steps, low step first: 0xCD and then 0xAB make 0xABCD.
  KrvBitVecCollect col(16, 8, false);
  col.init(16, 8, false);
  col.set_Next(KrvBitVec(0xCDu, 8));
  KrvBitVec& all = col.set_Next(0xABu, 8);
  EXPECT_EQ(all.ToUint(), 0xABCDu);
  const KrvBitVecCollect& cc = col;
  EXPECT_EQ(cc.get_Remain_Size(), 0u);
  EXPECT_TRUE(cc.is_Last_Step() && !cc.is_Not_Started() && !cc.is_Middle_Step() && !cc.is_First_Step());
  EXPECT_EQ(cc.get_Step_Value().ToUint(), 0xABu);
  EXPECT_EQ(cc.get_Result().ToUint(), 0xABCDu);
}

// The fast list of any element type.
TEST_F(PublicFormsTest, FastListForms) {
  KrvFastList<std::string> list;
  const std::string kept = "b";
  list.pushBack("a");
  list.pushBack(kept);
  list.pushBack("c");
  const KrvFastList<std::string>& view = list;
  EXPECT_EQ(view.getSize(), 3);
  EXPECT_EQ(view[1], "b");
  // After taking "a" from the front and "c" from the back, only "b" remains, and the copy in other
  // keeps it.
  EXPECT_EQ(list.popFront(), "a");
  EXPECT_EQ(list.popBack(), "c");
  KrvFastList<std::string> other;
  other = list;
  EXPECT_EQ(other[0], "b");
  other.resize(4, true);
  EXPECT_EQ(other.getSize(), 4);
  EXPECT_EQ(other.clear().getSize(), 0);
  other.init();
}

// Bit-vector array and HDL memory, and the copies between them.
TEST_F(PublicFormsTest, ArrayAndMemoryForms) {
  sim().start();
  // Four 8-bit words; GetCount is still 4 after Resize(8). A random range of 1 to 1 makes every
  // word 1.
  KrvBitVecArr arr(4, 8, 0, 0);
  KrvBitVecArr later;
  later.Init(2, 4, 0, 0);
  arr.Resize(8);
  arr.SetAllOnes();
  arr.Clear();
  arr.SetRandRange(1, 1);
  arr.Randomize();
  const KrvBitVecArr& ca = arr;
  EXPECT_EQ(ca.GetCount(), 4u);
  EXPECT_EQ(ca[0].ToUint(), 1u);
  EXPECT_EQ(ca.at(1).ToUint(), 1u);
  EXPECT_EQ(ca[KrvBitVec(2, 32)].ToUint(), 1u);
  arr[KrvBitVec(3, 32)] = 0x80u;
  arr.at(2) = 0x40u;
  EXPECT_STREQ(ca.GetStr(3, 2), "80");
  EXPECT_STREQ(ca.GetStr(3, 7, 4, 1), "1000");
  EXPECT_EQ(arr.Concat(0, 1).GetSize(), 16u);
  // Bit 0 of the words 1, 1, 0x40 and 0x80 is 1, 1, 0, 0, which gives column 0011, that is 3.
  EXPECT_EQ(arr.GetBitColumn(0).ToUint(), 3u);
  std::ostringstream listed;
  listed << ca;
  EXPECT_EQ(listed.str(), "1\n1\n64\n128\n");

  // Binds the 4-by-8 memory of the fixture, and the assignment copies the array's words into it.
  KrvHdlMem mem("tb.mem");
  mem = ca;
  const KrvHdlMem& cm = mem;
  EXPECT_EQ(cm.GetName(), "tb.mem");
  EXPECT_EQ(cm.GetHiAddr(), 3u);
  EXPECT_EQ(cm.GetLoAddr(), 0u);
  EXPECT_EQ(cm.GetMsb(), 7u);
  EXPECT_EQ(cm.GetLsb(), 0u);
  EXPECT_EQ(mem.Read(3).ToUint(), 0x80u);
  EXPECT_STREQ(mem.GetStr(2, 2), "40");
  EXPECT_STREQ(mem.GetStr(2, 7, 4, 2), "4");
  mem[0] = 0x11u;
  mem[KrvBitVec(1, 32)] = KrvBitVec(0x22u, 8);
  KrvSig r8("tb.r8");
  r8 = 0x33u;
  // Word 2 goes from 0x40 to 0x41 and then 0xF1 (241); word 3 from 0x80 to 0x81 and then 0x85
  // (133), as the listing below expects.
  mem[2][0] = 1u;
  mem[2](7, 4) = 0xFu;
  mem[3][KrvBitVec(0, 32)] = 1u;
  mem[3](KrvBitVec(3, 32), KrvBitVec(0, 32)).set_Mode(2) = 0x5u;
  KrvHdlMemRef& ref = mem[0];
  EXPECT_EQ(ref.Read().ToUint(), 0x11u);
  std::ostringstream words;
  words << mem[1] << ";" << cm;
  EXPECT_EQ(words.str(), "34;17\n34\n241\n133\n");
  KrvBitVecArr back(4, 8);
  back = cm;
  EXPECT_EQ(back[3].ToUint(), 0x85u);
  mem[0] = r8;
}

// Signal handles: naming, reads, writes, proxies and the operator family.
TEST_F(PublicFormsTest, SignalForms) {
  sim().start();
  sim().setValue("tb.r8", uint64_t{0xA5});
  // Name prefix plus index: "tb.r" with 8 binds tb.r8, as GetName confirms.
  KrvSig named("tb.r", 8, "");
  KrvSig plain("tb.r4", -1, "");
  KrvSig empty;
  empty.Init("tb.r4");
  const KrvSig& s = named;
  EXPECT_TRUE(s.IsInit());
  EXPECT_EQ(s.GetName(), "tb.r8");
  EXPECT_TRUE(KrvSig::IsExist("tb.r8"));
  EXPECT_NE(named.GetCb(), nullptr);
  EXPECT_EQ(s.GetValue(2).ToUint(), 0xA5u);
  EXPECT_EQ(s.GetUint(), 0xA5u);
  EXPECT_EQ(s.ToUint64(), 0xA5u);
  EXPECT_EQ(s.GetSize(), 8u);
  EXPECT_STREQ(s.GetStr(2), "a5");
  EXPECT_STREQ(s.GetStr(0, 3, 2), "5");
  // 0xA5 as logic bits, and bits 3..0 as "0101".
  EXPECT_STREQ(s.GetLogicStr(), "10100101");
  EXPECT_STREQ(s.GetLogicStr(0, 3), "0101");
  EXPECT_EQ(s.ToString(2), "a5");
  EXPECT_EQ(s.ToString(4u, 7u, 1), "1010");
  std::ostringstream out;
  out << s;
  EXPECT_EQ(out.str(), "165");

  // The operator family with each operand form, and the u32 on the left.
  const KrvBitVec one(1, 8);
  EXPECT_EQ((s | one).ToUint(), 0xA5u);
  EXPECT_EQ((s & 0xFu).ToUint(), 5u);
  EXPECT_EQ((s ^ s).ToUint(), 0u);
  EXPECT_EQ((s + 1u).ToUint(), 0xA6u);
  EXPECT_EQ((s - one).ToUint(), 0xA4u);
  // The product 330 = 0x14A is kept wider than the signal's 8 bits, while the shift by one further
  // down keeps only 8 bits: 0x14A becomes 0x4A.
  EXPECT_EQ((s * 2u).ToUint(), 0x14Au);
  EXPECT_EQ((s / 5u).ToUint(), 33u);
  EXPECT_EQ((s % 2u).ToUint(), 1u);
  EXPECT_EQ((s >> 4u).ToUint(), 0xAu);
  EXPECT_EQ((s << one).ToUint(), 0x4Au);
  EXPECT_EQ((~s).ToUint(), 0x5Au);
  // 256 - 165 = 91, which is 0x5B.
  EXPECT_EQ((0x100u - s).ToUint(), 0x5Bu);
  EXPECT_EQ((one + s).ToUint(), 0xA6u);
  EXPECT_TRUE(s == 0xA5u && s != one && s > one && s >= s && one < s && s <= 0xA5u);
  EXPECT_TRUE(0xA5u == s && 1u != s && 0xFFu > s && 0xA5u >= s && 1u < s && 1u <= s);
  uint32_t n = 1;
  n += s;
  n ^= s;
  // n = 1 + 165 = 0xA6, then 0xA6 ^ 0xA5.
  EXPECT_EQ(n, 0xA6u ^ 0xA5u);

  // Writes.
  named = KrvBitVec(1, 8);
  named = 2u;
  named = "0x3";
  named = std::string("4");
  named = plain;
  // Assign returns the handle itself, so calls can be chained.
  EXPECT_EQ(&named.Assign(5u), &named);
  named.Assign(KrvBitVec(6, 8)).Assign(plain);
  named |= one;
  named &= 0xFFu;
  named ^= plain;
  named += one;
  named -= 1u;
  named *= plain;
  named /= one;
  named %= 0xFFu;
  named >>= 0u;
  named <<= one;
  named.Force();
  named.Release();

  // Proxies on the handle.
  KrvBitVec value_Of_Bit = named[KrvBitVec(0, 32)];
  // A bit indexed by a vector, read into a KrvBitVec, gives a 32-bit vector.
  EXPECT_EQ(value_Of_Bit.GetSize(), 32u);
  bool bit = named[0];
  uint64_t bit64 = named[0];
  EXPECT_EQ(bit64, bit ? 1u : 0u);
  named[1] = true;
  named[2] = named[1];
  named[3] = named(1, 0);
  named(7, 4) = 0xCu;
  named(KrvBitVec(3, 32), KrvBitVec(0, 32)) = KrvBitVec(0xFu, 4);
  named(3, 0) = named(7, 4);
  named(3, 0) = plain.Value(2);
  named.Value(1) = 0u;
  named.Value(2) = KrvBitVec(0x5Au, 8);
  named.Value(2) = named(7, 0);
  std::ostringstream proxies;
  proxies << named[0] << " " << named.Format(2) << " " << named.Value(2) << " "
          << static_cast<const KrvSigExpr&>(named(3, 0));
  // Earlier writes decide the values, so only the shape of each printed proxy is checked.
  EXPECT_THAT(proxies.str(), testing::MatchesRegex("[01] [0-9a-f]+ [0-9]+ [0-9]+"));
  EXPECT_TRUE(named(3, 0) == named(3, 0) && !(named(3, 0) != named(3, 0)));
  KrvBitVec bits(0x5u, 4);
  // A signal range against a bit-vector range must give the same answer in either order.
  EXPECT_EQ(named(3, 0) == bits(3, 0), static_cast<const KrvBitVecExpr&>(bits(3, 0)) == named(3, 0));
  EXPECT_TRUE(named(3, 0) <= 0xFu && 0xFu >= named(3, 0) && named(3, 0) < 0x10u && 0x10u > named(3, 0));
  KrvSigExpr* kept = named(3, 0).Clone();
  EXPECT_EQ(kept->GetKind(), static_cast<uint32_t>(KrvSigExpr::kind_Range));
  delete kept;
  KrvSig copy(named);
  EXPECT_EQ(copy.GetName(), "tb.r8");
  KrvBitVec w(0xF0u, 8);
  w |= s;
  w &= s;
  w ^= s;
  w += s;
  w -= s;
  w *= s;
  w /= s;
  w %= s;
  w <<= s;
  w >>= s;
  EXPECT_TRUE(w == s || w != s);
  EXPECT_TRUE((w < s) != (w >= s) && (w > s) != (w <= s));
  KrvBitVec from_Signal(s);
  KrvBitVec assigned;
  assigned = s;
  EXPECT_EQ(from_Signal.GetSize(), 8u);
  // A vector built from the signal takes its 8 bits, while assigning into a default vector keeps
  // that vector's 32.
  EXPECT_EQ(assigned.GetSize(), 32u);
}

// Signal arrays: both name forms and the range form; reads on a const array.
TEST_F(PublicFormsTest, SignalArrayForms) {
  sim().start();
  sim().setValue("tb.r8", uint64_t{0xA5});
  sim().setValue("tb.r4", uint64_t{0x3});
  // Prefix "tb.r" with the range 8 to 8 gives a single signal, tb.r8.
  KrvSigArr by_Range("tb.r", 8, 8, "");
  KrvSigArr by_Text("r8,r4", "tb");
  KrvSigArr by_List(std::vector<std::string>{"r8", "r4"}, "tb");
  KrvSigArr later;
  later.Init(std::vector<std::string>{"r4"}, "tb");
  EXPECT_EQ(by_Range.getSize(), 1);
  const KrvSigArr& arr = by_Text;
  EXPECT_EQ(arr.getSize(), 2);
  EXPECT_EQ(by_List[1].GetUint(), 3u);
  EXPECT_EQ(arr[1].GetUint(), 3u);
  EXPECT_STREQ(arr.GetStr(0, 2), "a5");
  EXPECT_STREQ(arr.GetStr(0, 0, 3, 1), "0101");
  // r4 holds 3, printed as "0011"; bits 4..7 of r8's 0xA5 read "1010".
  EXPECT_STREQ(arr.GetLogicStr(1), "0011");
  EXPECT_STREQ(arr.GetLogicStr(0, 4, 7), "1010");
  EXPECT_EQ(later[0].GetSize(), 4u);
}
