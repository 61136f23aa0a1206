// Exclusive creation of new files (O_CREAT | O_EXCL, no link followed).
#include "platform/new_file.h"

#include <fcntl.h>
#include <unistd.h>

namespace plat {

std::FILE* CreateNewFile(const char* path, bool binary) {
  if (!path || !path[0]) return nullptr;
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  std::FILE* file = ::fdopen(fd, binary ? "wb" : "w");
  if (!file) ::close(fd);
  return file;
}

}  // namespace plat
