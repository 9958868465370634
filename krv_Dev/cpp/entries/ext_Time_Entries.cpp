/*
 * Reads the time and clock lines of the entry file. "TIME_OR_FREQ:" turns a unit word and a number
 * into a KrvTimeAndClock and stores it by name. "MAKE_CLK:" looks up a "SIG:" entry and one of
 * those time values, then starts a clock on that signal while the line is read. The scheduler
 * keeps every clock started this way. A line refused by a range check stores nothing and starts no
 * clock.
 */
#include "ext_Time_Entries.h"

#include <cmath>
#include <memory>
#include <vector>

#include "KrvConfig.h"
#include "KrvErrorBlock.h"
#include "KrvSched.h"
#include "KrvSig.h"
#include "KrvUtil.h"
#include "ext_Gen_Entries.h"
#include "ext_Value_Entries.h"
#include "krv_Ext_Entry_Manager.h"

namespace {

// The clocks that lines started: their procedures call them to the end of
// the run, so the scheduler keeps them.
template <class Clock>
Clock& new_Clock() {
  // Held by a unique_ptr until the scheduler has the pointer, so the clock is freed if push_back
  // throws; after release, only the scheduler's list refers to it.
  auto clock = std::make_unique<Clock>();
  krv_Sched().clocks.push_back(clock.get());
  return *clock.release();
}

// The signal name of a "SIG:" key; a miss is reported through entry.
std::string sig_Name_Of(const ext_Entry& entry, const std::string& key) {
  KrvSig* sig = ext_Sig_Entry.Is_Exist(key) ? ext_Sig_Entry.Get(key) : nullptr;
  if (sig) return sig->GetName();
  entry.error("there is no sig | sig_Cb entry with key name " + key);
  return "";
}

// The sign is checked before the cast: -1 cast alone would be 4294967295 and could pass a count
// check on a wider table.
bool in_Range(int32_t value, uint32_t count) { return value >= 0 && static_cast<uint32_t>(value) < count; }

// Above this a time no longer converts to a 64-bit count.
constexpr double time_Limit = 9223372036854775808.0;

}  // namespace

void krv_Time_Freq_Handle::on_Entry_Setup() {
  set_Entry_Param("TIME_OR_FREQ:", ext_String, ext_Numeral, ext_Double);
  add_Usage("TIME_OR_FREQ:\t\tkey\t\t unit{freq||time}\t value");
  add_Usage("\t\t\t\t\tname-key unit = {V_KH,V_MH,V_GH||T_MS,T_US,T_NS,T_PS,T_FS} value={double||time}");
}

void krv_Time_Freq_Handle::on_Entry_Read() {
  entry_Name = field(0).get_String();
  std::string raw = field(1).get_Raw();
  int32_t unit = field(1).get_Int();
  double number = field(2).get_Double();
  KrvTimeAndClock value;
  // The raw text of field 1 is the unit word itself, while get_Int gave the number that word was
  // defined as.
  if (!raw.empty() && raw[0] == 'V') {
    // The unit indexes a table, and the period is one over the frequency.
    if (!in_Range(unit, krv_Freq_Unit_Count)) {
      error("frequency unit " + raw + " is " + int_To_Str(unit) + ", it should be from 0 to 2");
      return;
    }
    // This rejects NaN, both infinities and 0, none of which has a period.
    if (!std::isfinite(number) || number <= 0) {
      error("frequency " + field(2).get_Raw() + " of " + entry_Name + " should be above 0");
      return;
    }
    value.set_Freq(static_cast<uint32_t>(unit), number);
  } else if (!raw.empty() && raw[0] == 'T') {
    if (!in_Range(unit, krv_Time_Unit_Count)) {
      error("time unit " + raw + " is " + int_To_Str(unit) + ", it should be from 0 to 4");
      return;
    }
    // Truncated toward zero: -0.5 is time 0.
    if (!(number > -1 && number < time_Limit)) {
      error("time " + field(2).get_Raw() + " of " + entry_Name + " should be from 0 to 2^63 - 1");
      return;
    }
    // The cast drops the fraction, so 2.9 in T_NS is stored as 2.
    value.set_Time(static_cast<uint32_t>(unit), static_cast<uint64_t>(number));
  } else {
    // The value is stored as it was, but the run does not pass.
    krv_Report(KrvMsg::entry_Time_Unit, {"Error ***: in krv_Time_Freq_Handle, Unit are not correct"});
  }
  // This is reached after either unit branch or the unknown-unit report; the early returns store
  // nothing, so a later Get of this name reports a miss.
  Add(entry_Name, value);
}

