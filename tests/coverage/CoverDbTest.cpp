// The coverage database: records, counters, files, and runs that follow each other.
#include <gmock/gmock.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <regex>
#include <sstream>
#include <vector>

#include "FieldMapper.h"
#include "KrvConfig.h"
#include "KrvCoreGlobals.h"
#include "KrvCoverDb.h"
#include "KrvCoverGlobals.h"
#include "KrvCoverSnapshots.h"
#include "KrvMappedPool.h"
#include "KrvPli.h"
#include "KrvTestSim.h"
#include "CoverTestSupport.h"

using testing::HasSubstr;
namespace fs = std::filesystem;

namespace {

// Copies a braced list of ranges into the KrvFastList that add_Record takes.
KrvFastList<KrvRange> ranges(std::initializer_list<KrvRange> list) {
  KrvFastList<KrvRange> out;
  for (const KrvRange& r : list) out.pushBack(r);
  return out;
}

// Encodes each word as four bytes, least significant first; for example, le({8}) gives the bytes
// 08 00 00 00, the layout of the index and pool files.
std::string le(std::initializer_list<uint32_t> words) {
  std::string out;
  for (uint32_t w : words)
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(w >> (8 * i) & 0xFF));
  return out;
}

const std::string work = "krv_Cover_Work/";

class CoverDbTest : public KrvSimTest {
 protected:
  // The first call opens or loads the database. A test that never calls it leaves no files behind.
  KrvCoverDb* db() { return KrvCoverDb::get_Instance(); }
  // A new run in the same directory: everything from load again.
  void next_Run() { krv_Core_Reset(); }
  std::string pool_Name() { return db()->get_Pool()->get_Name(); }
  // Returns a pointer into the mapped pool. It is looked up again on every use, because a pool
  // that grows can move.
  uint16_t* counters(const char* name) { return db()->get_Counters(db()->find_Entry(name)); }
};

TEST_F(CoverDbTest, FirstRunWritesPoolIndexAndSnapshotByteForByte) {
  KrvCoverDbEntry* a = db()->add_Record(0, "a", 4, ranges({{10, 13}}), {});
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->record_Offset, 8u);
  // The counter offset is counted from the record's start, so a's counters sit at 8 + 40 = 48. Its
  // four 16-bit counters fill bytes 48..55, which puts b's record at 56.
  EXPECT_EQ(a->counter_Offset, 12u + 8 + 20);
  KrvCoverDbEntry* b = db()->add_Record(0, "b", 6, ranges({{0, 1}, {5, 7}}), names(1, {"x", "y"}));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->record_Offset, 8u + 48);
  EXPECT_EQ(b->counter_Offset, 12u + 16 + 8 + 28);
  db()->get_Counters(a)[1] = 3;
  a->set_Covered(1);
  a->set_Hits(3);
  a->set_Flag(1);
  db()->get_Counters(b)[5] = 0xFFFF;
  const std::string pool = pool_Name();
  EXPECT_TRUE(std::regex_match(pool, std::regex("Test[0-9]+")));
  KrvCoverDb::close();

  // The index holds an entry count of 2, then for each entry a word of 0, its name's string index,
  // its record offset and its counter offset. Four length-prefixed strings follow: the names a and
  // b, and then b's value names x and y.
  EXPECT_EQ(bytes_Of(work + "krv.dgn"),
            le({2, 0, 0, 8, 40, 0, 1, 56, 64, 4, 1}) + "a" + le({1}) + "b" + le({1}) + "x" + le({1}) + "y");
  EXPECT_EQ(read_File(work + "snapshot"), pool + "\n");
  std::string p = bytes_Of(work + pool);
  // A new pool takes one step of 1024 bytes. Its 8-byte header holds the place in the snapshot
  // list and the seed.
  ASSERT_EQ(p.size(), 1024u);
  std::string counters_A = std::string("\0\0\3\0\0\0\0\0", 8);
  // The header's first word: the place the run's end gave the pool in the list.
  EXPECT_EQ(p.substr(0, 56), le({1, KrvConfig::get_Seed(), 1, 10, 13, 0, 5, 1, 3, 1, 4, 0}) + counters_A);
  // b's counters begin at 56 + 64 = 120. Counter 5 is bytes 130..131, which is where the two 0xFF
  // bytes appear.
  EXPECT_EQ(p.substr(56, 76), le({2, 0, 1, 5, 7, 2, 2, 3, 7, 0, 0, 0, 6, 1, 1, 2}) +
                                  std::string("\0\0\0\0\0\0\0\0\0\0\xFF\xFF", 12));
}

