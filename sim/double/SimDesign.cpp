/*
 * Owns every design object and indexes it three ways: by full name, in a parent/member tree with
 * top-level roots, and as a set of live addresses for checking handles. add validates a name,
 * creates any missing enclosing modules through the recursive module(), and hands the new object
 * to insert, which registers it in all indexes at once.
 */
#include "SimDesign.h"

namespace krv_double {

namespace {
// "top.u1.a" gives "top.u1"; a name without a dot gives "".
std::string prefixOf(const std::string& name) {
  size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(0, dot);
}
// "top.u1.a" gives "a"; a name without a dot is returned whole.
std::string lastOf(const std::string& name) {
  size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(dot + 1);
}
}  // namespace

SimObject* SimDesign::find(const std::string& fullName) const {
  auto it = byName_.find(fullName);
  return it == byName_.end() ? nullptr : it->second;
}

// The handle is only compared against live_, never dereferenced, so a foreign pointer just yields
// null.
SimObject* SimDesign::lookup(handle h) const {
  auto* o = reinterpret_cast<SimObject*>(h);
  return live_.count(o) ? o : nullptr;
}

// unique_ptr ownership keeps each object's address fixed while objects_ grows, so the raw pointers
// kept in the indexes stay valid.
SimObject* SimDesign::insert(std::unique_ptr<SimObject> o, SimObject* parent) {
  SimObject* raw = o.get();
  raw->parent = parent;
  (parent ? parent->members : tops_).push_back(raw);
  byName_[raw->fullName] = raw;
  live_.insert(raw);
  objects_.push_back(std::move(o));
  return raw;
}

// The module of that name, created (definition = last name component) when absent.
SimObject* SimDesign::module(const std::string& fullName) {
  // A name already held by a non-module makes this null, and that null propagates up through every
  // recursive caller.
  if (SimObject* found = find(fullName)) return found->kind == Kind::Module ? found : nullptr;
  std::string prefix = prefixOf(fullName);
  SimObject* parent = nullptr;
  // Parents are created first. For "top.u1.u2", this creates top, then top.u1, then top.u1.u2 with
  // definition name "u2".
  if (!prefix.empty() && !(parent = module(prefix))) return nullptr;
  auto m = std::make_unique<SimObject>(Kind::Module, fullName, 1);
  m->defName = lastOf(fullName);
  return insert(std::move(m), parent);
}

SimObject* SimDesign::add(Kind kind, const std::string& fullName, int width, std::string& why) {
  // Only empty names and names with a leading or trailing dot are rejected here.
  if (fullName.empty() || fullName.front() == '.' || fullName.back() == '.') {
    why = "bad name '" + fullName + "'";
    return nullptr;
  }
  if (kind == Kind::Module) {
    SimObject* m = module(fullName);
    if (!m) why = "'" + fullName + "' is taken by an object that is not a module";
    return m;
  }
  if (find(fullName)) {
    why = "'" + fullName + "' exists already";
    return nullptr;
  }
  std::string prefix = prefixOf(fullName);
  // A dotless non-module name has no enclosing module, so it fails.
  SimObject* parent = prefix.empty() ? nullptr : module(prefix);
  if (!parent) {
    why = "'" + fullName + "' is not inside a module";
    return nullptr;
  }
  return insert(std::make_unique<SimObject>(kind, fullName, width), parent);
}

// The raw-pointer indexes are emptied before objects_ destroys the objects they point to.
void SimDesign::clear() {
  tops_.clear();
  live_.clear();
  byName_.clear();
  objects_.clear();
}

}  // namespace krv_double
