// The coverage layer's global state, in one place; lives from load to unload.
#ifndef KRV_COVER_GLOBALS_H
#define KRV_COVER_GLOBALS_H

#include <string>

class FieldMapper;
class KrvCoverDb;
class KrvCoverSnapshots;
struct krv_Cover_Run;

struct krv_Cover_Globals {
  KrvCoverDb* db = nullptr;
  KrvCoverSnapshots* snapshots = nullptr;
  FieldMapper* field_Map = nullptr;
  // Set by the covers: every cover writes its counts into its record, or
  // reads them back, in cover-name order.
  void (*save_Counters)() = nullptr;
  void (*load_Counters)() = nullptr;
  // Called first by krv_Cover_Reset: the covers drop what points into the database.
  void (*reset_Covers)() = nullptr;
  // Called at each step of the end-of-run commit (KrvCoverCommit::Step): a
  // test stops or kills its run there. Null in a run.
  void (*commit_Step)(int step) = nullptr;
  // After how long a wait for the work directory's lock is reported.
  int lock_Notice_Seconds = 300;
  // The covers of the run (krv_Cover_Runs); made at first use.
  krv_Cover_Run* runs = nullptr;
  // A folder of the database could not be written: said once, the run's
  // coverage is not saved, and what follows from it is not reported again.
  bool folder_Failed = false;
};

krv_Cover_Globals& krv_Cover_State();

// An error of the coverage database: printed, and counted for the run's
// status, since the run did not keep what it was asked to keep.
void krv_Cover_Error(const std::string& text);
// A failure to create or write a file in a folder of the database that is
// the folder's (read-only, full, not permitted) rather than the file's: one
// error per run naming the folder and the reason, and true. False, with
// nothing said, for any other code.
bool krv_Cover_Folder_Error(const std::string& folder, int code);
bool krv_Is_Folder_Error(int code);
// A folder of the database that could not be made (code: errno of the
// failed mkdir): the same one error, whatever the reason.
void krv_Cover_Folder_Unmade(const std::string& folder, int code);

// The end-of-run coverage step: covers save their counts, the database is
// closed, the field-name map saved, and the covers load their counts back.
void krv_Cover_Checkpoint();
// Back to the load state (files closed, objects deleted); the counter passes
// stay. Registered with the core's resets when the state is first reached.
void krv_Cover_Reset();

#endif
