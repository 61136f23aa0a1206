// A folder of its own for the files an entry point has the library write
// (exports, extracted objects): made at first use under the tests' temporary
// root and removed with everything in it when the program ends. Names from
// the input never steer a path out of it.
#pragma once
#include <cctype>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

#include "tests/support/temp_dir.h"

namespace fuzzsupport {

class OutputFolder {
 public:
  explicit OutputFolder(const std::string& label)
      : path_(testsupport::TestTempRoot() + "/fuzz-" + label + "-" + std::to_string(getpid())) {
    std::filesystem::create_directories(path_);
  }
  ~OutputFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  OutputFolder(const OutputFolder&) = delete;
  OutputFolder& operator=(const OutputFolder&) = delete;

  const std::string& Path() const { return path_; }

  // A file in the folder named by the letters, digits and dots of `text`.
  std::string File(const std::string& text) const {
    std::string name = "out";
    for (char c : text)
      if (std::isalnum(static_cast<unsigned char>(c)) || c == '.') name += c;
    return path_ + "/" + name.substr(0, 40);
  }

 private:
  std::string path_;
};

}  // namespace fuzzsupport
