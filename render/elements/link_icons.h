// The pictures that stand beside Notes links.
#pragma once

enum class link_icon_kind { kAnchor = 0, kDocument = 1, kView = 2, kDatabase = 3, kBroken = 4 };

struct link_icon {
  const char* file_name;  // "doclink.gif" and the like
  const char* base64;     // the GIF
  const char* label;      // "doclink", ...; null for the broken link
};

const link_icon& LinkIcon(link_icon_kind kind);
