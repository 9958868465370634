/*
 * Reads entry files line by line and passes each line to the keyword object whose keyword is its
 * first token. Setup runs once: each keyword object declares its fields, and only objects that did
 * so are registered. In a file, only INCLUDE: lines are acted on until a START: line is seen.
 * After that, keyword lines are parsed and STOP: ends the file. Includes call start_Read
 * recursively, guarded by a cycle check and a depth limit. Every line read is added to a text
 * report, which is written once the outermost file is done, and every error is counted and
 * reported with the current file, line and echo.
 */
#include "krv_Ext_Entry_Manager.h"

#include "KrvFileIo.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "KrvConfig.h"
#include "KrvCoreGlobals.h"
#include "KrvErrorBlock.h"
#include "KrvUtil.h"
#include "ext_Entry.h"

// Keyword to its entry object; since registration uses emplace, the first object to claim a
// keyword keeps it.
std::map<std::string, ext_Entry*> krv_Ext_Entry_Manager::keyword_Map;
// Setup runs once per process; reset does not set this back, so keywords stay registered across
// runs.
bool krv_Ext_Entry_Manager::setup_Pending = true;
std::string krv_Ext_Entry_Manager::current_File;
std::string krv_Ext_Entry_Manager::current_Line;
int krv_Ext_Entry_Manager::line_Counter = 1;
bool krv_Ext_Entry_Manager::report_Open = false;
std::string krv_Ext_Entry_Manager::report_Text;
// Set when the report was first checked, so a report that cannot be written is refused once per
// run.
bool krv_Ext_Entry_Manager::report_Tried = false;
uint64_t krv_Ext_Entry_Manager::error_Count = 0;
// The resolved paths of the files being read, innermost last; its size is the include depth.
std::vector<std::string> krv_Ext_Entry_Manager::open_Files;

namespace {

// A line may hold this many characters, plus its line end.
constexpr size_t max_Piece = 1023;

// The echo of a line that was too long: its head, bounded as every echo is,
// and how many characters were left out.
std::string long_Line_Echo(const std::string& head, uint64_t length) {
  const size_t shown = std::min(head.size(), krv_Echo_Max_Chars());
  // length counts the whole line, so the number shown is every character left out of the echo, not
  // only those beyond the piece.
  return head.substr(0, shown) + " ... [" + std::to_string(length - shown) + " more characters]";
}

// Function-local, so the list exists whenever a registry constructor first calls it during load,
// whatever the order of static initialisation.
std::vector<void (*)()>& reset_Hooks() {
  static std::vector<void (*)()> hooks;
  return hooks;
}

// One name per file, however it is reached, so that a cycle is seen.
std::string resolved_Path(const std::string& name) {
  char path[PATH_MAX];
  // If realpath fails, for example on a missing file, the name is used as given, and a cycle can
  // then be seen only by that name.
  return realpath(name.c_str(), path) ? std::string(path) : name;
}

const char* const report_Path = ".//parse_Report.txt";

// The reason after the name, and for a file not found where it was looked for.
std::string open_Failure(const std::string& name, const KrvFileResult& result) {
  return "Failed to open file " + name + ": " + result.describe(name);
}

}  // namespace

// snprintf is called twice. The first call measures the text, and the second writes it into n + 1
// bytes for the terminator, which is then trimmed off. If n is 0 or negative, the text is empty or
// formatting failed, and nothing is added.
template <class... Args>
void krv_Ext_Entry_Manager::report(const char* format, Args... args) {
  if (!report_Open) return;
  const int n = std::snprintf(nullptr, 0, format, args...);
  if (n <= 0) return;
  const size_t at = report_Text.size();
  report_Text.resize(at + size_t(n) + 1);
  std::snprintf(&report_Text[at], size_t(n) + 1, format, args...);
  report_Text.resize(at + size_t(n));
}

void krv_Ext_Entry_Manager::save_Report() {
  if (!report_Open) return;
  // The whole report is written at once, replacing the file's earlier contents.
  const KrvFileResult written = krv_Write_Whole_Output(report_Path, report_Text);
  if (!written.ok()) {
    // Reported once: the report is given up for the run.
    report_Open = false;
    error(open_Failure(report_Path, written));
  }
}

std::vector<ext_Entry*>& krv_Ext_Entry_Manager::entry_List() {
  static std::vector<ext_Entry*> list;
  return list;
}

namespace {
// Called from each entry point, so the manager's reset is registered before any state it clears is
// built.
void hook_Reset() { krv_Register_Reset(KrvLayer::entries, &krv_Ext_Entry_Manager::reset); }
}  // namespace

void krv_Ext_Entry_Manager::add_Reset_Hook(void (*hook)()) {
  hook_Reset();
  std::vector<void (*)()>& hooks = reset_Hooks();
  // A hook is kept once, so clearing a registry twice in one reset cannot happen.
  if (std::find(hooks.begin(), hooks.end(), hook) == hooks.end()) hooks.push_back(hook);
}

void krv_Ext_Entry_Manager::count_Error() {
  hook_Reset();
  ++error_Count;
}

