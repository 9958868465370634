// Free-running clocks: a periodic procedure that inverts a signal every half
// period. Copies share the signal and the procedure of the clock they copy.
#ifndef KRV_CLK_H
#define KRV_CLK_H

#include <cstdint>
#include <string>

#include "KrvBase.h"
#include "KrvTimeAndClock.h"

class KrvGen;
class KrvSig;

class krv_Clk : public KrvBase {
 public:
  // Half periods beyond this do not fit the clock's 32-bit count.
  static constexpr uint64_t max_Half_Period = 0xFFFFFFFFull;

  krv_Clk() = default;
  krv_Clk(const krv_Clk&) = default;
  krv_Clk& operator=(const krv_Clk&) = default;
  virtual ~krv_Clk() = default;

  // Writes init_Value to the signal now (it reaches the design in the next
  // write phase) and inverts the signal every half period from the end of
  // this step on. The object must live as long as the clock runs. A half
  // period of 0 is refused by StartProc, one above max_Half_Period here;
  // either way the stop is requested and no procedure runs. A signal the
  // design lacks is reported by the signal and gets no procedure either.
  void start(const std::string& sig_Name, const KrvTimeAndClock& time, uint32_t run_Unit, uint32_t init_Value);
  // Inverts the signal's value as read from the design in this step.
  void toggle();

  const std::string& get_Sig_Name() const { return sig_Name; }
  uint32_t get_Half_Period() const { return half_Period; }
  uint32_t get_Init_Value() const { return init_Value; }
  KrvSig* get_Signal() const { return signal; }
  // Null when no procedure was started.
  KrvProc* get_Proc() const { return process; }

 protected:
  // Sets the fields and the signal; false when no procedure may start.
  bool prepare(const std::string& name, const KrvTimeAndClock& time, uint32_t run_Unit, uint32_t init);

  std::string sig_Name;
  uint32_t half_Period = 0;
  uint32_t init_Value = 0;
  KrvSig* signal = nullptr;
  KrvProc* process = nullptr;
};

// A clock whose every half period is the nominal one plus a jitter drawn
// from a generator (gen_Double, rounded to the nearest time unit, so double
// generators give jitter of either sign). A half period never drops below 1
// nor rises above max_Half_Period. Without a generator it runs as a krv_Clk.
class krv_Jittery_Clk : public krv_Clk {
 public:
  void start(const std::string& sig_Name, const KrvTimeAndClock& time, KrvGen* generator, uint32_t run_Unit,
             uint32_t init_Value);
  // Inverts the signal and draws the next half period.
  void jitter_Toggle();

  KrvGen* get_Generator() const { return generator; }
  // The half period without jitter; get_Half_Period gives the current one.
  uint32_t get_Nominal_Half_Period() const { return nominal_Half_Period; }

 private:
  uint32_t draw_Half_Period();

  KrvGen* generator = nullptr;
  uint32_t nominal_Half_Period = 0;
};

#endif
