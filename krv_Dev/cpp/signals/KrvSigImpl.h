// The record shared by every handle of one signal name: binding, the read and
// write buffers in the simulator's 4-state form, and the per-step stamps.
#ifndef KRV_SIG_IMPL_H
#define KRV_SIG_IMPL_H

#include <cstdint>
#include <string>
#include <vector>

#include "KrvBitVec.h"
#include "KrvPli.h"

class KrvSig;
class krv_Signal_Cb;
class krv_Wire;

class KrvSigImpl {
 public:
  KrvSigImpl(const std::string& name, const krv_Wire* wire);

  // The record of a name: from the registry, or a new one bound now.
  static KrvSigImpl* Find_Or_Create(const std::string& name);
  static bool IsInSimulator(const std::string& name);

  KrvBitVec& GetVal();
  KrvBitVec& GetXMask();
  KrvBitVec& GetZMask();
  bool GetBit(uint32_t index);
  // Writes the record's vector whole.
  void AssignVal();
  void SetBit(uint32_t index, bool bit);
  void SetXBits();
  void SetZBits();
  KrvBitVec& GetWriteAval();
  void SetWriteAval();
  KrvBitVec& GetWriteBval();
  void SetWriteBval();
  void Force();
  void Release();
  void error(const std::string& message) const;
  // For objects of other hardware languages: a Verilog object refuses them
  // with a note and is left alone; an index past the width is an error.
  void AssignStdEnumVal(uint32_t index, uint32_t value);
  uint32_t GetStdEnumVal(uint32_t index);

  // The write phase: puts the queued value into the design.
  void write_Hdl_Value();

  // A watched one-bit signal: every change arrives with its value, so once
  // one has arrived a read is answered from the last, exactly what the
  // simulator would return. Until then (or if the simulator refused the
  // watch) reads ask the simulator.
  void watch_Started() {
    if (width == 1 && !named_Event && watches++ == 0) delivered = false;
  }
  void watch_Ended() {
    if (watches) --watches;
  }
  // The value a change delivered: acc0, acc1, accX or accZ.
  void note_Change(PLI_UBYTE8 logic) {
    static constexpr s_acc_vecval pairs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};  // acc0, acc1, accX, accZ
    known = pairs[logic & 3];
    delivered = true;
  }

  bool is_Bound() const { return bound; }
  bool is_Named_Event() const { return named_Event; }
  bool is_Descending() const { return descending; }
  uint32_t get_Width() const { return width; }
  uint32_t get_Msb() const { return msb; }
  uint32_t get_Lsb() const { return lsb; }
  int32_t get_Type() const { return type; }
  const std::string& get_Name() const { return name; }
  handle get_Read_Handle() const { return read_Handle; }
  KrvBitVec& vector() { return value; }
  krv_Signal_Cb* event_Source = nullptr;
  KrvSig* owner = nullptr;

 private:
  void bind();
  void bind_Stub_Wire(const krv_Wire& wire);
  void fetch_Read();
  void fetch_Write();
  void queue();
  bool is_Queued() const;
  bool writable() const;
  void set_Masked_Bits(bool x);
  void refuse_Std_Enum(uint32_t index, const char* method) const;

  bool bound = false;
  uint32_t width = 0;
  uint32_t msb = 0;
  uint32_t lsb = 0;
  int32_t type = 0;
  KrvBitVec value{0, 0};
  std::string name;
  bool descending = true;
  // Step-counter stamps; 64 bits, so they never wrap onto a live value.
  uint64_t read_Stamp = ~uint64_t(0);
  uint64_t drive_Stamp = ~uint64_t(0);
  uint64_t write_Stamp = ~uint64_t(0);
  bool force_Pending = false;
  bool named_Event = false;
  handle read_Handle = nullptr;
  handle write_Handle = nullptr;
  std::vector<s_acc_vecval> write_Words;
  std::vector<s_acc_vecval> read_Words;
  s_setval_value write_Buffer{};
  s_setval_value read_Buffer{};
  bool is_Net = false;
  bool drivable = true;
  // Active watches of a one-bit signal, and its last delivered value.
  uint32_t watches = 0;
  bool delivered = false;
  s_acc_vecval known{0, 0};
};

// Time step phase 7: writes each record queued in this step, once.
void flush_Hdl_Writes();

#endif
