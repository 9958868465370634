/*
 * Holds the coverage layer's one global state and the shared reporting of folder failures. A
 * folder failure is reported once per run through folder_Failed, which krv_Cover_Reset clears. The
 * checkpoint and the reset visit the covers, the database and the field map in a fixed order.
 */
#include "KrvCoverGlobals.h"

#include <cerrno>
#include <cstring>

#include "FieldMapper.h"
#include "KrvConfig.h"
#include "KrvCoreGlobals.h"
#include "KrvCoverDb.h"
#include "KrvCoverSnapshots.h"
#include "KrvErrorBlock.h"
#include "krv_Cover.h"

namespace {
krv_Cover_Globals& make_State() {
  static krv_Cover_Globals globals;
  krv_Register_Reset(KrvLayer::coverage, &krv_Cover_Reset);
  return globals;
}
}  // namespace

krv_Cover_Globals& krv_Cover_State() {
  // Binding the reference from make_State runs the reset registration a single time, on the first
  // call, rather than on every access.
  static krv_Cover_Globals& globals = make_State();
  return globals;
}

void krv_Cover_Error(const std::string& text) { krv_Report(KrvMsg::cover_Files, {text}); }

bool krv_Is_Folder_Error(int code) {
  return code == EACCES || code == EPERM || code == EROFS || code == ENOSPC || code == EDQUOT;
}

namespace {
void report_Folder(const std::string& folder, int code) {
  krv_Cover_Globals& g = krv_Cover_State();
  if (!g.folder_Failed)
    krv_Report(KrvMsg::cover_Folder, {"Error ***: can't write in the coverage folder " + folder + ": " +
                                      std::strerror(code) + "; the coverage of this run is not saved"});
  g.folder_Failed = true;
}
}  // namespace

bool krv_Cover_Folder_Error(const std::string& folder, int code) {
  if (!krv_Is_Folder_Error(code)) return false;
  report_Folder(folder, code);
  return true;
}

void krv_Cover_Folder_Unmade(const std::string& folder, int code) {
  // EEXIST: a file that is no directory holds the folder's name.
  report_Folder(folder, code == EEXIST || code == 0 ? ENOTDIR : code);
}

// The covers write their counts before close, which writes the index and lists the pool. They read
// them back after, because merging at close can change the counters.
void krv_Cover_Checkpoint() {
  krv_Cover_Globals& g = krv_Cover_State();
  if (g.save_Counters) g.save_Counters();
  KrvCoverDb::close();
  if (g.field_Map) g.field_Map->Save();
  if (g.load_Counters) g.load_Counters();
}

void krv_Cover_Reset() {
  krv_Cover_Globals& g = krv_Cover_State();
  // The covers are reset first, while the database they point into still exists.
  if (g.reset_Covers) g.reset_Covers();
  delete g.db;
  delete g.snapshots;
  delete g.field_Map;
  g.db = nullptr;
  g.snapshots = nullptr;
  g.field_Map = nullptr;
  delete g.runs;
  g.runs = nullptr;
  g.folder_Failed = false;
}
