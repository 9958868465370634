#include "param_Entry_Manager.h"

#include <sstream>

#include "KrvConfig.h"
#include "KrvFileIo.h"
#include "KrvUtil.h"
#include "param_Entry.h"

std::string param_Entry_Manager::current_Line;
int param_Entry_Manager::line_Number = 0;
bool param_Entry_Manager::error_Flag = false;

void param_Entry_Manager::reset_Globals() {
  current_Line.clear();
  line_Number = 0;
  error_Flag = false;
}

param_Entry_Manager::param_Entry_Manager(const std::string& section, const std::string& file)
    : section_Name(section), file_Name(file) {}

void param_Entry_Manager::add_Entry(param_Entry* entry) {
  if (!entry) return;
  entry->set_Manager(this);
  entries.emplace(entry->get_Name(), entry);
}

std::vector<std::string> param_Entry_Manager::prepare_Line(const std::string& raw) {
  std::string line = raw;
  size_t cut = line.find("--");
  if (cut == std::string::npos) cut = line.find("//");
  if (cut != std::string::npos) line.erase(cut);
  if (is_Blank(line)) {
    current_Line = line;
    return {};
  }
  line = replace_All(line, "=", " = ");
  current_Line = line;
  return split_Str(line, ' ');
}

bool param_Entry_Manager::read_File() {
  std::string text;
  current_Line.clear();
  line_Number = 0;
  const KrvFileResult read = krv_Read_Regular_File(file_Name, text);
  if (read.missing()) return true;
  // A file that is there but cannot be read is a configuration error, not a
  // reason to run silently on the defaults.
  if (!read.ok()) {
    error("configuration file " + file_Name + " exists but could not be read: " + read.describe());
    return false;
  }
  std::istringstream in(text);
  std::string raw;
  line_Number = 0;
  while (std::getline(in, raw)) {
    ++line_Number;
    // A file written with CRLF line ends reads like the same file with LF.
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    tokens = prepare_Line(raw);
    if (tokens.empty()) continue;
    parse_Line();
  }
  return !error_Flag;
}

void param_Entry_Manager::parse_Line() {
  auto it = entries.find(tokens[0]);
  if (it == entries.end()) {
    print_Examples();
    error("entry name \"" + tokens[0] + "\" is not valid it must be from one if following list");
    return;
  }
  it->second->set(tokens);
}

void param_Entry_Manager::print_Examples() {
  KrvConfig::print_Banner();
  krv_Print("The following lines are example of valid line for all the configuration options");
  for (auto& [entry_Name, entry] : entries) krv_Print(entry->get_Line_Text());
}

void param_Entry_Manager::error(const std::string& message) const { param_Error_Block(message, section_Name); }

param_Entry* param_Entry_Manager::create_Entry(int type, const std::string& line, param_Entry_Manager* section) {
  switch (type) {
    case 0: return new param_Entry_String(line, section);
    case 1: return new param_Entry_Int(line, section);
    case 2: return new param_Entry_Bool(line, section);
    case 3: return new param_Entry_Str_List(line, section);
    case 4: return new param_Entry_Int_List(line, section);
    default: return nullptr;
  }
}

void param_Error_Block(const std::string& message, const std::string& name) {
  KrvConfig::print_Banner();
  krv_Print("Error at configuration param entry ");
  krv_Print("The error is :");
  // A line of any length is echoed at a bounded length, the cut marked.
  krv_Print(krv_Clip_For_Message(message, 2 * krv_Echo_Max_Chars()));
  krv_Print("line number at configuration file is :" + std::to_string(param_Entry_Manager::line_Number));
  krv_Print("line at configuration file is :" + krv_Clip_For_Message(param_Entry_Manager::current_Line));
  if (!name.empty()) krv_Print("name is " + name);
  param_Entry_Manager::error_Flag = true;
}
