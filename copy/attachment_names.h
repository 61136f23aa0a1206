// Attachment names handed out in buffers of a set size.
#pragma once
#include <cstddef>
#include <string>

// The name cut to at most `most` bytes between two characters of the
// platform's set.
std::string NameCut(const std::string& name, size_t most);
// Copies the name, cut between two characters to fit, into `out` of `size`
// bytes with its terminator.
void CopyNameInto(const std::string& name, char* out, size_t size);
