// Exclusive file creation: O_CREAT with O_EXCL, so that a name another
// process put in a shared folder first is never opened or truncated.
#include "platform/exclusive_files.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "platform/status.h"

namespace plat {

[[nodiscard]] STATUS CreateFileExclusive(const char* path, std::FILE** file) {
  if (file) *file = nullptr;
  if (!path || !*path || !file) return ERR_BAD_ARGUMENT;
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return errno == EEXIST ? ERR_EXISTS : ERR_IO;
  std::FILE* opened = ::fdopen(fd, "wb");
  if (!opened) {
    ::close(fd);
    ::unlink(path);
    return ERR_IO;
  }
  *file = opened;
  return NOERROR;
}

}  // namespace plat
