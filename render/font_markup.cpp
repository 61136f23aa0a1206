// Font markup: compares a run's font with the output's base font and with the
// font written last, and writes only what differs.
#include "render/font_markup.h"

#include "html/import/import.h"


#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "render/attribute_helpers.h"
#include "render/element_attributes.h"
#include "render/element_stack.h"
#include "render/option_flags.h"
#include "render/output_buffers.h"
#include "render/text_conversion.h"
#include "richtext/construct/construct.h"
#include "richtext/records/records.h"
#include "session/session.h"

namespace {

constexpr uint16_t kColourRGB = 0x0001;
constexpr uint16_t kButtonRounded = 0x1000;
constexpr uint16_t kButtonSquare = 0x2000;
constexpr size_t kSpanOpeningOnly = 14;  // "<span style=\"" and a character
constexpr size_t kFaceNameSize = 64;
constexpr size_t kSpanRoom = 160;  // a span with size, colour and face

enum FontByte { kFace = 0, kAttributes = 1, kColour = 2, kSize = 3 };

uint16_t Flags(const uint8_t* value) { return static_cast<uint16_t>(value[0] | value[1] << 8); }

// The colour value's RGB bytes count when its RGB flag is set, unless they
// are all zero on a font whose palette colour is not black.
bool UsableColour(const uint8_t* value, uint8_t index) {
  if (!value || !(Flags(value) & kColourRGB)) return false;
  return value[2] || value[3] || value[4] || index == 0;
}

bool IsSuperscript(uint8_t a) { return (a & (kFontSuperscript | kFontEffect)) == kFontSuperscript; }
bool IsSubscript(uint8_t a) { return (a & (kFontSubscript | kFontEffect)) == kFontSubscript; }

uint16_t RecordType(const render_info* c) { return c->CurrentRecord ? c->CurrentRecord->record_type : 0; }

std::string Format(const char* format, int a, int b = 0, int c = 0) {
  char text[64];
  std::snprintf(text, sizeof text, format, a, b, c);
  return text;
}

// The text as an attribute value: markup characters and both quotes escaped,
// the rest in the output's character set.
std::string AttributeText(render_info* c, const char* text) {
  char escaped[kFaceNameSize * 8];
  escaped[0] = '\0';  // the escaper appends to what the buffer holds
  EscapeTextForHTML(c->Session, c->CharsetNum, text, static_cast<uint16_t>(strnlen(text, 255)),
                    escaped, sizeof escaped, 1, 0, 0, 0, 0);
  std::string out;
  for (const char* p = escaped; *p;) {
    const size_t plain = std::strcspn(p, "'");
    out.append(p, plain);
    p += plain;
    if (*p == '\'') {
      out += "&#39;";
      ++p;
    }
  }
  return out;
}

// The family list that replaces one of the five Notes default faces, else
// the name itself, as an attribute value.
std::string FamilyText(render_info* c, const char* name) {
  for (int i = 0; i < 5 && c->DefaultFontNames[i][0]; ++i)
    if (CompareAsciiNoCase(name, c->DefaultFontNames[i]) == 0) return AttributeText(c, c->FontFamilies[i]);
  return AttributeText(c, name);
}

// The symbol face (1 to 5) that a face name is; 0 when none.
uint8_t SymbolFaceOf(const char* name) {
  if (StartsWithNoCase(name, nullptr, "Wingding")) return std::strchr(name, '2') ? 2 : std::strchr(name, '3') ? 3 : 1;
  if (CompareAsciiNoCase(name, "Webdings") == 0) return 4;
  if (CompareAsciiNoCase(name, "Symbol") == 0) return 5;
  return 0;
}

// The face's symbol face and family text from the item's font table, kept in
// the face's slot of the run when the text fits there: neither the table nor
// the options that shape the text change while a run renders.
uint8_t LookUpFace(render_info* c, uint8_t face, std::string* text) {
  face_text_slot& slot = c->FaceTexts[face % kFaceTextSlots];
  if (slot.filled && slot.face == face) {
    *text = slot.text;
    return slot.symbol;
  }
  char name[kFaceNameSize] = {};
  if (c->RenderedItem) ItemCalls().FindFaceByID(c->RenderedItem, face, name);
  *text = FamilyText(c, name);
  const uint8_t symbol = SymbolFaceOf(name);
  if (text->size() < sizeof slot.text) {
    std::memcpy(slot.text, text->c_str(), text->size() + 1);
    slot.face = face;
    slot.symbol = symbol;
    slot.filled = 1;
  }
  return symbol;
}

// The family list that replaces a symbol face (setting SymbolFont) or one
// of the five Notes default faces; else the face name itself. A symbol face
// named earlier (SymbolFont still set for its run's text) changes nothing
// for another face.
std::string FaceName(render_info* c, uint8_t face) {
  std::string text;
  const uint8_t symbol = LookUpFace(c, face, &text);
  if ((c->OptionFlagsF & genopt::ReplaceWingdings) && symbol) {
    c->SymbolFont = symbol;
    return FamilyText(c, c->FontFamilies[5]);
  }
  return text;
}

// The colour as "#rrggbb" (hex) or "rgb(r,g,b)".
std::string ColourText(const uint8_t* value, uint8_t index, bool hex) {
  if (UsableColour(value, index))
    return hex ? HexColour(value[2], value[3], value[4]) : Format("rgb(%d,%d,%d)", value[2], value[3], value[4]);
  char text[40] = {};
  ColorIndexToName(index, text, hex ? 2 : 1, kClientPreferenceNotes);
  return text;
}

struct FontRun {
  render_info* c;
  const uint8_t* font;
  const uint8_t* colour;
  const uint8_t* background;
  int force_size, right_to_left, alone, no_span;

