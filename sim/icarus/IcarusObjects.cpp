// Object handles: lookup by name, type, size, range, names, design listing, parameters.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "IcarusState.h"

using namespace krv_icarus;

namespace {

PLI_INT32 acc_Type(vpiHandle object) {
  switch (vpi_get(vpiType, object)) {
    case vpiNet:
      return accNet;
    case vpiReg:
      return accReg;
    case vpiNamedEvent:
      return accNamedEvent;
    case vpiIntegerVar:
      return accIntegerVar;
    case vpiRealVar:
      return accRealVar;
    case vpiTimeVar:
      return accTimeVar;
    case vpiModule:
      return accModule;
    case vpiParameter:
      return accParameter;
    default:
      return accUnknown;
  }
}

// Objects whose declaration can carry a [msb:lsb]; asking others for one is not safe.
bool may_Have_Range(PLI_INT32 vpi_type) {
  switch (vpi_type) {
    case vpiNet:
    case vpiReg:
    case vpiIntegerVar:
    case vpiTimeVar:
    case vpiMemory:
    case vpiMemoryWord:
    case vpiPartSelect:
    case vpiNetArray:
    case vpiRegArray:
      return true;
    default:
      return false;
  }
}

bool bound_Value(vpiHandle object, PLI_INT32 relation, PLI_INT32* bound) {
  vpiHandle expr = vpi_handle(relation, object);
  if (!expr) return false;
  s_vpi_value value{};
  value.format = vpiIntVal;
  vpi_get_value(expr, &value);
  *bound = value.value.integer;
  return true;
}

// One step of a listing walk: the item after previous (the first when previous is null).
vpiHandle walk_Step(IcarusWalk& walk, vpiHandle scope, const std::vector<PLI_INT32>& types, vpiHandle previous,
                    const std::function<void(std::vector<vpiHandle>&)>& list) {
  const bool same = walk.valid && walk.scope == scope && walk.types == types;
  if (!previous || !same) {
    walk.valid = true;
    walk.scope = scope;
    walk.types = types;
    walk.items.clear();
    list(walk.items);
    walk.last = 0;
  }
  if (!previous) return walk.items.empty() ? nullptr : walk.items[0];
  size_t at = walk.last;
  if (at >= walk.items.size() || walk.items[at] != previous) {
    auto it = std::find(walk.items.begin(), walk.items.end(), previous);
    if (it == walk.items.end()) return nullptr;
    at = static_cast<size_t>(it - walk.items.begin());
  }
  walk.last = at + 1;
  return walk.last < walk.items.size() ? walk.items[walk.last] : nullptr;
}

void append_Iteration(std::vector<vpiHandle>& items, PLI_INT32 relation, vpiHandle scope,
                      const std::vector<PLI_INT32>& types) {
  vpiHandle it = vpi_iterate(relation, scope);
  if (!it) return;
  while (vpiHandle item = vpi_scan(it)) {
    ++icarus_State().counts.scope_items;
    if (types.empty() || std::find(types.begin(), types.end(), acc_Type(item)) != types.end())
      items.push_back(item);
  }
}

vpiHandle parameter_Or_Error(handle object, const char* routine) {
  vpiHandle param = object_Or_Error(object, routine);
  if (param && vpi_get(vpiType, param) != vpiParameter) {
    tf_error("%s: %s is not a parameter", routine, name_Of(param));
    return nullptr;
  }
  return param;
}

PLI_INT32 parameter_Type(vpiHandle param) {
  switch (vpi_get(vpiConstType, param)) {
    case vpiStringConst:
      return accStringParam;
    case vpiRealConst:
      return accRealParam;
    default:
      return accIntegerParam;
  }
}

// The components of a hierarchical name, split as Icarus splits them: up to
// the next dot, or, for an escaped component (a leading backslash), up to the
// next space, which must end the name or stand before a dot; up to the end
// when there is no space. False for a malformed name (an empty component).
bool split_Name(const char* name, std::vector<std::string>& parts) {
  const char* at = name;
  for (;;) {
    const char* end;
    const char* next;
    if (*at == '\\') {
      ++at;
      end = std::strchr(at, ' ');
      if (!end) end = at + std::strlen(at);
      next = *end ? end + 1 : end;
      if (*next && *next != '.') return false;
    } else {
      end = std::strchr(at, '.');
      if (!end) end = at + std::strlen(at);
      next = end;
    }
    if (end == at) return false;
    parts.emplace_back(at, end);
    if (!*next) return true;
    at = next + 1;  // past the dot
  }
}

// The scope named part inside scope (null: the design's top modules).
vpiHandle child_Scope(vpiHandle scope, const std::string& part) {
  vpiHandle it = vpi_iterate(scope ? vpiInternalScope : vpiModule, scope);
  if (!it) return nullptr;
  while (vpiHandle child = vpi_scan(it)) {
    ++icarus_State().counts.scope_items;
    const char* name = vpi_get_str(vpiName, child);
    if (name && part == name) {
      vpi_free_object(it);
      return child;
    }
  }
  return nullptr;
}

bool is_Array(vpiHandle object) {
  const PLI_INT32 type = vpi_get(vpiType, object);
  return type == vpiMemory || type == vpiNetArray || type == vpiRegArray;
}

// For a name of the form base[index] with a decimal index: base and index.
bool word_Name(const std::string& name, std::string& base, PLI_INT32& index) {
  const size_t open = name.rfind('[');
  if (open == std::string::npos || open == 0 || name.back() != ']') return false;
  const std::string digits = name.substr(open + 1, name.size() - open - 2);
  if (digits.empty() || digits.size() > 11) return false;
  char* end = nullptr;
  const long long value = std::strtoll(digits.c_str(), &end, 10);
  if (*end || value < INT32_MIN || value > INT32_MAX) return false;
  base = name.substr(0, open);
  index = static_cast<PLI_INT32>(value);
  return true;
}

// The word of array whose name is name, taken by its index: Icarus names a
// word base[index] with its flat index, so a name that differs in form (a
// sign, a leading zero) finds no word, as it never did.
vpiHandle word_By_Name(vpiHandle array, PLI_INT32 index, const std::string& name) {
  ++icarus_State().counts.word_handles;
  vpiHandle word = vpi_handle_by_index(array, index);
  if (!word) return nullptr;
  const char* word_name = vpi_get_str(vpiName, word);
  return word_name && name == word_name ? word : nullptr;
}

// The object named part in scope, compared by name item by item. Icarus's own
// lookup also looks through the words of each array it passes, which makes it
// build a handle for every word of the array; here a word is reached only
// through its own array, by index. A port is found as its net.
vpiHandle item_Of(vpiHandle scope, const std::string& part) {
  std::string base;
  PLI_INT32 index = 0;
  const bool word = word_Name(part, base, index);
  vpiHandle it = vpi_iterate(vpiScope, scope);
  if (!it) return nullptr;
  while (vpiHandle item = vpi_scan(it)) {
    ++icarus_State().counts.scope_items;
    const char* name = vpi_get_str(vpiName, item);
    if (!name) continue;
    vpiHandle found = nullptr;
    if (part == name) {
      if (vpi_get(vpiType, item) != vpiPort) found = item;
    } else if (word && base == name && is_Array(item)) {
      found = word_By_Name(item, index, part);
    }
    if (found) {
      vpi_free_object(it);
      return found;
    }
  }
  return nullptr;
}

// The object a whole name from the root names: its scopes one by one, then
// its last part among the items of the innermost scope. As with Icarus's
// lookup, a last part that repeats the innermost scope's own name and names
// none of its items gives that scope.
vpiHandle find_By_Parts(const std::vector<std::string>& parts) {
  ++icarus_State().counts.name_lookups;
  if (parts.empty()) return nullptr;
  vpiHandle scope = child_Scope(nullptr, parts[0]);
  for (size_t k = 1; scope && k + 1 < parts.size(); ++k) scope = child_Scope(scope, parts[k]);
  if (!scope || parts.size() == 1) return scope;
  if (vpiHandle found = item_Of(scope, parts.back())) return found;
  const char* own = vpi_get_str(vpiName, scope);
  return own && parts.back() == own ? scope : nullptr;
}

// The names of scope and of the scopes around it, outermost first.
std::vector<std::string> scope_Parts(vpiHandle scope) {
  std::vector<std::string> parts;
  for (vpiHandle s = scope; s; s = vpi_handle(vpiScope, s)) {
    const char* part = vpi_get_str(vpiName, s);
    if (!part) break;
    parts.emplace_back(part);
  }
  std::reverse(parts.begin(), parts.end());
  return parts;
}

}  // namespace

