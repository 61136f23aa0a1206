// The table renderer's record loop: from a pre-table group, a table begin or
// a cell to the table's end, handing cell content back to the record loop of
// the stream renderer one level deeper.
#include <cstring>

#include "render/elements/elements.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "render/elements/table_internal.h"
#include "richtext/model/model.h"
#include "session/session.h"

namespace {

// Walks the records of a table from c->CurrentRecord and sends each to a handler, which answers
// whether the loop goes on or the call returns. Records ahead of the table (pre-table, border,
// attributes) are kept in the table_call for the table that follows. Cell content goes to
// ProcessXMLStream and pre-table groups to a nested ProcessXMLTable, both one level deeper, and
// all of these calls share the current record in the context. A nonzero t.status ends the loop
// even when a handler answers go_on, and pool texts are released on either way out.
bool IsContentRecord(const cdrecord_info* r) {
  switch (r->record_type) {
    case kSigHotspotContinuation: case kSigPabDefinition: case kSigText: case kSigKeywordChoices:
    case kSigHotspotBegin: case kSigHotspotBeginV4: case kSigTextRtl: case kSigParagraph:
    case kSigPabReference: case kSigGraphic:
      return true;
    case kSigBegin:
      return RecordWord(r, kGroupSignature) != kSigPreTable;
    default:
      return false;
  }
}

// Past the last record the current record becomes null, which InRenderRange turns down, so the
// loop ends.
void StepPast(render_info* c) {
  if (c->CurrentRecord) c->CurrentRecord = c->CurrentRecord->next;
}

// A run of cell content through the stream renderer.
table_step RenderContent(table_call& t) {
  render_info* c = t.c;
  const cdrecord_info* before = c->CurrentRecord;
  // A call without an element type passes its content on as that of a table begin.
  const uint16_t kind = t.element_type ? t.element_type : kSigTableBegin;
  t.status = ProcessXMLStream(c, kind, static_cast<uint16_t>(t.level + 1), 0);
  // The stream ran out inside the content, so nothing is left for this call to handle.
  if (!c->CurrentRecord) {
    ReleasePoolTexts(t, "#2a");
    return table_step::leave;
  }
  // A nested call made for an enclosing element ends once the content run has passed that
  // element's END; going on would consume records that belong to the caller.
  if (t.element_type != 0 && t.element_type != kSigHotspotBeginV4 && t.level != 0) {
    const cdrecord_info* prev = c->CurrentRecord->prev;
    if (prev && prev->record_type == kSigEnd &&
        IsMatchingEndRecord(t.element_type, RecordWord(prev, kGroupSignature))) {
      ReleasePoolTexts(t, "#2b");
      return table_step::leave;
    }
  }
  // A record the stream renderer leaves untouched would be met again forever.
  if (t.status == 0 && c->CurrentRecord == before) StepPast(c);
  return table_step::go_on;
}

void TaggedText(table_call& t, bool begins) {
  render_info* c = t.c;
  if (!begins) {
    // The end of a run clears the flag and writes nothing here.
    c->LanguageActive = 0;
    return;
  }
  (void)BeginLanguageRun(c);  // a cell goes on whatever the language look-up answers
}

// An END: the end of a pre-table group goes on in a call that began at the
// group; any other END returns to the caller.
table_step GroupEnds(table_call& t) {
  render_info* c = t.c;
  // Both answers are needed from the END itself, so they are taken before stepping past it.
  const bool closes_group = RecordWord(c->CurrentRecord, kGroupSignature) == kSigPreTable;
  const bool last = c->CurrentRecord->next == nullptr;
  StepPast(c);
  // At the last record, going on lets the loop end by itself with a null record, so the closing
  // steps of ProcessXMLTable still run.
  if (t.began_at_group && (closes_group || last)) return table_step::go_on;
  ReleasePoolTexts(t, "#2c");
  return table_step::leave;
}

// The BEGIN is left as the current record, since the nested call recognises it and steps past it.
// That call has its own table_call, so records pending here are not mixed with its own.
table_step NestedGroup(table_call& t) {
  render_info* c = t.c;
  t.status = ProcessXMLTable(c, kSigPreTable, static_cast<uint16_t>(t.level + 1));
  if (!c->CurrentRecord) {
    ReleasePoolTexts(t, "#2d");
    return table_step::leave;
  }
  return table_step::go_on;
}

table_step Doclink(table_call& t) {
  render_info* c = t.c;
  if (DebugAbove(c, 2)) LogText(0, "PrXMLTbl - About to ProcessXMLDoclink");
  // A failure is kept in t.status and ends the loop at its next test, after the link record has
  // been stepped over.
  t.status = ProcessXMLDoclink(c, t.element_type, t.level, 1, nullptr);
  if (DebugAbove(c, 2)) LogText(0, "PrXMLTbl - Done with ProcessXMLDoclink");
  StepPast(c);
  return table_step::go_on;
}

// One byte of the buffer is held back from the size passed, leaving room for the terminator.
bool SkipPassthru(const render_info* c) {
  char value[16];
  const option_pairs_info& p = c->OptionPairs;
  return GetPairValueN(p.names, p.lengths, p.count, "SkipPassthru=", value, sizeof value - 1) &&
         EqualsNoCase(value, std::strlen(value), "Yes", 3);
}

table_step Passthru(table_call& t) {
  render_info* c = t.c;
  // Just the begin record is skipped; the records after it are dispatched in turn.
  if (SkipPassthru(c)) {
    StepPast(c);
    return table_step::go_on;
  }
  // There is no step here, unlike Doclink: the position is left to ProcessXMLPassthru.
  t.status = ProcessXMLPassthru(c, t.element_type);
  return table_step::go_on;
}

table_step HTMLAttributes(table_call& t) {
  render_info* c = t.c;
  // Before the table opens, the record describes the table itself. Afterwards it is stepped over
  // here, and t.other is left alone.
  if (!t.opened_table) {
    const uint16_t status = TakeTableAttributes(t, c->CurrentRecord);
    if (status) {
      t.status = status;
      return table_step::leave;
    }
    // Remembered only after its text was copied without error.
    t.attributes = c->CurrentRecord;
  }
  StepPast(c);
  return table_step::go_on;
}

table_step Dispatch(table_call& t) {
  render_info* c = t.c;
  cdrecord_info* r = c->CurrentRecord;
  // Tested before the switch so that a BEGIN of another group goes out as content, leaving
  // pre-table groups for the BEGIN case below.
  if (IsContentRecord(r)) return RenderContent(t);
  switch (r->record_type) {
    case kSigDocLinkIndexed:
    case kSigDocLinkInline:
      return Doclink(t);
    case kSigPassthruBegin:
      return Passthru(t);
    case kSigPreTable:
      TabStripAtPreTable(t, r);
      t.pretable = r;
      StepPast(c);
      return table_step::go_on;
    case kSigBorder:
      // Kept as a pointer to the record, not a copy.
      t.border = r;
      StepPast(c);
      return table_step::go_on;
    case kSigHtmlAttributes:
      return HTMLAttributes(t);
    case kSigLanguageEnd:
    case kSigLanguageBegin:
      TaggedText(t, r->record_type == kSigLanguageBegin);
      StepPast(c);
      return table_step::go_on;
    case kSigTableBegin:
    case kSigNestedTableBegin:
      return TableBegins(t);
    case kSigTableCell:
    case kSigNestedTableCell:
      return CellBegins(t);
    case kSigTableEnd:
    case kSigNestedTableEnd:
      return TableEnds(t);
    case kSigBegin:
      return NestedGroup(t);  // a BEGIN of a pre-table group (others are content)
    case kSigEnd:
      return GroupEnds(t);
    // Unknown records are passed over; without the step the loop would meet the same one again.
    default:
      StepPast(c);
      return table_step::go_on;
  }
}

void TraceIn(const table_call& t) {
  if (!DebugAbove(t.c, 2)) return;
  const cdrecord_info* r = t.c->CurrentRecord;
  LogText(0, "PrXMLTbl IN - Record #%ld record_type=%ld Nesting_level=%d, Table nesting at %d",
          r ? static_cast<long>(r->record_number) : 0L, r ? static_cast<long>(r->record_type) : 0L,
          t.level, t.c->TableLevel);
}

void TraceOut(const table_call& t) {
  if (!DebugAbove(t.c, 2)) return;
  const cdrecord_info* r = t.c->CurrentRecord;
  if (r)
    LogText(0, "PrXMLTbl OUT - Record #%ld record_type=%ld Nesting_level=%d, Table nesting at %d",
            static_cast<long>(r->record_number), static_cast<long>(r->record_type), t.level,
            t.c->TableLevel);
  else
    LogText(0, "PrXMLTbl OUT - Nesting_level=%d, Table nesting at %d", t.level, t.c->TableLevel);
}

// "AutoTHFont=": the font that makes a cell a header cell.
void ReadHeaderFont(table_call& t) {
  // Without a value, or with one that ParseFontSpec turns down, th_font is not set and
  // IsHeaderCell goes by the TarnoTH= key.
  render_info* c = t.c;
  char value[kOptionValueMax + 1];
  const option_pairs_info& p = c->OptionPairs;
  if (!GetPairValue(p.names, p.lengths, p.count, "AutoTHFont=", value) || !value[0]) return;
  // With no rendered item there are no faces to look up, so an empty list is passed.
  const FontFaceList faces = c->RenderedItem ? ItemFontFaces(c->RenderedItem) : FontFaceList{};
  t.th_font = ParseFontSpec(value, nullptr, &faces, t.th_spec, t.th_given) == 0;
}

}  // namespace

