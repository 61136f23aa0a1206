// Paragraph definitions that would render alike, taken as one: the renderer
// keeps the groups in its context before a run writes the style classes.
#pragma once
#include <cstdint>

struct rtaction_info;
struct render_info;

// Groups the paragraph definitions of the item the action works on that
// would render alike, records the groups in the renderer context (the
// definition list and the translation table) and rewrites the paragraph
// IDs of the loaded records to each group's first definition. 0, or 263
// (no table kept, the records unchanged).
[[nodiscard]] uint16_t ConsolidateParagraphDefinitions(rtaction_info* action, render_info* context);
