// The element-type names of the definition language and their look-ups.
#include <cstring>

#include "richtext/engine/chunkdef.h"
#include "session/session.h"

namespace {

// Maps element types to their names and back by way of one table whose index is the type number,
// so 5 is "Row". The order of the entries is therefore fixed by the CHUNK_ constants, and a new
// name belongs at its constant's position. Both look-ups scan the table from the start and ignore
// case.
constexpr const char* kTypeNames[CHUNK_TYPE_COUNT] = {
    "Everything",    "Table",          "Hotspot",        "Button",
    "Section",       "Row",            "Column",         "File",
    "Doclink",       "Text",           "StylizedText",   "RawText",
    "Record",        "OleObject",      "Anchor",         "Graphic",
    "Hyperlink",     "ActionHotspot",  "Popup",          "Field",
    "Event",         "Paragraph",      "XML",            "Subform",
    "ComputedText",  "HTML",           "XHTML",          "HR",
    "PassthruHTML",  "Layer",          "LayoutRegion",   "URLLink",
    "ImageMap",      "GraphicHotspot", "Ignored",        "NonBlankText",
    "ParagraphList", "DelimitedHTML",  "PageBreak",      "TaggedText",
    "TextParagraph", "BulletList",     "NumberList",     "PreSectionParagraph",
    "PreTableParagraph", "PreRTFieldParagraph", "RTField",
};

}  // namespace

const char* ChunkTypeName(int type, const char* fallback) {
  // Guards the table index on both sides, as type is a signed int.
  if (type < 0 || type >= CHUNK_TYPE_COUNT) return fallback;
  return kTypeNames[type];
}

int16_t ChunkTypeFromName(const char* text) {
  // Null and unknown names give the same result as the text "Everything", so a caller can't tell
  // them apart by the type alone.
  if (!text) return CHUNK_EVERYTHING;
  for (int16_t type = 0; type < CHUNK_TYPE_COUNT; ++type) {
    if (CompareAsciiNoCase(text, kTypeNames[type]) == 0) return type;
  }
  return CHUNK_EVERYTHING;
}

int16_t ChunkTypeFromPrefix(const char* text) {
  if (!text) return CHUNK_EVERYTHING;
  const char* end = text + std::strlen(text);
  int16_t best = CHUNK_EVERYTHING;
  size_t best_length = 0;
  for (int16_t type = 0; type < CHUNK_TYPE_COUNT; ++type) {
    const size_t length = std::strlen(kTypeNames[type]);
    // For "TextParagraph 2" both "Text" (4) and "TextParagraph" (13) match, and the longer one
    // replaces the shorter. Names no longer than the best so far are skipped without a comparison.
    if (length > best_length && StartsWithNoCase(text, end, kTypeNames[type])) {
      best = type;
      best_length = length;
    }
  }
  return best;
}
