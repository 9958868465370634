// A Verilog memory bound by $krv_Memory, read and written in the simulator's
// memory image: a write is visible to the design at once, without waiting for
// the time step's write phase.
//
// Addresses are positions 0 .. count - 1 in the image, whatever the declared
// index range. Words read as 2-state values in which x and z both read 0; the
// x view reads 1 where a bit is x, the z view 1 where a bit is z.
//
//   KrvHdlMem mem("top.ram");
//   mem[3] = 0x5A;                      // whole word
//   mem[3][0] = 1;                      // one bit
//   mem[3](7, 4) = 2;                   // a range of bits
//   mem[3].set_Mode(z_Logic)[1] = 1;    // bit 1 becomes z
//   KrvBitVec v = mem.Read(3);
#ifndef KRV_HDL_MEM_H
#define KRV_HDL_MEM_H

#include <cstdint>
#include <iosfwd>
#include <string>

#include "KrvBitVec.h"

class KrvBitVecArr;
class KrvHdlMemImpl;
class KrvSig;

// What a word reference selects in its word.
struct KrvHdlMemIndex {
  uint32_t address = 0;
  bool bit_Selected = false;
  uint32_t bit = 0;
  bool mode_Given = false;
  uint32_t mode = 2;  // 0 x view, 1 z view, 2 2-state value
  bool range_Selected = false;
  uint32_t range_First = 0;
  uint32_t range_Second = 0;
  bool active = false;

  void reset(uint32_t a) {
    address = a;
    bit_Selected = mode_Given = range_Selected = active = false;
  }
};

// One word of a memory, from a ring of 4: valid until 4 more are taken.
class KrvHdlMemRef {
 public:
  KrvHdlMemRef() = default;
  KrvHdlMemRef(const KrvHdlMemRef&) = default;

  KrvHdlMemRef& operator[](uint32_t bit);
  KrvHdlMemRef& operator[](const KrvBitVec& bit) { return (*this)[bit.ToUint()]; }
  // Bits a..b, in either order.
  KrvHdlMemRef& operator()(uint32_t a, uint32_t b);
  KrvHdlMemRef& operator()(const KrvBitVec& a, const KrvBitVec& b) { return (*this)(a.ToUint(), b.ToUint()); }
  KrvHdlMemRef& set_Mode(uint32_t mode);

  // The selection's value: the word, one bit (1 bit wide) or the range.
  KrvBitVec Read() const;
  KrvHdlMemRef& operator=(uint32_t value);
  KrvHdlMemRef& operator=(const KrvBitVec& value);
  // The signal's 2-state value.
  KrvHdlMemRef& operator=(const KrvSig& signal);
  // The other reference's value, written through this selection.
  KrvHdlMemRef& operator=(const KrvHdlMemRef& other);

  const KrvHdlMemIndex& GetIndex() const { return selection; }

 private:
  friend class KrvHdlMem;

  KrvHdlMemIndex selection;
  KrvHdlMemImpl* impl = nullptr;  // null: the reference reaches no memory
};

class KrvHdlMem {
 public:
  KrvHdlMem() = default;
  // Finds the memory $krv_Memory bound under this full name; a name not bound
  // is reported, and every word access through the handle is reported too.
  explicit KrvHdlMem(const std::string& name);

  KrvHdlMemRef& operator[](uint32_t address);
  KrvHdlMemRef& operator[](const KrvBitVec& address) { return (*this)[address.ToUint()]; }
  KrvBitVec Read(uint32_t address);

  // Word k takes element k (cut to the word width) for every word the array
  // holds; an array shorter than the memory is reported.
  KrvHdlMem& operator=(const KrvBitVecArr& array);
  // Element k takes the 2-state value of word k (cut to the element width)
  // for every element the array holds; an array shorter than the memory is
  // reported.
  void CopyToArr(KrvBitVecArr& array) const;

  std::string GetName() const;
  uint32_t GetHiAddr() const;
  uint32_t GetLoAddr() const { return 0; }
  uint32_t GetMsb() const;
  uint32_t GetLsb() const { return 0; }
  // KrvBitVec::GetStr of the word, or of its bits lo..hi.
  const char* GetStr(uint32_t address, uint32_t mode);
  const char* GetStr(uint32_t address, uint32_t lo, uint32_t hi, uint32_t mode);

  KrvHdlMemImpl* GetImpl() const { return impl; }

 private:
  friend std::ostream& operator<<(std::ostream& out, const KrvHdlMem& mem);

  // The memory, or null after reporting a handle that reaches none.
  KrvHdlMemImpl* checked() const;

  KrvHdlMemImpl* impl = nullptr;
  std::string lookup_Name;
};

// The read value in decimal.
std::ostream& operator<<(std::ostream& out, const KrvHdlMemRef& ref);
// Every word from address 0, in decimal, one per line.
std::ostream& operator<<(std::ostream& out, const KrvHdlMem& mem);

#endif
