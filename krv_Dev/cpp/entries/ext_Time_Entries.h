// The time and clock keywords of the entry file: "TIME_OR_FREQ:" names a
// time value, "MAKE_CLK:" turns a signal into a free-running clock at once,
// while the file is read.
#ifndef EXT_TIME_ENTRIES_H
#define EXT_TIME_ENTRIES_H

#include <string>

#include "KrvTimeAndClock.h"
#include "ext_Typed_Entry.h"
#include "krv_Clk.h"

// The unit is a word that the file defines as a number ("NUMBER:" or
// "EXT_ENUM_LIST:"); its first letter tells a frequency (V) from a time (T).
class krv_Time_Freq_Handle : public ext_Typed_Entry<KrvTimeAndClock> {
 public:
  void on_Entry_Setup() override;
  void on_Entry_Read() override;
};

class ext_Make_Clk : public ext_Typed_Entry<krv_Clk> {
 public:
  void on_Entry_Setup() override;
  void on_Entry_Read() override;
  // The signal name of the "SIG:" entry key; a missing key is reported
  // through this entry and gives an empty name.
  std::string get_Sig_Name(const std::string& key);
};

// Declares "MAKE_CLK:" too, after ext_Make_Clk: the reader keeps the first
// registration, so no line of a file reaches this class.
class ext_Make_Jittery_Clk : public ext_Typed_Entry<krv_Jittery_Clk> {
 public:
  void on_Entry_Setup() override;
  void on_Entry_Read() override;
};

// The keyword objects, created at load in keyword order.
extern krv_Time_Freq_Handle ext_Time_Freq_Entry;
extern ext_Make_Clk ext_Make_Clk_Entry;
extern ext_Make_Jittery_Clk ext_Make_Jittery_Clk_Entry;

#endif
