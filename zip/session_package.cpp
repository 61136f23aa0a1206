// The package a session keeps for the imports between calls: the ZIP file
// that "Package=" names, opened once and kept while the calls name it.
#include <cstring>
#include <new>

#include "RAZAviZiredod.h"
#include "session/session.h"
#include "zip/zip.h"

namespace {

void DropSessionPackage(SessionGlobals* globals) {
  (void)globals->SessionPackage->CloseZipReader();  // a package read from is closed whatever its reader answers
  delete globals->SessionPackage;
  globals->SessionPackage = nullptr;
}

// Whether the package was loaded from the path: the same path, byte for
// byte (names that differ in case, or only far into a long path, are other
// files).
bool LoadedFromPath(const zipstorage* package, const char* path) {
  const char* loaded = package->GetPathName();
  return loaded && std::strcmp(loaded, path) == 0;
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
