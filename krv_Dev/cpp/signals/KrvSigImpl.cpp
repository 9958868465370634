/*
 * KrvSigImpl is the per-name record behind KrvSig: it binds to the simulator object by name
 * through acc routines and keeps separate read and write buffers of s_acc_vecval words. Reads are
 * fetched at most once per scheduler step, keyed by the core's step counter. Writes change the
 * write words, fetching the present value first when only part changes, and queue the record once
 * per step on the scheduler's drive_List. flush_Hdl_Writes then sends each queued value with
 * acc_set_value, as a force when one is pending. A signal with a stub wire is written through the
 * krv stub object while still being read from the real one.
 */
#include "KrvSigImpl.h"

#include <algorithm>
#include <iostream>

#include "KrvConfig.h"
#include "KrvCoreGlobals.h"
#include "KrvErrorBlock.h"
#include "KrvPli.h"
#include "KrvRegistry.h"
#include "KrvSched.h"
#include "KrvSimTime.h"
#include "krv_Wire.h"

namespace {
s_setval_delay delay_Record(PLI_INT32 model) {
  s_setval_delay d{};
  d.model = model;
  return d;
}
// These records choose an immediate write, a force or a release in acc_set_value.
s_setval_delay no_Delay = delay_Record(accNoDelay);
s_setval_delay force_Record = delay_Record(accForceFlag);
s_setval_delay release_Record = delay_Record(accReleaseFlag);

uint64_t step() { return krv_Core().step_Counter; }
}  // namespace

KrvSigImpl* KrvSigImpl::Find_Or_Create(const std::string& name) {
  KrvRegistry* registry = krv_Core().registry;
  if (registry) {
    auto found = registry->signals.find(name);
    // An existing record is reused even when it failed to bind.
    if (found != registry->signals.end()) return found->second;
  }
  const krv_Wire* wire = nullptr;
  if (registry) {
    auto w = registry->wires.find(name);
    if (w != registry->wires.end()) wire = w->second;
  }
  auto* record = new KrvSigImpl(name, wire);
  // Without a registry the new record is returned but not stored.
  if (registry) registry->signals.emplace(name, record);
  return record;
}

bool KrvSigImpl::IsInSimulator(const std::string& name) { return acc_handle_object(name.c_str()) != nullptr; }

KrvSigImpl::KrvSigImpl(const std::string& n, const krv_Wire* wire) : name(n) {
  bind();
  value.Resize(width);
  if (wire)
    bind_Stub_Wire(*wire);
  else if (is_Net)
    drivable = false;
}

void KrvSigImpl::bind() {
  // Reads and writes use the same object until a stub wire redirects the writes.
  read_Handle = write_Handle = acc_handle_object(name.c_str());
  if (!read_Handle) {
    error("Signal " + name + " not found in simulator");
    return;
  }
  bound = true;
  type = acc_fetch_type(read_Handle);
  int64_t high = 0, low = 0;
  if (type == accNamedEvent) {
    named_Event = true;
  } else {
    is_Net = type == accNet;
    // A scalar keeps high and low at 0, which gives width 1.
    if (acc_fetch_size(read_Handle) != 1) {
      PLI_INT32 m = 0, l = 0;
      acc_fetch_range(read_Handle, &m, &l);
      high = m;
      low = l;
    }
  }
  // An ascending range such as [0:7] is swapped to msb 7, lsb 0, width 8, and the record is marked
  // not descending.
  if (high < low) {
    std::swap(high, low);
    descending = false;
  }
  msb = static_cast<uint32_t>(high);
  lsb = static_cast<uint32_t>(low);
  width = static_cast<uint32_t>(high - low + 1);
  // One aval/bval pair covers 32 bits, so width 40 needs 2 words.
  size_t words = (width + 31) / 32;
  write_Words.assign(words, s_acc_vecval{0, 0});
  read_Words.assign(words, s_acc_vecval{0, 0});
  write_Buffer.format = read_Buffer.format = accVectorVal;
  write_Buffer.value.vector = write_Words.data();
  // The buffers point into the word vectors, which must not be resized afterwards.
  read_Buffer.value.vector = read_Words.data();
}

