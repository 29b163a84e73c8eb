# Shared build rules: warnings, sanitizers, libraries and tests.
include(GoogleTest)

add_library(pmsfx_flags INTERFACE)
target_compile_options(pmsfx_flags INTERFACE -Wall -Wextra -Wno-missing-field-initializers)
# Warnings fail the build only where asked (test.sh, CI and the developers' builds through
# scripts/deps.sh): a user building a release with a newer compiler gets them as warnings.
if(PMSFX_WERROR)
  target_compile_options(pmsfx_flags INTERFACE -Werror)
endif()
# GCC 12 at -O3 reports -Wrestrict inside libstdc++'s string insertion when it inlines
# "text" + std::string&& (a known false positive of that release, gone in GCC 13).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(pmsfx_flags INTERFACE -Wno-restrict)
endif()
target_include_directories(pmsfx_flags INTERFACE ${PROJECT_SOURCE_DIR}/src ${PROJECT_BINARY_DIR}/generated)

# Sanitizer builds keep line tables only (-g1): their reports still name file and line, and
# the test builds compile about 15% faster than with full debug info.
if(NOT PMSFX_SANITIZER STREQUAL "")
  add_compile_options(-g1)
endif()
if(PMSFX_SANITIZER STREQUAL "asan")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(PMSFX_SANITIZER STREQUAL "tsan")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT PMSFX_SANITIZER STREQUAL "")
  message(FATAL_ERROR "PMSFX_SANITIZER must be asan, tsan or empty")
endif()

# Tests that a sanitizer build builds and runs; see pmsfx_test(SANITIZE ...).
add_custom_target(sanitizer_tests)

# pmsfx_library(NAME [DEPS lib...] [EXCLUDE file...])
# A static library of every .cpp below the calling folder, except those under a subfolder
# that has a CMakeLists.txt of its own (that subfolder is its own library) and the files
# named in EXCLUDE (which a smaller library of the same folder holds).
function(pmsfx_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  foreach(excluded ${ARG_EXCLUDE})
    list(REMOVE_ITEM srcs ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
  endforeach()
  file(GLOB_RECURSE sublists ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(sub ${sublists})
    get_filename_component(subdir ${sub} DIRECTORY)
    list(FILTER srcs EXCLUDE REGEX "^${subdir}/")
  endforeach()
  add_library(${name} STATIC ${srcs})
  target_link_libraries(${name} PUBLIC pmsfx_flags ${ARG_DEPS})
endfunction()

# pmsfx_test(NAME SOURCES src... [DEPS lib...] [SANITIZE asan tsan] [ENV K=V...]
#            [MAIN_BUILD_ONLY Suite.Case...])
# A GoogleTest executable registered with CTest. In a sanitizer build only the tests
# that list that sanitizer are built, so those builds stay small. MAIN_BUILD_ONLY names
# cases of such a test that the sanitizer builds leave out: cases that check texts or
# exit codes of many runs of the stub, which cost much time under a sanitizer and test
# nothing of memory or threads that the other cases do not.
function(pmsfx_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;DEPS;SANITIZE;ENV;MAIN_BUILD_ONLY" ${ARGN})
  if(NOT PMSFX_SANITIZER STREQUAL "" AND NOT PMSFX_SANITIZER IN_LIST ARG_SANITIZE)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE pmsfx_flags ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  set(env "PMSFX_SOURCE_DIR=${PROJECT_SOURCE_DIR}" "PMSFX_BINARY_DIR=${PROJECT_BINARY_DIR}" ${ARG_ENV})
  if(PMSFX_SANITIZER STREQUAL "tsan")
    list(APPEND env "TSAN_OPTIONS=halt_on_error=1 second_deadlock_stack=1 suppressions=${PROJECT_SOURCE_DIR}/tests/tsan.supp")
  elseif(PMSFX_SANITIZER STREQUAL "asan")
    list(APPEND env "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0" "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
  endif()
  # gtest_discover_tests unpacks its PROPERTIES three times on the way to the test file;
  # escaped this deep, the variables stay one ENVIRONMENT list instead of separate words.
  string(REPLACE ";" [[\\\\\\\\;]] env "${env}")
  set(filter "")
  if(NOT PMSFX_SANITIZER STREQUAL "" AND ARG_MAIN_BUILD_ONLY)
    list(JOIN ARG_MAIN_BUILD_ONLY ":" left_out)
    set(filter TEST_FILTER "-${left_out}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 ${filter}
                       PROPERTIES TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT "${env}")
  if(NOT PMSFX_SANITIZER STREQUAL "")
    add_dependencies(sanitizer_tests ${name})
  endif()
endfunction()
