// The framework's time step: requested once per time slot, run at its end.
#ifndef KRV_TIME_STEP_H
#define KRV_TIME_STEP_H

#include "KrvSimTime.h"

#include "KrvPli.h"

void request_Synch();
void krv_Time_Step();
// Whether the next step has work of its own (processes to start, writes,
// triggered sources, pending wait links), beside the changes queued for it.
bool step_Has_Work();
// A change queued without a step: marks the slot of the record's time quiet.
void queue_Quiet_Change(const s_vc_record& record);
// Fires the changes of a quiet slot once a later slot begins (record: the
// first callback of the new slot; null: compare the present time); they wake
// nothing, they bring the sources' values up to date as the skipped step would.
void end_Quiet_Slot(const s_vc_record* record);

#endif
