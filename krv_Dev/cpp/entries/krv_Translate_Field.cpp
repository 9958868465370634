/*
 * Converts one token of an entry-file line into the field's declared type, first putting a STR:
 * macro's text in its place when macros are allowed. A failed conversion raises the reader's error
 * count and reports the field number, the expected type name, and the reader's current line and
 * line counter, so a caller can tell whether a read was clean.
 */
#include "krv_Translate_Field.h"

#include "KrvErrorBlock.h"
#include "KrvUtil.h"
#include "ext_Value_Entries.h"
#include "krv_Ext_Entry_Manager.h"

const std::string ext_Field_Type_Name[5] = {"ext_String", "ext_Numeral", "ext_Bool", "ext_Double",
                                            "ext_Not_In_Use"};

// The type indexes the name table; any value past ext_Not_In_Use is clamped to it, so a type value
// of 7 gets the name "ext_Not_In_Use".
krv_Translate_Field::krv_Translate_Field(ext_Field_Type t, uint32_t number)
    : type(t), field_Number(number), type_Name(ext_Field_Type_Name[t <= ext_Not_In_Use ? t : ext_Not_In_Use]) {}

bool krv_Translate_Field::translate(const std::string& token, bool use_Macros) {
  raw = written = token;
  // One step only: a text that is itself a STR: name is not followed further.
  if (use_Macros && ext_Str_Entry.Is_Exist(token)) raw = ext_Str_Entry.Get(token);
  // A string field skips format detection; every other type detects the format of the text after
  // macro substitution.
  uint32_t format = type == ext_String ? format_String : get_Str_Format(raw);
  switch (type) {
    case ext_String:
      // A leading double quote is stripped along with the last character, so "\"a b\"" becomes "a
      // b"; a lone "\"" gives an empty string.
      string_Value = !raw.empty() && raw[0] == '"' ? raw.substr(1, raw.size() >= 2 ? raw.size() - 2 : 0) : raw;
      return true;
    case ext_Numeral:
      if (format == format_String) {
        // A word names a number; the token as written, not a macro's text.
        if (!ext_Number_Entry.Is_Exist(token)) return fail();
        int_Value = ext_Number_Entry.Get(token);
        return true;
      }
      // A non-word numeral is converted in the format that was detected for it.
      int_Value = str_To_Int(raw, format);
      return true;
    case ext_Bool:
      if (raw != "true" && raw != "false") return fail();
      bool_Value = raw == "true";
      return true;
    case ext_Double:
      // A double takes any non-word format; a bool takes only exact lowercase "true" or "false".
      if (format == format_String) return fail();
      double_Value = str_To_Double(raw);
      return true;
    // ext_Not_In_Use, or any other type, always fails.
    default:
      return fail();
  }
}

// Always returns false, so a caller can return fail() directly.
bool krv_Translate_Field::fail() {
  krv_Ext_Entry_Manager::count_Error();
  krv_Report(
      KrvMsg::translate_Field,
      {"The error is:", "Field number " + int_To_Str(field_Number) + " should be " + type_Name + " but it is not",
       "Line is " + krv_Ext_Entry_Manager::get_Current_Line(),
       "The error is in line number " + int_To_Str(krv_Ext_Entry_Manager::get_Line_Counter()),
       "Stopping simulation!"});
  return false;
}
