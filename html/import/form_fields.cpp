// Form fields: every input and textarea becomes an edit control inside an
// embedded-control hotspot, showing the element's initial text, sized and
// coloured from its CSS.
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "html/import/element_converters.h"
#include "html/import/import_context.h"
#include "html/import/import_links.h"
#include "html/import/import_sink.h"
#include "html/import/node_helpers.h"
#include "html/import/style_value.h"
#include "html/parser/parser.h"
#include "richtext/construct/construct.h"
#include "richtext/engine/engine.h"
#include "richtext/records/records.h"
#include "session/session.h"

namespace {

// Writes a form element as one closed group of records: hotspot begin, initial text in the
// element's font, a frame with size and colours, the control with its style, and hotspot end. The
// frame starts from fixed defaults that the element's styles then overwrite field by field. A
// failed record does not stop the ones after it, so the closing record is still attempted, and the
// caller gets the first failure.
constexpr uint16_t kEmbeddedControlHotspot = 28;
constexpr uint32_t kControlHotspotFlags = 8;
constexpr uint32_t kControlFrameLength = 62;
constexpr uint16_t kControlFrameVersion = 28;
constexpr uint32_t kFrameFlags = 0x40A;
constexpr uint32_t kFramePercentWidth = 0x1;
constexpr uint32_t kFrameFixedHeight = 0x4000;
constexpr uint32_t kControlLength = 36;
constexpr uint32_t kTextareaStyle = 1;
constexpr uint32_t kPasswordStyle = 4;
constexpr uint16_t kControlWidthShare = 100;
constexpr float kTwipsPerInch = 1440.0f;

// Line ends become the platform's line break (a zero byte); a carriage
// return and line feed make one.
std::string WithLineBreaks(std::string_view text) {
  // The result may hold zero bytes, so callers must use its size and not treat it as a C string:
  // "a\r\nb\rc" becomes a, 0, b, 0, c.
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    out += text[i] == '\r' || text[i] == '\n' ? '\0' : text[i];
  }
  return out;
}

// The textarea's first text that holds anything (blanks and line ends
// too), else the value attribute; whole, in the Notes character set.
std::string InitialText(const html_import_context* import, html_node* node) {
  std::string_view raw;
  // A textarea with a child does not fall back to its value attribute: if no usable text is found,
  // the field starts empty.
  if (IsElementOf(node, g_tags.textarea) && node->first_child) {
    const html_node* text = FindTextNodeAfter(node, nullptr, 0);
    // The node holds offsets into the lexer's buffer, so they are checked against its length
    // before a view is made.
    if (text && import->lexer && text->end > text->start && text->end <= import->lexer->buffer_length)
      raw = std::string_view(import->lexer->text + text->start, text->end - text->start);
  } else if (const char* value = GetAttributeValue(node, "value")) {
    raw = value;
  }
  return WithLineBreaks(ParsedTextInNotesSet(import, raw));
}

// Fills a six-byte colour field: the flags word, then the low, middle and high byte of the value.
// With no text or a failed parse nothing is written, so the default the caller put there stays.
void PutColour(uint8_t* at, const char* text, uint32_t client_preference) {
  uint16_t index = 0, flags = 0;
  uint32_t rgb = 0;
  if (!text || ParseColor(text, client_preference, &index, &rgb, &flags) != 0) return;
  WriteWord(at, flags);
  at[2] = uint8_t(rgb & 0xFF);
  at[3] = uint8_t((rgb >> 8) & 0xFF);
  at[4] = uint8_t((rgb >> 16) & 0xFF);
}

uint16_t Twips(float inches) {
  const float twips = inches * kTwipsPerInch;
  // The range is checked on the float because converting one that does not fit 16 bits is
  // undefined; 46 inches would be 66240 and is held at 65535.
  return uint16_t(twips < 0 ? 0 : twips > 65535 ? 65535 : twips);
}

