// What `file` makes of a file: its MIME type ("image/gif", ...), or an empty
// text when the command cannot be run.
#pragma once
#include <string>

namespace testsupport {

std::string FileMimeType(const std::string& path);

}  // namespace testsupport
