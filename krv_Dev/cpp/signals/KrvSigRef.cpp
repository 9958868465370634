// The signal reference proxies.
#include "KrvSigRef.h"

#include <ostream>
#include <string>

#include "KrvSigImpl.h"

KrvSigRefPool krv_Sig_Refs;

namespace {

// What a bit, a slice or the base evaluates to.
KrvBitVec eval_Scratch(0, 32);

KrvBitVec& scratch_Of(uint32_t width, uint32_t value) {
  eval_Scratch.Resize(width);
  eval_Scratch = value;
  return eval_Scratch;
}

// The record's vector holding the view of a mode: any mode other than the x
// mask and the 2-state value is the z mask.
KrvBitVec& view_Of(KrvSigImpl& r, uint32_t mode) {
  if (mode == val_Logic) return r.GetVal();
  return mode == x_Logic ? r.GetXMask() : r.GetZMask();
}

void print_In_Mode(std::ostream& out, const KrvBitVec& v, uint32_t mode) {
  if (mode == 0) out << v;
  if (mode == 1) v.PrintBin(out);
  if (mode == 2) v.PrintHex(out);
}

// Indices of an ascending signal count from its left-hand bit. An index
// outside the signal stays as given, so its report names the caller's index.
bool mirrored(const KrvSigImpl* r, uint32_t high) { return r && !r->is_Descending() && high < r->get_Width(); }

}  // namespace

KrvSigExpr* KrvSigExpr::Clone() const { return nullptr; }

KrvBitVec* KrvSigExpr::Eval() const { return &scratch_Of(32, 0); }

// ------------------------------------------------------------------ bit

void KrvSigBitRef::Init(KrvSigImpl* r, uint32_t i) {
  record = r;
  index = mirrored(r, i) ? r->get_Width() - 1 - i : i;
  value_Mode = val_Logic;
  print_Mode = 0;
}

KrvSigBitRef::operator bool() const { return record && record->GetBit(index); }

KrvBitVec* KrvSigBitRef::Eval() const { return &scratch_Of(32, static_cast<bool>(*this) ? 1 : 0); }

KrvSigBitRef& KrvSigBitRef::operator=(bool value) {
  if (record) record->SetBit(index, value);
  return *this;
}

KrvSigBitRef& KrvSigBitRef::operator=(const KrvSigExpr& expr) { return *this = (expr.Eval()->ToUint() & 1) != 0; }

KrvSigBitRef& KrvSigBitRef::operator=(const KrvSigBitRef& other) { return *this = other.Eval()->ToUint() != 0; }

// ------------------------------------------------------------------ range

void KrvSigRangeRef::Init(KrvSigImpl* r, uint32_t first, uint32_t second) {
  record = r;
  a = first;
  b = second;
  if (mirrored(r, GetHigh())) {
    uint32_t top = r->get_Width() - 1;
    a = top - second;
    b = top - first;
  }
  value_Mode = val_Logic;
  print_Mode = 0;
}

KrvBitVec* KrvSigRangeRef::Eval() const {
  if (!record) return &scratch_Of(32, 0);
  eval_Scratch.Copy(record->GetVal().GetRange(a, b));
  return &eval_Scratch;
}

// Starts from the write buffer, which holds the value already written in this
// step or else the design's, so two slices written in one step both arrive.
void KrvSigRangeRef::write(const KrvBitVec& v) const {
  if (!record) return;
  if (!record->is_Bound()) {
    record->error("Signal " + record->get_Name() + " not exists could not set value");
    return;
  }
  if (GetHigh() >= record->get_Width()) {
    record->vector().Error("Index " + std::to_string(GetHigh()) +
                           " is out of bit range 0:" + std::to_string(int64_t{record->get_Width()} - 1));
    return;
  }
  // v may be the record's own vector, which the write buffer is about to fill.
  const KrvBitVec value(v);
  record->GetWriteAval().SetRange(a, b, value);
  record->SetWriteAval();
  record->GetWriteBval().SetRange(a, b, 0u);
  record->SetWriteBval();
}

KrvSigRangeRef& KrvSigRangeRef::operator=(const KrvBitVec& value) {
  write(value);
  return *this;
}

KrvSigRangeRef& KrvSigRangeRef::operator=(uint32_t value) {
  write(KrvBitVec(value, 32));
  return *this;
}

KrvSigRangeRef& KrvSigRangeRef::operator=(const KrvSigExpr& expr) {
  write(*expr.Eval());
  return *this;
}

KrvSigRangeRef& KrvSigRangeRef::operator=(const KrvSigRangeRef& other) {
  write(*other.Eval());
  return *this;
}

// ------------------------------------------------------------------ value view

void KrvSigValue::Init(KrvSigImpl* r, uint32_t mode) {
  record = r;
  value_Mode = mode;
  print_Mode = 0;
}

KrvBitVec* KrvSigValue::Eval() const { return record ? &view_Of(*record, value_Mode) : &scratch_Of(32, 0); }

KrvSigValue& KrvSigValue::operator=(const KrvBitVec& value) {
  if (!record) return *this;
  record->vector() = value;  // fitted to the width: nothing lands above it
  if (value_Mode == val_Logic)
    record->AssignVal();
  else if (value_Mode == x_Logic)
    record->SetXBits();
  else
    record->SetZBits();
  return *this;
}

KrvSigValue& KrvSigValue::operator=(uint32_t value) { return *this = KrvBitVec(value, 32); }

KrvSigValue& KrvSigValue::operator=(const KrvSigExpr& expr) { return *this = *expr.Eval(); }

// ------------------------------------------------------------------ format

void KrvSigFormat::Init(KrvSigImpl* r, uint32_t mode) {
  record = r;
  print_Mode = mode;
  value_Mode = val_Logic;
}

KrvBitVec* KrvSigFormat::Eval() const { return record ? &view_Of(*record, value_Mode) : &scratch_Of(32, 0); }

// ------------------------------------------------------------------ printing and compares

std::ostream& operator<<(std::ostream& out, const KrvSigExpr& e) { return out << *e.Eval(); }

std::ostream& operator<<(std::ostream& out, const KrvSigBitRef& r) {
  return out << (static_cast<bool>(r) ? '1' : '0');
}

std::ostream& operator<<(std::ostream& out, const KrvSigValue& v) {
  print_In_Mode(out, *v.Eval(), v.GetPrintMode());
  return out;
}

std::ostream& operator<<(std::ostream& out, const KrvSigFormat& f) {
  print_In_Mode(out, *f.Eval(), f.GetPrintMode());
  return out;
}

bool operator==(const KrvSigExpr& p, const KrvSigExpr& q) {
  const KrvBitVec left(*p.Eval());
  return left == *q.Eval();
}

bool operator==(const KrvSigExpr& p, const KrvBitVecExpr& q) {
  const KrvBitVec left(*p.Eval());
  return left == *q.Eval();
}

// v may be a signal record's vector, which the proxy's Eval overwrites.
bool operator==(const KrvSigExpr& p, const KrvBitVec& v) {
  const KrvBitVec right(v);
  return *p.Eval() == right;
}
