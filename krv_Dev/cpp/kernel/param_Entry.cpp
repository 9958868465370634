/*
 * Builds each typed option from its default line. set checks that the line has the shape "name =
 * value..." and hands the third token to the subclass's set_Value. Each base getter reports a type
 * mismatch and still returns its stored field. Each subclass overrides only the getter of its own
 * type, so only that one returns without an error.
 */
#include "param_Entry.h"

#include "KrvUtil.h"
#include "param_Entry_Manager.h"

void param_Entry::init(const std::string& default_Line, param_Entry_Manager* section) {
  // The line is recorded before parsing, so an error in the default line itself can name it.
  param_Entry_Manager::current_Line = default_Line;
  set(param_Entry_Manager::prepare_Line(default_Line));
  if (section) section->add_Entry(this);
}

void param_Entry::error(const std::string& message) const { param_Error_Block(message, name); }

void param_Entry::set(const std::vector<std::string>& line_Tokens) {
  tokens = line_Tokens;
  name = tokens.empty() ? "" : tokens[0];
  line_Text = join_Str_List(tokens);
  // With fewer than three tokens nothing is set and the value keeps its default. A wrong second
  // token is reported, but the value is still applied.
  if (tokens.size() < 3) {
    error("to few parameter , value is meesing");
    return;
  }
  if (tokens[1] != "=") error("second parameter should be \"=\" ");
  set_Value(tokens[2]);
}

// Converts first and then reports a word, returning whatever str_To_Int gave for it.
int32_t param_Entry::to_Int(const std::string& token) const {
  int32_t value = str_To_Int(token, format_Detect);
  if (get_Str_Format(token) == format_String) error("parameter \"" + token + "\" should be numeric value");
  return value;
}

std::string param_Entry::get_String() {
  error("string is not correct for this param_Entry ");
  return string_Value;
}

int32_t param_Entry::get_Int() {
  error("int is not correct for this param_Entry ");
  return int_Value;
}

bool param_Entry::get_Bool() {
  error("bool is not correct for this param_Entry ");
  return bool_Value;
}

std::vector<std::string> param_Entry::get_Str_List() {
  error("string list is not correct for this param_Entry ");
  return string_List;
}

std::vector<int32_t> param_Entry::get_Int_List() {
  error("int list is not correct for this param_Entry ");
  return int_List;
}

void param_Entry_String::set_Value(const std::string& value_Token) {
  if (value_Token.empty() || value_Token[0] != '"') {
    string_Value = value_Token;
    return;
  }
  // A quoted value is taken from line_Text between its first two double quotes; with no closing
  // quote the value is empty.
  size_t open = line_Text.find('"');
  size_t close = line_Text.find('"', open + 1);
  string_Value = close == std::string::npos ? "" : line_Text.substr(open + 1, close - open - 1);
}

void param_Entry_Bool::set_Value(const std::string& value_Token) {
  // Anything but true, TRUE, false or FALSE is reported and reads as false.
  bool_Value = value_Token == "true" || value_Token == "TRUE";
  if (!bool_Value && value_Token != "false" && value_Token != "FALSE")
    error("parameter \"" + value_Token + "\" should be true||TRUE||false||FALSE");
}

void param_Entry_Str_List::set_Value(const std::string&) {
  // Appends every token from the third onward, so setting the entry again adds to the list already
  // held.
  string_List.insert(string_List.end(), tokens.begin() + 2, tokens.end());
}

void param_Entry_Int_List::set_Value(const std::string&) {
  // Converts every token from the third onward; each non-numeric token is reported but still
  // added.
  for (size_t i = 2; i < tokens.size(); ++i) int_List.push_back(to_Int(tokens[i]));
}
