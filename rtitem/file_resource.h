// The content of a file resource: one value of a file header record naming
// the extension and the content in file segment records.
#pragma once
#include <cstddef>
#include <cstdint>

// Whether content of `size` bytes, with an extension of that length, fits
// the file resource's one value.
bool FileResourceContentFits(size_t extension_length, uint64_t size);
