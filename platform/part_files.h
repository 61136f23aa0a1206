// The part files this process is writing, kept where a handler of a signal
// that ends the process can find and remove them without allocating, and
// the part files of processes that are gone, removed by the next write
// beside them.
#pragma once
#include <string>

namespace plat {

// Lists a part file being written, from before it is made until it is
// renamed or removed (UnlistPartFile): RemovePartFilesOfProcess (files.h)
// finds it there. A name too long for the list, or a list that is full,
// goes unlisted; the next write beside it after the process has gone
// removes it.
void ListPartFile(const std::string& part);
void UnlistPartFile(const std::string& part);

// Removes the part files that processes which no longer run left beside
// `path` (in its folder), once per folder and process: a write whose process
// was killed before it could clean up.
void RemoveStalePartFiles(const std::string& path);

}  // namespace plat