void KrvSigImpl::bind_Stub_Wire(const krv_Wire& wire) {
  if (static_cast<uint32_t>(wire.get_Width()) != width)
    error("size of wire declaration isn't equal to the real wire :" + name);
  handle stub = acc_handle_object(("krv." + wire.get_Name()).c_str());
  if (!stub) {
    error("There is a wire declaration for signal " + name +
          " , but the stubs code doesn't created for it please re create stub file");
    return;
  }
  write_Handle = stub;
}

void KrvSigImpl::fetch_Read() {
  // Within one step only the first read goes to the simulator.
  if (!bound || read_Stamp == step()) return;
  read_Stamp = step();
  // When watches and delivered are set, word 0 is taken from known instead of being fetched.
  if (watches && delivered)
    read_Words[0] = known;
  else
    acc_fetch_value(read_Handle, "%%", &read_Buffer);
}

// An unbound record is never written; the attempt is reported.
bool KrvSigImpl::writable() const {
  if (!bound) error("Signal " + name + " not exists could not set value");
  return bound;
}

bool KrvSigImpl::is_Queued() const { return drive_Stamp == step(); }

void KrvSigImpl::queue() {
  if (is_Queued()) return;
  drive_Stamp = step();
  // The step stamp keeps a record from being queued more than once per step.
  krv_Sched().drive_List.pushBack(this);
}

// A partial write starts from the object's present value, or from the value
// already written in this step, which it must not lose.
void KrvSigImpl::fetch_Write() {
  if (write_Stamp == step()) return;
  write_Stamp = step();
  if (!is_Queued()) acc_fetch_value(write_Handle, "%%", &write_Buffer);
}

KrvBitVec& KrvSigImpl::GetVal() {
  fetch_Read();
  for (uint32_t w = 0; w < read_Words.size(); ++w)
    value.SetWord(w, static_cast<uint32_t>(read_Words[w].aval ^ read_Words[w].bval));
  return value;
}

KrvBitVec& KrvSigImpl::GetXMask() {
  fetch_Read();
  for (uint32_t w = 0; w < read_Words.size(); ++w)
    value.SetWord(w, static_cast<uint32_t>(read_Words[w].aval & read_Words[w].bval));
  return value;
}

KrvBitVec& KrvSigImpl::GetZMask() {
  fetch_Read();
  for (uint32_t w = 0; w < read_Words.size(); ++w)
    value.SetWord(w, static_cast<uint32_t>(~read_Words[w].aval & read_Words[w].bval));
  return value;
}

bool KrvSigImpl::GetBit(uint32_t index) {
  if (index >= width) {
    error("index " + std::to_string(index) + " is out of range ");
    return false;
  }
  fetch_Read();
  uint32_t bit = 1u << (index % 32);
  const s_acc_vecval& w = read_Words[index / 32];
  // Unlike GetVal, only a known 1 counts as true.
  return (w.aval & bit) && !(w.bval & bit);
}

void KrvSigImpl::AssignVal() {
  for (uint32_t w = 0; w < write_Words.size(); ++w) {
    // A whole write is 2-state: every bval bit is cleared.
    write_Words[w].aval = static_cast<PLI_INT32>(value.GetUint(w));
    write_Words[w].bval = 0;
  }
  queue();
}

void KrvSigImpl::SetBit(uint32_t index, bool bit) {
  if (!writable()) return;
  if (index >= width) {
    error("index " + std::to_string(index) + " is out of range ");
    return;
  }
  // The other bits keep their present or already staged value.
  fetch_Write();
  uint32_t mask = 1u << (index % 32);
  s_acc_vecval& w = write_Words[index / 32];
  w.aval = static_cast<PLI_INT32>(bit ? (static_cast<uint32_t>(w.aval) | mask)
                                      : (static_cast<uint32_t>(w.aval) & ~mask));
  w.bval = static_cast<PLI_INT32>(static_cast<uint32_t>(w.bval) & ~mask);
  queue();
}

// The bits set in the record's vector become x (aval 1) or z (aval 0), bval 1.
void KrvSigImpl::set_Masked_Bits(bool x) {
  if (!writable()) return;
  if (!is_Queued()) acc_fetch_value(write_Handle, "%%", &write_Buffer);
  for (uint32_t w = 0; w < write_Words.size(); ++w) {
    // The record's vector serves as the mask of bits to change.
    uint32_t mask = value.GetUint(w);
    uint32_t aval = static_cast<uint32_t>(write_Words[w].aval);
    write_Words[w].aval = static_cast<PLI_INT32>(x ? aval | mask : aval & ~mask);
    write_Words[w].bval = static_cast<PLI_INT32>(static_cast<uint32_t>(write_Words[w].bval) | mask);
  }
  queue();
}

