// The framework's time step: requested once per time slot, run at its end.
#ifndef KRV_TIME_STEP_H
#define KRV_TIME_STEP_H

#include "KrvSimTime.h"

void request_Synch();
void krv_Time_Step();

#endif
