// Finding a database by its replica ID in a folder of the data directory.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/database.h"
#include "platform/status.h"
#include "platform/store_paths.h"

namespace plat {
namespace {

namespace fs = std::filesystem;

bool HasDatabaseExtension(const fs::path& file) {
  std::string ext = file.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == ".nsf" || ext == ".ntf";
}

// Database files in and below the folder, in name order so the result does
// not depend on the order the file system lists them.
std::vector<std::string> DatabaseFiles(const std::string& folder) {
  std::vector<std::string> files;
  std::error_code error;
  auto options = fs::directory_options::skip_permission_denied;
  for (fs::recursive_directory_iterator it(folder, options, error), end; !error && it != end;
       it.increment(error)) {
    if (it->is_regular_file(error) && HasDatabaseExtension(it->path()))
      files.push_back(it->path().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

bool SameTimedate(const TIMEDATE& a, const TIMEDATE& b) {
  return a.Innards[0] == b.Innards[0] && a.Innards[1] == b.Innards[1];
}

}  // namespace

[[nodiscard]] STATUS DbLocateByReplicaID(const char* directory_path, TIMEDATE replica_id, char* path_out,
                           size_t size) {
  if (path_out == nullptr || size == 0) return ERR_BAD_ARGUMENT;
  std::string folder = store::ResolveFolder(directory_path);
  std::error_code error;
  if (!fs::is_directory(folder, error)) return ERR_NO_SUCH_DATABASE;
  for (const std::string& file : DatabaseFiles(folder)) {
    DBHANDLE db = 0;
    if (DbOpen(file.c_str(), &db) != NOERROR) continue;  // not one of ours: skip it
    DbInfo info;
    bool match = DbGetInfo(db, &info) == NOERROR && SameTimedate(info.replica_id, replica_id);
    DbClose(db);
    if (match) return store::CopyOut(store::RelativeToDataDirectory(file), path_out, size);
  }
  return ERR_NO_SUCH_DATABASE;
}

}  // namespace plat
