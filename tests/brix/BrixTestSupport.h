// Fixture of the Brix bench tests: a started simulation, an entry file read
// as the bench reads it, and log helpers.
#ifndef BRIX_TEST_SUPPORT_H
#define BRIX_TEST_SUPPORT_H

#include <string>

#include "KrvEntry.h"
#include "KrvPacket.h"
#include "KrvTestSim.h"

class BrixTest : public KrvSimTest {
 protected:
  void SetUp() override {
    KrvSimTest::SetUp();
    KrvPacket::set_Store_Values(false);
    sim().start();
  }
  void TearDown() override {
    KrvPacket::set_Store_Values(false);
    KrvSimTest::TearDown();
  }
  // Writes the lines after "START:" and reads them.
  bool entries(const std::string& lines) {
    write_File("entries.txt", "START:\n" + lines);
    return Read_Ext_File("entries.txt");
  }
  void set_Mark() { mark = log().size(); }
  std::string log_Since_Mark() const { return log().substr(mark); }
  static size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
  }
  static std::string miss_Line(const std::string& key) {
    return "***ERROR: Get Int: Value " + key + " Was not found, on time0\n";
  }

 private:
  size_t mark = 0;
};

#endif
