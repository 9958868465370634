// The acc_ routines of the double.
#include <algorithm>
#include <cstring>

#include "SimDouble.h"

using krv_double::Call;
using krv_double::Kind;
using krv_double::SimDesign;
using krv_double::SimDouble;
using krv_double::SimObject;
using krv_double::SimValue;
using krv_double::TaskCall;
using krv_double::VcEntry;

namespace {
// Every routine goes through the one instance that SimDouble::get gives, so all routines share its
// recorded calls, complaints and design.
SimDouble& sim() { return SimDouble::get(); }

// Records the call and gives the handle's object; null (complained) when bad.
SimObject* entry(const char* routine, handle h, const std::string& detail = "") {
  // The lookup comes before the recording so that the call record names the object the handle
  // reaches; object() then supplies the complaint for a bad handle after the call is already on
  // record.
  SimObject* o = sim().design().lookup(h);
  sim().record(routine, o, detail);
  return sim().object(h, routine);
}

// Needs a non-null o. It returns null so that callers can pass its result straight back as their
// failure value.
SimObject* wrongKind(const char* routine, SimObject* o) {
  sim().complain(std::string(routine) + ": " + o->fullName + " is the wrong kind of object");
  return nullptr;
}

// A null object passes through unchanged, because entry has already complained about it. A
// non-null object without a value is refused.
SimObject* valued(const char* routine, SimObject* o) { return !o || o->hasValue() ? o : wrongKind(routine, o); }

SimObject* parameter(const char* routine, handle h) {
  SimObject* o = entry(routine, h);
  return !o || o->kind == Kind::Param ? o : wrongKind(routine, o);
}

// Takes an object that is already recorded, so it can be chained after entry, as in module(r,
// entry(r, h)).
SimObject* module(const char* routine, SimObject* o) {
  return !o || o->kind == Kind::Module ? o : wrongKind(routine, o);
}

// Gives only the text for the call record. Any model besides these three reads "unknown model".
const char* modelName(int model) {
  switch (model) {
    case accNoDelay:
      return "accNoDelay";
    case accForceFlag:
      return "accForceFlag";
    case accReleaseFlag:
      return "accReleaseFlag";
    default:
      return "unknown model";
  }
}

// Only objects with a value, or events, accept value-change callbacks.
bool watchable(SimObject* o) { return o->hasValue() || o->kind == Kind::Event; }

// types ends at a 0 entry. A parameter matches either by its acc type or by its paramType, so a
// list may name either one.
bool typeListed(const PLI_INT32* types, const SimObject* o) {
  for (; *types; ++types)
    if (*types == o->accType() || (o->kind == Kind::Param && *types == o->paramType)) return true;
  return false;
}

// The member after previous (the first for null) that passes keep; null ends.
template <typename Keep>
handle nextMember(const char* routine, const std::vector<SimObject*>& members, handle previous, Keep keep) {
  // Each call searches from the start again, so walking a scope of n members costs about n²/2
  // comparisons.
  auto it = members.begin();
  if (previous) {
    it = std::find(members.begin(), members.end(), sim().design().lookup(previous));
    if (it == members.end()) {
      // A previous object that is not in the list also returns null, like the end of the list.
      // Only the complaint tells the two apart.
      sim().complain(std::string(routine) + ": previous object is not in the scope");
      return nullptr;
    }
    // Steps past previous itself, so the search begins at the member after it.
    ++it;
  }
  it = std::find_if(it, members.end(), keep);
  return it == members.end() ? nullptr : SimDesign::toHandle(*it);
}
}  // namespace

