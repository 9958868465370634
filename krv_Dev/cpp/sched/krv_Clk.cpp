#include "krv_Clk.h"

#include <cmath>
#include <memory>
#include <vector>

#include "KrvErrorBlock.h"
#include "KrvGen.h"
#include "KrvSched.h"
#include "KrvSig.h"
#include "KrvSigImpl.h"
#include "KrvTimeStep.h"
#include "KrvUtil.h"
#include "krv_Cb.h"
#include "krv_Monitor.h"

namespace {

// Every signal a clock made: shared by the clock's copies, kept by the
// scheduler to the end of the run.
KrvSig* make_Signal(const std::string& name) {
  auto signal = std::make_unique<KrvSig>(name);
  krv_Sched().clock_Signals.push_back(signal.get());
  return signal.release();
}

void error(const std::string& message) {
  krv_Report(KrvMsg::clk, {"the error is :", message, "Time is " + get_Sim_Time_Str()});
}

}  // namespace

bool krv_Clk::prepare(const std::string& name, const KrvTimeAndClock& time, uint32_t run_Unit, uint32_t init) {
  process = nullptr;
  sig_Name = name;
  uint64_t half = time.translate(run_Unit) / 2;
  half_Period = half > max_Half_Period ? 0 : static_cast<uint32_t>(half);
  init_Value = init;
  signal = make_Signal(name);
  // A signal the design lacks has already been reported by its record.
  bool bound = signal->GetImpl() && signal->GetImpl()->is_Bound();
  if (bound) *signal = init;
  if (half > max_Half_Period) {
    // The periodic procedure counts in 32 bits: a longer half period would
    // silently become a different clock.
    error("half period " + int_To_Str(half) + " of the clock of " + name + " is more than " +
          int_To_Str(max_Half_Period) + " time units");
    return false;
  }
  return bound;
}

void krv_Clk::start(const std::string& name, const KrvTimeAndClock& time, uint32_t run_Unit, uint32_t init) {
  if (!prepare(name, time, run_Unit, init)) return;
  // A half period of 0 is refused here with the stop request.
  process = StartProc(half_Period, this, &krv_Clk::toggle, "");
}

void krv_Clk::toggle() {
  if (signal) *signal = ~*signal;
}

void krv_Jittery_Clk::start(const std::string& name, const KrvTimeAndClock& time, KrvGen* gen, uint32_t run_Unit,
                            uint32_t init) {
  generator = gen;
  nominal_Half_Period = 0;
  if (!prepare(name, time, run_Unit, init)) return;
  nominal_Half_Period = half_Period;
  // Jitter never turns a refused half period of 0 into a running clock.
  if (nominal_Half_Period != 0) half_Period = draw_Half_Period();
  process = StartProc(half_Period, this, &krv_Jittery_Clk::jitter_Toggle, "");
}

uint32_t krv_Jittery_Clk::draw_Half_Period() {
  if (!generator) return nominal_Half_Period;
  double jitter = generator->gen_Double();
  if (std::isnan(jitter)) return nominal_Half_Period;
  double half = static_cast<double>(nominal_Half_Period) + std::round(jitter);
  if (half < 1) return 1;
  if (half > static_cast<double>(max_Half_Period)) return static_cast<uint32_t>(max_Half_Period);
  return static_cast<uint32_t>(half);
}

void krv_Jittery_Clk::jitter_Toggle() {
  toggle();
  half_Period = draw_Half_Period();
  // The running callback is this clock's procedure; its source schedules the
  // next tick one new half period from now.
  KrvProc* current = GetCurrentMonitor();
  if (!current || current->is_In_Thread()) return;
  if (auto* source = dynamic_cast<krv_User_Cb*>(static_cast<krv_Monitor*>(current)->get_Source()))
    source->check_At_Every_Delay(half_Period);
}
