// The end of a driver call: closing the document, the final flush, and
// freeing what the run built.
#include <cstring>

#include "KavelRTItem.h"
#include "render/element_attributes.h"
#include "render/element_stack.h"
#include "render/option_flags.h"
#include "render/output_buffers.h"
#include "render/output_flush.h"
#include "render/bottom_attachments.h"
#include "render/stream_internal.h"
#include "render/table_navigation.h"
#include "session/session.h"

void FreeRunLists(render_info* c) {
  RAZAviZiredod* session = c->Session;
  for (uint16_t i = 0; i < c->BorderClassCount && i < kBorderClassSlots; ++i) {
    TARNO_FREE(session, c->BorderClassTexts[i]);
    c->BorderClassTexts[i] = nullptr;
  }
  c->BorderClassCount = 0;
  for (uint16_t i = 0; i < c->ParagraphCSSCount && i < kParagraphCSSSlots; ++i)
    c->ParagraphCSSTexts[i] = nullptr;
  c->ParagraphCSSCount = 0;
  for (uint16_t i = 0; i < c->InternedTextCount && i < kInternedTextSlots; ++i) {
    TARNO_FREE(session, c->InternedTexts[i]);
    c->InternedTexts[i] = nullptr;
  }
  c->InternedTextCount = 0;
  FreeCellBorderMemo(c);
  FreeWrittenIds(c);
}

namespace {

void UnsetOwnRenderingNote(render_info* c) {
  KavelRTItem* item = c->RenderedItem;
  if (item && item->EvalNoteHandle == item->Handle) item->EvalNoteHandle = 0;
}

void ReleaseCharsets(render_info* c) {
  if (c->OutputCharsetInfo) plat::NlsUnload(c->OutputCharsetInfo);
  if (c->OutputCharset) plat::NlsUnload(c->OutputCharset);
  c->OutputCharsetInfo = nullptr;
  c->OutputCharset = nullptr;
}

void Write(render_info* c, const char* text) {
  CatchUpMainCursor(c);
  AppendOutputString(c, kMainOutput, text);
}

void CloseTableLeftOpen(render_info* c) {
  if (!c->TableOpenAcrossRuns) return;
  if (c->RowOpenAcrossRuns) Write(c, "</tr>");
  Write(c, "</table>");
}

// The document's end tags close an HTML data value written to a file; plain
// text (an iCalendar description among it) has no tags to close.
bool WritesDocumentEnd(const render_info* c) {
  const bool file_data = (c->OutputFormat & (genopt::CSVOutput | genopt::JSONOutput)) &&
                         c->OutputFile;
  return file_data && c->Flavour != genopt::FlavourPlain &&
         (!(c->OptionFlagsA & genopt::Fragment) || (c->OptionFlagsE & genopt::BrixLinksMode));
}

// The last block goes out; a failure to write it is the run's status.
void FinalFlush(render_info* c) {
  const bool all_to_event = c->OptionFlagsC & genopt::OutputAllToEvent;
  const bool file_data = (c->OutputFormat & (genopt::CSVOutput | genopt::JSONOutput)) &&
                         c->OutputFile;
  const bool flush_last =
      file_data || (c->OutputFormat & genopt::FormulaLanguageOutput) || !all_to_event;
  // The encoder always learns that this is the run's last block (base64
  // pads only there); the flush may still treat it as one more block.
  const uint16_t status = RunFlushSteps(c, 1, flush_last ? 1 : 0);
  if (status && !c->WriteStatus) c->WriteStatus = status;
}

void CloseDocumentEnd(render_info* c) {
  CloseTableLeftOpen(c);
  if (c->PendingCloseText) Write(c, c->PendingCloseText);
  if ((c->OptionFlagsE & genopt::ImageAttachmentsAtBottom) && !BottomMarkup(c).empty())
    WriteBottomAttachments(c);
  if (WritesDocumentEnd(c)) Write(c, "</body></html>");
  FinalFlush(c);
}

}  // namespace

uint16_t FinishDeferredDocument(render_info* c) {
  if (c->TableOpenAcrossRuns) {
    CloseTableLeftOpen(c);
    if (c->PendingCloseText) Write(c, c->PendingCloseText);
  }
  return RunFlushSteps(c, 1, 1);
}

uint16_t EndDocumentRun(render_info* c, uint16_t level, int mode, uint16_t failed) {
  if (level > 0) return failed;
  // Sections whose end lies beyond the range close with the document.
  for (uint16_t depth = kHotspotDepthSlots; depth-- > 0;) CloseRecordedSection(c, depth, SectionBlocks::kInCell);
  if ((c->OptionFlagsE & genopt::ImageAttachmentsAtBottom) && !BottomMarkup(c).empty() &&
      IsElementOpen(c, 0, "</body>", 0)) {
    CloseOpenElementsNoText(c, 0, "</body>", 1, 0, 1, 0, 0);
    WriteBottomAttachments(c);
  }
  CloseOpenElementsNoText(c, 0, "*", 1, 0, 0, 0, 0);
  if (mode == 0) CloseDocumentEnd(c);
  FreeRunLists(c);
  UnsetOwnRenderingNote(c);
  ReleaseCharsets(c);
  return failed ? failed : c->WriteStatus;
}

uint16_t AbortDocumentRun(render_info* c, uint16_t status) {
  FreeRunLists(c);
  UnsetOwnRenderingNote(c);
  return status;
}
