// A memory bound by $krv_Memory: its place in the simulator's memory image
// (tf_nodeinfo) and the word codec.
//
// Each word takes 2 x groups bytes: groups aval bytes, then groups bval
// bytes. Each part holds 32-bit value words c = 0, 1, ...: word c in bytes
// 4c.., most significant byte first; the last one has groups mod 4 bytes
// (4 when that is 0).
#ifndef KRV_HDL_MEM_IMPL_H
#define KRV_HDL_MEM_IMPL_H

#include <cstdint>
#include <string>
#include <vector>

#include "KrvBitVec.h"
#include "KrvHdlMem.h"
#include "KrvPli.h"

class KrvBitVecArr;

class KrvHdlMemImpl {
 public:
  explicit KrvHdlMemImpl(const std::string& name);

  // The registry's memory of that name; absent: reported, null.
  static KrvHdlMemImpl* Find(const std::string& name);
  // The memory error block, then the internal-error stop.
  static void report(const std::string& name, const std::string& message);

  void Bind(const s_tfnodeinfo& info);
  KrvBitVec Read(const KrvHdlMemIndex& selection);
  void Write(const KrvBitVec& value, const KrvHdlMemIndex& selection);
  void CopyFromArr(const KrvBitVecArr& array);
  void CopyToArr(KrvBitVecArr& array);
  void error(const std::string& message) const { report(name, message); }

  const std::string& get_Name() const { return name; }
  uint32_t get_Count() const { return count; }
  uint32_t get_Width() const { return width; }
  uint32_t get_Groups() const { return groups; }
  bool is_Bound() const { return bound; }

 private:
  bool address_Ok(uint32_t address) const;
  // Whether copies with an array of n elements may go on, and how far.
  uint32_t copy_Count(uint32_t n) const;
  void unpack_Part(const uint8_t* part, std::vector<uint32_t>& words) const;
  void pack_Part(uint8_t* part, const KrvBitVec& value) const;
  // Word address into the aval and bval values.
  void unpack(uint32_t address);
  // The aval and bval values into word address.
  void pack(uint32_t address);
  // The word's 2-state value (or a view of it) into the aval value.
  void view(uint32_t mode);

  std::string lookup_Name;
  KrvBitVec aval_Value{0, 0};
  KrvBitVec bval_Value{0, 0};
  std::string name;
  uint32_t count = 0;
  uint32_t width = 0;
  bool bound = false;
  uint32_t groups = 0;
  uint32_t bytes_Per_Word = 0;
  uint8_t* image = nullptr;
  uint32_t value_Words = 0;
  uint32_t last_Word_Bytes = 0;
  std::vector<uint32_t> aval_Words;
  std::vector<uint32_t> bval_Words;
};

// Check routine of $krv_Memory: binds the memory named by its argument.
extern "C" PLI_INT32 krv_Mem_Call(PLI_INT32 data, PLI_INT32 reason);

#endif
