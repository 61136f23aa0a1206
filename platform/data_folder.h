// Where the settings file and the log live (not part of the API).
#pragma once
#include <string>

namespace plat::settings {

// The data directory: NOTES_DATA_DIR, else ./data under the current folder.
std::string DataFolder();

// Case-insensitive comparison of ASCII names.
bool SameName(const char* a, size_t a_len, const char* b, size_t b_len);

}  // namespace plat::settings
