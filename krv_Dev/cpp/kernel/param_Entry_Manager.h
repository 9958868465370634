// One section of the options file: its typed entries and the reader.
#ifndef PARAM_ENTRY_MANAGER_H
#define PARAM_ENTRY_MANAGER_H

#include <map>
#include <string>
#include <vector>

class param_Entry;

class param_Entry_Manager {
 public:
  param_Entry_Manager(const std::string& section_Name, const std::string& file_Name);

  void add_Entry(param_Entry* entry);
  // True when the file does not exist or no error was reported.
  bool read_File();
  void parse_Line();
  void print_Examples();
  void error(const std::string& message) const;
  static param_Entry* create_Entry(int type, const std::string& line, param_Entry_Manager* section);

  const std::string& get_Section_Name() const { return section_Name; }

  // What the reader is working on, quoted by every error block.
  static std::string current_Line;
  static int line_Number;
  // Set by any error of any entry or section; never cleared during a run.
  static bool error_Flag;
  static void reset_Globals();

  // Cuts comments, spaces the equals signs and splits into tokens.
  static std::vector<std::string> prepare_Line(const std::string& raw);

 private:
  std::map<std::string, param_Entry*> entries;
  std::string section_Name;
  std::string file_Name;
  std::vector<std::string> tokens;
};

// Shared by the entry and section error blocks.
void param_Error_Block(const std::string& message, const std::string& name);

#endif
