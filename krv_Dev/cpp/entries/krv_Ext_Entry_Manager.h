// The entry-file reader: hands each keyword line of a file, and of the files
// it includes, to the keyword class that owns the line's first token, and
// writes the parse report ".//parse_Report.txt".
#ifndef KRV_EXT_ENTRY_MANAGER_H
#define KRV_EXT_ENTRY_MANAGER_H

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

class ext_Entry;

class krv_Ext_Entry_Manager {
 public:
  krv_Ext_Entry_Manager() = delete;

  // Reads one file; recursive for "INCLUDE:". Every bad line is reported and
  // reading goes on with the next one.
  static void start_Read(const std::string& file);
  static void setup_Entries();
  static void register_Entry(ext_Entry* entry);
  static ext_Entry* find_Entry(const std::string& keyword);
  static FILE* open_File(const std::string& name, const char* mode);
  static void do_Include(const std::vector<std::string>& tokens);
  static void finish_Read();
  static void check_Start(bool& started, const char* line);
  static bool is_Include(const char* line);
  // The manager's error block, then the internal-error stop.
  static void error(const std::string& message, const ext_Entry* entry = nullptr);

  // Every keyword object, in creation order.
  static std::vector<ext_Entry*>& entry_List();
  static const std::string& get_Current_Line() { return current_Line; }
  static int get_Line_Counter() { return line_Counter; }

  // Error blocks of the reader, the entries and the fields, counted so that
  // a read can tell whether it was clean.
  static void count_Error();
  static uint64_t get_Error_Count() { return error_Count; }

  // Includes deeper than this are reported and skipped.
  static constexpr size_t max_Include_Depth = 32;

  // Registries register how to empty themselves (once each); reset runs
  // them and puts the reader back to its load state (setup stays done). It
  // is registered with the core's resets once the reader holds state.
  static void add_Reset_Hook(void (*hook)());
  static void reset();

 private:
  // One line of at most 1023 characters including its line end; a carriage
  // return before the line feed is read as part of the line end. Of a longer
  // line the first 1023 characters are kept and the rest is skipped: cut is
  // set and length gives the whole line's length without its line end.
  static bool read_Piece(FILE* file, std::string& piece, bool& cut, uint64_t& length);
  // The parse report, opened once for the run: kept as text and written
  // whole (through a temporary file renamed into place) after each outermost
  // file read, so a killed run never leaves a cut report.
  static void open_Report();
  static void save_Report();
  static void read_File(const std::string& file);
  static bool is_Ignored(const std::string& line);
  // The line's tokens, separated by runs of blanks and tabs; a token that
  // begins with a double quote runs to the next double quote, blanks
  // included. False when that quote is missing.
  static bool split_Line(const std::string& line, std::vector<std::string>& tokens);
  template <class... Args>
  static void report(const char* format, Args... args);

  static std::map<std::string, ext_Entry*> keyword_Map;
  static bool setup_Pending;
  static std::string current_File;
  static std::string current_Line;
  static int line_Counter;
  static bool report_Open;
  static std::string report_Text;
  static bool report_Tried;
  static uint64_t error_Count;
  // Files being read, outermost first, by their resolved path.
  static std::vector<std::string> open_Files;
};

#endif
