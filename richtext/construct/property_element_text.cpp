// Element properties written back as property text: HTML attributes,
// alternate texts and captions, horizontal rules, layers and image maps.
#include <cstring>
#include <string>
#include <string_view>

#include "richtext/construct/colour_spec.h"
#include "richtext/construct/element_attributes.h"
#include "richtext/construct/property_output.h"
#include "richtext/construct/property_text.h"
#include "richtext/construct/property_values.h"
#include "richtext/records/records.h"
#include "session/session.h"

using namespace construct_detail;

namespace {

// Writes element records back as key=value property text, with one formatter for each kind of
// element. A formatter returns 0 and appends nothing when its record is missing or too short;
// otherwise it appends the property its code names, or a set of them for the "all" code.
// Formatters given `written` use it to keep properties from appearing twice when several calls
// share it. Free texts go through Quoted, whose kStatusBadInput reports a value that could not be
// written.
constexpr const char* kAttributeNames[html_attributes::kCount] = {"Id", "Class", "Style", "Title", "Other", "Name"};
// The last field read is the 8-byte double at offset 64, which ends at 72.
constexpr uint32_t kPositionLength = 72;
constexpr uint32_t kBoxSizeLength = 26;

// A text of the record: `count` bytes from `at`, cut at the record's end.
uint32_t Available(uint32_t length, uint32_t at, uint32_t count) {
  // Without this test the unsigned subtraction below would wrap for a start beyond the end.
  if (at >= length) return 0;
  return count < length - at ? count : length - at;
}

// A value in the form the option reader gives back whole (between quotes it
// does not hold, or bare). A value no form carries is left out: 0, or
// kStatusBadInput then.
int Quoted(PropertyText out, const char* key, const uint8_t* text, uint32_t count) {
  std::string form;
  if (!OptionValueForm(std::string_view(reinterpret_cast<const char*>(text), count), &form)) return kStatusBadInput;
  AppendProperty(out, "%s=%s ", key, form.c_str());
  return 0;
}

int TextProperty(const uint8_t* record, uint32_t length, PropertyText out, uint16_t code, uint32_t* written,
                 uint16_t property, const char* key, uint32_t text_at) {
  // The text's length is the word at offset 4, so 6 bytes must be there before it is read.
  if (!record || length < 6) return 0;
  if ((code != property && code != kGraphicPropertyAll) || Written(written, property)) return 0;
  const uint32_t count = Available(length, text_at, GetWord(record, 4));
  // Marked before the value is formed, so a refused text is not tried again by a later call with
  // the same marks.
  MarkWritten(written, property);
  return Quoted(out, key, record + text_at, count);
}

// Copied rather than read through a pointer, since a field inside a record need not be aligned.
// The caller has already checked that the record reaches this far.
CSSLength ReadCSSLength(const uint8_t* record, uint32_t at) {
  CSSLength value;
  std::memcpy(&value, record + at, sizeof value);
  return value;
}

void CSSPair(PropertyText out, const char* key, const uint8_t* record, uint32_t at) {
  const CSSLength value = ReadCSSLength(record, at);
  char length[512] = "";
  FormatCSSLength(&value, length, sizeof length);
  AppendProperty(out, "%s='%s' ", key, length);
}

// Copied for the same reason of alignment as in ReadCSSLength.
double ReadDouble(const uint8_t* record, uint32_t at) {
  double value;
  std::memcpy(&value, record + at, sizeof value);
  return value;
}

const char* Scheme(uint8_t scheme) {
  switch (scheme) {
    case 0: return "static";
    case 2: return "relative";
    case 3: return "fixed";
    // Scheme 1 and any value above 3 end up here.
    default: return "absolute";
  }
}

// The rule's colour: system, none, or the hex text of its index with the
// colour record that follows the rule.
void RuleColour(const cdrecord_info* node, uint16_t index, PropertyText out) {
  const cdrecord_info* next = node->next;
  // The colour record counts only when it directly follows the rule and has at least 8 bytes.
  // Otherwise the flags are 0 and the colour is named from its index alone.
  const uint8_t* colour = next && next->record_type == kSigColourMarker && next->record_length >= 8 ? next->data : nullptr;
  const uint16_t flags = colour ? GetWord(colour, 2) : 0;
  char text[40];
  // System wins over transparent, and both win over the stored colour value.
  if (flags & kColorSystem) std::strcpy(text, "system");
  else if (flags & kColorTransparent) std::strcpy(text, "none");
  else if (colour) ColorToHexString(index, colour, text, 2, kClientPreferenceNotes);
  else ColorIndexToName(index, text, 2, kClientPreferenceNotes);
  AppendProperty(out, "Color='%s' ", text);
}

}  // namespace

