// How a run's end replaces the coverage index and the snapshot list, so that
// a run killed, stopped or starved of space at any point leaves an index that
// describes the newest listed pool, and never lists a pool before its index.
//
// Both files are first written whole to temporaries ("<name>.tmp<pid>"), each
// synced to disk and held by an flock for as long as its writer lives; then
// the index is renamed over "krv.dgn" and the list over "snapshot". Writing
// needs space and renaming does not, so a full disk fails the commit before
// anything changes. Every commit and every recovery runs under the work
// directory's lock, so the next holder finds all that a killed holder left:
//   - an index temporary: the index was not renamed, so the old index and
//     list still belong together; the temporaries are dropped and the killed
//     run's pool stays unlisted (what a killed run left is swept later);
//   - a list temporary alone: the index was renamed, so the list that names
//     its pool must follow: the temporary is renamed over the list, and the
//     killed run's counts are kept.
// Temporaries are removed list first, so a list temporary alone always means
// that its index was renamed.
#ifndef KRV_COVER_COMMIT_H
#define KRV_COVER_COMMIT_H

#include <string>

class KrvCoverCommit {
 public:
  // Where a commit stands; a test stops or kills its run there.
  enum Step { temps_Written = 1, index_Renamed = 2, list_Renamed = 3 };

  KrvCoverCommit(const std::string& index_Path, const std::string& list_Path);
  // Drops the temporaries not renamed, the list's first.
  ~KrvCoverCommit();
  KrvCoverCommit(const KrvCoverCommit&) = delete;
  KrvCoverCommit& operator=(const KrvCoverCommit&) = delete;

  // Both temporaries, written whole and synced; false when one fails, with
  // nothing renamed and get_Failed_Path the file that could not be written.
  bool write(const std::string& index_Bytes, const std::string& list_Text);
  // Each renames its temporary over the file and syncs the directory.
  bool rename_Index();
  // A list that cannot be renamed keeps its temporary, unheld, for the next
  // holder of the lock to roll forward: the index was renamed already.
  bool rename_List();
  const std::string& get_Failed_Path() const { return failed_Path; }

  // Under the lock, before the list is read: finishes or drops what a holder
  // killed during its commit left, as above.
  static void recover(const std::string& index_Path, const std::string& list_Path);
  // Tells a test where the commit stands (krv_Cover_Globals::commit_Step).
  static void reached(Step step);

 private:
  struct Temp {
    std::string path;
    std::string temp;
    int fd = -1;
  };
  bool write_Temp(Temp& file, const std::string& bytes);
  bool rename_Temp(Temp& file);
  void drop(Temp& file);

  Temp index, list;
  std::string failed_Path;
};

#endif
