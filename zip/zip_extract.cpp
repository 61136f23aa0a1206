// Writing every entry of a package under a folder on disk.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/files.h"
#include "zip/zip.h"
#include "zip/zip_files.h"

namespace {

// The entry name with every separator made "/".
std::string PosixName(const char* name) {
  std::string result(name);
  for (char& c : result)
    if (c == '\\') c = '/';
  return result;
}

// The parts of a "/" name, without empty and "." parts.
std::vector<std::string> PartsOf(const std::string& name) {
  std::vector<std::string> parts;
  for (size_t at = 0; at <= name.size();) {
    size_t slash = name.find('/', at);
    if (slash == std::string::npos) slash = name.size();
    std::string part = name.substr(at, slash - at);
    if (!part.empty() && part != ".") parts.push_back(std::move(part));
    at = slash + 1;
  }
  return parts;
}

// A descriptor closed when it goes out of scope.
struct Descriptor {
  int fd;
  explicit Descriptor(int value) : fd(value) {}
  ~Descriptor() {
    if (fd >= 0) close(fd);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
};

// Opens the folder `part` inside the folder `parent`, making it first when
// asked. A link already standing there is not followed: the package's
// names must not lead out of the folder through it. -1 when it fails.
int OpenSubfolder(int parent, const std::string& part, bool make) {
  if (make && mkdirat(parent, part.c_str(), 0777) != 0 && errno != EEXIST) return -1;
  return openat(parent, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Walks the folders of the parts but the last `keep` ones below the base
// folder: a descriptor of the innermost, or -1.
int OpenFolders(const char* base, const std::vector<std::string>& parts, size_t keep, bool make) {
  int folder = open(base, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (size_t i = 0; folder >= 0 && i + keep < parts.size(); ++i) {
    Descriptor parent(folder);
    folder = OpenSubfolder(parent.fd, parts[i], make);
  }
  return folder;
}

bool WriteAll(int fd, const uint8_t* bytes, uint32_t length) {
  while (length > 0) {
    const ssize_t n = write(fd, bytes, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    length -= uint32_t(n);
  }
  return true;
}

// Writes the entry's data under its name; its folders must be there. A
// link standing at the name or on the way is not followed (the entry
// fails). The data goes to a new part file beside the name, renamed over
// it when written whole, so that a failed or interrupted extraction leaves
// no partial file.
bool WriteFile(const char* base, const std::vector<std::string>& parts, const zipentry* entry) {
  if (parts.empty()) return false;
  Descriptor folder(OpenFolders(base, parts, 1, false));
  if (folder.fd < 0) return false;
  struct stat standing {};
  if (fstatat(folder.fd, parts.back().c_str(), &standing, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(standing.st_mode))
    return false;
  const std::string part = plat::PartFileName(parts.back());
  Descriptor out(openat(folder.fd, part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (out.fd < 0) return false;
  const bool written = WriteAll(out.fd, entry->data, entry->length);
  const int closed = close(out.fd);
  out.fd = -1;
  if (written && closed == 0 && renameat(folder.fd, part.c_str(), folder.fd, parts.back().c_str()) == 0) return true;
  unlinkat(folder.fd, part.c_str(), 0);
  return false;
}

// Creates each folder of the name below the base folder in turn.
void MakeFolders(const char* base, const std::vector<std::string>& parts) {
  Descriptor folder(OpenFolders(base, parts, 0, true));
}

}  // namespace

int zipstorage::ExtractZipToFolder(int reload, const char* folder) {
  if (!folder) return 1;
  for (zipentry* entry = entries; entry; entry = entry->next) {
    if (LoadZipEntry(entry, reload) == 2) return 2;
    if (!EntryNameStaysInside(entry->name)) return 1;
    const std::string name = PosixName(entry->name);
    const std::vector<std::string> parts = PartsOf(name);
    if (entry->data || name.empty() || name.back() != '/') {
      if (!WriteFile(folder, parts, entry)) return 1;
    } else {
      MakeFolders(folder, parts);
    }
  }
  return 0;
}
