// What a shell command prints, for the tests that ask an outside reader
// (unzip, a checker) about a file.
#pragma once
#include <string>

namespace testsupport {

// The command's standard output and error together; empty when it cannot
// be run.
std::string CommandOutput(const std::string& command);

}  // namespace testsupport
