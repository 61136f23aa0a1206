// Text services of the renderer that other parts of the library call: text
// into the export character set, and formulas prepared for evaluation on a
// rendered item.
#pragma once
#include <cstdint>

#include "platform/types.h"
#include "render/render_context.h"

class RAZAviZiredod;

inline constexpr uint32_t kTranslationCapacity = 65342;  // the destination's room by default

// Converts LMBCS text into the character set of the running collection
// export (the text as it is without one). *size: the destination's room in
// (kTranslationCapacity when size is null or holds 0), the result's length
// out; dest is zero-filled to the room first. Line-end mode, for text that
// holds zero bytes (LMBCS line ends): 1 "\n", 2 "\r\n", 3 nothing, 4 a
// blank; 0 translates the text whole. A character the set does not have
// becomes "?". Returns 0.
[[nodiscard]] plat::STATUS TranslateTextToCharset(RAZAviZiredod* session, const char* text, uint32_t length,
                                    char* dest, uint32_t* size, uint16_t mode);
[[nodiscard]] plat::STATUS TranslateTextToCharsetPlain(RAZAviZiredod* session, const char* text, uint32_t length,
                                         char* dest, uint32_t* size);

// Rewrites a compiled formula in place (room for `capacity` bytes) before
// it is evaluated for an item: with flag 128 "@ThisName" becomes the item's
// name in quotes and "@ThisValue" the name itself; the document-state
// functions (@IsNewDoc, @IsDocBeingLoaded, ...Recalculated, ...Mailed,
// ...Saved, ...Edited) become @Yes or @No by the flags (bits of 0xBF). The
// new length, or the old one when nothing changed or a step failed (also
// when the result would not fit). text_switch is passed to the platform and
// is 0 for every caller.
uint16_t PrepareHideWhenFormula(const char* field_name, uint16_t flags, int text_switch,
                                char* formula, uint16_t length, uint32_t capacity);

// 1 when every paragraph of the table that begins at *record is hidden (its
// paragraph definitions are on the run's hidden list, or it has none); the
// pointer then moves past the table's end. Else 0, the pointer unchanged.
int SkipHiddenTable(render_info* context, cdrecord_info** record);
