#include "KrvCoverDb.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

#include "KrvConfig.h"
#include "KrvCoverCommit.h"
#include "KrvCoverFiles.h"
#include "KrvCoverGlobals.h"
#include "KrvCoverLock.h"
#include "KrvCoverMerge.h"
#include "KrvCoverSnapshots.h"
#include "KrvErrorBlock.h"
#include "KrvMappedPool.h"
#include "KrvUtil.h"

namespace {

uint64_t record_Size(uint64_t r, uint64_t a, uint64_t f, uint64_t b) { return 12 + 8 * r + 4 * a + 4 * f + 2 * b; }

uint32_t name_Count(const KrvFastList<KrvFieldValNames>& lists) {
  uint32_t n = 0;
  for (int i = 0; i < lists.getSize(); ++i) n += static_cast<uint32_t>(lists[i].value_Names.getSize());
  return n;
}

struct Pool_Claim {
  std::string name;
  int fd = -1;  // holds the name's file, locked, for the whole run
};

// A pool name of this run that is neither listed nor present, claimed by
// creating its file; the claim stays held so that no other run takes the
// file for litter.
Pool_Claim claim_Pool_Name(const std::vector<std::string>& listed) {
  uint32_t n = krv_Process_Id() + static_cast<uint32_t>(std::rand() % 100);
  Pool_Claim claim;
  for (int tries = 0; tries < 1000; ++tries, ++n) {
    claim.name = "Test" + std::to_string(n);
    bool is_Listed = false;
    for (const std::string& l : listed) is_Listed = is_Listed || l == claim.name;
    if (is_Listed) continue;
    claim.fd = krv_Claim_File(krv_Cover_File_Path(claim.name));
    if (claim.fd >= 0 || krv_Last_Error() != EEXIST) break;
  }
  return claim;
}

const char* const unopened_Text = "its pool or index could not be opened";
const char* const not_Saved_Text = "; the coverage database of this run is not saved";

// Pools that runs finished but the list lost are listed again before this
// run picks the newest or adds the newest to its own; what killed runs left
// is removed. Nothing is removed while the list cannot be read, since then no
// pool is known to be unlisted.
void tidy_Work_Dir(KrvCoverSnapshots* snapshots) {
  krv_Remove_Stale_Temps();
  if (snapshots->is_Unreadable()) return;
  std::vector<KrvUnlistedPool> finished = krv_Sweep_Unlisted_Pools(snapshots->get_Names());
  snapshots->relist(finished);
  for (const KrvUnlistedPool& pool : finished) ::close(pool.lock_Fd);
}

}  // namespace

uint32_t KrvCoverDbEntry::get_Covered() const { return KrvCoverDb::get_Instance()->get_Field(this, 0); }
void KrvCoverDbEntry::set_Covered(uint32_t value) { KrvCoverDb::get_Instance()->set_Field(this, 0, value); }
uint32_t KrvCoverDbEntry::get_Hits() const { return KrvCoverDb::get_Instance()->get_Field(this, 1); }
void KrvCoverDbEntry::set_Hits(uint32_t value) { KrvCoverDb::get_Instance()->set_Field(this, 1, value); }
void KrvCoverDbEntry::set_Flag(uint32_t value) { KrvCoverDb::get_Instance()->set_Field(this, 2, value); }

KrvCoverDb* KrvCoverDb::get_Instance() {
  krv_Cover_Globals& g = krv_Cover_State();
  if (!g.db) g.db = new KrvCoverDb();
  return g.db;
}