extern "C" {

PLI_INT32 acc_fetch_argc(void) {
  sim().record("acc_fetch_argc", nullptr);
  return sim().argc();
}

char** acc_fetch_argv(void) {
  sim().record("acc_fetch_argv", nullptr);
  return sim().argv();
}

// n counts from 1. The routine works only while a task call is being delivered.
handle acc_handle_tfarg(PLI_INT32 n) {
  sim().record("acc_handle_tfarg", nullptr, std::to_string(n));
  TaskCall* t = sim().current();
  if (!t) {
    sim().complain("acc_handle_tfarg: no task call is being delivered");
    return nullptr;
  }
  if (n < 1 || n > static_cast<PLI_INT32>(t->args.size())) {
    sim().complain("acc_handle_tfarg: no argument " + std::to_string(n));
    return nullptr;
  }
  if (!t->args[n - 1])
    sim().complain("acc_handle_tfarg: argument " + t->argNames[n - 1] + " is not in the design");
  return SimDesign::toHandle(t->args[n - 1]);
}

// The full name is tried first, then the name under the current task call's scope: "q" in scope
// "top.u1" tries "top.u1.q". An empty name looks up nothing and raises no complaint.
handle acc_handle_object(const char* name) {
  SimObject* o = nullptr;
  if (name && *name) {
    o = sim().design().find(name);
    TaskCall* t = sim().current();
    if (!o && t && !t->scope.empty()) o = sim().design().find(t->scope + "." + name);
  }
  // The record is built by hand so that its text carries the name that was asked for, even when no
  // object was found.
  Call c;
  c.routine = "acc_handle_object";
  c.object = o ? o->fullName : "";
  c.text = std::string("acc_handle_object ") + (name ? name : "(null)");
  sim().record(std::move(c));
  if (!name) sim().complain("acc_handle_object: null name");
  return SimDesign::toHandle(o);
}

PLI_INT32 acc_fetch_type(handle object) {
  SimObject* o = entry("acc_fetch_type", object);
  return o ? o->accType() : 0;
}

PLI_INT32 acc_fetch_size(handle object) {
  SimObject* o = entry("acc_fetch_size", object);
  return o ? o->size() : 0;
}

// Accepts valued objects and memories. It returns 0 on success and 1 on failure, the opposite of
// acc_fetch_location.
PLI_INT32 acc_fetch_range(handle object, PLI_INT32* msb, PLI_INT32* lsb) {
  SimObject* o = entry("acc_fetch_range", object);
  if (o && !o->hasValue() && o->kind != Kind::Memory) o = wrongKind("acc_fetch_range", o);
  if (!o) return 1;
  if (!msb || !lsb) {
    sim().complain("acc_fetch_range: null msb or lsb pointer");
    return 1;
  }
  *msb = o->msb;
  *lsb = o->lsb;
  return 0;
}

char* acc_fetch_fullname(handle object) {
  SimObject* o = entry("acc_fetch_fullname", object);
  // The pointer leads into the object's own name string. It stays valid only while that string is
  // not changed.
  return o ? o->fullName.data() : nullptr;
}

char* acc_fetch_defname(handle object) {
  SimObject* o = module("acc_fetch_defname", entry("acc_fetch_defname", object));
  return o ? o->defName.data() : nullptr;
}

// Returns 1 on success and 0 on failure. filename points into the object's file string.
PLI_INT32 acc_fetch_location(p_location location, handle object) {
  SimObject* o = entry("acc_fetch_location", object);
  if (!o) return 0;
  if (!location) {
    sim().complain("acc_fetch_location: null location");
    return 0;
  }
  location->line_no = o->line;
  location->filename = o->file.c_str();
  return 1;
}

handle acc_handle_parent(handle object) {
  SimObject* o = entry("acc_handle_parent", object);
  return o ? SimDesign::toHandle(o->parent) : nullptr;
}

// scope must be a module. A null previous starts the walk at the first member.
handle acc_next(PLI_INT32* types, handle scope, handle previous) {
  SimObject* s = module("acc_next", entry("acc_next", scope));
  if (!s) return nullptr;
  if (!types) {
    sim().complain("acc_next: null type list");
    return nullptr;
  }
  return nextMember("acc_next", s->members, previous, [types](SimObject* o) { return typeListed(types, o); });
}

// A null parent walks the top-level modules. The call is recorded here only in that case, because
// entry records it otherwise.
handle acc_next_child(handle parent, handle previous) {
  const std::vector<SimObject*>* members = &sim().design().tops();
  if (parent) {
    SimObject* m = module("acc_next_child", entry("acc_next_child", parent));
    if (!m) return nullptr;
    members = &m->members;
  } else {
    sim().record("acc_next_child", nullptr);
  }
  return nextMember("acc_next_child", *members, previous, [](SimObject* o) { return o->kind == Kind::Module; });
}

double acc_fetch_paramval(handle object) {
  SimObject* p = parameter("acc_fetch_paramval", object);
  if (!p) return 0;
  // String parameters go through krv_Text_In_Double. All other types give the stored number.
  return p->paramType == accStringParam ? krv_Text_In_Double(p->text.c_str()) : p->number;
}

PLI_INT32 acc_fetch_paramtype(handle object) {
  SimObject* p = parameter("acc_fetch_paramtype", object);
  return p ? p->paramType : 0;
}

char* acc_fetch_value(handle object, const char* format, p_acc_value value) {
  SimObject* o = valued("acc_fetch_value", entry("acc_fetch_value", object));
  if (!o) return nullptr;
  // Only format "%%" into an accVectorVal record with a vector is served. Anything else is
  // complained about and gives null.
  if (!format || std::strcmp(format, "%%") != 0 || !value || value->format != accVectorVal ||
      !value->value.vector) {
    sim().complain("acc_fetch_value " + o->fullName +
                   ": only \"%%\" into an accVectorVal record with a vector is served");
    return nullptr;
  }
  const SimValue& v = o->visible();
  // Copies pairCount entries, so the caller's vector must hold at least that many.
  std::copy(v.pairs(), v.pairs() + v.pairCount(), value->value.vector);
  // The text is handed to keepText so that the returned pointer outlives the local view v.
  return sim().keepText(v.text());
}

PLI_INT32 acc_set_value(handle object, p_setval_value value, p_setval_delay delay) {
  SimObject* o = sim().design().lookup(object);
  bool vectorOk = value && value->format == accVectorVal && value->value.vector;
  // A one-bit value stands in when the handle reaches no valued object, so the call can still be
  // recorded.
  SimValue v(o && o->hasValue() ? o->value.width() : 1);
  if (vectorOk) v.setVec(value->value.vector);
  Call c;
  c.routine = "acc_set_value";
  c.object = o ? o->fullName : "";
  c.model = delay ? delay->model : -1;
  c.text = "acc_set_value " + (o ? o->fullName : std::string(object ? "(unknown)" : "(null)"));
  if (vectorOk) {
    c.value.assign(v.pairs(), v.pairs() + v.pairCount());
    c.text += " " + std::to_string(v.width()) + "'b" + v.text();
  }
  c.text += std::string(" ") + (delay ? modelName(delay->model) : "(no delay)");
  sim().record(std::move(c));

  // The call is recorded before this check, so even refused calls appear in the record. object()
  // complains about a bad handle here.
  o = valued("acc_set_value", sim().object(object, "acc_set_value"));
  if (!o) return 1;
  if (!vectorOk || !delay) {
    sim().complain("acc_set_value " + o->fullName +
                   ": needs an accVectorVal record with a vector and a delay record");
    return 1;
  }
  // Returns 0 when the value is applied and 1 otherwise. A release uses the object alone and
  // ignores v.
  switch (delay->model) {
    case accNoDelay:
      sim().assign(*o, v);
      return 0;
    case accForceFlag:
      sim().force(*o, v);
      return 0;
    case accReleaseFlag:
      sim().release(*o);
      return 0;
    default:
      sim().complain("acc_set_value " + o->fullName + ": unknown delay model " + std::to_string(delay->model));
      return 1;
  }
}

void acc_vcl_add(handle object, p_vc_fn routine, void* user_data, PLI_INT32 vcl_flag) {
  SimObject* o = entry("acc_vcl_add", object);
  if (!o) return;
  if (!watchable(o)) {
    wrongKind("acc_vcl_add", o);
    return;
  }
  // Only the vcl_verilog_logic flag is served, and a routine is required.
  if (!routine || vcl_flag != vcl_verilog_logic) {
    sim().complain("acc_vcl_add " + o->fullName + ": needs a routine and vcl_verilog_logic");
    return;
  }
  VcEntry e{routine, user_data};
  // A pair that is already watching, with the same routine and user data, is not added a second
  // time.
  if (!o->watching(e)) o->watchers.push_back(e);
}

void acc_vcl_delete(handle object, p_vc_fn routine, void* user_data, PLI_INT32 vcl_flag) {
  SimObject* o = entry("acc_vcl_delete", object);
  if (!o) return;
  if (vcl_flag != vcl_verilog_logic) {
    sim().complain("acc_vcl_delete " + o->fullName + ": needs vcl_verilog_logic");
    return;
  }
  VcEntry e{routine, user_data};
  // Removes every matching pair. A pair that is not present changes nothing and raises no
  // complaint.
  o->watchers.erase(std::remove(o->watchers.begin(), o->watchers.end(), e), o->watchers.end());
}

}  // extern "C"
