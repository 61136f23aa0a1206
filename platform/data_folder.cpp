/*
 * Finds the data directory, from the environment first, and compares names without regard to ASCII
 * case.
 */
#include "platform/data_folder.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace plat::settings {

std::string DataFolder() {
  const char* dir = std::getenv("NOTES_DATA_DIR");
  if (dir != nullptr && *dir != '\0') return dir;
  // With an error code the call reports failure instead of throwing; the path then becomes
  // relative, "./data".
  std::error_code ec;
  std::filesystem::path cwd = std::filesystem::current_path(ec);
  return ((ec ? std::filesystem::path(".") : cwd) / "data").string();
}

bool SameName(const char* a, size_t a_len, const char* b, size_t b_len) {
  if (a_len != b_len) return false;
  for (size_t i = 0; i < a_len; ++i) {
    char x = a[i], y = b[i];
    // Only A to Z are folded, whatever the locale; other bytes must match exactly.
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace plat::settings