// Expects a zeroed frame: a dimension without a style keeps its zero word.
void FrameSize(const html_import_context* import, html_node* node, uint8_t* frame) {
  uint32_t flags = kFrameFlags;
  if (const StyleValue width = ElementStyleOf(import, node, "width")) {
    if (std::strchr(width.get(), '%')) {
      long percent = std::strtol(width.get(), nullptr, 10);
      // A share outside 1 to 100 becomes the full width, so both "0%" and "150%" are written as
      // 100.
      if (percent <= 0 || percent > 100) percent = 100;
      flags |= kFramePercentWidth;
      WriteWord(frame + 10, uint16_t(percent));
    } else {
      WriteWord(frame + 10, Twips(CssLengthToInches(import, width.get(), 1.0f)));
    }
  }
  if (const StyleValue height = ElementStyleOf(import, node, "height")) {
    const long percent = std::strtol(height.get(), nullptr, 10);
    // A height share below 100 goes in as a plain number without the fixed-height bit, so "40%"
    // writes 40; other heights are stored in twips with that bit set.
    if (std::strchr(height.get(), '%') && percent < 100) {
      WriteWord(frame + 12, uint16_t(percent > 0 ? percent : 100));
    } else {
      flags |= kFrameFixedHeight;
      WriteWord(frame + 12, Twips(CssLengthToInches(import, height.get(), 0.25f)));
    }
  }
  // Written last, because the branches above add their bits to the flags.
  WriteDword(frame + 6, flags);
}

}  // namespace

[[nodiscard]] plat::STATUS StartField(rtaction_info* context, html_import_context* import, html_node* node) {
  if (!node || !(IsElementOf(node, g_tags.input) || IsElementOf(node, g_tags.textarea))) return 0;
  // Record statuses are kept, the first failure answered.
  plat::STATUS first = AppendCDBegin(kSigHotspotBeginV4, 0, ActionWriter(context));
  // Remembers a failure without returning, so that the records after it are still written and the
  // hotspot is closed.
  auto keep = [&first](plat::STATUS status) {
    if (status && !first) first = status;
  };
  uint8_t begin[kHotspotBeginLength] = {};
  WriteWord(begin, kSigHotspotBeginV4);
  WriteWord(begin + 2, kHotspotBeginLength);
  WriteWord(begin + 4, kEmbeddedControlHotspot);
  WriteDword(begin + ::kHotspotFlags, kControlHotspotFlags);
  keep(AppendCDRecord(begin, kSigHotspotBegin, kHotspotBeginLength, ActionWriter(context)));
  const std::string text = InitialText(import, node);
  // A textarea's text is the control's own: it is not walked again.
  if (IsElementOf(node, g_tags.textarea)) import->skip_children = 1;
  uint8_t font[8];
  ElementTextFontHeader(context, import, node, font);
  // The length is passed explicitly because line breaks in the text are zero bytes.
  keep(AppendImportedText(text.data(), uint32_t(text.size()), font, import));
  uint8_t frame[kControlFrameLength] = {};
  WriteWord(frame, kSigKeywordLayout);
  WriteWord(frame + 2, kControlFrameLength);
  WriteWord(frame + 4, kControlFrameVersion);
  FrameSize(import, node, frame);
  // Defaults of white behind black, laid down before the styles are read so that a missing or
  // unreadable colour leaves them in place.
  const uint8_t background[6] = {9, 0, 255, 255, 255, 0};
  const uint8_t foreground[6] = {1, 0, 0, 0, 0, 0};
  std::memcpy(frame + 36, background, sizeof background);
  std::memcpy(frame + 42, foreground, sizeof foreground);
  const uint32_t preference = ClientPreference(import->session);
  if (const StyleValue colour = ElementStyleOf(import, node, "color")) PutColour(frame + 42, colour.get(), preference);
  if (const StyleValue colour = ElementStyleOf(import, node, "background-color"))
    PutColour(frame + 36, colour.get(), preference);
  keep(AppendCDRecord(frame, kSigKeywordLayout, kControlFrameLength, ActionWriter(context)));
  uint8_t control[kControlLength] = {};
  WriteWord(control, kSigFieldFFF7);
  WriteWord(control + 2, kControlLength);
  const char* type = GetAttributeValue(node, "type");
  // The element decides first: a textarea keeps its own style whatever its type attribute says,
  // and only an input can become a password control.
  const uint32_t style = IsElementOf(node, g_tags.textarea) ? kTextareaStyle
                         : type && CompareAsciiNoCase(type, "password") == 0 ? kPasswordStyle
                                                                              : 0;
  WriteDword(control + 4, style);
  WriteWord(control + 22, kControlWidthShare);
  keep(AppendCDRecord(control, kSigFieldFFF7, kControlLength, ActionWriter(context)));
  keep(AppendHotspotEnd(context, kSigHotspotEndV4, 0));
  // The control's own hotspot is closed: no link is left open.
  return first;
}
