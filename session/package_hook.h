// The session's open package (kept between JSON imports) belongs to the zip
// subsystem, which lies above the session: it registers how a package is
// closed and deleted at the library's start-up, and the session's destructor
// closes its package through that.
#pragma once

class zipstorage;

using PackageCloser = void (*)(zipstorage* package);

// The closer stays registered for the life of the process.
void RegisterPackageCloser(PackageCloser closer);
// Closes and deletes the package with the registered closer.
void ClosePackage(zipstorage* package);
