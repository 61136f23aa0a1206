// The MIME type of a file name's extension, from a constant table.
#pragma once
#include <span>

struct mimetype_info {
  const char* extension;  // nullptr in the row that ends the table
  const char* mime_type;
};

// The MIME type of a file name's extension (the text behind its last ".",
// or the whole text when that is empty); "application/octet-stream" when the
// extension is not in the table or there is no text.
const char* MimeTypeFromExtension(const char* name);

// The 222 pairs in ascending order of extension (without regard to case),
// followed by the ending row.
std::span<const mimetype_info> MimeTypeTable();
