// Embedded controls of forms and pages (a text box, a combo or list box, a
// colour picker, a time-zone picker) as disabled form inputs that show the
// stored value; a page that holds no form controls (an EPUB 2 book's) takes
// the value as text. Texts taken from the document are escaped for the
// attribute values or the text they fill.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "RAZAviZiredod.h"
#include "format/field_layout.h"
#include "format/record_layout.h"
#include "format/record_signatures.h"
#include "format/statuses.h"
#include "render/elements/element_output.h"
#include "render/elements/elements.h"
#include "render/elements/embedded_parts.h"
#include "render/render_parts.h"
#include "richtext/records/records.h"
#include "session/session.h"

namespace {

enum : uint16_t { kTextBox = 0, kComboBox = 1, kListBox = 2, kTextField = 3, kTimeZone = 6, kColour = 7 };
constexpr uint16_t kControlHotspot = 28, kControlHotspot35 = 35;
constexpr uint32_t kReadOnly = 0x1;           // a read-only text, a multi-line box, or a multiple choice
constexpr uint32_t kColourTextAtLeast = 16;   // a colour text record holds "xx" and six digits
constexpr uint32_t kTimeZoneTextMax = 100;

void Trace(const render_info* c, const char* text) {
  if (RendererDebugLevel(c) > 2) LogText(0, "%s", text);
}

bool IsControlBegin(const cdrecord_info* r) {
  if (!r || r->record_type != kSigHotspotBeginV4) return false;
  const uint16_t type = RecordWord(r, kHotspotKind);
  return type == kControlHotspot || type == kControlHotspot35;
}

// The text as an attribute value, converted and escaped.
void OutValue(render_info* c, const char* text, size_t length) {
  AppendTextAsHTML(c, text, static_cast<uint16_t>(length), nullptr, 1, 0, 0, 0, 0);
}

void SizeStyle(render_info* c, const cdrecord_info* placeholder, const char* extra, const char* without) {
  char text[160];
  if (placeholder)
    std::snprintf(text, sizeof text, " style=\"width:%dpx;height:%dpx;%s\" />", PlaceholderWidthPixels(placeholder),
                  PlaceholderHeightPixels(placeholder), extra);
  else
    std::snprintf(text, sizeof text, "%s", without);
  Out(c, text);
}

const char* TextOf(const cdrecord_info* r) { return reinterpret_cast<const char*>(r->data) + kTextChars; }

void ColourPicker(render_info* c, const embedded_parts& p) {
  const char* digits = TextOf(p.text) + 2;
  const size_t length = strnlen(digits, std::min<size_t>(6, p.text->record_length - kTextChars - 2));
  if (IsEpub2BookPage(c)) {
    Out(c, "#");
    OutValue(c, digits, length);
    return;
  }
  Out(c, "<input type=\"color\" disabled=\"disabled\" value=\"#");
  OutValue(c, digits, length);
  Out(c, "\"");
  Out(c, EmbeddedClassText(c));
  SizeStyle(c, p.placeholder, "padding:0;", " style=\"width:96px;padding:0;\" />");
}

// "Z=5" gives GMT-05:00, "Z=-10" GMT+10:00, "Z=530" GMT-530:00, "Z=0530"
// GMT-30:05; a text without "Z=" is shown as it is.
std::string TimeZoneText(const cdrecord_info* text) {
  const size_t length = std::min<size_t>(text->record_length - kTextChars, kTimeZoneTextMax);
  const std::string shown(TextOf(text), length);
  char zone_value[kOptionValueMax + 1];
  if (!GetOptionValue(shown.c_str(), "Z=", zone_value)) return shown.c_str();
  std::string value = zone_value;
  value = value.substr(0, value.find('$'));
  std::string zone = "GMT";
  if (!value.empty() && value[0] == '-') {
    zone += "+";
    value.erase(0, 1);
  } else {
    zone += "-";
    if (!value.empty() && value[0] == '+') value.erase(0, 1);
  }
  char formatted[64];
  if (value.size() <= 1)
    std::snprintf(formatted, sizeof formatted, "0%s:00", value.c_str());
  else if (value.size() <= 3)
    std::snprintf(formatted, sizeof formatted, "%s:00", value.c_str());
  else
    std::snprintf(formatted, sizeof formatted, "%.2s:%.2s", value.c_str() + 2, value.c_str());
  return zone + formatted;
}

void TimeZonePicker(render_info* c, const embedded_parts& p) {
  const std::string zone = TimeZoneText(p.text);
  if (IsEpub2BookPage(c)) {
    OutValue(c, zone.c_str(), zone.size());
    return;
  }
  Out(c, "<input type=\"text\" disabled=\"disabled\" value=\"");
  OutValue(c, zone.c_str(), zone.size());
  Out(c, "\"");
  Out(c, EmbeddedClassText(c));
  SizeStyle(c, p.placeholder, "", " style=\"width:96px;\" />");
}

// A text box: a one-row text area when read-only, else a disabled input,
// with the stored text and the placeholder's style.
void TextControl(render_info* c, cdrecord_info* begin, uint16_t type, uint32_t flags) {
  if (IsEpub2BookPage(c)) {
    WriteEmbeddedTexts(c, begin, 1);
    return;
  }
  const bool area = type == kTextBox && (flags & kReadOnly);
  char opening[160];
  std::snprintf(opening, sizeof opening,
                area ? "<textarea readonly=\"readonly\"%s rows=\"1\" cols=\"60\"" : "<input type=\"text\" disabled=\"disabled\"%s",
                EmbeddedClassText(c));
  Out(c, opening);
  const embedded_parts all = FindEmbeddedParts(begin, false);
  if (!area && all.text) {
    // One value attribute holds the texts of every text record.
    Out(c, " value=\"");
    WriteEmbeddedTexts(c, begin, 0);
    Out(c, "\"");
  }
  std::string style;
  for (cdrecord_info* r = begin->next; r && !EndsEmbeddedElement(r); r = r->next)
    if (r->record_type == kSigKeywordLayout) style += PlaceholderStyle(r);
  if (all.placeholder) Out(c, (" style=\"" + style + "\"").c_str());
  if (!area) {
    Out(c, " />");
    return;
  }
  Out(c, ">");
  WriteEmbeddedTexts(c, begin, 1);
  Out(c, "</textarea>");
}

}  // namespace

