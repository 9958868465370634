// One object of the double's design; a PLI handle points at one of these.
#ifndef KRV_DOUBLE_SIMOBJECT_H
#define KRV_DOUBLE_SIMOBJECT_H

#include <memory>
#include <string>
#include <vector>

#include "MemoryImage.h"
#include "SimValue.h"

namespace krv_double {

enum class Kind { Module, Net, Reg, Integer, Event, Memory, Param };

struct VcEntry {
  p_vc_fn routine;
  void* userData;
  bool operator==(const VcEntry& o) const { return routine == o.routine && userData == o.userData; }
};

struct SimObject {
  SimObject(Kind kind, const std::string& fullName, int width);

  int accType() const;
  int size() const;
  bool hasValue() const { return kind == Kind::Net || kind == Kind::Reg || kind == Kind::Integer; }
  const SimValue& visible() const { return forced ? forcedValue : value; }
  bool watching(const VcEntry& e) const;

  Kind kind;
  std::string fullName;
  std::string defName;  // modules
  std::string file;
  int line = 0;
  SimObject* parent = nullptr;      // the module holding it
  std::vector<SimObject*> members;  // objects of this module, in order of adding
  int msb = 0, lsb = 0;
  SimValue value;  // underlying (assigned or driven) value
  SimValue forcedValue;
  bool forced = false;
  std::unique_ptr<MemoryImage> memory;
  int paramType = 0;  // accIntegerParam, accRealParam or accStringParam
  double number = 0;
  std::string text;
  std::vector<VcEntry> watchers;  // acc_vcl_add order
};

}  // namespace krv_double

#endif
