// The choices behind an attachment's icon: the image resource that gives the
// icon, and the caption's face and point size.
#pragma once
#include <cstdint>
#include <string>

#include "platform/types.h"

struct rtaction_info;
class RAZAviZiredod;

inline constexpr unsigned kIconFaceSize = 64;

struct AttachmentIconStyle {
  char face[kIconFaceSize];
  int point_size;
};

// "FileIcon=", else "custom/fileicon/<extension>.gif" of the caption's
// extension; empty when the caption has none.
std::string AttachmentIconResource(const char* options, const std::string& caption);
// "CUSTOM," and the base64 of the picture of the database's image resource
// of that name, as the icon drawer takes it; null when there is none. Freed
// with FreeIconSource, `heap` as it was set.
char* ReadIconResource(RAZAviZiredod* session, plat::DBHANDLE db, const std::string& name, int* heap);
void FreeIconSource(RAZAviZiredod* session, char* text, int heap);
// "IconFont=", else the "TarnoIconFont" setting, else "Arial"; "IconPtSize="
// (absent 12), else the "TarnoIconPtSize" setting, held to 8 to 72.
AttachmentIconStyle ChooseAttachmentIconStyle(const char* options);

// Attaches the file at `path` to the note (unless the options say it is
// already attached) and writes its hotspot: the file's own icon, an icon
// from an image resource, or a built-in one, captioned with `shown_name`.
[[nodiscard]] plat::STATUS AttachFileWithIcon(const char* path, const char* stored_name, const char* shown_name,
                                              int32_t own_icon, const char* options, rtaction_info* context);