void krv_Ext_Entry_Manager::reset() {
  // The registries are cleared first, which frees what they own, and then the reader state is
  // reset.
  for (auto hook : reset_Hooks()) hook();
  report_Open = false;
  report_Text.clear();
  report_Tried = false;
  current_File.clear();
  current_Line.clear();
  line_Counter = 1;
  error_Count = 0;
  open_Files.clear();
}

void krv_Ext_Entry_Manager::setup_Entries() {
  hook_Reset();
  if (!setup_Pending) return;
  setup_Pending = false;
  for (ext_Entry* entry : entry_List()) {
    // on_Entry_Setup must call set_Entry_Param; otherwise the keyword is not registered, and the
    // error carries the entry so its usage is printed.
    entry->on_Entry_Setup();
    if (entry->is_Param_Set())
      register_Entry(entry);
    else
      error(
          "entry " + entry->get_Keyword() +
              " is not update. you must call function  set_Entry_Param at your virtual function on_Entry_Setup()",
          entry);
  }
}

void krv_Ext_Entry_Manager::register_Entry(ext_Entry* entry) { keyword_Map.emplace(entry->get_Keyword(), entry); }

ext_Entry* krv_Ext_Entry_Manager::find_Entry(const std::string& keyword) {
  auto it = keyword_Map.find(keyword);
  return it == keyword_Map.end() ? nullptr : it->second;
}

FILE* krv_Ext_Entry_Manager::open_File(const std::string& name, const char* mode) {
  FILE* file = nullptr;
  KrvFileResult result;
  if (mode[0] == 'r') {
    // A directory, a device or a pipe would block the open or give lines
    // forever: only regular files are read.
    file = krv_Open_Regular_File(name, result);
  } else {
    // The report, like every file the library writes: never a FIFO or a device.
    file = krv_Open_Output_File(name, KrvOutMode::truncate, result);
  }
  if (!file) error(open_Failure(name, result));
  return file;
}

bool krv_Ext_Entry_Manager::read_Piece(FILE* file, std::string& piece, bool& cut, uint64_t& length) {
  piece.clear();
  cut = false;
  int c;
  // The loop stops at max_Piece characters without reading further, so a line of exactly 1023
  // characters leaves its line end still in the file.
  while (piece.size() < max_Piece && (c = std::getc(file)) != EOF) {
    // A CR before LF, or at the end of the file, becomes one line end; a lone CR in the middle of
    // a line is kept as a character.
    if (c == '\r') {
      int next = std::getc(file);
      if (next == '\n' || next == EOF)
        c = '\n';
      else
        std::ungetc(next, file);
    }
    piece += static_cast<char>(c);
    if (c == '\n') break;
  }
  length = piece.size();
  // The function returns false only at the end of the file with nothing read. When the piece is
  // full and has no line end yet, one more character decides whether the line really ended.
  if (piece.size() < max_Piece || piece.back() == '\n') return !piece.empty();
  // Full: the line may end right here (1023 characters, then its line end).
  int next = std::getc(file);
  if (next == '\r') {
    const int after = std::getc(file);
    if (after == '\n' || after == EOF)
      next = '\n';
    else {
      std::ungetc(after, file);
      ++length;  // the carriage return belongs to the line
    }
  }
  if (next == '\n') {
    piece += '\n';
  } else if (next != EOF) {
    // Reading the rest piece by piece would make each piece a line of its own.
    if (next != '\r') std::ungetc(next, file);
    cut = true;
    length += krv_Skip_Line_Rest(file);
  }
  return !piece.empty();
}

bool krv_Ext_Entry_Manager::is_Ignored(const std::string& line) {
  // A line is skipped if it starts with a space, is blank, or has '/' as its first or second
  // character.
  return line[0] == ' ' || is_Blank(line) || line[0] == '/' || (line.size() > 1 && line[1] == '/');
}

namespace {
bool is_Separator(char c) { return c == ' ' || c == '\t'; }
}  // namespace

// A token that opens with a quote runs to the closing quote, then on to the next separator, with
// the quotes kept: "a b"c d gives the tokens "a b"c and d. The function returns false if a quote
// is never closed.
bool krv_Ext_Entry_Manager::split_Line(const std::string& line, std::vector<std::string>& tokens) {
  tokens.clear();
  size_t at = 0;
  while (at < line.size()) {
    if (is_Separator(line[at])) {
      ++at;
      continue;
    }
    size_t end = at;
    if (line[at] == '"') {
      end = line.find('"', at + 1);
      if (end == std::string::npos) return false;
    }
    while (end < line.size() && !is_Separator(line[end])) ++end;
    tokens.push_back(line.substr(at, end - at));
    at = end;
  }
  return true;
}

void krv_Ext_Entry_Manager::check_Start(bool& started, const char* line) {
  if (line[0] == 'S' && get_First_Word(line) == "START:") started = true;
}

bool krv_Ext_Entry_Manager::is_Include(const char* line) {
  return line[0] == 'I' && get_First_Word(line) == "INCLUDE:";
}

