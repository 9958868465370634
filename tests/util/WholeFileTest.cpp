// The library's own output files written whole: through a temporary file
// renamed into place, and only where a regular file may stand.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "KrvFileIo.h"

namespace {

class WholeFileTest : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/krv_whole.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string path(const std::string& name) const { return dir + "/" + name; }
  static std::string read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::string dir;
};

// A writer killed at a random moment leaves the old file or the new one,
// never a cut or empty one under the real name.
TEST_F(WholeFileTest, AWriterKilledAtAnyMomentLeavesAWholeFile) {
  const std::string a(1 << 20, 'a'), b(1 << 20, 'b');
  const std::string out = path("report.txt");
  std::srand(36);
  int runs = 0, bad = 0, seen = 0;
  for (; runs < 30; ++runs) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(ready[0]);
      krv_Write_Whole_Output(out, a);
      // The kill must land while the writer replaces a whole file, however
      // slowly the child starts (a sanitizer's fork is slow).
      if (write(ready[1], "w", 1) != 1) _exit(1);
      for (bool first = false;; first = !first) krv_Write_Whole_Output(out, first ? a : b);
    }
    close(ready[1]);
    char mark = 0;
    ASSERT_EQ(::read(ready[0], &mark, 1), 1);
    close(ready[0]);
    usleep(useconds_t(std::rand() % 20000));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (!std::filesystem::exists(out)) continue;
    ++seen;
    const std::string text = read(out);
    if (text != a && text != b) {
      ++bad;
      ADD_FAILURE() << "run " << runs << " left " << text.size() << " bytes";
    }
  }
  EXPECT_GT(seen, 0);
  std::printf("%d killed runs, %d left a file, %d bad\n", runs, seen, bad);
}

TEST_F(WholeFileTest, OnlyARegularFileIsReplaced) {
  ASSERT_EQ(mkfifo(path("fifo").c_str(), 0644), 0);
  ASSERT_TRUE(std::filesystem::create_directory(path("dir")));
  std::ofstream(path("old")) << "old text";
  struct Case {
    const char* name;
    KrvFileStatus status;
    const char* left;  // the text the name holds after the write; null: not a regular file
  } const cases[] = {
      {"new", KrvFileStatus::ok, "new text"},        {"old", KrvFileStatus::ok, "new text"},
      {"fifo", KrvFileStatus::not_Regular, nullptr}, {"dir", KrvFileStatus::not_Regular, nullptr},
      {"nodir/x", KrvFileStatus::failed, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(krv_Write_Whole_Output(path(c.name), "new text").status, c.status);
    if (c.left) {
      EXPECT_EQ(read(path(c.name)), c.left);
    }
  }
  EXPECT_TRUE(std::filesystem::is_fifo(path("fifo")));
  EXPECT_TRUE(std::filesystem::is_directory(path("dir")));
  // No temporary stays behind.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) files += entry.is_regular_file();
  EXPECT_EQ(files, 2);
}

}  // namespace
