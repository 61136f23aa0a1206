// The icon of an attached file drawn by the companion library: the picture
// of the file's type with a caption under it, as a GIF.
#pragma once
#include <string>

#include "platform/types.h"

class RAZAviZiredod;

// Draws the icon of the extension (with its dot; null for a plain page) with
// the caption under it, in the point size and face (null: the library's
// own), within the room of one icon in a pool block of the session. The
// GIF's bytes, empty when the drawing failed; its status in `status`.
std::string DrawFileTypeIcon(RAZAviZiredod* session, const char* caption, const char* extension, int point_size,
                             const char* face, plat::STATUS* status);
