/*
 * Adds the counts of runs that ended while this one ran into this run's pool, at its end.
 * keep_Base keeps what the run began from. add_Newest reads the current index and walks the
 * snapshot list from the newest back to that base. For each record the run shares with the first
 * whole snapshot, it adds that snapshot's counts minus the base's. It then copies in the records
 * only the snapshot has. That snapshot waits in added until keep_Added makes it the base, so a
 * later end of run subtracts it rather than counting it twice.
 */
#include "KrvCoverMerge.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "KrvConfig.h"
#include "KrvCoverFiles.h"
#include "KrvCoverGlobals.h"
#include "KrvErrorBlock.h"
#include "KrvMappedPool.h"
#include "krv_Cover.h"

namespace {

const char* const not_Added =
    "; the counts of runs that ended while this one ran cannot be added, so this run's are not saved";

const char* const passed_Over = "it is passed over, and the counts that only it holds are not added to this run's";

// A negative sum becomes 0 and one above hi becomes hi, so the narrowed counters never wrap.
int64_t clamp(int64_t v, int64_t hi) { return v < 0 ? 0 : v > hi ? hi : v; }

// Skips R, the 8·R range bytes, A, the 4·A name indexes and F. With R = 2 and A = 1 the fields
// begin at o + 32.
uint64_t fields_Of(const KrvCoverImage& image, const KrvCoverDbEntry& e) {
  const uint64_t o = e.record_Offset;
  const uint64_t r = image.read_U32(o);
  return o + 12 + 8 * r + 4 * static_cast<uint64_t>(image.read_U32(o + 4 + 8 * r));
}

// A counter past the image's end reads as 0, so a short image adds nothing for those bins.
uint16_t counter_Of(const KrvCoverImage& image, const KrvCoverDbEntry& e, uint32_t bin) {
  uint16_t v = 0;
  const uint64_t at = static_cast<uint64_t>(e.get_Counters_Offset()) + 2 * static_cast<uint64_t>(bin);
  if (at + 2 <= image.bytes.size()) std::memcpy(&v, image.bytes.data() + at, 2);
  return v;
}

// The image's record counts the same bins over the same ranges as the run's own.
bool same_Shape(const KrvCoverDb& db, const KrvCoverDbEntry& own, const KrvCoverImage& image,
                const KrvCoverDbEntry* theirs) {
  if (!theirs) return false;
  const uint64_t o = theirs->record_Offset;
  if (image.read_U32(fields_Of(image, *theirs) + 4 * KrvCoverDb::field_Bins) !=
      db.get_Field(&own, KrvCoverDb::field_Bins))
    return false;
  KrvFastList<KrvRange> ranges;
  db.read_Ranges(&own, ranges);
  if (image.read_U32(o) != static_cast<uint32_t>(ranges.getSize())) return false;
  for (int i = 0; i < ranges.getSize(); ++i)
    if (image.read_U32(o + 4 + 8 * i) != ranges[i].from || image.read_U32(o + 8 + 8 * i) != ranges[i].to)
      return false;
  return true;
}

}  // namespace

const KrvCoverDbEntry* KrvCoverImage::find(const std::string& entry_Name) const {
  for (const KrvCoverDbEntry& e : entries)
    if (e.name < strings.size() && strings[e.name] == entry_Name) return &e;
  return nullptr;
}

uint32_t KrvCoverImage::read_U32(uint64_t offset) const {
  uint32_t v = 0;
  if (offset + 4 <= bytes.size()) std::memcpy(&v, bytes.data() + offset, 4);
  return v;
}

// Clearing added drops any snapshot taken before this base. Without an open pool the base holds no
// bytes, and its reads give 0.
void KrvCoverMerge::keep_Base(const KrvCoverDb& db, const std::string& name) {
  added = KrvCoverImage();
  base.name = name;
  const KrvMappedPool* pool = db.pool;
  const char* view = pool && pool->is_Open() ? static_cast<const char*>(pool->get_Ptr(0)) : nullptr;
  base.bytes.assign(view ? view : "", view ? pool->get_Size() : 0);
  base.entries = db.entries;
  base.strings = db.strings;
}

bool KrvCoverMerge::is_Newest(const std::vector<std::string>& listed, const std::string& own_Name) const {
  return listed.empty() || listed.back() == base.name || listed.back() == own_Name;
}

