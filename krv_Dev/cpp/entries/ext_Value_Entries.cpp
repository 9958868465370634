/*
 * Handles the value keywords of the entry file. Each read method takes the line's fields, builds a
 * value and passes it to Add under the entry name. Pointer values are owned by their registry and
 * freed at the end of the run. The number and enum keywords both store int, so they share one
 * registry: a name from either one can stand where a number word is read. Bit vectors and signal
 * arrays are size-checked before anything is allocated.
 */
#include "ext_Value_Entries.h"

#include <algorithm>
#include <set>

#include "KrvBitVec.h"
#include "KrvSig.h"
#include "KrvUtil.h"

namespace {
// Only used to show the quote character in usage text.
const std::string quote = "\"";
}

void ext_Sig::on_Entry_Setup() {
  set_Entry_Param("SIG:", ext_String, ext_String, ext_String);
  add_Usage("SIG:   entry_Name sig_Path sig_Name");
  add_Usage("sig_Name could be define path could be define or empty");
}

void ext_Sig::on_Entry_Read() {
  entry_Name = field(0).get_String();
  // The path and name are joined with no separator between them, so any slash must be part of the
  // text.
  Add(entry_Name, new KrvSig(field(1).get_String() + field(2).get_String(), -1, ""));
}

void ext_Bit_Vec::on_Entry_Setup() {
  set_Entry_Param("BIT_VEC:", ext_String, ext_Numeral, ext_String);
  add_Usage("BIT_VEC:  entry_Name vec_Size numeral_Hex_Bin_Any_Size");
}

void ext_Bit_Vec::on_Entry_Read() {
  entry_Name = field(0).get_String();
  int32_t size = field(1).get_Int();
  // Checked before anything is allocated: 0 or below would ask for billions of bits.
  if (size <= 0 || size > max_Vec_Size) {
    error("vec_Size " + int_To_Str(size) + " should be from 1 to " + int_To_Str(max_Vec_Size));
    return;
  }
  KrvBitVec* vec = new KrvBitVec();
  *vec = field(2).get_String();
  vec->Resize(static_cast<uint32_t>(size));
  Add(entry_Name, vec);
}

void ext_Sig_Arr::on_Entry_Setup() {
  set_Entry_Param("SIG_ARR:", ext_String, ext_String, ext_Numeral, ext_Numeral, ext_String);
  add_Usage("SIG_ARR:   entry_Name sig_Path_Befor_Ind from\t\t\tto\t\t\tSuffix");
}

void ext_Sig_Arr::on_Entry_Read() {
  entry_Name = field(0).get_String();
  int32_t from = field(2).get_Int();
  int32_t to = field(3).get_Int();
  // The array takes its bounds as unsigned numbers, so -1 is the top index.
  uint32_t low = std::min(static_cast<uint32_t>(from), static_cast<uint32_t>(to));
  uint32_t high = std::max(static_cast<uint32_t>(from), static_cast<uint32_t>(to));
  // This is counted in 64 bits. From 0 to -1 gives low 0 and high 4294967295, so the count is
  // 4294967296, which would wrap to 0 in 32 bits; here it is refused as above max_Signals.
  uint64_t count = uint64_t{high} - low + 1;
  if (count > max_Signals) {
    error("signal array from " + int_To_Str(from) + " to " + int_To_Str(to) + " would hold " + int_To_Str(count) +
          " signals, more than " + int_To_Str(max_Signals));
    return;
  }
  // The original from and to are passed, not low and high, so an array written from 7 to 0 keeps
  // its order.
  Add(entry_Name, new KrvSigArr(field(1).get_String(), static_cast<uint32_t>(from), static_cast<uint32_t>(to),
                                field(4).get_String()));
}

void ext_Number::on_Entry_Setup() {
  set_Entry_Param("NUMBER:", ext_String, ext_Numeral);
  add_Usage("NUMBER:  entry_Name value");
  add_Usage("value could be in format hex or dec");
}

void ext_Number::on_Entry_Read() {
  entry_Name = field(0).get_String();
  Add(entry_Name, field(1).get_Int());
}