KrvCoverDb::KrvCoverDb() : merge(new KrvCoverMerge()) {
  const std::string dir = krv_Cover_Work_Dir();
  // A folder that cannot be made (a file in its path, no permission) is
  // one error; the run goes on counting in memory.
  if (!make_Dir_Path(dir)) krv_Cover_Folder_Unmade(dir, errno);
  index_Path = krv_Cover_File_Path("krv.dgn");
  // No run ends meanwhile: the newest snapshot and the index are read as the
  // pair its run wrote, and a relisting loses no name.
  KrvCoverLock lock;
  if (lock.is_Held()) KrvCoverCommit::recover(index_Path, krv_Cover_File_Path("snapshot"));
  KrvCoverSnapshots* snapshots = KrvCoverSnapshots::get_Instance();
  if (snapshots->is_Unreadable()) unsaved_Because = "its snapshot list could not be read";
  // Unlocked, what the files hold may be a commit half-way: nothing is saved.
  if (!lock.is_Held()) unsaved_Because = "its work directory could not be locked";
  if (lock.is_Held()) tidy_Work_Dir(snapshots);
  const std::vector<std::string>& listed = snapshots->get_Names();
  const Pool_Claim claim = claim_Pool_Name(listed);
  if (claim.fd < 0) krv_Cover_Folder_Error(dir, krv_Last_Error());
  // A folder that cannot take the run's pool: the run counts in memory.
  bool in_Memory = krv_Cover_State().folder_Failed;
  // The snapshot to copy is checked against the index first.
  if (!load_Index()) {
    entries.clear();
    strings.clear();
  }
  int32_t base = -1;
  std::string bytes;
  if (!listed.empty() && (claim.fd >= 0 || in_Memory)) {
    // Each run works on its own copy of the newest whole snapshot.
    const int32_t from = pick_Snapshot(listed, bytes);
    // The copy is no finished pool until this run's end marks it: one that a
    // kill cuts short must read as an unfinished pool, not as one a run
    // finished and the list lost.
    if (bytes.size() >= 4) std::memset(bytes.data(), 0, 4);
    bool copied = from >= 0 && (in_Memory || krv_Fill_File(claim.fd, bytes));
    // A folder too full for the copy: the run counts in memory from what it read.
    if (from >= 0 && !copied && krv_Cover_Folder_Error(dir, krv_Last_Error())) copied = in_Memory = true;
    if (copied) {
      base = from;
    } else {
      // A snapshot that is gone has nothing to lose; any other one would be
      // passed over for good if this run's pool became the newest.
      const bool gone = krv_Last_Error_Missing();
      const std::string& source = listed[from >= 0 ? from : listed.size() - 1];
      krv_Cover_Error("Error ***: can't copy the coverage snapshot " + source + " to " + claim.name + ", " +
                      krv_Last_Error_Text() +
                      (gone ? "; this run's pool begins empty" : "; the coverage database will not be saved"));
      if (!gone) unsaved_Because = unopened_Text;
    }
  }
  open_Pool(claim.name, claim.fd, base, base >= 0 ? bytes : std::string(), in_Memory);
  check_Records();
  merge->keep_Base(*this, base < 0 ? (listed.empty() ? "" : listed.back()) : listed[base]);
}

// The run's pool, in its claimed file or, when the folder cannot take it, in
// memory; its header written.
void KrvCoverDb::open_Pool(const std::string& name, int fd, int32_t base, const std::string& bytes,
                           bool in_Memory) {
  pool = new KrvMappedPool();
  if (in_Memory) {
    if (fd >= 0) {
      ::unlink(krv_Cover_File_Path(name).c_str());
      ::close(fd);
    }
    if (!pool->open_Memory(fd >= 0 ? name : "Test", bytes)) KrvMappedPool::report("Error on map");
  } else if (fd < 0) {
    // Opening the name anyway could map the pool of another run.
    errno = krv_Last_Error();
    KrvMappedPool::report("Error on create");
  } else {
    pool->open(name, base, fd);
  }
  if (pool->is_Open()) {
    uint32_t header = pool->alloc(sizeof(KrvCoverDbHeader));
    write_U32(header, 0);
    write_U32(header + 4, KrvConfig::get_Seed());
  }
}

KrvCoverDb::~KrvCoverDb() { delete pool; }

