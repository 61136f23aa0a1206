// Creating a file that must not exist yet: the name is claimed in the same
// step as the file is made, so another process that picks the same name in
// a shared folder cannot slip in between a test and the creation, nor lead
// the write somewhere else through a link planted under that name.
#pragma once
#include <cstdio>

namespace plat {

// Opens a new file for writing ("w" or "wb" semantics), readable and
// writable by its owner only. Null when anything of that name exists
// (also a dangling link) or the file cannot be made.
std::FILE* CreateNewFile(const char* path, bool binary);

}  // namespace plat
