// What the attachment modes share: the caption wrapper and link style, the
// bottom-of-page appendix of attached pictures and the icon picture.
#pragma once
#include <cstdint>
#include <string>

#include "platform/types.h"
#include "render/elements/hotspot_internal.h"
#include "render/render_parts.h"

struct attachment_wrapper {
  const char* wrapper = "";  // written before the link
  const char* style = "";    // added to the link's tag
  const char* close = "";    // closes the wrapper
  const char* anchor_close = "";  // closes a link left open, then the wrapper
};

inline constexpr int32_t kCaptionLinkEntry = 1, kCaptionLinkClosed = 2;
// Closes the caption wrapper left open (AttachmentCaptionClose) with its
// link: the link's element entry, else the text that closes both.
void CloseAttachmentCaption(render_info* context);
// The wrapper and link style chosen by "UseAttachCaption=".
attachment_wrapper ChooseAttachmentWrapper(const render_info* context);
// The file name holds ".gif", ".jpg", ".jpeg" or ".png" (any case).
bool IsPictureFileName(const char* name);
// The value of "ExtraFileHotspotParams=", empty when absent.
std::string ExtraFileHotspotParams(render_info* context);
// The anchor name of a picture's appendix entry: the name with "-" for every
// "/" and ".".
std::string BottomAnchorName(const char* name);
// The link to the appendix entry of a picture attachment (anchor name
// escaped), with the wrapper and link style.
void WriteBottomAnchor(render_info* context, const attachment_wrapper& wrapper, const std::string& anchor);
// Appends the appendix entry (and the heading, while the appendix is empty).
// `source` is the picture's address, already fit for an attribute. 0, or
// 263 when memory is short (kept as the run's write status too).
[[nodiscard]] uint16_t AddBottomAttachment(render_info* context, const std::string& anchor, const std::string& source);
// The note being rendered (the item's evaluation note, else its own).
plat::NOTEHANDLE AttachmentNote(const render_info* context);
// The text with &, <, >, " and ' as character references.
void EscapeForAttribute(const std::string& text, std::string* out);
// The caption drawn under an attachment's icon: the file name (in the
// internal character set) in UTF-8, at most 255 bytes.
std::string AttachmentIconCaption(const char* file_name);
// Writes the attachment's icon picture (a GIF drawn with its file name as
// caption) as a data URI, followed by "</a>"; the drawing's status.
uint16_t WriteAttachmentIcon(render_info* context);

// The modes that write the file beside the output (DISK), and the two of
// mail bodies (NAME and REF).
uint16_t AttachmentToDisk(render_info* context, hotspot_call* call, const attachment_wrapper& wrapper);
uint16_t AttachmentByName(render_info* context, const attachment_wrapper& wrapper);
uint16_t AttachmentByReference(render_info* context, const attachment_wrapper& wrapper);
