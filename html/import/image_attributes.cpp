// The attributes of an image element, the picture types and the writing of
// a picture's bytes as a graphic group.
#include "html/import/image_attributes.h"

#include <cstdlib>
#include <cstring>

#include "copy/copy.h"
#include "format/record_layout.h"
#include "format/record_signatures.h"
#include "html/import/borders.h"
#include "html/import/import_context.h"
#include "html/import/import_sink.h"
#include "html/import/node_helpers.h"
#include "html/import/style_value.h"
#include "html/parser/parser.h"
#include "RAZAviZiredod.h"
#include "platform/charset.h"
#include "richtext/construct/construct.h"
#include "richtext/engine/engine.h"
#include "richtext/records/records.h"
#include "session/session.h"

namespace {

constexpr uint16_t kDefaultImageSide = 100;
// Shared by the begin and end records in WriteImageBytes, so that both ends of a group carry the
// same version.
constexpr uint16_t kGraphicGroupVersion = 1;

// Copies the value and keeps a missing attribute apart from an empty one: alt="" gives an empty
// string, no alt gives nullopt. WriteImageBytes depends on that difference when it decides on a
// frame.
std::optional<std::string> Attribute(html_node* node, const char* name) {
  const char* value = GetAttributeValue(node, name);
  if (!value) return std::nullopt;
  return std::string(value);
}

// One side: the CSS value, else the attribute, in pixels (100 for a value
// that is no length); given when above 0, or a written 0 that the import
// lets count.
void ReadSide(html_import_context* import, html_node* node, const char* name, uint16_t* side, bool* given) {
  // text may point into css, so css has to outlive the last use of text.
  const StyleValue css = ElementStyleOf(import, node, name);
  const char* text = css ? css.get() : GetAttributeValue(node, name);
  // With neither a style nor an attribute, the side keeps its 0 and the flag stays false. With
  // allow_zero, "0" counts as given but "-0" does not, because the first character must be a
  // digit.
  if (!text) return;
  *side = CssLengthToPixels(import, text, kDefaultImageSide);
  *given = *side > 0 || (import->allow_zero && IsAsciiDigit(text[0]));
}

// The wrap element after a word processor's picture: its next sibling, or
// the one after that.
html_node* WrapAfter(html_node* node) {
  html_node* first = node->next;
  if (!first) return nullptr;
  if (NodeNamed(first, "w:wrap")) return first;
  return first->next && NodeNamed(first->next, "w:wrap") ? first->next : nullptr;
}

// Needs image->align already filled from the attribute: a v:imagedata element without one looks
// only at its wrap element, while any other case lets a CSS float override it. So align="right"
// with float: left ends as "left", and a float naming neither side leaves "right".
void ReadAlignment(html_import_context* import, html_node* node, image_attributes* image) {
  if (NodeNamed(node, "v:imagedata") && !image->align) {
    html_node* wrap = WrapAfter(node);
    const char* type = wrap ? GetAttributeValue(wrap, "type") : nullptr;
    if (type && CompareAsciiNoCase(type, "square") == 0) image->align = "left";
    return;
  }
  const StyleValue side = ElementStyleOf(import, node, "float");
  if (!side) return;
  if (FindNoCase(side.get(), "left")) image->align = "left";
  else if (FindNoCase(side.get(), "right")) image->align = "right";
}

}  // namespace

image_attributes ReadImageAttributes(html_import_context* import, html_node* node) {
  image_attributes image;
  ReadSide(import, node, "width", &image.width, &image.width_given);
  ReadSide(import, node, "height", &image.height, &image.height_given);
  // The loop stops at the terminating zero, so a src of blanks alone becomes an empty string. Tabs
  // and trailing blanks stay.
  if (const char* src = GetAttributeValue(node, "src")) {
    while (*src == ' ' || *src == '\n' || *src == '\r') ++src;
    image.src = src;
  }
  if (const char* usemap = GetAttributeValue(node, "usemap")) image.usemap = usemap;
  image.border_text = Attribute(node, "border");
  // strtol takes the leading number: "2px" gives 2, "thin" gives 0. The text as written stays in
  // border_text.
  if (image.border_text) image.border = ClampedWord(double(std::strtol(image.border_text->c_str(), nullptr, 10)));
  image.align = Attribute(node, "align");
  // The alternate text in the Notes character set, as the page's other text.
  image.alt = Attribute(node, "alt");
  // Converted before the cut below, because the limit counts bytes of the converted text.
  if (image.alt) image.alt = ParsedTextInNotesSet(import, *image.alt);
  // Only an alt that is present but empty gets the replacement; a missing alt stays missing.
  if (image.alt && image.alt->empty() && import->blank_alt_text) image.alt = std::string(import->blank_alt_text);
  // An alternate text longer than its record holds would cost the picture
  // itself: the text keeps what fits, ending between two characters.
  constexpr size_t kAltRoom = kScratchTextSize - alt_text::kHead - 1;
  if (image.alt && image.alt->size() > kAltRoom)
    image.alt->resize(plat::WholeCharacterLength(plat::CS_LMBCS, *image.alt, kAltRoom));
  image.hspace = Attribute(node, "hspace");
  image.vspace = Attribute(node, "vspace");
  // Comes after align is read, since it tests and may replace that value.
  ReadAlignment(import, node, &image);
  return image;
}