TEST_F(CoverDbTest, OutputDirectorySettingPlacesTheWorkDirectory) {
  // Trailing and doubled slashes are dropped, and the work directory goes under the output
  // directory instead of the current one.
  KrvConfig::set_Output_Dir("out/deep//");
  db()->add_Record(0, "a", 1, ranges({{0, 0}}), {});
  KrvCoverDb::close();
  EXPECT_TRUE(fs::exists("out/deep/krv_Cover_Work/krv.dgn"));
  EXPECT_FALSE(fs::exists("krv_Cover_Work"));
}

TEST_F(CoverDbTest, LaterRunsContinueFromTheNewestSnapshot) {
  db()->add_Record(0, "a", 4, ranges({{10, 13}}), {});
  counters("a")[2] = 7;
  db()->find_Entry("a")->set_Hits(7);
  const std::string first = pool_Name();
  KrvCoverDb::close();

  next_Run();
  const std::string second = pool_Name();
  EXPECT_NE(second, first);
  // Index 0 is the first run's pool, the only name in the snapshot list.
  EXPECT_EQ(db()->get_Pool()->get_Base_Snapshot(), 0);
  KrvCoverDbEntry* a = db()->find_Entry("a");
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(db()->same_Shape(a, 4, ranges({{10, 13}})));
  EXPECT_FALSE(db()->same_Shape(a, 5, ranges({{10, 14}})));
  // a already has 4 bins over 10..13, so the record matches that shape.
  EXPECT_TRUE(db()->skip_Record(4, ranges({{10, 13}}), {}));
  EXPECT_EQ(counters("a")[2], 7);
  EXPECT_EQ(a->get_Hits(), 7u);
  counters("a")[2] += 1;
  db()->add_Record(0, "c", 2, ranges({{0, 1}}), {});
  counters("c")[0] = 1;
  KrvCoverDb::close();
  // The first run's snapshot is history and stays as it was.
  EXPECT_EQ(static_cast<unsigned char>(bytes_Of(work + first)[8 + 40 + 4]), 7);

  next_Run();
  EXPECT_EQ(counters("a")[2], 8);
  EXPECT_EQ(counters("c")[0], 1);
  // Each run that ends adds its pool's name to the snapshot list, oldest first.
  EXPECT_EQ(read_File(work + "snapshot"), first + "\n" + second + "\n");
}

TEST_F(CoverDbTest, TwoEndsOfOneRunListItsPoolOnce) {
  db()->add_Record(0, "a", 1, ranges({{0, 0}}), {});
  KrvCoverDb::close();
  // A second close in the same run must not add the pool's name again.
  KrvCoverDb::close();
  EXPECT_EQ(read_File(work + "snapshot"), pool_Name() + "\n");
}

TEST_F(CoverDbTest, NoDatabaseNoFiles) {
  // With no instance ever made, closing writes nothing and creates no directory.
  KrvCoverDb::close();
  EXPECT_FALSE(fs::exists("krv_Cover_Work"));
}

TEST_F(CoverDbTest, PoolGrowsByTheRecordOrByOneStep) {
  KrvMappedPool* pool = db()->get_Pool();
  // A record is 40 bytes plus 2 per bin, so 600 bins take 40 + 1200 = 1240 bytes. That is more
  // than the 1016 bytes left and more than one step, so the pool grows by the record's own size.
  ASSERT_NE(db()->add_Record(0, "big", 600, ranges({{0, 599}}), {}), nullptr);  // 1240 bytes
  EXPECT_EQ(pool->get_Size(), 1024u + 1240);
  EXPECT_EQ(pool->get_Used(), 8u + 1240);
  ASSERT_NE(db()->add_Record(0, "small", 500, ranges({{0, 499}}), {}), nullptr);  // 1040 bytes
  EXPECT_EQ(pool->get_Size(), 1024u + 1240 + 1040);
  // 48 bytes fit into the 1016 left over from the last growth, so the pool keeps its size.
  ASSERT_NE(db()->add_Record(0, "fits", 4, ranges({{0, 3}}), {}), nullptr);  // 48 bytes fit
  EXPECT_EQ(pool->get_Size(), 1024u + 1240 + 1040);
  // 1020 bytes with 968 left: one step of 1024.
  ASSERT_NE(db()->add_Record(0, "step", 490, ranges({{0, 489}}), {}), nullptr);
  EXPECT_EQ(pool->get_Size(), 1024u + 1240 + 1040 + 1024);
  counters("big")[599] = 9;  // the view moved; offsets still find the counters
  EXPECT_EQ(counters("big")[599], 9);
}

