// Times and folders of files on disk.
#pragma once
#include <cstdint>

#include "platform/types.h"

namespace plat {

// The file's creation and modification times as Unix seconds (UTC). The
// creation time is the file's birth time where the file system keeps one,
// else its modification time. ERR_IO when the file's status cannot be read.
[[nodiscard]] STATUS FileTimes(const char* path, int64_t* created, int64_t* modified);

// Sets the file's modification time (Unix seconds, UTC), keeping its access
// time. ERR_IO when the file does not exist or the time cannot be set.
[[nodiscard]] STATUS SetFileModifiedTime(const char* path, int64_t modified);

// Creates one folder (its parent must exist). ERR_EXISTS when something of
// that name is already there, ERR_IO for any other failure.
[[nodiscard]] STATUS MakeFolder(const char* path);

}  // namespace plat