int FormatHTMLAttributeProperties(const uint8_t* record, uint32_t length, PropertyText out, const char* prefix,
                                  uint16_t code, uint16_t first, uint16_t all, uint32_t* written,
                                  int value_only) {
  if (!record || length < html_attributes::kHead) return 0;
  // The six attributes are treated as one group: a mark on any of them ends the call.
  for (int i = 0; i < html_attributes::kCount; ++i)
    if (Written(written, uint16_t(first + i))) return 0;
  uint32_t at = html_attributes::kHead;
  int status = 0;
  for (int i = 0; i < html_attributes::kCount; ++i) {
    // The texts lie back to back after the head, in the order of their length words. Each length
    // is cut to what the record still holds, so `at` never passes its end.
    const uint32_t count = Available(length, at, GetWord(record, html_attributes::kLengths + 2 * i));
    const uint8_t* text = record + at;
    // Moves on for unwanted texts too, since the next start depends on it: with lengths 3, 0 and
    // 5, the third text begins 3 bytes after the head.
    at += count;
    // Asked for all, empty attributes are left out; asked for by its own code, an empty one is
    // still written.
    const bool wanted = code == all ? count != 0 : code == first + i;
    if (!wanted) continue;
    if (value_only) {
      // The bare value has no key, quotes or trailing space, and cannot be refused.
      AppendProperty(out, "%.*s", int(count), reinterpret_cast<const char*>(text));
    } else {
      char key[64];
      // Without a prefix the first key is HTMLId; the prefix X would make it XHTMLId.
      std::snprintf(key, sizeof key, "%sHTML%s", prefix ? prefix : "", kAttributeNames[i]);
      // A refused value does not stop the loop: the remaining attributes are still written, and
      // the status is returned at the end.
      if (const int refused = Quoted(out, key, text, count)) status = refused;
    }
    MarkWritten(written, uint16_t(first + i));
  }
  return status;
}

int FormatAltTextProperty(const uint8_t* record, uint32_t length, PropertyText out, uint16_t code,
                          uint32_t* written) {
  return TextProperty(record, length, out, code, written, kGraphicPropertyAltText, "AltText", alt_text::kHead);
}

int FormatCaptionProperty(const uint8_t* record, uint32_t length, PropertyText out, uint16_t code,
                          uint32_t* written) {
  return TextProperty(record, length, out, code, written, kGraphicPropertyCaption, "Caption", caption::kHead);
}

int FormatGraphicProperties(const cdrecord_info* node, PropertyText out, uint16_t code, uint32_t* written) {
  if (!node || node->record_type != kSigHorizontalRule || node->record_length < rule::kLength) return 0;
  const uint8_t* r = node->data;
  const uint32_t flags = GetDword(r, rule::kFlags);
  const uint16_t all = kRulePropertyAll;
  if (code == 0 || code == all) {
    // Within the full set, only the state that differs from the default is written, here No; Yes
    // appears when code 0 asks for it directly. No3DShadow works the other way round, with Yes as
    // the state worth writing.
    if (!(flags & rule::kFitToWindow)) AppendProperty(out, "FitToWindow='No' ");
    else if (code == 0) AppendProperty(out, "FitToWindow='Yes' ");
  }
  if (code == 7 || code == all) {
    if (flags & rule::kNo3DShadow) AppendProperty(out, "No3DShadow='Yes' ");
    else if (code == 7) AppendProperty(out, "No3DShadow='No' ");
  }
  // Color and GradientColor are looked up and marked in `written`; the other rule properties are
  // appended on every matching call.
  if (Wanted(code, 8, all, written)) {
    if (flags & rule::kUseColour) RuleColour(node, GetWord(r, rule::kColour), out);
    else if (code == 8) AppendProperty(out, "Color='none' ");
    // Marked even when the full set had no colour to write.
    MarkWritten(written, 8);
  }
  if (Wanted(code, 9, all, written)) {
    if (flags & rule::kUseGradient) {
      char text[40];
      ColorIndexToName(GetWord(r, rule::kGradient), text, 2, kClientPreferenceNotes);
      AppendProperty(out, "GradientColor='%s' ", text);
    } else if (code == 9) {
      AppendProperty(out, "GradientColor='none' ");
    }
    MarkWritten(written, 9);
  }
  if (code == 10 || code == all) {
    const uint16_t width = GetWord(r, rule::kWidth);
    // The same word has two units: a percentage when the rule fits the window, otherwise twips.
    // 2160 is written as 2160% in the first case and as 1.5 inches in the second.
    if (flags & rule::kFitToWindow) AppendProperty(out, "Width='%d%%' ", width);
    else AppendProperty(out, "Width='%3.1f' ", width / 1440.0);
  }
  if (code == 11 || code == all) AppendProperty(out, "Height='%3.1f' ", GetWord(r, rule::kHeight) / 1440.0);
  return 0;
}

