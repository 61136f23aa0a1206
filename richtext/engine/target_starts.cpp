// Does a record begin an element of a level's type that the level's
// qualifier and index ranges select?
#include <cstring>

#include "richtext/engine/action.h"
#include "richtext/records/records.h"
#include "richtext/engine/chunkdef.h"
#include "richtext/engine/chunktype.h"
#include "richtext/engine/target_levels.h"
#include "richtext/construct/construct.h"
#include "session/session.h"
#include "richtext/model/action_context.h"

namespace {

using Node = const cdrecord_info;

// Tests `node` itself before going forward, so a caller that stands on a wanted record gets that
// record back. The result is null when the list runs out.
Node* FindFrom(Node* node, bool (*wanted)(Node*)) {
  for (; node; node = node->next)
    if (wanted(node)) return node;
  return nullptr;
}

// The paragraph definition in force at a paragraph or reference record.
Node* ParagraphDefinitionInForce(Node* n, uint16_t s) {
  if (s == kSigPabDefinition) return n;
  if (s != kSigParagraph && s != kSigPabReference) return nullptr;
  // From a paragraph record, the first definition or reference ahead decides; a reference record
  // finds itself.
  Node* found = FindFrom(n, [](Node* x) {
    return x->record_type == kSigPabDefinition || x->record_type == kSigPabReference;
  });
  if (!found || found->record_type == kSigPabDefinition) return found;
  const uint16_t id = RecordWord(found->data, found->record_length, kPabRefId);
  // A reference carries only an id, so its definition is sought backwards. When several earlier
  // definitions share the id, the nearest one wins.
  for (Node* p = found->prev; p; p = p->prev)
    if (p->record_type == kSigPabDefinition && RecordWord(p->data, p->record_length, kPabId) == id)
      return p;
  return nullptr;
}

uint16_t ParagraphFlags(Node* pab) { return RecordWord(pab->data, pab->record_length, kPabFlags); }

bool ListParagraphPasses(int16_t type, Node* n, uint16_t s) {
  Node* pab = ParagraphDefinitionInForce(n, s);
  if (!pab) return false;
  const uint16_t flags = ParagraphFlags(pab);
  // With neither flag the paragraph is in no list. ParagraphList accepts either flag; BulletList
  // and NumberList each ask for their own.
  if (!(flags & (kPabFlagNumbered | kPabFlagBullet))) return false;
  if (type == CHUNK_BULLETLIST) return flags & kPabFlagBullet;
  if (type == CHUNK_NUMBERLIST) return flags & kPabFlagNumbered;
  return true;
}

bool IsSectionHotspot(Node* x) {
  if (x->record_type != kSigHotspotBeginV4 && x->record_type != kSigHotspotBegin) return false;
  const uint16_t kind = RecordWord(x->data, x->record_length, kHotspotKind);
  return kind == 7 || kind == 12 || kind == 13;
}
bool IsRichTextFieldRecord(Node* x) {
  const uint16_t kind = RecordWord(x->data, x->record_length, kFieldKind);
  return kind == 1 || kind == 25;
}

// The paragraph that begins at the next paragraph reference from n holds
// a record that `wanted` accepts before the following reference.
bool ParagraphHolds(Node* n, int16_t type) {
  // The search includes n, so a reference record has its own paragraph scanned. From an earlier
  // record it moves on to the first reference ahead.
  Node* ref = FindFrom(n, [](Node* x) { return x->record_type == kSigPabReference; });
  if (!ref) return false;
  for (Node* x = ref->next; x && x->record_type != kSigPabReference; x = x->next) {
    const uint16_t s = x->record_type;
    switch (type) {
      case CHUNK_TEXTPARAGRAPH:
        // A text record no longer than kTextChars holds no characters, so an empty run does not
        // make a text paragraph.
        if (IsTextSignature(s) && x->record_length > kTextChars) return true;
        break;
      case CHUNK_PRESECTIONPARAGRAPH:
        if (IsSectionHotspot(x)) return true;
        break;
      case CHUNK_PRETABLEPARAGRAPH:
        if (s == kSigTableBegin || s == kSigPreTable) return true;
        break;
      default:  // PreRTFieldParagraph: the first field record decides
        if (s == kSigField) return IsRichTextFieldRecord(x);
        break;
    }
  }
  return false;
}

// Tests of the paragraph types before the element test; false refuses.
bool ParagraphTypePasses(int16_t type, Node* n, uint16_t s, uint16_t p, const rtaction_info* c) {
  if (ReferenceOfItsParagraph(s, p)) return false;
  // A definition right behind a paragraph record belongs to the paragraph already begun there. One
  // that is last in the list, or stands before a style name, does not begin a paragraph either.
  if (s == kSigPabDefinition && (p == kSigParagraph || !n->next || n->next->record_type == kSigStyleName))
    return false;
  if (s != kSigIgnore && c->in_ignore_group) return false;
  switch (type) {
    case CHUNK_PARAGRAPHLIST:
    case CHUNK_BULLETLIST:
    case CHUNK_NUMBERLIST:
      return ListParagraphPasses(type, n, s);
    case CHUNK_TEXTPARAGRAPH:
    case CHUNK_PRESECTIONPARAGRAPH:
    case CHUNK_PRETABLEPARAGRAPH:
    case CHUNK_PRERTFIELDPARAGRAPH:
      return ParagraphHolds(n, type);
    default:
      return true;
  }
}

bool FieldRecordPasses(Node* n, uint16_t s, const rtaction_info* c) {
  Node* field = nullptr;
  // The top of the stack is the innermost open group; 0 stands for no open group.
  const uint16_t innermost = c->begin_depth > 0 ? c->begin_stack[c->begin_depth - 1] : 0;
  // A field record directly inside a field group is refused, because the group's BEGIN record is
  // tested for the same field in the branch below. Accepting both would number one field twice.
  if (s == kSigField && innermost != kSigField) {
    field = n;
  } else if (IsBeginRecord(s) && BegunSignature(n->data, n->record_length) == kSigField) {
    for (Node* x = n->next; x && !IsEndRecord(x->record_type); x = x->next)
      if (x->record_type == kSigField) {
        field = x;
        break;
      }
  }
  return field && IsRichTextFieldRecord(field);
}

bool NonBlankTextAhead(Node* n) {
  // The nearest of these records decides. If a cell, a hotspot end or a paragraph reference comes
  // before any text, the element has no text of its own ahead.
  Node* x = FindFrom(n, [](Node* r) {
    const uint16_t s = r->record_type;
    return IsTextSignature(s) || IsTableCellSignature(s) || s == kSigHotspotEnd ||
           s == kSigHotspotEndV4 || s == kSigHotspotContinuationEnd || s == kSigPabReference;
  });
  return x && IsTextSignature(x->record_type) && x->record_length > 8;
}

// The record a BEGIN group wraps: the first record of the begun signature
// before the next BEGIN or END, else the record after the BEGIN.
Node* WrappedRecord(Node* n, uint16_t begun) {
  for (Node* x = n->next; x && !IsBeginRecord(x->record_type) && !IsEndRecord(x->record_type);
       x = x->next)
    if (x->record_type == begun) return x;
  // Null when the BEGIN record is the last one. RecordStartsTarget then goes on with signature 0,
  // which SignatureInList refuses.
  return n->next;
}

bool IsTextRecordNode(Node* x) { return x && IsTextSignature(x->record_type); }
bool IsTextBeginNode(Node* x) {
  return x && IsBeginRecord(x->record_type) &&
         IsTextSignature(BegunSignature(x->data, x->record_length));
}

// The text record whose text the text test reads, or null.
Node* TextRecordToTest(const chunkdef_info* level, const chunk_type_info& row, Node* n, uint16_t s) {
  // These levels test the run that begins at this very record. The others search ahead for the
  // first record with characters, since their text may lie well behind the record that begins
  // them.
  const bool own_run = level->type == CHUNK_TEXT || level->type == CHUNK_NONBLANKTEXT ||
                       level->type == CHUNK_STYLIZEDTEXT ||
                       (row.start_texts[0] && !LevelHasQualifierText(level));
  if (own_run) {
    if (IsTextSignature(s)) return n;
    if (IsTextBeginNode(n) && IsTextRecordNode(n->next)) return n->next;
    // A companion record stands before its text, with at most a BEGIN record between them, so the
    // text is looked for one or two records on.
    if (s == kSigTextCompanion || s == kSigTextRtlCompanion) {
      if (IsTextRecordNode(n->next)) return n->next;
      if (IsTextBeginNode(n->next) && IsTextRecordNode(n->next->next)) return n->next->next;
    }
    return nullptr;
  }
  const bool paragraph = IsParagraphType(level->type);
  for (Node* x = n; x; x = x->next) {
    // Stops a paragraph level at the next paragraph record, so that text of a later paragraph
    // cannot satisfy the qualifier. The record the search starts from is exempt, as it may be a
    // paragraph record itself.
    if (paragraph && x != n && x->record_type == kSigParagraph) return nullptr;
    if (x->record_type == kSigText && x->record_length != kTextChars) return x;
  }
  return nullptr;
}

bool QualifierTextPasses(const chunkdef_info* level, Node* text_node) {
  const char* text = reinterpret_cast<const char*>(text_node->data) + kTextChars;
  const uint32_t declared = RecordWord(text_node->data, text_node->record_length, kRecordLengthField);
  // The declared length counts only when it lies beyond the header and within the record;
  // otherwise the text is taken as empty, and no compare reads past the record. A declared length
  // of kTextChars + 5 gives n = 5.
  const size_t n = declared > kTextChars && declared <= text_node->record_length ? declared - kTextChars : 0;
  const char* value = level->qualifier_text;
  const size_t m = std::strlen(value);
  switch (level->qualifier_kind) {
    case CHUNK_QUAL_TEXT:
      return EqualsNoCase(text, n, value, m);
    case CHUNK_QUAL_STARTS:
      return m <= n && EqualsNoCase(text, m, value, m);
    case CHUNK_QUAL_ENDS:
      // Both lengths are unsigned, so m <= n must be tested first or n - m would wrap. With n = 5
      // and m = 3 the compare begins at offset 2.
      return m <= n && EqualsNoCase(text + n - m, m, value, m);
    case CHUNK_QUAL_SUBSTRING:
      return FindNoCaseIn(text, n, value, m) != nullptr;
    case CHUNK_QUAL_FONT:
    case CHUNK_QUAL_NOTFONT: {
      FontSpec spec;
      FontSpecGiven given;
      std::memcpy(&spec, level->font_spec, sizeof spec);
      std::memcpy(&given, level->font_mask, sizeof given);
      // A record too short to hold the header has no font to read and counts as no match: Font
      // refuses it and NotFont accepts it.
      const bool match = text_node->record_length >= kTextChars &&
                         FontMatchesSpec(ReadDword(text_node->data + kTextFont), &spec, &given);
      return level->qualifier_kind == CHUNK_QUAL_FONT ? match : !match;
    }
    default:
      return true;
  }
}

bool BytesEqual(const uint8_t* record, uint32_t length, uint32_t offset, uint32_t count,
                const char* value) {
  // The bounds are tested before memcmp reads the record. Unlike the text qualifiers, this compare
  // distinguishes upper and lower case.
  return count == std::strlen(value) && offset + count <= length &&
         std::memcmp(record + offset, value, count) == 0;
}

// ID and Name qualifiers: the element's HTML attributes record, or the name
// of a table's pre-table record.
bool IdOrNamePasses(const chunkdef_info* level, Node* n) {
  for (Node* x = n; x; x = x->next) {
    const uint16_t s = x->record_type;
    const uint8_t* r = x->data;
    const uint32_t len = x->record_length;
    if (level->type == CHUNK_TABLE && s == kSigPreTable && RecordWord(r, len, table_extension::kNameLength))
      return BytesEqual(r, len, table_extension::kName, RecordWord(r, len, table_extension::kNameLength), level->qualifier_text);
    if (s == kSigHtmlAttributes || s == kSigCellHtmlAttributes) {
      if (level->qualifier_kind == CHUNK_QUAL_ID)
        return BytesEqual(r, len, html_attributes::kHead, RecordWord(r, len, html_attributes::kIdLength),
                          level->qualifier_text);
      // The name is the last of the six texts.
      uint32_t offset = html_attributes::kHead;
      // The lengths are consecutive two-byte fields, and the texts follow the head in the same
      // order. Adding the lengths before the name's gives its offset: 4, 6, 0, 0 and 0 put it 10
      // bytes behind kHead.
      for (uint32_t field = html_attributes::kIdLength; field < html_attributes::kNameLength; field += 2)
        offset += RecordWord(r, len, field);
      return BytesEqual(r, len, offset, RecordWord(r, len, html_attributes::kNameLength), level->qualifier_text);
    }
    // The element's group or table ends here without attributes; any found further on would belong
    // to something else.
    if (IsEndRecord(s) || IsTableEndSignature(s)) return false;
  }
  return false;
}

// A qualifier with a value takes the place of the type's start texts: they are compared only when
// there is none. An ID or Name qualifier without a value counts as no qualifier.
bool TextTestPasses(const chunkdef_info* level, const chunk_type_info& row, Node* n, uint16_t s) {
  const uint16_t kind = level->qualifier_kind;
  if ((kind == CHUNK_QUAL_ID || kind == CHUNK_QUAL_NAME) && LevelHasQualifierText(level))
    return IdOrNamePasses(level, n);
  const bool qualified = LevelHasQualifierText(level) && kind != CHUNK_QUAL_ID && kind != CHUNK_QUAL_NAME;
  if (!row.start_texts[0] && !qualified) return true;
  Node* text_node = TextRecordToTest(level, row, n, s);
  if (!text_node) return false;
  if (qualified) return QualifierTextPasses(level, text_node);
  const uint32_t declared = RecordWord(text_node->data, text_node->record_length, kRecordLengthField);
  const size_t length = declared > kTextChars && declared <= text_node->record_length ? declared - kTextChars : 0;
  return TextBeginsElement(row, reinterpret_cast<const char*>(text_node->data) + kTextChars, length);
}

// The element's number: read from the cell for Row and Column, else counted.
uint32_t NumberElement(chunkdef_info* level, const uint8_t* q, uint32_t q_length) {
  // The cell stores its row from zero, so a stored 2 is element 3. Row and Column numbers thus
  // follow the cell's position, while the other types go up by one with each call.
  if (level->type == CHUNK_ROW) level->target_count = RecordByte(q, q_length, table_cell::kRow) + 1;
  else if (level->type == CHUNK_COLUMN) level->target_count = RecordByte(q, q_length, table_cell::kColumn) + 1;
  else ++level->target_count;
  return uint32_t(level->target_count);
}

// Once inside, whatever is not the element's own structure starts the part. The signature looked
// up in member_sigs is the begun one for BEGIN and END records, and otherwise that of the
// innermost open group unless that group is the element itself.
bool InsideContentStarts(const chunkdef_info* /*level*/, const chunk_type_info& row, Node* n,
                         uint16_t e, const rtaction_info* c) {
  const uint16_t s = n->record_type;
  uint16_t inner = e;
  if (IsBeginRecord(s) || IsEndRecord(s)) {
    inner = BegunSignature(n->data, n->record_length);
  } else if (c->begin_depth > 0) {
    const uint16_t begun = c->begin_stack[c->begin_depth - 1];
    if (!SignatureInList(row.begin_sigs, 4, begun)) inner = begun;
  }
  return !SignatureInList(row.member_sigs, 8, inner);
}

// A text record right behind a text record in the same font goes on with
// that record's run: it does not begin a StylizedText element.
bool ContinuesStyledRun(Node* n, uint16_t s) {
  // Only the direct neighbour is looked at: two text records in the same font with another record
  // between them are two runs.
  const Node* before = n->prev;
  return s == kSigText && before && before->record_type == kSigText && n->record_length >= kTextChars &&
         before->record_length >= kTextChars &&
         std::memcmp(n->data + kTextFont, before->data + kTextFont, 4) == 0;
}

// The types that share the companion rules in RecordStartsTarget: text behind a companion does not
// begin another element, and a companion is not reported as a whole element.
bool IsTextType(int16_t type) {
  switch (type) {
    case CHUNK_TEXT: case CHUNK_STYLIZEDTEXT: case CHUNK_NONBLANKTEXT: case CHUNK_HTML:
    case CHUNK_XML: case CHUNK_XHTML: case CHUNK_DELIMITEDHTML:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Refusals come first, then numbering, then selection. NumberElement moves the count only for a
// record that has passed the type and text tests, so a test placed behind it would let refused
// records use up numbers. A result of 0 does not mean that nothing changed: the count,
// last_level_highest and inside_started may have been updated. c->node must be the node of
// `record`, since both are read.
int RecordStartsTarget(chunkdef_info* level, const uint8_t* record, uint16_t s, uint16_t p,
                       int* single_record, rtaction_info* c) {
  if (single_record) *single_record = 0;
  Node* n = c->node;
  if (!level || !n) return 0;
  const uint32_t length = n->record_length;
  // A hotspot begin right behind a V4 begin starts nothing, so the pair counts once, at the V4
  // record.
  if (s == kSigHotspotBegin && p == kSigHotspotBeginV4) return 0;
  const chunk_type_info* row_pointer = ChunkTypeRow(level->type);
  if (!row_pointer) return 0;
  const chunk_type_info& row = *row_pointer;
  const int16_t type = level->type;

  if (type == CHUNK_RTFIELD && !FieldRecordPasses(n, s, c)) return 0;
  if (IsParagraphType(type) && !ParagraphTypePasses(type, n, s, p, c)) return 0;
  if (type == CHUNK_PAGEBREAK) {
    if (s != kSigParagraph) return 0;
    Node* pab = ParagraphDefinitionInForce(n, s);
    if (!pab || !(ParagraphFlags(pab) & 1)) return 0;
  }
  if (IsTextType(type)) {
    const bool after_companion = p == kSigTextCompanion || p == kSigTextRtlCompanion;
    // The companion has already been tested as the beginning of this text; accepting the text too
    // would count the run twice.
    if (after_companion && (IsTextSignature(s) || IsTextBeginNode(n))) return 0;
  }
  if (type == CHUNK_STYLIZEDTEXT && ContinuesStyledRun(n, s)) return 0;
  if (type == CHUNK_NONBLANKTEXT && !NonBlankTextAhead(n)) return 0;
  if (type == CHUNK_TABLE && IsTableBeginSignature(s) && c->pretable_open) return 0;

  // From here on s is the record met and e the one judged. They differ only for a BEGIN record,
  // where q and e describe the record its group wraps.
  Node* q = n;
  uint16_t e = s;
  if (IsBeginRecord(s)) {
    const uint16_t begun = BegunSignature(record, length);
    // An Inside level lets foreign groups through, because such a group may be the first content
    // of the element it already stands in.
    if (level->relation != CHUNK_REL_INSIDE && !SignatureInList(row.group_sigs, 4, begun)) return 0;
    q = WrappedRecord(n, begun);
    e = q ? q->record_type : 0;
  }
  const uint8_t* q_data = q ? q->data : nullptr;
  const uint32_t q_length = q ? q->record_length : 0;

  // Inside the element the content test replaces everything below, so content records do not move
  // the count.
  if (InsideRegionOpen(level)) return InsideContentStarts(level, row, n, e, c) ? 1 : 0;
  // A record within an open group of this type belongs to the element that the group's BEGIN
  // record stands for, and begins no other.
  if (!IsBeginRecord(s) && c->begin_depth > 0 &&
      SignatureInList(row.begin_sigs, 4, c->begin_stack[c->begin_depth - 1]))
    return 0;

  // The item's first record may begin a paragraph whatever its signature, provided the paragraph
  // tests above let it through.
  const bool first_paragraph = IsParagraphType(type) && n->record_number == 1;
  if (type != CHUNK_RECORD && !first_paragraph && !SignatureInList(row.begin_sigs, 4, e)) return 0;
  // A cell at another depth belongs to another table. With an outer level entered at depth 1, a
  // cell of a nested table at depth 2 is refused before it can set the number.
  if ((type == CHUNK_ROW || type == CHUNK_COLUMN) && IsTableCellSignature(s) && level->outer &&
      level->outer->saved_table_depth != c->table_depth)
    return 0;
  // Tables are counted at their own level: a table nested in a cell is not
  // the next table of the item.
  if (type == CHUNK_TABLE && c->table_depth != LevelBaseTableDepth(level) + 1) return 0;
  if (q_data && !FirstRecordPassesTypeTests(row, q_data, q_length)) return 0;
  if (!TextTestPasses(level, row, n, s)) return 0;

  const uint32_t number = NumberElement(level, q_data, q_length);
  // Recorded before the ranges are tested, so elements that the level does not select count
  // towards the highest number too.
  if (!level->inner && number > c->last_level_highest) c->last_level_highest = number;
  if (!LevelSelects(level, number)) return 0;

  if (single_record) {
    // A BEGIN record or a companion has more of its element behind it, so it is not reported as a
    // whole element even when the type's row says single_record.
    const bool companion = IsTextType(type) && (e == kSigTextCompanion || e == kSigTextRtlCompanion);
    *single_record = IsBeginRecord(s) || companion ? 0 : int(row.single_record);
  }
  if (type == CHUNK_STYLIZEDTEXT && e == kSigText && q_length >= kTextChars)
    std::memcpy(level->start_font, q_data + kTextFont, 4);
  // For an Inside level, the structure record that begins the element only opens the region. The
  // part itself starts at a later record, through the InsideRegionOpen branch above.
  if (level->relation == CHUNK_REL_INSIDE && SignatureInList(row.member_sigs, 8, e)) {
    level->inside_started = 1;
    return 0;
  }
  return 1;
}
