// Does a record end the element that a level is in?
#include <cstring>

#include "richtext/engine/action.h"
#include "richtext/records/records.h"
#include "richtext/engine/chunkdef.h"
#include "richtext/engine/chunktype.h"
#include "richtext/engine/target_levels.h"
#include "session/session.h"
#include "richtext/model/action_context.h"

namespace {

using Node = const cdrecord_info;

bool IsPlainTextType(int16_t type) {
  return type == CHUNK_TEXT || type == CHUNK_STYLIZEDTEXT || type == CHUNK_NONBLANKTEXT;
}

// The text whose end the end texts test: the record itself, or the text
// record behind a text BEGIN or a text companion.
Node* EndTextRecord(Node* n, uint16_t s) {
  // The text may come after the record being tested: from a text BEGIN or a companion the search
  // looks one record ahead, stepping over at most one further text BEGIN. Anything else there
  // gives nullptr, and the end texts then fail.
  if (s == kSigText) return n;
  const bool text_begin = IsBeginRecord(s) && BegunSignature(n->data, n->record_length) == kSigText;
  if (!text_begin && s != kSigTextCompanion) return nullptr;
  Node* x = n->next;
  if (x && IsBeginRecord(x->record_type) && BegunSignature(x->data, x->record_length) == kSigText)
    x = x->next;
  return x && x->record_type == kSigText ? x : nullptr;
}

bool EndTextPasses(const chunk_type_info& row, Node* n, uint16_t s) {
  Node* text = EndTextRecord(n, s);
  if (!text) return false;
  const uint32_t declared = RecordWord(text->data, text->record_length, kRecordLengthField);
  // The record's own length field is believed only if it exceeds the header and fits the loaded
  // bytes; otherwise the text counts as empty. A declared kTextChars + 5 gives 5 characters.
  const size_t length = declared > kTextChars && declared <= text->record_length ? declared - kTextChars : 0;
  return TextEndsElement(row, reinterpret_cast<const char*>(text->data) + kTextChars, length);
}

bool GraphicMember(uint16_t s, const uint8_t* record, uint32_t length) {
  if (s >= kSigBitmapHeader && s <= kSigBitmapLast) return true;
  switch (s) {
    case kSigImageExtension: case kSigImageSegment: case kSigImageHeader: case kSigTargetFrameFF75:
    case kSigCaption: case kSigHtmlAttributes: case kSigStorageLink: case kSigAltText:
    case kSigTargetFrame: case kSigImageMap: case kSigImageMapArea: case kSigResource:
    case kSigAltTextFFF8: case kSigScriptEvent:
      return true;
    default:
      break;
  }
  if (IsBeginRecord(s) || IsEndRecord(s)) {
    const uint16_t begun = BegunSignature(record, length);
    return begun == kSigImageMap || begun == kSigImageMapArea;
  }
  return false;
}

// Graphic: 1 when the record ends it, with ends_before.
int GraphicEnds(Node* n, uint16_t s, const uint8_t* record, uint32_t length, int started_now,
                int* ends_before) {
  if (GraphicMember(s, record, length)) return s == kSigGraphic && !started_now ? (*ends_before = 1) : 0;
  // The graphic record that has just started the element must not end it; a later one belongs to
  // the next graphic, so the element stops before it.
  if (s == kSigGraphic) return started_now ? 0 : (*ends_before = 1);
  if (IsEndRecord(s) && BegunSignature(record, length) == kSigGraphic) {
    // An image map directly after the graphic's END still belongs to the graphic, so the end is
    // put off until a later record.
    if (n->next && n->next->record_type == kSigImageMap) return 0;
    *ends_before = 0;
    return 1;
  }
  *ends_before = 1;
  return 1;
}

// Paragraph, ParagraphList, BulletList, NumberList and TextParagraph.
int ParagraphEnds(uint16_t s, uint16_t p, const uint8_t* record, uint32_t length, int started_now,
                  int* selected, int* ends_before) {
  // A record that opens the next paragraph, or a table boundary, ends this one from outside. On
  // the starting record the test is skipped, or the paragraph would end where it begins.
  if (!started_now &&
      (s == kSigParagraph || (s == kSigPabReference && !ReferenceOfItsParagraph(s, p)) ||
       IsTableBeginSignature(s) || IsTableCellSignature(s) || IsTableEndSignature(s) ||
       s == kSigPreTable)) {
    *ends_before = 1;
    *selected = 0;
    return 1;
  }
  // Flag 2 of an ignore record, which also closes the walk's ignore group, ends the paragraph even
  // on its starting record. Here ends_before stays 0, unlike above.
  if (s == kSigIgnore && (RecordWord(record, length, 6) & 2)) return 1;
  return 0;
}

bool PlainParagraphType(int16_t type) {
  return type == CHUNK_PARAGRAPH || type == CHUNK_PARAGRAPHLIST || type == CHUNK_BULLETLIST ||
         type == CHUNK_NUMBERLIST || type == CHUNK_TEXTPARAGRAPH;
}

// Whether the record ends the element, before the counting rule.
int EndsElement(chunkdef_info* level, const chunk_type_info& row, Node* n, const uint8_t* record,
                uint16_t s, uint16_t p, int started_now, int* selected, int* ends_before,
                const rtaction_info* c) {
  const uint32_t length = n->record_length;
  const int16_t type = level->type;
  if (type == CHUNK_RECORD) return 1;
  // Inside the element's own BEGIN group (a graphic's too) only its END
  // ends it.
  if (!IsEndRecord(s) && c->begin_depth > 0 &&
      SignatureInList(row.begin_sigs, 4, c->begin_stack[c->begin_depth - 1])) {
    // The walk updates the begin stack before matching, so the element's own BEGIN is already on
    // top here and does not end it, while an END has already been popped and is handled further
    // down. Only a level searched with the INSIDE relation may also end at a listed signature
    // within the group.
    if (level->relation != CHUNK_REL_INSIDE || !SignatureInList(row.end_sigs, 7, s)) return 0;
    *ends_before = int(row.ends_before);
    return 1;
  }
  if (type == CHUNK_GRAPHIC) return GraphicEnds(n, s, record, length, started_now, ends_before);
  if (IsEndRecord(s)) {
    const uint16_t ended = BegunSignature(record, length);
    // The END record is judged by the signature it closes, not by its own. An OLE object accepts
    // just one such signature instead of the row's list.
    if (type == CHUNK_OLEOBJECT ? ended != kSigOleObject : !SignatureInList(row.end_sigs, 7, ended)) return 0;
    *ends_before = int(row.ends_before);
    return 1;
  }
  if (type == CHUNK_STYLIZEDTEXT || type == CHUNK_RAWTEXT) {
    *ends_before = int(row.ends_before);
    // Any record other than text ends both types. Raw text runs on across text records, while
    // stylized text also stops at one whose four font bytes differ from those saved at its start.
    if (s != kSigText) return 1;
    return type == CHUNK_STYLIZEDTEXT && length >= kTextChars &&
           std::memcmp(record + kTextFont, level->start_font, 4) != 0;
  }
  if (type == CHUNK_ROW || type == CHUNK_COLUMN) {
    *ends_before = int(row.ends_before);
    if (IsTableEndSignature(s)) return 1;
    if (!IsTableCellSignature(s)) return 0;
    // Cells of a nested table must not end the outer row or column: with a saved depth of 1, a
    // cell met at depth 2 is passed over. Without an outer level there is no depth to compare, so
    // every cell counts.
    const bool same_table = !level->outer || level->outer->saved_table_depth == c->table_depth;
    if (type == CHUNK_COLUMN) return same_table;
    // Column 0 marks the first cell of the next row; cells further along belong to the current
    // one.
    return same_table && RecordByte(record, length, table_cell::kColumn) == 0;
  }
  if (PlainParagraphType(type)) return ParagraphEnds(s, p, record, length, started_now, selected, ends_before);
  if (!SignatureInList(row.end_sigs, 7, s)) return 0;
  *ends_before = int(row.ends_before);
  return 1;
}

}  // namespace

