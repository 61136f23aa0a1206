// The session's package for the JSON imports.
#include "collection/database_package.h"

#include <cstring>
#include <new>

#include "RAZAviZiredod.h"
#include "session/session.h"
#include "zip/zip.h"

namespace {

constexpr size_t kPackagePathCompared = 256;

void DropPackage(SessionGlobals* globals) {
  globals->package->CloseZipReader();
  delete globals->package;
  globals->package = nullptr;
}

bool SamePath(const char* loaded, const char* wanted) {
  if (!loaded) return false;
  const size_t n = strnlen(wanted, kPackagePathCompared);
  const size_t m = strnlen(loaded, kPackagePathCompared);
  return EqualsNoCase(loaded, m, wanted, n);
}

}  // namespace

void PreparePackage(RAZAviZiredod* session, const char* properties) {
  SessionGlobals* globals = session->Globals;
  if (!globals) return;
  char* path = session->ScratchText2;
  if (!properties || !GetOptionValue(properties, "Package=", path)) {
    if (globals->package) DropPackage(globals);
    return;
  }
  if (globals->package && !SamePath(globals->package->GetPathName(), path)) DropPackage(globals);
  if (globals->package) return;
  globals->package = new (std::nothrow) zipstorage(session);
  if (!globals->package) return;
  if (globals->package->LoadDiskFile(path) == 0 && globals->package->OpenZipForReading() == 0)
    globals->package->entries = globals->package->ReadZipDirectory();
}
