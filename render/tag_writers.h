// Writers of common markup at MainCursor (caught up first): the line break,
// an open tag and a close tag. Each returns the new cursor.
#pragma once
#include "render/render_context.h"

// One line break; a clearing break when floating content is pending and
// after_float is set; tight adds a one-pixel line height.
char* WriteLineBreak(render_info* context, int after_float, int tight);
// "<tag attributes style=\"style\">", "/" before ">" with self_close outside
// HTML; nothing for a null or empty tag.
char* WriteHTMLOpenTag(render_info* context, const char* tag, const char* attributes,
                       const char* style, int self_close);
// "</tag>" for a tag given and not empty.
char* WriteHTMLCloseTag(render_info* context, const char* tag);
