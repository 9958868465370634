# Build configurations that check the library's memory and thread use.
#   -DKRV_SANITIZE=address   AddressSanitizer + UndefinedBehaviorSanitizer
#   -DKRV_SANITIZE=thread    ThreadSanitizer
#   -DKRV_SANITIZE=fuzz      libFuzzer targets with AddressSanitizer + UBSan (clang only)
set(KRV_SANITIZE "" CACHE STRING "Sanitizer build: empty, 'address', 'thread' or 'fuzz'")

if(KRV_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=address,undefined)
elseif(KRV_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=thread)
elseif(KRV_SANITIZE STREQUAL "fuzz")
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "KRV_SANITIZE=fuzz needs clang (libFuzzer)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=address,undefined)
elseif(NOT KRV_SANITIZE STREQUAL "")
  message(FATAL_ERROR "KRV_SANITIZE must be empty, 'address', 'thread' or 'fuzz'")
endif()

# vvp is not built with the sanitizer: its runtime must be preloaded before a
# sanitized bench module can be loaded into it.
set(KRV_VVP_PRELOAD "")
if(KRV_SANITIZE STREQUAL "address")
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libasan.so
                  OUTPUT_VARIABLE KRV_VVP_PRELOAD OUTPUT_STRIP_TRAILING_WHITESPACE)
elseif(KRV_SANITIZE STREQUAL "thread")
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libtsan.so
                  OUTPUT_VARIABLE KRV_VVP_PRELOAD OUTPUT_STRIP_TRAILING_WHITESPACE)
endif()
