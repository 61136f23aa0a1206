// The icon of a file type.
#pragma once

// The base64 text of a GIF icon for the file name's extension (any case);
// the default icon without an extension or with one of 11 characters or more.
const char* GetFileTypeIconBase64(const char* file_name);
