// What the inserting actions share at the edge of a target: the font of new
// text, paragraph starts and definitions, coloured text, the lead-in at the
// first record of an item, and marking the item modified.
#pragma once
#include <cstdint>

#include "platform/types.h"
#include "richtext/construct/construct.h"
#include "richtext/records/records.h"

struct rtaction_info;
struct cdrecord_info;

// 1 when new content goes before the target (the chunk's append flag is 0).
bool InsertsBefore(const rtaction_info* context);

// The item's last text header-and-font, with the action's font applied when
// `apply` is true; an RGB colour the font names becomes the session's
// pending extended colour.
void BuildTextFont(rtaction_info* context, bool apply, uint8_t header[kTextChars]);
// Whether the action's font applies to the text of AppendText (PermanentPen
// or a font specification of the call) or of AppendNewLines and AppendTabs
// (PermanentPen only).
bool TextFontApplies(const rtaction_info* context, bool pen_only);

[[nodiscard]] plat::STATUS WriteParagraphStart(rtaction_info* context);
[[nodiscard]] plat::STATUS WriteCurrentPab(rtaction_info* context);
[[nodiscard]] plat::STATUS WriteCurrentPabRef(rtaction_info* context);
// A paragraph definition (90-byte area, its own length word) under the next
// free ID (max_pab_id + 1); the current reference takes that ID.
[[nodiscard]] plat::STATUS WriteNewParagraphDefinition(rtaction_info* context, uint8_t* pab);
// A text record; with a pending extended colour, inside a BEGIN/END group
// with a colour marker after the text.
[[nodiscard]] plat::STATUS WriteColouredText(rtaction_info* context, const char* text, uint16_t length,
                               const uint8_t header[kTextChars]);
// A paragraph start and an empty text record in the default font, when the
// insertion point is the item's first record.
[[nodiscard]] plat::STATUS WriteLeadIn(rtaction_info* context);
// An empty text record in the item's last text font.
[[nodiscard]] plat::STATUS WriteEmptyTextInLastFont(rtaction_info* context);
void MarkItemModified(rtaction_info* context);

// The node before the one being walked (the item's last at the end of the walk).
cdrecord_info* NodeBeforeCurrent(const rtaction_info* context);
