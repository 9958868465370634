/*
 * Binds Verilog memories named by $krv_Memory and moves words between the simulator's memory image
 * and bit vectors. The check routine krv_Mem_Call creates one KrvHdlMemImpl per hierarchical name
 * in the registry and binds it from tf_nodeinfo, and Find later returns it by name. Read and Write
 * check the address, unpack a word into the aval and bval scratch vectors after krv_Mem_Word
 * fetches it, and Write packs the word back and has krv_Mem_Word store it. CopyFromArr and
 * CopyToArr run the same codec over every address.
 */
#include "KrvHdlMemImpl.h"

#include <algorithm>

#include "KrvBitVecArr.h"
#include "KrvConfig.h"
#include "KrvCoreGlobals.h"
#include "KrvErrorBlock.h"
#include "KrvRegistry.h"

KrvHdlMemImpl::KrvHdlMemImpl(const std::string& n) : name(n) {}

KrvHdlMemImpl* KrvHdlMemImpl::Find(const std::string& n) {
  if (KrvRegistry* registry = krv_Core().registry) {
    auto found = registry->memories.find(n);
    if (found != registry->memories.end()) {
      // Each hit records the name it was looked up by; a miss is printed and gives null.
      found->second->lookup_Name = n;
      return found->second;
    }
  }
  krv_Print("Memory signal name:" + n + " doesn't exists in krv.v or in txt file");
  return nullptr;
}

void KrvHdlMemImpl::report(const std::string& n, const std::string& message) {
  krv_Report(KrvMsg::hdl_Mem,
             {"The error is :", message, "memory parameter are : ", "name is :" + n, "stop simulation"});
}

void KrvHdlMemImpl::Bind(const s_tfnodeinfo& info) {
  bound = true;
  // Negative sizes from the simulator clamp to zero, so a bad node gives an empty memory rather
  // than a huge count.
  count = static_cast<uint32_t>(std::max<PLI_INT32>(info.node_mem_size, 0));
  width = static_cast<uint32_t>(std::max<PLI_INT32>(info.node_vec_size, 0));
  groups = static_cast<uint32_t>(std::max<PLI_INT32>(info.node_ngroups, 0));
  image = reinterpret_cast<uint8_t*>(info.node_value.memoryval_p);
  bytes_Per_Word = 2 * groups;
  // This is the ceiling of groups / 4: 80 bits give groups 10, so 3 value words, with the last one
  // 2 bytes long.
  value_Words = groups == 0 ? 0 : (groups - 1) / 4 + 1;
  // Zero means the last value word is a full 4 bytes, which unpack_Part and pack_Part read as the
  // 4-byte default.
  last_Word_Bytes = groups % 4;
  aval_Words.assign(value_Words, 0);
  bval_Words.assign(value_Words, 0);
  aval_Value.Resize(width);
  bval_Value.Resize(width);
}

bool KrvHdlMemImpl::address_Ok(uint32_t address) const {
  if (address < count) return true;
  // The upper bound is printed through int64_t so an empty memory shows -1 rather than a wrapped
  // value.
  error("index " + std::to_string(address) + " is out of range 0:" + std::to_string(int64_t{count} - 1));
  return false;
}

void KrvHdlMemImpl::unpack_Part(const uint8_t* part, std::vector<uint32_t>& words) const {
  for (uint32_t c = 0; c < value_Words; ++c) {
    uint32_t n = (c + 1 == value_Words && last_Word_Bytes) ? last_Word_Bytes : 4;
    uint32_t w = 0;
    // The n bytes are read most significant first, so a 2-byte last word with bytes 0x12, 0x34
    // becomes 0x1234.
    for (uint32_t k = 0; k < n; ++k) w |= uint32_t{part[4 * c + k]} << (8 * (n - 1 - k));
    words[c] = w;
  }
}