// Answers 1 when the record ends the level's element. The cheap pair rules come first, then the
// end texts, the structural test, the table depth and last the counting rule. The depth is
// compared after the walk has already lowered it for a table end: for a base depth of 0, the end
// of a nested table leaves 1 and is ignored, the outer end leaves 0 and counts.
int RecordEndsTarget(chunkdef_info* level, const uint8_t* record, uint16_t s, uint16_t p,
                     int* selected, int* ends_before, int started_now, rtaction_info* c) {
  // Callers may pass null for either output; the locals let the code below write without checking.
  int selected_local = 0, before_local = 0;
  if (!selected) selected = &selected_local;
  if (!ends_before) ends_before = &before_local;
  *ends_before = 0;
  *selected = 0;
  Node* n = c->node;
  if (!level || !n) return 0;
  // These two records together open one hotspot, as the walk's depth counter also assumes, so the
  // second is no end.
  if (s == kSigHotspotBegin && p == kSigHotspotBeginV4) return 0;
  const chunk_type_info* row = ChunkTypeRow(level->type);
  if (!row) return 0;

  if (IsPlainTextType(level->type)) {
    // A companion and the text right after it are one unit, so that text ends nothing; a companion
    // after a text opens the next unit and ends the current one before itself.
    if (s == kSigText && p == kSigTextCompanion) return 0;
    if (s == kSigTextCompanion && p == kSigText) {
      *ends_before = 1;
      return 1;
    }
  }
  // For a type with end texts, a record without a passing text cannot end the element, whatever
  // its signature.
  if (row->end_texts[0] && !EndTextPasses(*row, n, s)) return 0;

  if (!EndsElement(level, *row, n, record, s, p, started_now, selected, ends_before, c)) return 0;
  // Only the end of a table at the level's own depth ends it.
  if (level->type == CHUNK_TABLE && c->table_depth != LevelBaseTableDepth(level)) return 0;
  // Types with an index offset report the end without the counting rule, leaving selected as the
  // steps above set it.
  if (row->index_offset) return 1;
  // An end whose target count the level does not select is answered with 0, just like no end at
  // all.
  if (!LevelSelects(level, uint32_t(level->target_count))) return 0;
  *selected = 1;
  return 1;
}
