// Runs a Python reference script of the tests (tests/.../reference/*.py)
// on a JSON input and hands back what it printed.
#pragma once
#include <string>

namespace testsupport {

// Writes `input` to a file beside `work_file`, runs `python3 <script>
// <file>` (the script path relative to the source tree) and returns its
// standard output; throws std::runtime_error when it cannot run or fails.
// The system's Python, where the Debian packages the checks import are
// installed ("/usr/bin/python3"), else the first "python3" on the path.
std::string PythonCommand();

std::string RunPythonReference(const std::string& script, const std::string& input,
                               const std::string& work_file);

}  // namespace testsupport
