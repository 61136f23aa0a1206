// What the layout tests share: writing a small tree of files to check, and
// the lines a check reports as one text for a failure message.
#pragma once
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace layout_test {

inline void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

inline std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

}  // namespace layout_test
