// Parser of chunk definitions: splits the text into ";"-separated levels and
// reads each level's relation, element type, qualifier and index ranges.
// Keywords are matched without regard to case; quoted values keep the case in
// which the caller wrote them. The parser works on the caller's text in place
// and never reads beyond its terminator or beyond kMaxChunkDefinitionLength.
#include <cstdint>
#include <cstring>
#include <new>

#include "richtext/engine/chunkdef.h"
#include "session/session.h"

namespace {

struct RelationWord {
  const char* word;
  int16_t relation;
};

// Tested in this order, each as a prefix of the level.
constexpr RelationWord kRelationWords[] = {
    {"EVERYTHING", CHUNK_REL_EVERYTHING}, {"CONTAINS", CHUNK_REL_CONTAINS},
    {"INSIDE", CHUNK_REL_INSIDE},         {"OUTSIDE", CHUNK_REL_OUTSIDE},
    {"BEFORE", CHUNK_REL_BEFORE},         {"AFTER", CHUNK_REL_AFTER},
    {"START", CHUNK_REL_STARTS_WITH},     {"END", CHUNK_REL_ENDS_WITH},
};

struct TypeWord {
  const char* word;
  int16_t type;
};

// Tested in this order, each as a prefix of the type word: a longer word that
// begins with a shorter one stands before it.
constexpr TypeWord kTypeWords[] = {
    {"EVERYTHING", CHUNK_EVERYTHING},
    {"TABLE", CHUNK_TABLE},
    {"HOTSPOT", CHUNK_HOTSPOT},
    {"COLUMN", CHUNK_COLUMN},
    {"ROW", CHUNK_ROW},
    {"BUTTON", CHUNK_BUTTON},
    {"SECTION", CHUNK_SECTION},
    {"DOCLINK", CHUNK_DOCLINK},
    {"FILE", CHUNK_FILE},
    {"RECORD", CHUNK_RECORD},
    {"STYLIZEDTEXT", CHUNK_STYLIZEDTEXT},
    {"RAWTEXT", CHUNK_RAWTEXT},
    {"OLEOBJECT", CHUNK_OLEOBJECT},
    {"ANCHOR", CHUNK_ANCHOR},
    {"GRAPHICHOTSPOT", CHUNK_GRAPHICHOTSPOT},
    {"GRAPHIC", CHUNK_GRAPHIC},
    {"HYPERLINK", CHUNK_HYPERLINK},
    {"POPUP", CHUNK_POPUP},
    {"ACTIONHOTSPOT", CHUNK_ACTIONHOTSPOT},
    {"FIELD", CHUNK_FIELD},
    {"EVENT", CHUNK_EVENT},
    {"PARAGRAPHLIST", CHUNK_PARAGRAPHLIST},
    {"BULLETLIST", CHUNK_BULLETLIST},
    {"NUMBERLIST", CHUNK_NUMBERLIST},
    {"PRESECTIONPARAGRAPH", CHUNK_PRESECTIONPARAGRAPH},
    {"PRETABLEPARAGRAPH", CHUNK_PRETABLEPARAGRAPH},
    {"PARAGRAPH", CHUNK_PARAGRAPH},
    {"XML", CHUNK_XML},
    {"HTML", CHUNK_HTML},
    {"XHTML", CHUNK_XHTML},
    {"SUBFORM", CHUNK_SUBFORM},
    {"COMPUTEDTEXT", CHUNK_COMPUTEDTEXT},
    {"HORIZONTALRULE", CHUNK_HR},
    {"HR", CHUNK_HR},
    {"PASSTHRUHTML", CHUNK_PASSTHRUHTML},
    {"LAYER", CHUNK_LAYER},
    {"LAYOUT", CHUNK_LAYOUTREGION},
    {"URLLINK", CHUNK_URLLINK},
    {"IMAGEHOTSPOT", CHUNK_GRAPHICHOTSPOT},
    {"IMAGEMAP", CHUNK_IMAGEMAP},
    {"IGNORE", CHUNK_IGNORED},
    {"DELIMITEDHTML", CHUNK_DELIMITEDHTML},
    {"PAGEBREAK", CHUNK_PAGEBREAK},
    {"RTFIELD", CHUNK_RTFIELD},
    {"PRERTFIELDPARAGRAPH", CHUNK_PRERTFIELDPARAGRAPH},
    {"TEXTPARAGRAPH", CHUNK_TEXTPARAGRAPH},
    {"TEXT", CHUNK_TEXT},
    {"NONBLANKTEXT", CHUNK_NONBLANKTEXT},
    {"TAGGEDTEXT", CHUNK_TAGGEDTEXT},
};

struct QualifierWord {
  const char* word;
  uint16_t kind;
};

// "SUBSTR" also reads the printed "Substring".
constexpr QualifierWord kQualifierWords[] = {
    {"STARTS", CHUNK_QUAL_STARTS}, {"ENDS", CHUNK_QUAL_ENDS}, {"SUBSTR", CHUNK_QUAL_SUBSTRING},
    {"ID", CHUNK_QUAL_ID},         {"NAME", CHUNK_QUAL_NAME}, {"FONT", CHUNK_QUAL_FONT},
    {"NOTFONT", CHUNK_QUAL_NOTFONT},
};

// The first row whose word begins [p, end), or nullptr.
template <class Row, size_t N>
const Row* MatchPrefix(const Row (&rows)[N], const char* p, const char* end) {
  for (const Row& row : rows) {
    if (StartsWithNoCase(p, end, row.word)) return &row;
  }
  return nullptr;
}

bool IsBlank(char c) { return c == ' '; }
bool IsQuote(char c) { return c == '\'' || c == '"' || c == '|'; }
// The white space that the C library's number conversion skips.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

const char* SkipBlanks(const char* p, const char* end) {
  while (p != end && IsBlank(*p)) ++p;
  return p;
}

const char* Find(const char* p, const char* end, char c) {
  const void* hit = p == end ? nullptr : std::memchr(p, c, static_cast<size_t>(end - p));
  return hit ? static_cast<const char*>(hit) : end;
}

// A decimal number as the C library reads one (white space, an optional
// sign, digits; no digits give 0), limited to the 32-bit signed range and
// kept as its 32-bit pattern.
uint32_t ReadDecimal(const char* p, const char* end) {
  constexpr int64_t kLimit = int64_t{1} << 31;
  while (p != end && IsSpace(*p)) ++p;
  bool negative = false;
  if (p != end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  int64_t value = 0;
  for (; p != end && IsAsciiDigit(*p); ++p) {
    value = value * 10 + (*p - '0');
    if (value > kLimit) value = kLimit;
  }
  if (negative) value = -value;
  if (value > kLimit - 1) value = kLimit - 1;
  return static_cast<uint32_t>(static_cast<int32_t>(value));
}

// Index text: empty -> the single index 1; any "*" -> every target;
// otherwise ","-separated ranges "from" or "from-to".
[[nodiscard]] uint16_t ParseIndexText(const char* p, const char* end, chunkdef_info* level) {
  if (p == end) {
    level->range_count = 1;
    level->range_from[0] = 1;
    return 0;
  }
  if (Find(p, end, '*') != end) return 0;
  for (;;) {
    const char* comma = Find(p, end, ',');
    if (level->range_count == kChunkRangeMax) return kStatusBadArgument;
    const char* dash = p == comma ? comma : Find(p + 1, comma, '-');
    level->range_from[level->range_count] = ReadDecimal(p, comma);
    level->range_to[level->range_count] = dash == comma ? 0 : ReadDecimal(dash + 1, comma);
    ++level->range_count;
    if (comma == end) return 0;
    p = comma + 1;
  }
}

[[nodiscard]] uint16_t CopyQualifierValue(const char* begin, const char* end, chunkdef_info* level) {
  const size_t length = static_cast<size_t>(end - begin);
  char* copy = new (std::nothrow) char[length + 1];
  if (!copy) return kStatusOutOfMemory;
  std::memcpy(copy, begin, length);
  copy[length] = '\0';
  level->qualifier_text = copy;
  return 0;
}

// The text behind the type word: an optional qualifier (a keyword and a
// quoted value) and the index text.
[[nodiscard]] uint16_t ParseQualifierAndIndex(const char* type_word, const char* end, chunkdef_info* level) {
  const char* blank = Find(type_word, end, ' ');
  if (blank == end) return ParseIndexText(end, end, level);  // index text "1"
  const char* p = SkipBlanks(blank + 1, end);
  if (p != end && (IsAsciiDigit(*p) || *p == '*')) return ParseIndexText(p, end, level);

  uint16_t kind = CHUNK_QUAL_TEXT;
  if (p != end && !IsQuote(*p)) {
    if (const QualifierWord* word = MatchPrefix(kQualifierWords, p, end)) kind = word->kind;
  }
  const char* scan = p;
  while (scan != end && !IsQuote(*scan) && !IsAsciiDigit(*scan) && *scan != '*') ++scan;
  if (scan == end || !IsQuote(*scan)) return ParseIndexText(scan, end, level);  // no qualifier

  const char* value = scan + 1;
  const char* close = Find(value, end, *scan);
  if (uint16_t status = CopyQualifierValue(value, close, level)) return status;
  level->qualifier_kind = kind;
  return ParseIndexText(close == end ? end : SkipBlanks(close + 1, end), end, level);
}

// Row and Column levels stand only behind a plain Table, Row or Column level.
bool AllowsRowOrColumn(const chunkdef_info* previous) {
  return previous && previous->relation == CHUNK_REL_CONTAINS &&
         (previous->type == CHUNK_TABLE || previous->type == CHUNK_ROW ||
          previous->type == CHUNK_COLUMN);
}

// Where the type word begins behind a relation word.
const char* TypeWordBehindRelation(const char* level, const char* end, int16_t relation) {
  const char* word = SkipBlanks(Find(level, end, ' '), end);
  if ((relation == CHUNK_REL_STARTS_WITH || relation == CHUNK_REL_ENDS_WITH) &&
      StartsWithNoCase(word, end, "WITH")) {
    word = SkipBlanks(word + 4, end);
  }
  return word;
}

[[nodiscard]] uint16_t ParseLevel(const char* begin, const char* end, const chunkdef_info* previous,
                    chunkdef_info* level) {
  const char* p = SkipBlanks(begin, end);
  if (Find(p, end, ' ') == end && !StartsWithNoCase(p, end, "EVERYTHING")) {
    return kStatusBadArgument;
  }
  const RelationWord* relation = MatchPrefix(kRelationWords, p, end);
  level->relation = relation ? relation->relation : int16_t{CHUNK_REL_CONTAINS};
  if (level->relation == CHUNK_REL_EVERYTHING) {
    level->type = CHUNK_EVERYTHING;  // anything behind the word is ignored
    return 0;
  }
  const char* type_word = relation ? TypeWordBehindRelation(p, end, level->relation) : p;
  const TypeWord* type = MatchPrefix(kTypeWords, type_word, end);
  // The element-type table has no row for Everything: only the relation
  // Everything may name the whole item.
  if (!type || type->type == CHUNK_EVERYTHING) return kStatusBadArgument;
  level->type = type->type;
  if ((level->type == CHUNK_ROW || level->type == CHUNK_COLUMN) && !AllowsRowOrColumn(previous)) {
    return kStatusBadArgument;
  }
  return ParseQualifierAndIndex(type_word, end, level);
}

bool NamesOneTarget(const chunkdef_info* level) {
  return level->relation == CHUNK_REL_CONTAINS && level->range_count == 1 &&
         level->range_to[0] <= level->range_from[0];
}

}  // namespace

chunkdef_info* AllocateChunkLevel() { return new (std::nothrow) chunkdef_info{}; }

void FreeChunkDefinitions(chunkdef_info* first) {
  while (first) {
    chunkdef_info* next = first->next;
    delete[] first->qualifier_text;
    delete first;
    first = next;
  }
}

uint16_t ParseChunkLevels(const char* text, const chunkdef_info* predecessor,
                          chunkdef_info** levels, uint32_t* single_target) {
  *levels = nullptr;
  if (single_target) *single_target = 1;
  if (!text) return kStatusBadArgument;
  const size_t length = strnlen(text, kMaxChunkDefinitionLength + 1);
  if (length > kMaxChunkDefinitionLength) return kStatusBadArgument;

  const char* end = text + length;
  chunkdef_info* first = nullptr;
  chunkdef_info* last = nullptr;
  const chunkdef_info* previous = predecessor;
  uint16_t status = 0;
  for (const char* p = text;;) {
    const char* semicolon = Find(p, end, ';');
    if (semicolon != p) {
      chunkdef_info* level = AllocateChunkLevel();
      if (!level) {
        status = kStatusOutOfMemory;
        break;
      }
      (last ? last->next : first) = level;
      last = level;
      status = ParseLevel(p, semicolon, previous, level);
      if (status != 0) break;
      if (single_target && !NamesOneTarget(level)) *single_target = 0;
      previous = level;
    }
    if (semicolon == end) break;
    p = semicolon + 1;
  }
  if (status == 0 && !first) status = kStatusBadArgument;
  if (status != 0) {
    FreeChunkDefinitions(first);
    return status;
  }
  *levels = first;
  return 0;
}

chunkdef_info* ParseChunkDefinition(RAZAviZiredod* /*session*/, const chunkdef_info* predecessor,
                                    const char* text, uint32_t* single_target) {
  chunkdef_info* levels = nullptr;
  (void)ParseChunkLevels(text, predecessor, &levels, single_target);  // a failed parse answers null, which the callers refuse
  return levels;
}
