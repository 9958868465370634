// Base of every entry-file keyword class: the keyword, the declared fields,
// the help lines and the field step that turns a line's tokens into values.
#ifndef EXT_ENTRY_H
#define EXT_ENTRY_H

#include <string>
#include <vector>

#include "KrvFastList.h"
#include "krv_Translate_Field.h"

class ext_Entry {
 public:
  // Appends the object to the reader's entry list; keyword objects are
  // globals that live to unload.
  ext_Entry();
  ext_Entry(const ext_Entry&) = delete;
  ext_Entry& operator=(const ext_Entry&) = delete;

  // Declares the keyword and the line's fields; the first must be the name
  // (ext_String), the first ext_Not_In_Use ends the list.
  void set_Entry_Param(const std::string& keyword, ext_Field_Type t1, ext_Field_Type t2 = ext_Not_In_Use,
                       ext_Field_Type t3 = ext_Not_In_Use, ext_Field_Type t4 = ext_Not_In_Use,
                       ext_Field_Type t5 = ext_Not_In_Use, ext_Field_Type t6 = ext_Not_In_Use,
                       ext_Field_Type t7 = ext_Not_In_Use, ext_Field_Type t8 = ext_Not_In_Use,
                       ext_Field_Type t9 = ext_Not_In_Use, ext_Field_Type t10 = ext_Not_In_Use,
                       ext_Field_Type t11 = ext_Not_In_Use);
  bool add_Field_Type(ext_Field_Type type);
  void add_Usage(const std::string& line);
  void print_Usage() const;
  // What print_Usage writes, for an error block: "Format is:", then each usage line.
  std::vector<std::string> usage_Lines() const;
  // The entry error block, then the internal-error stop.
  void error(const std::string& message) const;

  bool check_Field_Count(const std::vector<std::string>& tokens) const;
  // Converts the fields and hands them to on_Entry_Read; false when a field
  // is missing or does not convert (nothing is stored then).
  bool parse_Line(const std::vector<std::string>& tokens);

  virtual void on_Entry_Setup() = 0;
  virtual void on_Entry_Read() = 0;

  const std::string& get_Keyword() const { return keyword; }
  bool is_Param_Set() const { return params_Set; }
  int get_Field_Count() const { return fields.getSize(); }

 protected:
  ~ext_Entry() = default;
  krv_Translate_Field& field(uint32_t i) { return fields[i]; }

  std::string keyword;
  std::vector<std::string> usage;
  std::string entry_Name;
  KrvFastList<krv_Translate_Field> fields;
  bool params_Set = false;
};

#endif