TEST_F(CoverDbTest, NewRecordsNeverOverlapRecordsTakenLater) {
  db()->add_Record(0, "a", 4, ranges({{0, 3}}), {});
  db()->add_Record(0, "b", 4, ranges({{0, 3}}), {});
  counters("a")[0] = 11;
  counters("b")[0] = 22;
  KrvCoverDb::close();
  next_Run();
  // Only b is used, then a new cover comes: it goes after every record.
  ASSERT_NE(db()->find_Entry("b"), nullptr);
  KrvCoverDbEntry* c = db()->add_Record(0, "c", 4, ranges({{0, 3}}), {});
  ASSERT_NE(c, nullptr);
  // b's four counters take 8 bytes. c must begin after them, and must not be placed over a, even
  // though a is not used in this run.
  EXPECT_GE(c->record_Offset, db()->find_Entry("b")->get_Counters_Offset() + 8);
  EXPECT_EQ(counters("a")[0], 11);
  EXPECT_EQ(counters("b")[0], 22);
  EXPECT_EQ(counters("c")[0], 0);
}

TEST_F(CoverDbTest, ARecordMadeAgainForANameRepointsItsEntry) {
  db()->add_Record(0, "a", 2, ranges({{0, 1}}), {});
  counters("a")[1] = 5;
  // Making a record again under the same name points the one entry at a new record with counters
  // at zero; the old counts are not carried over.
  KrvCoverDbEntry* again = db()->add_Record(0, "a", 8, ranges({{0, 7}}), names(0, {"zero"}));
  EXPECT_EQ(db()->find_Entry("a"), again);
  EXPECT_EQ(db()->get_Entry_Count(), 1u);
  EXPECT_EQ(db()->get_String_Count(), 3u);
  EXPECT_EQ(db()->get_Field(again, KrvCoverDb::field_Bins), 8u);
  EXPECT_EQ(counters("a")[1], 0);
  KrvFastList<KrvFieldValNames> lists;
  db()->read_Val_Names(again, lists);
  ASSERT_EQ(lists.getSize(), 1);
  EXPECT_EQ(lists[0].value_Names[0], "zero");
  KrvFastList<KrvRange> r;
  db()->read_Ranges(again, r);
  ASSERT_EQ(r.getSize(), 1);
  EXPECT_EQ(r[0].to, 7u);
}

TEST_F(CoverDbTest, DamagedIndexIsReportedKeptAndReplaced) {
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty file", ""},
      {"entry cut short", le({1, 0, 0, 8})},
      {"no string count", le({0})},
      {"huge string count", le({0, 0x40000000})},
      {"string cut short", le({0, 1, 50}) + "abc"},
      {"bytes after the strings", le({0, 1, 1}) + "a" + "zz"},
      {"entry names a missing string", le({1, 0, 3, 8, 40, 1, 1}) + "a"},
  };
  // Every damaged index is reported as damaged and yields no entries. Its bytes are kept in
  // krv.dgn.bad, and the next close writes a new index holding only the new record.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    krv_Cover_Reset();
    fs::remove_all("krv_Cover_Work");
    fs::create_directory("krv_Cover_Work");
    write_File(work + "krv.dgn", c.bytes);
    testing::internal::CaptureStdout();
    EXPECT_EQ(db()->get_Entry_Count(), 0u);
    EXPECT_THAT(testing::internal::GetCapturedStdout(), HasSubstr("is damaged"));
    EXPECT_EQ(bytes_Of(work + "krv.dgn.bad"), c.bytes);
    ASSERT_NE(db()->add_Record(0, "n", 1, ranges({{0, 0}}), {}), nullptr);
    KrvCoverDb::close();
    EXPECT_EQ(bytes_Of(work + "krv.dgn"), le({1, 0, 0, 8, 40, 1, 1}) + "n");
  }
}