// Every count is checked against the bytes left, so a damaged file is
// reported whole.
const char* KrvCoverDb::parse_Index(const std::string& bytes, std::deque<KrvCoverDbEntry>& entries,
                                    std::vector<std::string>& strings) {
  size_t pos = 0;
  auto take = [&](uint32_t& v) {
    if (bytes.size() - pos < 4) return false;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data() + pos);
    v = p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
    pos += 4;
    return true;
  };
  const char* problem = nullptr;
  uint32_t n = 0, m = 0;
  if (!take(n) || (bytes.size() - pos) / 16 < n) problem = "entries cut short";
  for (uint32_t i = 0; !problem && i < n; ++i) {
    KrvCoverDbEntry e{};
    take(e.kind), take(e.name), take(e.record_Offset), take(e.counter_Offset);
    entries.push_back(e);
  }
  if (!problem && (!take(m) || (bytes.size() - pos) / 4 < m)) problem = "string table cut short";
  for (uint32_t i = 0; !problem && i < m; ++i) {
    uint32_t len = 0;
    if (!take(len) || bytes.size() - pos < len) {
      problem = "string cut short";
      break;
    }
    strings.push_back(bytes.substr(pos, len));
    pos += len;
  }
  if (!problem && pos != bytes.size()) problem = "bytes after the string table";
  for (const KrvCoverDbEntry& e : entries)
    if (!problem && e.name >= m) problem = "an entry names a missing string";
  return problem;
}

// The index: N entries of 16 bytes, M length-prefixed strings.
bool KrvCoverDb::load_Index() {
  std::string bytes;
  if (!krv_Read_File_Whole(index_Path, bytes)) {
    if (krv_Last_Error_Missing()) return true;
    krv_Cover_Error("Error ***: can't read the coverage index " + index_Path + ", " + krv_Last_Error_Text() +
                    "; the coverage database will not be saved");
    unsaved_Because = unopened_Text;
    return false;
  }
  const char* problem = parse_Index(bytes, entries, strings);
  if (!problem) return true;
  // Kept for inspection; this run writes a fresh index.
  std::rename(index_Path.c_str(), (index_Path + ".bad").c_str());
  krv_Cover_Error("Error ***: the coverage index " + index_Path + " is damaged (" + problem +
                  "); it is kept as krv.dgn.bad and this run starts with an empty database");
  return false;
}

uint64_t KrvCoverDb::record_End(const unsigned char* data, uint64_t size, const KrvCoverDbEntry& e,
                                size_t string_Count) {
  auto holds = [&](uint64_t offset, uint64_t n) { return data && offset + n <= size; };
  auto read_U32 = [&](uint64_t offset) {
    uint32_t v = 0;
    if (holds(offset, 4)) std::memcpy(&v, data + offset, 4);
    return v;
  };
  uint64_t o = e.record_Offset;
  bool ok = o >= sizeof(KrvCoverDbHeader) && holds(o, 4);
  uint64_t r = ok ? read_U32(o) : 0;
  ok = ok && holds(o, 8 + 8 * r);
  uint64_t a = ok ? read_U32(o + 4 + 8 * r) : 0;
  ok = ok && holds(o, 12 + 8 * r + 4 * a);
  uint64_t f = ok ? read_U32(o + 8 + 8 * r + 4 * a) : 0;
  uint64_t fields = o + 12 + 8 * r + 4 * a;
  ok = ok && f >= 5 && holds(fields, 4 * f);
  uint64_t b = ok ? read_U32(fields + 12) : 0;
  uint64_t lists = ok ? read_U32(fields + 16) : 0;
  ok = ok && f == 5 + 2 * lists && e.counter_Offset == 12 + 8 * r + 4 * a + 4 * f &&
       holds(o, record_Size(r, a, f, b));
  uint64_t names = 0;
  for (uint64_t k = 0; ok && k < lists; ++k) names += read_U32(fields + 24 + 8 * k);
  ok = ok && names == a;
  for (uint64_t k = 0; ok && k < a; ++k) ok = read_U32(o + 8 + 8 * r + 4 * k) < string_Count;
  return ok ? o + record_Size(r, a, f, b) : 0;
}

