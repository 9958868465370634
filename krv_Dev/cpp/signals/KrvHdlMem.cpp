// The memory handle and its word references.
#include "KrvHdlMem.h"

#include <ostream>

#include "KrvBitVecText.h"
#include "KrvHdlMemImpl.h"
#include "KrvSig.h"

namespace {

// The word references, taken in turn.
struct KrvHdlMemRefRing {
  // Lookups take these references in turn, so the fifth lookup reuses the first reference. A
  // reference kept across four more lookups sees their address and selection.
  static constexpr uint32_t ring_Size = 4;
  KrvHdlMemRef refs[ring_Size];
  uint32_t next = 0;
};

KrvHdlMemRefRing krv_Hdl_Mem_Refs;

}  // namespace

// ------------------------------------------------------------------ reference

KrvHdlMemRef& KrvHdlMemRef::operator[](uint32_t bit) {
  // A bit select replaces any range select.
  selection.bit_Selected = true;
  selection.bit = bit;
  selection.range_Selected = false;
  selection.active = true;
  return *this;
}

KrvHdlMemRef& KrvHdlMemRef::operator()(uint32_t a, uint32_t b) {
  selection.range_Selected = true;
  selection.range_First = a;
  selection.range_Second = b;
  selection.bit_Selected = false;
  selection.active = true;
  return *this;
}

// The mode is kept alongside the address and any bit or range select, and all of them go to the
// memory's read and write.
KrvHdlMemRef& KrvHdlMemRef::set_Mode(uint32_t mode) {
  selection.mode_Given = true;
  selection.mode = mode;
  selection.active = true;
  return *this;
}

// A reference with no memory reads as a 32-bit 0.
KrvBitVec KrvHdlMemRef::Read() const { return impl ? impl->Read(selection) : KrvBitVec(0, 32); }

KrvHdlMemRef& KrvHdlMemRef::operator=(uint32_t value) { return *this = KrvBitVec(value, 32); }

KrvHdlMemRef& KrvHdlMemRef::operator=(const KrvBitVec& value) {
  if (impl) impl->Write(value, selection);
  return *this;
}

KrvHdlMemRef& KrvHdlMemRef::operator=(const KrvSig& signal) {
  // The signal's value is copied into a local vector before it is written.
  const KrvBitVec value(signal.GetValue());
  return *this = value;
}

// Copies what the other reference selects, by reading it and writing it here, rather than copying
// the reference's own fields.
KrvHdlMemRef& KrvHdlMemRef::operator=(const KrvHdlMemRef& other) { return *this = other.Read(); }

std::ostream& operator<<(std::ostream& out, const KrvHdlMemRef& ref) { return out << ref.Read(); }

// ------------------------------------------------------------------ handle

KrvHdlMem::KrvHdlMem(const std::string& name) : impl(KrvHdlMemImpl::Find(name)), lookup_Name(name) {}

KrvHdlMemImpl* KrvHdlMem::checked() const {
  if (!impl) KrvHdlMemImpl::report(lookup_Name, "no memory is bound under the name " + lookup_Name);
  return impl;
}

// A handle that reaches no memory reports here and hands out a reference
// that reads 0 and writes nothing.
KrvHdlMemRef& KrvHdlMem::operator[](uint32_t address) {
  // Because 2^32 is a multiple of 4, the counter's wrap keeps the 0, 1, 2, 3 order. A handle with
  // no memory reports here on every lookup.
  KrvHdlMemRef& ref = krv_Hdl_Mem_Refs.refs[krv_Hdl_Mem_Refs.next++ % KrvHdlMemRefRing::ring_Size];
  ref.impl = checked();
  ref.selection.reset(address);
  return ref;
}

KrvBitVec KrvHdlMem::Read(uint32_t address) { return (*this)[address].Read(); }

KrvHdlMem& KrvHdlMem::operator=(const KrvBitVecArr& array) {
  if (KrvHdlMemImpl* m = checked()) m->CopyFromArr(array);
  return *this;
}

void KrvHdlMem::CopyToArr(KrvBitVecArr& array) const {
  if (KrvHdlMemImpl* m = checked()) m->CopyToArr(array);
}

std::string KrvHdlMem::GetName() const { return impl ? impl->get_Name() : ""; }

// The highest address is count minus 1, so a one-word memory, an empty one and an unbound one all
// give 0.
uint32_t KrvHdlMem::GetHiAddr() const { return impl && impl->get_Count() ? impl->get_Count() - 1 : 0; }

// The most significant bit is width minus 1, with 0 for width 0 or no memory.
uint32_t KrvHdlMem::GetMsb() const { return impl && impl->get_Width() ? impl->get_Width() - 1 : 0; }

const char* KrvHdlMem::GetStr(uint32_t address, uint32_t mode) {
  // The text lives in the shared text buffers, not in the returned vector.
  return (*this)[address].Read().GetStr(mode);
}

const char* KrvHdlMem::GetStr(uint32_t address, uint32_t lo, uint32_t hi, uint32_t mode) {
  return (*this)[address].Read().GetStr(lo, hi, mode);
}

std::ostream& operator<<(std::ostream& out, const KrvHdlMem& mem) {
  KrvHdlMemImpl* m = mem.checked();
  if (!m) return out;
  // One index is reused for every word, and reset clears its selection for each address.
  KrvHdlMemIndex word;
  for (uint32_t a = 0; a < m->get_Count(); ++a) {
    word.reset(a);
    // Writes every word in address order, one per line.
    out << m->Read(word) << '\n';
  }
  return out;
}
