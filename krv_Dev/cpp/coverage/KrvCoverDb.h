// The coverage database: bin counters of every cover, kept across runs.
//
// Index "krv.dgn" (little-endian u32 throughout):
//   N, N entries {kind, name string index, record offset, counter offset},
//   M, M strings {length, bytes}.
// Pool file "Test<n>": header {finished, seed} at 0, then one record per entry:
//   R, R ranges {from, to}, A, A value-name string indexes, F, F fields
//   ([0] covered, [1] hits, [2] loaded, [3] bins, [4] lists, then per list its
//   field index and name count), B u16 counters.
#ifndef KRV_COVER_DB_H
#define KRV_COVER_DB_H

#include <cstdint>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "KrvFastList.h"
#include "KrvFieldValNames.h"
#include "KrvRange.h"

class KrvCoverMerge;
class KrvCoverSnapshots;
class KrvMappedPool;

// One record's index entry; exactly its 16-byte form in the index file.
struct KrvCoverDbEntry {
  uint32_t kind;
  uint32_t name;
  uint32_t record_Offset;
  uint32_t counter_Offset;

  // The pool offset of the first counter.
  uint32_t get_Counters_Offset() const { return record_Offset + counter_Offset; }
  uint32_t get_Covered() const;
  void set_Covered(uint32_t value);
  uint32_t get_Hits() const;
  void set_Hits(uint32_t value);
  void set_Flag(uint32_t value);
};
static_assert(sizeof(KrvCoverDbEntry) == 16, "index entries are 16 bytes on disk");

struct KrvCoverDbHeader {
  // 0 while a run works on the pool (and in pools of older runs); the run's
  // end sets its 1-based position in the snapshot list before listing it.
  uint32_t reserved;
  uint32_t seed;
};

class KrvCoverDb {
 public:
  static constexpr uint32_t field_Covered = 0;
  static constexpr uint32_t field_Hits = 1;
  static constexpr uint32_t field_Loaded = 2;
  static constexpr uint32_t field_Bins = 3;
  static constexpr uint32_t field_Lists = 4;

  virtual ~KrvCoverDb();

  // The database, created on first use: work directory, snapshot list, the
  // run's pool copied from the newest snapshot, and the index.
  static KrvCoverDb* get_Instance();
  // The end of the run: writes the index and lists the run's pool as the
  // newest snapshot. The database stays open. Nothing without a database.
  static void close();

  // First entry, in entry order, whose name is name; null when none.
  KrvCoverDbEntry* find_Entry(const char* name);
  // A new record after every record taken so far, and its entry. A name that
  // has an entry already gets its entry pointed at the new record. Null after
  // a report when the pool cannot hold it.
  KrvCoverDbEntry* add_Record(uint32_t kind, const char* name, uint32_t bins, const KrvFastList<KrvRange>& ranges,
                              const KrvFastList<KrvFieldValNames>& valueNames);
  // An existing record keeps its place in the pool, so nothing more is taken.
  bool skip_Record(uint32_t bins, const KrvFastList<KrvRange>& ranges,
                   const KrvFastList<KrvFieldValNames>& valueNames);
  // The entry's record was made for these bins and ranges, so its counters fit them.
  bool same_Shape(const KrvCoverDbEntry* entry, uint32_t bins, const KrvFastList<KrvRange>& ranges) const;
  KrvMappedPool* get_Pool() const { return pool; }

  // Readers and writers of a record; 0 / nothing for a bad field number.
  uint32_t get_Field(const KrvCoverDbEntry* entry, uint32_t field) const;
  void set_Field(const KrvCoverDbEntry* entry, uint32_t field, uint32_t value);
  void read_Ranges(const KrvCoverDbEntry* entry, KrvFastList<KrvRange>& ranges) const;
  void read_Val_Names(const KrvCoverDbEntry* entry, KrvFastList<KrvFieldValNames>& lists) const;
  void read_Value_Names(const KrvCoverDbEntry* entry, KrvFastList<std::string>& names) const;
  // The record's counters in the pool (null without a usable pool); the
  // address changes when the pool grows.
  uint16_t* get_Counters(const KrvCoverDbEntry* entry) const;

  uint32_t get_Entry_Count() const { return static_cast<uint32_t>(entries.size()); }
  const KrvCoverDbEntry* get_Entry(uint32_t i) const { return i < entries.size() ? &entries[i] : nullptr; }
  const std::string& get_String(uint32_t i) const;
  uint32_t get_String_Count() const { return static_cast<uint32_t>(strings.size()); }
  const std::string& get_Index_Path() const { return index_Path; }
  // The index file's bytes for the current entries and strings.
  std::string index_Bytes() const;
  // Reads an index file's bytes into entries and strings; what is wrong
  // with them, or null when they are whole.
  static const char* parse_Index(const std::string& bytes, std::deque<KrvCoverDbEntry>& entries,
                                 std::vector<std::string>& strings);
  // Where the entry's record ends in a pool of size bytes at data; 0 when the
  // pool does not hold it whole or it does not fit its entry.
  static uint64_t record_End(const unsigned char* data, uint64_t size, const KrvCoverDbEntry& entry,
                             size_t string_Count);
  // What is wrong with a snapshot's bytes against the index's entries; empty
  // when it holds them. The newest snapshot holds every record its index
  // names; an older one may lack those made after it, and leaves their
  // place empty.
  static std::string pool_Damage(const std::string& bytes, const std::deque<KrvCoverDbEntry>& entries,
                                 const std::vector<std::string>& strings, bool newest);
  // A damaged snapshot, as an error once per run; outcome says what the run does instead.
  void report_Damaged(const std::string& name, const std::string& problem, const std::string& outcome);

 private:
  friend class KrvCoverMerge;

  KrvCoverDb();
  bool load_Index();
  int32_t pick_Snapshot(const std::vector<std::string>& listed, std::string& bytes);
  void open_Pool(const std::string& name, int fd, int32_t base, const std::string& bytes, bool in_Memory);
  void check_Records();
  uint32_t add_String(const std::string& text);
  uint32_t read_U32(uint64_t offset) const;
  void write_U32(uint64_t offset, uint32_t value);
  uint64_t fields_Offset(const KrvCoverDbEntry* entry) const;
  bool commit(KrvCoverSnapshots* snapshots);
  // A failed write of the index or list: reported once per file, counted each time.
  void report_Write_Failure(const std::string& path, const char* outcome);

  std::deque<KrvCoverDbEntry> entries;  // a deque keeps entry addresses across additions
  KrvMappedPool* pool = nullptr;
  std::vector<std::string> strings;
  std::string index_Path;
  // Why this run's database is not saved (an index or list that exists but
  // cannot be read is never overwritten); null when it is.
  const char* unsaved_Because = nullptr;
  bool index_Write_Reported = false;
  bool list_Write_Reported = false;
  std::set<std::string> damaged_Reported;
  // What this run began from, or what its last end of run left.
  std::unique_ptr<KrvCoverMerge> merge;
};

#endif
