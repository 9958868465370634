# What `cmake --install` puts in a prefix: the published headers
# (include/quorbel), the framework and its image kit, the Icarus layer's
# objects, krv-run, the stub module krv.v (share/quorbel) and the package that
# `find_package(Quorbel)` reads (lib/cmake/Quorbel), with krv_add_bench.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# The Icarus layer is installed as its object files, which a bench module
# links as they are: nothing in a bench refers to the VPI start-up table they
# hold, so as archive members they would be dropped.
install(TARGETS krv_framework krv_imagekit ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES $<TARGET_OBJECTS:krv_icarus> DESTINATION ${CMAKE_INSTALL_LIBDIR}/quorbel-icarus)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/krv_Product/include/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/quorbel
        FILES_MATCHING PATTERN "*.h")
install(PROGRAMS ${PROJECT_SOURCE_DIR}/scripts/krv-run ${PROJECT_SOURCE_DIR}/scripts/krv-run-watch
        DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/hdl/counter/krv.v DESTINATION ${CMAKE_INSTALL_DATADIR}/quorbel)

# A sanitized framework needs its runtime in every module that links it.
set(KRV_INSTALL_LINK_OPTIONS "")
if(KRV_SANITIZE STREQUAL "address")
  set(KRV_INSTALL_LINK_OPTIONS "-fsanitize=address,undefined")
elseif(KRV_SANITIZE STREQUAL "thread")
  set(KRV_INSTALL_LINK_OPTIONS "-fsanitize=thread")
endif()

set(KRV_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Quorbel)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/QuorbelConfig.cmake.in
  ${PROJECT_BINARY_DIR}/QuorbelConfig.cmake
  INSTALL_DESTINATION ${KRV_PACKAGE_DIR}
  PATH_VARS CMAKE_INSTALL_INCLUDEDIR CMAKE_INSTALL_LIBDIR CMAKE_INSTALL_BINDIR CMAKE_INSTALL_DATADIR)
install(FILES ${PROJECT_BINARY_DIR}/QuorbelConfig.cmake ${PROJECT_SOURCE_DIR}/cmake/KrvBench.cmake
        DESTINATION ${KRV_PACKAGE_DIR})
