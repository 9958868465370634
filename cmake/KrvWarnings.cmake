# krv_warnings: the warning flags of every target we compile, linked PRIVATE so
# they never reach a consumer. -DKRV_WERROR=ON (CI) makes every warning an error.
option(KRV_WERROR "Treat compiler warnings as errors" OFF)

add_library(krv_warnings INTERFACE)
target_compile_options(krv_warnings INTERFACE -Wall -Wextra)
if(KRV_WERROR)
  target_compile_options(krv_warnings INTERFACE -Werror)
endif()
