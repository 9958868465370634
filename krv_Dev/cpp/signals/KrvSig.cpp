/*
 * KrvSig is the user's handle to a named signal: it holds the name and a pointer to the registry's
 * KrvSigImpl record, and the record points back at the most recently constructed or copied handle.
 * Reads go through GetValue to the record's scratch vector, which is refilled by each read on that
 * record. Writes put the new value into the record's vector and call write_Whole, which stages it
 * as 2-state write words and queues the record until flush_Hdl_Writes applies it. A handle without
 * a record reports through checked and gets the shared zero value or a krv_Sig_Refs proxy with a
 * null record. The binary, compound, comparison and left-hand operators are generated by macros
 * that forward to KrvBitVec operators on the fetched value.
 */
#include "KrvSig.h"

#include <ostream>

#include "KrvBitVecText.h"
#include "KrvErrorBlock.h"
#include "KrvPli.h"
#include "KrvRegistry.h"
#include "KrvCoreGlobals.h"
#include "KrvSigImpl.h"
#include "krv_Signal_Cb.h"

namespace {
// What an operation on a handle without a record gives: a zero value.
KrvBitVec& no_Signal_Value() {
  // One shared value serves every handle without a record; it is cleared on each call so changes a
  // caller made through the returned reference do not carry over.
  static KrvBitVec zero(0, 32);
  zero.Clear();
  return zero;
}
}  // namespace

KrvSig::KrvSig(const std::string& n, int index, const std::string& suffix) {
  // An index of -1 means the name is used as given; otherwise it becomes name, index, suffix.
  Init(index == -1 ? n : n + std::to_string(index) + suffix);
  // The record's owner is always the handle built or copied last.
  if (record) record->owner = this;
}

KrvSig::KrvSig(const KrvSig& other)
    : KrvEventHandle(other), init_Flag(other.init_Flag), name(other.name), record(other.record) {
  if (record) record->owner = this;
}

void KrvSig::Init(const std::string& n) {
  init_Flag = true;
  name = n;
  // Find_Or_Create always returns a record, creating an unbound one when the simulator has no such
  // object, so record stays null only while Init has not run.
  record = KrvSigImpl::Find_Or_Create(n);
}

bool KrvSig::IsExist(const std::string& n) {
  // A record left by a failed lookup stays in the registry unbound: it does not count.
  if (KrvRegistry* registry = krv_Core().registry) {
    auto it = registry->signals.find(n);
    if (it != registry->signals.end() && it->second->is_Bound()) return true;
  }
  // Asking the simulator directly answers without leaving a new record in the registry.
  return KrvSigImpl::IsInSimulator(n);
}

KrvSigImpl* KrvSig::checked() const {
  if (record) return record;
  krv_Report(KrvMsg::sig_Not_Init, {"Signal Not initial stop simulation"});
  return nullptr;
}

krv_Cb* KrvSig::GetCb() {
  KrvSigImpl* r = checked();
  if (!r) return nullptr;
  // The event source is created on the first GetCb and cached in the record for later calls.
  if (!r->event_Source) r->event_Source = krv_Signal_Cb::Find_Or_Create(name);
  return r->event_Source;
}

KrvBitVec& KrvSig::GetValue(uint32_t mode) const {
  KrvSigImpl* r = checked();
  if (!r) return no_Signal_Value();
  // The returned reference is the record's single scratch vector, so the next GetVal, GetXMask or
  // GetZMask on the same record overwrites it.
  if (mode == val_Logic) return r->GetVal();
  return mode == x_Logic ? r->GetXMask() : r->GetZMask();
}

uint32_t KrvSig::GetUint() const { return GetValue().GetUint(0); }

uint64_t KrvSig::ToUint64() const { return GetValue().GetUint64(); }

uint32_t KrvSig::GetSize() const {
  KrvSigImpl* r = checked();
  return r ? r->get_Width() : 0;
}

const char* KrvSig::GetLogicStr() const {
  uint32_t width = GetSize();
  // A zero-width record gives 0:0, which GetLogicStr reports as out of range.
  return GetLogicStr(0, width ? width - 1 : 0);
}

const char* KrvSig::GetLogicStr(uint32_t lo, uint32_t hi) const {
  KrvSigImpl* r = checked();
  if (!r) return "";
  if (lo > hi) std::swap(lo, hi);
  uint32_t width = r->get_Width();
  if (hi >= width) {
    text = std::to_string(hi) + " is out of range 0 - " + std::to_string(static_cast<int64_t>(width) - 1);
    return text.c_str();
  }
  uint32_t n = hi - lo + 1;
  text.assign(n, '0');
  // Copies are needed because all three getters fill the same scratch vector; references would all
  // see the z mask.
  KrvBitVec value = r->GetVal();
  KrvBitVec x = r->GetXMask();
  KrvBitVec z = r->GetZMask();
  for (uint32_t i = 0; i < n; ++i) {
    // Bit lo lands at the string's right end; a Z overrides an X, and an X overrides a 1.
    char& c = text[n - 1 - i];
    if (value.GetBit(lo + i)) c = '1';
    if (x.GetBit(lo + i)) c = 'X';
    if (z.GetBit(lo + i)) c = 'Z';
  }
  return text.c_str();
}

