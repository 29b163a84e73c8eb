# generated/pmsfx_build_info.h: the version, the build type, the library versions the
# programs were built against, and where an installed builder finds the stub.
pkg_check_modules(PMSFX_CAIRO QUIET cairo)
set(PMSFX_CAIRO_BUILT_VERSION "${PMSFX_CAIRO_VERSION}")
if(PMSFX_CAIRO_BUILT_VERSION STREQUAL "")
  set(PMSFX_CAIRO_BUILT_VERSION "unknown")
endif()

# Regina ships no pkg-config file; its shared library's name carries the version
# (libregina.so.3.6).
set(PMSFX_REGINA_BUILT_VERSION "unknown")
if(REGINA_LIBRARY)
  get_filename_component(pmsfx_regina_real "${REGINA_LIBRARY}" REALPATH)
  if(pmsfx_regina_real MATCHES "\\.so\\.([0-9][0-9.]*)$")
    set(PMSFX_REGINA_BUILT_VERSION "${CMAKE_MATCH_1}")
  endif()
endif()

# The stub's folder relative to the builder's, so that an installed tree can move as a whole.
set(PMSFX_STUB_INSTALL_DIR "${CMAKE_INSTALL_LIBEXECDIR}/pmsfx")
if(IS_ABSOLUTE "${PMSFX_STUB_INSTALL_DIR}")
  set(PMSFX_STUB_FROM_BUILDER "${PMSFX_STUB_INSTALL_DIR}")
else()
  file(RELATIVE_PATH PMSFX_STUB_FROM_BUILDER "/prefix/${CMAKE_INSTALL_BINDIR}"
       "/prefix/${PMSFX_STUB_INSTALL_DIR}")
endif()

configure_file(${PROJECT_SOURCE_DIR}/cmake/pmsfx_build_info.h.in
               ${PROJECT_BINARY_DIR}/generated/pmsfx_build_info.h @ONLY)
