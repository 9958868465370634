// The entry registries: key rules, every getter family in both forms, and
// the debug and error printers.
#include <gmock/gmock.h>

#include <functional>

#include "EntryTestSupport.h"
#include "KrvBitVec.h"
#include "KrvCoreGlobals.h"
#include "KrvEntryMsg.h"
#include "KrvSig.h"

using testing::HasSubstr;
using testing::Not;

namespace {

// Line printed when an out form misses; word differs by family, for example "GetDouble" for
// doubles.
std::string miss_Line(const std::string& word, const std::string& name) {
  return "***ERROR: Get " + word + ": Value " + name + " Was not found, on time0\n";
}

// "X.2" answers index 2; index 7 has no key, and only the value form then falls back to plain X.
TEST_F(EntryTest, IndexedKeysFallBackOnlyInTheValueForm) {
  ASSERT_TRUE(read("START:\nNUMBER: X 1\nNUMBER: X.2 5\n"));
  EXPECT_EQ(GetInt("X", 2), 5);
  EXPECT_EQ(GetInt("X", 7), 1);
  EXPECT_EQ(GetInt("X"), 1);
  int out = -1;
  EXPECT_TRUE(GetInt(out, "X", 2));
  EXPECT_EQ(out, 5);
  set_Mark();
  EXPECT_FALSE(GetInt(out, "X", 7));
  EXPECT_EQ(out, 5);
  EXPECT_EQ(log_Since_Mark(), miss_Line("Int", "X"));
  // Is_Entry_Exist checks the exact indexed key and never falls back.
  EXPECT_TRUE(Is_Entry_Exist("X", ext_Kind_Number, 2));
  EXPECT_FALSE(Is_Entry_Exist("X", ext_Kind_Number, 7));
  EXPECT_FALSE(krv_Core().stop_Requested);
}

TEST_F(EntryTest, LaterLinesReplaceSilently) {
  set_Mark();
  // The second NUMBER line replaces the first with no error; STOP: ends the entries.
  ASSERT_TRUE(read("START:\nNUMBER: X 1\nNUMBER: X 2\nSTOP:\n"));
  EXPECT_EQ(GetInt("X"), 2);
  // EXT_ENUM_LIST gives X the value 1, its position in "A,X", replacing the NUMBER entry in
  // silence.
  ASSERT_TRUE(read("START:\nEXT_ENUM_LIST: \"A,X\"\nSTOP:\n", "enum.txt"));
  EXPECT_EQ(GetInt("X"), 1);
  EXPECT_THAT(log_Since_Mark(), Not(HasSubstr("Error")));
}

TEST_F(EntryTest, UnknownKindIsFalse) {
  ASSERT_TRUE(read("START:\nNUMBER: X 1\n"));
  EXPECT_TRUE(Is_Entry_Exist("X", ext_Kind_Number));
  // Kind values outside the known kinds, including all ones, report false rather than failing.
  EXPECT_FALSE(Is_Entry_Exist("X", static_cast<ext_Entry_Kind>(11)));
  EXPECT_FALSE(Is_Entry_Exist("X", static_cast<ext_Entry_Kind>(0xFFFFFFFF)));
}

// One getter family with checks for both forms on a present key K and a missing key M.
struct GetterCase {
  const char* family;
  std::string usage;                    // the help in the missing-key block
  std::string word;                     // of the miss line
  std::function<bool()> value_Present;  // the value form on the present key K
  std::function<bool()> value_Missing;  // on the missing key M: the default
  std::function<bool()> out_Present;
  std::function<bool()> out_Missing;  // false, out unchanged
};

TEST_F(EntryTest, EachGetterFamilyInBothForms) {
  const std::string q = "\"";
  // BIT_VEC K 8 0x1FF keeps only the low 8 bits, 0xFF. STR_LIST "a,,b" drops the empty element.
  // INT_LIST reads 0x10 as 16 and ALIAS through two STR entries as 7. The Sig out-missing check
  // uses a non-null sentinel pointer to show that the pointer is left untouched. Str has no help
  // text because its missing value form is silent.
  const GetterCase cases[] = {
      {"Int", "NUMBER:  entry_Name value\nvalue could be in format hex or dec\n", "Int",
       [] { return GetInt("K") == 42; }, [] { return GetInt("M") == 0; },
       [] {
         int v = 0;
         return GetInt(v, "K") && v == 42;
       },
       [] {
         int v = 9;
         return !GetInt(v, "M") && v == 9;
       }},
      {"Bool", "BOOL:  entry_Name true|false\n", "Bool", [] { return GetBool("K"); }, [] { return !GetBool("M"); },
       [] {
         bool v = false;
         return GetBool(v, "K") && v;
       },
       [] {
         bool v = true;
         return !GetBool(v, "M") && v;
       }},
      {"Double", "DOUBLE:  entry_Name DoubleVal\n", "GetDouble", [] { return GetDouble("K") == 2.5; },
       [] { return GetDouble("M") == 0.0; },
       [] {
         double v = 0;
         return GetDouble(v, "K") && v == 2.5;
       },
       [] {
         double v = 9;
         return !GetDouble(v, "M") && v == 9;
       }},
      {"BitVec", "BIT_VEC:  entry_Name vec_Size numeral_Hex_Bin_Any_Size\n", "BitVec",
       [] {
         KrvBitVec* v = GetBitVec("K");
         return v && v->GetSize() == 8 && v->GetUint(0) == 0xFF;
       },
       [] { return GetBitVec("M") == nullptr; },
       [] {
         KrvBitVec v(1, 4);
         return GetBitVec(v, "K") && v.GetSize() == 8 && v.GetUint(0) == 0xFF;
       },
       [] {
         KrvBitVec v(3, 4);
         return !GetBitVec(v, "M") && v.GetSize() == 4 && v.GetUint(0) == 3;
       }},
      {"Sig", "SIG:   entry_Name sig_Path sig_Name\nsig_Name could be define path could be define or empty\n",
       "Sig",
       [] {
         KrvSig* s = GetSig("K");
         return s && s->GetName() == "tb.clk";
       },
       [] { return GetSig("M") == nullptr; },
       [] {
         KrvSig* p = nullptr;
         KrvSig s;
         return GetSig(p, "K") && p == GetSig("K") && GetSig(s, "K") && s.GetName() == "tb.clk";
       },
       [] {
         KrvSig* p = reinterpret_cast<KrvSig*>(0x8);
         KrvSig s;
         return !GetSig(p, "M") && p == reinterpret_cast<KrvSig*>(0x8) && !GetSig(s, "M") && !s.IsInit();
       }},
      {"StrList", "STR_LIST:  entry_Name string_List\nlist of string separeted by ',' surround by '" + q + "'\n",
       "GetStrList",
       [] {
         auto* v = GetStrList("K");
         return v && *v == std::vector<std::string>{"a", "b"};
       },
       [] { return GetStrList("M") == nullptr; },
       [] {
         std::vector<std::string> v;
         return GetStrList(v, "K") && v == std::vector<std::string>{"a", "b"};
       },
       [] {
         std::vector<std::string> v{"z"};
         return !GetStrList(v, "M") && v == std::vector<std::string>{"z"};
       }},
      {"IntList", "INT_LIST:  entry_Name int_List\nlist of int separeted by ',' seround by '" + q + "'\n",
       "GetIntList",
       [] {
         auto* v = GetIntList("K");
         return v && *v == std::vector<int>{1, 16, 7};
       },
       [] { return GetIntList("M") == nullptr; },
       [] {
         std::vector<int> v;
         return GetIntList(v, "K") && v == std::vector<int>{1, 16, 7};
       },
       [] {
         std::vector<int> v{5};
         return !GetIntList(v, "M") && v == std::vector<int>{5};
       }},
      {"Str", "", "Str", [] { return GetStr("K") == "text"; }, [] { return GetStr("M").empty(); },
       [] {
         std::string v;
         return GetStr(v, "K") && v == "text";
       },
       [] {
         std::string v = "keep";
         return !GetStr(v, "M") && v == "keep";
       }},
  };
  const std::map<std::string, std::string> lines = {
      {"Int", "NUMBER: K 42"},
      {"Bool", "BOOL: K true"},
      {"Double", "DOUBLE: K 2.5"},
      {"BitVec", "BIT_VEC: K 8 0x1FF"},
      {"Sig", "STR: TOP tb.\nSIG: K TOP clk"},
      {"StrList", "STR_LIST: K \"a,,b\""},
      {"IntList", "STR: SEVEN 7\nSTR: ALIAS SEVEN\nINT_LIST: K \"1,0x10,ALIAS\""},
      {"Str", "STR: K text"},
  };
  // Fresh registries, log and stop flag for each family.
  for (const GetterCase& c : cases) {
    SCOPED_TRACE(c.family);
    TearDown();
    SetUp();
    ASSERT_TRUE(read("START:\n" + lines.at(c.family) + "\n"));
    EXPECT_TRUE(c.value_Present());
    EXPECT_TRUE(c.out_Present());
    set_Mark();
    EXPECT_TRUE(c.out_Missing());
    EXPECT_EQ(log_Since_Mark(),
              c.word == "Sig" ? miss_Line("Sig", "M") + miss_Line("Sig", "M") : miss_Line(c.word, "M"));
    EXPECT_FALSE(krv_Core().stop_Requested);
    set_Mark();
    EXPECT_TRUE(c.value_Missing());
    // A missing Str returns empty text without a report or a stop; every other family prints the
    // block and stops.
    if (c.word == "Str") {
      EXPECT_EQ(log_Since_Mark(), "");  // silent: empty text
      EXPECT_FALSE(krv_Core().stop_Requested);
    } else {
      EXPECT_EQ(log_Since_Mark(), entry_Block("Error ***: entry M does not exist at ", c.usage));
      EXPECT_TRUE(krv_Core().stop_Requested);
    }
  }
}

TEST_F(EntryTest, GetStrValueFormKeepsEachEntrysText) {
  ASSERT_TRUE(read("START:\nSTR: A first\nSTR: B second\n"));
  EXPECT_EQ(GetStr("M"), "");
  // Each returned reference stays tied to its own entry's text and is not overwritten by a later
  // call.
  const std::string& first = GetStr("A");
  const std::string& second = GetStr("B");
  EXPECT_EQ(first, "first");  // the later call leaves it alone
  EXPECT_EQ(second, "second");
  EXPECT_EQ(GetStr("M"), "");  // never an earlier call's text
  EXPECT_EQ(first, "first");
}

TEST_F(EntryTest, IntListElementThatIsNoNumberIsReportedAndStoredAsZero) {
  // LOOP_A and LOOP_B name each other, so that element resolves to no number, just like "abc";
  // both are stored as 0.
  EXPECT_FALSE(read("START:\nSTR: LOOP_A LOOP_B\nSTR: LOOP_B LOOP_A\nINT_LIST: L \"3,abc,LOOP_A,4\"\n"));
  ASSERT_NE(GetIntList("L"), nullptr);
  EXPECT_EQ(*GetIntList("L"), (std::vector<int>{3, 0, 0, 4}));
  std::string usage = "INT_LIST:  entry_Name int_List\nlist of int separeted by ',' seround by '\"'\n";
  std::string text = log();
  EXPECT_THAT(text, HasSubstr(entry_Block("element no 1 is not number. at ext_List_Of_Int", usage)));
  EXPECT_THAT(text, HasSubstr(entry_Block("element no 2 is not number. at ext_List_Of_Int", usage)));
}

TEST_F(EntryTest, BitVecIsResizedAfterItsText) {
  ASSERT_TRUE(read("START:\nBIT_VEC: A 16 0x1F\nBIT_VEC: B 8 0x1FF\n"));
  EXPECT_EQ(GetBitVec("A")->GetSize(), 16u);
  EXPECT_EQ(GetBitVec("A")->GetUint(0), 0x1Fu);
  // Text wider than the size is cut to the size: 0x1FF in 8 bits is 0xFF.
  EXPECT_EQ(GetBitVec("B")->GetUint(0), 0xFFu);
  // Sizes 0 and −1 are refused, so C and D are not stored.
  EXPECT_FALSE(read("START:\nBIT_VEC: C 0 1\nBIT_VEC: D -1 1\n", "bad.txt"));
  EXPECT_FALSE(Is_Entry_Exist("C", ext_Kind_Bit_Vec));
  EXPECT_FALSE(Is_Entry_Exist("D", ext_Kind_Bit_Vec));
}

TEST_F(EntryTest, ReplacedSignalHandleStaysValid) {
  ASSERT_TRUE(read("START:\nSIG: S tb. a\n"));
  KrvSig* first = GetSig("S");
  ASSERT_TRUE(read("START:\nSIG: S tb. b\n", "second.txt"));
  // The pointer from the first read still names tb.a after a later line replaces S.
  EXPECT_EQ(first->GetName(), "tb.a");
  EXPECT_EQ(GetSig("S")->GetName(), "tb.b");
  // A signal that the design lacks is reported by the signal; the read is not clean.
  EXPECT_FALSE(read("START:\nSIG: Z tb. none\n", "third.txt"));
  EXPECT_THAT(log(), HasSubstr("Signal tb.none not found in simulator"));
}

TEST_F(EntryTest, DebugPrinterGatesOnTheLevel) {
  set_Mark();
  // Without KRV_DEBUG_LEVEL the threshold is 0, so level 0 prints.
  krv_Debug_Msg("any", 0);
  // The threshold is optional: without it, 0 and no miss line.
  EXPECT_EQ(log_Since_Mark(), "*** KRV DEBUG: any on Time: 0\n");
  ASSERT_TRUE(read("START:\nNUMBER: KRV_DEBUG_LEVEL 3\n"));
  set_Mark();
  for (int level : {-1, 0, 2, 3, 4}) krv_Debug_Msg("level " + std::to_string(level), level);
  // With threshold 3, levels 0 and 2 are dropped while −1, 3 and 4 print.
  EXPECT_EQ(log_Since_Mark(),
            "*** KRV DEBUG: level -1 on Time: 0\n*** KRV DEBUG: level 3 on Time: 0\n*** KRV DEBUG: level 4 on "
            "Time: 0\n");
  EXPECT_FALSE(krv_Core().stop_Requested);
}

TEST_F(EntryTest, ErrorPrinterStopsUnlessTheEntrySaysNo) {
  set_Mark();
  krv_Error_Msg("first");
  krv_Error_Msg("second");
  // KRV_STOP_ON_ERROR is optional: without it, a stop and no miss line.
  EXPECT_EQ(log_Since_Mark(), "*** KRV ERROR: first on Time: 0\n" + stop_Path_Text() +
                                  "*** KRV ERROR: second on Time: 0\n" + stop_Path_Text());
  EXPECT_TRUE(krv_Core().stop_Requested);
  TearDown();
  SetUp();
  ASSERT_TRUE(read("START:\nBOOL: KRV_STOP_ON_ERROR false\n"));
  set_Mark();
  krv_Error_Msg("goes on");
  // With KRV_STOP_ON_ERROR false, only the message is printed and the run goes on.
  EXPECT_EQ(log_Since_Mark(), "*** KRV ERROR: goes on on Time: 0\n");
  EXPECT_FALSE(krv_Core().stop_Requested);
}

}  // namespace
