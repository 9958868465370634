// The list of pool files in the order in which runs finished: the text file
// "snapshot" in the coverage work directory, one name per line, oldest first.
#ifndef KRV_COVER_SNAPSHOTS_H
#define KRV_COVER_SNAPSHOTS_H

#include <cstdint>
#include <string>
#include <vector>

class KrvMappedPool;

class KrvCoverSnapshots {
 public:
  KrvCoverSnapshots();
  ~KrvCoverSnapshots();
  KrvCoverSnapshots(const KrvCoverSnapshots&) = delete;
  KrvCoverSnapshots& operator=(const KrvCoverSnapshots&) = delete;

  // The list, created (and its file read) on first use.
  static KrvCoverSnapshots* get_Instance();

  // Appends the names that the file lists beyond those already known. Names
  // that would leave the work directory are reported and skipped.
  void read_List();
  // Appends the name unless it is the newest already, then rewrites the file.
  bool add_And_Write(const std::string& name);

  uint32_t get_Count_At_Creation() const { return count_At_Creation; }
  const std::vector<std::string>& get_Names() const { return names; }
  const std::string& get_List_Path() const { return list_Path; }

 private:
  uint32_t count_At_Creation = 0;
  std::vector<KrvMappedPool*> pools;  // opened on demand; null until then
  std::vector<std::string> names;
  std::string list_Path;
  size_t bad_Reported = 0;  // unusable lines already reported
};

#endif
