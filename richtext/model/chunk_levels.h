// The levels of a parsed chunk definition: what each level names (relation,
// element type, indexes, qualifier) and the matcher's working fields.
#pragma once
#include <cstddef>
#include <cstdint>

// Relation of a level to the element it names.
enum : int16_t {
  CHUNK_REL_EVERYTHING = 1,
  CHUNK_REL_CONTAINS = 2,
  CHUNK_REL_INSIDE = 3,
  CHUNK_REL_OUTSIDE = 4,
  CHUNK_REL_BEFORE = 5,
  CHUNK_REL_AFTER = 6,
  CHUNK_REL_STARTS_WITH = 7,
  CHUNK_REL_ENDS_WITH = 8,
};

// Element types (the row numbers of the element-type table).
enum : int16_t {
  CHUNK_EVERYTHING = 0,
  CHUNK_TABLE = 1,
  CHUNK_HOTSPOT = 2,
  CHUNK_BUTTON = 3,
  CHUNK_SECTION = 4,
  CHUNK_ROW = 5,
  CHUNK_COLUMN = 6,
  CHUNK_FILE = 7,
  CHUNK_DOCLINK = 8,
  CHUNK_TEXT = 9,
  CHUNK_STYLIZEDTEXT = 10,
  CHUNK_RAWTEXT = 11,
  CHUNK_RECORD = 12,
  CHUNK_OLEOBJECT = 13,
  CHUNK_ANCHOR = 14,
  CHUNK_GRAPHIC = 15,
  CHUNK_HYPERLINK = 16,
  CHUNK_ACTIONHOTSPOT = 17,
  CHUNK_POPUP = 18,
  CHUNK_FIELD = 19,
  CHUNK_EVENT = 20,
  CHUNK_PARAGRAPH = 21,
  CHUNK_XML = 22,
  CHUNK_SUBFORM = 23,
  CHUNK_COMPUTEDTEXT = 24,
  CHUNK_HTML = 25,
  CHUNK_XHTML = 26,
  CHUNK_HR = 27,
  CHUNK_PASSTHRUHTML = 28,
  CHUNK_LAYER = 29,
  CHUNK_LAYOUTREGION = 30,
  CHUNK_URLLINK = 31,
  CHUNK_IMAGEMAP = 32,
  CHUNK_GRAPHICHOTSPOT = 33,
  CHUNK_IGNORED = 34,
  CHUNK_NONBLANKTEXT = 35,
  CHUNK_PARAGRAPHLIST = 36,
  CHUNK_DELIMITEDHTML = 37,
  CHUNK_PAGEBREAK = 38,
  CHUNK_TAGGEDTEXT = 39,
  CHUNK_TEXTPARAGRAPH = 40,
  CHUNK_BULLETLIST = 41,
  CHUNK_NUMBERLIST = 42,
  CHUNK_PRESECTIONPARAGRAPH = 43,
  CHUNK_PRETABLEPARAGRAPH = 44,
  CHUNK_PRERTFIELDPARAGRAPH = 45,
  CHUNK_RTFIELD = 46,
  CHUNK_TYPE_COUNT = 47,  // types 0..46
};

// Qualifier kinds: how a quoted value selects elements (5 is not used).
enum : uint16_t {
  CHUNK_QUAL_NONE = 0,
  CHUNK_QUAL_TEXT = 1,
  CHUNK_QUAL_STARTS = 2,
  CHUNK_QUAL_ENDS = 3,
  CHUNK_QUAL_SUBSTRING = 4,
  CHUNK_QUAL_ID = 6,
  CHUNK_QUAL_NAME = 7,
  CHUNK_QUAL_FONT = 8,
  CHUNK_QUAL_NOTFONT = 9,
};

inline constexpr uint32_t kChunkRangeMax = 100;

// One level of a parsed definition; a definition is a singly linked list of
// levels in text order. Levels come zero-filled from new (AllocateChunkLevel)
// and their qualifier texts from new[]; FreeChunkDefinitions releases both.
struct chunkdef_info {
  int16_t relation;        // CHUNK_REL_*
  int16_t type;            // CHUNK_* element type 0..46
  uint32_t range_count;    // 0 = every target ("*", and always for Everything)
  uint32_t range_from[kChunkRangeMax];
  uint32_t range_to[kChunkRangeMax];  // not above range_from: the single index range_from
  char* qualifier_text;    // owned; the quoted value as the caller wrote it
  uint16_t qualifier_kind; // CHUNK_QUAL_*
  uint8_t font_spec[26];   // filled by the action driver from a Font/NotFont value
  uint8_t font_mask[36];   // which parts of font_spec were given (nine 32-bit switches)
  chunkdef_info* next;

  // Working fields of the matcher during one walk; the parser leaves them 0.
  int32_t target_count;
  int32_t in_target;
  int32_t inside_started;
  int32_t start_mark;
  int32_t saved_hotspot_depth;
  int32_t saved_layer_depth;
  int32_t saved_table_depth;
  int32_t saved_begin_depth;
  uint8_t start_font[4];
  int32_t awaiting_end;    // Outside: its selected element has begun and has not ended yet
  chunkdef_info* inner;
  chunkdef_info* outer;
};

// The matcher's working fields of a level, from target_count to awaiting_end:
// where they start in the level and how many bytes they take.
inline constexpr size_t kLevelMatcherStateAt = offsetof(chunkdef_info, target_count);
inline constexpr size_t kLevelMatcherStateSize = offsetof(chunkdef_info, inner) - kLevelMatcherStateAt;