int FormatLayerPosition(const uint8_t* record, uint32_t length, PropertyText out, uint16_t code,
                        uint32_t* written) {
  // The signature is compared by its first byte, and the length check covers every offset read
  // below.
  if (!record || record[0] != kSigPosition || length < kPositionLength) return 0;
  const uint16_t all = kLayerPropertyAll;
  // The entries follow this order of tests, not their property codes: ZIndex (9) and Scheme (8)
  // come first, Top (0) and Left (1) last.
  if (Wanted(code, 9, all, written)) {
    AppendProperty(out, "ZIndex=%d ", int(GetDword(record, 4)));
    MarkWritten(written, 9);
  }
  if (Wanted(code, 8, all, written)) {
    AppendProperty(out, "Scheme=%s ", Scheme(record[2]));
    MarkWritten(written, 8);
  }
  if (Wanted(code, 10, all, written)) {
    AppendProperty(out, "BrowserLeftOffset=%lld ", static_cast<long long>(TruncateToInteger(ReadDouble(record, 56))));
    MarkWritten(written, 10);
  }
  if (Wanted(code, 11, all, written)) {
    AppendProperty(out, "BrowserRightOffset=%lld ", static_cast<long long>(TruncateToInteger(ReadDouble(record, 64))));
    MarkWritten(written, 11);
  }
  if (Wanted(code, 0, all, written)) {
    CSSPair(out, "Top", record, 8);
    MarkWritten(written, 0);
  }
  if (Wanted(code, 1, all, written)) {
    CSSPair(out, "Left", record, 20);
    MarkWritten(written, 1);
  }
  return 0;
}

int FormatLayerSize(const uint8_t* record, uint32_t length, PropertyText out, uint16_t code, uint32_t* written) {
  // The two lengths begin at offsets 2 and 14, right after the signature word and within the 26
  // bytes required here.
  if (!record || record[0] != kSigBoxSize || length < kBoxSizeLength) return 0;
  const uint16_t all = kLayerPropertyAll;
  if (Wanted(code, 15, all, written)) {
    CSSPair(out, "Width", record, 2);
    MarkWritten(written, 15);
  }
  if (Wanted(code, 16, all, written)) {
    CSSPair(out, "Height", record, 14);
    MarkWritten(written, 16);
  }
  return 0;
}

int FormatMapName(const cdrecord_info* node, PropertyText out, uint16_t code) {
  if (!node || node->record_type != kSigImageMap || node->record_length < 34) return 0;
  if (code != 0 && code != 1) return 0;
  // The name starts at offset 34 and its length is the word at offset 8. A record of 40 bytes that
  // claims 10 gives the 6 that are there.
  const uint32_t count = Available(node->record_length, 34, GetWord(node->data, 8));
  return Quoted(out, "MapName", node->data + 34, count);
}

int FormatHotspotShape(const cdrecord_info* node, PropertyText out, uint16_t code) {
  // 12 bytes take in the tab index, the word at offset 10.
  if (!node || node->record_type != kSigImageMapArea || node->record_length < 12) return 0;
  const uint8_t* r = node->data;
  if (code == 6 || code == kAreaPropertyAll) {
    const uint16_t shape = GetWord(r, 8);
    // Shapes other than 2, 3 and 4 are written as rectangle. The words carry their own trailing
    // space.
    AppendProperty(out, "Shape=%s", shape == 2 ? "circle " : shape == 3 ? "polygon " : shape == 4 ? "default " : "rectangle ");
  }
  if (code == 7 || code == kAreaPropertyAll) AppendProperty(out, "TabIndex=%d ", int(GetWord(r, 10)));
  return 0;
}
