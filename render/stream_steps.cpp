// One step of the record loop: the records the driver handles itself
// (language runs, hotspot ends, paragraphs, large paragraphs) and the hand-off
// of every other kind to its renderer.
#include <algorithm>
#include <cassert>
#include <cstring>

#include "render/element_renderers.h"
#include "render/element_stack.h"
#include "render/option_flags.h"
#include "render/output_buffers.h"
#include "render/output_flush.h"
#include "render/record_steps.h"
#include "render/stream_internal.h"
#include "render/tag_writers.h"
#include "richtext/records/records.h"
#include "session/session.h"

namespace {

constexpr size_t kPropertyNameSize = 256;

uint32_t Long(const cdrecord_info* r, uint32_t offset) {
  return r->record_length < offset + 4 ? 0 : ReadDword(r->data + offset);
}

bool IsElementRecord(uint16_t signature) {
  if (IsTableBeginSignature(signature) || IsTableCellSignature(signature) ||
      IsTableEndSignature(signature))
    return true;
  switch (signature) {
    case kSigGraphic: case kSigPreTable: case kSigBegin: case kSigEnd:
    case kSigHotspotContinuation: case kSigHotspotBegin: case kSigHotspotBeginV4:
    case kSigText: case kSigTextRtl: case kSigField: case kSigDocLinkIndexed:
    case kSigDocLinkInline: case kSigSectionTitle: case kSigHorizontalRule: case kSigAnchor:
    case kSigPassthruBegin:
      return true;
    default:
      return false;
  }
}

// Closes the section divs that the hotspot's depth opened.
void CloseSectionDivs(render_info* c) {
  while (((c->OptionFlagsB & genopt::SectionsInCSS) ||
          (c->OptionFlagsE & genopt::BrixLinksSections)) &&
         !c->InAttachmentHotspot && !c->HotspotLinkOpen &&
         GetOpenElementValue(c, 0, "</div>", 0) == c->HotspotDepth &&
         CloseOpenElementsNoText(c, 0, "</div>", 1, 1, 0, 0, 1) && c->HotspotDepth != 0) {
  }
}

// A list whose element was closed is no longer one the next paragraph can
// go on with.
void ForgetInnermostList(render_info* c) {
  if (c->ListDepth == 0) return;
  --c->ListDepth;
  if (c->ListDepth < kListDepthSlots) c->ListStack[c->ListDepth] = nullptr;
}

// Closes the first of the block and list elements open in the current cell
// among the `newest` entries of the stack (with kOnTop, only one on top of
// the stack); false when none is.
bool CloseOneInCell(render_info* c, SectionBlocks blocks, uint32_t newest) {
  for (const char* tag : {"</div>", "</p>", "</ol>", "</ul>"}) {
    if (!IsElementOpenWithinNewest(c, 0, tag, "</td>", "</th>", newest)) continue;
    if (blocks == SectionBlocks::kOnTop && !IsElementOpen(c, 0, tag, 1)) continue;
    if (!CloseOpenElementsNoText(c, 0, tag, 1, 1, 0, 0, 0)) continue;
    const bool list = tag[2] == 'o' || tag[2] == 'u';
    if (list) ForgetInnermostList(c);
    return true;
  }
  return false;
}

// The section drawn at the hotspot's depth ends with it; a bar the record
// loop met outside any hotspot is recorded at depth 0 and ends here too.
void CloseSectionBody(render_info* c) {
  if (c->OptionFlagsE & genopt::BrixLinksSections)
    (void)CloseRecordedSection(c, c->HotspotDepth, SectionBlocks::kInCell);
}

uint16_t HotspotEnds(render_info* c, uint16_t level, int* after) {
  CloseSectionDivs(c);
  CloseSectionBody(c);
  if (level > 0) {
    *after = kStepReturn;
    return 0;
  }
  cdrecord_info* next = c->CurrentRecord->next;
  if (c->CurrentRecord->record_type == kSigHotspotEnd && next &&
      next->record_type == kSigHotspotEnd)
    c->CurrentRecord = next;
  StepToNextRecord(c);
  return 0;
}

void ParagraphEnds(render_info* c) {
  if (c->ParagraphPending) {
    c->ParagraphPending = 0;
    if (!c->AtBlockStart) WriteLineBreak(c, 0, 0);
    if (c->TableLevel < kTableLevels) c->LevelCellEmpty[c->TableLevel] = 0;
    CatchUpMainCursor(c);
  }
  if (!c->InLargeParagraph) c->ParagraphPending = 1;
  StepToNextRecord(c);
}

// The depth of the innermost styled section open at the current hotspot
// depth or below it, or kHotspotDepthSlots when none is. Only the styled
// form keeps its divs open over the records of its body.
uint16_t InnermostSection(const render_info* c) {
  if (!(c->OptionFlagsE & genopt::BrixLinksSections)) return kHotspotDepthSlots;
  for (uint16_t depth = std::min<uint16_t>(c->HotspotDepth, kHotspotDepthSlots - 1) + 1; depth-- > 0;)
    if (c->HotspotBeginRecords[depth]) return depth;
  return kHotspotDepthSlots;
}

}  // namespace

