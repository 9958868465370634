// Human-readable names of numeric values: per structure, the name of each
// field and of each value a field takes. Written as the text file "field_map"
// in the coverage work directory:
//   @<structure name>
//   $<field index> <field name>
//   <value> <value name>
// Names read back byte for byte as they were saved, except where the line
// format cannot carry them: a line break in a name is written as a blank; a
// carriage return ending a name reads as part of a CRLF line end; a field or
// value name starts at its first word, and one of a single word ends with it
// (blanks and tabs around it are not kept).
#ifndef FIELD_MAPPER_H
#define FIELD_MAPPER_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class FieldMapEntry {
 public:
  // Clears the values, sets the name, then names valVec[i] with valNameVec[i]
  // (pairs beyond the shorter list are ignored).
  void set_Values(const std::string& name, const std::vector<int32_t>& valVec,
                  const std::vector<std::string>& valNameVec);
  void reset();

  std::map<int32_t, std::string> values;
  std::string name;
};

class FieldMapper {
 public:
  using Fields = std::map<int32_t, FieldMapEntry>;

  explicit FieldMapper(bool load = false);
  virtual ~FieldMapper() = default;

  // False, changing nothing, for an empty structure name, a negative index or an empty name.
  bool set_Field_Name(const std::string& structName, int32_t fieldIndex, const std::string& fieldName);
  bool set_Value_Name(const std::string& structName, int32_t fieldIndex, int32_t value,
                      const std::string& valueName);
  // "" when the structure, field or value is missing; nothing is created.
  std::string get_Field_Name(const std::string& structName, int32_t fieldIndex) const;
  std::string get_Value_Name(const std::string& structName, int32_t fieldIndex, int32_t value) const;

  // Reads "field_map" from the directory ("" = the coverage work directory)
  // into the map; a line that holds no number and name is skipped. False when
  // the file is missing, and false with a console error when it is not a
  // regular file or cannot be read.
  bool Load(const std::string& directory);
  // Writes the whole map, replacing the file at once (the old file stays
  // whole on failure); false with a console error when it cannot be written.
  bool Save();

  const std::map<std::string, Fields>& get_Structures() const { return structures; }
  const std::string& get_Directory() const { return directory; }
  std::string get_File_Path();

  // The framework's shared map, created empty on first use and saved at the end of the run.
  static FieldMapper* get_Shared();

 private:
  void merge(const std::string& structName, const Fields& fields);

  std::map<std::string, Fields> structures;
  std::string directory;
};

#endif
