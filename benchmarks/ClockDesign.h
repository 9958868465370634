// The design the double-based benchmarks run: the stub module and a testbench
// with one clock register, tb.clk, at 0; a fresh framework core; no call log.
#ifndef KRV_BENCH_CLOCK_DESIGN_H
#define KRV_BENCH_CLOCK_DESIGN_H

#include "KrvCoreGlobals.h"
#include "SimDouble.h"

inline krv_double::SimDouble& krv_Bench_Clock_Design() {
  krv_double::SimDouble& sim = krv_double::SimDouble::get();
  krv_Core_Reset();
  sim.reset();
  sim.addModule("krv", "krv", "krv.v", 1);
  sim.addStringParam("krv.from_File_Name", "");
  sim.addModule("tb", "tb", "tb.v", 1);
  sim.addReg("tb.clk", 1);
  sim.setValue("tb.clk", uint64_t(0));
  sim.addTaskCall("$krv", "krv");
  sim.setRecording(false);
  return sim;
}

#endif
