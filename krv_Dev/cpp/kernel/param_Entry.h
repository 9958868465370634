// One typed option of the options file, with its default line.
#ifndef PARAM_ENTRY_H
#define PARAM_ENTRY_H

#include <cstdint>
#include <string>
#include <vector>

class param_Entry_Manager;

// Holds a value slot for every type. Each subclass fills one slot through set_Value and overrides
// only the matching getter.
class param_Entry {
 public:
  virtual ~param_Entry() = default;

  // Applies the tokens of one line: name, "=", value...
  void set(const std::vector<std::string>& line_Tokens);
  // These base getters report the mismatch through error and return the stored field anyway.
  virtual std::string get_String();
  virtual int32_t get_Int();
  virtual bool get_Bool();
  virtual std::vector<std::string> get_Str_List();
  virtual std::vector<int32_t> get_Int_List();

  const std::string& get_Name() const { return name; }
  const std::string& get_Line_Text() const { return line_Text; }
  // init does not set the manager; only this setter writes it.
  void set_Manager(param_Entry_Manager* m) { manager = m; }
  void error(const std::string& message) const;

 protected:
  // Builds the entry from its default line and registers it with the section.
  void init(const std::string& default_Line, param_Entry_Manager* section);
  // set calls this with the third token, and only when the line has at least three tokens.
  virtual void set_Value(const std::string& value_Token) = 0;
  int32_t to_Int(const std::string& token) const;

  // The line's first token, or empty when the line has none.
  std::string name;
  std::string string_Value;
  int32_t int_Value = 0;
  bool bool_Value = false;
  std::vector<std::string> string_List;
  std::vector<int32_t> int_List;
  // The tokens of the last line set; the list subclasses read their values from index 2 on.
  std::vector<std::string> tokens;
  // The tokens joined into one text; the string subclass reads a quoted value from it.
  std::string line_Text;
  param_Entry_Manager* manager = nullptr;
};

class param_Entry_String : public param_Entry {
 public:
  // init runs in the subclass constructor's body, after the base is built, so set_Value dispatches
  // to this subclass's override.
  param_Entry_String(const std::string& default_Line, param_Entry_Manager* section) {
    init(default_Line, section);
  }
  std::string get_String() override { return string_Value; }

 protected:
  void set_Value(const std::string& value_Token) override;
};

class param_Entry_Int : public param_Entry {
 public:
  param_Entry_Int(const std::string& default_Line, param_Entry_Manager* section) { init(default_Line, section); }
  int32_t get_Int() override { return int_Value; }

 protected:
  void set_Value(const std::string& value_Token) override { int_Value = to_Int(value_Token); }
};

class param_Entry_Bool : public param_Entry {
 public:
  param_Entry_Bool(const std::string& default_Line, param_Entry_Manager* section) { init(default_Line, section); }
  bool get_Bool() override { return bool_Value; }

 protected:
  void set_Value(const std::string& value_Token) override;
};

// Takes every token from the third onward as one string each.
class param_Entry_Str_List : public param_Entry {
 public:
  param_Entry_Str_List(const std::string& default_Line, param_Entry_Manager* section) {
    init(default_Line, section);
  }
  std::vector<std::string> get_Str_List() override { return string_List; }

 protected:
  void set_Value(const std::string& value_Token) override;
};

// Takes every token from the third onward as an integer each.
class param_Entry_Int_List : public param_Entry {
 public:
  param_Entry_Int_List(const std::string& default_Line, param_Entry_Manager* section) {
    init(default_Line, section);
  }
  std::vector<int32_t> get_Int_List() override { return int_List; }

 protected:
  void set_Value(const std::string& value_Token) override;
};

#endif
