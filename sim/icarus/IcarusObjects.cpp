// Object handles: lookup by name, type, size, range, names, design listing, parameters.
#include <algorithm>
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

// Icarus's lookup is only given whole names from the root: relative to a
// scope it crashes when the first component of the name is not there.
vpiHandle find_By_Full_Name(const std::string& name) {
  ++icarus_State().counts.name_lookups;
  return vpi_handle_by_name(const_cast<PLI_BYTE8*>(name.c_str()), nullptr);
}

// The full name of scope as the lookup parses it back: vpiFullName drops the
// escape of a component that holds a dot, so the path is built from the names.
std::string scope_Path(vpiHandle scope) {
  std::string path;
  for (vpiHandle s = scope; s; s = vpi_handle(vpiScope, s)) {
    const char* part = vpi_get_str(vpiName, s);
    if (!part) break;
    std::string piece = std::strchr(part, '.') ? "\\" + std::string(part) + " " : part;
    path = path.empty() ? piece : piece + "." + path;
  }
  return path;
}

}  // namespace

extern "C" {

handle acc_handle_object(const char* name) {
  if (!name) {
    tf_error("acc_handle_object: null name");
    return nullptr;
  }
  if (!*name) return nullptr;
  vpiHandle found = find_By_Full_Name(name);
  IcarusInstance* instance = icarus_State().current_or_recent();
  if (!found && instance && instance->scope) found = find_By_Full_Name(scope_Path(instance->scope) + "." + name);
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
