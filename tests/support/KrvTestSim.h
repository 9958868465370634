// Fixture for framework tests on the simulator double: a fresh working
// directory, a fresh framework core and a design with the stub module krv.
#ifndef KRV_TEST_SIM_H
#define KRV_TEST_SIM_H

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "SimDouble.h"

// What the test's bench entry does; krv_Main calls it.
extern std::function<void(int, char**)> krv_Test_Bench;

class KrvSimTest : public ::testing::Test {
 public:
  // What the stop path writes when no callback process has fired yet.
  static std::string stop_Path_Text(const std::string& time = "0", const std::string& request = "stop");
  // The console text without the "KRV: " the simulator may put before each line.
  static std::string without_Prefix(const std::string& console);

 protected:
  void SetUp() override;
  void TearDown() override;

  static krv_double::SimDouble& sim() { return krv_double::SimDouble::get(); }
  std::string read_File(const std::string& name) const;
  void write_File(const std::string& name, const std::string& text) const;
  std::string log() const { return read_File("krv.log"); }
  int count_Calls(const std::string& routine) const;

  void* krv_Task = nullptr;

 private:
  std::string old_Dir;
  std::string work_Dir;
};

#endif
