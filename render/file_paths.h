// Paths and URLs of written files. Paths split at "\" and "/" alike.
#pragma once
#include <cstddef>

// Rewrites text in place into URL form and returns its new length: a drive
// path ("C:\out\img\") becomes "file:///C:/out/img"; any other path
// ("/images/", "img\small") stays a path; then one trailing "\" or "/" is
// dropped and every "\" becomes "/". A text that already is a URL
// ("scheme://...") only loses a trailing "/"; an empty text stays empty.
// text and scratch hold `capacity` bytes; a result that would not fit is
// refused (the text becomes empty).
size_t MakeFileURL(char* text, char* scratch, size_t capacity);

// The last "\" or "/" of a path, or null.
const char* LastPathSeparator(const char* path);
// Drops one trailing character of `separators` ("\\/" for both).
void DropTrailingSeparator(char* path, const char* separators);