  uint8_t at(FontByte b) const { return font[b]; }
  bool faces_on() const { return !(c->OptionFlagsC & genopt::SuppressFontFace); }
  bool sizes_on() const { return !(c->OptionFlagsC & genopt::SuppressFontSize); }
  bool colours_on() const { return !(c->OptionFlagsC & genopt::SuppressFontColor); }
  bool attributes_on() const { return !(c->OptionFlagsC & genopt::SuppressFontAttr); }
  bool strong_forms() const {
    return (c->OptionFlagsA & genopt::WAICompliant) || (c->OptionFlagsD & genopt::HybridFontTags);
  }
  bool face_differs() const { return c->ForceFontFace || at(kFace) != c->BaseFont[kFace]; }
  bool colour_index_differs() const { return c->ForceFontColor || at(kColour) != c->BaseFont[kColour]; }
  uint8_t item_attributes() const { return c->RenderedItem ? c->RenderedItem->DefaultFont[2] : 0; }
  bool is_button() const { return background && RecordType(c) == kSigButton; }
};

void Push(render_info* c, const char* closing) { PushOpenElement(c, 0, closing); }

// Bold and italic elements (strong and em by strong_forms), then the others
// given; each only when its closing tag is not open.
void AppendAttributeElements(const FontRun& r, bool underline_and_strike, std::string* out) {
  render_info* c = r.c;
  const uint8_t a = r.at(kAttributes);
  const bool strong = r.strong_forms();
  auto open = [&](const char* tag, const char* closing) {
    *out += tag;
    Push(c, closing);
  };
  auto closed = [&](const char* one, const char* other) {
    return !IsElementOpen(c, 0, one, 0) && !(other && IsElementOpen(c, 0, other, 0));
  };
  if ((a & kFontBold) && closed("</b>", "</strong>")) open(strong ? "<strong>" : "<b>", strong ? "</strong>" : "</b>");
  if ((a & kFontItalic) && closed("</i>", "</em>")) open(strong ? "<em>" : "<i>", strong ? "</em>" : "</i>");
  if (underline_and_strike) {
    if ((a & kFontUnderline) && closed("</u>", nullptr)) open("<u>", "</u>");
    if ((a & kFontStrike) && closed("</strike>", "</s>")) open("<strike>", "</strike>");
  }
  if (IsSuperscript(a) && closed("</sup>", nullptr)) open("<sup>", "</sup>");
  if (IsSubscript(a) && closed("</sub>", nullptr)) open("<sub>", "</sub>");
}

void DirectionAttribute(const FontRun& r, const char* rtl, const char* ltr, std::string* out) {
  if (r.right_to_left) {
    r.c->ForceDirection = 1;
    *out += rtl;
  } else if (r.c->ForceDirection) {
    *out += ltr;
  }
}

// Tag mode: a font (or base font) element for what differs, then the
// attribute elements when the attributes differ from the item's default.
void TagMarkup(const FontRun& r, std::string* out) {
  render_info* c = r.c;
  const bool colour = r.colours_on() && (r.colour_index_differs() || r.colour);
  const bool face = r.faces_on() && r.face_differs();
  const bool size = r.sizes_on() && (c->ForceFontSize || r.force_size ||
                                     FontSizeIndex(c, r.at(kSize)) != FontSizeIndex(c, c->BaseFont[kSize]));
  if (colour || face || size) {
    const bool base = (c->OptionFlagsA & genopt::StandardFontTags) &&
                      !(c->OptionFlagsA & genopt::Fragment) && c->WritingBaseFont;
    *out += base ? "<basefont" : "<font";
    if (r.colours_on() && r.colour_index_differs())
      *out += " color='" + ColourText(r.colour, r.at(kColour), true) + "'";
    if (size) *out += Format(" size='%d'", FontSizeIndex(c, r.at(kSize)));
    if (face) *out += " face='" + FaceName(c, r.at(kFace)) + "'";
    DirectionAttribute(r, " dir='rtl'", " dir='ltr'", out);
    if (base) {
      *out += "/>";
    } else {
      *out += ">";
      Push(c, "</font>");
    }
  }
  if (r.at(kAttributes) != r.item_attributes() && r.attributes_on()) AppendAttributeElements(r, true, out);
}

// Closes the open span when face, colour or size changed since LastFont.
void CloseChangedSpan(const FontRun& r) {
  render_info* c = r.c;
  if (r.no_span || !IsElementOpen(c, 0, "</span>", 0)) return;
  const bool changed = (r.faces_on() && r.at(kFace) != c->LastFont[kFace]) ||
                       (r.colours_on() && (r.at(kColour) != c->LastFont[kColour] || r.colour)) ||
                       (r.sizes_on() && r.at(kSize) != c->LastFont[kSize]);
  if (changed) CloseOpenElements(c, 0, "</span>", 1, 0, nullptr, nullptr, 0, 0, 0);
}

bool NeedsSpan(const FontRun& r) {
  render_info* c = r.c;
  const bool differs = std::memcmp(r.font, c->BaseFont, 4) != 0 || r.colour || c->ForceFontFace ||
                       c->ForceFontSize || c->ForceFontColor || r.force_size;
  const bool fresh = !IsElementOpen(c, 0, "</span>", 1) || std::memcmp(r.font, c->LastFont, 4) != 0 ||
                     r.colour || r.right_to_left || c->ForceDirection;
  return differs && fresh;
}

// The language attribute (with its trailing blank) of a run in a language.
void AppendLanguage(render_info* c, std::string* out) {
  if (!c->LanguageActive || !c->LanguageTag[0]) return;
  char tag[sizeof c->LanguageTag + 1] = {};
  std::memcpy(tag, c->LanguageTag, sizeof c->LanguageTag);
  *out += "lang=\"";
  *out += AttributeText(c, tag);
  *out += "\" ";
}

void SpanOpening(const FontRun& r, std::string* out) {
  render_info* c = r.c;
  const bool button = r.is_button();
  if (button) {
    // An EPUB 2 page holds no form controls: its button is a span (closed
    // as a span by the element stack).
    *out += (c->OptionFlagsF & genopt::TextButtons) ? "<div class='buttonbg' bgcolor='#e4e4e4'><span "
            : IsEpub2BookPage(c)                    ? "<span title=\"Button disabled\" "
                                                    : "<button disabled=\"disabled\" type=\"button\" title=\"Button disabled\" ";
  } else {
    *out += "<span ";
  }
  AppendLanguage(c, out);
  *out += "style=\"";
  if (c->InlineStyleOpen) *out += c->InlineStyleOpen;
  if (!button) return;
  *out += "background-color:#e4e4e4;";
  const cdrecord_info* record = c->CurrentRecord;
  const uint16_t flags = record->record_length >= 6 ? ReadWord(record->data + 4) : 0;
  if (flags & kButtonRounded) *out += "border-radius: 6px;";
  else if (flags & kButtonSquare) *out += "border-radius: 0px;";
}

// "font-size:" with the number and its unit.
void AppendFontSize(int number, const char* unit, std::string* out) {
  char digits[16];
  const auto [end, error] = std::to_chars(digits, digits + sizeof digits, number);
  *out += "font-size:";
  out->append(digits, error == std::errc() ? end : digits);
  *out += unit;
}

void SpanSize(const FontRun& r, std::string* out) {
  render_info* c = r.c;
  const int size = r.at(kSize);
  const bool small = IsSuperscript(r.at(kAttributes)) || IsSubscript(r.at(kAttributes));
  if (!c->ForceFontSize && !r.force_size && size == c->BaseFont[kSize]) {
    if (small) AppendFontSize(static_cast<int>(c->BaseFont[kSize] * 0.8), "pt; ", out);
  } else if (c->OptionFlagsE & genopt::RelativePtSize) {
    AppendFontSize(size * 10, "%; ", out);
  } else {
    AppendFontSize(small ? static_cast<int>(size * 0.8) : size, "pt; ", out);
  }
}

void SpanHighlight(const FontRun& r, std::string* out) {
  if (!r.colour) return;
  const uint16_t flags = Flags(r.colour);
  const bool rgba = r.c->CSS3Features & 1;
  if (flags & kEffectHighlightYellow) *out += rgba ? "background:rgba(255,255,194,0.7);" : "background:#ffffc2;";
  else if (flags & kEffectHighlightPink) *out += rgba ? "background:rgba(255,224,230,0.7);" : "background:#ffe0e6;";
  else if (flags & kEffectHighlightBlue) *out += rgba ? "background:rgba(224,255,255,0.7);" : "background:#e0ffff;";
}

void SpanDecoration(const FontRun& r, std::string* out) {
  render_info* c = r.c;
  const uint8_t a = r.at(kAttributes);
  if (a == c->BaseFont[kAttributes]) {
    if (c->HotspotLinkOpen && !(a & kFontUnderline)) *out += "text-decoration:none;";
    return;
  }
  if (!r.alone) {
    const bool under = a & kFontUnderline, strike = a & kFontStrike;
    if (under && strike) *out += "text-decoration:underline line-through; ";
    else if (under) *out += "text-decoration:underline; ";
    else if (strike) *out += "text-decoration:line-through; ";
    else if (c->HotspotLinkOpen) *out += "text-decoration:none; ";
  }
  if (!(c->CSS3Features & 2)) return;
  if (c->OptionFlagsD & genopt::LogImprovements) ++c->ImprovementCount;
  const bool rgba = c->CSS3Features & 1;
  const uint8_t effect = a & (kFontEffect | kFontSuperscript | kFontSubscript);
  char text[96];
  if (effect == kFontEmboss) {
    const char* shade = rgba ? "rgba(0,0,0,.4)" : "#888888";
    std::snprintf(text, sizeof text, "text-shadow:2px 0px 2px %s,-1px 1px 1px %s;", shade, shade);
    *out += text;
  } else if (effect == kFontExtrude) {
    *out += std::string("text-shadow: -2px -1px 1px ") + (rgba ? "rgba(0,0,0,.4)" : "#888888") + ";";
  } else if (effect == kFontEffect) {
    *out += std::string("text-shadow:2px 2px 1px ") + (rgba ? "rgba(0,0,0,.3)" : "#888888") + ";";
  }
}

// Appends the span's opening, declarations and ending; nothing when no
// declaration differs (or with no_span).
void AppendSpanMarkup(const FontRun& r, std::string* out) {
  render_info* c = r.c;
  const size_t start = out->size();
  std::string& span = *out;
  span.reserve(start + kSpanRoom);  // one allocation for the usual span
  SpanOpening(r, &span);
  SpanSize(r, &span);
  SpanHighlight(r, &span);
  if (r.colour_index_differs()) {
    span += "color:";
    span += ColourText(r.colour, r.at(kColour), false);
    span += "; ";
  }
  if (r.background)
    span += Format("background-color: rgb(%d,%d,%d);", r.background[2], r.background[3], r.background[4]);
  SpanDecoration(r, &span);
  if (r.faces_on() && r.face_differs()) {
    const std::string face = FaceName(c, r.at(kFace));
    if (!face.empty()) {
      span += "font-family: ";
      span += face;
      span += ";";
    }
  }
  DirectionAttribute(r, "direction:rtl;", "direction:ltr;", &span);
  if (span.size() - start <= kSpanOpeningOnly || r.no_span) {
    span.resize(start);
    return;
  }
  if (c->InlineStyleClose) span += c->InlineStyleClose;
  span += "\"";
  if (r.is_button()) {
    span += ">";
    if (c->OptionFlagsF & genopt::TextButtons) {
      Push(c, "</div>");
      Push(c, "</span>");
    } else {
      Push(c, "</button>");
    }
  } else if (r.background && RecordType(c) == kSigFieldFFF7) {
    span += " />";
  } else {
    span += ">";
    Push(c, "</span>");
  }
}

// Closes the attribute elements that the last font had and this one lacks.
void CloseDroppedAttributes(const FontRun& r, std::string* out) {
  render_info* c = r.c;
  const uint8_t was = c->LastFont[kAttributes], is = r.at(kAttributes);
  char closed[64] = {};
  char* cursor = closed;
  const char* end = closed + sizeof closed - 1;
  auto close = [&](const char* tag) {
    return CloseOpenElements(c, 0, tag, 1, 1, &cursor, end, 0, 0, 0);
  };
  if ((was & kFontBold) && !(is & kFontBold) && !close("</b>")) close("</strong>");
  if ((was & kFontItalic) && !(is & kFontItalic) && !close("</i>")) close("</em>");
  if (IsSuperscript(was) && !IsSuperscript(is)) close("</sup>");
  if (IsSubscript(was) && !IsSubscript(is)) close("</sub>");
  out->append(closed, static_cast<size_t>(cursor - closed));
}

// A restored named style for the paragraph carries a font: the style's
// class stands for it, so nothing is written and LastFont becomes that font.
const uint8_t* RestoredFont(const render_info* c) {
  const css_rule* rule = c->CurrentRestoredStyle;
  return rule && rule->font ? reinterpret_cast<const uint8_t*>(&rule->font) : nullptr;
}

// False when a restored style's font stands for the markup.
bool SpanModeMarkup(const FontRun& r, std::string* out) {
  render_info* c = r.c;
  CloseChangedSpan(r);
  if (RestoredFont(c)) return false;
  if (r.no_span) return true;
  // Attributes dropped since the last run close before a new span opens, so
  // that closing them never pops the span just pushed.
  CloseDroppedAttributes(r, out);
  if (NeedsSpan(r)) AppendSpanMarkup(r, out);
  const uint16_t type = RecordType(c);
  if ((c->OptionFlagsD & genopt::AddFontColor) && (type == kSigText || type == kSigTextRtl) &&
      r.colour_index_differs()) {
    *out += "<font color='" + ColourText(r.colour, r.at(kColour), true) + "'>";
    Push(c, "</font>");
  }
  if (r.at(kAttributes) != c->BaseFont[kAttributes]) AppendAttributeElements(r, false, out);
  return true;
}

}  // namespace

