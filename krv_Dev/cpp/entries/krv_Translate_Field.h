// One field of an entry-file line: its declared type and its converted value.
#ifndef KRV_TRANSLATE_FIELD_H
#define KRV_TRANSLATE_FIELD_H

#include <cstdint>
#include <string>

enum ext_Field_Type : uint32_t {
  ext_String = 0,
  ext_Numeral = 1,
  ext_Bool = 2,
  ext_Double = 3,
  ext_Not_In_Use = 4,
};

// "ext_String" ... "ext_Not_In_Use", indexed by the type.
extern const std::string ext_Field_Type_Name[5];

class krv_Translate_Field {
 public:
  krv_Translate_Field() = default;
  krv_Translate_Field(ext_Field_Type type, uint32_t field_Number);

  // Converts one token into this field; a STR: name stands for its text when
  // macros are allowed. A failure is reported and gives false.
  bool translate(const std::string& token, bool use_Macros);

  std::string get_String() const { return string_Value; }
  int32_t get_Int() const { return int_Value; }
  bool get_Bool() const { return bool_Value; }
  double get_Double() const { return double_Value; }
  std::string get_Raw() const { return raw; }
  // The token as the line wrote it, before any STR: text replaced it.
  std::string get_Token() const { return written; }
  ext_Field_Type get_Type() const { return type; }

 private:
  bool fail();

  ext_Field_Type type = ext_Not_In_Use;
  int32_t int_Value = 0;
  uint32_t field_Number = 0;
  double double_Value = 0.0;
  bool bool_Value = false;
  std::string type_Name;
  std::string string_Value;
  std::string raw;
  std::string written;
};

#endif
