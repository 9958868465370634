// The list of pool files in the order in which runs finished: the text file
// "snapshot" in the coverage work directory, one name per line, oldest first.
#ifndef KRV_COVER_SNAPSHOTS_H
#define KRV_COVER_SNAPSHOTS_H

#include <cstdint>
#include <string>
#include <vector>

class KrvMappedPool;
struct KrvUnlistedPool;

class KrvCoverSnapshots {
 public:
  KrvCoverSnapshots();
  ~KrvCoverSnapshots();
  KrvCoverSnapshots(const KrvCoverSnapshots&) = delete;
  KrvCoverSnapshots& operator=(const KrvCoverSnapshots&) = delete;

  // The list, created (and its file read) on first use.
  static KrvCoverSnapshots* get_Instance();

  // Appends the names that the file lists beyond those already known. Names
  // that would leave the work directory are reported and skipped. A file that
  // exists but cannot be read (not a regular file, say) is reported, and false.
  bool read_List();
  // Appends the name unless it is the newest already; its 1-based position.
  uint32_t add_Name(const std::string& name);
  // The file's text once the name is added as add_Name would.
  std::string text_With(const std::string& name) const;
  // Rewrites the file, one name per line; its first failure is reported.
  bool write_List();
  // Pools that runs finished but the file does not name (a list cut), in the
  // order given: each one placed after every listed name is listed again;
  // one that runs listed later did not add up is dropped (its finished mark
  // cleared), since listing it as the newest would lose their counts. Each
  // is reported; the file is rewritten.
  void relist(const std::vector<KrvUnlistedPool>& finished);
  // The file could not be read when the list was created.
  bool is_Unreadable() const { return unreadable; }

  uint32_t get_Count_At_Creation() const { return count_At_Creation; }
  const std::vector<std::string>& get_Names() const { return names; }
  const std::string& get_List_Path() const { return list_Path; }

 private:
  uint32_t count_At_Creation = 0;
  std::vector<KrvMappedPool*> pools;  // opened on demand; null until then
  std::vector<std::string> names;
  std::string list_Path;
  size_t bad_Reported = 0;  // unusable lines already reported
  bool unreadable = false;
  bool write_Reported = false;
};

#endif
