// The HTML renderer: what the rest of the library may call of it. The
// rendering context (render_info) is the renderer's own: other folders hold
// it by pointer and reach it through the functions declared here.
#pragma once
#include <cstdint>

#include "platform/types.h"
#include "render/collection_links.h"
#include "render/engine_runs.h"
#include "render/generation_cache_release.h"
#include "render/option_flags.h"
#include "render/generation_run.h"
#include "render/picture_text_hand_over.h"

class RAZAviZiredod;
struct render_info;

// The exports' escaper: appends the text, escaped for HTML in character
// set `charset` (171: UTF-8 bytes; another set: numeric references), to the
// text dest already holds (room for dest_size bytes in all). The two
// reserved numbers are not read.
void EscapeTextForHTML(RAZAviZiredod* session, uint16_t charset, const char* text, uint16_t length,
                       char* dest, uint32_t dest_size, int drop_line_ends, int blanks_as_nbsp,
                       int reserved1, int reserved2, int no_escape);

inline constexpr uint32_t kTranslationCapacity = 65342;  // the destination's room by default
// Bytes of a CSV field, its opening quote counted, while the field size
// limit is on: its content (its quotes doubled) is cut before it passes
// kCSVFieldContentLimit.
inline constexpr uint32_t kCSVFieldLimit = 32667;
inline constexpr uint32_t kCSVFieldContentLimit = kCSVFieldLimit - 1;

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

// The note's page colour as "#rrggbb" into text ("#ffffff" when it has
// none); nothing for a null text.
void PaperColorToHTML(plat::NOTEHANDLE note, char* text);