// Accepts a null import. The text goes through "%s", so a percent sign in it is not taken as a
// format.
void TraceImage(const html_import_context* import, const char* text) {
  if (import && import->debug_level > kImageTraceLevel) LogText(0, "%s", text);
}

// The extension may stand anywhere in the name, so "a.gif?x=1" gives 1. The first match in this
// order wins: "a.gif.png" is also 1.
uint16_t ImageTypeOfName(const std::string& name) {
  if (FindNoCase(name.c_str(), ".gif")) return 1;
  if (FindNoCase(name.c_str(), ".jpeg") || FindNoCase(name.c_str(), ".jpg")) return 2;
  if (FindNoCase(name.c_str(), ".png")) return 3;
  return 0;
}

// Each length test comes before its comparison, so short data is not read past its end and gives
// 0. "GIF8" covers both GIF87a and GIF89a.
uint16_t ImageTypeOfBytes(const uint8_t* bytes, uint32_t length) {
  if (length >= 4 && std::memcmp(bytes, "GIF8", 4) == 0) return 1;
  if (length >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return 2;
  if (length >= 8 && std::memcmp(bytes, "\x89PNG\r\n\x1a\n", 8) == 0) return 3;
  return 0;
}

[[nodiscard]] plat::STATUS WriteImageBytes(rtaction_info* context, html_import_context* import, html_node* node,
                                           const image_attributes& image, const uint8_t* bytes, uint32_t length,
                                           uint16_t type) {
  const std::string borders = CalcBorderSetFromHTML(import, node, 1);
  // Presence counts, not content: an empty alt still frames the picture, while a width or height
  // alone does not.
  const bool framed = !borders.empty() || image.alt || image.align || image.hspace || image.vspace;
  if (framed)
    if (plat::STATUS status = AppendImportedBegin(kSigGraphic, kGraphicGroupVersion, import)) return status;
  // No border text is passed here; in a framed picture the border travels in its own record after
  // the graphic.
  plat::STATUS status =
      AppendGraphicFromMemory(bytes, length, type, ActionWriter(context), image.width, image.height,
                              TextOrNull(image.alt), TextOrNull(image.align), TextOrNull(image.hspace),
                              TextOrNull(image.vspace), nullptr,
                              framed ? 1 : 0);
  if (status || !framed) return status;
  // Zeroed first, so whatever the parser leaves unset is written as 0. A picture framed only for
  // its alt or spacing gets this record too, from an empty border text.
  uint8_t record[border::kLength] = {};
  WriteWord(record, kSigBorder);
  WriteWord(record + 2, uint16_t(border::kLength));
  status = ParseBorderProperties(import->session, kSigBorder, record, borders.c_str(), 1);
  if (status) return status;
  if ((status = AppendImportedRecord(record, kSigBorder, border::kLength, import))) return status;
  return AppendImportedEnd(kSigGraphic, kGraphicGroupVersion, import);
}

[[nodiscard]] plat::STATUS WriteAttachedPicture(rtaction_info* context, plat::DBHANDLE db, plat::NOTEHANDLE note,
                                                const char* name, uint16_t type, const image_attributes& image) {
  uint32_t size = 0;
  // Only a size that was read and is too small skips the picture. When the size can't be read, the
  // writer is still called and its status goes back to the caller.
  if (GetAttachmentSize(db, note, name, &size, 0) == 0 && size < kShortestPicture) return 0;
  return AppendGraphicFromAttachment(db, note, name, type, context, image.width, image.height, TextOrNull(image.alt),
                                     TextOrNull(image.align), TextOrNull(image.hspace), TextOrNull(image.vspace),
                                     TextOrNull(image.border_text));
}
