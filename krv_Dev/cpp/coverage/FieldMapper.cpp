#include "FieldMapper.h"

#include <algorithm>
#include <sstream>

#include "KrvConfig.h"
#include "KrvCoverFiles.h"
#include "KrvCoverGlobals.h"
#include "KrvFileIo.h"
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

// A line break inside a name would start a new line of the file; a blank in
// its place reads the same when the name is shown. Every other byte, a
// carriage return included, is written as it is.
std::string one_Line(const std::string& text) {
  std::string line = text;
  for (char& c : line)
    if (c == '\n') c = ' ';
  return line;
}

bool blank_Char(char c) { return c == ' ' || c == '\t'; }

size_t skip_Blanks(const std::string& text, size_t at) {
  while (at < text.size() && blank_Char(text[at])) ++at;
  return at;
}

// text[from, to) as a decimal number: digits with an optional minus sign
// (Save writes negative values), within 32 bits. A number out of range is
// refused rather than wrapped onto another value.
bool parse_Number(const std::string& text, size_t from, size_t to, int32_t& number) {
  const bool negative = from < to && text[from] == '-';
  if (negative) ++from;
  if (from == to) return false;
  const int64_t limit = negative ? int64_t{1} << 31 : (int64_t{1} << 31) - 1;
  int64_t value = 0;
  for (size_t i = from; i < to; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
    if (value > limit) return false;
  }
  number = static_cast<int32_t>(negative ? -value : value);
  return true;
}

// "<number> <name>", blanks and tabs separating: the name runs from its first
// word to the end of the line; a name of one word is that word alone, without
// the blanks after it. A one-word name loses a trailing carriage return too,
// which Save could not write back apart from a CRLF line end.
bool parse_Numbered(const std::string& text, int32_t& number, std::string& name) {
  const size_t start = skip_Blanks(text, 0);
  size_t end = start;
  while (end < text.size() && !blank_Char(text[end])) ++end;
  if (!parse_Number(text, start, end, number)) return false;
  name = text.substr(skip_Blanks(text, end));
  const size_t blank = std::min(name.find_first_of(" \t"), name.size());
  const bool one_Word = skip_Blanks(name, blank) == name.size();
  if (one_Word) {
    name.erase(blank);
    while (!name.empty() && name.back() == '\r') name.pop_back();
  }
  return !name.empty();
}

std::string map_Text(const std::map<std::string, FieldMapper::Fields>& structures) {
  std::string text;
  for (const auto& [s_Name, fields] : structures) {
    text += '@' + one_Line(s_Name) + '\n';
    for (const auto& [index, entry] : fields) {
      const std::string name = entry.name.empty() ? "Field" + std::to_string(index) : one_Line(entry.name);
      text += '$' + std::to_string(index) + ' ' + name + '\n';
      for (const auto& [value, v_Name] : entry.values)
        text += std::to_string(value) + ' ' + one_Line(v_Name) + '\n';
    }
  }
  return text;
}

}  // namespace

bool FieldMapper::Save() {
  const std::string path = get_File_Path();
  make_Dir_Path(directory);
  // Through a temporary renamed over the file: a run killed during the save
  // leaves the previous map, never a cut one.
  const KrvFileResult written = krv_Write_Whole_Atomic(path, map_Text(structures));
  if (written.ok()) return true;
  if (written.status == KrvFileStatus::failed && krv_Cover_Folder_Error(directory, written.code)) return false;
  // A coverage folder that could not be made was said once already.
  if (krv_Cover_State().folder_Failed && directory == krv_Cover_Work_Dir()) return false;
  krv_Cover_Error("Error ***: can't write the field-name map " + path + ": " + written.describe());
  return false;
}

bool FieldMapper::Load(const std::string& dir) {
  directory = dir;
  const std::string path = get_File_Path();
  std::string text;
  const KrvFileResult read = krv_Read_Regular_File(path, text);
  if (read.missing()) return false;
  if (!read.ok()) {
    krv_Cover_Error("Error ***: can't read the field-name map " + path + ": " + read.describe());
    return false;
  }
  std::istringstream in(text);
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
    // Carriage returns ending a line belong to its line end (CRLF files).
    while (!line.empty() && line.back() == '\r') line.pop_back();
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
