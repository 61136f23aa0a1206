// The inserting actions: what each writes in front of a target (`before`,
// the chunk's append flag 0) or behind it (append flag 1).
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/types.h"

struct rtaction_info;

// 1 for the action codes that insert new content at a target.
bool IsInsertingAction(uint16_t code);
// Writes the action's new content at the target's edge.
[[nodiscard]] plat::STATUS WriteInsertedContent(const uint8_t* record, uint16_t signature, uint32_t length,
                                  rtaction_info* context, bool before);

// AppendText and AppendPassthruHTML.
[[nodiscard]] plat::STATUS InsertText(const uint8_t* record, uint16_t signature, uint32_t length, rtaction_info* context,
                        bool before);
[[nodiscard]] plat::STATUS InsertNewLinesOrTabs(rtaction_info* context);
[[nodiscard]] plat::STATUS InsertAnchor(rtaction_info* context, bool before);
[[nodiscard]] plat::STATUS InsertPageBreak(rtaction_info* context);
[[nodiscard]] plat::STATUS InsertParagraph(rtaction_info* context, bool before);
// Tables, fields, hotspots, resources, graphics, layers, links and copies.
[[nodiscard]] plat::STATUS InsertElement(rtaction_info* context, bool before);
// AppendImportFile, AppendHTML and AppendFileAttachment.
[[nodiscard]] plat::STATUS InsertImportedFile(rtaction_info* context);
[[nodiscard]] plat::STATUS InsertHTML(rtaction_info* context);
[[nodiscard]] plat::STATUS InsertFileAttachment(rtaction_info* context);
// The names of a file attached to the note: shown, the file-name part of
// `name` (else of the path), at most 255 characters; stored, the same, or
// "Att<n><extension>" with the first n from 0 to 999 not taken when the note
// has an attachment of that name and the options do not say
// "AlreadyAttached=Yes". 257 when every generated name is taken. Both
// buffers hold kAttachmentNameSize bytes.
inline constexpr size_t kAttachmentNameMax = 255;
inline constexpr size_t kAttachmentNameSize = kAttachmentNameMax + 16;  // room for "Att<n>" before the extension
[[nodiscard]] plat::STATUS ChooseAttachmentName(plat::NOTEHANDLE note, const char* options, const char* path,
                                  const char* name, char* shown, char* stored);
// AppendRow: the table depth of the rows, set at every target's start, and
// the rows of the located record range.
void SetRowTargetDepth(rtaction_info* context);
[[nodiscard]] plat::STATUS InsertRows(uint16_t signature, rtaction_info* context, bool before);
// Copies the rows the chunk located (the session's target record window)
// at the current point, the cell texts of the session with them.
[[nodiscard]] plat::STATUS CopyLocatedRows(rtaction_info* context);
