// Folders and temporary files.
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <system_error>

#include "platform/part_files.h"
#include "platform/status.h"

namespace plat {

bool IsDirectory(const char* path) {
  struct stat info;
  return path && stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

int MakeDirectory(const char* path) {
  if (!path || !*path) return ENOENT;
  if (mkdir(path, 0777) == 0) {
    ListRunOutput(path, true);
    return 0;
  }
  const int error = errno;
  return error == EEXIST && IsDirectory(path) ? 0 : error;
}

[[nodiscard]] STATUS TempDirectoryInto(char* folder, size_t size) {
  const char* dir = "/tmp";
  for (const char* name : {"TMPDIR", "TMP", "TEMP"}) {
    const char* value = std::getenv(name);
    if (value && *value) {
      dir = value;
      break;
    }
  }
  const size_t length = std::strlen(dir);
  const bool slash = dir[length - 1] == '/';
  const int written = std::snprintf(folder, size, "%s%s", dir, slash ? "" : "/");
  return written < 0 || size_t(written) >= size ? STATUS(ERR_TRUNCATED) : STATUS(0);
}

[[nodiscard]] STATUS CreatePrivateFolder(const char* parent, const char* prefix, char* path, size_t size) {
  if (!parent || !path || !size) return ERR_BAD_ARGUMENT;
  const int written = std::snprintf(path, size, "%s%sXXXXXX", parent, prefix ? prefix : "");
  if (written < 0 || size_t(written) >= size) {
    path[0] = '\0';
    return ERR_TRUNCATED;
  }
  if (!mkdtemp(path)) {  // made with no rights for others
    path[0] = '\0';
    return ERR_IO;
  }
  ListRunFolder(path);  // a signal that ends the process removes it
  return 0;
}

[[nodiscard]] STATUS RemoveFolderTree(const char* path) {
  if (!path || !*path) return ERR_BAD_ARGUMENT;
  std::error_code error, look;
  std::filesystem::remove_all(path, error);
  const bool stays = std::filesystem::exists(std::filesystem::symlink_status(path, look));
  if (!stays) UnlistRunFolder(path);
  return error || stays ? STATUS(ERR_IO) : STATUS(0);
}

[[nodiscard]] STATUS CreateTemporaryFile(const char* prefix, char* path, size_t size) {
  if (!path || !size) return ERR_BAD_ARGUMENT;
  char folder[1024];
  if (STATUS status = TempDirectoryInto(folder, sizeof folder)) return status;
  const int written = std::snprintf(path, size, "%s%sXXXXXX", folder, prefix ? prefix : "");
  if (written < 0 || size_t(written) >= size) return ERR_TRUNCATED;
  const int fd = mkstemp(path);
  if (fd < 0) {
    path[0] = '\0';
    return ERR_IO;
  }
  close(fd);
  return 0;
}

namespace {

// A path that names a device or another file that is not a regular one is
// written as it stands: a part file renamed over it would replace it.
bool WrittenInPlace(const char* path) {
  struct stat info;
  return lstat(path, &info) == 0 && !S_ISREG(info.st_mode);
}

// Renames the part file over `path`. A file that stood there is held open
// across the rename and let go after it: freeing its blocks (which can wait
// for the disk, where freed blocks are discarded) then happens outside the
// folder's lock, which every file made or renamed in the folder waits for.
bool RenameOver(const std::string& part, const char* path) {
  const int replaced = open(path, O_PATH | O_NOFOLLOW | O_CLOEXEC);
  const bool renamed = std::rename(part.c_str(), path) == 0;
  if (replaced >= 0) close(replaced);
  // A file that stood nowhere before is the running output's own.
  else if (renamed) ListRunOutput(path, false);
  return renamed;
}

}  // namespace

STATUS WriteThroughPartFile(const char* path, STATUS rename_failed,
                            const std::function<STATUS(const char* part)>& write) {
  if (WrittenInPlace(path)) return write(path);
  RemoveStalePartFiles(path);
  const std::string part = PartFileName(path);
  ListPartFile(part);
  STATUS status = write(part.c_str());
  if (status == NOERROR && !RenameOver(part, path)) status = rename_failed;
  if (status != NOERROR) std::remove(part.c_str());
  UnlistPartFile(part);
  return status;
}

std::FILE* OpenPartFile(const char* path, const char* mode, std::string* part) {
  part->clear();
  if (!path || !*path) {
    errno = ENOENT;
    return nullptr;
  }
  if (WrittenInPlace(path)) return std::fopen(path, mode);
  RemoveStalePartFiles(path);
  *part = PartFileName(path);
  // Listed until ClosePartFile has renamed or removed it.
  ListPartFile(*part);
  std::FILE* file = std::fopen(part->c_str(), mode);
  if (!file) {
    const int error = errno;
    UnlistPartFile(*part);
    part->clear();
    errno = error;
  }
  return file;
}

bool ClosePartFile(std::FILE* file, const std::string& part, const char* path, bool keep) {
  if (!file) return false;
  const bool written = std::fflush(file) == 0 && !std::ferror(file);
  const bool closed = std::fclose(file) == 0;
  if (part.empty()) return keep && written && closed;
  const bool renamed = keep && written && closed && RenameOver(part, path);
  if (!renamed) std::remove(part.c_str());
  UnlistPartFile(part);
  return renamed;
}

}  // namespace plat
