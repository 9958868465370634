// Coverage that adds up across runs that overlap in time in one work
// directory. A run keeps what it began from (its base); when, at its end, the
// newest snapshot is another run's, the run adds to its own pool what the
// runs that ended meanwhile added: per record of the same name and shape,
// counters and hits become this run's + the newest's - the base's (kept
// within their ranges: a counter that this run's hits take to 65535 is noted
// by its cover), covered is counted again from the counters; records
// that only the newest snapshot holds are copied in after this run's own.
#ifndef KRV_COVER_MERGE_H
#define KRV_COVER_MERGE_H

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "KrvCoverDb.h"

// A pool's bytes and the index entries and strings that describe them.
struct KrvCoverImage {
  std::string name;  // the pool's file name; "" for none
  std::string bytes;
  std::deque<KrvCoverDbEntry> entries;
  std::vector<std::string> strings;

  // The first entry of that name; null when none.
  const KrvCoverDbEntry* find(const std::string& entry_Name) const;
  uint32_t read_U32(uint64_t offset) const;
};

class KrvCoverMerge {
 public:
  // What the run has now becomes its base: its pool's bytes, its entries and
  // strings, and the snapshot name its pool stands for.
  void keep_Base(const KrvCoverDb& db, const std::string& name);
  // The base is the newest snapshot, or there is none: nothing to merge.
  bool is_Newest(const std::vector<std::string>& listed, const std::string& own_Name) const;
  // Adds the counts of the newest whole snapshot listed after the base (its
  // pool and the current index) to the run's pool; damaged ones are reported
  // and passed over, as a run's start passes them over. A snapshot or index
  // that cannot be read is reported as an error, the run's pool stays as it
  // is, and false: listing the run's pool as the newest would lose the
  // counts it lacks.
  bool add_Newest(KrvCoverDb& db, const std::vector<std::string>& listed, const std::string& own_Name);
  // The newest snapshot last added becomes the base: what the run's pool
  // holds beyond it is the run's own, whether or not the pool gets listed.
  void keep_Added();
  const std::string& get_Base_Name() const { return base.name; }

 private:
  enum class Loaded { whole, damaged, failed };
  bool load_Index(const KrvCoverDb& db, KrvCoverImage& index) const;
  Loaded load_Snapshot(KrvCoverDb& db, const std::string& name, bool newest, KrvCoverImage& image) const;
  void merge_Record(KrvCoverDb& db, const KrvCoverDbEntry& own, const KrvCoverImage& newest,
                    const KrvCoverDbEntry& theirs) const;
  void copy_Record(KrvCoverDb& db, const KrvCoverImage& newest, const KrvCoverDbEntry& theirs) const;

  KrvCoverImage base;
  KrvCoverImage added;  // the newest snapshot last added
};

#endif
