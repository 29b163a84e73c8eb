# `cmake --install BUILD --prefix P` and `cpack -G DEB`:
#   P/bin/pmsfx-build                  the builder
#   P/libexec/pmsfx/pmsfx-stub         the stub; the builder finds it from its own folder
#   P/share/pmsfx/sample/              the sample product, to copy from
#   P/share/doc/pmsfx/                 README.md and its pictures
# The stub's debug info (pmsfx-stub.debug) is the component "debug", installed only when
# asked for: cmake --install BUILD --prefix P --component debug.
install(TARGETS pmsfx-build RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS pmsfx-stub RUNTIME DESTINATION ${PMSFX_STUB_INSTALL_DIR})
if(PMSFX_SPLIT_STUB_DEBUG)
  install(FILES $<TARGET_FILE:pmsfx-stub>.debug DESTINATION ${PMSFX_STUB_INSTALL_DIR}
          COMPONENT debug EXCLUDE_FROM_ALL)
endif()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/sample DESTINATION ${CMAKE_INSTALL_DATADIR}/pmsfx
        PATTERN CMakeLists.txt EXCLUDE)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian package: run-time dependencies from the programs' shared libraries
# (dpkg-shlibdeps), and the font the installer's windows are drawn with.
set(CPACK_PACKAGE_NAME pmsfx)
set(CPACK_PACKAGE_VENDOR "pmsfx")
set(CPACK_PACKAGE_CONTACT "pmsfx maintainers <pmsfx@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "self-extracting installers for OS/2 Presentation Manager, built and run on Linux")
set(CPACK_PACKAGE_DESCRIPTION
    "pmsfx-build turns a product description and folders of files into one executable that\n"
    "installs them: wizard pages written in REXX, ACE archives, an install log, CONFIG.SYS\n"
    "changes and desktop objects, on emulated OS/2 drives.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_INSTALL_DIRECTORY pmsfx)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
