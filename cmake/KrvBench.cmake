# krv_add_bench(<target> <source>...)
#
# Builds a test bench (C++ sources that define krv_Main) into a module that
# Icarus Verilog loads with `vvp -M <dir> -m <target>`. The module holds the
# framework and our PLI routines over VPI; Icarus's own PLI 1.0 library must
# not be loaded beside it.
function(krv_add_bench target)
  add_library(${target} MODULE ${ARGN})
  target_link_libraries(${target} PRIVATE krv_icarus krv_framework krv_warnings)
  set_target_properties(${target} PROPERTIES PREFIX "" SUFFIX ".vpi")
  # Our tf_/acc_ routines bind inside the module even if another PLI library is loaded.
  target_link_options(${target} PRIVATE -Wl,-Bsymbolic)
endfunction()