const char* KrvSig::GetStr(uint32_t mode) const {
  KrvSigImpl* r = checked();
  if (!r) return "";
  // The text member keeps the returned C string valid until the next string call on this handle.
  text = r->GetVal().GetStr(mode);
  return text.c_str();
}

const char* KrvSig::GetStr(uint32_t lo, uint32_t hi, uint32_t mode) const {
  KrvSigImpl* r = checked();
  if (!r) return "";
  if (lo > hi) std::swap(lo, hi);
  if (hi >= r->get_Width())
    text = std::to_string(hi) + " is out of range 0 - " + std::to_string(static_cast<int64_t>(r->get_Width()) - 1);
  else
    text = krv_Sig_Refs.range(r, lo, hi).Eval()->GetStr(mode);
  return text.c_str();
}

std::string KrvSig::ToString(int mode) const {
  KrvSigImpl* r = checked();
  return r ? r->GetVal().ToStr(static_cast<uint32_t>(mode)) : "";
}

std::string KrvSig::ToString(uint32_t lo, uint32_t hi, int mode) const {
  KrvSigImpl* r = checked();
  if (!r) return "";
  if (lo > hi) std::swap(lo, hi);
  if (hi >= r->get_Width())
    return "index " + std::to_string(hi) + " is out of range 0-" + std::to_string(r->get_Width());
  return r->GetVal().GetRange(lo, hi).ToStr(static_cast<uint32_t>(mode));
}

// A handle without a record reports here and gets a proxy that addresses no
// signal, so nothing reaches the simulator.
KrvSigBitRef& KrvSig::operator[](uint32_t i) { return krv_Sig_Refs.bit(checked(), i); }

// A vector index is turned into a plain unsigned index first.
KrvSigBitRef& KrvSig::operator[](const KrvBitVec& i) { return (*this)[i.ToUint()]; }

KrvSigRangeRef& KrvSig::operator()(uint32_t a, uint32_t b) { return krv_Sig_Refs.range(checked(), a, b); }

KrvSigRangeRef& KrvSig::operator()(const KrvBitVec& a, const KrvBitVec& b) {
  return (*this)(a.ToUint(), b.ToUint());
}

KrvSigValue& KrvSig::Value(uint32_t mode) { return krv_Sig_Refs.value(checked(), mode); }

KrvSigFormat& KrvSig::Format(uint32_t print_Mode) { return krv_Sig_Refs.format(checked(), print_Mode); }

std::ostream& operator<<(std::ostream& out, const KrvSig& s) {
  KrvBitVec value = s.GetValue();
  return out << value;
}

// Callers must have checked the record: AssignVal turns the staged value into write words with
// bval cleared and queues the record.
KrvBitVec& KrvSig::write_Whole() {
  record->AssignVal();
  return record->vector();
}

KrvBitVec& KrvSig::operator=(const KrvBitVec& v) {
  if (!checked()) return no_Signal_Value();
  record->vector() = v;
  return write_Whole();
}

KrvBitVec& KrvSig::operator=(uint32_t v) {
  if (!checked()) return no_Signal_Value();
  record->vector() = v;
  return write_Whole();
}

KrvBitVec& KrvSig::operator=(const KrvSig& other) {
  if (!checked()) return no_Signal_Value();
  KrvBitVec v = other.GetValue();  // the other record's vector may be this one's
  record->vector() = v;
  return write_Whole();
}

KrvBitVec& KrvSig::assign_Text(const char* text) {
  if (!checked()) return no_Signal_Value();
  const KrvBitVec& value = krv_Str_Converter.Convert(text);
  if (!text) return record->vector();  // reported by the converter; nothing to write
  record->vector() = value;
  return write_Whole();
}

KrvSig& KrvSig::Assign(uint32_t v) {
  *this = v;
  return *this;
}

KrvSig& KrvSig::Assign(const KrvBitVec& v) {
  *this = v;
  return *this;
}

KrvSig& KrvSig::Assign(const KrvSig& other) {
  *this = other;
  return *this;
}

void KrvSig::Force() {
  if (KrvSigImpl* r = checked()) r->Force();
}

void KrvSig::Release() {
  if (KrvSigImpl* r = checked()) r->Release();
}

