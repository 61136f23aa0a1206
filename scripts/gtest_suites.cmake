# Writes one CTest test per GoogleTest suite of a test program: the suite's
# tests run in one process (`--gtest_filter=<suite>.*`), which spares the
# sanitizers' start-up for every single test. Run after each link of the
# program with TEST_EXECUTABLE, TEST_PREFIX, TEST_ENV and CTEST_FILE set.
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
foreach(line IN LISTS lines)
  # Suite lines stand at the left and end in a dot ("Suite." or
  # "Prefix/Suite.  # TypeParam = ..."); test lines are indented.
  if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    set(suite "${CMAKE_MATCH_1}")
    if(suite MATCHES "^DISABLED_|/DISABLED_")
      continue()
    endif()
    string(APPEND content
           "add_test(\"${TEST_PREFIX}${suite}\" \"${TEST_EXECUTABLE}\" \"--gtest_filter=${suite}.*\")\n"
           "set_tests_properties(\"${TEST_PREFIX}${suite}\" PROPERTIES ENVIRONMENT \"${TEST_ENV}\")\n")
  endif()
endforeach()
file(WRITE "${CTEST_FILE}" "${content}")
