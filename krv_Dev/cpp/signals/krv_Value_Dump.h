// The value dump behind $krv_Cover: one signal group per task instance, and
// the text file "krv_Cover.txt" that every execution of an instance appends
// its arguments' present values to.
#ifndef KRV_VALUE_DUMP_H
#define KRV_VALUE_DUMP_H

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "KrvPli.h"
#include "KrvSigArr.h"

class KrvSigImpl;

class krv_Value_Dump {
 public:
  static constexpr int max_Groups = 50;
  static constexpr size_t name_Column = 59;  // names shorter than this are padded to it

  krv_Value_Dump() = default;
  ~krv_Value_Dump();
  krv_Value_Dump(const krv_Value_Dump&) = delete;
  krv_Value_Dump& operator=(const krv_Value_Dump&) = delete;

  // The one dump of the run.
  static krv_Value_Dump& get();

  // The file, emptied and titled at the first call; false when it cannot be
  // opened (reported once, and nothing is ever dumped). A FIFO with no reader
  // counts as one that cannot be opened.
  bool open_File();
  // Binds the next group to the names; null when all groups are taken.
  KrvSigArr* add_Group(const std::vector<std::string>& names);
  // True when group is one that add_Group gave.
  bool owns(const void* group) const;
  // One execution of the group's task at time: the time line when time moved
  // since the last dump, then one line per signal. The first write that fails
  // is reported and ends the dumping: a file with lines missing in its middle
  // would read as complete.
  void dump(KrvSigArr& group, uint64_t time);

  const std::string& get_File_Name() const { return file_Name; }

 private:
  void write_Signal(std::ostream& out, KrvSig& sig);
  // Appends the text to the file; false after reporting the first failure.
  bool write_Text(const std::string& text);

  KrvSigArr groups[max_Groups];
  int32_t last_Group = -1;
  std::string file_Name = "krv_Cover.txt";
  int file = -1;
  bool open_Tried = false;
  std::string fill;
  bool time_Written = false;  // the first dump always writes its time line
  uint64_t last_Time = 0;
  std::vector<s_acc_vecval> read_Words;
  // Signal records bound while no registry held them (a design without $krv).
  std::vector<KrvSigImpl*> own_Records;
};

#endif
