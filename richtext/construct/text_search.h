// The replacement of every match in a plain text, and the text actions' step
// over one text run (the search itself is session/text_pattern.h).
#pragma once
#include <cstdint>
#include <string>

#include "platform/types.h"

struct rtaction_info;

// Replaces every match of the action's search text (text 2, number 2 bytes or
// up to its terminator) in the text by its replacement (text 1, number 1
// bytes or up to its terminator) under the chunk's search switches. The new
// text goes to `result` and each match is answered as the operation's first
// short answer; returns the new length, or -1 when the new text would not
// fit 4,095 bytes (the result is then empty).
int32_t ReplaceTextMatches(const char* text, uint32_t length, rtaction_info* context, std::string* result);

// Answers a matched text as the operation's first short answer, cut to
// 4,095 bytes.
void KeepMatchedText(rtaction_info* context, const char* text, uint32_t length);

// The text actions' step over the text run that starts at the current node
// (BEGIN, text-effect font record, text record, colour record, language
// records, END): replaces or highlights matches (2392, 2399, 2373), changes
// the font (2363, 2372), tells whether the font is in use (2368), describes
// the font (13) or drops the language marking (2824). Records it writes go
// through the action's record writer; a modifying action skips the run's
// records it consumed. 0, 257 when the run has no text record, or the
// writer's status.
[[nodiscard]] plat::STATUS ApplyTextActionToRecord(const uint8_t* record, uint16_t signature, uint32_t length,
                                     rtaction_info* context);
