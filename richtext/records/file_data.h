// The file data of a note: the file segments of its "$FileData" items.
#pragma once
#include "platform/types.h"

// Writes the file segments of the note's "$FileData" items, in item order, to
// the file at path (replaced). 0 (an empty file without "$FileData"); 257 for
// no path, a file that does not open or an item that is not composite data;
// 1027 for damaged records (a header that cannot be read, a record that runs
// past its item, a segment that declares more data than it holds). A failure
// leaves no file.
[[nodiscard]] plat::STATUS ExportFileDataToFile(plat::NOTEHANDLE note, const char* path);
