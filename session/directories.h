// Folders of the file system the library writes into.
#pragma once
#include <string>
#include <string_view>

// Makes every missing folder of the path ("/" and "\" both separate
// folders): 1 when the folder exists afterwards, 0 otherwise, with the
// failure written to the log.
int CreateDirectoryPath(const char* path);

// Makes a name from a document, a message or a page safe as one file name
// inside a folder the host chose: "/", "\" and ":" become "_", and "." and
// ".." become "_".
std::string SafeFileName(const std::string& name);

// The file-name part of a path: after its last "\" or "/", whichever comes
// later; the whole path when it has neither.
const char* FileNamePart(const char* path);
std::string_view FileNamePart(std::string_view path);
// Its twin, the folder part: up to and with that last separator; empty when
// the path has none. FolderPart(p) followed by FileNamePart(p) is p.
std::string_view FolderPart(std::string_view path);
