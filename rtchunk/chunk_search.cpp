// Which element a name or a text belongs to: the ordinal, in the whole
// item, of the first table, button or layer whose name, or of the first
// text run whose font and text, match inside the chunk or after it.
#include "rtchunk/chunk_search.h"

#include <cstring>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "richtext/construct/construct.h"
#include "richtext/engine/engine.h"
#include "richtext/records/records.h"
#include "richtext/model/model.h"
#include "rtchunk/chunk_targets.h"
#include "session/session.h"

namespace {

inline constexpr uint32_t kAttributesIdLength = 4;  // the ID text's length in the HTML attribute record
// The ID text starts right behind these 26 bytes, so NameIn takes a shorter attribute record as
// one without a name.
inline constexpr uint32_t kAttributesFixed = 26;
inline constexpr uint32_t kButtonLabel = 16;
inline constexpr uint32_t kColourValueAt = 2;      // in the colour marker
inline constexpr uint32_t kCompanionFontAt = 4;

// `compared` limits the comparison to the first characters: "ENTIRE" is compared over 5, so a
// caller's "ENTIR" is enough.
struct KindWord {
  const char* word;
  size_t compared;
  uint16_t kind;
};
// No entry's compared characters begin another's, so the order of the rows does not affect the
// result. A new word must keep that or be placed with care, since the first match wins.
constexpr KindWord kKindWords[] = {
    {"EXACT", 5, 1}, {"ENTIRE", 5, 1}, {"STARTS", 6, 2}, {"ENDS", 4, 3},   {"SUBSTR", 6, 4},
    {"EVENT", 5, 5}, {"NOTFONT", 7, 9}, {"FONT", 4, 8},
};

// The mode of the text test of a kind; kinds 5, 8 and 9 accept any text.
uint16_t TextMode(uint16_t kind) { return kind <= kMatchContains ? kind : uint16_t(kMatchAny); }

// True when each level, apart from the "everything" ones, has exactly one range and is reached by
// "contains" or "after". "Inside" passes only where a further level follows it, so a chunk that
// ends on it is refused, as is one without levels.
bool SimpleDefinition(const KavelRTChunk* chunk) {
  const chunkdef_info* levels = chunk->Context ? chunk->Context->Levels : nullptr;
  if (!levels) return false;
  for (const chunkdef_info* level = levels; level; level = level->next) {
    if (level->type == CHUNK_EVERYTHING) continue;
    const bool relation_ok = level->relation == CHUNK_REL_CONTAINS || level->relation == CHUNK_REL_AFTER ||
                             (level->relation == CHUNK_REL_INSIDE && level->next);
    if (!relation_ok || level->range_count != 1) return false;
  }
  return true;
}

// Locates the chunk's first and last record: false when it has none.
bool LocateWindow(KavelRTChunk* chunk, uint32_t* first, uint32_t* last) {
  const LocatedRecords located = LocateTarget(chunk, kActionFindTextChunk);
  // Cleared after the locating, so a chunk without records makes a search answer 0 without leaving
  // an error.
  chunk->Status = 0;
  *first = located.first;
  *last = located.last;
  return located.found();
}

// For a window of 10 to 20, inside accepts 10 and 20 themselves, while the search after it starts
// at 21.
bool InWindow(uint32_t number, int inside, uint32_t first, uint32_t last) {
  return inside ? number >= first && number <= last : number > last;
}

const cdrecord_info* FirstRecord(const KavelRTChunk* chunk) {
  const rtbody_info* list = chunk->Item && chunk->Item->Backend ? chunk->Item->Backend->records : nullptr;
  return list ? list->first_record : nullptr;
}

// A record of length zero ends a walk just as a null pointer does.
bool Live(const cdrecord_info* n) { return n && n->record_length; }
// The signature that a BEGIN or END record carries for its group; 0 when the record is too short
// to hold one.
uint16_t Named(const cdrecord_info* n) {
  return n->record_length >= kGroupLength ? ReadWord(n->data + kGroupSignature) : 0;
}

// Where the two signatures are equal, as for a button, the element's own record holds its name, so
// it can be found without a group around it.
struct NameSource {
  uint16_t element;  // the signature of the element
  uint16_t naming;   // the record that holds its name
};

bool NameSourceOf(uint16_t type, NameSource* source) {
  switch (type) {
    case CHUNK_TABLE: *source = {kSigPreTable, kSigHtmlAttributes}; return true;
    case CHUNK_BUTTON: *source = {kSigButton, kSigButton}; return true;
    case CHUNK_LAYER: *source = {kSigLayer, kSigHtmlAttributes}; return true;
    default: return false;
  }
}

// Types that FindNamedChunk answers with 0 before it locates the chunk.
bool ReturnsNothingAtOnce(uint16_t type) {
  switch (type) {
    case CHUNK_SECTION: case CHUNK_FILE: case CHUNK_OLEOBJECT: case CHUNK_ANCHOR: case CHUNK_HYPERLINK:
    case CHUNK_ACTIONHOTSPOT: case CHUNK_POPUP: case CHUNK_FIELD: case CHUNK_SUBFORM: case CHUNK_URLLINK:
    case CHUNK_RTFIELD:
      return true;
    default:
      return false;
  }
}

// The name an element's naming record holds; empty when it holds none.
std::pair<const char*, uint32_t> NameIn(const cdrecord_info* n) {
  const char* data = reinterpret_cast<const char*>(n->data);
  const uint32_t length = n->record_length;
  if (n->record_type == kSigButton) {
    if (length <= kButtonLabel) return {"", 0};
    return {data + kButtonLabel, uint32_t(strnlen(data + kButtonLabel, length - kButtonLabel))};
  }
  if (length < kAttributesFixed) return {"", 0};
  // The stated length is cut to the bytes present: a 40-byte record that states 20 yields the 14
  // bytes behind the fixed part.
  const uint32_t stated = ReadWord(n->data + kAttributesIdLength);
  const uint32_t room = length - kAttributesFixed;
  return {data + kAttributesFixed, stated < room ? stated : room};
}

struct Switches {
  int wildcards, case_sensitive, accent_sensitive, word_boundaries, regular_expression;
  const void* charset;
};

// The values are given by position, and the first five fields share one type, so a swapped pair
// would still compile. Keep this list in step with the fields of Switches.
Switches SwitchesOf(KavelRTChunk* chunk) {
  return {chunk->TextWildcards, chunk->CaseSensitive, chunk->AccentSensitive, chunk->SearchWordBoundaries,
          chunk->RegularExpression, ProcessCharsetInfo(chunk->Session)};
}

bool TextPasses(const char* text, uint32_t length, const char* pattern, uint32_t pattern_length, uint16_t kind,
                const Switches& s) {
  const uint16_t mode = TextMode(kind);
  // Leaves before the pattern is looked at, so these kinds accept an element whose name is empty,
  // too.
  if (mode == kMatchAny) return true;
  uint32_t match = 0;
  return MatchTextByMode(text, length, pattern ? pattern : "", pattern_length, mode, s.wildcards, s.case_sensitive,
                         s.accent_sensitive, s.word_boundaries, s.regular_expression, s.charset, &match) != 0;
}

// The record of the group that names the element, before its END; null
// when the END comes first or the element stands alone.
const cdrecord_info* NamingRecord(const cdrecord_info* begin, uint16_t naming) {
  // Counts the groups opened inside the element, so an inner END only lowers the count and the END
  // met at 0 is the element's own. The naming record is accepted at any depth before that.
  int depth = 0;
  for (const cdrecord_info* n = begin->next; Live(n); n = n->next) {
    if (n->record_type == kSigBegin) ++depth;
    if (n->record_type == kSigEnd && depth-- == 0) return nullptr;
    if (n->record_type == naming) return n;
  }
  return nullptr;
}

}  // namespace

