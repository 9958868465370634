/*
 * Implements the parts that all entry keywords share. Each object adds itself to the reader's list
 * when it is built. set_Entry_Param declares its field types. parse_Line converts a tokenised line
 * field by field and then calls on_Entry_Read to store it. Errors add to the reader's error count
 * and print the message with the usage help.
 */
#include "ext_Entry.h"

#include "KrvConfig.h"
#include "KrvErrorBlock.h"
#include "krv_Ext_Entry_Manager.h"

ext_Entry::ext_Entry() { krv_Ext_Entry_Manager::entry_List().push_back(this); }

void ext_Entry::set_Entry_Param(const std::string& key, ext_Field_Type t1, ext_Field_Type t2, ext_Field_Type t3,
                                ext_Field_Type t4, ext_Field_Type t5, ext_Field_Type t6, ext_Field_Type t7,
                                ext_Field_Type t8, ext_Field_Type t9, ext_Field_Type t10, ext_Field_Type t11) {
  keyword = key;
  fields.clear();
  // params_Set stays false when the first type is not the name string, and the entry is left with
  // no fields.
  params_Set = false;
  if (t1 != ext_String) {
    error("First field should be of type external string (the entry name) but it is not");
    return;
  }
  fields.pushBack(krv_Translate_Field(t1, 0));
  params_Set = true;
  // Types are taken in order up to the first ext_Not_In_Use; later ones are ignored. For example,
  // (ext_String, ext_Numeral, ext_Not_In_Use, ext_Bool) declares two fields.
  for (ext_Field_Type t : {t2, t3, t4, t5, t6, t7, t8, t9, t10, t11})
    if (!add_Field_Type(t)) break;
}

bool ext_Entry::add_Field_Type(ext_Field_Type type) {
  if (type == ext_Not_In_Use) return false;
  // Each field is given its position, which is the size before the push: the second field gets 1.
  fields.pushBack(krv_Translate_Field(type, static_cast<uint32_t>(fields.getSize())));
  return true;
}

void ext_Entry::add_Usage(const std::string& line) { usage.push_back(line); }

void ext_Entry::print_Usage() const {
  for (const std::string& line : usage_Lines()) krv_Print(line);
}

std::vector<std::string> ext_Entry::usage_Lines() const {
  std::vector<std::string> lines = {"Format is:"};
  lines.insert(lines.end(), usage.begin(), usage.end());
  return lines;
}

void ext_Entry::error(const std::string& message) const {
  // Counting here is what makes Read_Ext_File report failure for this read.
  krv_Ext_Entry_Manager::count_Error();
  std::vector<std::string> lines = {"Error ***: at ", "The error is:", message};
  const std::vector<std::string> help = usage_Lines();
  lines.insert(lines.end(), help.begin(), help.end());
  lines.push_back("Stopping simulation!");
  krv_Report(KrvMsg::entry, lines);
}

bool ext_Entry::check_Field_Count(const std::vector<std::string>& tokens) const {
  // Token 0 is the keyword, so a line needs one more token than there are fields; extra tokens are
  // accepted. With 3 fields, 4 tokens pass and 3 fail. The size test keeps size() - 1 from
  // wrapping on an empty list.
  return tokens.size() >= 1 && tokens.size() - 1 >= static_cast<size_t>(fields.getSize());
}

bool ext_Entry::parse_Line(const std::vector<std::string>& tokens) {
  if (!check_Field_Count(tokens)) {
    error("Parsing Error: Invalid Format - too few fields at the current line.");
    return false;
  }
  for (int i = 0; i < fields.getSize(); ++i)
    if (!fields[i].translate(tokens[i + 1], i != 0)) return false;
  on_Entry_Read();
  return true;
}
