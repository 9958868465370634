/*
 * Implements the generator keywords of the entry file. Each class declares its keyword and field
 * types in on_Entry_Setup. Its on_Entry_Read builds the matching generator from the converted
 * fields and hands it to store, which names it after the entry and adds it through Add. The
 * weighted and quantity keywords go through read_Combined: it splits two comma lists, looks
 * members up by name through the entry's Get, and gives a generator only when the lists agree.
 * GENERATOR: builds nothing.
 */
#include "ext_Gen_Entries.h"

#include <memory>
#include <vector>

#include "KrvGenConst.h"
#include "KrvGenD.h"
#include "KrvGenFixPoint.h"
#include "KrvGenNextStep.h"
#include "KrvGenRangeList.h"
#include "KrvGenRepeat.h"
#include "KrvGenWeighted.h"
#include "KrvUtil.h"

namespace {

// Negative field values wrap: -1 becomes 0xFFFFFFFF.
uint32_t as_U32(int32_t value) { return static_cast<uint32_t>(value); }

// Reads the member and weight lists of a combined generator. Members are
// fetched from the registry as they stand now, so only earlier lines count;
// a missing member is reported and left out. add_Member(member, weight).
template <class Combined, class AddMember>
void read_Combined(ext_Typed_Entry<KrvGen*>& entry, uint32_t size, const std::string& member_Text,
                   const std::string& weight_Text, AddMember add_Member, std::unique_ptr<Combined>& out) {
  // The lists pair by position: "a,b" with "60,40" gives member a weight 60 and member b weight
  // 40.
  std::vector<std::string> members = split_Str(member_Text, ',');
  std::vector<std::string> weights = split_Str(weight_Text, ',');
  // On a count mismatch, out stays empty, so the caller stores nothing.
  if (members.size() != weights.size()) {
    entry.error("size of generation list isn't equal to percent list");
    return;
  }
  // The generator is built before the weights are checked; on an early return the unique_ptr frees
  // it.
  auto combined = std::make_unique<Combined>(size);
  for (size_t i = 0; i < members.size(); ++i) {
    // A weight whose detected format is plain text rejects the whole line, including members
    // already added.
    uint32_t format = get_Str_Format(weights[i]);
    if (format == format_String) {
      entry.error("percent value should be any numeral value");
      return;
    }
    // The weight is parsed in its detected format and then made unsigned, so a negative weight
    // wraps.
    uint32_t weight = as_U32(str_To_Int(weights[i], format));
    if (KrvGen* member = entry.Get(members[i])) add_Member(*combined, member, weight);
  }
  // out is set only after every pair has been read.
  out = std::move(combined);
}

}  // namespace

void ext_Gen_Entry::store(KrvGen* gen) {
  // The name is set before Add, so the stored generator carries its entry name.
  gen->set_Name(entry_Name);
  Add(entry_Name, gen);
}

void ext_Gen_Const::on_Entry_Setup() {
  set_Entry_Param("GC:", ext_String, ext_Numeral, ext_Numeral);
  add_Usage("GC:  entry_Name bit_Size    const_Value");
}

void ext_Gen_Const::on_Entry_Read() {
  entry_Name = field(0).get_String();
  // The fields are the bit size, then the constant value.
  store(new KrvGenConst(as_U32(field(1).get_Int()), as_U32(field(2).get_Int())));
}

void ext_Gen_In_Range::on_Entry_Setup() {
  set_Entry_Param("GR:", ext_String, ext_Numeral, ext_Numeral, ext_Numeral);
  add_Usage("GR:  entry_Name bit_Size from to");
}

void ext_Gen_In_Range::on_Entry_Read() {
  entry_Name = field(0).get_String();
  // The fields are passed as bit size, from, to, in the line's order.
  store(new KrvGenInRange(as_U32(field(1).get_Int()), as_U32(field(2).get_Int()), as_U32(field(3).get_Int())));
}

void ext_Gen_Next_Step::on_Entry_Setup() {
  set_Entry_Param("GS:", ext_String, ext_Numeral, ext_Numeral, ext_Numeral, ext_Numeral, ext_Numeral, ext_Bool);
  add_Usage("GS:  entry_Name bit_Size step_Size from to start_From asceding(true || false)");
  add_Usage("GS:  generate next step value");
}

void ext_Gen_Next_Step::on_Entry_Read() {
  entry_Name = field(0).get_String();
  // The fields go to the constructor in the line's order; the last one, the Bool, picks ascending
  // or descending.
  store(new KrvGenNextStep(as_U32(field(1).get_Int()), as_U32(field(2).get_Int()), as_U32(field(3).get_Int()),
                           as_U32(field(4).get_Int()), as_U32(field(5).get_Int()), field(6).get_Bool()));
}

void ext_Gen_In_Range_List::on_Entry_Setup() {
  set_Entry_Param("GRANGE:", ext_String, ext_Numeral, ext_String, ext_Bool);
  add_Usage("GRANGE:  entry_Name bit_Size range_List is_In_Range(true || false)");
  add_Usage("GRANGE:  generate number in range list");
}

void ext_Gen_In_Range_List::on_Entry_Read() {
  entry_Name = field(0).get_String();
  uint32_t size = as_U32(field(1).get_Int());
  std::string ranges = field(2).get_String();
  // The Bool field picks the in-list or the not-in-list generator over the same range text.
  if (field(3).get_Bool())
    store(new KrvGenInRangeList(size, ranges));
  else
    store(new KrvGenNotInRangeList(size, ranges));
}

void ext_Gen_In_Range_Order::on_Entry_Setup() {
  set_Entry_Param("GRANGEO:", ext_String, ext_Numeral, ext_String, ext_Bool);
  add_Usage("GRANGEO:  entry_Name bit_Size range_List is_Up(true || false)");
  add_Usage("GRANGEO:  generate number in range list by order up or down");
}