// The index as it is now: under the lock, the one the newest snapshot's run
// wrote with it. A missing index names no record.
bool KrvCoverMerge::load_Index(const KrvCoverDb& db, KrvCoverImage& index) const {
  std::string bytes;
  // A missing index counts as success with an empty image: a snapshot then contributes no records.
  if (!krv_Read_File_Whole(db.index_Path, bytes)) {
    if (krv_Last_Error_Missing()) return true;
    krv_Cover_Error("Error ***: can't read the coverage index " + db.index_Path + ", " + krv_Last_Error_Text() +
                    not_Added);
    return false;
  }
  if (const char* problem = KrvCoverDb::parse_Index(bytes, index.entries, index.strings)) {
    krv_Cover_Error("Error ***: the coverage index " + db.index_Path + " is damaged (" + problem + ")" +
                    not_Added);
    return false;
  }
  return true;
}

// A snapshot's pool with the index's entries for the records it holds.
KrvCoverMerge::Loaded KrvCoverMerge::load_Snapshot(KrvCoverDb& db, const std::string& name, bool newest,
                                                   KrvCoverImage& image) const {
  image.name = name;
  // A missing or unreadable older snapshot, or any damaged one, gives Loaded::damaged, and
  // add_Newest tries the next older one. Only an unreadable newest one gives Loaded::failed, which
  // stops the merge.
  if (!krv_Read_File_Whole(krv_Cover_File_Path(name), image.bytes)) {
    // Only reached past a damaged newest one, like at the run's start.
    if (!newest && krv_Last_Error_Missing()) return Loaded::damaged;
    if (!newest) {
      db.report_Damaged(name, "it cannot be read, " + krv_Last_Error_Text(), passed_Over);
      return Loaded::damaged;
    }
    krv_Cover_Error("Error ***: can't read the coverage snapshot " + name + ", " + krv_Last_Error_Text() +
                    not_Added);
    return Loaded::failed;
  }
  const std::string problem = KrvCoverDb::pool_Damage(image.bytes, image.entries, image.strings, newest);
  if (!problem.empty()) {
    db.report_Damaged(name, problem, passed_Over);
    return Loaded::damaged;
  }
  // Entries whose record the pool does not hold whole are dropped with a warning each, so find and
  // copy_Record never see them.
  std::deque<KrvCoverDbEntry> good;
  const auto* data = reinterpret_cast<const unsigned char*>(image.bytes.data());
  for (const KrvCoverDbEntry& e : image.entries) {
    if (KrvCoverDb::record_End(data, image.bytes.size(), e, image.strings.size()) != 0) {
      good.push_back(e);
      continue;
    }
    krv_Report(KrvMsg::cover_Record_Skipped,
               {"Warning ***: the coverage record of " + image.strings[e.name] + " in " + db.index_Path +
                " does not match the pool " + name + "; the counts that other runs added to it are not added"});
  }
  image.entries = good;
  return Loaded::whole;
}

// Each bin becomes own + theirs − base. With base 5, the run's 8 and the snapshot's 7, this run
// added 3 and the others 2, so the bin gets 10. A base record of another shape counts as 0.
void KrvCoverMerge::merge_Record(KrvCoverDb& db, const KrvCoverDbEntry& own, const KrvCoverImage& newest,
                                 const KrvCoverDbEntry& theirs) const {
  const std::string& name = db.get_String(own.name);
  const KrvCoverDbEntry* from = base.find(name);
  if (!same_Shape(db, own, base, from)) from = nullptr;  // made again by this run: it began from nothing
  const uint32_t bins = db.get_Field(&own, KrvCoverDb::field_Bins);
  uint16_t* c = db.get_Counters(&own);
  uint32_t covered = 0;
  // The first bin that this run's hits take to 65535 or past it.
  uint32_t stopped = krv_Cover::none;
  for (uint32_t b = 0; c && b < bins; ++b) {
    const int64_t sum = counter_Of(newest, theirs, b);
    const int64_t v = int64_t(c[b]) + sum - (from ? counter_Of(base, *from, b) : 0);
    c[b] = static_cast<uint16_t>(clamp(v, 0xFFFF));
    covered += c[b] != 0;
    // A bin is noted only when the total reaches 65535 and this run's own hits raised it above the
    // others' sum. With sum 65535 and nothing added by the run, v equals sum and the bin is not
    // noted.
    if (v >= 0xFFFF && v > sum && stopped == krv_Cover::none) stopped = b;
  }
  // Only a cover of this run counts in its pool: without one, the run added nothing.
  if (stopped != krv_Cover::none)
    if (krv_Cover* cover = krv_Cover::find(name)) cover->note_Count_Stopped(stopped, true);
  // Hits merge the same way, clamped to the u32 range. covered is recounted from the merged bins,
  // not summed.
  const uint64_t hits_At = 4 * KrvCoverDb::field_Hits;
  const int64_t hits = int64_t(db.get_Field(&own, KrvCoverDb::field_Hits)) +
                       newest.read_U32(fields_Of(newest, theirs) + hits_At) -
                       (from ? base.read_U32(fields_Of(base, *from) + hits_At) : 0);
  db.set_Field(&own, KrvCoverDb::field_Hits, static_cast<uint32_t>(clamp(hits, 0xFFFFFFFF)));
  db.set_Field(&own, KrvCoverDb::field_Covered, covered);
}

