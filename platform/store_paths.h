// Where database files live (internal to the platform).
#pragma once
#include <string>

#include "platform/types.h"

namespace plat::store {

struct DatabasePath {
  std::string file;      // full file-system path
  std::string relative;  // relative to the data directory, or the full path when outside it
};

// The data directory that DataDirectory() answers, kept by the calling
// thread until its next call: for look-ups that only compare or join it.
const std::string& KeptDataDirectory();

// Resolves a caller's database path: "server!!path" drops the server (every
// server is served from the local data directory), "\\" and "/" both
// separate, a relative path is taken under the data directory.
[[nodiscard]] STATUS ResolveDatabasePath(const char* path, DatabasePath* out);
// Resolves a folder the same way ("" or nullptr is the data directory).
std::string ResolveFolder(const char* folder);
// The data-directory form of a full path (relative when inside it).
std::string RelativeToDataDirectory(const std::string& file);

// Copies text into a caller's buffer: ERR_TRUNCATED when cut (still terminated).
[[nodiscard]] STATUS CopyOut(const std::string& text, char* out, size_t size);

}  // namespace plat::store