std::string KrvCoverDb::pool_Damage(const std::string& bytes, const std::deque<KrvCoverDbEntry>& entries,
                                    const std::vector<std::string>& strings, bool newest) {
  if (bytes.size() < sizeof(KrvCoverDbHeader))
    return "it is " + std::to_string(bytes.size()) + " bytes long, shorter than its header";
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  for (const KrvCoverDbEntry& e : entries) {
    if (record_End(data, bytes.size(), e, strings.size()) != 0) continue;
    const uint64_t o = e.record_Offset;
    const bool inside = o + 4 <= bytes.size();
    uint32_t first = 0;
    if (inside) std::memcpy(&first, data + o, 4);
    if (!newest && first == 0) continue;  // made after this snapshot
    const std::string what = "the record of " + (e.name < strings.size() ? strings[e.name] : std::string("?")) +
                             " at offset " + std::to_string(o);
    if (!inside) return "it ends at byte " + std::to_string(bytes.size()) + ", before " + what;
    return what + " is cut short or does not match the index";
  }
  return "";
}

void KrvCoverDb::report_Damaged(const std::string& name, const std::string& problem, const std::string& outcome) {
  if (!damaged_Reported.insert(name).second) return;
  krv_Report(KrvMsg::cover_Pool_Damaged, {"Error ***: the coverage snapshot " + krv_Cover_File_Path(name) +
                                          " is damaged (" + problem + "); " + outcome});
}

int32_t KrvCoverDb::pick_Snapshot(const std::vector<std::string>& listed, std::string& bytes) {
  const int32_t newest = static_cast<int32_t>(listed.size()) - 1;
  if (!krv_Read_File_Whole(krv_Cover_File_Path(listed[newest]), bytes)) return -1;
  const std::string problem = pool_Damage(bytes, entries, strings, true);
  if (problem.empty()) return newest;
  // Damaged, it is never copied: the newest whole one before it keeps every
  // count but those of the damaged snapshot's own run.
  std::vector<std::pair<std::string, std::string>> damaged{{listed[newest], problem}};
  int32_t from = newest;
  std::string older;
  for (int32_t k = newest - 1; k >= 0 && from == newest; --k) {
    if (!krv_Read_File_Whole(krv_Cover_File_Path(listed[k]), older)) {
      if (!krv_Last_Error_Missing())
        damaged.emplace_back(listed[k], "it cannot be read, " + krv_Last_Error_Text());
      continue;
    }
    const std::string why = pool_Damage(older, entries, strings, false);
    if (why.empty())
      from = k;
    else
      damaged.emplace_back(listed[k], why);
  }
  const std::string outcome =
      from == newest
          ? "no listed snapshot is whole, so this run goes on from the records it can read in the newest, " +
                listed[newest] + ", and the counts of the others are lost"
          : "it is passed over: this run goes on from the snapshot " + listed[from] +
                ", and the counts that only the damaged one holds are lost";
  for (const auto& [name, why] : damaged) report_Damaged(name, why, outcome);
  if (from != newest) bytes = std::move(older);
  return from;
}

// Drops the entries whose record the pool does not hold whole, or that
// overlap a record kept before; new records go after every kept one.
void KrvCoverDb::check_Records() {
  if (!pool->is_Open()) return;
  std::vector<std::pair<uint64_t, uint64_t>> kept;
  std::deque<KrvCoverDbEntry> good;
  uint64_t end_Max = sizeof(KrvCoverDbHeader);
  const auto* data = static_cast<const unsigned char*>(pool->get_Ptr(0));
  for (const KrvCoverDbEntry& e : entries) {
    const uint64_t o = e.record_Offset;
    const uint64_t end = record_End(data, pool->get_Size(), e, strings.size());
    bool ok = end != 0;
    for (const auto& [from, to] : kept) ok = ok && (end <= from || o >= to);
    if (!ok) {
      krv_Report(KrvMsg::cover_Record_Skipped,
                 {"Warning ***: the coverage record of " + get_String(e.name) + " in " + index_Path +
                  " does not match the pool " + pool->get_Name() + "; its counts are dropped"});
      continue;
    }
    kept.emplace_back(o, end);
    good.push_back(e);
    if (end > end_Max) end_Max = end;
  }
  entries = good;
  pool->reserve_To(static_cast<uint32_t>(end_Max));
}

