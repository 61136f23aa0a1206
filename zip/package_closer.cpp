// How a session closes the package it still holds when it ends.
#include "session/session.h"
#include "zip/zip.h"

namespace {

void CloseSessionPackage(zipstorage* package) {
  (void)package->CloseZipReader();  // the session is going: nobody to tell
  delete package;
}

}  // namespace

void RegisterZipPackageCloser() { RegisterPackageCloser(&CloseSessionPackage); }
