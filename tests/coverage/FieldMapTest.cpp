// The field-name map and its "field_map" file.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <thread>

#include "FieldMapper.h"
#include "KrvFileIo.h"
#include "KrvTestSim.h"

using testing::HasSubstr;

namespace {

// Adds a child-process runner to the simulator fixture, so that a load which could block or never
// end, as on a FIFO or an endless device, is cut off by a time limit instead of hanging the test
// run.
class FieldMapTest : public KrvSimTest {
 protected:
  // finished is set only when the child exited or was ended by a signal before the limit;
  // exit_Code stays -1 unless it exited normally; console holds what the child wrote to standard
  // output.
  struct Child {
    bool finished = false;
    int exit_Code = -1;
    std::string console;
  };
  // Runs body in a child process, its console in a file; a child still
  // running after the time limit is killed, so a read that blocks or never
  // ends fails the test instead of stalling it.
  Child run_In_Child(const std::function<int()>& body, int limit_Ms = 5000) {
    // Both stream layers are flushed before fork so that output still buffered in the parent is
    // not written a second time by the child.
    std::cout.flush();
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
      // In the child, standard output is sent to child_console.txt, truncated on every run; exit
      // code 99 marks a failed redirection.
      int fd = open("child_console.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0) _exit(99);
      // _exit skips static destructors and exit handlers, so the child never runs the test
      // framework's teardown; that is why both buffers are flushed by hand just before it.
      const int code = body();
      std::cout.flush();
      std::fflush(stdout);
      _exit(code);
    }
    Child child;
    int status = 0;
    // Polls without blocking every 5 ms; waited counts the sleeps, so the default 5000 ms allows
    // about 1000 polls.
    for (int waited = 0; waited < limit_Ms; waited += 5) {
      if (waitpid(pid, &status, WNOHANG) == pid) {
        child.finished = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!child.finished) {
      // A child still running is killed and reaped with a blocking wait, so no zombie is left; its
      // exit_Code stays -1 and finished stays false.
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
    if (child.finished && WIFEXITED(status)) child.exit_Code = WEXITSTATUS(status);
    // The console file is read even after a kill, so a partial message is still compared.
    child.console = read_File("child_console.txt");
    return child;
  }
};

// The map as text, each name in brackets so that blanks and line ends show.
std::string dump(const FieldMapper& map) {
  // The text follows the iteration order of the returned containers, which the expected strings
  // below show as ascending by index and by value; a structure S with field 0 named f and value 1
  // named one gives "@[S] $0[f] 1[one];".
  std::string text;
  for (const auto& [s_Name, fields] : map.get_Structures()) {
    text += "@[" + s_Name + "]";
    for (const auto& [index, entry] : fields) {
      text += " $" + std::to_string(index) + "[" + entry.name + "]";
      for (const auto& [value, name] : entry.values) text += " " + std::to_string(value) + "[" + name + "]";
    }
    text += ";";
  }
  return text;
}

// The expected file shows the order Save uses: structure names bytewise (A, B, S before a), fields
// by index, values numerically (-2 before 3); a field that has only value names is written as
// Field<index>, setting a value twice keeps the later name, and a line break inside a name becomes
// a blank.
TEST_F(FieldMapTest, SaveWritesStructuresFieldsAndValuesInOrder) {
  FieldMapper map;
  EXPECT_TRUE(map.set_Value_Name("a", 0, 1, "one"));
  EXPECT_TRUE(map.set_Value_Name("B", 3, 3, "three"));
  EXPECT_TRUE(map.set_Value_Name("B", 3, -2, "minus two"));
  EXPECT_TRUE(map.set_Field_Name("B", 1, "mode"));
  EXPECT_TRUE(map.set_Value_Name("A", 0, 5, "old"));
  EXPECT_TRUE(map.set_Value_Name("A", 0, 5, "five"));
  EXPECT_TRUE(map.set_Field_Name("A", 0, "kind"));
  EXPECT_TRUE(map.set_Value_Name("S", 0, 7, "line\nbreak"));
  // With no Load before it, Save writes into krv_Cover_Work.
  EXPECT_TRUE(map.Save());
  EXPECT_EQ(read_File("krv_Cover_Work/field_map"),
            "@A\n$0 kind\n5 five\n"
            "@B\n$1 mode\n$3 Field3\n-2 minus two\n3 three\n"
            "@S\n$0 Field0\n7 line break\n"
            "@a\n$0 Field0\n1 one\n");
  // Saving again replaces the file.
  FieldMapper empty;
  // An empty map still rewrites the file, leaving it empty rather than keeping the old contents.
  EXPECT_TRUE(empty.Save());
  EXPECT_EQ(read_File("krv_Cover_Work/field_map"), "");
}

// A negative index, an empty structure name or an empty name is refused, and a refused call stores
// nothing, not even its structure.
TEST_F(FieldMapTest, BadNamesAndIndexesAreRefused) {
  FieldMapper map;
  EXPECT_FALSE(map.set_Field_Name("S", -1, "f"));
  EXPECT_FALSE(map.set_Field_Name("", 0, "f"));
  EXPECT_FALSE(map.set_Field_Name("S", 0, ""));
  EXPECT_FALSE(map.set_Value_Name("S", 0, 1, ""));
  EXPECT_FALSE(map.set_Value_Name("", 0, 1, "v"));
  EXPECT_FALSE(map.set_Value_Name("S", -3, 1, "v"));
  EXPECT_EQ(map.get_Field_Name("S", 0), "");
  EXPECT_EQ(map.get_Value_Name("S", 0, 1), "");
  EXPECT_TRUE(map.get_Structures().empty());
}

// Load merges by field: a field in the file replaces the one of the same index together with all
// its values (value 9 "gone" disappears), while fields absent from the file (S 0 "kept") stay;
// lines outside a structure, a bare "@", a non-numeric "$" line and value lines without a name are
// dropped.
TEST_F(FieldMapTest, LoadReadsNamesWithBlanksAndMergesByField) {
  FieldMapper map;
  map.set_Field_Name("S", 0, "kept");
  map.set_Field_Name("S", 2, "replaced");
  map.set_Value_Name("S", 2, 9, "gone");
  std::filesystem::create_directory("dir");
  write_File("dir/field_map",
             "5 before any structure\n$4 orphan\n"
             "@S\n$2 colour mode\n0 off \n1   on  and  off\r\n"
             "$x not a number\n-1 negative\n2\n\n"
             "@\n$0 dropped\n"
             "@T\n$1 lone\n");
  EXPECT_TRUE(map.Load("dir"));
  // The directory argument is recorded as given.
  EXPECT_EQ(map.get_Directory(), "dir");
  EXPECT_EQ(map.get_Field_Name("S", 0), "kept");
  EXPECT_EQ(map.get_Field_Name("S", 2), "colour mode");
  EXPECT_EQ(map.get_Value_Name("S", 2, 0), "off");
  EXPECT_EQ(map.get_Value_Name("S", 2, 1), "on  and  off");
  EXPECT_EQ(map.get_Value_Name("S", 2, 9), "");
  // S ends with exactly fields 0 and 2.
  EXPECT_EQ(map.get_Structures().at("S").size(), 2u);
  EXPECT_EQ(map.get_Structures().count(""), 0u);
  EXPECT_EQ(map.get_Field_Name("T", 1), "lone");
  EXPECT_TRUE(map.get_Structures().at("T").at(1).values.empty());
  // Value lines after a bad field line join the next field stored: here none.
  EXPECT_EQ(map.get_Value_Name("S", 2, -1), "");
}

// Both ends of the 32-bit value range survive a save and load; a field that only had value names
// comes back as Field1, and a named field with no values is still written.
TEST_F(FieldMapTest, WhatSaveWritesLoadsBack) {
  FieldMapper map;
  map.set_Value_Name("S", 1, -2147483647 - 1, "lowest");
  map.set_Value_Name("S", 1, 2147483647, "highest");
  map.set_Field_Name("S", 4, "empty field");
  map.set_Value_Name("other", 0, 0, "zero");
  ASSERT_TRUE(map.Save());
  FieldMapper back;
  // An empty directory argument reads the default location that Save used above.
  EXPECT_TRUE(back.Load(""));
  EXPECT_EQ(back.get_Value_Name("S", 1, -2147483647 - 1), "lowest");
  EXPECT_EQ(back.get_Value_Name("S", 1, 2147483647), "highest");
  EXPECT_EQ(back.get_Field_Name("S", 1), "Field1");
  EXPECT_EQ(back.get_Field_Name("S", 4), "empty field");
  EXPECT_EQ(back.get_Value_Name("other", 0, 0), "zero");
  // Passing true to the constructor loads that same default file at once.
  FieldMapper loaded_At_Construction(true);
  EXPECT_EQ(loaded_At_Construction.get_Value_Name("other", 0, 0), "zero");
}

TEST_F(FieldMapTest, MissingOrUnwritableFileLeavesTheMapUsable) {
  FieldMapper map;
  map.set_Value_Name("S", 0, 1, "one");
  // A failed load keeps what was already set and still records the directory, so the Save below
  // targets plain_file/field_map and fails with the system's message.
  EXPECT_FALSE(map.Load("nowhere"));
  EXPECT_EQ(map.get_Directory(), "nowhere");
  EXPECT_EQ(map.get_Value_Name("S", 0, 1), "one");
  write_File("plain_file", "x");
  EXPECT_FALSE(map.Load("plain_file"));
  testing::internal::CaptureStdout();
  EXPECT_FALSE(map.Save());
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "KRV: Error ***: can't write the field-name map plain_file/field_map: Not a directory\n");
  // After both failures the map still accepts new names.
  EXPECT_TRUE(map.set_Value_Name("S", 0, 2, "two"));
}

struct Hostile_Case {
  const char* what;
  const char* file;
  const char* loaded;
};

// Each case rewrites d/field_map and loads it into a fresh map; for any contents of a regular file
// Load returns true, so malformed lines are skipped one by one rather than failing the load.
TEST_F(FieldMapTest, HostileLinesLoadWithoutThrowingAndKeepOnlyWhatTheyClearlyName) {
  // Together the cases show the line rules: a number is decimal with at most one leading minus and
  // must fit 32 bits after leading zeros; it needs a blank or tab and then a non-blank name;
  // blanks before a name are skipped while blanks inside it stay.
  const Hostile_Case cases[] = {
      {"tab after the number, names of several words",
       "@S\n$2\tcolour mode\n0\toff\n1\t on and  off\n$3\t3 3\n3\t3 3 3\n",
       "@[S] $2[colour mode] 0[off] 1[on and  off] $3[3 3] 3[3 3 3];"},
      {"bare numbers: no name, nothing stored; the value after a bare field line joins no field",
       "@S\n$1 f\n7\n7 \t \n$2\n$2 \n8 eight\n", "@[S] $1[f];"},
      {"numbers beyond 32 bits are skipped, not wrapped",
       "@S\n$0 f\n99999999999 big\n2147483648 over\n-2147483649 under\n2147483647 max\n-2147483648 min\n"
       "00000000000000000000012 twelve\n$4294967296 wraps to zero\n$99999999999999999999 huge\n",
       "@[S] $0[f] -2147483648[min] 12[twelve] 2147483647[max];"},
      {"minus signs: only one, before digits",
       "@S\n$0 f\n- dash\n-\n--1 two dashes\n-0 zero\n-5x y\n+5 plus\n$-1 negative index\n-7 seven\n",
       "@[S] $0[f] 0[zero];"},
      {"'@' alone: its fields are dropped and it ends the structure before it",
       "@S\n$0 f\n@\n$1 dropped\n1 one\n@\n", "@[S] $0[f];"},
      {"'$' lines of every shape",
       "@S\n$\n$ \n$\t\n$x name\n$5\n$5 \n$5\t\n$ 6 spaced\n$\t7\tt  u\n$08 eight\n$9x y\n$10name\n$$11 x\n",
       "@[S] $6[spaced] $7[t  u] $8[eight];"},
      {"carriage returns ending a line are its line end; inside a name they stay",
       "@S\r\n$0 f\r\r\n1 one \r\n2 a\r\rb\r\n3 x\r \r\n4 \r\r\n", "@[S] $0[f] 1[one] 2[a\r\rb] 3[x];"},
      {"lines before the first structure and blank lines", "5 v\n$1 f\n \t\n\n@S\n\n$1 g\n", "@[S] $1[g];"},
  };
  for (const Hostile_Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::create_directory("d");
    write_File("d/field_map", c.file);
    FieldMapper map;
    // Wrapping the check in EXPECT_NO_THROW makes an exception fail that case without ending the
    // loop.
    EXPECT_NO_THROW(EXPECT_TRUE(map.Load("d")));
    EXPECT_EQ(dump(map), c.loaded);
  }
}

struct Round_Trip_Case {
  const char* what;
  std::string name;
  std::string loaded;  // what a load of the saved map gives
};

// Case i uses field index i, value i of that field, and a structure named by the case's name
// holding value i, so each name is tried in all three positions of the line format.
TEST_F(FieldMapTest, NamesSurviveASaveAndLoadExactlyWhereTheLineFormatAllows) {
  const Round_Trip_Case cases[] = {
      {"blanks", "a b", "a b"},
      {"runs of blanks and trailing blanks", "a  b  ", "a  b  "},
      {"tabs", "a\tb\t", "a\tb\t"},
      {"carriage returns inside", "a\rb\r c", "a\rb\r c"},
      {"non-ASCII and invalid UTF-8 bytes", "gr\xc3\xbcn \xe2\x82\xac \xff\xfe\x01",
       "gr\xc3\xbcn \xe2\x82\xac \xff\xfe\x01"},
      {"a line break is written as a blank", "line\nbreak", "line break"},
      {"leading blanks: a name starts at its first word", " \tlead", "lead"},
      {"a trailing carriage return reads as a CRLF line end", "cr\r", "cr"},
      {"blanks after a one-word name", "word \t", "word"},
  };
  FieldMapper map;
  int32_t value = 0;
  for (const Round_Trip_Case& c : cases) {
    map.set_Field_Name("S", value, c.name);
    map.set_Value_Name("S", value, value, c.name);
    map.set_Value_Name(c.name, 0, value, "v");
    ++value;
  }
  ASSERT_TRUE(map.Save());
  FieldMapper back;
  ASSERT_TRUE(back.Load(""));
  value = 0;
  for (const Round_Trip_Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(back.get_Field_Name("S", value), c.loaded);
    EXPECT_EQ(back.get_Value_Name("S", value, value), c.loaded);
    ++value;
  }
  // A structure name is the whole rest of its line: only line ends change it.
  EXPECT_EQ(back.get_Value_Name(" \tlead", 0, 6), "v");
  EXPECT_EQ(back.get_Value_Name("word \t", 0, 8), "v");
  EXPECT_EQ(back.get_Value_Name("line break", 0, 5), "v");
  EXPECT_EQ(back.get_Value_Name("cr", 0, 7), "v");
  EXPECT_EQ(back.get_Value_Name("a\rb\r c", 0, 3), "v");
  // What a load gives, saved again, loads the same.
  ASSERT_TRUE(back.Save());
  FieldMapper again;
  ASSERT_TRUE(again.Load(""));
  // Comparing dumps shows the changes a save and load make are applied once and then stay fixed.
  EXPECT_EQ(dump(again), dump(back));
}

// Each kind of non-regular file must be refused before it is read; in the child the map keeps its
// value, and the "$0[]" in the dump shows a field made by set_Value_Name has an empty name in
// memory, Field0 being only what Save writes.
TEST_F(FieldMapTest, AMapThatIsNoRegularFileIsReportedAtOnce) {
  struct Case {
    const char* what;
    std::function<void()> make;
  } cases[] = {
      {"a FIFO", [] { ASSERT_EQ(mkfifo("d/field_map", 0644), 0); }},
      {"an endless device", [] { std::filesystem::create_symlink("/dev/zero", "d/field_map"); }},
      {"a directory", [] { std::filesystem::create_directory("d/field_map"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removing the whole directory clears the FIFO, link or directory of the previous case.
    std::filesystem::remove_all("d");
    std::filesystem::create_directory("d");
    c.make();
    const Child child = run_In_Child([] {
      FieldMapper map;
      map.set_Value_Name("S", 0, 1, "one");
      const bool loaded = map.Load("d");
      // Exit code 0 only when Load failed and the map is unchanged.
      return !loaded && dump(map) == "@[S] $0[] 1[one];" ? 0 : 1;
    });
    EXPECT_TRUE(child.finished);
    EXPECT_EQ(child.exit_Code, 0);
    EXPECT_EQ(child.console,
              "KRV: Error ***: can't read the field-name map d/field_map: it is not a regular file\n");
  }
}

TEST_F(FieldMapTest, AFailedSaveReportsOnceAndLeavesTheOldMapWhole) {
  FieldMapper map;
  map.set_Value_Name("S", 0, 1, "one");
  ASSERT_TRUE(map.Save());
  const std::string path = map.get_File_Path();
  const std::string old_Map = read_File(path);
  // A hundred longer names make the new file far larger than the 512-byte limit set in the child.
  for (int32_t v = 0; v < 100; ++v) map.set_Value_Name("S", 1, v, "a longer name for value " + std::to_string(v));

  // The file system refuses the size: the write stops half-way.
  const Child child = run_In_Child([&map] {
    // With SIGXFSZ ignored, passing the file-size limit makes the write fail with "File too large"
    // instead of killing the child; the limit lasts only in the child, and 2 or 1 signal that it
    // could not be set or that Save wrongly succeeded.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{512, 512};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
    return map.Save() ? 1 : 0;
  });
  EXPECT_EQ(child.exit_Code, 0);
  EXPECT_EQ(child.console, "KRV: Error ***: can't write the field-name map " + path + ": File too large\n");
  // The old file is still whole after the failed write, so Save does not write over the map in
  // place.
  EXPECT_EQ(read_File(path), old_Map);

  // The temporary file cannot be created.
  const std::string temp = krv_Temp_Name(path);
  std::filesystem::create_directory(temp);
  testing::internal::CaptureStdout();
  EXPECT_FALSE(map.Save());
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "KRV: Error ***: can't write the field-name map " + path + ": Is a directory\n");
  EXPECT_EQ(read_File(path), old_Map);
  std::filesystem::remove(temp);
  ASSERT_TRUE(map.Save());
  // The parent's map still holds all hundred values, since the failed saves ran in a child or
  // changed nothing.
  EXPECT_THAT(read_File(path), HasSubstr("99 a longer name for value 99\n"));
  // Nothing but the map is left in the directory.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(map.get_Directory()), {}), 1);
}

}  // namespace
