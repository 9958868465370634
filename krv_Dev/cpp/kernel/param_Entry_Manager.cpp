/*
 * Reads one section's options file line by line, strips comments, splits each line into tokens and
 * hands them to the entry named by the first token. Entries built by create_Entry are registered
 * with add_Entry and keyed by name, and read_File then runs prepare_Line and parse_Line on each
 * line. The current line, its number and the error flag are static, so every section and every
 * error block share them. Each constructor registers reset_Globals with the kernel layer to clear
 * them.
 */
#include "param_Entry_Manager.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>

#include "KrvConfig.h"
#include "KrvErrorBlock.h"
#include "KrvCoreGlobals.h"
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
    : section_Name(section), file_Name(file) {
  krv_Register_Reset(KrvLayer::kernel, &reset_Globals);
}

// A null entry is ignored. On a duplicate name the map keeps the earlier entry, though the later
// one is still pointed at this manager.
void param_Entry_Manager::add_Entry(param_Entry* entry) {
  if (!entry) return;
  entry->set_Manager(this);
  entries.emplace(entry->get_Name(), entry);
}

// A "--" anywhere cuts the line, and "//" is looked for only when there is no "--". A blank line
// gives no tokens. Each = is padded with spaces, so a=5 becomes a = 5 before the split.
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

namespace {

// No options file comes near these sizes; a larger file or line is refused
// instead of being read into memory whole.
constexpr uint64_t max_Options_Bytes = uint64_t(1) << 20;
constexpr size_t max_Options_Line = 1023;

}  // namespace

bool param_Entry_Manager::read_File() {
  current_Line.clear();
  line_Number = 0;
  KrvFileResult opened;
  FILE* in = krv_Open_Regular_File(file_Name, opened);
  if (!in && opened.missing()) return true;
  // A file that is there but cannot be read is a configuration error, not a
  // reason to run silently on the defaults.
  if (!in) {
    error("configuration file " + file_Name + " exists but could not be read: " + opened.describe());
    return false;
  }
  struct stat info;
  // If fstat fails the size goes unchecked and the file is read.
  if (fstat(fileno(in), &info) == 0 && static_cast<uint64_t>(info.st_size) > max_Options_Bytes) {
    std::fclose(in);
    error("configuration file " + file_Name + " is not read: it holds " + std::to_string(info.st_size) +
          " bytes, more than the " + std::to_string(max_Options_Bytes) + " an options file may have");
    return false;
  }
  std::string raw;
  bool ended = true;
  // A file written with CRLF line ends reads like the same file with LF.
  while (krv_Read_Line_Piece(in, raw, max_Options_Line, ended)) {
    ++line_Number;
    // The line passed 1023 characters, so its rest is skipped and counted into the reported
    // length.
    if (!ended) {
      const uint64_t length = raw.size() + krv_Skip_Line_Rest(in);
      current_Line = raw.substr(0, krv_Echo_Max_Chars());
      error("line longer than " + std::to_string(max_Options_Line) + " characters (" + std::to_string(length) +
            "), it is not read; its first " + std::to_string(current_Line.size()) + " characters are shown");
      continue;
    }
    tokens = prepare_Line(raw);
    if (tokens.empty()) continue;
    parse_Line();
  }
  std::fclose(in);
  // The flag is static, so an error from any earlier section also fails this read.
  return !error_Flag;
}

// The matched entry receives all the tokens, its name included. An unknown name first lists every
// valid example line.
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

// Type codes 0 to 4 give string, int, bool, string list and int list entries. Any other code gives
// null, which add_Entry ignores.
param_Entry* param_Entry_Manager::create_Entry(int type, const std::string& line, param_Entry_Manager* section) {
  switch (type) {
    case 0:
      return new param_Entry_String(line, section);
    case 1:
      return new param_Entry_Int(line, section);
    case 2:
      return new param_Entry_Bool(line, section);
    case 3:
      return new param_Entry_Str_List(line, section);
    case 4:
      return new param_Entry_Int_List(line, section);
    default:
      return nullptr;
  }
}

// Setting error_Flag here is what makes read_File return false.
void param_Error_Block(const std::string& message, const std::string& name) {
  KrvConfig::print_Banner();
  // A line of any length is echoed at a bounded length, the cut marked.
  std::vector<std::string> lines = {
      "The error is :", krv_Clip_For_Message(message, 2 * krv_Echo_Max_Chars()),
      "line number at configuration file is :" + std::to_string(param_Entry_Manager::line_Number),
      "line at configuration file is :" + krv_Clip_For_Message(param_Entry_Manager::current_Line)};
  if (!name.empty()) lines.push_back("name is " + name);
  // Not counted here: the run's stop for a bad options file counts it.
  krv_Report(KrvMsg::param_Entry, lines);
  param_Entry_Manager::error_Flag = true;
}