// The caller finds the position reached in context->CurrentRecord. A null context is refused;
// otherwise the result is the first failing status, or the write status if the loop ends by
// itself.
uint16_t ProcessXMLTable(render_info* context, uint16_t nested_kind, uint16_t level) {
  if (!context) return kStatusBadInput;
  table_call t;
  t.c = context;
  t.element_type = nested_kind;
  t.level = level;
  TraceIn(t);
  if (IsGroupOf(context->CurrentRecord, kSigBegin, kSigPreTable)) {
    // The group's BEGIN must be consumed before the loop: Dispatch would hand it to NestedGroup,
    // which would call this function on the same record without end. The flag lets GroupEnds go on
    // past the matching END.
    t.began_at_group = true;
    StepPast(context);
  }
  ReadHeaderFont(t);
  // A write that did not fit ends the table as it ends the record loop.
  while (t.status == 0 && !context->WriteStatus && InRenderRange(context, context->CurrentRecord)) {
    if (Dispatch(t) == table_step::leave) {
      // Does nothing for handlers that already released their texts, but covers those that leave
      // with an error, such as HTMLAttributes.
      ReleasePoolTexts(t, "#3");
      return t.status;
    }
  }
  ReleasePoolTexts(t, "#4");
  TraceOut(t);
  // Reached when the records, the range or a status end the loop, not when a handler leaves.
  context->InTableCell = 0;
  return t.status ? t.status : context->WriteStatus;
}

