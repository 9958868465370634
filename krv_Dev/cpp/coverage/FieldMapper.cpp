#include "FieldMapper.h"

#include <fstream>

#include "KrvConfig.h"
#include "KrvCoverFiles.h"
#include "KrvCoverGlobals.h"
#include "KrvUtil.h"

void FieldMapEntry::set_Values(const std::string& name_, const std::vector<int32_t>& valVec,
                               const std::vector<std::string>& valNameVec) {
  values.clear();
  name = name_;
  for (size_t i = 0; i < valVec.size() && i < valNameVec.size(); ++i) values[valVec[i]] = valNameVec[i];
}

void FieldMapEntry::reset() {
  name.clear();
  values.clear();
}

FieldMapper::FieldMapper(bool load) {
  if (load) Load("");
}

FieldMapper* FieldMapper::get_Shared() {
  krv_Cover_Globals& g = krv_Cover_State();
  if (!g.field_Map) g.field_Map = new FieldMapper(false);
  return g.field_Map;
}

bool FieldMapper::set_Field_Name(const std::string& structName, int32_t fieldIndex, const std::string& fieldName) {
  if (structName.empty() || fieldIndex < 0 || fieldName.empty()) return false;
  structures[structName][fieldIndex].name = fieldName;
  return true;
}

bool FieldMapper::set_Value_Name(const std::string& structName, int32_t fieldIndex, int32_t value,
                                 const std::string& valueName) {
  if (structName.empty() || fieldIndex < 0 || valueName.empty()) return false;
  structures[structName][fieldIndex].values[value] = valueName;
  return true;
}

std::string FieldMapper::get_Field_Name(const std::string& structName, int32_t fieldIndex) const {
  auto s = structures.find(structName);
  if (s == structures.end()) return "";
  auto f = s->second.find(fieldIndex);
  return f == s->second.end() ? "" : f->second.name;
}

std::string FieldMapper::get_Value_Name(const std::string& structName, int32_t fieldIndex, int32_t value) const {
  auto s = structures.find(structName);
  if (s == structures.end()) return "";
  auto f = s->second.find(fieldIndex);
  if (f == s->second.end()) return "";
  auto v = f->second.values.find(value);
  return v == f->second.values.end() ? "" : v->second;
}

std::string FieldMapper::get_File_Path() {
  if (directory.empty()) directory = krv_Cover_Work_Dir();
  return krv_Append_Path(directory, "field_map");
}

namespace {

// A line break inside a name would start a new line of the file.
std::string one_Line(const std::string& text) {
  std::string line = text;
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  return line;
}

// "<number> <name>", split at blanks: a decimal number (a minus sign allowed,
// so that what Save writes reads back), then the second word when there are
// exactly two, else the rest of the line from the second word on.
bool parse_Numbered(const std::string& text, int32_t& number, std::string& name) {
  const std::vector<std::string> words = split_Str(text, ' ');
  if (words.size() < 2) return false;
  const std::string& word = words[0];
  std::string digits = word[0] == '-' ? word.substr(1) : word;
  if (!is_Dec_Str(digits)) return false;
  number = str_To_Dec(word);
  name = words.size() == 2 ? words[1] : text.substr(text.find(words[1], text.find(' ')));
  return true;
}

}  // namespace

bool FieldMapper::Save() {
  const std::string path = get_File_Path();
  make_Dir_Path(directory);
  std::ofstream out(path, std::ios::out | std::ios::trunc);
  for (const auto& [s_Name, fields] : structures) {
    out << '@' << one_Line(s_Name) << '\n';
    for (const auto& [index, entry] : fields) {
      out << '$' << index << ' ' << (entry.name.empty() ? "Field" + std::to_string(index) : one_Line(entry.name)) << '\n';
      for (const auto& [value, v_Name] : entry.values) out << value << ' ' << one_Line(v_Name) << '\n';
    }
  }
  out.close();
  if (out) return true;
  krv_Print("Error ***: can't write the field-name map " + path);
  return false;
}

bool FieldMapper::Load(const std::string& dir) {
  directory = dir;
  const std::string path = get_File_Path();
  if (!is_File_Exist(path)) return false;
  std::ifstream in(path);
  if (!in) return false;
  std::string s_Name;
  Fields s_Fields;
  int32_t f_Index = -1;
  std::string f_Name;
  std::vector<int32_t> vals;
  std::vector<std::string> names;
  auto store_Field = [&]() {
    if (f_Index == -1) return;
    s_Fields[f_Index].set_Values(f_Name, vals, names);
    vals.clear();
    names.clear();
    f_Index = -1;
  };
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    if (line[0] == '@' || line[0] == '$') store_Field();
    if (line[0] == '@') {
      if (!s_Name.empty()) merge(s_Name, s_Fields);
      s_Fields.clear();
      s_Name = line.substr(1);
      continue;
    }
    int32_t number = 0;
    std::string name;
    // A line that does not hold a number and a name is skipped.
    if (!parse_Numbered(line[0] == '$' ? line.substr(1) : line, number, name)) continue;
    if (line[0] == '$') {
      if (number < 0) continue;
      f_Index = number;
      f_Name = name;
    } else {
      vals.push_back(number);
      names.push_back(name);
    }
  }
  store_Field();
  if (!s_Name.empty()) merge(s_Name, s_Fields);
  return true;
}

void FieldMapper::merge(const std::string& structName, const Fields& fields) {
  if (fields.empty()) return;
  Fields& target = structures[structName];
  for (const auto& [index, entry] : fields) target[index] = entry;
}