// The snapshot record's bytes go into newly allocated pool space. counter_Offset is kept because
// the layout inside the record is unchanged. A failed allocation leaves the record out, with no
// entry.
void KrvCoverMerge::copy_Record(KrvCoverDb& db, const KrvCoverImage& newest, const KrvCoverDbEntry& theirs) const {
  const auto* data = reinterpret_cast<const unsigned char*>(newest.bytes.data());
  const uint64_t o = theirs.record_Offset;
  const uint64_t size = KrvCoverDb::record_End(data, newest.bytes.size(), theirs, newest.strings.size()) - o;
  const uint32_t at = db.pool->alloc(static_cast<uint32_t>(size));
  if (at == KrvMappedPool::alloc_Failed) return;
  std::memcpy(db.pool->get_Ptr(at), newest.bytes.data() + o, static_cast<size_t>(size));
  KrvCoverDbEntry e{theirs.kind, db.add_String(newest.strings[theirs.name]), at, theirs.counter_Offset};
  // Value names point into the newest index's strings: they get this run's.
  const uint64_t r = newest.read_U32(o);
  const uint32_t a = newest.read_U32(o + 4 + 8 * r);
  for (uint32_t k = 0; k < a; ++k) {
    const uint64_t slot = o + 8 + 8 * r + 4 * static_cast<uint64_t>(k);
    db.write_U32(at + (slot - o), db.add_String(newest.strings[newest.read_U32(slot)]));
  }
  db.entries.push_back(e);
}

// The next end of run then subtracts what was just added. When add_Newest took no snapshot, the
// base stays as it was.
void KrvCoverMerge::keep_Added() {
  if (!added.name.empty()) base = std::move(added);
  added = KrvCoverImage();
}

// Returns false only when the index or the newest snapshot cannot be read, or when the index is
// damaged. When no snapshot is whole, it returns true having added nothing.
bool KrvCoverMerge::add_Newest(KrvCoverDb& db, const std::vector<std::string>& listed,
                               const std::string& own_Name) {
  KrvCoverImage index;
  if (!load_Index(db, index)) return false;
  KrvCoverImage image;
  bool found = false;
  for (size_t k = listed.size(); !found && k-- > 0;) {
    // What the base holds, the run's pool holds already.
    if (listed[k] == base.name || listed[k] == own_Name) return true;
    // The image starts from a fresh copy of the index on each try, because load_Snapshot drops
    // entries from the image it is given.
    image = index;
    const Loaded loaded = load_Snapshot(db, listed[k], k + 1 == listed.size(), image);
    if (loaded == Loaded::failed) return false;
    found = loaded == Loaded::whole;
  }
  if (!found) return true;
  std::set<std::string> own_Names;
  for (const KrvCoverDbEntry& own : db.entries) {
    const std::string& name = db.get_String(own.name);
    if (!own_Names.insert(name).second) continue;  // only the first of a name is found
    const KrvCoverDbEntry* theirs = image.find(name);
    // A record of another shape keeps only the run's counts. Because its name is in own_Names, it
    // is not copied either.
    if (same_Shape(db, own, image, theirs)) merge_Record(db, own, image, *theirs);
  }
  // Copying may grow the pool and move its view: after every counter update.
  std::set<std::string> copied;
  for (const KrvCoverDbEntry& theirs : image.entries) {
    const std::string& name = image.strings[theirs.name];
    if (!own_Names.count(name) && copied.insert(name).second) copy_Record(db, image, theirs);
  }
  added = std::move(image);
  return true;
}