// The KrvSig forms copy the left value first because both handles may share one record and so one
// scratch vector.
#define KRV_SIG_BINARY(op)                                                             \
  KrvBitVec& KrvSig::operator op(const KrvBitVec& b) const { return GetValue() op b; } \
  KrvBitVec& KrvSig::operator op(uint32_t b) const { return GetValue() op b; }         \
  KrvBitVec& KrvSig::operator op(const KrvSig& b) const {                              \
    KrvBitVec a = GetValue();                                                          \
    return a op b.GetValue();                                                          \
  }
KRV_SIG_BINARY(|)
KRV_SIG_BINARY(&)
KRV_SIG_BINARY(^)
KRV_SIG_BINARY(+)
KRV_SIG_BINARY(-)
KRV_SIG_BINARY(*)
KRV_SIG_BINARY(/)
KRV_SIG_BINARY(%)
KRV_SIG_BINARY(>>)
KRV_SIG_BINARY(<<)
#undef KRV_SIG_BINARY

#define KRV_SIG_COMPOUND(op)                           \
  KrvBitVec& KrvSig::operator op(const KrvBitVec& b) { \
    if (!checked()) return no_Signal_Value();          \
    record->GetVal() op b;                             \
    return write_Whole();                              \
  }                                                    \
  KrvBitVec& KrvSig::operator op(uint32_t b) {         \
    if (!checked()) return no_Signal_Value();          \
    record->GetVal() op b;                             \
    return write_Whole();                              \
  }                                                    \
  KrvBitVec& KrvSig::operator op(const KrvSig& b) {    \
    if (!checked()) return no_Signal_Value();          \
    KrvBitVec other = b.GetValue();                    \
    record->GetVal() op other;                         \
    return write_Whole();                              \
  }
KRV_SIG_COMPOUND(|=)
KRV_SIG_COMPOUND(&=)
KRV_SIG_COMPOUND(^=)
KRV_SIG_COMPOUND(+=)
KRV_SIG_COMPOUND(-=)
KRV_SIG_COMPOUND(*=)
KRV_SIG_COMPOUND(/=)
KRV_SIG_COMPOUND(%=)
KRV_SIG_COMPOUND(>>=)
KRV_SIG_COMPOUND(<<=)
#undef KRV_SIG_COMPOUND

#define KRV_SIG_COMPARE(op)                                                      \
  bool KrvSig::operator op(const KrvBitVec& b) const { return GetValue() op b; } \
  bool KrvSig::operator op(uint32_t b) const { return GetValue() op b; }         \
  bool KrvSig::operator op(const KrvSig& b) const {                              \
    KrvBitVec a = GetValue();                                                    \
    return a op b.GetValue();                                                    \
  }
KRV_SIG_COMPARE(==)
KRV_SIG_COMPARE(!=)
KRV_SIG_COMPARE(>)
KRV_SIG_COMPARE(>=)
KRV_SIG_COMPARE(<)
KRV_SIG_COMPARE(<=)
#undef KRV_SIG_COMPARE

KrvBitVec& KrvSig::operator~() const { return ~GetValue(); }

// The left-hand forms put a plain number on the left; the compound form updates that number from
// the signal's value.
#define KRV_SIG_LEFT(op)                                                            \
  KrvBitVec& operator op(uint32_t a, const KrvSig& s) { return a op s.GetValue(); } \
  uint32_t& operator op##=(uint32_t& a, const KrvSig& s) { return a op## = s.GetValue(); }
KRV_SIG_LEFT(|)
KRV_SIG_LEFT(&)
KRV_SIG_LEFT(^)
KRV_SIG_LEFT(+)
KRV_SIG_LEFT(-)
KRV_SIG_LEFT(*)
KRV_SIG_LEFT(/)
KRV_SIG_LEFT(%)
KRV_SIG_LEFT(>>)
KRV_SIG_LEFT(<<)
#undef KRV_SIG_LEFT

bool operator==(uint32_t a, const KrvSig& s) { return a == s.GetValue(); }
// The comparisons with a number on the left compare against the signal's current value read from
// the record.
bool operator!=(uint32_t a, const KrvSig& s) { return a != s.GetValue(); }
bool operator>(uint32_t a, const KrvSig& s) { return a > s.GetValue(); }
bool operator>=(uint32_t a, const KrvSig& s) { return a >= s.GetValue(); }
bool operator<(uint32_t a, const KrvSig& s) { return a < s.GetValue(); }
bool operator<=(uint32_t a, const KrvSig& s) { return a <= s.GetValue(); }

// Time unit and precision come straight from the PLI tf routines.
int32_t krv_Get_Time_Unit() { return tf_gettimeunit(); }
int32_t krv_Get_Time_Precision() { return tf_gettimeprecision(); }
