// Folders and temporary files of the file system, for the library's file
// work. Nothing here throws; failures are statuses.
#pragma once
#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>

#include "platform/types.h"

namespace plat {

// True when the path names an existing folder.
bool IsDirectory(const char* path);
// Makes one folder (its parent must exist): 0 when it exists afterwards,
// else the system's error number.
int MakeDirectory(const char* path);

// Writes the temporary folder (TMPDIR, TMP, TEMP, else /tmp, with a trailing
// "/") into `folder`: 0, or ERR_TRUNCATED when it does not fit in `size` bytes.
[[nodiscard]] STATUS TempDirectoryInto(char* folder, size_t size);
// Makes a new empty file of a unique name, "<temporary folder><prefix>"
// followed by six characters the system chooses, so that no other file can
// stand in for it, and writes its path into `path`: 0, ERR_TRUNCATED when
// the path does not fit in `size` bytes, ERR_IO when no file can be made.
[[nodiscard]] STATUS CreateTemporaryFile(const char* prefix, char* path, size_t size);
// Makes a new empty folder that only this user may enter or read,
// `<parent><prefix>` followed by six characters the system chooses (`parent`
// ends in "/"), and writes its path into `path`: 0, ERR_TRUNCATED when the
// path does not fit in `size` bytes, ERR_IO when no folder can be made.
[[nodiscard]] STATUS CreatePrivateFolder(const char* parent, const char* prefix, char* path, size_t size);
// Removes the folder and everything below it (links are removed, not
// followed): 0, or ERR_IO when something stays.
[[nodiscard]] STATUS RemoveFolderTree(const char* path);
// A new name beside `path` for a file being written: the path followed by
// ".part", the process's ID, "-" and sixteen random hexadecimal digits.
// Written whole, the file is renamed over `path`, so that a failure leaves
// an existing file as it was; the ID tells a later process whether the
// writer still runs (RemoveStalePartFiles, part_files.h).
std::string PartFileName(const std::string& path);
// Writes the file at `path` through a part file beside it (PartFileName):
// `write` makes the part file at the path it is given and answers 0 or its
// failure. On 0 the part file is renamed over `path` (`rename_failed` when
// that fails); on any failure it is removed, so that no partial file is
// left and a file that stood at `path` is as it was. The status of `write`.
// A path that names a device or another file that is not a regular one (a
// symbolic link included) is handed to `write` as it stands.
[[nodiscard]] STATUS WriteThroughPartFile(const char* path, STATUS rename_failed,
                                          const std::function<STATUS(const char* part)>& write);

// A file written for a caller whose writes go on after the call that opens
// it: opened ("wb" or "w") under a part name beside `path` (PartFileName,
// kept in *part), so that a write that fails, or a process killed midway,
// never leaves a partial file under the path. A path that names a device or
// another file that is not a regular one (a symbolic link included) is
// opened as it stands (*part empty). nullptr, errno set, when it cannot be
// opened.
std::FILE* OpenPartFile(const char* path, const char* mode, std::string* part);
// Closes a file OpenPartFile opened. When `keep` and every write, the flush
// and the close went through, the part file is renamed over the path: true.
// Otherwise the part file is removed (a file that stood at the path is as
// it was): false.
[[nodiscard]] bool ClosePartFile(std::FILE* file, const std::string& part, const char* path, bool keep);
// Before either of the two writers above makes its part file, the part files
// beside `path` that processes no longer running left (killed before they
// could remove them) are removed; those of running processes stay.

// Removes every part file this process is writing through the writers
// above, the private folders its runs made (with what they hold) and the
// files and folders of an output not written whole yet (part_files.h). Safe
// in a signal handler (it takes no lock and allocates nothing): a host
// calls it from the handler of a signal that ends the process, so that no
// part file or unfinished output outlives it.
void RemovePartFilesOfProcess();
// Installs that clean-up for the signals that end a process from outside
// (SIGINT: Ctrl-C, SIGTERM, SIGHUP): each first removes the part files of
// the process, then ends it as the signal would have. A signal the process
// was started to ignore (nohup, a background job) stays ignored. A program
// calls it once, at its start, before it renders or exports.
void RemovePartFilesOnSignals();

}  // namespace plat
