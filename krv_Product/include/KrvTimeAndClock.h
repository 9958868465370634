// A time value given as a frequency or as a time with its unit, and the unit
// conversions behind it. Unit indices: frequencies 0 kHz, 1 MHz, 2 GHz;
// times 0 ms, 1 us, 2 ns, 3 ps, 4 fs.
#ifndef KRV_TIME_AND_CLOCK_H
#define KRV_TIME_AND_CLOCK_H

#include <cstdint>

enum KrvFreqUnit : uint32_t { krv_Unit_KHz = 0, krv_Unit_MHz = 1, krv_Unit_GHz = 2, krv_Freq_Unit_Count = 3 };
enum KrvTimeUnit : uint32_t {
  krv_Unit_Ms = 0,
  krv_Unit_Us = 1,
  krv_Unit_Ns = 2,
  krv_Unit_Ps = 3,
  krv_Unit_Fs = 4,
  krv_Time_Unit_Count = 5
};

// The period of a frequency in a time unit, truncated toward zero. A result
// that no 64-bit count can hold saturates (0 below zero or for no number).
// A unit index outside its table is reported (stop) and gives 0.
uint64_t freq_To_Period(uint32_t freq_Unit, double freq, uint32_t time_Unit);
// value in the from unit, expressed in the to unit, truncated toward zero.
// The unit ratio is rounded to single precision first, so ratios of 10^9 and
// more are not exact. Saturates at the 64-bit bounds; a bad unit index is
// reported (stop) and gives 0.
int64_t convert_Time_Unit(uint32_t from_Unit, int64_t value, uint32_t to_Unit);

class KrvTimeAndClock {
 public:
  enum Kind : uint32_t { kind_Unset = 0, kind_Freq = 1, kind_Time = 2 };

  void set_Freq(uint32_t unit, double frequency);
  void set_Time(uint32_t unit, uint64_t time_Value);
  // The period in run-time units; an unset value warns and gives 1.
  uint64_t translate(uint32_t run_Unit) const;

  double get_Freq() const { return freq; }
  uint32_t get_Freq_Unit() const { return freq_Unit; }
  uint64_t get_Time() const { return time; }
  uint32_t get_Time_Unit() const { return time_Unit; }
  uint32_t get_Kind() const { return kind; }

 private:
  double freq = 0;
  uint32_t freq_Unit = 0;
  uint64_t time = 0;
  uint32_t time_Unit = 0;
  uint32_t kind = kind_Unset;
};

#endif
