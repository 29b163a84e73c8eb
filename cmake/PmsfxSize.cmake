# The size of the programs, above all of the stub: every installer carries a copy of it, and
# start-up searches it from its first byte for the payload's markers.
#
# - Unused functions and data are dropped at link time (each in a section of its own,
#   --gc-sections). Sanitizer and fuzz builds keep everything, so their reports stay whole.
# - The stub's debug info is split off after linking: bin/pmsfx-stub carries none and names
#   bin/pmsfx-stub.debug in a .gnu_debuglink section, where gdb and addr2line find it.
# - Link-time optimisation (PMSFX_LTO) is on by default in Release and MinSizeRel builds, the
#   ones releases are made from: it makes the stub a quarter smaller and the installation no
#   slower (bench/README.md). Elsewhere it is off, since it lengthens every link, the test
#   programs' too.
# - The libraries that run once per page or per question, not once per file (pages and their
#   script functions, the toolkit, dialogs, resources, response player, start-up, desktop
#   store, the installed-product tools, and of the window system the dialog manager and
#   message boxes, the automation, and the painting, images and display, which draw on demand
#   or per repaint) are optimised for size (PMSFX_COLD_CODE_OS). -Os on everything made the
#   installation a tenth slower, because the window system's core and controls and the file
#   layer run for every file; on these libraries alone it costs nothing measurable
#   (bench/README.md) and keeps the stub below 1 MB.
set(pmsfx_diagnostic_build OFF)
if(NOT PMSFX_SANITIZER STREQUAL "" OR PMSFX_FUZZ)
  set(pmsfx_diagnostic_build ON)
endif()
set(pmsfx_lto_default OFF)
if(CMAKE_BUILD_TYPE MATCHES "^(Release|MinSizeRel)$" AND NOT pmsfx_diagnostic_build)
  set(pmsfx_lto_default ON)
endif()
option(PMSFX_SECTION_GC "Drop unused functions and data at link time" ON)
option(PMSFX_LTO "Link-time optimisation of every program (default: on in Release builds)"
       ${pmsfx_lto_default})
if(pmsfx_diagnostic_build)
  set(pmsfx_split_default OFF)
else()
  set(pmsfx_split_default ON)
endif()
option(PMSFX_SPLIT_STUB_DEBUG "Move the stub's debug info into pmsfx-stub.debug beside it"
       ${pmsfx_split_default})

if(PMSFX_SECTION_GC AND NOT pmsfx_diagnostic_build)
  add_compile_options(-ffunction-sections -fdata-sections)
  add_link_options(LINKER:--gc-sections)
endif()

if(PMSFX_LTO)
  include(CheckIPOSupported)
  check_ipo_supported(RESULT pmsfx_lto_supported OUTPUT pmsfx_lto_error LANGUAGES CXX)
  if(pmsfx_lto_supported)
    set(CMAKE_INTERPROCEDURAL_OPTIMIZATION ON)
    # GCC 12 inlines libstdc++'s string code once more at link time and reports the same
    # false positives there as at -O3 (see Pmsfx.cmake); the compile steps keep these checks.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
      add_link_options(-Wno-restrict -Wno-stringop-overread -Wno-stringop-overflow)
    endif()
  else()
    message(WARNING "PMSFX_LTO: this tool chain cannot optimise at link time, building without: ${pmsfx_lto_error}")
  endif()
endif()

# pmsfx_split_debug(TARGET): after each link, TARGET's debug info and symbols go to
# TARGET_FILE.debug and the program itself keeps only what it runs with.
function(pmsfx_split_debug target)
  if(NOT PMSFX_SPLIT_STUB_DEBUG)
    return()
  endif()
  if(NOT CMAKE_OBJCOPY)
    message(FATAL_ERROR "PMSFX_SPLIT_STUB_DEBUG needs objcopy (binutils), or turn the option off")
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:${target}> $<TARGET_FILE:${target}>.debug
    COMMAND ${CMAKE_OBJCOPY} --strip-all --add-gnu-debuglink=$<TARGET_FILE:${target}>.debug
            $<TARGET_FILE:${target}>
    COMMENT "Moving the debug info of ${target} into ${target}.debug"
    VERBATIM)
endfunction()

option(PMSFX_COLD_CODE_OS "Optimise the libraries off the per-file path for size" ON)

# GCC's -Os; Clang's -Os keeps more code that trades size for speed, and only -Oz brings its
# stub as far down (Clang 14, Release: 1,018,008 bytes with -Os, 960,664 with -Oz).
set(pmsfx_size_flag $<IF:$<CXX_COMPILER_ID:Clang>,-Oz,-Os>)

# pmsfx_optimize_for_size(TARGET...): -Os (Clang: -Oz) for these libraries, in optimised
# builds that are not sanitizer or fuzz builds.
function(pmsfx_optimize_for_size)
  if(NOT PMSFX_COLD_CODE_OS OR pmsfx_diagnostic_build OR CMAKE_BUILD_TYPE STREQUAL "Debug")
    return()
  endif()
  foreach(target ${ARGN})
    target_compile_options(${target} PRIVATE ${pmsfx_size_flag})
  endforeach()
endfunction()

# pmsfx_optimize_sources_for_size(TARGET SOURCE...): -Os (Clang: -Oz) for these sources of a
# library whose other sources run once per file (paths relative to the target's folder), under
# the same conditions as pmsfx_optimize_for_size.
function(pmsfx_optimize_sources_for_size target)
  if(NOT PMSFX_COLD_CODE_OS OR pmsfx_diagnostic_build OR CMAKE_BUILD_TYPE STREQUAL "Debug")
    return()
  endif()
  get_target_property(dir ${target} SOURCE_DIR)
  foreach(source ${ARGN})
    set_source_files_properties(${dir}/${source} TARGET_DIRECTORY ${target}
                                PROPERTIES COMPILE_OPTIONS ${pmsfx_size_flag})
  endforeach()
endfunction()
