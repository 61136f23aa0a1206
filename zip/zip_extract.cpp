// Writing every entry of a package under a folder on disk.
#include <cstdio>
#include <cstring>
#include <string>

#include "zip/zip.h"
#include "zip/zip_files.h"

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Whether an entry name stays inside the folder it is extracted to: not
// absolute, no drive, no ".." part. Names come from the package, so they
// must not steer the path anywhere else.
bool StaysInside(const char* name) {
  if (IsSeparator(name[0])) return false;
  if (((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')) && name[1] == ':')
    return false;
  for (const char* part = name; *part;) {
    const size_t length = std::strcspn(part, "/\\");
    if (length == 2 && part[0] == '.' && part[1] == '.') return false;
    part += length;
    if (*part) ++part;
  }
  return true;
}

// The entry name with every separator made "/".
std::string PosixName(const char* name) {
  std::string result(name);
  for (char& c : result)
    if (c == '\\') c = '/';
  return result;
}

bool WriteFile(const std::string& path, const zipentry* entry) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return false;
  const size_t written = entry->length ? std::fwrite(entry->data, 1, entry->length, out) : 0;
  const int closed = std::fclose(out);
  return written == entry->length && closed == 0;
}

// Creates each folder of the name after the base folder in turn.
void MakeFolders(const std::string& folder, const std::string& name) {
  for (size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1))
    MakeFolder((folder + name.substr(0, slash)).c_str());
}

}  // namespace

int zipstorage::ExtractZipToFolder(int reload, const char* folder) {
  if (!folder) return 1;
  for (zipentry* entry = entries; entry; entry = entry->next) {
    if (LoadZipEntry(entry, reload) == 2) return 2;
    if (!StaysInside(entry->name)) return 1;
    const std::string name = PosixName(entry->name);
    if (entry->data || name.empty() || name.back() != '/') {
      if (!WriteFile(folder + name, entry)) return 1;
    } else {
      MakeFolders(folder, name);
    }
  }
  return 0;
}