TEST_F(CoverDbTest, RecordsThePoolDoesNotHoldAreDropped) {
  struct Case {
    const char* what;
    std::function<void(const std::string& pool)> damage;
  } cases[] = {
      {"truncated pool", [](const std::string& pool) { fs::resize_file(work + pool, 40); }},
      {"pool file gone", [](const std::string& pool) { fs::remove(work + pool); }},
      {"bad counter offset",
       [](const std::string&) {
         std::string idx = bytes_Of(work + "krv.dgn");
         // Byte 16 is the low byte of a's counter offset, the fourth word of the first entry after
         // the entry count, so the offset 40 becomes 99.
         idx[4 + 12] = 99;
         std::ofstream(work + "krv.dgn", std::ios::binary) << idx;
       }},
      {"record overwritten",
       [](const std::string& pool) {
         std::fstream f(work + pool, std::ios::in | std::ios::out | std::ios::binary);
         // a's record begins at byte 8 of the pool.
         f.seekp(8);
         f.write("\xFF\xFF\xFF\x7F", 4);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Resets the run state left by the previous case before its files are removed.
    next_Run();
    fs::remove_all("krv_Cover_Work");
    db()->add_Record(0, "a", 4, ranges({{0, 3}}), {});
    db()->add_Record(0, "b", 4, ranges({{0, 3}}), {});
    counters("b")[3] = 4;
    const std::string pool = pool_Name();
    KrvCoverDb::close();
    c.damage(pool);
    next_Run();
    testing::internal::CaptureStdout();
    // Loading takes place here, and the message naming a is printed during the load.
    db();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_THAT(out, HasSubstr("coverage record of a"));
    EXPECT_EQ(db()->find_Entry("a"), nullptr);
    // A new record for the name works and is saved.
    ASSERT_NE(db()->add_Record(0, "a", 4, ranges({{0, 3}}), {}), nullptr);
    counters("a")[0] = 1;
    KrvCoverDb::close();
    next_Run();
    EXPECT_EQ(counters("a")[0], 1);
  }
}

TEST_F(CoverDbTest, SnapshotNamesStayInsideTheWorkDirectory) {
  db()->add_Record(0, "a", 1, ranges({{0, 0}}), {});
  counters("a")[0] = 3;
  const std::string good = pool_Name();
  KrvCoverDb::close();
  write_File("secret", "do not copy");
  std::ofstream(work + "snapshot", std::ios::app) << "\n   \n../secret\n"
                                                  << fs::absolute("secret").string() << "\n";
  next_Run();
  testing::internal::CaptureStdout();
  KrvCoverSnapshots* list = KrvCoverSnapshots::get_Instance();
  std::string out = testing::internal::GetCapturedStdout();
  // Blank lines are skipped. Both the relative and the absolute path outside the work directory
  // are refused, so only the real pool is read and the outside file stays unchanged.
  EXPECT_THAT(out, HasSubstr("\"../secret\", which is not a file of the work directory"));
  EXPECT_EQ(list->get_Names(), std::vector<std::string>{good});
  EXPECT_EQ(counters("a")[0], 3);
  EXPECT_EQ(read_File("secret"), "do not copy");
}

TEST_F(CoverDbTest, APoolNameInUseIsNeverOverwritten) {
  fs::create_directory("krv_Cover_Work");
  const uint32_t pid = static_cast<uint32_t>(getpid());
  std::vector<int> held;  // live runs hold their pools
  // Pool names are tried from the process id upward. Each of these files is locked through its own
  // descriptor, so the database must skip all of them and must overwrite none.
  for (uint32_t n = pid; n < pid + 100; ++n) {
    write_File(work + "Test" + std::to_string(n), "other run");
    held.push_back(open((work + "Test" + std::to_string(n)).c_str(), O_RDONLY));
    flock(held.back(), LOCK_EX);
  }
  const std::string name = pool_Name();
  for (uint32_t n = pid; n < pid + 100; ++n) {
    EXPECT_NE(name, "Test" + std::to_string(n));
    EXPECT_EQ(read_File(work + "Test" + std::to_string(n)), "other run");
  }
  EXPECT_TRUE(db()->get_Pool()->is_Open());
  EXPECT_TRUE(KrvCoverSnapshots::get_Instance()->get_Names().empty());
  for (int fd : held) ::close(fd);
}

TEST_F(CoverDbTest, EndOfRunSavesCountsClosesSavesMapAndLoadsBack) {
  static std::vector<std::string> steps;
  steps.clear();
  // Sets a's hits while the counters are saved, to show that the value reaches the next run.
  krv_Cover_State().save_Counters = [] {
    steps.push_back(std::string("save") + (fs::exists(work + "krv.dgn") ? "+index" : ""));
    KrvCoverDb::get_Instance()->find_Entry("a")->set_Hits(5);
  };
  krv_Cover_State().load_Counters = [] {
    steps.push_back(std::string("load") + (fs::exists(work + "krv.dgn") ? "+index" : "") +
                    (fs::exists(work + "field_map") ? "+map" : ""));
  };
  sim().compile();
  db()->add_Record(0, "a", 1, ranges({{0, 0}}), {});
  FieldMapper::get_Shared()->set_Value_Name("a", 0, 0, "zero");
  testing::internal::CaptureStdout();
  sim().deliver(krv_Task, reason_restart);
  sim().deliver(krv_Task, reason_finish);
  testing::internal::GetCapturedStdout();
  krv_Cover_State().save_Counters = nullptr;
  krv_Cover_State().load_Counters = nullptr;
  // Restart and finish each save and then load. The first save comes before any index has been
  // written, and every load finds both the index and the field map.
  EXPECT_EQ(steps, (std::vector<std::string>{"save", "load+index+map", "save+index", "load+index+map"}));
  EXPECT_EQ(read_File(work + "field_map"), "@a\n$0 Field0\n0 zero\n");
  EXPECT_EQ(read_File(work + "snapshot"), pool_Name() + "\n");
  next_Run();
  EXPECT_EQ(db()->find_Entry("a")->get_Hits(), 5u);
}

}  // namespace
