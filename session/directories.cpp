// Making the folders of a path.
#include "session/directories.h"

#include <cstring>

#include "platform/files.h"
#include "session/messages.h"

namespace {

constexpr size_t kMaxDirectoryPath = 256;
constexpr size_t kPathBuffer = 4096;

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// True when the folder exists or could be made; error_out gets the failure.
bool EnsureDirectory(const char* path, int* error_out) {
  if (plat::IsDirectory(path)) return true;
  const int error = plat::MakeDirectory(path);
  if (error == 0) return true;
  *error_out = error;
  return false;
}

}  // namespace

int CreateDirectoryPath(const char* path) {
  if (!path || !*path) return 0;
  const size_t length = std::strlen(path);
  if (length >= kPathBuffer) {
    LogText(0, "Failed to create directory '%s' as it exceeded length allowed", path);
    return 0;
  }
  char full[kPathBuffer];
  for (size_t i = 0; i <= length; ++i) full[i] = path[i] == '\\' ? '/' : path[i];
  int error = 0;
  if (EnsureDirectory(full, &error)) return 1;
  if (length > kMaxDirectoryPath) {
    LogText(0, "Failed to create directory '%s' as it exceeded length allowed", path);
    return 0;
  }
  char prefix[kPathBuffer];
  for (size_t i = 0; i < length; ++i) {
    if (!IsSeparator(full[i])) continue;
    // The root of an absolute path stands for itself; an empty prefix
    // anywhere else (a network share) cannot be made.
    if (i == 0 && !(length > 1 && IsSeparator(full[1]))) continue;
    std::memcpy(prefix, full, i);
    prefix[i] = '\0';
    if (!EnsureDirectory(prefix, &error)) {
      LogText(0, "Failed to create directory '%s' with error code %d", prefix, error);
      return 0;
    }
  }
  if (!EnsureDirectory(full, &error)) {
    LogText(0, "Directory '%s' inaccessible", path);
    return 0;
  }
  return 1;
}

std::string SafeFileName(const std::string& name) {
  std::string safe = name;
  for (char& ch : safe)
    if (ch == '/' || ch == '\\' || ch == ':' || ch == '\0') ch = '_';
  // As one character: GCC 12 at -O2 falsely reports an overlapping copy
  // (-Wrestrict) inside std::string when a literal is assigned here.
  if (safe.empty() || safe == "." || safe == "..") safe.assign(1, '_');
  return safe;
}

std::string_view FolderPart(std::string_view path) {
  const size_t cut = path.find_last_of("/\\");
  return cut == std::string_view::npos ? path.substr(0, 0) : path.substr(0, cut + 1);
}

std::string_view FileNamePart(std::string_view path) { return path.substr(FolderPart(path).size()); }

const char* FileNamePart(const char* path) { return path + FolderPart(path).size(); }
