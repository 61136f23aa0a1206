// The records of an embedded control or view and the placeholder's style,
// shared by the two renderers.
#include "render/elements/embedded_parts.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "format/record_layout.h"
#include "format/record_signatures.h"
#include "render/render_parts.h"
#include "richtext/records/records.h"

namespace {

// Gathers the records that follow a hotspot begin and turns the placeholder among them into style
// declarations or pixel sizes. The search for parts and the writing of texts both start behind the
// begin record and stop at the same end test, so they cover the same element; a null begin yields
// no parts and no text. Sizes are stored in twips, 1440 to the inch.
constexpr double kTwipsPerInch = 1440.0;
constexpr uint32_t kPercentLimit = 100;
constexpr uint32_t kTwipsAtLeast = 100;  // a twips width up to this is left out

// A colour of the placeholder counts when it is given and not switched off.
bool ColourUsed(const cdrecord_info* r, uint32_t flags_at) {
  const uint16_t flags = RecordWord(r, flags_at);
  return (flags & placeholder::kColourGiven) && !(flags & placeholder::kColourOff);
}

std::string Rgb(const char* property, const cdrecord_info* r, uint32_t at) {
  // A record too short for all three colour bytes gives no declaration, so nothing is read past
  // its end.
  if (r->record_length < at + 3) return {};
  char text[64];
  std::snprintf(text, sizeof text, "%s:rgb(%d,%d,%d);", property, r->data[at], r->data[at + 1], r->data[at + 2]);
  return text;
}

// Percent and twips share one width field, and the flag decides how it is read. A percentage of
// 100 is written as 99 and a larger one is dropped; 2160 twips become "width:1.50in;".
std::string Width(const cdrecord_info* r) {
  const uint32_t flags = RecordDword(r, placeholder::kFlags);
  const uint16_t width = RecordWord(r, placeholder::kWidth);
  char text[64] = "";
  if (flags & placeholder::kWidthInPercent) {
    if (width <= kPercentLimit) std::snprintf(text, sizeof text, "width:%u%%;", width == kPercentLimit ? 99u : width);
  } else if (width > kTwipsAtLeast) {
    std::snprintf(text, sizeof text, "width:%4.2fin;", width / kTwipsPerInch);
  }
  return text;
}

}  // namespace

// A table cell or table end also closes the element, which keeps a walk inside its cell when no
// hotspot end comes first.
bool EndsEmbeddedElement(const cdrecord_info* r) {
  const uint16_t s = r->record_type;
  return IsHotspotEndSignature(s) || IsTableEndSignature(s) || IsTableCellSignature(s);
}

// Later records replace earlier ones of the same kind, except the view, where the first stays.
// With stop_at_control the walk returns at the first control, so texts, choices and placeholders
// behind it are not seen.
embedded_parts FindEmbeddedParts(cdrecord_info* begin, bool stop_at_control) {
  embedded_parts parts;
  for (cdrecord_info* r = begin ? begin->next : nullptr; r && !EndsEmbeddedElement(r); r = r->next) {
    switch (r->record_type) {
      case kSigFieldFFF7:
        parts.control = r;
        if (stop_at_control) return parts;
        break;
      case kSigKeywordChoices: parts.choices = r; break;
      case kSigKeywordLayout: parts.placeholder = r; break;
      case kSigText:
      case kSigTextRtl: parts.text = r; break;
      case kSigEmbeddedElement:
        if (!parts.view) parts.view = r;
        break;
      default: break;
    }
  }
  return parts;
}

std::string PlaceholderStyle(const cdrecord_info* r) {
  std::string style;
  if (ColourUsed(r, placeholder::kTextFlags)) style += Rgb("color", r, placeholder::kTextRGB);
  if (ColourUsed(r, placeholder::kBackgroundFlags))
    style += Rgb("background-color", r, placeholder::kBackgroundRGB);
  style += Width(r);
  const uint32_t flags = RecordDword(r, placeholder::kFlags);
  const uint16_t height = RecordWord(r, placeholder::kHeight);
  // A height needs both its flag and a value other than zero; 720 twips give "height:0.50in;".
  if ((flags & placeholder::kHeightGiven) && height) {
    char text[64];
    std::snprintf(text, sizeof text, "height:%4.2fin;", height / kTwipsPerInch);
    style += text;
  }
  if (flags & placeholder::kScrolling) style += "overflow-y:scroll;";
  return style;
}

int PlaceholderWidthPixels(const cdrecord_info* r) {
  return static_cast<int>(RecordWord(r, placeholder::kWidth) / kTwipsPerInch * 96);
}

int PlaceholderHeightPixels(const cdrecord_info* r) {
  // 60 twips come off before the conversion at 96 pixels to the inch: 1500 leaves 1440, which is
  // 96 pixels.
  return static_cast<int>((RecordWord(r, placeholder::kHeight) - 60) / kTwipsPerInch * 96);
}

void WriteEmbeddedTexts(render_info* c, cdrecord_info* begin, int line_ends) {
  for (cdrecord_info* r = begin ? begin->next : nullptr; r && !EndsEmbeddedElement(r); r = r->next) {
    // Skipping records without characters also keeps the length subtraction below from wrapping
    // around.
    if (!IsTextSignature(r->record_type) || r->record_length <= kTextChars) continue;
    // A NUL of a text record ends a line.
    std::string text(reinterpret_cast<const char*>(r->data) + kTextChars, r->record_length - kTextChars);
    std::replace(text.begin(), text.end(), '\0', '\n');
    // The converter's flag has the opposite sense, so line_ends 0 passes 1.
    AppendTextAsHTML(c, text.data(), static_cast<uint16_t>(text.size()), nullptr, !line_ends, 0, 0, 0, 0);
  }
}

const char* EmbeddedClassText(const render_info* c) {
  // The leading space lets callers put the result straight behind a tag name or a closing quote.
  return (c->OptionFlagsB & genopt::OpenFormElement) ? " class=\"domino-field\"" : "";
}
