// Times and folders of files on disk.
#include "platform/disk_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <cerrno>

#include "platform/part_files.h"
#include "platform/status.h"

namespace plat {

[[nodiscard]] STATUS FileTimes(const char* path, int64_t* created, int64_t* modified) {
  if (!path || !created || !modified) return ERR_BAD_ARGUMENT;
  struct statx info {};
  // A relative path starts at the current folder, and a symbolic link is followed to its target.
  if (statx(AT_FDCWD, path, 0, STATX_MTIME | STATX_BTIME, &info) != 0) return ERR_IO;
  *modified = info.stx_mtime.tv_sec;
  // Not every file system records when a file was made.
  *created = (info.stx_mask & STATX_BTIME) ? info.stx_btime.tv_sec : info.stx_mtime.tv_sec;
  return NOERROR;
}

[[nodiscard]] STATUS SetFileModifiedTime(const char* path, int64_t modified) {
  if (!path) return ERR_BAD_ARGUMENT;
  struct timespec times[2] = {};
  // Entry 0 is the access time; without UTIME_OMIT its zeros would set it to 1970.
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = static_cast<time_t>(modified);
  return utimensat(AT_FDCWD, path, times, 0) == 0 ? NOERROR : ERR_IO;
}

[[nodiscard]] STATUS MakeFolder(const char* path) {
  if (!path || !*path) return ERR_BAD_ARGUMENT;
  // The process's umask takes permission bits away from 0777.
  if (mkdir(path, 0777) == 0) {
    // Only a folder made by this call is listed, not one already there.
    ListRunOutput(path, true);
    return NOERROR;
  }
  // EEXIST may also mean a plain file holds the name.
  return errno == EEXIST ? ERR_EXISTS : ERR_IO;
}

}  // namespace plat