void ext_Make_Clk::on_Entry_Setup() {
  set_Entry_Param("MAKE_CLK:", ext_String, ext_String, ext_String, ext_Numeral, ext_Numeral);
  add_Usage("MAKE_CLK:\t\tkey\t\t sig  time_Freq_Handle_Name run_Time_Unit init_Value");
  add_Usage("\t\t\t\trun_Time_Unit= {T_MS,T_US,T_NS,T_PS,T_FS} init_Value = 0||1");
}

std::string ext_Make_Clk::get_Sig_Name(const std::string& key) { return sig_Name_Of(*this, key); }

void ext_Make_Clk::on_Entry_Read() {
  entry_Name = field(0).get_String();
  std::string sig_Name = get_Sig_Name(field(1).get_String());
  // A missing time name is reported by the time registry and gives a default KrvTimeAndClock.
  KrvTimeAndClock time = ext_Time_Freq_Entry.Get(field(2).get_String());
  int32_t run_Unit = field(3).get_Int();
  // The run-time unit indexes the unit table.
  if (!in_Range(run_Unit, krv_Time_Unit_Count)) {
    error("run_Time_Unit " + field(3).get_Raw() + " is " + int_To_Str(run_Unit) + ", it should be from 0 to 4");
    return;
  }
  // The clock is made only after every check, so a refused line leaves no clock running.
  krv_Clk& clock = new_Clock<krv_Clk>();
  clock.start(sig_Name, time, static_cast<uint32_t>(run_Unit), static_cast<uint32_t>(field(4).get_Int()));
  // The registry keeps its own krv_Clk value under the entry name; the object the scheduler calls
  // is the one new_Clock made.
  Add(entry_Name, clock);
}

void ext_Make_Jittery_Clk::on_Entry_Setup() {
  set_Entry_Param("MAKE_CLK:", ext_String, ext_String, ext_String, ext_String, ext_Numeral, ext_Numeral);
  add_Usage("MAKE_CLK:\t\tkey\t\t sig||sig_Cb  time_Freq_Handle_Name  generator_Name run_Time_Unit init_Value");
  add_Usage("\t\t\t\trun_Time_Unit= {T_MS,T_US,T_NS,T_PS,T_FS} init_Value = 0||1");
  add_Usage("\t\t\t\tgenerator_Name any generator that declared at external file");
}

void ext_Make_Jittery_Clk::on_Entry_Read() {
  entry_Name = field(0).get_String();
  std::string sig_Name = sig_Name_Of(*this, field(1).get_String());
  KrvTimeAndClock time = ext_Time_Freq_Entry.Get(field(2).get_String());
  // Any generator keyword can have declared this name, since all of them store into the one
  // KrvGen* registry.
  KrvGen* generator = ext_Generator_Entry.Get(field(3).get_String());
  int32_t run_Unit = field(4).get_Int();
  if (!in_Range(run_Unit, krv_Time_Unit_Count)) {
    error("run_Time_Unit " + field(4).get_Raw() + " is " + int_To_Str(run_Unit) + ", it should be from 0 to 4");
    return;
  }
  krv_Jittery_Clk& clock = new_Clock<krv_Jittery_Clk>();
  clock.start(sig_Name, time, generator, static_cast<uint32_t>(run_Unit),
              static_cast<uint32_t>(field(5).get_Int()));
  Add(entry_Name, clock);
}
