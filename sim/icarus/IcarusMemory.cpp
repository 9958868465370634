// Memory images of task arguments (tf_nodeinfo).
//
// Icarus gives no pointer into its own storage over VPI, so tf_nodeinfo hands
// out a copy of the memory in the PLI image layout, which the framework reads
// and writes in place. The copy is brought up to date only where the
// framework touches it, so a memory costs nothing while nobody does, whatever
// its size. The framework announces each word access (krv_Mem_Word):
//   - fetch, before it reads a word: a word not yet read in this entry into
//     the framework is read from the design (vpi_get_value on its
//     vpi_handle_by_index word);
//   - store, after it wrote a word: the word is queued for the design.
// Around every entry into the framework (IcarusFrameworkCall in deliver and
// in the value-change routine) the queued words go to the design with
// vpi_put_value (vpiNoDelay), and on entry every word read before goes stale,
// since the design may have written it in the meantime. The framework runs
// only inside such entries (its processes run while the simulator's thread
// waits inside one), so it reads what the design holds when it is called, and
// the design sees its writes before the simulator goes on. A queued word is
// never fetched over: until its push the image holds its newest value.
#include <cstdlib>

#include "IcarusState.h"

using namespace krv_icarus;

namespace {

int chunks_Of(int width) { return (width + 31) / 32; }

// Bytes of chunk c within a part of `groups` bytes: 4, and groups mod 4 for
// the last one when that is not 0.
int chunk_Bytes(int c, int groups) {
  const int last = (groups - 1) / 4;
  return (c == last && groups % 4) ? groups % 4 : 4;
}

// One word's image (aval part, then bval part) from the design's value.
void encode(const s_vpi_vecval* vector, int width, int groups, PLI_BYTE8* word) {
  for (int c = 0; c < chunks_Of(width); ++c) {
    const int n = chunk_Bytes(c, groups);
    for (int k = 0; k < n; ++k) {
      const int shift = 8 * (n - 1 - k);
      word[4 * c + k] = static_cast<PLI_BYTE8>(static_cast<uint32_t>(vector[c].aval) >> shift);
      word[groups + 4 * c + k] = static_cast<PLI_BYTE8>(static_cast<uint32_t>(vector[c].bval) >> shift);
    }
  }
}

// The design's value of one word image; bits above the width are dropped.
void decode(const PLI_BYTE8* word, int width, int groups, s_vpi_vecval* vector) {
  for (int c = 0; c < chunks_Of(width); ++c) {
    const int n = chunk_Bytes(c, groups);
    uint32_t aval = 0, bval = 0;
    for (int k = 0; k < n; ++k) {
      const int shift = 8 * (n - 1 - k);
      aval |= uint32_t{static_cast<uint8_t>(word[4 * c + k])} << shift;
      bval |= uint32_t{static_cast<uint8_t>(word[groups + 4 * c + k])} << shift;
    }
    if (c == chunks_Of(width) - 1 && width % 32) {
      const uint32_t mask = (1u << (width % 32)) - 1;
      aval &= mask;
      bval &= mask;
    }
    vector[c].aval = static_cast<PLI_INT32>(aval);
    vector[c].bval = static_cast<PLI_INT32>(bval);
  }
}

size_t word_Bytes(const IcarusMemory& m) { return 2 * static_cast<size_t>(m.groups); }

// The design's word at image position k; null (and an error) when Icarus has
// none. Icarus keeps a table of its words' handles, made at the first lookup,
// so a lookup costs no more than a cache of our own would.
vpiHandle word_Handle(const IcarusMemory& m, size_t k) {
  ++icarus_State().counts.word_handles;
  vpiHandle word = vpi_handle_by_index(m.object, m.low + static_cast<PLI_INT32>(k));
  if (!word) tf_error("krv_Mem_Word: word %d of %s cannot be reached", static_cast<int>(k), m.name.c_str());
  return word;
}

void fetch(IcarusMemory& m, size_t k) {
  const uint32_t stamp = m.stamps[k];
  if (stamp == m.entry || stamp == IcarusMemory::stored_stamp) return;
  vpiHandle word = word_Handle(m, k);
  if (!word) return;
  s_vpi_value value{};
  value.format = vpiVectorVal;
  vpi_get_value(word, &value);
  if (value.format != vpiVectorVal || !value.value.vector) return;
  encode(value.value.vector, m.width, m.groups, m.image.get() + k * word_Bytes(m));
  m.stamps[k] = m.entry;
}

void store(IcarusMemory& m, size_t k) {
  if (m.stamps[k] == IcarusMemory::stored_stamp) return;
  m.stamps[k] = IcarusMemory::stored_stamp;
  m.stored.push_back(static_cast<uint32_t>(k));
}

// A put may run callbacks that enter the framework again, whose own push goes
// on from the same place in the queue.
void push(IcarusMemory& m) {
  if (m.stored.empty()) return;
  std::vector<s_vpi_vecval> vector(chunks_Of(m.width));
  while (m.next_push < m.stored.size()) {
    const uint32_t k = m.stored[m.next_push++];
    if (m.stamps[k] != IcarusMemory::stored_stamp) continue;
    m.stamps[k] = m.entry;  // the design is about to hold the image's value
    vpiHandle word = word_Handle(m, k);
    if (!word) continue;
    decode(m.image.get() + k * word_Bytes(m), m.width, m.groups, vector.data());
    s_vpi_value value{};
    value.format = vpiVectorVal;
    value.value.vector = vector.data();
    vpi_put_value(word, &value, nullptr, vpiNoDelay);
  }
  m.stored.clear();
  m.next_push = 0;
}

// Every word read so far goes stale; on the rare wrap of the entry count the
// stamps start again from 0.
void next_Entry(IcarusMemory& m) {
  if (++m.entry != IcarusMemory::stored_stamp) return;
  for (size_t k = 0; k < m.count; ++k)
    if (m.stamps[k] != IcarusMemory::stored_stamp) m.stamps[k] = 0;
  m.entry = 1;
}

IcarusMemory* memory_At(const PLI_BYTE8* image) {
  for (auto& m : icarus_State().memories)
    if (m->image.get() == image) return m.get();
  return nullptr;
}

PLI_INT32 bound_Of(vpiHandle object, PLI_INT32 relation) {
  vpiHandle expr = vpi_handle(relation, object);
  if (!expr) return 0;
  s_vpi_value value{};
  value.format = vpiIntVal;
  vpi_get_value(expr, &value);
  return value.value.integer;
}

// The image of a memory, made at its first tf_nodeinfo; null, with the
// reason in why, when the object is not a memory whose words can be reached.
IcarusMemory* image_Of(vpiHandle object, PLI_INT32* left, PLI_INT32* right, const char** why) {
  *why = "is not a memory";
  const PLI_INT32 type = vpi_get(vpiType, object);
  if (type != vpiMemory && type != vpiRegArray) return nullptr;
  *left = bound_Of(object, vpiLeftRange);
  *right = bound_Of(object, vpiRightRange);
  const char* name = vpi_get_str(vpiFullName, object);
  IcarusState& state = icarus_State();
  for (auto& m : state.memories)
    if (name && m->name == name) return m.get();
  const PLI_INT32 count = vpi_get(vpiSize, object);
  if (count <= 0) return nullptr;
  auto m = std::make_unique<IcarusMemory>();
  m->name = name ? name : "";
  m->object = object;
  m->low = *left < *right ? *left : *right;
  m->count = static_cast<size_t>(count);
  *why = "has words that cannot be reached";
  // Both ends must be reachable; the words between are looked up at their first use.
  state.counts.word_handles += 2;
  vpiHandle first = vpi_handle_by_index(object, m->low);
  if (!first || !vpi_handle_by_index(object, m->low + count - 1)) return nullptr;
  m->width = vpi_get(vpiSize, first);
  if (m->width <= 0) return nullptr;
  m->groups = (m->width + 7) / 8;
  *why = "is too large to copy";
  m->image.reset(static_cast<PLI_BYTE8*>(std::calloc(m->count, word_Bytes(*m))));
  m->stamps.reset(static_cast<uint32_t*>(std::calloc(m->count, sizeof(uint32_t))));  // all stale
  if (!m->image || !m->stamps) return nullptr;
  state.memories.push_back(std::move(m));
  return state.memories.back().get();
}

p_tfnodeinfo fail(p_tfnodeinfo info) {
  if (info) info->node_type = tf_null_node;
  return nullptr;
}

}  // namespace

