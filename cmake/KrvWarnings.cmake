# krv_warnings: the warning flags of every target we compile, linked PRIVATE so
# they never reach a consumer. -DKRV_WERROR=ON (CI) makes every warning an error.
option(KRV_WERROR "Treat compiler warnings as errors" OFF)

add_library(krv_warnings INTERFACE)
target_compile_options(krv_warnings INTERFACE -Wall -Wextra)
if(KRV_WERROR)
  target_compile_options(krv_warnings INTERFACE -Werror)
endif()
# Under the sanitizers' instrumentation GCC's may-be-uninitialized analysis
# misfires in the standard library (std::regex, for one); the normal build
# keeps the warning.
if(KRV_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(krv_warnings INTERFACE -Wno-maybe-uninitialized)
endif()