void FontFamilyText(render_info* c, uint8_t face, char* out, size_t size) {
  if (!out || size == 0) return;
  const std::string text = FaceName(c, face);
  const size_t n = std::min(text.size(), size - 1);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

uint16_t FontSizeIndex(const render_info* c, uint16_t point_size) {
  for (uint16_t i = 0; i < 6; ++i)
    if (point_size <= c->FontSizes[i]) return static_cast<uint16_t>(i + 1);
  return 7;
}

std::string FontTagsMarkup(const uint8_t* font_id, const uint8_t* colour, const uint8_t* background,
                           render_info* c, int force_size, int right_to_left, int alone, int no_span) {
  c->SymbolFont = 0;
  const FontRun r{c, font_id, colour, background, force_size, right_to_left, alone, no_span};
  const uint32_t all = genopt::SuppressFontFace | genopt::SuppressFontSize | genopt::SuppressFontAttr |
                       genopt::SuppressFontColor;
  std::string out;
  const bool suppressed = (c->OptionFlagsC & all) == all && RecordType(c) != kSigButton;
  if (!suppressed) {
    if ((c->OptionFlagsA & genopt::StandardFontTags) || (c->OptionFlagsD & genopt::HybridFontTags)) {
      TagMarkup(r, &out);
    } else if (!SpanModeMarkup(r, &out)) {
      std::memcpy(c->LastFont, RestoredFont(c), 4);
      return {};
    }
  }
  // The markup is kept to a scratch text's size, up to a NUL a face name may hold.
  out.resize(std::min(out.size(), static_cast<size_t>(kScratchTextSize - 1)));
  out.resize(std::strlen(out.c_str()));
  std::memcpy(c->LastFont, font_id, 4);
  return out;
}

uint16_t WriteFontTags(const uint8_t* font_id, const uint8_t* colour, const uint8_t* background,
                       render_info* c, int force_size, int right_to_left, int alone, int no_span) {
  const std::string markup = FontTagsMarkup(font_id, colour, background, c, force_size, right_to_left, alone, no_span);
  if (!markup.empty()) {
    CatchUpMainCursor(c);
    WriteOutputString(c, kMainOutput, markup.c_str());
  }
  return 0;
}