namespace krv_icarus {

void memories_Enter() {
  for (auto& m : icarus_State().memories) {
    push(*m);
    next_Entry(*m);
  }
}

void memories_Leave() {
  for (auto& m : icarus_State().memories) push(*m);
}

}  // namespace krv_icarus

extern "C" p_tfnodeinfo tf_nodeinfo(PLI_INT32 n, p_tfnodeinfo info) {
  if (!info) {
    tf_error("tf_nodeinfo: null info");
    return nullptr;
  }
  handle arg = acc_handle_tfarg(n);
  if (!arg) return fail(info);
  vpiHandle object = to_Vpi(arg);
  PLI_INT32 left = 0, right = 0;
  const char* why = "";
  IcarusMemory* m = image_Of(object, &left, &right, &why);
  if (!m) {
    tf_error("tf_nodeinfo: argument %d (%s) %s", static_cast<int>(n), name_Of(object), why);
    return fail(info);
  }
  *info = s_tfnodeinfo{};
  info->node_type = tf_memory_node;
  info->node_value.memoryval_p = m->image.get();
  info->node_symbol = icarus_State().keep_text(m->name.c_str());
  info->node_ngroups = m->groups;
  info->node_vec_size = m->width;
  info->node_ms_index = m->width - 1;
  info->node_ls_index = 0;
  info->node_mem_size = static_cast<PLI_INT32>(m->count);
  info->node_lhs_element = left;
  info->node_rhs_element = right;
  info->node_handle = reinterpret_cast<PLI_INT32*>(object);
  return info;
}

extern "C" void krv_Mem_Word(PLI_BYTE8* image, PLI_INT32 word, PLI_INT32 access) {
  IcarusMemory* m = memory_At(image);
  if (!m) {
    tf_error("krv_Mem_Word: not the image of a memory");
    return;
  }
  if (word < 0 || static_cast<size_t>(word) >= m->count) {
    tf_error("krv_Mem_Word: word %d is outside %s", static_cast<int>(word), m->name.c_str());
    return;
  }
  switch (access) {
    case krv_mem_fetch:
      fetch(*m, static_cast<size_t>(word));
      return;
    case krv_mem_store:
      store(*m, static_cast<size_t>(word));
      return;
    default:
      tf_error("krv_Mem_Word: unknown access %d", static_cast<int>(access));
  }
}
