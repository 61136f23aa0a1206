// The document's base font: the face, size and colour most text is in.
#include <cstring>
#include <string>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "render/font_markup.h"
#include "render/head_internal.h"
#include "render/option_flags.h"
#include "render/output_buffers.h"
#include "render/paragraphs.h"
#include "session/session.h"

namespace {

constexpr uint8_t kBaseFace = 1, kBaseColour = 0, kBaseSize = 10;

// The comparison is strict, so a tie goes to the lowest value: equal counts for 1 and 4 give 1.
// With nothing counted the result is 0.
uint8_t MostCounted(const uint8_t* counts) {
  uint8_t best = 0;
  for (int v = 1; v < 256; ++v)
    if (counts[v] > counts[best]) best = static_cast<uint8_t>(v);
  return best;
}

// The caller's buffer needs kOptionValueMax + 1 bytes. An option present but empty counts as not
// given.
bool OpeningGlobalStyle(render_info* c, char* value) {
  const option_pairs_info& p = c->OptionPairs;
  return GetPairValue(p.names, p.lengths, p.count, "OpeningGlobalStyle=", value) && *value;
}

// The declarations inside the markup's style attribute (or its braces);
// false when the markup has none to take.
bool Declarations(const render_info* c, const char* markup, std::string* out) {
  // Markup of 20 characters or fewer is taken to hold no declarations.
  if (std::strlen(markup) <= 20) return false;
  const char* open = c->InlineStyleOpen ? c->InlineStyleOpen : "";
  const char* close = c->InlineStyleClose ? c->InlineStyleClose : "";
  const char* start = nullptr;
  const char* end = nullptr;
  // With braces the text between them is taken, otherwise the text between the first two double
  // quotes: style="color:red" gives color:red. If the end mark is missing, the rest of the markup
  // is taken.
  if (open[0] == '{') {
    const char* at = std::strstr(markup, open);
    if (!at) return false;
    start = at + 1;
    end = *close ? std::strstr(start, close) : nullptr;
  } else {
    const char* quote = std::strchr(markup, '"');
    if (!quote) return false;
    start = quote + 1;
    end = std::strchr(start, '"');
  }
  *out = end ? std::string(start, end) : std::string(start);
  return true;
}

void WritePickedFont(render_info* c, const uint8_t* picked) {
  const bool fragment = c->OptionFlagsA & genopt::Fragment;
  c->WritingBaseFont = 1;
  // Making the markup may open elements. They are popped back to this point below, which yields
  // the closing text and leaves the stack as it was.
  open_element_info* saved = c->ElementStack;
  const std::string markup = FontTagsMarkup(picked, nullptr, nullptr, c, 1, 0, 0, 0);
  std::memset(c->LastFont, 0, sizeof c->LastFont);
  c->WritingBaseFont = 0;
  char closing[kScratchTextSize] = "";
  PopElementsToText(c, 0, saved, closing);
  uint32_t font_id;
  std::memcpy(&font_id, picked, 4);
  if (c->RenderedItem) ItemCalls().CreateInternalStyleMapping(c->RenderedItem, markup.c_str(), closing, font_id);
  if (c->OptionFlagsA & genopt::StandardFontTags) {
    // A fragment has no head for a style rule, so the font tag itself is written, and its end tag
    // is kept in PendingCloseText.
    if (fragment && markup.size() > 6) {
      AppendOutputString(c, kMainOutput, markup.c_str());
      c->PendingCloseText = "</font>";
      std::memcpy(c->BaseFont, picked, 4);
    }
    return;
  }
  // From here a fragment, like a page with its own global style, keeps the default BaseFont set by
  // WriteBaseFont, since no rule for the picked font is written.
  if (fragment) return;
  char value[kOptionValueMax + 1];
  if (OpeningGlobalStyle(c, value)) {
    AppendOutputString(c, kMainOutput, value);
    return;
  }
  std::string declarations;
  if (Declarations(c, markup.c_str(), &declarations)) {
    AppendOutputString(c, kMainOutput, "<style type=\"text/css\">body {");
    AppendOutputString(c, kMainOutput, declarations.c_str());
    AppendOutputString(c, kMainOutput, "}</style>");
  }
  std::memcpy(c->BaseFont, picked, 4);
}

}  // namespace

void WriteBaseFont(render_info* c) {
  const uint8_t picked[4] = {MostCounted(c->FaceCounts), 0, MostCounted(c->ColourCounts),
                             MostCounted(c->SizeCounts)};
  if (KavelRTItem* item = c->RenderedItem) {
    // DefaultFont holds its bytes in the reverse order of BaseFont: size first and face last.
    item->DefaultFont[0] = kBaseSize;
    item->DefaultFont[1] = kBaseColour;
    item->DefaultFont[3] = kBaseFace;
  }
  c->BaseFont[0] = std::strchr(c->FontFamilies[0], ',') ? 255 : kBaseFace;
  c->BaseFont[1] = 0;
  c->BaseFont[2] = kBaseColour;
  c->BaseFont[3] = kBaseSize;
  // Text mostly in size 12 gives {1, 0, 0, 12}, which differs from the default in size alone, and
  // that is enough to write the picked font.
  if (picked[0] != kBaseFace || picked[2] != kBaseColour || picked[3] != kBaseSize) {
    WritePickedFont(c, picked);
    return;
  }
  char value[kOptionValueMax + 1];
  if (!(c->OptionFlagsA & genopt::Fragment) && OpeningGlobalStyle(c, value))
    AppendOutputString(c, kMainOutput, value);
}
