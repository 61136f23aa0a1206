// The fields of a form copied for a rendered note (action 2829): next to
// each field, what the rendered document holds in it.
#pragma once
#include <cstdint>

#include "platform/types.h"

struct rtaction_info;

// Runs before the record copier's own rules at a field record (0xFF8A) or a
// BEGIN naming one, the action's node being the record's node: a keyword
// field gets a keyword list with the document's choices marked (framed by a
// control when its style asks), a colour or time-zone field a control with
// the document's value. A field group right after a section title's END is
// passed over whole: *pass_over is then set, the node moved to the group's
// last record, and the record is not to be written. 263 when the pool is
// exhausted, else the status of the last write.
[[nodiscard]] plat::STATUS RenderNoteField(const uint8_t* record, uint16_t signature, uint32_t length, rtaction_info* context,
                             bool* pass_over);