uint32_t KrvCoverDb::read_U32(uint64_t offset) const {
  uint32_t v = 0;
  if (pool->holds(offset, 4)) std::memcpy(&v, pool->get_Ptr(static_cast<uint32_t>(offset)), 4);
  return v;
}

void KrvCoverDb::write_U32(uint64_t offset, uint32_t value) {
  if (pool->holds(offset, 4)) std::memcpy(pool->get_Ptr(static_cast<uint32_t>(offset)), &value, 4);
}

const std::string& KrvCoverDb::get_String(uint32_t i) const {
  static const std::string none;
  return i < strings.size() ? strings[i] : none;
}

uint32_t KrvCoverDb::add_String(const std::string& text) {
  strings.push_back(text);
  return static_cast<uint32_t>(strings.size() - 1);
}

KrvCoverDbEntry* KrvCoverDb::find_Entry(const char* name) {
  if (!name || !pool->is_Open()) return nullptr;
  for (KrvCoverDbEntry& e : entries)
    if (get_String(e.name) == name) return &e;
  return nullptr;
}

KrvCoverDbEntry* KrvCoverDb::add_Record(uint32_t kind, const char* name, uint32_t bins,
                                        const KrvFastList<KrvRange>& ranges,
                                        const KrvFastList<KrvFieldValNames>& valueNames) {
  const uint32_t r = static_cast<uint32_t>(ranges.getSize());
  const uint32_t a = name_Count(valueNames);
  const uint32_t lists = static_cast<uint32_t>(valueNames.getSize());
  const uint64_t f = 5 + 2 * static_cast<uint64_t>(lists);
  const uint64_t size = record_Size(r, a, f, bins);
  if (!name || size > 0xFFFFFFFFu) {
    krv_Cover_Error("Error ***: a coverage record of " + std::string(name ? name : "") + " with " +
                    int_To_Str(bins) + " bins does not fit the coverage pool");
    return nullptr;
  }
  uint32_t o = pool->alloc(static_cast<uint32_t>(size));
  if (o == KrvMappedPool::alloc_Failed) return nullptr;
  // The space may hold an old record that no entry names any more.
  std::memset(pool->get_Ptr(o), 0, static_cast<size_t>(size));
  KrvCoverDbEntry* e = find_Entry(name);
  if (!e) e = &entries.emplace_back();
  *e = KrvCoverDbEntry{kind, add_String(name), o, static_cast<uint32_t>(12 + 8 * r + 4 * a + 4 * f)};
  write_U32(o, r);
  for (uint32_t i = 0; i < r; ++i) {
    write_U32(o + 4 + 8 * i, ranges[i].from);
    write_U32(o + 8 + 8 * i, ranges[i].to);
  }
  write_U32(o + 4 + 8 * r, a);
  write_U32(o + 8 + 8 * r + 4 * a, static_cast<uint32_t>(f));
  set_Field(e, field_Bins, bins);
  set_Field(e, field_Lists, lists);
  uint32_t slot = 0;
  for (uint32_t k = 0; k < lists; ++k) {
    const KrvFieldValNames& list = valueNames[k];
    set_Field(e, 5 + 2 * k, list.field_Index);
    set_Field(e, 6 + 2 * k, static_cast<uint32_t>(list.value_Names.getSize()));
    for (int i = 0; i < list.value_Names.getSize(); ++i)
      write_U32(o + 8 + 8 * r + 4 * slot++, add_String(list.value_Names[i]));
  }
  return e;
}

bool KrvCoverDb::skip_Record(uint32_t, const KrvFastList<KrvRange>&, const KrvFastList<KrvFieldValNames>&) {
  return true;
}

