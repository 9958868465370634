// The double's design: objects by full name, their module hierarchy, and the
// check that a handle given to a PLI routine is one of ours.
#ifndef KRV_DOUBLE_SIMDESIGN_H
#define KRV_DOUBLE_SIMDESIGN_H

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "SimObject.h"

namespace krv_double {

class SimDesign {
 public:
  // Adds an object; the modules named by its dotted prefix are created when
  // absent. A module added again only takes the new definition and location.
  // Null, with the reason in why, for a taken name or an object outside a module.
  SimObject* add(Kind kind, const std::string& fullName, int width, std::string& why);
  SimObject* find(const std::string& fullName) const;
  SimObject* lookup(handle h) const;  // null when h is not an object of this design
  const std::vector<SimObject*>& tops() const { return tops_; }
  void clear();

  static handle toHandle(SimObject* o) { return reinterpret_cast<handle>(o); }

 private:
  SimObject* module(const std::string& fullName);
  SimObject* insert(std::unique_ptr<SimObject> o, SimObject* parent);

  std::vector<std::unique_ptr<SimObject>> objects_;
  std::unordered_map<std::string, SimObject*> byName_;
  std::unordered_set<const void*> live_;
  std::vector<SimObject*> tops_;
};

}  // namespace krv_double

#endif
