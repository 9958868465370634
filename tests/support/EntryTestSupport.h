// Fixture for entry-file tests: a started simulation, so that the log and
// the stop path are there, and helpers to write and read entry files.
#ifndef ENTRY_TEST_SUPPORT_H
#define ENTRY_TEST_SUPPORT_H

#include <string>

#include "KrvEntry.h"
#include "KrvTestSim.h"

class EntryTest : public KrvSimTest {
 protected:
  void SetUp() override {
    KrvSimTest::SetUp();
    sim().addModule("tb", "tb", "tb.v", 1);
    for (const char* reg : {"tb.clk", "tb.a", "tb.b"}) sim().addReg(reg, 1);
    sim().start();
  }
  // Writes the file and reads it as the bench would.
  bool read(const std::string& text, const std::string& file = "entries.txt") {
    write_File(file, text);
    return Read_Ext_File(file);
  }
  // The log since the last mark.
  std::string log_Since_Mark() { return log().substr(mark); }
  void set_Mark() { mark = log().size(); }
  // The manager's error block, ending with the stop path.
  static std::string manager_Block(const std::string& message, const std::string& file, int counter,
                                   const std::string& line) {
    return "Error ***: at krv_Ext_Entry_Manager\nThe error is:\n" + message + "\nIn start_Read() file " + file +
           "\nLine counter is " + std::to_string(counter) + "\nCurrent line is: " + line + "\nstop simulation\n" +
           stop_Path_Text();
  }
  static std::string field_Block(int number, const std::string& type, const std::string& line, int counter) {
    return "Error ***: at krv_Translate_Field\nThe error is:\nField number " + std::to_string(number) +
           " should be " + type + " but it is not\nLine is " + line + "\nThe error is in line number " +
           std::to_string(counter) + "\nStopping simulation!\n" + stop_Path_Text();
  }
  static std::string entry_Block(const std::string& message, const std::string& usage) {
    return "Error ***: at \nThe error is:\n" + message + "\nFormat is:\n" + usage + "Stopping simulation!\n" +
           stop_Path_Text();
  }

 private:
  size_t mark = 0;
};

#endif