void ext_Gen_In_Range_Order::on_Entry_Read() {
  entry_Name = field(0).get_String();
  store(new krv_Gen_In_Range_Order(as_U32(field(1).get_Int()), field(2).get_String(), field(3).get_Bool()));
}

void ext_Gen_Percent::on_Entry_Setup() {
  set_Entry_Param("GPERCENT:", ext_String, ext_Numeral, ext_String, ext_String);
  add_Usage("GPERCENT: entry_Name generation_List  percent_List");
  add_Usage("generation_List size must be as percent_List size");
}

void ext_Gen_Percent::on_Entry_Read() {
  entry_Name = field(0).get_String();
  // Stays empty when read_Combined failed, and then store is skipped.
  std::unique_ptr<KrvGenWeighted> combined;
  read_Combined(
      *this, as_U32(field(1).get_Int()), field(2).get_String(), field(3).get_String(),
      [](KrvGenWeighted& gen, KrvGen* member, uint32_t percent) {
        // The whole-number percent is passed as a double weight.
        gen.add_Gen_Element(member, static_cast<double>(percent));
      },
      combined);
  // release hands the generator to store, which adds it to the registry; the unique_ptr no longer
  // frees it.
  if (combined) store(combined.release());
}

void ext_Gen_Quantity::on_Entry_Setup() {
  set_Entry_Param("GQUANTITY:", ext_String, ext_Numeral, ext_String, ext_String);
  add_Usage("GQUANTITY: entry_Name bit_Size generation_List  quantity_List");
  add_Usage("generation_List size must be as quantity size");
}

void ext_Gen_Quantity::on_Entry_Read() {
  entry_Name = field(0).get_String();
  std::unique_ptr<KrvGenRepeat> combined;
  read_Combined(
      *this, as_U32(field(1).get_Int()), field(2).get_String(), field(3).get_String(),
      [](KrvGenRepeat& gen, KrvGen* member, uint32_t quantity) { gen.add_Gen_Element(member, quantity); },
      combined);
  if (combined) store(combined.release());
}

void ext_Gen_Const_Double::on_Entry_Setup() {
  set_Entry_Param("GCD:", ext_String, ext_Double);
  add_Usage("GCD:  entry_Name constDoubleVal");
}

void ext_Gen_Const_Double::on_Entry_Read() {
  entry_Name = field(0).get_String();
  // The one Double field is the constant.
  store(new KrvGenConstD(field(1).get_Double()));
}

void ext_Gen_In_Range_Double::on_Entry_Setup() {
  set_Entry_Param("GRD:", ext_String, ext_Double, ext_Double);
  add_Usage("GRD:  entry_Name  min max");
}

void ext_Gen_In_Range_Double::on_Entry_Read() {
  entry_Name = field(0).get_String();
  // The fields are passed as min, then max.
  store(new KrvGenInRangeD(field(1).get_Double(), field(2).get_Double()));
}

void ext_Gen_In_Range_List_Double::on_Entry_Setup() {
  set_Entry_Param("GRLD:", ext_String, ext_String);
  add_Usage("GRLD:  entry_Name StrRangeList ");
  add_Usage("GRLD:  generate number in range list");
}

void ext_Gen_In_Range_List_Double::on_Entry_Read() {
  entry_Name = field(0).get_String();
  store(new KrvGenInRangeListD(field(1).get_String()));
}

void ext_Gen_Next_Step_Double::on_Entry_Setup() {
  set_Entry_Param("GSD:", ext_String, ext_Double, ext_Double, ext_Double, ext_Double, ext_Bool);
  add_Usage("GSD:  entry_Name min        max        step\t   StartFrom  asceding(true || false)");
  add_Usage("GSD:  generate next step value");
}

void ext_Gen_Next_Step_Double::on_Entry_Read() {
  entry_Name = field(0).get_String();
  // The fields are passed as min, max, step and start, then the ascending flag.
  store(new KrvGenNextStepD(field(1).get_Double(), field(2).get_Double(), field(3).get_Double(),
                            field(4).get_Double(), field(5).get_Bool()));
}

void ext_Gen_Seq_Double::on_Entry_Setup() {
  set_Entry_Param("GSEQD:", ext_String, ext_String);
  add_Usage("GSEQD:  entry_Name seq");
  add_Usage("GSEQD:  generate next from seq");
}

void ext_Gen_Seq_Double::on_Entry_Read() {
  entry_Name = field(0).get_String();
  store(new KrvGenSeqD(field(1).get_String()));
}

void ext_Gen_Fix_Point::on_Entry_Setup() {
  set_Entry_Param("GFP:", ext_String, ext_Numeral, ext_Numeral, ext_Numeral, ext_Numeral);
  add_Usage("GFP:  entry_Name IntBitSize  FractionBitSize min       max");
  add_Usage("GFP:  generate Fix point");
}

void ext_Gen_Fix_Point::on_Entry_Read() {
  entry_Name = field(0).get_String();
  // The fields are passed as integer bits, fraction bits, min and max.
  store(new KrvGenFixPoint(as_U32(field(1).get_Int()), as_U32(field(2).get_Int()), as_U32(field(3).get_Int()),
                           as_U32(field(4).get_Int())));
}

void ext_Generator::on_Entry_Setup() {
  set_Entry_Param("GENERATOR:", ext_String);
  add_Usage("GENERATOR: this entry is virtual, Use it at your code to get generation");
  add_Usage("because there are many kind of gen entry, to prevent disarray");
}

// Only the name is recorded; no generator is built or added for this keyword.
void ext_Generator::on_Entry_Read() { entry_Name = field(0).get_String(); }
