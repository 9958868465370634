/*
 * Converts clock settings into periods counted in a chosen time unit. KrvTimeAndClock holds either
 * a frequency or a time, each with its unit, set through set_Freq or set_Time. translate turns
 * that setting into run_Unit ticks through freq_To_Period or convert_Time_Unit. Unit indices are
 * checked against the factor tables, and a bad index is reported with the simulation time and
 * gives 0.
 */
#include "KrvTimeAndClock.h"

#include <cmath>
#include <limits>
#include <string>

#include "KrvConfig.h"
#include "KrvErrorBlock.h"
#include "KrvSimTime.h"
#include "KrvUtil.h"

namespace {

// Each freq_Factor entry is a thousand times the one before it, and each time_Factor entry is a
// thousandth of the one before it; a unit index selects one entry.
const uint64_t freq_Factor[krv_Freq_Unit_Count] = {1000ull, 1000000ull, 1000000000ull};
const double time_Factor[krv_Time_Unit_Count] = {0.001, 0.000001, 0.000000001, 0.000000000001, 0.000000000000001};

void error(const std::string& message) {
  krv_Report(KrvMsg::time_And_Clock, {"the error is :", message, "Time is " + get_Sim_Time_Str()});
}

bool check_Unit(uint32_t unit, uint32_t count, const char* kind) {
  if (unit < count) return true;
  error(std::string(kind) + " unit index " + int_To_Str(unit) + " is out of range 0 to " + int_To_Str(count - 1));
  return false;
}

}  // namespace

uint64_t freq_To_Period(uint32_t freq_Unit, double freq, uint32_t time_Unit) {
  if (!check_Unit(freq_Unit, krv_Freq_Unit_Count, "frequency") ||
      !check_Unit(time_Unit, krv_Time_Unit_Count, "time"))
    return 0;
  // Period = 1 / (frequency in base units times seconds per tick). Example: frequency unit 1
  // (10^6), freq 100 and time unit 2 (10^-9) give 1/(10^8 * 10^-9) = 10 ticks. A zero frequency
  // gives infinity, which is held at the uint64 maximum.
  double period = 1.0 / (static_cast<double>(freq_Factor[freq_Unit]) * freq * time_Factor[time_Unit]);
  // Converting a double that no uint64_t holds is undefined: hold it instead.
  if (!(period >= 0)) return 0;
  if (period >= 18446744073709551616.0) return std::numeric_limits<uint64_t>::max();
  return static_cast<uint64_t>(period);
}

int64_t convert_Time_Unit(uint32_t from_Unit, int64_t value, uint32_t to_Unit) {
  if (!check_Unit(from_Unit, krv_Time_Unit_Count, "time") || !check_Unit(to_Unit, krv_Time_Unit_Count, "time"))
    return 0;
  // The ratio passes through float, so it keeps only about seven significant digits. Example: unit
  // 1 to unit 3 is 10^-6 / 10^-12 = 10^6, so a value of 5 gives 5000000.
  float ratio = static_cast<float>(time_Factor[from_Unit] / time_Factor[to_Unit]);
  double result = static_cast<double>(value) * static_cast<double>(ratio);
  if (std::isnan(result)) return 0;
  if (result >= 9223372036854775808.0) return std::numeric_limits<int64_t>::max();
  if (result < -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(result);
}

void KrvTimeAndClock::set_Freq(uint32_t unit, double frequency) {
  freq_Unit = unit;
  freq = frequency;
  kind = kind_Freq;
}

void KrvTimeAndClock::set_Time(uint32_t unit, uint64_t time_Value) {
  time_Unit = unit;
  time = time_Value;
  kind = kind_Time;
}

// A time above INT64_MAX is held at INT64_MAX before the conversion, and a negative period becomes
// 0. With neither kind set, it reports a warning and gives 1.
uint64_t KrvTimeAndClock::translate(uint32_t run_Unit) const {
  if (kind == kind_Freq) return freq_To_Period(freq_Unit, freq, run_Unit);
  if (kind == kind_Time) {
    const uint64_t top = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    int64_t period = convert_Time_Unit(time_Unit, static_cast<int64_t>(time > top ? top : time), run_Unit);
    return period < 0 ? 0 : static_cast<uint64_t>(period);
  }
  krv_Report(KrvMsg::time_Before_Init, {"Warning ***: translate time before init KrvTimeAndClock"});
  return 1;
}
