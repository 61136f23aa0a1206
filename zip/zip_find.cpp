// Finding a package entry by a relative path, as HTML and style sheets refer
// to the files of their package.

#include <cstring>

#include "session/session.h"
#include "zip/zip.h"
#include "zip/zip_index.h"

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// The separator of the first entry whose name has one ('/' when it has
// both); 0 when no name has one.
char ListSeparator(const zipentry* entry) {
  for (; entry; entry = entry->next) {
    if (!entry->name) continue;
    if (std::strchr(entry->name, '/')) return '/';
    if (std::strchr(entry->name, '\\')) return '\\';
  }
  return 0;
}

void UseSeparator(char* path, char separator) {
  const char other = separator == '/' ? '\\' : '/';
  for (char* at = path; *at; ++at)
    if (*at == other) *at = separator;
}

// The path without one leading "./" and then every leading "../".
const char* WithoutLeadingDots(const char* path) {
  if (path[0] == '.' && IsSeparator(path[1])) path += 2;
  while (path[0] == '.' && path[1] == '.' && IsSeparator(path[2])) path += 3;
  return path;
}

// Whether the name ends the path as a whole part of it: the path is the
// name, or the name follows a separator.
bool EndsPath(const char* path, size_t path_length, const char* name) {
  const size_t name_length = std::strlen(name);
  if (name_length == 0 || name_length > path_length) return false;
  const size_t start = path_length - name_length;
  if (CompareAsciiNoCase(path + start, name) != 0) return false;
  return start == 0 || IsSeparator(path[start - 1]);
}

}  // namespace

bool zipstorage::HoldsEntry(const char* name) const {
  zipentry* tail = nullptr;
  return name && index->FindEntry(entries, name, &tail) != nullptr;
}

void zipstorage::MarkScripted(const char* name) {
  if (!name) return;
  zipentry* tail = nullptr;
  // A page is marked while it renders, before its first block is written.
  if (!index->FindEntry(entries, name, &tail) && RegisterZipEntry(name, nullptr, 0) != 0) return;
  if (zipentry* entry = index->FindEntry(entries, name, &tail)) entry->flags = uint16_t(entry->flags | zipentry::kScripted);
}

bool zipstorage::IsScripted(const char* name) const {
  zipentry* tail = nullptr;
  const zipentry* entry = name ? index->FindEntry(entries, name, &tail) : nullptr;
  return entry && (entry->flags & zipentry::kScripted);
}

zipentry* zipstorage::FindZipEntry(char* path) {
  if (!path) return nullptr;
  if (const char separator = ListSeparator(entries)) UseSeparator(path, separator);
  const char* rest = WithoutLeadingDots(path);
  zipentry* tail = nullptr;
  if (zipentry* entry = index->FindEntry(entries, rest, &tail)) return entry;
  const size_t rest_length = std::strlen(rest);
  for (zipentry* entry = entries; entry; entry = entry->next)
    if (entry->name && EndsPath(rest, rest_length, entry->name)) return entry;
  return nullptr;
}
