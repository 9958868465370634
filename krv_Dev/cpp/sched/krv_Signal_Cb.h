// The event source of one signal: fed by the simulator's value-change
// callback, fired in phase 2 of the time step.
#ifndef KRV_SIGNAL_CB_H
#define KRV_SIGNAL_CB_H

#include <cstdint>
#include <string>

#include "KrvPli.h"
#include "KrvSig.h"
#include "KrvSigImpl.h"
#include "krv_Cb.h"

class krv_Signal_Cb : public krv_Cb {
 public:
  // Binds a signal handle to the name (index -1: the name alone) and registers itself.
  explicit krv_Signal_Cb(const std::string& name, int index = -1);
  ~krv_Signal_Cb() override { discard_Waits(); }

  bool can_Edge_Wait() override;
  void enable() override;
  void disable() override;
  bool check_Change() override;
  std::string get_Name() override;

  // Called by the value-change callback with bit 0's logic value.
  void set_Logic(uint32_t v) { logic = v; }
  bool keeps_Logic() const { return one_Bit; }
  // Called by the value-change callback with the value it delivered, which
  // the signal's record keeps to answer reads.
  void note_Change(PLI_UBYTE8 logic_Value) {
    if (one_Bit) sig.GetImpl()->note_Change(logic_Value);
  }
  // Whether a step at the end of this slot could wake a wait through this source.
  bool can_Wake() const;

  // The source of a name: from the registry, or a new one.
  static krv_Signal_Cb* Find_Or_Create(const std::string& name);

 private:
  uint32_t read_Low_Word();

  KrvSig sig;
  bool named_Event = false;
  bool one_Bit = false;
  uint32_t logic = 0;
};

// The value-change callback registered for every watched signal.
extern "C" PLI_INT32 krv_Value_Change_Cb(p_vc_record record);
void krv_Add_Value_Change(handle object, krv_Signal_Cb* source);
void krv_Remove_Value_Change(handle object, krv_Signal_Cb* source);

#endif
