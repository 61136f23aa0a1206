// Files created only when nothing of that name exists yet.
#pragma once
#include <cstdio>

#include "platform/types.h"

namespace plat {

// Creates the file for writing, readable and writable by the owner only,
// failing when anything of that name exists (a file, a folder or a link,
// which is never followed): ERR_EXISTS; any other failure ERR_IO. On
// success *file is open for binary writing.
[[nodiscard]] STATUS CreateFileExclusive(const char* path, std::FILE** file);

}  // namespace plat
