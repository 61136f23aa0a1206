/*
 * Turns the names that callers give for databases and folders into normalized file-system paths,
 * and cuts full paths back to data-directory form. A name loses its server part, gets uniform
 * separators and, if relative, is joined to the data directory, whose setting is read from the
 * environment on each request. Network paths are joined and split as plain text, without
 * normalizing them.
 */
#include "platform/store_paths.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "platform/database.h"
#include "platform/last_answer.h"
#include "platform/status.h"

namespace plat {
namespace {

// The first occurrence divides the name: "a!!b!!c" has the local part "b!!c".
constexpr const char* kServerSeparator = "!!";

// True when the lexical normal form of the path is the path itself: no empty
// component but a trailing one, and none that is "." or "..". Most paths
// opened are, and need no parse into components.
bool AlreadyNormal(const std::string& path) {
  if (path.empty()) return false;
  // For "a/b/" start reaches the size after "b", so the trailing slash is never seen as an empty
  // part; in "a//b" the second slash gives an empty part and the answer is false.
  for (size_t start = path[0] == '/' ? 1 : 0; start < path.size();) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string_view part(path.data() + start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

// Backslashes are changed first, since the steps after that split only at "/" on this platform:
// "a\..\b" becomes "a/../b" and then "b". Trailing slashes go too, except that a lone "/" stays.
std::string Normalized(std::string path) {
  for (char& c : path)
    if (c == '\\') c = '/';
  std::string normal =
      AlreadyNormal(path) ? std::move(path) : std::filesystem::path(path).lexically_normal().string();
  while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
  return normal;
}

// The local part of "server!!path".
const char* LocalPart(const char* path) {
  const char* separator = std::strstr(path, kServerSeparator);
  return separator ? separator + std::strlen(kServerSeparator) : path;
}

// The normal form of the data directory named `named`. Settings look-ups
// and database paths ask for it many times a document: the thread keeps the
// last one worked out, and works it out again when the name differs.
const std::string& DataDirectoryNamed(std::string_view named) {
  thread_local LastAnswer last;
  return last.For(named, Normalized);
}

}  // namespace

std::string DataDirectory() { return store::KeptDataDirectory(); }

namespace store {

// An empty NOTES_DATA_DIR counts as unset. The variable is read on each call, so a change takes
// effect at the next one.
const std::string& KeptDataDirectory() {
  const char* configured = std::getenv("NOTES_DATA_DIR");
  if (configured != nullptr && *configured != '\0') return DataDirectoryNamed(configured);
  // The error_code form does not throw when the current directory cannot be read; "." then stands
  // in, and "./data" normalizes to "data".
  std::error_code error;
  std::filesystem::path current = std::filesystem::current_path(error);
  return DataDirectoryNamed((error ? std::filesystem::path(".") : current).string() + "/data");
}

}  // namespace store

[[nodiscard]] STATUS NetPathJoin(const char* server, const char* path, char* out, size_t size) {
  if (path == nullptr || *path == '\0' || out == nullptr || size == 0) return ERR_BAD_ARGUMENT;
  std::string joined = (server != nullptr && *server != '\0')
                           ? std::string(server) + kServerSeparator + path
                           : std::string(path);
  // The terminator needs room too: "srv" and "a.db" join to 9 characters and need a size of 10. A
  // result that does not fit is refused, not cut.
  if (joined.size() + 1 > size) return ERR_BAD_ARGUMENT;
  std::memcpy(out, joined.c_str(), joined.size() + 1);
  return NOERROR;
}

[[nodiscard]] STATUS NetPathSplit(const char* network_path, char* server, size_t server_size, char* path,
                    size_t path_size) {
  if (network_path == nullptr || server == nullptr || path == nullptr || server_size == 0 ||
      path_size == 0)
    return ERR_BAD_ARGUMENT;
  std::string whole(network_path);
  size_t separator = whole.find(kServerSeparator);
  std::string server_part = separator == std::string::npos ? std::string() : whole.substr(0, separator);
  std::string path_part = separator == std::string::npos
                              ? whole
                              : whole.substr(separator + std::strlen(kServerSeparator));
  // Both sizes are checked before either buffer is written, so a refusal leaves both as they were.
  if (server_part.size() + 1 > server_size || path_part.size() + 1 > path_size) return ERR_BAD_ARGUMENT;
  std::memcpy(server, server_part.c_str(), server_part.size() + 1);
  std::memcpy(path, path_part.c_str(), path_part.size() + 1);
  return NOERROR;
}

namespace store {

std::string RelativeToDataDirectory(const std::string& file) {
  const std::string& base = KeptDataDirectory();
  // The "/" test keeps "/data2/x" from counting as inside "/data"; the size test before it keeps
  // the index within the string.
  if (file.size() > base.size() && file[base.size()] == '/' && file.compare(0, base.size(), base) == 0)
    return file.substr(base.size() + 1);
  return file;
}

[[nodiscard]] STATUS ResolveDatabasePath(const char* path, DatabasePath* out) {
  if (path == nullptr) return ERR_BAD_ARGUMENT;
  std::string local = Normalized(LocalPart(path));
  // The check follows normalizing, so "a/.." is caught as ".": such names mean a directory, not a
  // database file.
  if (local.empty() || local == "." || local == "/") return ERR_BAD_ARGUMENT;
  out->file = local.front() == '/' ? local : Normalized(DataDirectory() + "/" + local);
  out->relative = RelativeToDataDirectory(out->file);
  return NOERROR;
}

// Unlike a database path, an empty name or "." is valid here, and so is "/".
std::string ResolveFolder(const char* folder) {
  std::string local = folder ? Normalized(LocalPart(folder)) : std::string();
  if (local.empty() || local == ".") return DataDirectory();
  return local.front() == '/' ? local : Normalized(DataDirectory() + "/" + local);
}

[[nodiscard]] STATUS CopyOut(const std::string& text, char* out, size_t size) {
  if (out == nullptr || size == 0) return ERR_BAD_ARGUMENT;
  // With a size of 4, "abc" fits whole, while "abcd" is cut to "abc" and answers ERR_TRUNCATED.
  size_t n = text.size() < size ? text.size() : size - 1;
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
  return n == text.size() ? NOERROR : ERR_TRUNCATED;
}

}  // namespace store
}  // namespace plat
