// Table records in the record loop: a table begin hands the table to the
// table renderer, cells and table ends end a nested call's cell content.
#include <cstring>

#include "render/dispatch_internal.h"
#include "render/element_dispatch.h"
#include "render/element_renderers.h"
#include "render/element_stack.h"
#include "render/option_flags.h"
#include "render/output_buffers.h"
#include "render/record_steps.h"
#include "render/stream_internal.h"
#include "render/tag_writers.h"

using namespace genopt;

namespace {

constexpr uint32_t kPabJustification = 6;
constexpr uint16_t kPabRightToLeft = 0x4000;  // in the second flag word

uint16_t Level(const render_info* c) { return c->TableLevel < kTableLevels ? c->TableLevel : 0; }

bool EndsWith(const char* text, size_t length, const char* tail) {
  const size_t n = std::strlen(tail);
  return length >= n && std::memcmp(text + length - n, tail, n) == 0;
}

// The output already ends in a line break.
bool EndsInLineBreak(render_info* c) {
  static const char* const kHTML[] = {"<br>", "<br clear=\"all\">", "<br style=\"clear:both;\">"};
  static const char* const kXHTML[] = {"<br />", "<br clear=\"all\"/>",
                                       "<br style=\"clear:both;\"/>"};
  const char* end = CatchUpMainCursor(c);
  if (!end || !c->MainBuffer || end < c->MainBuffer) return false;
  const auto length = static_cast<size_t>(end - c->MainBuffer);
  const bool xhtml = c->Flavour == FlavourXHTML;
  for (const char* tail : xhtml ? kXHTML : kHTML)
    if (EndsWith(c->MainBuffer, length, tail)) return true;
  return false;
}

void OpenDiv(render_info* c, const char* tag) {
  CatchUpMainCursor(c);
  AppendOutputString(c, kMainOutput, tag);
  PushOpenElement(c, 0, "</div>");
}

// With font tags the alignment of the paragraph around the table is
// written before the table.
void WriteTableAlignment(render_info* c, int skip_it) {
  if (IsElementOpen(c, 0, "</p>", 1))
    CloseOpenElements(c, 0, "</p>", 1, 1, nullptr, nullptr, 0, 0, 0);
  const cdrecord_info* definition = CurrentParagraphDefinition(c);
  const bool rtl = DefinitionRightToLeft(definition);
  switch (definition ? DefinitionJustification(definition) : 0) {
    case 0:
      if (rtl) {
        OpenDiv(c, "<div style='direction: rtl;' align='right'>");
      } else if (!skip_it && !EndsInLineBreak(c)) {
        AppendOutputString(c, kMainOutput, c->Flavour == FlavourXHTML ? "<br />" : "<br>");
        c->LevelCellEmpty[Level(c)] = 0;
      }
      return;
    case 1:
      OpenDiv(c, rtl ? "<div style='direction: rtl;' align='left'>" : "<div align='right'>");
      return;
    case 3:
      OpenDiv(c, rtl ? "<div align='center' style='direction: rtl;'>" : "<div align='center'>");
      return;
    case 2:
      OpenDiv(c, rtl ? "<div align='justify' style='direction: rtl;'>" : "<div align='justify'>");
      return;
    default:
      if (!skip_it) {
        WriteLineBreak(c, 0, 0);
        c->LevelCellEmpty[Level(c)] = 0;
      }
  }
}

// Lists opened inside the current cell are closed with it.
void CloseCellLists(render_info* c) {
  for (const char* tag : {"</ul>", "</ol>"}) {
    while (c->ListDepth != 0 && IsElementOpenBefore(c, 0, tag, "</td>", nullptr, nullptr)) {
      if (!CloseOpenElements(c, 0, tag, 1, 1, nullptr, nullptr, 0, 0, 1)) break;
      --c->ListDepth;
      if (c->ListDepth < kListDepthSlots) c->ListStack[c->ListDepth] = nullptr;
    }
  }
}

}  // namespace

const cdrecord_info* CurrentParagraphDefinition(const render_info* c) {
  // Entries 1 to ParagraphDefCount hold the definitions; 0 stands for none.
  if (!c->ParagraphDefs || c->ParagraphDefIndex > c->ParagraphDefCount) return nullptr;
  return c->ParagraphDefs[c->ParagraphDefIndex];
}

uint16_t DefinitionJustification(const cdrecord_info* definition) {
  return RecordWord(definition, kPabJustification);
}

bool DefinitionRightToLeft(const cdrecord_info* definition) {
  return RecordWord(definition, kPabFlags2) & kPabRightToLeft;
}

uint16_t DispatchTableBegin(render_info* c, uint16_t nested, uint16_t level, int skip_it,
                            int* after) {
  cdrecord_info* record = c->CurrentRecord;
  const uint16_t at = Level(c);
  c->LevelTableFlag[at] = 0;
  if (record->record_type == kSigPreTable) {
    c->LevelTableExtension[at] = nullptr;
    c->PreTableRecord = record;
    for (cdrecord_info* r = record->next; r && !IsTableBeginSignature(r->record_type); r = r->next) {
      if (r->record_type == kSigTabs) {
        c->LevelTableExtension[at] = r;
        break;
      }
    }
  } else {
    c->TableBeginRecord = record;
    c->PreTableRecord = nullptr;
  }
  if (c->OptionFlagsA & StandardFontTags) WriteTableAlignment(c, skip_it);
  if (nested != 0 && level > 0 && IsRecord(record->prev, kSigEnd) &&
      IsMatchingEndRecord(nested, WrappedSignature(record->prev))) {
    *after = kStepReturn;
    return 0;
  }
  return RegisteredElementRenderers().table(c, nested, static_cast<uint16_t>(level + 1));
}

uint16_t DispatchTableCell(render_info* c, uint16_t nested, uint16_t level, int* after) {
  c->AtBlockStart = 1;
  CloseCellLists(c);
  if (level == 0) return RegisteredElementRenderers().table(c, nested, static_cast<uint16_t>(level + 1));
  const uint16_t at = Level(c);
  if (c->LevelResumeRecord[at] && c->LevelResumePending[at]) {
    c->CurrentRecord = c->LevelResumeRecord[at];
    c->LevelResumeRecord[at] = nullptr;
    c->LevelResumePending[at] = 0;
  }
  *after = kStepReturn;
  return 0;
}

uint16_t DispatchTableEnd(render_info* c, uint16_t level, int* after) {
  CloseCellLists(c);
  if (level > 0) {
    *after = kStepReturn;
    return 0;
  }
  if (IsElementOpen(c, 0, "</table>", 0))
    CloseOpenElements(c, 0, "</table>", 1, 1, nullptr, nullptr, 0, 1, 0);
  if (c->LevelTableDiv[Level(c)]) CloseOpenElements(c, 0, "</div>", 1, 1, nullptr, nullptr, 0, 0, 0);
  if (c->TableLevel > 0) --c->TableLevel;
  StepToNextRecord(c);
  return 0;
}