void ext_Double_Value::on_Entry_Setup() {
  set_Entry_Param("DOUBLE:", ext_String, ext_Double);
  add_Usage("DOUBLE:  entry_Name DoubleVal");
}

void ext_Double_Value::on_Entry_Read() {
  entry_Name = field(0).get_String();
  Add(entry_Name, field(1).get_Double());
}

void ext_Bool_Value::on_Entry_Setup() {
  set_Entry_Param("BOOL:", ext_String, ext_Bool);
  add_Usage("BOOL:  entry_Name true|false");
}

void ext_Bool_Value::on_Entry_Read() {
  entry_Name = field(0).get_String();
  Add(entry_Name, field(1).get_Bool());
}

void ext_List_Of_Str::on_Entry_Setup() {
  set_Entry_Param("STR_LIST:", ext_String, ext_String);
  add_Usage("STR_LIST:  entry_Name string_List");
  add_Usage("list of string separeted by ',' surround by '" + quote + "'");
}

void ext_List_Of_Str::on_Entry_Read() {
  entry_Name = field(0).get_String();
  // The list is split at each comma and stored as a heap vector, which the registry owns.
  Add(entry_Name, new std::vector<std::string>(split_Str(field(1).get_String(), ',')));
}

void ext_List_Of_Int::on_Entry_Setup() {
  set_Entry_Param("INT_LIST:", ext_String, ext_String);
  add_Usage("INT_LIST:  entry_Name int_List");
  add_Usage("list of int separeted by ',' seround by '" + quote + "'");
}

void ext_List_Of_Int::on_Entry_Read() {
  entry_Name = field(0).get_String();
  // Each piece is first followed through "STR:" entries and then converted.
  std::vector<std::string> pieces = split_Str(field(1).get_String(), ',');
  auto* list = new std::vector<int>;
  for (size_t i = 0; i < pieces.size(); ++i) {
    std::string element = pieces[i];
    std::string number = "element no " + int_To_Str(static_cast<uint32_t>(i));
    // The whole chain of text macros is followed. A chain that comes back to
    // a text already met would never end: it is reported and the element
    // counts as no number.
    std::set<std::string> seen{element};
    bool cycle = false;
    // With STR: A "B" and STR: B "A", the element A goes to B and then back to A, which is already
    // in seen, so the loop stops there as a cycle.
    while (!cycle && ext_Str_Entry.Is_Exist(element)) {
      element = ext_Str_Entry.Get(element);
      cycle = !seen.insert(element).second;
    }
    if (cycle) error(number + " leads to a cycle of STR: texts at " + element + ". at ext_List_Of_Int");
    // A cycle gets format_String, so it also triggers the "is not number" error below.
    uint32_t format = cycle ? format_String : get_Str_Format(element);
    // Every piece takes a slot, even a bad one, so the list positions match the text.
    list->push_back(cycle ? 0 : str_To_Int(element, format));
    if (format == format_String) error(number + " is not number. at ext_List_Of_Int");
  }
  Add(entry_Name, list);
}

void ext_Enum_List::on_Entry_Setup() {
  set_Entry_Param("EXT_ENUM_LIST:", ext_String);
  add_Usage("EXT_ENUM_LIST:   list of string");
  add_Usage("list of string separeted by ',' seround by '" + quote + "'");
  add_Usage("any string will get int value from 0..list_Size-1");
}

void ext_Enum_List::on_Entry_Read() {
  std::vector<std::string> pieces = split_Str(field(0).get_String(), ',');
  // The pieces go into the same int registry as "NUMBER:". A repeated name keeps its last
  // position, so "A,B,A" gives A the value 2.
  for (size_t i = 0; i < pieces.size(); ++i) Add(pieces[i], static_cast<int>(i));
}

void ext_Str_Value::on_Entry_Setup() {
  set_Entry_Param("STR:", ext_String, ext_String);
  add_Usage("STR: entry_Name entry_String");
  add_Usage("entry_String surrounded by '" + quote + "'");
}

void ext_Str_Value::on_Entry_Read() {
  entry_Name = field(0).get_String();
  // The stored text can name another STR: entry; the INT_LIST reader follows such chains.
  Add(entry_Name, field(1).get_String());
}