// The value has the word's width, so no bit above it reaches the image.
void KrvHdlMemImpl::pack_Part(uint8_t* part, const KrvBitVec& value) const {
  for (uint32_t c = 0; c < value_Words; ++c) {
    uint32_t n = (c + 1 == value_Words && last_Word_Bytes) ? last_Word_Bytes : 4;
    uint32_t w = c < value.GetWordCount() ? value.GetWords()[c] : 0;
    // Only the low n bytes of w are written, in the same most-significant-first order that
    // unpack_Part reads.
    for (uint32_t k = 0; k < n; ++k) part[4 * c + k] = static_cast<uint8_t>(w >> (8 * (n - 1 - k)));
  }
}

// The simulator may hold the image as a copy of its own storage: it brings the
// word up to date before the framework reads it and takes it after a write.
void KrvHdlMemImpl::unpack(uint32_t address) {
  krv_Mem_Word(reinterpret_cast<PLI_BYTE8*>(image), static_cast<PLI_INT32>(address), krv_mem_fetch);
  // The offset is computed in 64 bits so bytes_Per_Word times a large address cannot wrap.
  const uint8_t* word = image + uint64_t{bytes_Per_Word} * address;
  unpack_Part(word, aval_Words);
  // The bval bytes of a word start groups bytes after its aval bytes.
  unpack_Part(word + groups, bval_Words);
  for (uint32_t c = 0; c < value_Words; ++c) {
    aval_Value.SetWord(c, aval_Words[c]);  // SetWord masks the top word to the width
    bval_Value.SetWord(c, bval_Words[c]);
  }
}

void KrvHdlMemImpl::pack(uint32_t address) {
  uint8_t* word = image + uint64_t{bytes_Per_Word} * address;
  pack_Part(word, aval_Value);
  pack_Part(word + groups, bval_Value);
  krv_Mem_Word(reinterpret_cast<PLI_BYTE8*>(image), static_cast<PLI_INT32>(address), krv_mem_store);
}

void KrvHdlMemImpl::view(uint32_t mode) {
  for (uint32_t c = 0; c < value_Words; ++c) {
    uint32_t a = aval_Words[c], b = bval_Words[c];
    // Mode 0 gives the x bits (aval and bval both 1), mode 1 the z bits (aval 0, bval 1), and any
    // other mode the known 1 bits. Only aval_Value is overwritten, so it no longer holds the raw
    // aval after a view.
    uint32_t v = mode == 0 ? (a & b) : mode == 1 ? (~a & b) : (a & ~b);
    aval_Value.SetWord(c, v);
  }
}

KrvBitVec KrvHdlMemImpl::Read(const KrvHdlMemIndex& s) {
  // On a bad address the error is reported and the scratch value is returned unchanged.
  if (!address_Ok(s.address)) return aval_Value;
  unpack(s.address);
  view(s.mode_Given ? s.mode : 2);
  if (s.bit_Selected) return KrvBitVec(aval_Value.GetBit(s.bit) ? 1 : 0, 1);
  if (s.range_Selected) return aval_Value.GetRange(s.range_First, s.range_Second);
  return aval_Value;
}

void KrvHdlMemImpl::Write(const KrvBitVec& v, const KrvHdlMemIndex& s) {
  if (!address_Ok(s.address)) return;
  const KrvBitVec value(v);  // v may be this memory's own scratch value
  // A mode counts only for an active selection; otherwise the value is written as plain 0/1 bits
  // (mode 2).
  uint32_t mode = s.active && s.mode_Given ? s.mode : 2;
  // For each written bit, x sets aval and bval to the bit, z clears aval and sets bval to the bit,
  // and plain sets aval to the bit and clears bval.
  bool x = mode == 0, z = mode == 1;
  // Bit and range writes keep the rest of the word, so the word is fetched first; a whole-word
  // write replaces both parts and needs no fetch.
  if (s.active && (s.bit_Selected || s.range_Selected)) unpack(s.address);
  if (s.active && s.bit_Selected) {
    bool bit = value.ToUint() & 1;
    aval_Value.SetBit(s.bit, z ? false : bit);
    bval_Value.SetBit(s.bit, (x || z) ? bit : false);
  } else if (s.active && s.range_Selected) {
    aval_Value.SetRange(s.range_First, s.range_Second, z ? KrvBitVec(0, 1) : value);
    bval_Value.SetRange(s.range_First, s.range_Second, (x || z) ? value : KrvBitVec(0, 1));
  } else {
    if (z)
      aval_Value.Clear();
    else
      aval_Value = value;
    if (x || z)
      bval_Value = value;
    else
      bval_Value.Clear();
  }
  // The word is packed from both scratch vectors and then handed back to the simulator.
  pack(s.address);
}

