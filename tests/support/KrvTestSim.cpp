/*
 * Gives each framework test its own directory made by mkdtemp under /tmp, with a freshly reset
 * core and simulator double that holds the stub module krv, its string parameter and the $krv
 * task; TearDown undoes this and can copy the directory out first. krv_Main passes control to
 * whatever bench the test has put in krv_Test_Bench. The helpers read and write files relative to
 * that directory and strip the console prefix.
 */
#include "KrvTestSim.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "KrvCoreGlobals.h"
#include "KrvMain.h"

std::function<void(int, char**)> krv_Test_Bench;

void krv_Main(int argc, char** argv) {
  // With no bench set by the test, the entry does nothing.
  if (krv_Test_Bench) krv_Test_Bench(argc, argv);
}

void KrvSimTest::SetUp() {
  old_Dir = std::filesystem::current_path();
  char templ[] = "/tmp/krv_test_XXXXXX";
  work_Dir = mkdtemp(templ);
  std::filesystem::current_path(work_Dir);
  krv_Core_Reset();
  sim().reset();
  // The bench is cleared so that one test's bench never runs in the next.
  krv_Test_Bench = nullptr;
  sim().addModule("krv", "krv", "krv.v", 2);
  sim().addStringParam("krv.from_File_Name", "");
  krv_Task = sim().addTaskCall("$krv", "krv");
}

void KrvSimTest::TearDown() {
  krv_Core_Reset();
  krv_Test_Bench = nullptr;
  std::filesystem::current_path(old_Dir);
  // scripts/capture-outputs keeps what the test wrote (the log, reports) to
  // compare a change's outputs with those before it.
  if (const char* keep = std::getenv("KRV_TEST_KEEP_DIR")) {
    std::error_code ignored;
    std::filesystem::copy(work_Dir, keep, std::filesystem::copy_options::recursive, ignored);
  }
  // The directory is removed only after the old path has been restored, so the process never stays
  // in a deleted directory.
  std::filesystem::remove_all(work_Dir);
}

std::string KrvSimTest::read_File(const std::string& name) const {
  std::ifstream in(name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void KrvSimTest::write_File(const std::string& name, const std::string& text) const {
  std::ofstream(name) << text;
}

int KrvSimTest::count_Calls(const std::string& routine) const {
  return static_cast<int>(sim().calls(routine).size());
}

std::string KrvSimTest::without_Prefix(const std::string& console) {
  std::string out;
  for (size_t at = 0; at < console.size();) {
    size_t end = console.find('\n', at);
    end = end == std::string::npos ? console.size() : end + 1;
    std::string line = console.substr(at, end - at);
    // Only a "KRV: " at the very start of a line is dropped; a last line with no newline is still
    // kept.
    out += line.rfind("KRV: ", 0) == 0 ? line.substr(5) : line;
    at = end;
  }
  return out;
}

std::string KrvSimTest::stop_Path_Text(const std::string& time, const std::string& request) {
  const std::string indent(21, ' ');
  return "stop simulation from Quorbel\n\n" + indent + "call " + request + " from Quorbel\n" + indent +
         "-------------------------------------           \n" + indent + "time is " + time + "\n";
}