table_step TableEnds(table_call& t) {
  render_info* c = t.c;
  const uint16_t level = StateLevel(c->TableLevel);
  // With a return pending, this end closes nothing and keeps the table level: it jumps back to the
  // saved record. Both fields are cleared, so the next end at this level closes the table unless
  // they are set again.
  if (c->LevelResumeRecord[level] && c->LevelResumePending[level]) {
    c->CurrentRecord = c->LevelResumeRecord[level];
    c->LevelResumeRecord[level] = nullptr;
    c->LevelResumePending[level] = 0;
    ReleasePoolTexts(t, "#2e");
    return table_step::leave;
  }
  // Lists still open in the last row must be closed before the row and table around them.
  CloseListsInRow(c);
  // Covers the table's last cell; the line break has to be written while that cell is still open.
  if ((c->OptionFlagsC & genopt::FillEmptyTableCells) && c->LevelCellEmpty[level]) {
    WriteLineBreak(c, 0, 0);
    c->LevelCellEmpty[level] = 0;
  }
  if (IsElementOpen(c, 0, "</table>", 0)) {
    CloseSectionsWithin(c, "</table>");
    CloseOpenElementsNoText(c, 0, "</table>", 1, 1, 0, 1, 0);
  }
  // The div encloses the table, so it is closed after it.
  if (c->LevelTableDiv[level]) {
    CloseOpenElementsNoText(c, 0, "</div>", 1, 1, 0, 0, 0);
    c->LevelTableDiv[level] = 0;
  }
  // The state of this level is reset while level still names the table that ends; the counters
  // below move to the enclosing one.
  c->LevelResumeRecord[level] = nullptr;
  // The next table of this level is basic unless its own pre-table record says otherwise.
  c->LevelRowDisplay[level] = kRowDisplayBasic;
  c->LevelTabbedTable[level] = 0;
  // The overflow is used up first: at an overflow of 2, two ends bring it to 0 and the third
  // lowers TableLevel. The test against 0 keeps a surplus end from wrapping the counter.
  if (c->TableLevelOverflow > 0)
    --c->TableLevelOverflow;
  else if (c->TableLevel > 0)
    --c->TableLevel;
  // The caller goes on behind the table's end and doesn't meet it a second time.
  StepPast(c);
  ReleasePoolTexts(t, "#2f");
  return table_step::leave;
}
