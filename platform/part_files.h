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

// A folder a run made for its own files (a private folder under the
// temporary folder), listed from when it is made until the run removes it
// (UnlistRunFolder): a signal that ends the process removes it with what it
// holds, as it removes part files.
void ListRunFolder(const std::string& folder);
void UnlistRunFolder(const std::string& folder);

// The files and folders a rendering writes beside its output: between
// BeginRunOutputs and EndRunOutputs, each file a part file is renamed into
// where no file stood, and each folder made (MakeDirectory, MakeFolder), is
// listed (ListRunOutput), so that a signal that ends the process before the
// output is whole removes them (files first, then the folders that are
// empty then); EndRunOutputs keeps them (the run is done, or failed and
// says so). A host that renders one output brackets it with the two; a
// list that is full leaves the rest unlisted.
void BeginRunOutputs();
void EndRunOutputs();
void ListRunOutput(const std::string& path, bool folder);

// Removes the part files that processes which no longer run left beside
// `path` (in its folder), once per folder and process: a write whose process
// was killed before it could clean up.
void RemoveStalePartFiles(const std::string& path);

}  // namespace plat
