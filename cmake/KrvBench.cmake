# krv_stack_probe: compiles code that may run on a process's stack with
# stack-clash probing, so that a frame larger than a page touches every page
# it spans, and an overflow hits the stack's guard instead of jumping it into
# the next process's stack. The framework passes it on to everything that
# links it; krv_add_bench links it for the bench's own sources as well.
include(CheckCXXCompilerFlag)
check_cxx_compiler_flag(-fstack-clash-protection KRV_HAVE_STACK_CLASH_PROTECTION)
add_library(krv_stack_probe INTERFACE)
if(KRV_HAVE_STACK_CLASH_PROTECTION)
  target_compile_options(krv_stack_probe INTERFACE -fstack-clash-protection)
endif()

# krv_add_bench(<target> <source>...)
#
# Builds a test bench (C++ sources that define krv_Main) into a module that
# Icarus Verilog loads with `vvp -M <dir> -m <target>`. The module holds the
# framework and our PLI routines over VPI; Icarus's own PLI 1.0 library must
# not be loaded beside it.
function(krv_add_bench target)
  add_library(${target} MODULE ${ARGN})
  target_link_libraries(${target} PRIVATE krv_icarus krv_framework krv_warnings krv_stack_probe)
  set_target_properties(${target} PROPERTIES PREFIX "" SUFFIX ".vpi")
  # Our tf_/acc_ routines bind inside the module even if another PLI library is loaded.
  target_link_options(${target} PRIVATE -Wl,-Bsymbolic)
  # The bench's own calls of exit reach the Icarus layer first (IcarusExits.cpp).
  target_link_options(${target} PRIVATE -Wl,--wrap=exit)
  # A project configured with no build type would build the bench without
  # optimisation, a fifth slower or more per run: it gets RelWithDebInfo's
  # -O2 -g then (asserts kept). A build type given decides as usual.
  target_compile_options(${target} PRIVATE "$<$<STREQUAL:$<CONFIG>,>:-O2;-g>")
endfunction()