uint16_t ProcessXMLEmbeddedCtl(render_info* c, uint16_t /*signature*/) {
  Trace(c, "ProcessXMLEmbeddedCtl - IN");
  if (!c || !IsControlBegin(c->CurrentRecord)) return 0;
  cdrecord_info* begin = c->CurrentRecord;
  const embedded_parts p = FindEmbeddedParts(begin, true);
  if (!p.control) return 0;
  const uint16_t type = RecordWord(p.control, cdembeddedctl::kType);
  const uint32_t flags = RecordDword(p.control, cdembeddedctl::kStyle);
  const uint32_t text_length = p.text ? p.text->record_length : 0;
  switch (type) {
    case kComboBox:
    case kListBox:
      if (!p.choices) return kStatusBadInput;
      CatchUpMainCursor(c);
      // The choices write what they can; a bad keyword record writes nothing.
      (void)ProcessXMLChoiceField(  // its failure is already the run's write status
          c, p.choices, type, type == kComboBox ? 0 : (flags & kReadOnly) ? 2 : 1);
      c->AtBlockStart = 0;
      return 0;
    case kColour:
      if (text_length < kColourTextAtLeast) return kStatusBadInput;
      ColourPicker(c, p);
      break;
    case kTimeZone:
      if (!p.text || text_length < kTextChars) return kStatusBadInput;
      TimeZonePicker(c, p);
      break;
    case kTextField:
      if (p.choices) return kStatusBadInput;
      TextControl(c, begin, type, flags);
      break;
    case kTextBox:
      TextControl(c, begin, type, flags);
      break;
    default:
      return kStatusBadInput;
  }
  Trace(c, "ProcessXMLEmbeddedCtl - OUT");
  c->AtBlockStart = 0;
  return 0;
}