bool KrvCoverDb::same_Shape(const KrvCoverDbEntry* entry, uint32_t bins,
                            const KrvFastList<KrvRange>& ranges) const {
  if (!entry || get_Field(entry, field_Bins) != bins) return false;
  uint64_t o = entry->record_Offset;
  if (read_U32(o) != static_cast<uint32_t>(ranges.getSize())) return false;
  for (int i = 0; i < ranges.getSize(); ++i)
    if (read_U32(o + 4 + 8 * i) != ranges[i].from || read_U32(o + 8 + 8 * i) != ranges[i].to) return false;
  return true;
}

uint64_t KrvCoverDb::fields_Offset(const KrvCoverDbEntry* entry) const {
  uint64_t o = entry->record_Offset;
  uint64_t r = read_U32(o);
  return o + 12 + 8 * r + 4 * static_cast<uint64_t>(read_U32(o + 4 + 8 * r));
}

uint32_t KrvCoverDb::get_Field(const KrvCoverDbEntry* entry, uint32_t field) const {
  if (!entry) return 0;
  uint64_t fields = fields_Offset(entry);
  return field < read_U32(fields - 4) ? read_U32(fields + 4 * static_cast<uint64_t>(field)) : 0;
}

void KrvCoverDb::set_Field(const KrvCoverDbEntry* entry, uint32_t field, uint32_t value) {
  if (!entry) return;
  uint64_t fields = fields_Offset(entry);
  if (field < read_U32(fields - 4)) write_U32(fields + 4 * static_cast<uint64_t>(field), value);
}

void KrvCoverDb::read_Ranges(const KrvCoverDbEntry* entry, KrvFastList<KrvRange>& ranges) const {
  ranges.clear();
  if (!entry) return;
  uint64_t o = entry->record_Offset;
  uint32_t r = read_U32(o);
  for (uint32_t i = 0; i < r; ++i) ranges.pushBack(KrvRange{read_U32(o + 4 + 8 * i), read_U32(o + 8 + 8 * i)});
}

void KrvCoverDb::read_Val_Names(const KrvCoverDbEntry* entry, KrvFastList<KrvFieldValNames>& lists) const {
  lists.clear();
  if (!entry) return;
  uint64_t o = entry->record_Offset;
  uint64_t slots = o + 8 + 8 * static_cast<uint64_t>(read_U32(o));
  uint32_t count = get_Field(entry, field_Lists);
  uint64_t slot = 0;
  for (uint32_t k = 0; k < count; ++k) {
    KrvFieldValNames list;
    list.field_Index = get_Field(entry, 5 + 2 * k);
    uint32_t n = get_Field(entry, 6 + 2 * k);
    for (uint32_t i = 0; i < n; ++i) list.value_Names.pushBack(get_String(read_U32(slots + 4 * slot++)));
    lists.pushBack(list);
  }
}

void KrvCoverDb::read_Value_Names(const KrvCoverDbEntry* entry, KrvFastList<std::string>& names) const {
  names.clear();
  if (!entry) return;
  uint64_t o = entry->record_Offset;
  uint64_t r = read_U32(o);
  uint32_t a = read_U32(o + 4 + 8 * r);
  for (uint32_t i = 0; i < a; ++i) names.pushBack(get_String(read_U32(o + 8 + 8 * r + 4 * i)));
}

uint16_t* KrvCoverDb::get_Counters(const KrvCoverDbEntry* entry) const {
  if (!entry) return nullptr;
  return static_cast<uint16_t*>(pool->get_Ptr(entry->get_Counters_Offset()));
}

std::string KrvCoverDb::index_Bytes() const {
  std::string bytes;
  auto put = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
  };
  put(static_cast<uint32_t>(entries.size()));
  for (const KrvCoverDbEntry& e : entries) put(e.kind), put(e.name), put(e.record_Offset), put(e.counter_Offset);
  put(static_cast<uint32_t>(strings.size()));
  for (const std::string& s : strings) {
    put(static_cast<uint32_t>(s.size()));
    bytes += s;
  }
  return bytes;
}

