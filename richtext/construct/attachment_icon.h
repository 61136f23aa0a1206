// The choices behind an attachment's icon: the image resource that gives the
// icon, and the caption's face and point size.
#pragma once
#include <string>

inline constexpr unsigned kIconFaceSize = 64;

struct AttachmentIconStyle {
  char face[kIconFaceSize];
  int point_size;
};

// "FileIcon=", else "custom/fileicon/<extension>.gif" of the caption's
// extension; empty when the caption has none.
std::string AttachmentIconResource(const char* options, const std::string& caption);
// "IconFont=", else the "TarnoIconFont" setting, else "Arial"; "IconPtSize="
// (absent 12), else the "TarnoIconPtSize" setting, held to 8 to 72.
AttachmentIconStyle ChooseAttachmentIconStyle(const char* options);
