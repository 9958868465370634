// Memory images of task arguments (tf_nodeinfo).
//
// Icarus gives no pointer into its own storage over VPI, so tf_nodeinfo hands
// out a copy of the memory in the PLI image layout, which the framework reads
// and writes in place. The copy is kept in step with the design around every
// entry into the framework (IcarusFrameworkCall in deliver and in the
// value-change routine):
//   - leaving: every word whose image bytes differ from the shadow (the words
//     as last exchanged with the design) goes to the design with vpi_put_value
//     (vpiNoDelay) on its vpi_handle_by_index word, and the shadow takes it;
//   - entering: the same push first (a nested entry may interrupt a push, or
//     come from a put), then every word is read back from the design into the
//     image and the shadow.
// The framework runs only inside such entries (its processes run while the
// simulator's thread waits inside one), so it reads what the design holds when
// it is called, and the design sees its writes before the simulator goes on.
// The cost is one read per memory word at each entry, and nothing at all when
// no memory is bound.
#include <cstring>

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

void pull(IcarusMemory& m) {
  for (size_t k = 0; k < m.words.size(); ++k) {
    s_vpi_value value{};
    value.format = vpiVectorVal;
    vpi_get_value(m.words[k], &value);
    if (value.format != vpiVectorVal || !value.value.vector) continue;
    PLI_BYTE8* word = m.image.data() + k * word_Bytes(m);
    encode(value.value.vector, m.width, m.groups, word);
    std::memcpy(m.shadow.data() + k * word_Bytes(m), word, word_Bytes(m));
  }
}

void push(IcarusMemory& m) {
  std::vector<s_vpi_vecval> vector(chunks_Of(m.width));
  for (size_t k = 0; k < m.words.size(); ++k) {
    PLI_BYTE8* word = m.image.data() + k * word_Bytes(m);
    PLI_BYTE8* known = m.shadow.data() + k * word_Bytes(m);
    if (std::memcmp(word, known, word_Bytes(m)) == 0) continue;
    // The shadow first: the put may run callbacks that enter the framework again.
    std::memcpy(known, word, word_Bytes(m));
    decode(word, m.width, m.groups, vector.data());
    s_vpi_value value{};
    value.format = vpiVectorVal;
    value.value.vector = vector.data();
    vpi_put_value(m.words[k], &value, nullptr, vpiNoDelay);
  }
}

PLI_INT32 bound_Of(vpiHandle object, PLI_INT32 relation) {
  vpiHandle expr = vpi_handle(relation, object);
  if (!expr) return 0;
  s_vpi_value value{};
  value.format = vpiIntVal;
  vpi_get_value(expr, &value);
  return value.value.integer;
}

// The image of a memory, made at its first tf_nodeinfo; null when the object
// is not a memory whose words can be reached.
IcarusMemory* image_Of(vpiHandle object, PLI_INT32* left, PLI_INT32* right) {
  const PLI_INT32 type = vpi_get(vpiType, object);
  if (type != vpiMemory && type != vpiRegArray) return nullptr;
  *left = bound_Of(object, vpiLeftRange);
  *right = bound_Of(object, vpiRightRange);
  const char* name = vpi_get_str(vpiFullName, object);
  IcarusState& state = icarus_State();
  for (auto& m : state.memories)
    if (name && m->name == name) return m.get();
  const PLI_INT32 count = vpi_get(vpiSize, object);
  const PLI_INT32 low = *left < *right ? *left : *right;
  auto m = std::make_unique<IcarusMemory>();
  m->name = name ? name : "";
  for (PLI_INT32 k = 0; k < count; ++k) {
    vpiHandle word = vpi_handle_by_index(object, low + k);
    if (!word) return nullptr;
    m->words.push_back(word);
  }
  if (m->words.empty()) return nullptr;
  m->width = vpi_get(vpiSize, m->words[0]);
  if (m->width <= 0) return nullptr;
  m->groups = (m->width + 7) / 8;
  m->image.assign(m->words.size() * word_Bytes(*m), 0);
  m->shadow = m->image;
  pull(*m);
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
    pull(*m);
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
  IcarusMemory* m = image_Of(object, &left, &right);
  if (!m) {
    tf_error("tf_nodeinfo: argument %d (%s) is not a memory", static_cast<int>(n), name_Of(object));
    return fail(info);
  }
  *info = s_tfnodeinfo{};
  info->node_type = tf_memory_node;
  info->node_value.memoryval_p = m->image.data();
  info->node_symbol = icarus_State().keep_text(m->name.c_str());
  info->node_ngroups = m->groups;
  info->node_vec_size = m->width;
  info->node_ms_index = m->width - 1;
  info->node_ls_index = 0;
  info->node_mem_size = static_cast<PLI_INT32>(m->words.size());
  info->node_lhs_element = left;
  info->node_rhs_element = right;
  info->node_handle = reinterpret_cast<PLI_INT32*>(object);
  return info;
}
