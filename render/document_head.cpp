// The rest of the document head and the body opening, written at the start
// of every level-0 run of the HTML and XHTML flavours: the style block with
// its classes, the base font, style sheet links and scripts, the fixed
// script blocks, the end of the head, the body tag, and the font style
// mappings that the text renderer reuses.
#include <cstring>
#include <vector>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "render/element_attributes.h"
#include "render/element_stack.h"
#include "render/font_markup.h"
#include "render/head_internal.h"
#include "render/option_flags.h"
#include "render/output_buffers.h"
#include "render/paragraph_records.h"
#include "render/paragraphs.h"
#include "render/record_steps.h"
#include "render/stream_internal.h"
#include "richtext/engine/engine.h"
#include "richtext/model/model.h"
#include "session/session.h"

using namespace pararec;

namespace {

void WriteLine(render_info* c, const char* text) {
  AppendOutputString(c, kMainOutput, text);
  AppendOutputString(c, kMainOutput, "\n");
}

void WriteStyleSheetLink(render_info* c, const char* address) {
  WriteLine(c, (std::string("<link rel=\"stylesheet\" type=\"text/css\" href=\"") + address + "\"/>").c_str());
}

void WriteLinksAndScripts(render_info* c) {
  if (c->ExportStylesheet && *c->ExportStylesheet) WriteStyleSheetLink(c, c->ExportStylesheet);
  // Links without rel="stylesheet" are ignored by browsers.
  for (const char* link : c->IncludeCSSLinks) {
    if (!link || !*link) break;
    WriteStyleSheetLink(c, link);
  }
  for (const char* script : c->IncludeJavaScripts) {
    if (!script || !*script) break;
    WriteLine(c, (std::string("<script type=\"text/javascript\" src=\"") + script + "\"></script>").c_str());
  }
  if (c->Onload && *c->Onload) {
    WriteLine(c, "<script type=\"text/javascript\">");
    WriteLine(c, "<!--");
    AppendOutputFormat(c, kMainOutput, "window.onload = function() {%s}", c->Onload);
    AppendOutputString(c, kMainOutput, "\n");
    WriteLine(c, "//-->");
    WriteLine(c, "</script>");
  }
}

// "HeadTag=" absent, or opening the head without closing it.
bool HeadStaysOurs(render_info* c) {
  char value[kOptionValueMax + 1];
  const option_pairs_info& p = c->OptionPairs;
  if (!GetPairValue(p.names, p.lengths, p.count, "HeadTag=", value)) return true;
  return FindNoCase(value, "<head>") && !FindNoCase(value, "</head>");
}

void MapFontOf(render_info* c, cdrecord_info* text, uint32_t font) {
  KavelRTItem* item = c->RenderedItem;
  if (!item || ItemCalls().GetStyleMappingByFontID(item, font, 1)) return;
  char closing[kScratchTextSize] = "";
  open_element_info* saved = c->ElementStack;
  uint8_t id[4];
  std::memcpy(id, &font, 4);
  const cdrecord_info* next = text->next;
  const uint8_t* colour =
      next && next->record_type == kSigColourMarker && next->record_length >= 8 ? next->data + 2 : nullptr;
  const std::string markup = FontTagsMarkup(id, colour, nullptr, c, 0, text->record_type == kSigTextRtl, 0, 0);
  PopElementsToText(c, 0, saved, closing);
  ItemCalls().CreateInternalStyleMapping(item, markup.c_str(), closing, font);
  CloseOpenElementsNoText(c, 0, "*", 0, 0, 0, 0, 0);
  std::memset(c->LastFont, 0, sizeof c->LastFont);
  c->WritingBaseFont = 0;
}

// The text records of the range with their fonts, as the style classes'
// walk met them.
void MapFonts(render_info* c, const std::vector<text_font>& texts) {
  for (const text_font& t : texts) MapFontOf(c, t.text, t.font);
}

bool MainTextHolds(render_info* c, const char* word) {
  const uint32_t length = MainTextLength(c);
  const char saved = c->MainBuffer[length];
  c->MainBuffer[length] = '\0';
  const bool found = FindNoCase(c->MainBuffer, word) != nullptr;
  c->MainBuffer[length] = saved;
  return found;
}

}  // namespace

open_element_info* PopElementsToText(render_info* c, uint16_t stack, open_element_info* saved,
                                     char* text) {
  if (!c) return nullptr;
  open_element_info** top = stack == 0 ? &c->ElementStack : &c->ElementStack2;
  if (!*top) return nullptr;
  while (*top && *top != saved) {
    open_element_info* entry = *top;
    *top = entry->next;
    if (text) {
      const size_t used = strnlen(text, kScratchTextSize - 1);
      const size_t n = std::min(std::strlen(entry->closing), kScratchTextSize - 1 - used);
      std::memcpy(text + used, entry->closing, n);
      text[used + n] = '\0';
    }
    std::free(entry);
  }
  return *top;
}

void WriteDocumentHead(render_info* c) {
  if (!c || !c->Session || !c->MainBuffer) return;
  const bool fragment = c->OptionFlagsA & genopt::Fragment;
  CatchUpMainCursor(c);
  c->TableLevel = 0;
  c->LayerDepth = 0;
  if (!(c->OptionFlagsB & genopt::MoveStylesInline))
    AppendOutputString(c, kMainOutput, "<style type=\"text/css\">");
  if (c->ActionContext) {
    cdwriter_info* writer = ActionWriter(c->ActionContext);
    std::memset(writer->current_pab, 0, sizeof writer->current_pab);
  }
  std::vector<text_font> texts;
  WriteStyleClasses(c, &texts);
  CatchUpMainCursor(c);
  WriteBaseFont(c);
  CatchUpMainCursor(c);
  if (!fragment) WriteLinksAndScripts(c);
  if ((!fragment || (c->OptionFlagsB & genopt::RavelmontMode)) && HeadStaysOurs(c)) {
    WriteHeadScripts(c);
    if (!fragment) AppendOutputString(c, kMainOutput, "</head>");
  }
  if (!fragment && (c->OptionFlagsA & (genopt::NewlineNL | genopt::NewlineCRLF)) &&
      !(c->OutputFormat & genopt::QuotedPrintable))
    AppendOutputString(c, kMainOutput, "\n");
  if (!(c->OptionFlagsF & genopt::WrapMailFields)) WriteBodyOpening(c);
  if (c->OptionFlagsE & genopt::EPubOutput) {
    AppendOutputString(c, kMainOutput, "<p><a id=\"_TOP_\"></a></p>");
    // XHTML 1.1 takes no text or inline element straight in the body: what
    // an EPUB 2 page writes outside a block of its own (text and links
    // after a table, pictures, pass-through HTML) goes in one division,
    // which the body's end closes.
    if (IsEpub2BookPage(c) && MainTextHolds(c, "<body")) AppendOutputString(c, kMainOutput, "<div>");
  }
  if (c->PrependBody[0]) AppendOutputString(c, kMainOutput, c->PrependBody);
  CatchUpMainCursor(c);
  MapFonts(c, texts);
  CloseOpenElementsNoText(c, 0, "*", 0, 0, 0, 0, 0);
  if (MainTextHolds(c, "<html")) PushOpenElement(c, 0, "</html>");
  if (MainTextHolds(c, "<body")) PushOpenElement(c, 0, "</body>");
  c->TableLevel = 0;
  c->TabbedTableCount = 0;
  c->SectionCount = 0;
  ClearTableLevelStates(c);
}
