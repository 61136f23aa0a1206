// The closer of the session's open package, registered by the zip subsystem.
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
  // a package exists only once the zip subsystem has made one, and it
  // registers its closer then
  assert(closer);
  if (closer) closer(package);
}
