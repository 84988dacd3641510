# How the test programs are put together, once for every layer's tests.
#
# Files are picked for a system by their names: `*_posix_test.cpp` (and `*_posix.cpp` among
# the support sources) are built on POSIX systems only, `*_win_test.cpp` (`*_win.cpp`) on
# Windows only, every other file everywhere.
#
# Test labels, for `ctest -L`:
#   unit     every GoogleTest case of a unit-test program (the sanitizer runs take these)
#   window   the built program in a real window (Linux, Xvfb)
#   windows  the Windows program, its resources and installer under Wine
#   slow     the settings kill loop
#   ui       the interface's fixtures against the backend
#   scripts  the build scripts' own helpers

# Every unit-test program, so that one target builds them all (scripts/sanitize.sh).
add_custom_target(unit_tests)

# OUT: the files matching the glob PATTERNS that belong to the system being built for.
function(hub_glob_for_system OUT)
  file(GLOB files CONFIGURE_DEPENDS ${ARGN})
  if(WIN32)
    list(FILTER files EXCLUDE REGEX "_posix(_test)?\\.cpp$")
  else()
    list(FILTER files EXCLUDE REGEX "_win(_test)?\\.cpp$")
  endif()
  set(${OUT} ${files} PARENT_SCOPE)
endfunction()

# A GoogleTest program TARGET built from the `*_test.cpp` files of DIRECTORY (if given) that
# belong to this system, plus SOURCES; linked with LIBRARIES and the test support. Each of
# its cases is a ctest test labelled `unit`, timed out after TIMEOUT seconds (60 by default).
function(hub_add_unit_tests TARGET)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "DIRECTORY;TIMEOUT" "SOURCES;LIBRARIES")
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 60)
  endif()
  set(tests "")
  if(arg_DIRECTORY)
    hub_glob_for_system(tests ${arg_DIRECTORY}/*_test.cpp)
  endif()
  add_executable(${TARGET} ${tests} ${arg_SOURCES})
  target_link_libraries(${TARGET} PRIVATE ${arg_LIBRARIES} hub_test_support GTest::gmock GTest::gtest_main hub_warnings)
  # Test names without the parameter's printout: a parameter struct prints as its raw bytes
  # (addresses, and the unused bytes of a string's buffer), which change with every build.
  gtest_discover_tests(${TARGET} NO_PRETTY_VALUES DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT ${arg_TIMEOUT} LABELS unit)
  add_dependencies(unit_tests ${TARGET})
endfunction()

# Gives the tests added so far in the calling directory the labels in ARGN (the cases a test
# program holds are found when ctest runs, and carry `unit`).
function(hub_label_directory_tests)
  get_property(tests DIRECTORY PROPERTY TESTS)
  if(tests)
    set_tests_properties(${tests} PROPERTIES LABELS "${ARGN}")
  endif()
endfunction()