void RecordSectionStart(render_info* c, uint16_t depth, cdrecord_info* bar) {
  assert(depth < kHotspotDepthSlots);
  c->HotspotBeginRecords[depth] = bar;
  c->HotspotBeginElements[depth] = OpenElementCount(c, 0);
  c->HotspotBeginLists[depth] = c->ListDepth;
}

uint32_t SectionEnclosingElements(const render_info* c) {
  const uint16_t depth = InnermostSection(c);
  return depth < kHotspotDepthSlots ? c->HotspotBeginElements[depth] : 0;
}

uint16_t SectionEnclosingLists(const render_info* c) {
  const uint16_t depth = InnermostSection(c);
  return depth < kHotspotDepthSlots ? c->HotspotBeginLists[depth] : 0;
}

bool CloseRecordedSection(render_info* c, uint16_t depth, SectionBlocks blocks) {
  if (depth >= kHotspotDepthSlots || !c->HotspotBeginRecords[depth]) return false;
  // The elements open when the section began enclose it: a list item that
  // holds the section goes on after it.
  const uint32_t enclosing = c->HotspotBeginElements[depth];
  auto opened_since = [&] {
    const uint32_t open = OpenElementCount(c, 0);
    return open > enclosing ? open - enclosing : 0;
  };
  if (!c->InAttachmentHotspot)
    while (CloseOneInCell(c, blocks, opened_since())) {
    }
  CatchUpMainCursor(c);
  AppendOutputString(c, kMainOutput, "</div></div>");
  c->HotspotBeginRecords[depth] = nullptr;
  return true;
}

void CloseElementsOpenedSince(render_info* c, uint32_t enclosing) {
  while (OpenElementCount(c, 0) > enclosing) {
    const bool list = IsElementOpen(c, 0, "</ul>", 1) || IsElementOpen(c, 0, "</ol>", 1);
    (void)CloseOpenElements(c, 0, nullptr, 1, 0, nullptr, nullptr, 0, 0, 0);  // the top entry: always popped
    if (list) ForgetInnermostList(c);
  }
}

void CloseSectionsWithin(render_info* c, const char* closing) {
  // The entries up to and including the innermost one with that tag.
  uint32_t above = 0;
  const open_element_info* e = c->ElementStack;
  while (e && std::strcmp(e->closing, closing) != 0) {
    e = e->next;
    ++above;
  }
  if (!e) return;
  const uint32_t through = OpenElementCount(c, 0) - above;
  for (uint16_t depth = kHotspotDepthSlots; depth-- > 0;)
    if (c->HotspotBeginRecords[depth] && c->HotspotBeginElements[depth] >= through)
      (void)CloseRecordedSection(c, depth, SectionBlocks::kInCell);
}

uint16_t BeginLanguageRun(render_info* c) {
  c->LanguageActive = 1;
  const uint32_t id = Long(c->CurrentRecord, 2);
  if (id == static_cast<uint32_t>(c->LanguagePropertyId) && IsAsciiLetter(c->LanguageTag[0])) return 0;
  c->LanguagePropertyId = static_cast<int32_t>(id);
  char name[kPropertyNameSize] = {};
  const uint16_t status = FindTextPropertyName(RenderingNote(c), id, name);
  std::memset(c->LanguageTag, 0, sizeof c->LanguageTag);
  if (status != 0) {
    c->LanguageActive = 0;
    c->LanguagePropertyId = 0;
    // An id the note does not name leaves the run untagged; the body goes on.
    // Only an unreadable "$TextProperties" item fails the step.
    return status == kStatusNotFound ? 0 : status;
  }
  std::memcpy(c->LanguageTag, name, strnlen(name, sizeof c->LanguageTag - 1));
  return 0;
}

uint16_t RunRecordStep(render_info* c, uint16_t nested, uint16_t level, int mode, int* skip_it,
                       int* after) {
  const uint16_t signature = c->CurrentRecord->record_type;
  switch (signature) {
    case kSigLanguageEnd:
      c->LanguageActive = 0;
      StepToNextRecord(c);
      return 0;
    case kSigLanguageBegin: {
      const uint16_t status = BeginLanguageRun(c);
      StepToNextRecord(c);
      return status;
    }
    case kSigHotspotContinuationEnd:
    case kSigHotspotEnd:
    case kSigHotspotEndV4:
      return HotspotEnds(c, level, after);
    case kSigParagraph:
      ParagraphEnds(c);
      return 0;
    case kSigPabReference:
      return ProcessXMLParagraphReference(c, nested, level, skip_it, after);
    case kSigLayoutRegion:
      return RegisteredElementRenderers().layout(c, static_cast<uint16_t>(level + 1));
    case kSigIgnore:
      c->InLargeParagraph = static_cast<int16_t>(RecordWord(c->CurrentRecord, 6) & 1);
      StepToNextRecord(c);
      return 0;
    case kSigKeywordChoices: {
      const uint16_t status = RegisteredElementRenderers().choice_field(c, nullptr, 0, 0);
      StepToNextRecord(c);
      return status;
    }
    case kSigStyleName:
    case kSigPabDefinition:
    case kSigPassthruEnd:
      StepToNextRecord(c);
      return 0;
    default:
      if (IsElementRecord(signature))
        return ProcessXMLElementRecord(c, nested, level, mode, skip_it, after);
      StepToNextRecord(c);
      return 0;
  }
}
