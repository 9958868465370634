// The generator keywords, the signal-array keyword and the size checks of
// the value keywords: what each line builds, the combined generators and
// their errors, replacement, the help texts, and the refusal of a combined
// generator that would hold itself.
#include <gmock/gmock.h>

#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "EntryTestSupport.h"
#include "KrvBitVec.h"
#include "KrvCoreGlobals.h"
#include "KrvGenConst.h"
#include "KrvGenD.h"
#include "KrvGenFixPoint.h"
#include "KrvGenNextStep.h"
#include "KrvGenRangeList.h"
#include "KrvGenRepeat.h"
#include "KrvGenWeighted.h"
#include "KrvRandom.h"
#include "KrvSigArr.h"
#include "ext_Value_Entries.h"

using testing::HasSubstr;
using testing::Not;

namespace {

const std::string q = "\"";
// Help text expected at the end of every GPERCENT error block.
const std::string percent_Usage =
    "GPERCENT: entry_Name generation_List  percent_List\ngeneration_List size must be as percent_List size\n";
const std::string quantity_Usage =
    "GQUANTITY: entry_Name bit_Size generation_List  quantity_List\ngeneration_List size must be as quantity "
    "size\n";
// Help text of the GENERATOR keyword, which builds nothing.
const std::string generator_Usage =
    "GENERATOR: this entry is virtual, Use it at your code to get generation\n"
    "because there are many kind of gen entry, to prevent disarray\n";

// Fixed seed so that a registry generator and its reference use the same random sequence.
constexpr uint32_t seed = 11;
constexpr int draws = 8;

// Reseeds the shared krv_Random before each run, so two generators built alike give identical
// draws however much randomness was used before.
std::vector<uint32_t> draw(KrvGen& gen) {
  krv_Random().seed(seed);
  std::vector<uint32_t> values;
  for (int i = 0; i < draws; ++i) values.push_back(gen.gen());
  return values;
}

// Same as draw, but through gen_Double for the double-valued generators.
std::vector<double> draw_Double(KrvGen& gen) {
  krv_Random().seed(seed);
  std::vector<double> values;
  for (int i = 0; i < draws; ++i) values.push_back(gen.gen_Double());
  return values;
}

// The generators' own error block with its stop.
std::string gen_Block(const std::string& message, uint32_t size, uint32_t type) {
  // The block always ends with the stop path text and reports time 0 because no simulation time
  // passes in these tests.
  return "Error ***: at generation object \nThe error is :\n" + message +
         "\nparameter of this generation type are :\nsize is " + std::to_string(size) + "\ntype is " +
         std::to_string(type) + "\ntime is :0\nmaking stop simulation\n" + KrvSimTest::stop_Path_Text();
}

// One generator keyword line together with what the generator stored under its name must produce.
struct KeywordCase {
  const char* line;
  const char* name;
  bool is_Double;                      // compared by gen_Double
  std::function<KrvGen*()> reference;  // the generator the line should build
  std::function<bool(double)> in_Set;  // every value drawn
  std::vector<double> first;           // the first values, when fixed
};

TEST_F(EntryTest, EachGeneratorKeywordBuildsItsGeneratorUnderItsName) {
  // Each reference is built directly from the same arguments as its line. "GR: DOWN 8 20 10" takes
  // the swapped bounds and must behave like 10..20. GS steps down by 3 from 20 to 20, 17, 14, 11;
  // the next step falls below 10 and comes back in near the top as 39. GRANGE with false draws
  // only words outside 0-250, which in 8 bits leaves 251..255. GFP 4 4 1 3 gives raw words 1 << 4
  // = 0x10 up to 3 << 4 | 0xF = 0x3F.
  const KeywordCase cases[] = {
      {"GC: C 8 0x1F5",
       "C",
       false,
       [] { return new KrvGenConst(8, 0x1F5); },
       [](double v) { return v == 0x1F5; },
       {0x1F5, 0x1F5}},
      {"GR: R 8 10 20",
       "R",
       false,
       [] { return new KrvGenInRange(8, 10, 20); },
       [](double v) { return v >= 10 && v <= 20; },
       {}},
      {"GR: DOWN 8 20 10",
       "DOWN",
       false,
       [] { return new KrvGenInRange(8, 10, 20); },
       [](double v) { return v >= 10 && v <= 20; },
       {}},
      {"GS: S 8 3 10 40 20 false",
       "S",
       false,
       [] { return new KrvGenNextStep(8, 3, 10, 40, 20, false); },
       [](double v) { return v >= 10 && v <= 40; },
       {20, 17, 14, 11, 39, 36}},
      {"GRANGE: IN 8 \"1-3,7\" true",
       "IN",
       false,
       [] { return new KrvGenInRangeList(8, "1-3,7"); },
       [](double v) { return (v >= 1 && v <= 3) || v == 7; },
       {}},
      {"GRANGE: OUT 8 \"0-250\" false",
       "OUT",
       false,
       [] { return new KrvGenNotInRangeList(8, "0-250"); },
       [](double v) { return v >= 251 && v <= 255; },
       {}},
      {"GRANGEO: UP 8 \"5-6,9\" true",
       "UP",
       false,
       [] { return new krv_Gen_In_Range_Order(8, "5-6,9", true); },
       [](double v) { return v == 5 || v == 6 || v == 9; },
       {5, 6, 9, 5, 6, 9}},
      {"GRANGEO: DN 8 \"5-6,9\" false",
       "DN",
       false,
       [] { return new krv_Gen_In_Range_Order(8, "5-6,9", false); },
       [](double v) { return v == 5 || v == 6 || v == 9; },
       {9, 6, 5, 9, 6, 5}},
      {"GCD: CD 2.5", "CD", true, [] { return new KrvGenConstD(2.5); }, [](double v) { return v == 2.5; }, {2.5}},
      {"GRD: RD 1.5 2.5",
       "RD",
       true,
       [] { return new KrvGenInRangeD(1.5, 2.5); },
       [](double v) { return v >= 1.5 && v < 2.5; },
       {}},
      {"GRLD: RLD \"1-2,5-6\"",
       "RLD",
       true,
       [] { return new KrvGenInRangeListD("1-2,5-6"); },
       [](double v) { return (v >= 1 && v <= 2) || (v >= 5 && v <= 6); },
       {}},
      {"GSD: SD 0 1 0.25 0.5 true",
       "SD",
       true,
       [] { return new KrvGenNextStepD(0, 1, 0.25, 0.5, true); },
       [](double v) { return v >= 0 && v <= 1; },
       {0.5, 0.75, 1.0, 0.25, 0.5}},
      {"GSEQD: SQ \"1.5,2,3\"",
       "SQ",
       true,
       [] { return new KrvGenSeqD("1.5,2,3"); },
       [](double v) { return v == 1.5 || v == 2 || v == 3; },
       {1.5, 2, 3, 1.5}},
      {"GFP: FP 4 4 1 3",
       "FP",
       false,
       [] { return new KrvGenFixPoint(4, 4, 1, 3); },
       [](double v) { return v >= 0x10 && v <= 0x3F; },
       {}},
      // Combined generators hold the very objects that the registry holds.
      {"GQUANTITY: Q 8 \"C,K7\" \"2,1\"",
       "Q",
       false,
       [] {
         // "2,1" quantities draw C twice and then K7 once, repeating, hence 0x1F5, 0x1F5, 7.
         auto* g = new KrvGenRepeat(8);
         g->add_Gen_Element(GetGenerator("C"), 2);
         g->add_Gen_Element(GetGenerator("K7"), 1);
         return g;
       },
       [](double v) { return v == 0x1F5 || v == 7; },
       {0x1F5, 0x1F5, 7, 0x1F5, 0x1F5, 7}},
      {"GPERCENT: P 16 \"C,K7\" \"3,0x1\"",
       "P",
       false,
       [] {
         // The percent list "3,0x1" accepts hex, giving weights 3 and 1.
         auto* g = new KrvGenWeighted(16);
         g->add_Gen_Element(GetGenerator("C"), 3.0);
         g->add_Gen_Element(GetGenerator("K7"), 1.0);
         return g;
       },
       [](double v) { return v == 0x1F5 || v == 7; },
       {}},
  };
  // K7 comes first because a combined generator can only use members that are declared earlier.
  std::string text = "START:\nGC: K7 8 7\n";
  for (const KeywordCase& c : cases) text += std::string(c.line) + "\n";
  // read is true only when no line reported an error.
  ASSERT_TRUE(read(text));
  for (const KeywordCase& c : cases) {
    SCOPED_TRACE(c.line);
    ASSERT_TRUE(Is_Entry_Exist(c.name, ext_Kind_Generator));
    KrvGen* gen = GetGenerator(c.name);
    ASSERT_NE(gen, nullptr);
    EXPECT_EQ(gen->get_Name(), c.name);
    // The reference is owned here; the registry's generator is not freed by the test.
    std::unique_ptr<KrvGen> reference(c.reference());
    std::vector<double> got;
    if (c.is_Double) {
      got = draw_Double(*gen);
      // Both runs start from the same seed, so equal vectors mean the same generator behaviour.
      EXPECT_EQ(got, draw_Double(*reference));
    } else {
      std::vector<uint32_t> words = draw(*gen);
      EXPECT_EQ(words, draw(*reference));
      got.assign(words.begin(), words.end());
    }
    for (double v : got) EXPECT_TRUE(c.in_Set(v)) << v;
    // Fixed leading values are checked only for the deterministic generators; the others have an
    // empty list.
    for (size_t i = 0; i < c.first.size(); ++i) EXPECT_EQ(got[i], c.first[i]) << "value " << i;
  }
  // The combined generator takes its own size of 16 from the line even though its members are 8
  // bits wide.
  EXPECT_EQ(GetGenerator("P")->get_Size(), 16u);
  // Both members of the weighted choice are drawn.
  std::set<uint32_t> seen;
  // 200 draws at weights 3:1 make it all but certain that both members appear.
  for (int i = 0; i < 200; ++i) seen.insert(GetGenerator("P")->gen());
  EXPECT_EQ(seen, (std::set<uint32_t>{7, 0x1F5}));
  EXPECT_FALSE(krv_Core().stop_Requested);
}

TEST_F(EntryTest, GeneratorGetterFormsAndTheVirtualKeyword) {
  // "G.2" is the indexed key that GetGenerator("G", 2) reaches, and "GENERATOR: G" must not
  // replace G's generator.
  ASSERT_TRUE(read("START:\nGC: G 8 1\nGC: G.2 8 2\nGENERATOR: X\nGENERATOR: G\n"));
  // "GENERATOR:" builds nothing: G keeps its generator, X has none.
  EXPECT_FALSE(Is_Entry_Exist("X", ext_Kind_Generator));
  EXPECT_EQ(GetGenerator("G")->gen(), 1u);
  EXPECT_EQ(GetGenerator("G", 2)->gen(), 2u);
  EXPECT_EQ(GetGenerator("G", 5)->gen(), 1u);  // the value form falls back to the name
  KrvGen* out = nullptr;
  EXPECT_TRUE(GetGenerator(out, "G", 2));
  EXPECT_EQ(out, GetGenerator("G", 2));
  set_Mark();
  // The out form does not fall back to the bare name: a missing index is a miss line, out keeps
  // its value and the run does not stop.
  EXPECT_FALSE(GetGenerator(out, "G", 5));
  EXPECT_FALSE(GetGenerator(out, "X"));
  EXPECT_EQ(out, GetGenerator("G", 2));
  EXPECT_EQ(log_Since_Mark(),
            "***ERROR: Get GENERATOR: Value G Was not found, on time0\n"
            "***ERROR: Get GENERATOR: Value X Was not found, on time0\n");
  EXPECT_FALSE(krv_Core().stop_Requested);
  set_Mark();
  // Only the value form on a missing key prints the full error block with the help text and stops
  // the run.
  EXPECT_EQ(GetGenerator("X"), nullptr);
  EXPECT_EQ(log_Since_Mark(), entry_Block("Error ***: entry X does not exist at ", generator_Usage));
  EXPECT_TRUE(krv_Core().stop_Requested);
  // Kinds whose keywords are not there report nothing found.
  EXPECT_FALSE(Is_Entry_Exist("G", ext_Kind_Coverage));
  EXPECT_FALSE(Is_Entry_Exist("G", ext_Kind_Event));
}

struct CombinedErrorCase {
  const char* line;
  std::string block;
};

TEST_F(EntryTest, CombinedListErrorsStoreNothing) {
  // The two messages: a length mismatch between the lists, and a list element that is not a
  // number.
  const std::string length = "size of generation list isn't equal to percent list";
  const std::string word = "percent value should be any numeral value";
  const CombinedErrorCase cases[] = {
      {"GPERCENT: BAD 8 \"A,B\" \"10,20,30\"", entry_Block(length, percent_Usage)},
      {"GQUANTITY: BAD 8 \"A,B,A\" \"1,2\"", entry_Block(length, quantity_Usage)},
      {"GPERCENT: BAD 8 \"A,B\" \"10,abc\"", entry_Block(word, percent_Usage)},
      {"GQUANTITY: BAD 8 \"A\" \"x1\"", entry_Block(word, quantity_Usage)},
      // A "NUMBER:" name is a word here: it is not looked up.
      {"GPERCENT: BAD 8 \"A\" \"TEN\"", entry_Block(word, percent_Usage)},
  };
  for (const CombinedErrorCase& c : cases) {
    SCOPED_TRACE(c.line);
    // Resets the registries, the log and the stop flag so each bad line is checked on its own.
    TearDown();
    SetUp();
    // A and B exist, so the only fault in each case is the list itself.
    EXPECT_FALSE(read(std::string("START:\nGC: A 8 1\nGC: B 8 2\nNUMBER: TEN 10\n") + c.line + "\n"));
    EXPECT_THAT(log(), HasSubstr(c.block));
    EXPECT_FALSE(Is_Entry_Exist("BAD", ext_Kind_Generator));
    EXPECT_TRUE(krv_Core().stop_Requested);
  }
}

TEST_F(EntryTest, PercentIsTruncatedToAnInteger) {
  ASSERT_TRUE(read("START:\nGC: A 8 1\nGC: B 8 2\nGPERCENT: W 8 \"A,B\" \"33.7,67\"\n"));
  // Must be a KrvGenWeighted so its member bounds can be read.
  auto* got = dynamic_cast<KrvGenWeighted*>(GetGenerator("W"));
  ASSERT_NE(got, nullptr);
  KrvGenWeighted want(8);
  want.add_Gen_Element(GetGenerator("A"), 33.0);
  want.add_Gen_Element(GetGenerator("B"), 67.0);
  ASSERT_EQ(got->get_Gen_Count(), 2u);
  for (uint32_t i = 0; i < 2; ++i) {
    EXPECT_EQ(got->get_Bounds(i).from, want.get_Bounds(i).from) << i;
    EXPECT_EQ(got->get_Bounds(i).to, want.get_Bounds(i).to) << i;
  }
  // The first bound ends at 329999999 = 33 × 10^7 − 1, matching weight 33 and not 33.7.
  EXPECT_EQ(got->get_Bounds(0).to, 329999999u);
}

TEST_F(EntryTest, MemberDeclaredLaterIsMissingAndLeftOut) {
  // LATER is declared after Q, so Q's member is missing: the read fails and reports it, and Q is
  // still stored with A alone.
  EXPECT_FALSE(read("START:\nGC: A 8 1\nGQUANTITY: Q 8 \"LATER,A\" \"3,2\"\nGC: LATER 8 9\n"));
  EXPECT_THAT(log(), HasSubstr(entry_Block("Error ***: entry LATER does not exist at ", quantity_Usage)));
  auto* q_Gen = dynamic_cast<KrvGenRepeat*>(GetGenerator("Q"));
  ASSERT_NE(q_Gen, nullptr);
  EXPECT_EQ(q_Gen->get_Gen_Count(), 1u);
  // With A as its only member, Q draws A's constant 1 every time.
  EXPECT_EQ(draw(*q_Gen), std::vector<uint32_t>(draws, 1));
  EXPECT_EQ(q_Gen->get_Name(), "Q");
}

// The later "GR: A" replaces A under its name while P keeps the earlier constant A. "GQUANTITY:
// SELF" takes the earlier "GC: SELF" as its member, not itself, so there is no cycle and no error.
TEST_F(EntryTest, LaterGeneratorReplacesAndCombinedKeepsTheEarlier) {
  set_Mark();
  ASSERT_TRUE(
      read("START:\nGC: A 8 1\nGPERCENT: P 8 A 100\nGR: A 8 5 6\n"
           // the combined generator's own name as member: the earlier object of that name
           "GC: SELF 8 4\nGQUANTITY: SELF 8 SELF 2\n"));
  EXPECT_THAT(log_Since_Mark(), Not(HasSubstr("Error")));
  for (uint32_t v : draw(*GetGenerator("A"))) EXPECT_TRUE(v == 5 || v == 6) << v;
  EXPECT_EQ(draw(*GetGenerator("P")), std::vector<uint32_t>(draws, 1));
  auto* self = dynamic_cast<KrvGenRepeat*>(GetGenerator("SELF"));
  ASSERT_NE(self, nullptr);
  EXPECT_EQ(self->get_Gen_Count(), 1u);
  EXPECT_EQ(draw(*self), std::vector<uint32_t>(draws, 4));
}

struct UsageCase {
  const char* keyword;
  std::string usage;
};

TEST_F(EntryTest, EachNewKeywordPrintsItsHelpInItsErrorBlock) {
  const UsageCase cases[] = {
      {"GC:", "GC:  entry_Name bit_Size    const_Value\n"},
      {"GR:", "GR:  entry_Name bit_Size from to\n"},
      {"GS:",
       "GS:  entry_Name bit_Size step_Size from to start_From asceding(true || false)\n"
       "GS:  generate next step value\n"},
      {"GRANGE:",
       "GRANGE:  entry_Name bit_Size range_List is_In_Range(true || false)\n"
       "GRANGE:  generate number in range list\n"},
      {"GRANGEO:",
       "GRANGEO:  entry_Name bit_Size range_List is_Up(true || false)\n"
       "GRANGEO:  generate number in range list by order up or down\n"},
      {"GPERCENT:", percent_Usage},
      {"GQUANTITY:", quantity_Usage},
      {"GCD:", "GCD:  entry_Name constDoubleVal\n"},
      {"GRD:", "GRD:  entry_Name  min max\n"},
      {"GRLD:", "GRLD:  entry_Name StrRangeList \nGRLD:  generate number in range list\n"},
      {"GSD:",
       "GSD:  entry_Name min        max        step\t   StartFrom  asceding(true || false)\n"
       "GSD:  generate next step value\n"},
      {"GSEQD:", "GSEQD:  entry_Name seq\nGSEQD:  generate next from seq\n"},
      {"GFP:", "GFP:  entry_Name IntBitSize  FractionBitSize min       max\nGFP:  generate Fix point\n"},
      {"GENERATOR:", generator_Usage},
      {"SIG_ARR:", "SIG_ARR:   entry_Name sig_Path_Befor_Ind from\t\t\tto\t\t\tSuffix\n"},
  };
  for (const UsageCase& c : cases) {
    SCOPED_TRACE(c.keyword);
    TearDown();
    SetUp();
    // The keyword alone: one field too few for every format.
    EXPECT_FALSE(read(std::string("START:\n") + c.keyword + "\n"));
    EXPECT_THAT(log(), HasSubstr(entry_Block("Parsing Error: Invalid Format - too few fields at the current line.",
                                             c.usage)));
  }
}

TEST_F(EntryTest, BadGeneratorLinesAreReportedAndNeverCrash) {
  const char* lines[] = {
      "GC: X1 99 1",
      "GR: X2 40 0 -1",
      "GS: X3 8 0 0 0 0 true",
      "GS: X4 8 300 0 255 9 false",
      "GRANGE: X5 8 \"zz\" true",
      "GRANGE: X6 8 \"0-255\" false",
      "GRANGEO: X7 8 \"\" true",
      "GRD: X8 3 -3",
      "GRLD: X9 \"5-1\"",
      "GSEQD: X10 \"a,b\"",
      "GFP: X11 40 40 0 -1",
      "GFP: X12 4 4 20 0",
      "GQUANTITY: X13 8 X1 0",
      "GPERCENT: X14 8 X1 0",
      "GSD: X15 1 0 0 5 true",
      "GPERCENT: X16 8 \"\" \"\"",
  };
  std::string text = "START:\n";
  for (const char* line : lines) text += std::string(line) + "\n";
  // The read fails because of the bad lines, yet none of them may crash the reader.
  EXPECT_FALSE(read(text));
  // Whatever was stored can be drawn from.
  for (int i = 1; i <= 16; ++i) {
    std::string name = "X" + std::to_string(i);
    // Lines that were refused stored nothing and are skipped.
    if (!Is_Entry_Exist(name, ext_Kind_Generator)) continue;
    KrvGen* gen = GetGenerator(name);
    EXPECT_EQ(gen->get_Name(), name);
    // A few draws in both forms are enough to show that no stored generator crashes.
    for (int k = 0; k < 4; ++k) {
      gen->gen();
      gen->gen_Double();
    }
  }
  EXPECT_TRUE(krv_Core().stop_Requested);
}

// A design with a bus of registers for the signal arrays.
class EntrySigArrTest : public EntryTest {
 protected:
  // Adds module tb and four 1-bit registers tb.bus0_q to tb.bus3_q before the simulation starts,
  // so the arrays can find them.
  void SetUp() override {
    KrvSimTest::SetUp();
    sim().addModule("tb", "tb", "tb.v", 1);
    for (int i = 0; i < 4; ++i) sim().addReg("tb.bus" + std::to_string(i) + "_q", 1);
    sim().start();
  }
};

TEST_F(EntrySigArrTest, SignalArrayNamesPrefixIndexSuffix) {
  // UP takes its prefix through the STR entry TOP, while DOWN gives the prefix text directly; each
  // name is prefix, index and suffix.
  ASSERT_TRUE(read("START:\nSTR: TOP tb.bus\nSIG_ARR: UP TOP 0 3 _q\nSIG_ARR: DOWN tb.bus 3 1 _q\n"));
  KrvSigArr* up = ext_Sig_Arr_Entry.Get("UP");
  ASSERT_NE(up, nullptr);
  ASSERT_EQ(up->getSize(), 4);
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ((*up)[i].GetName(), "tb.bus" + std::to_string(i) + "_q");
  KrvSigArr* down = ext_Sig_Arr_Entry.Get("DOWN");
  ASSERT_NE(down, nullptr);
  // DOWN runs from 3 to 1 and holds 3 signals, yet element 0 is bus1: the elements are in
  // ascending index order.
  ASSERT_EQ(down->getSize(), 3);
  EXPECT_EQ((*down)[0].GetName(), "tb.bus1_q");
  EXPECT_EQ((*down)[2].GetName(), "tb.bus3_q");
}

struct SizeCase {
  const char* line;
  std::string message;  // empty: stored
};

TEST_F(EntryTest, SizesFromTheFileAreCheckedBeforeAnythingIsBuilt) {
  const std::string arr_Usage = "SIG_ARR:   entry_Name sig_Path_Befor_Ind from\t\t\tto\t\t\tSuffix\n";
  const std::string vec_Usage = "BIT_VEC:  entry_Name vec_Size numeral_Hex_Bin_Any_Size\n";
  // A negative field is read as 32 bits: −1 becomes 4294967295, so −1..0 holds 4294967295 − 0 + 1
  // = 4294967296 signals, and 5..−5 holds 4294967291 − 5 + 1 = 4294967287. The count is worked out
  // wider than 32 bits and checked against 1048576 before anything is built.
  const SizeCase cases[] = {
      {"SIG_ARR: S tb.x 0 1048576 _q",
       "signal array from 0 to 1048576 would hold 1048577 signals, more than 1048576"},
      {"SIG_ARR: S tb.x -1 0 _q", "signal array from -1 to 0 would hold 4294967296 signals, more than 1048576"},
      {"SIG_ARR: S tb.x 5 -5 _q", "signal array from 5 to -5 would hold 4294967287 signals, more than 1048576"},
      {"BIT_VEC: V 0 1", "vec_Size 0 should be from 1 to 1048576"},
      {"BIT_VEC: V -1 1", "vec_Size -1 should be from 1 to 1048576"},
      {"BIT_VEC: V 1048577 1", "vec_Size 1048577 should be from 1 to 1048576"},
      {"BIT_VEC: V 0x7FFFFFFF 1", "vec_Size 2147483647 should be from 1 to 1048576"},
      {"BIT_VEC: V 1048576 0x5", ""},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(c.line);
    TearDown();
    SetUp();
    // Prefix test: rfind starting at position 0 only matches at the start of the line.
    bool is_Vec = std::string(c.line).rfind("BIT_VEC:", 0) == 0;
    bool clean = read(std::string("START:\n") + c.line + "\n");
    if (c.message.empty()) {
      EXPECT_TRUE(clean);
      KrvBitVec* vec = GetBitVec("V");
      ASSERT_NE(vec, nullptr);
      // 1048576 is the largest size allowed and is built with the value 5.
      EXPECT_EQ(vec->GetSize(), 1048576u);
      EXPECT_EQ(vec->GetUint(0), 5u);
      continue;
    }
    EXPECT_FALSE(clean);
    // The help text follows the keyword of the case.
    EXPECT_THAT(log(), HasSubstr(entry_Block(c.message, is_Vec ? vec_Usage : arr_Usage)));
    if (is_Vec)
      EXPECT_FALSE(Is_Entry_Exist("V", ext_Kind_Bit_Vec));
    else
      EXPECT_FALSE(ext_Sig_Arr_Entry.Is_Exist("S"));
  }
}

TEST_F(EntryTest, IntListMacroCycleEndsAndIsReported) {
  const std::string usage = "INT_LIST:  entry_Name int_List\nlist of int separeted by ',' seround by '\"'\n";
  // A cycle through a text that is a number: either start must fail alike.
  EXPECT_FALSE(read("START:\nSTR: A 5\nSTR: 5 \"A\"\nSTR: SELF SELF\nINT_LIST: L \"A,7,5,SELF\"\n"));
  ASSERT_NE(GetIntList("L"), nullptr);
  // Elements caught in a cycle are stored as 0; only 7 survives.
  EXPECT_EQ(*GetIntList("L"), (std::vector<int>{0, 7, 0, 0}));
  std::string text = log();
  auto cycle = [&](const std::string& element, const std::string& at) {
    return entry_Block(
        "element no " + element + " leads to a cycle of STR: texts at " + at + ". at ext_List_Of_Int", usage);
  };
  // For element 0 the cycle block is followed by a not-number block.
  EXPECT_THAT(text,
              HasSubstr(cycle("0", "A") + entry_Block("element no 0 is not number. at ext_List_Of_Int", usage)));
  EXPECT_THAT(text, HasSubstr(cycle("2", "5")));
  EXPECT_THAT(text, HasSubstr(cycle("3", "SELF")));
  // Element 1 is a plain number and reports nothing.
  EXPECT_THAT(text, Not(HasSubstr("element no 1 ")));
}

// Combined generators refuse a member that would make them draw from
// themselves, however deep the member holds them.
TEST_F(EntryTest, CombinedGeneratorNeverHoldsItself) {
  const std::string message =
      "add_Gen_Element got a generator that is this generator or holds it: it would draw from itself";
  KrvGenConst one(8, 1);
  KrvGenWeighted weighted(8);
  KrvGenRepeat repeat(8);
  ASSERT_EQ(weighted.add_Gen_Element(&one, 10), 0u);
  KrvGenWeighted shares = weighted;  // a copy shares the state
  set_Mark();
  // The generator itself, and a copy that shares its state, are both refused. The blocks print
  // size 8 with the type value 7 for the weighted generator and 8 for the repeat generator.
  weighted.add_Gen_Element(&weighted, 10);
  weighted.add_Gen_Element(&shares, 10);
  repeat.add_Gen_Element(&repeat, 1);
  EXPECT_EQ(log_Since_Mark(), gen_Block(message, 8, 7) + gen_Block(message, 8, 7) + gen_Block(message, 8, 8));
  // Only the first member, one, was kept.
  EXPECT_EQ(weighted.get_Gen_Count(), 1u);
  EXPECT_EQ(repeat.get_Gen_Count(), 0u);

  // repeat holds outer, which holds weighted: weighted may not take repeat.
  KrvGenWeighted outer(8);
  // The return value is the member's index, so the second add of weighted gets 1.
  ASSERT_EQ(outer.add_Gen_Element(&weighted, 50), 0u);
  ASSERT_EQ(outer.add_Gen_Element(&weighted, 50), 1u);  // the same member twice is no cycle
  ASSERT_EQ(repeat.add_Gen_Element(&outer, 2), 0u);
  set_Mark();
  // weighted → repeat → outer → weighted and outer → repeat → outer would both be cycles, so both
  // adds are refused.
  weighted.add_Gen_Element(&repeat, 10);
  outer.add_Gen_Element(&repeat, 10);
  repeat.add_Gen_Element(&weighted, 1);  // weighted holds no repeat: allowed
  EXPECT_EQ(log_Since_Mark(), gen_Block(message, 8, 7) + gen_Block(message, 8, 7));
  EXPECT_EQ(weighted.get_Gen_Count(), 1u);
  // repeat holds outer and weighted, and every path ends at one, so each draw is 1.
  EXPECT_EQ(repeat.get_Gen_Count(), 2u);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(repeat.gen(), 1u);
}

}  // namespace
