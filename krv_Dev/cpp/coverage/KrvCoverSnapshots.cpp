#include "KrvCoverSnapshots.h"

#include <fstream>

#include "KrvConfig.h"
#include "KrvCoverFiles.h"
#include "KrvCoverGlobals.h"
#include "KrvMappedPool.h"
#include "KrvUtil.h"

KrvCoverSnapshots::KrvCoverSnapshots() : list_Path(krv_Cover_File_Path("snapshot")) {
  read_List();
  count_At_Creation = static_cast<uint32_t>(names.size());
}

KrvCoverSnapshots::~KrvCoverSnapshots() {
  for (KrvMappedPool* pool : pools) delete pool;
}

KrvCoverSnapshots* KrvCoverSnapshots::get_Instance() {
  krv_Cover_Globals& g = krv_Cover_State();
  if (!g.snapshots) g.snapshots = new KrvCoverSnapshots();
  return g.snapshots;
}

static std::string trimmed(const std::string& line) {
  size_t first = line.find_first_not_of(" \t\r\n\v\f");
  if (first == std::string::npos) return "";
  size_t last = line.find_last_not_of(" \t\r\n\v\f");
  return line.substr(first, last - first + 1);
}

void KrvCoverSnapshots::read_List() {
  std::ifstream in(list_Path);
  if (!in) return;
  size_t known = names.size();
  size_t seen = 0;
  size_t bad_Seen = 0;
  std::string line;
  while (std::getline(in, line)) {
    std::string name = trimmed(line);
    if (name.empty()) continue;
    // A name from the file must not lead the copy of a pool out of the work directory.
    if (!krv_Is_Plain_File_Name(name)) {
      if (bad_Seen++ >= bad_Reported) {
        krv_Print("Warning ***: the coverage snapshot list " + list_Path + " names \"" + name +
                  "\", which is not a file of the work directory; it is ignored");
        bad_Reported = bad_Seen;
      }
      continue;
    }
    if (seen++ < known) continue;
    names.push_back(name);
    pools.push_back(nullptr);
  }
}

bool KrvCoverSnapshots::add_And_Write(const std::string& name) {
  if (names.empty() || names.back() != name) {
    names.push_back(name);
    pools.push_back(nullptr);
  }
  std::string text;
  for (const std::string& n : names) text += n + "\n";
  if (krv_Write_File_Whole(list_Path, text)) return true;
  krv_Print("Error ***: can't write the coverage snapshot list " + list_Path + ", code " +
            int_To_Str(static_cast<int32_t>(krv_Last_Error())));
  return false;
}
