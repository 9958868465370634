// The routines of the $krv_Cover system task, called from the design's Verilog
// with the nets and registers whose values go into "krv_Cover.txt".
#ifndef KRV_VALUE_DUMP_TASK_H
#define KRV_VALUE_DUMP_TASK_H

#include "KrvPli.h"

// Check routine: opens the file once, checks the arguments and binds the
// instance's signal group as its work area.
extern "C" PLI_INT32 krv_Cover_Check(PLI_INT32 data, PLI_INT32 reason);
// Call routine: dumps the instance's group at the present simulation time.
extern "C" PLI_INT32 krv_Cover_Call(PLI_INT32 data, PLI_INT32 reason);

#endif
