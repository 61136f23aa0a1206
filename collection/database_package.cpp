// The session's package for the JSON imports.
#include "collection/database_package.h"

#include <cstring>
#include <new>

#include "RAZAviZiredod.h"
#include "session/session.h"
#include "zip/zip.h"

namespace {

constexpr size_t kPackagePathCompared = 256;

// The reader is closed while the package object still exists, and the pointer is nulled because
// PreparePackage takes a null SessionPackage to mean that nothing is loaded.
void DropPackage(SessionGlobals* globals) {
  globals->SessionPackage->CloseZipReader();
  delete globals->SessionPackage;
  globals->SessionPackage = nullptr;
}

bool SamePath(const char* loaded, const char* wanted) {
  // A package that has no path name matches no request, so PreparePackage replaces it.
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
    if (globals->SessionPackage) DropPackage(globals);
    return;
  }
  // Dropping a package of another path leaves the pointer null. One that survives this test is the
  // wanted file, so the next line returns with its directory already read.
  if (globals->SessionPackage && !SamePath(globals->SessionPackage->GetPathName(), path)) DropPackage(globals);
  if (globals->SessionPackage) return;
  globals->SessionPackage = new (std::nothrow) zipstorage(session);
  if (!globals->SessionPackage) return;
  // The order matters: the directory is read only once loading and opening have both answered 0.
  if (globals->SessionPackage->LoadDiskFile(path) == 0 && globals->SessionPackage->OpenZipForReading() == 0)
    globals->SessionPackage->entries = globals->SessionPackage->ReadZipDirectory();
}
