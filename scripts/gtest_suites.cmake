# Writes one CTest test per GoogleTest suite of a test program: the suite's
# tests run in one process (`--gtest_filter=<suite>.*`), which spares the
# sanitizers' start-up for every single test. A suite instantiated as
# `Shards` (`INSTANTIATE_TEST_SUITE_P(Shards, ...)`) cuts one long test into
# parts: each of its tests is a CTest test of its own
# (`--gtest_filter=Shards/<suite>.<test>/<n>`), so that the parts run side
# by side. Run after each link of the program with TEST_EXECUTABLE,
# TEST_PREFIX, TEST_ENV and CTEST_FILE set.
execute_process(COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result TIMEOUT 300)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${TEST_EXECUTABLE} --gtest_list_tests failed (${result}): ${errors}")
endif()
# Parameter comments may hold ";" and brackets, which a CMake list would
# split or join: they never stand in a suite name, so they go first.
string(REGEX REPLACE "[][;]" "_" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(content "")
# One CTest test by its name and its GoogleTest filter.
macro(add_suite_test name filter)
  string(APPEND content
         "add_test(\"${TEST_PREFIX}${name}\" \"${TEST_EXECUTABLE}\" \"--gtest_filter=${filter}\")\n"
         "set_tests_properties(\"${TEST_PREFIX}${name}\" PROPERTIES ENVIRONMENT \"${TEST_ENV}\")\n")
endmacro()
set(suite "")
foreach(line IN LISTS lines)
  # Suite lines stand at the left and end in a dot ("Suite." or
  # "Prefix/Suite.  # TypeParam = ..."); test lines are indented
  # ("  Test/0  # GetParam() = 0").
  if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    set(suite "${CMAKE_MATCH_1}")
    if(suite MATCHES "^DISABLED_|/DISABLED_")
      set(suite "")
    elseif(NOT suite MATCHES "^Shards/")
      add_suite_test("${suite}" "${suite}.*")
    endif()
  elseif(suite MATCHES "^Shards/" AND line MATCHES "^  ([^ #]+)( .*)?$")
    set(test "${CMAKE_MATCH_1}")
    if(NOT test MATCHES "^DISABLED_")
      add_suite_test("${suite}.${test}" "${suite}.${test}")
    endif()
  endif()
endforeach()
file(WRITE "${CTEST_FILE}" "${content}")