void krv_Ext_Entry_Manager::start_Read(const std::string& file) {
  read_File(file);
  // Nested includes also come through here, but only the outermost call finds open_Files empty, so
  // the report is written once.
  if (open_Files.empty()) save_Report();
}

void krv_Ext_Entry_Manager::read_File(const std::string& file) {
  setup_Entries();
  current_File = file;
  open_Report();
  FILE* in = open_File(file, "r");
  krv_Print("start read file " + file);
  report("start read file %s", file.c_str());
  // Returning before the push keeps open_Files balanced with the pop below.
  if (!in) return;
  open_Files.push_back(resolved_Path(file));

  bool started = false;
  int count = 1;
  std::string piece;
  bool cut = false;
  uint64_t length = 0;
  while (read_Piece(in, piece, cut, length)) {
    line_Counter = count;
    ++count;
    if (cut) {
      // One report line and at most one error for the whole line, each
      // with a bounded echo of it.
      current_Line = long_Line_Echo(piece, length);
      report("read line %d %s\n", line_Counter, current_Line.c_str());
      // A cut line that is ignored, or comes before START: and is not an include, gets its report
      // line but no error.
      if (is_Ignored(piece) || (!started && !is_Include(piece.c_str()))) continue;
      error("Line longer than " + int_To_Str(static_cast<uint32_t>(max_Piece)) +
            " characters, it is not read: " + std::to_string(length) + " characters");
      continue;
    }
    report("read line %d %s", line_Counter, piece.c_str());
    // The line end is dropped before the echo and the split, so the last token does not carry it.
    if (piece.back() == '\n') piece.pop_back();
    current_Line = piece;
    if (is_Ignored(piece)) continue;
    if (!started && !is_Include(piece.c_str())) {
      check_Start(started, piece.c_str());
      continue;
    }
    std::vector<std::string> tokens;
    if (!split_Line(piece, tokens)) {
      error("A quoted text has no closing double quote");
      continue;
    }
    // Keywords are checked first. Before START:, only an INCLUDE: line reaches this point; after
    // START:, an include is not handled and gets the error below.
    if (ext_Entry* entry = find_Entry(tokens[0])) {
      if (!entry->parse_Line(tokens)) error("Parsing Error");
    } else if (!started) {
      do_Include(tokens);
      // The include changed current_File, so it is restored for errors on this file's later lines.
      current_File = file;
    } else if (tokens[0] == "STOP:") {
      // Lines after STOP: in this file are not read.
      finish_Read();
      break;
    } else {
      error("Unrecognize current line, there is no entry with this key");
    }
  }
  open_Files.pop_back();
  std::fclose(in);
}

void krv_Ext_Entry_Manager::open_Report() {
  // Tried once: a report that cannot be written is reported once, not at
  // every file read.
  if (report_Tried) return;
  report_Tried = true;
  // Like every file the library writes: a FIFO, a device or a directory in
  // its place is refused and left as it is.
  struct stat info;
  // A missing report file is accepted, since writing it later creates the file; only an existing
  // non-regular path is refused.
  report_Open = !(::stat(report_Path, &info) == 0 && !S_ISREG(info.st_mode));
  if (!report_Open) error(open_Failure(report_Path, KrvFileResult{KrvFileStatus::not_Regular, 0}));
}

void krv_Ext_Entry_Manager::do_Include(const std::vector<std::string>& tokens) {
  const std::string* name = tokens.size() > 1 ? &tokens[1] : nullptr;
  // The name must be its own quoted token, at least the two quotes long.
  if (!name || name->size() < 2 || name->front() != '"' || name->back() != '"') {
    error("Include command without file name or name isn't surrounded by \"\".");
    return;
  }
  std::string file = get_Str_Between(*name, '"', '"');
  std::string path = resolved_Path(file);
  // Paths are compared in resolved form, so a file reached by two different names is still seen as
  // a cycle.
  for (const std::string& open : open_Files)
    if (open == path) {
      error("Include of file " + file + " is skipped: the file is already being read (include cycle)");
      return;
    }
  if (open_Files.size() >= max_Include_Depth) {
    error("Include of file " + file + " is skipped: includes nest deeper than " +
          int_To_Str(static_cast<uint32_t>(max_Include_Depth)));
    return;
  }
  start_Read(file);
}

void krv_Ext_Entry_Manager::finish_Read() {
  krv_Print("Finished reading file " + current_File + " successfully");
  report("Finished reading file %s  successfully \n", current_File.c_str());
}

void krv_Ext_Entry_Manager::error(const std::string& message, const ext_Entry* entry) {
  // Every error is counted, whichever keyword or reader step raised it, until reset sets the count
  // back to 0.
  count_Error();
  std::vector<std::string> lines = {"The error is:", message, "In start_Read() file " + current_File,
                                    "Line counter is " + int_To_Str(line_Counter),
                                    "Current line is: " + current_Line};
  if (entry) {
    lines.push_back("Usage is:");
    const std::vector<std::string> help = entry->usage_Lines();
    lines.insert(lines.end(), help.begin(), help.end());
  }
  lines.push_back("stop simulation");
  krv_Report(KrvMsg::entry_Reader, lines);
}
