// Memory images of task arguments.
#include "IcarusState.h"

extern "C" p_tfnodeinfo tf_nodeinfo(PLI_INT32, p_tfnodeinfo) {
  tf_error("tf_nodeinfo: memories are not supported yet");
  return nullptr;
}