uint32_t KrvHdlMemImpl::copy_Count(uint32_t n) const {
  // A short array copies nothing: half a memory is no state the design ever had.
  if (n >= count) return count;
  error("KrvBitVecArr size " + std::to_string(n) +
        " is smaller then verilog memory size: " + std::to_string(count));
  return 0;
}

void KrvHdlMemImpl::CopyFromArr(const KrvBitVecArr& array) {
  // Each element is written as a plain 2-state word: bval is cleared, so any x or z in memory is
  // lost.
  uint32_t n = copy_Count(array.GetCount());
  for (uint32_t k = 0; k < n; ++k) {
    aval_Value = array[k];
    bval_Value.Clear();
    pack(k);
  }
}

void KrvHdlMemImpl::CopyToArr(KrvBitVecArr& array) {
  uint32_t n = copy_Count(array.GetCount());
  for (uint32_t k = 0; k < n; ++k) {
    unpack(k);
    // The array receives only the known 1 bits of each word; x and z read as 0.
    view(2);
    array[k] = aval_Value;  // cut or zero-extended to the element's width
  }
}

extern "C" PLI_INT32 krv_Mem_Call(PLI_INT32 /*data*/, PLI_INT32 reason) {
  // Only the check call binds; every other reason is ignored.
  if (reason != reason_checktf) return 0;
  PLI_INT32 args = tf_nump();
  if (args != 1) {
    krv_Report(KrvMsg::stub_Incorrect, {"The stub file isn't correct please re create it"});
    // With more than one argument the error is reported and binding still goes on with the first
    // one.
    if (args < 1) return 0;
  }
  s_tfnodeinfo info{};
  if (!tf_nodeinfo(1, &info)) {
    krv_Report(KrvMsg::stub_Memory_Name,
               {"Error: couldn't get information about the memory name , Please re create the stub file"});
    return 0;
  }
  if (info.node_type != tf_memory_node) {
    krv_Report(KrvMsg::stub_Memory_Decl,
               {"Error :stub file isn't correct please recreate it (memory declaration problem"});
    return 0;
  }
  // The full hierarchical name is the registry key that Find must be given.
  const char* full = info.node_handle ? acc_fetch_fullname(reinterpret_cast<handle>(info.node_handle)) : nullptr;
  if (!full) {
    krv_Report(KrvMsg::stub_Memory_Name,
               {"Error: couldn't get information about the memory name , Please re create the stub file"});
    return 0;
  }
  KrvRegistry* registry = krv_Core().registry;
  if (!registry) {
    // With a kernel, the options could not be read: that was reported and the
    // run stops. Without one, the stub calls $krv_Memory before $krv.
    if (!krv_Core().kernel)
      krv_Report(KrvMsg::stub_Incorrect, {"The stub file isn't correct please re create it"});
    return 0;
  }
  if (registry->memories.count(full)) return 0;  // the first binding stays
  // The registry owns the memory and deletes it in its destructor.
  auto* memory = new KrvHdlMemImpl(full);
  registry->memories.emplace(full, memory);
  memory->Bind(info);
  return 0;
}
