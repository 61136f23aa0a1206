// CTest runs each GoogleTest suite of a test program as one test, and each
// part of a suite instantiated as `Shards` as a test of its own, so that the
// parts of a long test run side by side (scripts/gtest_suites.cmake).
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace {

// A test program's listing with a plain suite, a sharded one, a suite of
// cases, and disabled suites and tests.
constexpr const char* kListing =
    "Plain.\n"
    "  One\n"
    "  Two\n"
    "Shards/Cut.\n"
    "  Part/0  # GetParam() = 0\n"
    "  Part/1  # GetParam() = 1\n"
    "  DISABLED_Part/2  # GetParam() = 2\n"
    "Cases/Table.\n"
    "  Row/0  # GetParam() = [1; 2]\n"
    "DISABLED_Off.\n"
    "  One\n"
    "Shards/DISABLED_Off.\n"
    "  Part/0  # GetParam() = 0\n";

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The tests the script registers for the listing: each name with the filter
// its program runs with. Empty when the script did not run.
std::vector<std::pair<std::string, std::string>> RegisteredTests(const testsupport::TempDataDir& dir) {
  const std::string program = dir.File("program.sh");
  const std::string listing = dir.File("listing.txt");
  std::ofstream(listing) << kListing;
  std::ofstream(program) << "#!/bin/sh\ncat '" << listing << "'\n";
  if (chmod(program.c_str(), 0755) != 0) return {};
  const std::string tests_file = dir.File("tests.cmake");
  const std::string command = "cmake -D TEST_EXECUTABLE='" + program + "' -D TEST_PREFIX=p: -D TEST_ENV=X=1 -D CTEST_FILE='" +
                              tests_file + "' -P '" + TARNO_SOURCE_DIR + "/scripts/gtest_suites.cmake' >'" +
                              dir.File("cmake.txt") + "' 2>&1";
  if (std::system(command.c_str()) != 0) return {};
  const std::string text = ReadWhole(tests_file);
  const std::regex add_test("add_test\\(\"([^\"]*)\" \"[^\"]*\" \"--gtest_filter=([^\"]*)\"\\)");
  std::vector<std::pair<std::string, std::string>> tests;
  for (std::sregex_iterator it(text.begin(), text.end(), add_test), end; it != end; ++it)
    tests.emplace_back((*it)[1], (*it)[2]);
  return tests;
}

TEST(TestRegistration, EachSuiteIsOneTestAndEachShardATestOfItsOwn) {
  testsupport::TempDataDir dir("registration");
  using Test = std::pair<std::string, std::string>;
  EXPECT_THAT(RegisteredTests(dir), ::testing::ElementsAre(Test{"p:Plain", "Plain.*"},
                                                           Test{"p:Shards/Cut.Part/0", "Shards/Cut.Part/0"},
                                                           Test{"p:Shards/Cut.Part/1", "Shards/Cut.Part/1"},
                                                           Test{"p:Cases/Table", "Cases/Table.*"}))
      << ReadWhole(dir.File("cmake.txt"));
}

}  // namespace
