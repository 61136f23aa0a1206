// The package a session keeps for the imports between calls: the ZIP file
// that "Package=" names, opened once and kept while the calls name it.
#include <algorithm>
#include <cstring>
#include <new>

#include "RAZAviZiredod.h"
#include "session/session.h"
#include "zip/zip.h"

namespace {

constexpr size_t kPackagePathCompared = 256;

void DropSessionPackage(SessionGlobals* globals) {
  (void)globals->SessionPackage->CloseZipReader();  // a package read from is closed whatever its reader answers
  delete globals->SessionPackage;
  globals->SessionPackage = nullptr;
}

// Whether the package was loaded from the path: their first 256 characters,
// without regard to case.
bool LoadedFromPath(const zipstorage* package, const char* path) {
  const char* loaded = package->GetPathName();
  if (!loaded) return false;
  const size_t n = std::min(std::strlen(loaded), kPackagePathCompared);
  const size_t m = std::min(std::strlen(path), kPackagePathCompared);
  return EqualsNoCase(loaded, n, path, m);
}

}  // namespace

void PrepareSessionPackage(RAZAviZiredod* session, const char* options) {
  SessionGlobals* globals = session ? session->Globals : nullptr;
  if (!globals) return;
  char path[kOptionValueMax + 1] = "";
  const bool named = options && GetOptionValue(options, "Package=", path) && path[0];
  if (globals->SessionPackage && !(named && LoadedFromPath(globals->SessionPackage, path))) DropSessionPackage(globals);
  if (!named || globals->SessionPackage) return;
  zipstorage* package = new (std::nothrow) zipstorage(session);
  if (!package) return;
  globals->SessionPackage = package;
  if (package->LoadDiskFile(path) == 0 && package->OpenZipForReading() == 0)
    package->entries = package->ReadZipDirectory();
}
