// One instance of a system task in the double's design (a tf_ instance pointer).
#ifndef KRV_DOUBLE_TASKCALL_H
#define KRV_DOUBLE_TASKCALL_H

#include <string>
#include <vector>

#include "SimObject.h"

namespace krv_double {

struct TaskCall {
  s_tfcell* cell = nullptr;      // its entry of veriusertfs
  std::string scope;             // module holding the call
  std::vector<SimObject*> args;  // argument n at n - 1; null for a name not in the design
  std::vector<std::string> argNames;
  void* workArea = nullptr;
};

}  // namespace krv_double

#endif
