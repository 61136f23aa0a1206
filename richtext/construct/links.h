// Links: URL links and links to documents of the lookup database. Document,
// view and database links from the chunk's link slots, and their hotspot
// forms, are declared with the other builders (construction.h).
#pragma once
#include <cstdint>

#include "platform/types.h"

struct rtaction_info;

// A URL link: its frame, link hotspot, resource and hotspot begin, then the
// visible text (unless `no_text`), HTML attributes and target of the lent
// option string. A length of 0 is measured. The hotspot stays open.
[[nodiscard]] plat::STATUS CreateURLLinkRun(const char* text, uint16_t length, const char* url, uint16_t url_length,
                              rtaction_info* context, int32_t no_text);
// The same with its text, closed.
[[nodiscard]] plat::STATUS AppendURLLinkHotspot(const char* text, uint16_t length, const char* url, uint16_t url_length,
                                  rtaction_info* context);
// A closed link hotspot to the document `note_id` of the lookup database,
// showing the link text; the options give "Anchor=" and the HTML attributes.
[[nodiscard]] plat::STATUS CreateHypertextLink(const char* link_text, const char* alternate_text, plat::NOTEID note_id,
                                 const char* options, rtaction_info* context);
// One such link (without options) per document that the selection (a
// formula or a view) and key choose, the key being the link text.
[[nodiscard]] plat::STATUS CreateHypertextLinksForSelection(const char* selection, const char* key, const char* alternate_text,
                                              rtaction_info* context);
