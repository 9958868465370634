// libFuzzer target: the coverage database's readers. Each input is split
// into the files of a work directory, and a run of the in-process double
// opens the database on them, initialises two covers that load their stored
// counts, counts, and ends; then the next input gets a fresh directory.
//
// Input format: three parts, each a little-endian u16 length and that many
// bytes (cut short where the input ends), then the rest:
//   index "krv.dgn", snapshot list "snapshot", pool "Test1"; the rest is
//   pool "Test2". A part the input does not reach leaves its file missing.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "FuzzSupport.h"
#include "KrvCoreGlobals.h"
#include "KrvCoverCross.h"
#include "KrvCoverGlobals.h"
#include "KrvCoverSingle.h"
#include "KrvMain.h"

void krv_Main(int, char**) {}

namespace {

class Single : public KrvCoverSingle {
 public:
  uint32_t exp() override { return 0; }
};

class Cross : public KrvCoverCross {
 public:
  KrvFastList<uint32_t>& exp() override { return point; }
  KrvFastList<uint32_t> point;
};

const char* const work_Dir = "krv_Cover_Work";

// A private working directory, so that the database's files stay in it; in
// memory where there is a tmpfs, since an end of run may sync its files to disk.
void enter_Work_Dir() {
  char shm_Templ[] = "/dev/shm/krv_fuzz_cover_db_XXXXXX";
  char tmp_Templ[] = "/tmp/krv_fuzz_cover_db_XXXXXX";
  const char* dir = mkdtemp(shm_Templ);
  if (!dir) dir = mkdtemp(tmp_Templ);
  if (!dir || chdir(dir) != 0) abort();
  static const std::string made = dir;
  atexit([] { std::filesystem::remove_all(made); });
  // The database's reports would drown libFuzzer's own output.
  int null_Fd = open("/dev/null", O_WRONLY);
  if (null_Fd >= 0) dup2(null_Fd, STDOUT_FILENO);
}

void write_Part(const char* name, const uint8_t* data, size_t size) {
  const std::string path = std::string(work_Dir) + "/" + name;
  FILE* file = fopen(path.c_str(), "wb");
  if (!file) abort();
  if (size > 0) fwrite(data, 1, size, file);
  fclose(file);
}

// Splits the input into the directory's files.
void lay_Out(const uint8_t* data, size_t size) {
  std::filesystem::remove_all(work_Dir);
  std::filesystem::create_directory(work_Dir);
  const char* const parts[] = {"krv.dgn", "snapshot", "Test1"};
  for (const char* name : parts) {
    if (size < 2) return;
    size_t n = data[0] | static_cast<size_t>(data[1]) << 8;
    data += 2;
    size -= 2;
    if (n > size) n = size;
    write_Part(name, data, n);
    data += n;
    size -= n;
  }
  write_Part("Test2", data, size);
}

void run_Covers() {
  Single single;
  single.init("a", KrvEvent(), 0, 7, true);
  single.advance_Entry_Count(3, 2);
  Cross cross;
  KrvFastList<KrvRange> items;
  items.pushBack(KrvRange{0, 3});
  items.pushBack(KrvRange{0, 1});
  cross.init("x", KrvEvent(), items, true);
  KrvFastList<uint32_t> point;
  point.pushBack(2);
  point.pushBack(1);
  cross.advance_Entry_Count(point, 1);
  krv_Cover_Checkpoint();
}

// Nothing the run writes may land beside the work directory.
void check_Nothing_Left_Outside() {
  DIR* dir = opendir(".");
  if (!dir) abort();
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != ".." && name != work_Dir && name != "krv.log") abort();
  }
  closedir(dir);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  enter_Work_Dir();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lay_Out(data, size);
  krv_Fuzz_New_Simulation();
  run_Covers();
  krv_Core_Reset();
  check_Nothing_Left_Outside();
  return 0;
}