uint16_t SearchKindOf(const char* word) {
  if (!word) return 0;
  // Text behind the compared characters is ignored: "starts with" gives 2, as "STARTS" does.
  for (const KindWord& k : kKindWords)
    if (CompareAsciiNoCaseUpTo(word, k.word, k.compared) == 0) return k.kind;
  return 0;
}

uint32_t FindNamedChunkRecords(KavelRTChunk* chunk, int inside, uint32_t first, uint32_t last, const char* name,
                               uint16_t name_length, uint16_t kind, uint16_t element_type) {
  NameSource source;
  if (!first || !last || !NameSourceOf(element_type, &source)) return 0;
  const Switches s = SwitchesOf(chunk);
  uint32_t ordinal = 0;
  // The given length is only an upper bound; a zero byte ends the pattern earlier, and a null name
  // is an empty pattern.
  const uint32_t pattern_length = name ? uint32_t(strnlen(name, name_length)) : 0;
  // Groups of the element's own kind open around the walk: a record of the
  // kind inside one is part of that element. Groups of other kinds (the
  // hotspot a stored button sits in) leave it an element of its own.
  int depth = 0;
  // Starts at the item's first record and not at the window, because the result counts elements
  // over the whole item.
  for (const cdrecord_info* n = FirstRecord(chunk); Live(n); n = n->next) {
    const bool own_group = Named(n) == source.element;
    if (n->record_type == kSigEnd && own_group && depth > 0) --depth;
    const bool begins_group = n->record_type == kSigBegin && own_group;
    // Read before the depth is raised. For BEGIN, button, END the BEGIN is counted and the button
    // record is not, so the group gives one ordinal. A nested BEGIN of the same kind still counts
    // as an element of its own.
    const bool alone = n->record_type == source.element && depth == 0;
    if (begins_group) ++depth;
    if (!begins_group && !alone) continue;
    // Counted before the name and window tests, so elements that fail them keep their number: if
    // the first table has no name and the second one matches, the result is 2.
    ++ordinal;
    const cdrecord_info* naming = begins_group ? NamingRecord(n, source.naming)
                                               : (source.naming == source.element ? n : nullptr);
    if (!naming) continue;
    // The element is tested at each record of its group that lies in the
    // window, from its first record to the one before its END.
    bool in_window = false;
    const cdrecord_info* m = n;
    for (int inner = 0; Live(m); m = m->next) {
      // The starting record is left out of the nesting count, so the END met with `inner` at 0
      // closes this element.
      if (m != n && m->record_type == kSigEnd && inner-- == 0) break;
      if (m != n && m->record_type == kSigBegin) ++inner;
      if (InWindow(m->record_number, inside, first, last)) {
        in_window = true;
        break;
      }
      // An element without a group consists of this one record, so the records behind it must not
      // be tested for it.
      if (!begins_group) break;
    }
    if (!in_window) continue;
    const auto [text, length] = NameIn(naming);
    if (TextPasses(text, length, name, pattern_length, kind, s)) return ordinal;
  }
  return 0;
}

