// The closer of the session's open package, registered by the zip subsystem
// at the library's start-up.
#include "session/package_hook.h"

#include <atomic>
#include <cassert>

namespace {

std::atomic<PackageCloser> g_closer{nullptr};

}  // namespace

void RegisterPackageCloser(PackageCloser closer) { g_closer.store(closer); }

void ClosePackage(zipstorage* package) {
  if (!package) return;
  const PackageCloser closer = g_closer.load();
  // the library's start-up registers the closer before any session exists
  assert(closer);
  if (closer) closer(package);
}
