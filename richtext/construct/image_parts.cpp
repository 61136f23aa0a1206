// Alternate texts, borders, captions, wrapping and HTML attributes of
// pictures.
#include "richtext/construct/image_parts.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "richtext/construct/colour_spec.h"
#include "richtext/construct/element_attributes.h"
#include "richtext/construct/font_spec.h"
#include "richtext/construct/property_values.h"
#include "richtext/construct/scratch_record.h"
#include "richtext/construct/construct.h"
#include "richtext/model/action_context.h"
#include "richtext/model/model.h"
#include "richtext/records/records.h"
#include "richtext/construct/font_runs.h"
#include "session/session.h"

namespace construct_detail {
namespace {

// Writes the optional records that dress a picture, one function per part. Most follow one
// pattern: read the option, return 0 when there is nothing to write, check the size, fill a
// scratch record and hand it to the context's writer. Wrapping is split in two, so that
// ReadImageWrapping can interpret a text without writing. The caption font also works through the
// session globals, where it resets and reads the pending colour.
constexpr uint32_t kAltTextHead = 12;
constexpr uint32_t kCaptionHead = 28;
constexpr uint32_t kCaptionLength = 4;
constexpr uint32_t kCaptionPosition = 6;
constexpr uint32_t kCaptionFont = 7;
constexpr uint32_t kCaptionColourFlags = 11;
constexpr uint32_t kCaptionColour = 13;
constexpr uint16_t kCaptionNoColour = 8;
constexpr uint8_t kCaptionPointSize = 10;
constexpr uint32_t kPlacementLength = 4;
constexpr uint16_t kBorderSolid = 1;

// The order matters: an index here is also the index of the field in HtmlAttributeTexts, and
// kOther must keep pointing at "ImageHTMLOther=".
constexpr const char* kAttributeKeys[html_attributes::kCount] = {
    "ImageHTMLID=", "ImageHTMLClass=", "ImageHTMLStyle=", "ImageHTMLTitle=", "ImageHTMLOther=", "ImageHTMLName="};
constexpr int kOther = 4;

bool Contains(const char* text, const char* word) { return text && FindNoCase(text, word) != nullptr; }

// The caption's font: "CaptionFont=" applied to face 0, 10 points, with the
// colour it names or, for a palette colour below 16, that colour; the font
// scratch starts without a colour so that no earlier operation's colour
// comes along.
void ApplyCaptionFont(rtaction_info* c, const char* spec, ScratchRecord& caption) {
  // A nonzero answer leaves the caption with the font and the colour flags that WriteImageCaption
  // has already set.
  if (ParseItemFontSpec(c, spec)) return;
  SessionGlobals* g = c->session->Globals;
  g->pending_colour = 0;
  // Starts from the font id already in the record, so the caller must have stored the default
  // first.
  uint32_t font_id = ReadDword(caption.data() + kCaptionFont);
  ApplyFontSpec(&font_id, &g->pending_colour, &g->text_colour_flags, &c->fonts[0], &c->font_masks[0]);
  const uint8_t colour = FontIdColor(font_id);
  // A pending colour of 0 counts as none, and only then does the palette colour step in.
  if (colour < 16 && !g->pending_colour) g->pending_colour = PaletteColor(colour);
  caption.Dword(kCaptionFont, font_id);
  caption.Word(kCaptionColourFlags, kColorRGB);
  // The colour goes in lowest byte first: 0x112233 is stored as 0x33, 0x22, 0x11.
  caption.Byte(kCaptionColour, uint8_t(g->pending_colour));
  caption.Byte(kCaptionColour + 1, uint8_t(g->pending_colour >> 8));
  caption.Byte(kCaptionColour + 2, uint8_t(g->pending_colour >> 16));
}

}  // namespace

[[nodiscard]] plat::STATUS WriteImageAltText(rtaction_info* c, const char* text) {
  if (!text || !*text) return 0;
  if (!FitsScratch(kAltTextHead, std::strlen(text))) return kStatusBadInput;
  return WriteAltTextRecord(text, &c->writer);
}

[[nodiscard]] plat::STATUS WriteImageCaption(rtaction_info* c, const char* options) {
  PropertyReader o(nullptr, options);
  const char* value = o.Value("Caption=");
  if (!value || !*value) return 0;
  // The text is copied because it is needed again at the end, after further lookups through the
  // same reader.
  const std::string text = value;
  // Checked before the size is narrowed to 16 bits for the length field.
  if (!FitsScratch(kCaptionHead, text.size())) return kStatusBadInput;
  ScratchRecord caption(HeaderForm::kWord, kSigCaption, kCaptionHead + uint32_t(text.size()));
  caption.Word(kCaptionLength, uint16_t(text.size()));
  if (StartsNoCase(o.Value("CaptionPosition="), "Center")) caption.Byte(kCaptionPosition, 1);
  // These defaults have to precede ApplyCaptionFont, which reads the font id back from the record
  // and replaces both fields when the font text is accepted.
  caption.Dword(kCaptionFont, MakeFontId(0, 0, 0, kCaptionPointSize));
  caption.Word(kCaptionColourFlags, kCaptionNoColour);
  if (const char* font = o.Value("CaptionFont=")) ApplyCaptionFont(c, font, caption);
  caption.Bytes(kCaptionHead, text.data(), uint32_t(text.size()));
  return caption.Write(&c->writer, false);
}

[[nodiscard]] plat::STATUS WriteImageBorder(rtaction_info* c, const char* options, const char* width, bool exact_case) {
  const bool named = options && (exact_case ? std::strstr(options, "Border") : FindNoCase(options, "Border"));
  const bool with_width = width && *width;
  if (!with_width && !named) return 0;
  ScratchRecord border(HeaderForm::kWord, kSigBorder, border::kLength);
  // The width goes in first so that border options parsed afterwards can override it.
  if (with_width) {
    const uint16_t pixels = uint16_t(LeadingInteger(width));
    border.Word(border::kStyle, kBorderSolid);
    for (uint32_t side : {border::kWidthTop, border::kWidthLeft, border::kWidthBottom, border::kWidthRight})
      border.Word(side, pixels);
  }
  if (named) {
    // The last argument is 0 when a width has already been laid into the record and 1 when the
    // options start from a fresh one.
    if (plat::STATUS status = ParseBorderProperties(c->session, kSigBorder, border.data(), options, with_width ? 0 : 1))
      return status;
  }
  return border.Write(&c->writer);
}

ImageWrapping ReadImageWrapping(const char* text, bool plain_words) {
  ImageWrapping w;
  if (!text) return w;
  const bool left = plain_words && EqualsNoCase(text, "left");
  const bool right = plain_words && EqualsNoCase(text, "right");
  // "WRAP_AROUND" also begins with "WRAP", so it is picked out first and kept from the float
  // branch; it ends up as alignment 2.
  const bool around = StartsNoCase(text, "WRAP_AROUND");
  if (left || right || (StartsNoCase(text, "WRAP") && !around)) {
    w.kind = ImageWrapping::kFloat;
    // Other texts that begin with "WRAP" stay a float with value 0, so a record is still written
    // for them.
    if (left || StartsNoCase(text, "WRAP_FLOAT_LEFT")) w.value = 1;
    else if (right || StartsNoCase(text, "WRAP_FLOAT_RIGHT")) w.value = 2;
    return w;
  }
  // These words may stand anywhere in the text, while left and right must be the whole text:
  // "texttop" counts as top, "leftmost" is not left.
  const bool top = plain_words && Contains(text, "top");
  const bool middle = plain_words && Contains(text, "middle");
  const bool bottom = plain_words && Contains(text, "bottom");
  // An "ALIGN" text with an unknown ending, such as "ALIGN_BASELINE", passes this test and keeps
  // value 0.
  if (!(StartsNoCase(text, "ALIGN") || around || top || middle || bottom)) return w;
  w.kind = ImageWrapping::kAlign;
  // Top is tested before middle and middle before bottom, so a text holding several of the words
  // takes the earliest in that order.
  if (StartsNoCase(text, "ALIGN_TOP") || around || top) w.value = 2;
  else if (StartsNoCase(text, "ALIGN_CENTER") || middle) w.value = 1;
  else if (StartsNoCase(text, "ALIGN_BOTTOM") || bottom) w.value = 5;
  return w;
}

[[nodiscard]] plat::STATUS WriteImageWrapping(rtaction_info* c, const ImageWrapping& wrapping) {
  if (wrapping.kind == ImageWrapping::kNone) return 0;
  // The kind decides which record is written; both share the same four-byte layout with the value
  // in the last two bytes.
  const uint16_t signature = wrapping.kind == ImageWrapping::kFloat ? kSigFloatPosition : kSigVerticalAlign;
  ScratchRecord record(HeaderForm::kByte, signature, kPlacementLength);
  record.Word(2, wrapping.value);
  return record.Write(&c->writer);
}

bool QuotedImageValue(const char* options, const char* key, const char** value, uint32_t* length) {
  const char* at = options ? FindNoCase(options, key) : nullptr;
  if (!at) return false;
  // Whatever character follows the key acts as the quote, so a value may hold the other kind: for
  // "it's" in double quotes the result is it's, with length 4.
  const char* quote = at + std::strlen(key);
  if (!*quote) return false;
  const char* end = std::strchr(quote + 1, *quote);
  // Two quotes side by side count as no value. On failure the caller's value and length are left
  // untouched.
  if (!end || end == quote + 1) return false;
  *value = quote + 1;
  *length = uint32_t(end - quote - 1);
  return true;
}

[[nodiscard]] plat::STATUS WriteImageHtmlAttributes(rtaction_info* c, const char* options, const char* hspace,
                                      const char* vspace) {
  HtmlAttributeTexts texts;
  for (int i = 0; i < html_attributes::kCount; ++i) {
    const char* value = nullptr;
    uint32_t length = 0;
    // The value points into the options and is not terminated at its end, so it has to be copied
    // by length.
    if (QuotedImageValue(options, kAttributeKeys[i], &value, &length)) texts.values[i].assign(value, length);
  }
  // The spacing is a fallback for an empty field, which includes "ImageHTMLOther=" given with
  // empty quotes. An hspace of 5 adds hspace='5' and a blank.
  if (texts.values[kOther].empty()) {
    if (hspace) texts.values[kOther] += "hspace='" + std::string(hspace) + "' ";
    if (vspace) texts.values[kOther] += "vspace='" + std::string(vspace) + "' ";
  }
  // Summed after the spacing is added, since the size check and the record length both rest on
  // this total.
  for (const std::string& value : texts.values) texts.total += uint32_t(value.size());
  if (!FitsScratch(html_attributes::kHead, texts.total)) return kStatusBadInput;
  ScratchRecord record(HeaderForm::kWord, kSigHtmlAttributes, html_attributes::kHead + texts.total);
  LayOutHtmlAttributes(record.data(), texts);
  return record.Write(&c->writer);
}

}  // namespace construct_detail
