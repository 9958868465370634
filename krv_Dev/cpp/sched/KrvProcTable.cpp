#include "KrvProcTable.h"

#include "KrvProcRecord.h"
#include "KrvSched.h"

// Only when no process is parked any more (the scheduler's reset checks):
// every record and handle of the simulation goes.
KrvProcTable::~KrvProcTable() {
  for (int i = 0; i < retired.getSize(); ++i) delete retired[i];
  for (int i = 0; i < abandon_List.getSize(); ++i) delete abandon_List[i];
  for (int i = 0; i < handles.getSize(); ++i) {
    delete handles[i]->get_Record();
    delete handles[i];
  }
}

KrvThreadProc* KrvProcTable::create(KrvBase* object, KrvFunc function, const std::string& name,
                                    KrvThreadProc* handle) {
  uint32_t id = ++id_Counter;
  if (handle) {
    if (KrvProcRecord* old = handle->get_Record()) take_Back(old);
  } else if (!reusable.empty()) {
    // A handle kept after its process ended now names the new process, as a
    // callback process's handle does after it finished.
    handle = reusable.back();
    reusable.pop_back();
    delete handle->get_Record();
    handle->set_User_Data(0);
  } else {
    handle = new KrvThreadProc(name);
    handles.pushBack(handle);
  }
  handle->set_Name(name);
  auto* record = new KrvProcRecord(handle, object, function, id);
  handle->set_Record(record);
  if (!heartbeat) {
    heartbeat = heartbeat_Owner.StartProc(200, &heartbeat_Owner, &krv_Heartbeat_Owner::beat, "");
    if (heartbeat) heartbeat->stop();
  }
  start_List.pushBack(record);
  return handle;
}

void KrvProcTable::start_New() {
  // The length is read again before every resume: a process created in this
  // phase starts in it too, after those before it.
  for (int i = 0; i < start_List.getSize(); ++i) start_List[i]->resume();
  start_List.clear();
}

void KrvProcTable::to_Unwind(KrvProcRecord* record, bool superseded) {
  (superseded ? abandon_List : unwind_List).pushBack(record);
}

void KrvProcTable::ended(KrvProcRecord* record) {
  // A record superseded by a restart goes with the retired ones instead.
  KrvThreadProc* handle = record->get_Handle();
  if (record->end_List != 0 || handle->get_Record() != record) return;
  record->end_List = 1;
  record->end_Index = ending.size();
  ending.push_back(handle);
}

void KrvProcTable::take_Back(KrvProcRecord* ended_Record) {
  if (ended_Record->end_List == 0) return;
  std::vector<KrvThreadProc*>& list = ended_Record->end_List == 1 ? ending : reusable;
  size_t i = ended_Record->end_Index;
  list[i] = list.back();
  list[i]->get_Record()->end_Index = i;
  list.pop_back();
  ended_Record->end_List = 0;
}

void KrvProcTable::reap() {
  // Ended before this reap: the end of this step has finished their waits'
  // callback processes, so their handles may serve new processes.
  for (KrvThreadProc* handle : ending) {
    KrvProcRecord* record = handle->get_Record();
    record->end_List = 2;
    record->end_Index = reusable.size();
    reusable.push_back(handle);
  }
  ending.clear();
  // Retired at an earlier reap: the end of this step has finished their waits'
  // callback processes, so nothing refers to them any more.
  for (int i = 0; i < retired.getSize(); ++i) delete retired[i];
  retired.clear();
  // Unwinding runs user code that may kill or restart more: lengths read fresh.
  for (int i = 0; i < unwind_List.getSize(); ++i) unwind_List[i]->unwind();
  unwind_List.clear();
  for (int i = 0; i < abandon_List.getSize(); ++i) {
    abandon_List[i]->unwind();
    retired.pushBack(abandon_List[i]);
  }
  abandon_List.clear();
}

void KrvProcTable::unwind_All() {
  while (!live.empty()) {
    KrvProcRecord* record = live.back();
    record->unwind();
    // One that swallows the unwind keeps its context; it is reported and left.
    if (!live.empty() && live.back() == record) {
      context_Freed(record);
      ++parked_For_Good;
    }
  }
}

void KrvProcTable::context_Created(KrvProcRecord* record) {
  record->live_Index = live.size();
  live.push_back(record);
}

void KrvProcTable::context_Freed(KrvProcRecord* record) {
  size_t i = record->live_Index;
  if (i >= live.size() || live[i] != record) return;
  live[i] = live.back();
  live[i]->live_Index = i;
  live.pop_back();
}