uint32_t FindTextChunkRecords(KavelRTChunk* chunk, int inside, uint32_t first, uint32_t last, const char* text,
                              uint16_t text_length, uint16_t kind, const FontSpec* font, const FontSpecGiven* mask) {
  if (!first || !last) return 0;
  const Switches s = SwitchesOf(chunk);
  const uint32_t pattern_length = text ? uint32_t(strnlen(text, text_length)) : 0;
  uint32_t ordinal = 0;
  // While set, text records belong to the run that the BEGIN already counted and do not raise the
  // ordinal again.
  bool in_group = false;
  const ColorValue* style = nullptr;
  uint32_t font_override = 0;
  bool overridden = false;
  for (const cdrecord_info* n = FirstRecord(chunk); Live(n); n = n->next) {
    const uint16_t sig = n->record_type;
    const bool group_begin = sig == kSigBegin && Named(n) == kSigText;
    if (group_begin) {
      ++ordinal;
      in_group = true;
      style = nullptr;
      for (const cdrecord_info* m = n->next; Live(m) && !(m->record_type == kSigEnd && Named(m) == kSigText);
           m = m->next)
        if (m->record_type == kSigColourMarker && m->record_length >= kColourValueAt + sizeof(ColorValue)) {
          // Points into the loaded record and is not a copy, so it is valid only while the item's
          // records stay loaded. The first marker of the group that is long enough counts.
          style = reinterpret_cast<const ColorValue*>(m->data + kColourValueAt);
          break;
        }
    } else if (sig == kSigEnd && Named(n) == kSigText) {
      in_group = false;
      style = nullptr;
    } else if (sig == kSigText && !in_group) {
      ++ordinal;
    }
    // Tested after the ordinal and the group state are updated, so runs before the window still
    // count and a run that starts before it keeps its style.
    if (!InWindow(n->record_number, inside, first, last)) continue;
    if (sig == kSigTextCompanion && n->record_length >= kCompanionFontAt + 4) {
      // This font replaces the one in the text records that follow. It lasts across a text group's
      // BEGIN and consecutive text records; another kind of record in the window ends it.
      font_override = ReadDword(n->data + kCompanionFontAt);
      overridden = true;
      continue;
    }
    if (sig != kSigText) {
      if (!group_begin) overridden = false;
      continue;
    }
    if (n->record_length < kTextChars) continue;
    const uint32_t font_id = overridden ? font_override : ReadDword(n->data + kTextFont);
    if (!FontMatchesSpecEx(font_id, in_group ? style : nullptr, font, mask)) continue;
    const char* chars = reinterpret_cast<const char*>(n->data) + kTextChars;
    // Kind 0 skips the text test, so the font alone decides. Each text record is tested by itself:
    // a text split over two records is not joined.
    if (kind && !TextPasses(chars, n->record_length - kTextChars, text, pattern_length, kind, s)) continue;
    return ordinal;
  }
  return 0;
}

