// Text records in the record loop: the pending paragraph break, empty
// paragraphs, the exports' bracketed markup, and EPUB's bare text.
#include "render/dispatch_internal.h"
#include "render/element_stack.h"
#include "render/option_flags.h"
#include "render/output_buffers.h"
#include "render/paragraphs.h"
#include "render/record_steps.h"
#include "render/stream_internal.h"
#include "render/tag_writers.h"
#include "render/text_records.h"

using namespace genopt;

namespace {

constexpr uint32_t kFirstRecordsWithoutBreak = 5;

uint16_t Level(const render_info* c) { return c->TableLevel < kTableLevels ? c->TableLevel : 0; }

void EndPendingParagraph(render_info* c) {
  if (c->ParagraphPending) {
    c->ParagraphPending = 0;
    if (!c->AtBlockStart) WriteLineBreak(c, 0, 0);
    c->LevelCellEmpty[Level(c)] = 0;
  }
  c->AtBlockStart = 0;
}

// A text record that opens its paragraph and is all the paragraph holds.
bool OpensEmptyParagraph(cdrecord_info* r) {
  const cdrecord_info* before = r->prev;
  const bool after_reference =
      IsRecord(before, kSigPabReference) ||
      (IsRecord(before, kSigBegin) && IsRecord(before->prev, kSigPabReference));
  return after_reference && IsEmptyParagraph(r);
}

bool NextIsV4Hotspot(const cdrecord_info* r) {
  const cdrecord_info* next = r->next;
  if (IsRecord(next, kSigHotspotBeginV4)) return true;
  return IsRecord(next, kSigBegin) && WrappedSignature(next) == kSigHotspotBeginV4;
}

bool InsideBlock(render_info* c) {
  return IsElementOpen(c, 0, "</p>", 0) || IsElementOpen(c, 0, "</li>", 0) ||
         IsElementOpen(c, 0, "</div>", 0);
}

}  // namespace

uint16_t DispatchTextRecord(render_info* c, uint16_t nested, uint16_t level, int* after) {
  EndPendingParagraph(c);
  cdrecord_info* record = c->CurrentRecord;
  if (OpensEmptyParagraph(record) && record->record_number > kFirstRecordsWithoutBreak &&
      !NextIsV4Hotspot(record)) {
    ProcessXMLText(c, nested, 1, 0);
  } else if (!HandleBracketedMarkup(c)) {
    const bool wrap = (c->OptionFlagsE & EPubOutput) && !InsideBlock(c);
    if (wrap) AppendOutputString(c, kMainOutput, "<p>");
    ProcessXMLText(c, nested, 0, 0);
    if (wrap) AppendOutputString(c, kMainOutput, "</p>");
  }
  if (!c->CurrentRecord && level > 0) *after = kStepReturn;
  return 0;
}
