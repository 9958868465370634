// Shared helpers of the value-generator tests: error blocks and console capture.
#ifndef GEN_TEST_SUPPORT_H
#define GEN_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "KrvCoreGlobals.h"
#include "KrvTestSim.h"

class GenTestBase : public KrvSimTest {
 protected:
  // The generators' error block with its stop.
  static std::string block(const std::string& message, uint32_t size, uint32_t type) {
    return "Error ***: at generation object \nThe error is :\n" + message +
           "\nparameter of this generation type are :\nsize is " + std::to_string(size) + "\ntype is " +
           std::to_string(type) + "\ntime is :0\nmaking stop simulation\n" + stop_Path_Text();
  }
  // One line of the double family, then its stop.
  static std::string line_Stop(const std::string& line) { return line + "\n" + stop_Path_Text(); }

  // Runs act with a fresh framework; the log and the console (without the
  // "KRV: " prefixes) must both read want, and stopped tells whether a stop
  // was requested.
  void expect_Report(const std::function<void()>& act, const std::string& want, bool stopped = true) {
    TearDown();
    SetUp();
    testing::internal::CaptureStdout();
    act();
    std::string console = testing::internal::GetCapturedStdout();
    EXPECT_EQ(log(), want);
    EXPECT_EQ(without_Prefix(console), want);
    EXPECT_EQ(krv_Core().stop_Requested, stopped);
  }
};

#endif
