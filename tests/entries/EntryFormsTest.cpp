// Every public form of the entry lookups, report printers, time values and
// clocks, taken at its exact signature: a missing overload or a wrong
// argument type fails this file's build. Each form is then called once on
// an entry file that holds its key.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "EntryTestSupport.h"
#include "KrvBitVec.h"
#include "KrvCoreGlobals.h"
#include "KrvCoverCrossAuto.h"
#include "KrvEntry.h"
#include "KrvEntryMsg.h"
#include "KrvEvent.h"
#include "KrvGen.h"
#include "KrvGenConst.h"
#include "KrvSig.h"
#include "KrvTimeAndClock.h"
#include "krv_Clk.h"

namespace {

using Name = const std::string&;

// Function-pointer type for the value form of a lookup: it takes the key and an index and returns
// the found value itself.
template <class T>
using Value_Form = T (*)(Name, uint32_t);
// Function-pointer type for the out form: the found value is written into the first argument, and
// the result tells whether the key was found.
template <class T>
using Out_Form = bool (*)(T&, Name, uint32_t);

// Each initialisation below picks one overload by the exact pointer type, so a renamed parameter
// type or a dropped overload stops this file from compiling rather than failing at run time.
Value_Form<KrvGen*> gen_Value = GetGenerator;
Out_Form<KrvGen*> gen_Out = GetGenerator;
Value_Form<KrvCoverCrossAuto*> cover_Value = GetCoverage;
// The overload that takes the key as a C string, next to the std::string form above.
KrvCoverCrossAuto* (*cover_Value_Text)(const char*, uint32_t) = GetCoverage;
Out_Form<KrvCoverCrossAuto*> cover_Out = GetCoverage;
// This form fills a caller-owned object rather than handing back the registry's pointer.
Out_Form<KrvCoverCrossAuto> cover_Copy = GetCoverage;
Value_Form<int> int_Value = GetInt;
Out_Form<int> int_Out = GetInt;
Value_Form<bool> bool_Value = GetBool;
Out_Form<bool> bool_Out = GetBool;
Value_Form<KrvBitVec*> vec_Value = GetBitVec;
Out_Form<KrvBitVec> vec_Out = GetBitVec;
// The string value form returns a reference, so the pointer type must carry const std::string& as
// its result.
Value_Form<const std::string&> str_Value = GetStr;
Out_Form<std::string> str_Out = GetStr;
Value_Form<KrvSig*> sig_Value = GetSig;
Out_Form<KrvSig*> sig_Out = GetSig;
Out_Form<KrvSig> sig_Init = GetSig;
Value_Form<KrvEvent> event_Value = GetEvent;
Out_Form<KrvEvent> event_Out = GetEvent;
Value_Form<krv_Clk> clk_Value = GetClk;
Out_Form<krv_Clk> clk_Out = GetClk;
Value_Form<krv_Jittery_Clk> jittery_Value = GetJittery_Clk;
Out_Form<krv_Jittery_Clk> jittery_Out = GetJittery_Clk;
Value_Form<double> double_Value = GetDouble;
Out_Form<double> double_Out = GetDouble;
Value_Form<std::vector<std::string>*> str_List_Value = GetStrList;
Out_Form<std::vector<std::string>> str_List_Out = GetStrList;
Value_Form<std::vector<int>*> int_List_Value = GetIntList;
Out_Form<std::vector<int>> int_List_Out = GetIntList;
// The reader, existence check, printers and time converters are pinned the same way, each at its
// full argument list.
bool (*read_Entries)(Name) = Read_Ext_File;
bool (*exists)(Name, ext_Entry_Kind, uint32_t) = Is_Entry_Exist;
void (*debug_Msg)(Name, int) = krv_Debug_Msg;
void (*error_Msg)(Name) = krv_Error_Msg;
uint64_t (*freq_Period)(uint32_t, double, uint32_t) = freq_To_Period;
int64_t (*convert)(uint32_t, int64_t, uint32_t) = convert_Time_Unit;

class EntryFormsTest : public EntryTest {};

TEST_F(EntryFormsTest, EveryLookupFormFindsItsEntry) {
  // EXT_ENUM_LIST names become numbers by their position in the list, which lets later lines use
  // at_Posedge and T_NS as words; each later line can only name entries declared above it.
  write_File("forms.txt",
             "START:\n"
             "EXT_ENUM_LIST: \"at_Posedge,at_Negedge,at_Change,at_Value,at_Not_Value\"\n"
             "EXT_ENUM_LIST: \"V_KH,V_MH,V_GH\"\n"
             "EXT_ENUM_LIST: \"T_MS,T_US,T_NS,T_PS,T_FS\"\n"
             "GC: G 8 5\n"
             "NUMBER: N 42\n"
             "BOOL: B true\n"
             "DOUBLE: D 2.5\n"
             "BIT_VEC: V 8 0x12\n"
             "STR: S text\n"
             "STR: TOP tb.\n"
             "SIG: CLK TOP clk\n"
             "SIG: A TOP a\n"
             "STR_LIST: SL \"x,y\"\n"
             "INT_LIST: IL \"1,2\"\n"
             "KRV_EVENT: EV CLK at_Posedge\n"
             "KRV_COVERAGE: COV A EV\n"
             "TIME_OR_FREQ: T T_NS 10\n"
             "MAKE_CLK: C CLK T T_NS 0\n");
  ASSERT_TRUE(read_Entries("forms.txt"));
  // All-ones index passed to every form below; the two-argument Is_Entry_Exist on the next lines
  // finds N just as this call does.
  const uint32_t no = 0xFFFFFFFFu;
  EXPECT_TRUE(exists("N", ext_Kind_Number, no));
  EXPECT_TRUE(Is_Entry_Exist("N", ext_Kind_Number));

  KrvGen* g = nullptr;
  EXPECT_TRUE(gen_Out(g, "G", no));
  EXPECT_EQ(gen_Value("G", no), g);
  // "GC: G 8 5" is a constant generator, so every draw is 5.
  EXPECT_EQ(g->gen(), 5u);

  KrvCoverCrossAuto* cover = nullptr;
  EXPECT_TRUE(cover_Out(cover, "COV", no));
  EXPECT_EQ(cover_Value("COV", no), cover);
  EXPECT_EQ(cover_Value_Text("COV", no), cover);
  KrvCoverCrossAuto copy;
  // The copy form fills a local KrvCoverCrossAuto rather than returning the registry's pointer.
  EXPECT_TRUE(cover_Copy(copy, "COV", no));

  int n = 0;
  EXPECT_TRUE(int_Out(n, "N", no));
  EXPECT_EQ(int_Value("N", no), n);
  bool b = false;
  EXPECT_TRUE(bool_Out(b, "B", no));
  EXPECT_EQ(bool_Value("B", no), b);
  double d = 0;
  EXPECT_TRUE(double_Out(d, "D", no));
  EXPECT_EQ(double_Value("D", no), 2.5);
  KrvBitVec v;
  EXPECT_TRUE(vec_Out(v, "V", no));
  // The value form returns a pointer and the out form fills an object, so the two are compared
  // through their unsigned value.
  EXPECT_EQ(vec_Value("V", no)->ToUint(), v.ToUint());
  std::string s;
  EXPECT_TRUE(str_Out(s, "S", no));
  EXPECT_EQ(str_Value("S", no), s);

  KrvSig* sig = nullptr;
  EXPECT_TRUE(sig_Out(sig, "A", no));
  EXPECT_EQ(sig_Value("A", no), sig);
  KrvSig handle;
  // The init form fills a separate KrvSig handle that must name the same signal as the registry's
  // pointer.
  EXPECT_TRUE(sig_Init(handle, "A", no));
  EXPECT_EQ(handle.GetName(), sig->GetName());

  KrvEvent event;
  EXPECT_TRUE(event_Out(event, "EV", no));
  // Called only to prove the form can be called; its result is not checked.
  event_Value("EV", no);
  krv_Clk clk;
  EXPECT_TRUE(clk_Out(clk, "C", no));
  // The value and out forms must build clocks with the same half period from the MAKE_CLK line.
  EXPECT_EQ(clk_Value("C", no).get_Half_Period(), clk.get_Half_Period());
  krv_Jittery_Clk jittery;
  EXPECT_FALSE(jittery_Out(jittery, "C", no));  // a plain clock is not a jittery one

  std::vector<std::string> sl;
  EXPECT_TRUE(str_List_Out(sl, "SL", no));
  EXPECT_EQ(*str_List_Value("SL", no), sl);
  std::vector<int> il;
  EXPECT_TRUE(int_List_Out(il, "IL", no));
  EXPECT_EQ(*int_List_Value("IL", no), il);
  // No lookup above has stopped the run, so the stop seen below comes only from the jittery
  // lookup.
  EXPECT_FALSE(krv_Core().stop_Requested);
  jittery_Value("C", no);  // missing: reported and stopped
  EXPECT_TRUE(krv_Core().stop_Requested);
}

TEST_F(EntryFormsTest, PrintersTimeValuesAndClocks) {
  // Level -1 is printed even though the file sets no debug threshold, and time reads 0 because the
  // simulation has not advanced.
  debug_Msg("probe", -1);
  EXPECT_NE(log().find("*** KRV DEBUG: probe on Time: 0"), std::string::npos);
  error_Msg("probe");
  EXPECT_TRUE(krv_Core().stop_Requested);

  // 100 MHz has a period of 1 / 100e6 s = 10 ns.
  EXPECT_EQ(freq_Period(krv_Unit_MHz, 100.0, krv_Unit_Ns), 10u);
  // 2 us is 2 × 1000 = 2000 ns.
  EXPECT_EQ(convert(krv_Unit_Us, 2, krv_Unit_Ns), 2000);
  KrvTimeAndClock t;
  t.set_Time(krv_Unit_Ns, 10);
  const KrvTimeAndClock& ct = t;
  // 10 ns read in picoseconds is 10 × 1000 = 10000.
  EXPECT_EQ(ct.translate(krv_Unit_Ps), 10000u);
  // Setting a frequency replaces the stored time, and the const reference sees the new 10 ns
  // period.
  t.set_Freq(krv_Unit_MHz, 100.0);
  EXPECT_EQ(ct.translate(krv_Unit_Ns), 10u);

  krv_Clk clk;
  clk.start("tb.clk", ct, krv_Unit_Ns, 0);
  const krv_Clk& c = clk;
  // A 10 ns period gives a half period of 5 ns.
  EXPECT_EQ(c.get_Half_Period(), 5u);
  krv_Jittery_Clk jittery;
  // Constant 8-bit generator of zero; the jittery clock must keep exactly this pointer.
  KrvGenConst zero(8, 0);
  jittery.start("tb.b", ct, &zero, krv_Unit_Ns, 1);
  EXPECT_EQ(static_cast<const krv_Jittery_Clk&>(jittery).get_Generator(), &zero);
}

}  // namespace
