// The thread processes' state, in one owner, and the operations the time step
// runs on it: creation, the start phase, and the unwinding of killed and
// abandoned processes at the end of the step.
#ifndef KRV_PROC_TABLE_H
#define KRV_PROC_TABLE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "KrvBase.h"
#include "KrvFastList.h"

class KrvProc;
class KrvProcRecord;
class KrvThreadProc;

// Owner of the inert heartbeat callback.
class krv_Heartbeat_Owner : public KrvBase {
 public:
  void beat() {}
};

class KrvProcTable {
 public:
  KrvProcTable() = default;
  KrvProcTable(const KrvProcTable&) = delete;
  KrvProcTable& operator=(const KrvProcTable&) = delete;
  ~KrvProcTable();

  // A new record for the member function, on the given handle (a restart) or a new one.
  KrvThreadProc* create(KrvBase* object, KrvFunc function, const std::string& name, KrvThreadProc* handle);
  // Time step phase 4: starts the processes created or restarted since the last one.
  void start_New();
  // After the end of the step: unwinds killed and abandoned processes, so that
  // their destructors run and their stacks or threads come back, and frees
  // the records that restarts left behind.
  void reap();
  // End of a run in a test suite: unwinds every process that still waits.
  void unwind_All();

  // A record killed, or abandoned by a restart (superseded), to unwind at the reap.
  void to_Unwind(KrvProcRecord* record, bool superseded);
  // A record whose code will never run again (returned, or killed and
  // unwound) and that its handle still names. The handle and its record are
  // reused by a later creation, so that process churn keeps memory flat; until
  // then a restart through the handle starts the process again.
  void ended(KrvProcRecord* record);
  // Bookkeeping of records whose process has a stack or thread.
  void context_Created(KrvProcRecord* record);
  void context_Freed(KrvProcRecord* record);

  // Processes created or restarted that the next step starts.
  bool has_New() const { return start_List.getSize() > 0; }
  size_t live_Processes() const { return live.size(); }
  // Handles made so far: the most processes there have been at once.
  size_t handles_Made() const { return static_cast<size_t>(handles.getSize()); }
  // Processes that swallowed their unwind at the end of a run: still parked on
  // their stacks, which refer to this table.
  size_t stuck_Processes() const { return parked_For_Good; }

  KrvProc* current = nullptr;        // the process running now, thread or callback
  KrvProcRecord* running = nullptr;  // the thread process whose code runs now
  uint32_t id_Counter = 0;
  KrvProc* heartbeat = nullptr;
  krv_Heartbeat_Owner heartbeat_Owner;

 private:
  // A restart brings an ended handle back into use.
  void take_Back(KrvProcRecord* ended_Record);

  // Every handle made, freed with the table: user code may hold one to the end of the run.
  KrvFastList<KrvThreadProc*> handles;
  // Handles of ended processes. Those ended since the last reap may still be
  // named by their waits' callback processes until the end of the step has
  // finished them; the reap moves them on to the reusable ones.
  std::vector<KrvThreadProc*> ending;
  std::vector<KrvThreadProc*> reusable;
  KrvFastList<KrvProcRecord*> start_List;
  KrvFastList<KrvProcRecord*> unwind_List;   // killed, still referenced by their handle
  KrvFastList<KrvProcRecord*> abandon_List;  // superseded by a restart
  KrvFastList<KrvProcRecord*> retired;       // unwound and superseded: freed at the next reap
  std::vector<KrvProcRecord*> live;          // with a stack or thread; index kept in the record
  size_t parked_For_Good = 0;
};

#endif