int ParseReplicaIDText(plat::TIMEDATE* replica_id, const char* text, int allow_empty, int allow_none) {
  if (!replica_id) return 0;
  char digits[17] = {};
  if (text && *text) {
    if (allow_none && StartsWithNoCase(text, nullptr, "*NONE*"))
      std::memset(digits, '0', 16);
    else
      std::strncpy(digits, text, 16);
  } else if (allow_empty) {
    std::memset(digits, '0', 16);
  } else {
    return 0;
  }
  // A text shorter than 16 characters fails here, before the caller's value is written.
  if (std::strlen(digits) != 16 || !IsHexText(digits, 16)) return 0;
  char high[9] = {}, low[9] = {};
  std::memcpy(high, digits, 8);
  std::memcpy(low, digits + 8, 8);
  // "0123456789ABCDEF" puts 0x89ABCDEF into the first value and 0x01234567 into the second.
  replica_id->Innards[0] = uint32_t(std::strtoul(low, nullptr, 16));
  replica_id->Innards[1] = uint32_t(std::strtoul(high, nullptr, 16));
  return 1;
}

uint32_t KavelRTChunk::FindNamedChunk(int inside_chunk, const char* element_type, const char* name,
                                      uint16_t name_length, const char* match_kind, const char*) {
  return Guarded(this, [&]() -> uint32_t {
    if (!Session || !Item || !Context) return 0;
    if (!SimpleDefinition(this)) {
      Status = kStatusMissingArgument;
      return 0;
    }
    // A missing type becomes -1 and is turned away by the next test, before the cast to unsigned
    // could make it a large type number.
    const int16_t type = element_type ? ChunkTypeFromPrefix(element_type) : int16_t(-1);
    if (type < 0 || ReturnsNothingAtOnce(uint16_t(type))) return 0;
    const uint16_t kind = SearchKindOf(match_kind);
    uint32_t first = 0, last = 0;
    if (!LocateWindow(this, &first, &last)) return 0;
    return FindNamedChunkRecords(this, inside_chunk, first, last, name, name_length, kind, uint16_t(type));
  }, 0);
}

uint32_t KavelRTChunk::FindTextChunk(int inside_chunk, const char* text, uint16_t text_length,
                                     const char* match_kind, const char* font_spec) {
  return Guarded(this, [&]() -> uint32_t {
    if (!Session || !Item || !Context) return 0;
    if (!SimpleDefinition(this)) {
      Status = kStatusMissingArgument;
      return 0;
    }
    const uint16_t kind = SearchKindOf(match_kind);
    FontSpec specs[2];
    FontSpecGiven given[2];
    const FontFaceList faces = ItemFontFaces(Item);
    // A font text that cannot be parsed ends the search with 0 before the chunk is located.
    if (ParseFontSpec(font_spec, nullptr, &faces, specs, given)) return 0;
    uint32_t first = 0, last = 0;
    if (!LocateWindow(this, &first, &last)) return 0;
    // The parser is handed arrays of two; the search uses the first entry of each.
    return FindTextChunkRecords(this, inside_chunk, first, last, text, text_length, kind, &specs[0], &given[0]);
  }, 0);
}