extern "C" {

handle acc_handle_object(const char* name) {
  if (!name) {
    tf_error("acc_handle_object: null name");
    return nullptr;
  }
  if (!*name) return nullptr;
  std::vector<std::string> parts;
  if (!split_Name(name, parts)) return nullptr;
  vpiHandle found = find_By_Parts(parts);
  IcarusInstance* instance = icarus_State().current_or_recent();
  if (!found && instance && instance->scope) {
    std::vector<std::string> whole = scope_Parts(instance->scope);
    whole.insert(whole.end(), parts.begin(), parts.end());
    found = find_By_Parts(whole);
  }
  return to_Acc(found);
}

PLI_INT32 acc_fetch_type(handle object) {
  vpiHandle h = object_Or_Error(object, "acc_fetch_type");
  return h ? acc_Type(h) : 0;
}

PLI_INT32 acc_fetch_size(handle object) {
  vpiHandle h = object_Or_Error(object, "acc_fetch_size");
  if (!h) return 0;
  const PLI_INT32 size = vpi_get(vpiSize, h);
  if (size < 0) {
    tf_error("acc_fetch_size: %s has no size", name_Of(h));
    return 0;
  }
  return size;
}

PLI_INT32 acc_fetch_range(handle object, PLI_INT32* msb, PLI_INT32* lsb) {
  if (!msb || !lsb) {
    tf_error("acc_fetch_range: null result pointer");
    return 0;
  }
  *msb = *lsb = 0;
  vpiHandle h = object_Or_Error(object, "acc_fetch_range");
  if (!h) return 0;
  if (!may_Have_Range(vpi_get(vpiType, h))) return 1;
  PLI_INT32 left = 0, right = 0;
  if (bound_Value(h, vpiLeftRange, &left) && bound_Value(h, vpiRightRange, &right)) {
    *msb = left;
    *lsb = right;
  } else {
    const PLI_INT32 size = vpi_get(vpiSize, h);
    *msb = size > 1 ? size - 1 : 0;
  }
  return 1;
}

char* acc_fetch_fullname(handle object) {
  vpiHandle h = object_Or_Error(object, "acc_fetch_fullname");
  if (!h) return nullptr;
  char* name = icarus_State().keep_text(vpi_get_str(vpiFullName, h));
  if (!name) tf_error("acc_fetch_fullname: object has no name");
  return name;
}

char* acc_fetch_defname(handle object) {
  vpiHandle h = object_Or_Error(object, "acc_fetch_defname");
  if (!h) return nullptr;
  char* name = icarus_State().keep_text(vpi_get_str(vpiDefName, h));
  if (!name) tf_error("acc_fetch_defname: %s has no definition name", name_Of(h));
  return name;
}

PLI_INT32 acc_fetch_location(p_location location, handle object) {
  vpiHandle h = object_Or_Error(object, "acc_fetch_location");
  if (!location) tf_error("acc_fetch_location: null location record");
  if (!h || !location) return 0;
  location->line_no = vpi_get(vpiLineNo, h);
  location->filename = icarus_State().keep_text(vpi_get_str(vpiFile, h));
  if (location->line_no < 0) location->line_no = 0;
  if (!location->filename) location->filename = icarus_State().keep_text("");
  return 1;
}

handle acc_handle_parent(handle object) {
  vpiHandle h = object_Or_Error(object, "acc_handle_parent");
  if (!h) return nullptr;
  vpiHandle parent = vpi_handle(vpiScope, h);
  if (!parent && vpi_get(vpiType, h) != vpiModule) parent = vpi_handle(vpiModule, h);
  return to_Acc(parent);
}

handle acc_next(PLI_INT32* types, handle scope, handle previous) {
  vpiHandle h = object_Or_Error(scope, "acc_next");
  if (!types) tf_error("acc_next: null type list");
  if (!h || !types) return nullptr;
  std::vector<PLI_INT32> wanted;
  for (PLI_INT32* t = types; *t; ++t) wanted.push_back(*t);
  if (wanted.empty()) return nullptr;
  return to_Acc(
      walk_Step(icarus_State().object_walk, h, wanted, to_Vpi(previous), [&](std::vector<vpiHandle>& items) {
        append_Iteration(items, vpiNet, h, wanted);
        append_Iteration(items, vpiReg, h, wanted);
      }));
}

handle acc_next_child(handle module, handle previous) {
  vpiHandle h = to_Vpi(module);
  if (h && vpi_get(vpiType, h) != vpiModule) {
    tf_error("acc_next_child: %s is not a module", name_Of(h));
    return nullptr;
  }
  return to_Acc(walk_Step(icarus_State().child_walk, h, {}, to_Vpi(previous),
                          [&](std::vector<vpiHandle>& items) { append_Iteration(items, vpiModule, h, {}); }));
}

double acc_fetch_paramval(handle parameter) {
  vpiHandle h = parameter_Or_Error(parameter, "acc_fetch_paramval");
  if (!h) return 0;
  s_vpi_value value{};
  if (parameter_Type(h) == accStringParam) {
    value.format = vpiStringVal;
    vpi_get_value(h, &value);
    return krv_Text_In_Double(icarus_State().keep_text(value.value.str ? value.value.str : ""));
  }
  value.format = vpiRealVal;
  vpi_get_value(h, &value);
  return value.format == vpiRealVal ? value.value.real : 0;
}

PLI_INT32 acc_fetch_paramtype(handle parameter) {
  vpiHandle h = parameter_Or_Error(parameter, "acc_fetch_paramtype");
  return h ? parameter_Type(h) : 0;
}

}  // extern "C"
