// URL form of folders and the path helpers of the generation options.
#include "render/file_paths.h"

#include <cstring>

#include "session/session.h"

namespace {

bool IsDrivePath(const char* text) { return text[0] && text[1] == ':'; }
bool IsURL(const char* text) {
  const char* scheme_end = std::strstr(text, "://");
  return scheme_end && scheme_end > text && !std::memchr(text, '\\', scheme_end - text);
}

bool Prefix(char* text, char* scratch, size_t capacity, const char* prefix) {
  const size_t length = std::strlen(text);
  const size_t prefix_length = std::strlen(prefix);
  if (prefix_length + length + 1 > capacity) return false;
  std::memcpy(scratch, prefix, prefix_length);
  std::memcpy(scratch + prefix_length, text, length + 1);
  std::memcpy(text, scratch, prefix_length + length + 1);
  return true;
}

}  // namespace

size_t MakeFileURL(char* text, char* scratch, size_t capacity) {
  if (!text || capacity == 0 || !*text) return 0;
  if (IsURL(text)) {
    DropTrailingSeparator(text, "/");
    return std::strlen(text);
  }
  // Only a drive path becomes a file URL: a rooted path ("/images") is a
  // prefix below a web server's root, which a page opened from disk reads
  // as a path of its file system all the same.
  if (IsDrivePath(text) && !Prefix(text, scratch, capacity, "file:///")) {
    text[0] = '\0';
    return 0;
  }
  DropTrailingSeparator(text, "\\/");
  for (char* p = text; *p; ++p)
    if (*p == '\\') *p = '/';
  return std::strlen(text);
}

const char* LastPathSeparator(const char* path) {
  if (!path) return nullptr;
  const char* name = FileNamePart(path);
  return name == path ? nullptr : name - 1;
}

void DropTrailingSeparator(char* path, const char* separators) {
  if (!path) return;
  const size_t length = std::strlen(path);
  if (length && std::strchr(separators, path[length - 1])) path[length - 1] = '\0';
}