void KrvSigImpl::SetXBits() { set_Masked_Bits(true); }

void KrvSigImpl::SetZBits() { set_Masked_Bits(false); }

KrvBitVec& KrvSigImpl::GetWriteAval() {
  if (!writable()) return value;
  fetch_Write();
  for (uint32_t w = 0; w < write_Words.size(); ++w) value.SetWord(w, static_cast<uint32_t>(write_Words[w].aval));
  return value;
}

// Unlike SetWriteBval this does not queue, so callers set aval before bval. GetWriteBval does not
// fetch, so it relies on GetWriteAval having fetched first.
void KrvSigImpl::SetWriteAval() {
  for (uint32_t w = 0; w < write_Words.size(); ++w) write_Words[w].aval = static_cast<PLI_INT32>(value.GetUint(w));
}

KrvBitVec& KrvSigImpl::GetWriteBval() {
  for (uint32_t w = 0; w < write_Words.size(); ++w) value.SetWord(w, static_cast<uint32_t>(write_Words[w].bval));
  return value;
}

void KrvSigImpl::SetWriteBval() {
  for (uint32_t w = 0; w < write_Words.size(); ++w) write_Words[w].bval = static_cast<PLI_INT32>(value.GetUint(w));
  queue();
}

void KrvSigImpl::Force() {
  if (!writable()) return;
  force_Pending = true;
  // The force is only marked and queued here; flush_Hdl_Writes applies it with the force record.
  if (!is_Queued()) {
    fetch_Write();
    queue();
  }
}

void KrvSigImpl::Release() {
  if (!writable()) return;
  // A release is applied at once; a net is released on its own object, since the stub only drives
  // it.
  acc_set_value(is_Net ? read_Handle : write_Handle, &write_Buffer, &release_Record);
  force_Pending = false;
}

void KrvSigImpl::write_Hdl_Value() {
  if (!writable()) return;
  // The write goes ahead after the report.
  if (!drivable)
    error(
        "signal is wire but wire declaration at stub file isn't exists , please re create stub file with this "
        "wire declaration");
  if (!force_Pending) {
    acc_set_value(write_Handle, &write_Buffer, &no_Delay);
  } else if (!is_Net) {
    acc_set_value(write_Handle, &write_Buffer, &force_Record);
  } else {
    // A forced net is forced on the net itself and also driven normally through the write handle.
    acc_set_value(read_Handle, &write_Buffer, &force_Record);
    acc_set_value(write_Handle, &write_Buffer, &no_Delay);
  }
  // A force applies to one flush only.
  force_Pending = false;
}

void KrvSigImpl::error(const std::string& message) const {
  krv_Report(KrvMsg::sig,
             {std::string(32, '-') + "\n", "The error is :", message + "\n", "Signal parameter", "name: " + name,
              "size: " + std::to_string(width), "range: [" + std::to_string(msb) + ":" + std::to_string(lsb) + "]",
              "time is " + get_Sim_Time_Str(), "stop simulation"});
}

// The note has no line end: the console holds it until the next line ends.
void KrvSigImpl::refuse_Std_Enum(uint32_t index, const char* method) const {
  // A bad index is reported as an error instead of the note.
  if (index >= width) {
    error("Index " + std::to_string(index) + " is out of range for " + method);
    return;
  }
  const std::string note = std::string("method ") + method + " not supported for verilog";
  std::cout << note;
  KrvConfig::get_Log_Stream() << note << std::flush;
  KrvConfig::check_Log();
}

void KrvSigImpl::AssignStdEnumVal(uint32_t index, uint32_t /*value*/) {
  refuse_Std_Enum(index, "AssignStdEnumVal");
}

uint32_t KrvSigImpl::GetStdEnumVal(uint32_t index) {
  refuse_Std_Enum(index, "GetStdEnumVal");
  return 0;
}

void flush_Hdl_Writes() {
  KrvFastList<KrvSigImpl*>& list = krv_Sched().drive_List;
  // Each queued record is written once, and clearing the list leaves the next step with an empty
  // queue.
  for (int i = 0; i < list.getSize(); ++i) list[i]->write_Hdl_Value();
  list.clear();
}