void KrvCoverDb::close() {
  KrvCoverDb* db = krv_Cover_State().db;
  // A folder that could not be written was said to leave the run unsaved.
  if (!db || krv_Cover_State().folder_Failed) return;
  // Without its pool the run has no counts to keep; the files stay as they are.
  if (!db->pool->is_Open() || db->unsaved_Because) {
    krv_Cover_Error(std::string("Error ***: the coverage database of this run is not saved: ") +
                    (db->unsaved_Because ? db->unsaved_Because : unopened_Text));
    return;
  }
  // Held until the run's pool is listed: another run that ends meanwhile
  // merges with this run's snapshot instead of beside it. Without it the
  // lock's error says that nothing is saved.
  KrvCoverLock lock;
  if (!lock.is_Held()) return;
  KrvCoverSnapshots* snapshots = KrvCoverSnapshots::get_Instance();
  KrvCoverCommit::recover(db->index_Path, snapshots->get_List_Path());
  // Runs that ended since this one began may have listed their pools.
  if (!snapshots->read_List()) return;
  tidy_Work_Dir(snapshots);
  const std::string own_Name = db->pool->get_Name();
  if (!db->merge->is_Newest(snapshots->get_Names(), own_Name) &&
      !db->merge->add_Newest(*db, snapshots->get_Names(), own_Name))
    return;
  if (!db->commit(snapshots)) {
    // Its pool holds the newest's counts now: a later end adds only what is new.
    db->merge->keep_Added();
    return;
  }
  snapshots->add_Name(own_Name);
  db->merge->keep_Base(*db, own_Name);
}

// Pool, then index, then list: each step only once the one before is on
// disk (KrvCoverCommit), so that no list names a pool before its index.
bool KrvCoverDb::commit(KrvCoverSnapshots* snapshots) {
  const std::string own_Name = pool->get_Name();
  if (!pool->sync()) {
    const int code = errno;
    if (krv_Cover_Folder_Error(krv_Cover_Work_Dir(), code)) return false;
    krv_Cover_Error("Error ***: can't write the coverage pool " + pool->get_Path() + " to disk, " +
                    std::strerror(code) + not_Saved_Text);
    return false;
  }
  KrvCoverCommit commit(index_Path, snapshots->get_List_Path());
  const std::string list_Text = snapshots->text_With(own_Name);
  const bool written = commit.write(index_Bytes(), list_Text);
  if (written) KrvCoverCommit::reached(KrvCoverCommit::temps_Written);
  if (!written || !commit.rename_Index()) {
    report_Write_Failure(commit.get_Failed_Path(), not_Saved_Text);
    return false;
  }
  KrvCoverCommit::reached(KrvCoverCommit::index_Renamed);
  // The pool tells its place before the list names it, so that a list cut
  // later leaves a pool that a later run knows as finished and lists again.
  // A mapped write outlives the process.
  const uint32_t lines = static_cast<uint32_t>(std::count(list_Text.begin(), list_Text.end(), '\n'));
  write_U32(0, lines);
  if (!commit.rename_List()) {
    report_Write_Failure(commit.get_Failed_Path(), "; the next run lists its pool");
    return true;
  }
  KrvCoverCommit::reached(KrvCoverCommit::list_Renamed);
  return true;
}

void KrvCoverDb::report_Write_Failure(const std::string& path, const char* outcome) {
  if (krv_Cover_Folder_Error(krv_Cover_Work_Dir(), krv_Last_Error())) return;
  const bool is_Index = path == index_Path;
  bool& reported = is_Index ? index_Write_Reported : list_Write_Reported;
  if (!reported)
    krv_Cover_Error(std::string("Error ***: can't write the coverage ") +
                    (is_Index ? "index " : "snapshot list ") + path + ", " + krv_Last_Error_Text() + outcome);
  else
    KrvConfig::count_Error();
  reported = true;
}
