// The embedded elements and controls of CreateButton: embedded view
// records, target frames, control records, the label and type records, and
// the control text of a time-zone control.
#include <cstring>
#include <string>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "richtext/construct/button_build.h"
#include "format/field_layout.h"
#include "richtext/construct/font_spec.h"
#include "richtext/construct/hotspot_records.h"
#include "richtext/construct/record_buffer.h"
#include "richtext/construct/construct.h"
#include "richtext/model/action_context.h"
#include "richtext/model/model.h"
#include "richtext/records/records.h"
#include "platform/charset.h"
#include "session/session.h"

namespace construct_detail {
namespace {

// Embedded view record 0xFF71.
constexpr uint32_t kViewNameFixed = 34;
constexpr uint32_t kViewLinkLength = 66;
// The note link fills the record's tail: REPID takes 8 bytes at 26, VIEWID 16 at 34 and UNID 16 at
// 50, which ends at kViewLinkLength, 66.
constexpr uint32_t kViewNoteLink = 26;

// Control record 0xFFEA, 62 bytes.
constexpr uint32_t kControlLength = 62;
constexpr uint32_t kControlType = 4;
constexpr uint32_t kControlFlags = 6;
constexpr uint32_t kControlWidth = 10;
constexpr uint32_t kControlHeight = 12;
// The three font offsets are unevenly spaced (12 bytes, then 4), so they are listed rather than
// computed from an index.
constexpr uint32_t kControlFonts[3] = {14, 26, 30};
constexpr uint32_t kControlColours = 36;
constexpr uint32_t kControlColours2 = 42;
// The default already contains kControlNoScrollbars (0x0008), so scrollbars are off until an
// option clears that bit.
constexpr uint32_t kControlDefaultFlags = 0x4408;
constexpr uint32_t kControlText = 0x0002;
constexpr uint32_t kControlNoScrollbars = 0x0008;

// Label record 0xFFFF of type 34: 64 bytes, then the label.
constexpr uint32_t kLabelFixed = 64;
constexpr uint32_t kLabelFlags = 4;
constexpr uint32_t kLabelLength = 8;

constexpr uint32_t kElementRecordLength = 32;   // 0xFFED
constexpr uint32_t kZoneTextMax = 4095;

bool IsControlType(uint16_t type) {
  return type == hotspot_begin::kNamedElement || type == hotspot_begin::kControl || type == hotspot_begin::kLinkedElement ||
         type == hotspot_begin::kZoneControl;
}

// An ID option of exactly `digits` hexadecimal digits into the note link;
// another length leaves that part zero.
void NoteLinkPart(PropertyReader& options, const char* key, uint32_t digits, uint8_t* out) {
  // The length test comes first because each part has a fixed width in the link: 16 digits fill 8
  // bytes, 32 fill 16.
  const char* value = options.Value(key);
  if (value && std::strlen(value) == digits) HexIdToBytes(value, digits, out);
}

// Returns `font_id` unchanged when the option is absent; otherwise that id is the base the spec is
// applied to.
uint32_t ApplyFontOption(ButtonBuild& b, const char* key, uint32_t font_id) {
  const char* spec = b.options.Value(key);
  if (!spec) return font_id;
  // The pending colour is session-wide, so it is zeroed before each spec is read and every spec
  // starts from the same state.
  b.session->Globals->pending_colour = 0;
  return FontIdWithSpec(b.c->chunk->Item, spec, font_id);
}

// Each font is the base of the next. With only Sub1Font= given, the first field keeps the default
// and both the second and third hold the Sub1Font= result.
void ControlFonts(ButtonBuild& b, RecordBuffer& record) {
  uint32_t font = ApplyFontOption(b, "TextFont=", MakeFontId(1, 0, 0, 10));
  record.Dword(kControlFonts[0], font);
  font = ApplyFontOption(b, "Sub1Font=", font);
  record.Dword(kControlFonts[1], font);
  font = ApplyFontOption(b, "Sub2Font=", font);
  record.Dword(kControlFonts[2], font);
}

// The size is settled in two passes. CtlWidth= and CtlHeight= (or the defaults for the type) give
// twips, then Width= and Height= in inches replace them if present. At 1440 twips to the inch, a
// large element defaults to 3.5 by 2 inches and the others to 1 by 0.25.
void ControlSize(ButtonBuild& b, RecordBuffer& record) {
  const bool large = b.type == hotspot_begin::kNamedElement || b.type == hotspot_begin::kLinkedElement;
  char scratch[16];
  uint16_t width = GetOptionShort(b.options.text(), "CtlWidth=", scratch, 120, 14400, large ? 5040 : 1440);
  uint16_t height = GetOptionShort(b.options.text(), "CtlHeight=", scratch, 120, 14400, large ? 2880 : 360);
  width = LimitedInches(b.options, "Width=", 0.25, 22.75, "TARNO: Minimum embedded control width of 0.25 used.",
                        "TARNO: Maximum embedded control width of 22.75 used.", width);
  height = LimitedInches(b.options, "Height=", 0.167, 22.75,
                         "TARNO: Minimum embedded control height of 0.167 used.",
                         "TARNO: Maximum embedded control height of 22.75 used.", height);
  record.Word(kControlWidth, width);
  record.Word(kControlHeight, height);
}

}  // namespace

// `fallback` is already in twips and is returned as it stands, without a check against the limits.
// The limits are inclusive: 30 inches with a maximum of 22.75 shows the maximum message and yields
// 32760 twips, while exactly 22.75 yields the same without a message.
uint16_t LimitedInches(PropertyReader& options, const char* key, double minimum, double maximum,
                       const char* minimum_message, const char* maximum_message, uint16_t fallback) {
  const char* value = options.Value(key);
  if (!value) return fallback;
  double inches = LeadingNumber(value);
  if (inches < minimum) {
    inches = minimum;
    ShowStatusMessage(minimum_message);
  } else if (inches > maximum) {
    inches = maximum;
    ShowStatusMessage(maximum_message);
  }
  return InchesToTwipsHeld(inches);
}

// The two element types fill the same signature differently: a named element carries its name
// after the fixed part, a linked one carries a note link. Other types write nothing and return 0.
[[nodiscard]] plat::STATUS WriteEmbeddedView(ButtonBuild& b) {
  if (b.type == hotspot_begin::kNamedElement) {
    const uint32_t text = b.code_text_length();
    RecordBuffer record(b.session, kSigResourceFF71, kViewNameFixed + text);
    if (record.status()) return record.status();
    record.Word(8, 3);
    record.Word(10, 2);
    record.Word(12, uint16_t(text));
    record.Bytes(kViewNameFixed, b.code, text);
    return record.Write(b.writer, true);
  }
  // Only the presence of UNID= decides whether a record is written. A missing REPID= or VIEWID=,
  // or an ID of the wrong length, still gives a record, with that part unfilled.
  if (b.type != hotspot_begin::kLinkedElement || !b.options.Has("UNID=")) return 0;
  RecordBuffer record(b.session, kSigResourceFF71, kViewLinkLength);
  if (record.status()) return record.status();
  record.Dword(4, 2);
  record.Word(8, 2);
  record.Word(10, 1);
  NoteLinkPart(b.options, "REPID=", 16, record.data() + kViewNoteLink);
  NoteLinkPart(b.options, "VIEWID=", 32, record.data() + kViewNoteLink + 8);
  NoteLinkPart(b.options, "UNID=", 32, record.data() + kViewNoteLink + 24);
  return record.Write(b.writer);
}

[[nodiscard]] plat::STATUS WriteElementTarget(ButtonBuild& b) {
  if (b.type != hotspot_begin::kNamedElement) return 0;
  const char* target = b.options.Value("Target=");
  // An empty Target= counts as no target: nothing is written and the step succeeds.
  if (!target || !*target) return 0;
  return WriteTargetRecord(b.session, target, uint32_t(std::strlen(target)), b.writer);
}

std::string ZoneTextFromLabel(const std::string& label) {
  const size_t at = label.find("Z=");
  if (at == std::string::npos) return "";
  std::string value = label.substr(at + 2);
  // The value ends at the next '$'; without one, find returns npos and the rest of the label is
  // kept.
  value = value.substr(0, value.find('$'));
  char sign = '+';
  if (!value.empty() && (value[0] == '-' || value[0] == '+')) {
    sign = value[0];
    // The sign is removed so that the size tests below count digits only.
    value.erase(0, 1);
  }
  // The stored value counts west of GMT as positive.
  std::string text = std::string("GMT") + (sign == '-' ? "+" : "-");
  // One digit is padded to a two-digit hour: "Z=5" gives GMT-05:00, while "Z=-10" takes the next
  // branch and gives GMT+10:00.
  if (value.size() <= 1) return text + "0" + value + ":00";
  if (value.size() <= 3) return text + value + ":00";
  // Longer values hold the minutes before the hours, so the halves are swapped: "3005" is minute
  // 30, hour 05, and with a minus sign becomes GMT+05:30.
  return text + value.substr(2, 2) + ":" + value.substr(0, 2);
}

[[nodiscard]] plat::STATUS WriteZoneText(ButtonBuild& b) {
  if (b.type != hotspot_begin::kZoneControl) return 0;
  // The label is taken by its length, not up to a zero, so a null label must come with length 0.
  std::string text(b.label ? b.label : "", b.label_length);
  // The cut falls on a whole LMBCS character, so a multi-byte one is not split. It precedes the
  // zone look-up, which therefore sees only the kept text.
  if (text.size() > kZoneTextMax) text.resize(plat::WholeCharacterLength(plat::CS_LMBCS, text, kZoneTextMax));
  if (EqualsNoCase(b.options.Value("xTimeZoneCtl="), "Yes")) {
    const std::string zone = ZoneTextFromLabel(text);
    // A label without "Z=" gives an empty zone text and is itself written as the control's text.
    if (!zone.empty()) text = zone;
  }
  uint8_t header[8];
  TextTemplateFont(b.c, false, header);
  return WriteTextRun(b.c, text.data(), uint32_t(text.size()), header);
}

[[nodiscard]] plat::STATUS WriteControl(ButtonBuild& b) {
  if (!IsControlType(b.type)) return 0;
  const bool zone = b.type == hotspot_begin::kZoneControl;
  RecordBuffer record(b.session, kSigKeywordLayout, kControlLength);
  if (record.status()) return record.status();
  // A zone control is stored under the plain control type; the other types store their own number.
  record.Word(kControlType, zone ? uint16_t(hotspot_begin::kControl) : b.type);
  uint32_t flags = kControlDefaultFlags;
  if (EqualsNoCase(b.options.Value("TextCtl="), "Yes")) flags |= kControlText;
  // With both options set, the flags go from 0x4408 to 0x440A (TextCtl=) and then to 0x4402
  // (Scrollbars=).
  if (EqualsNoCase(b.options.Value("Scrollbars="), "yes")) flags &= ~kControlNoScrollbars;
  record.Dword(kControlFlags, flags);
  ControlSize(b, record);
  ControlFonts(b, record);
  static const uint8_t kUnset[4] = {0xFF, 0xFF, 0xFF, 0};
  // Each colour is a flag word followed by four bytes, six in all, so the first ends at 42 where
  // the second begins.
  record.Word(kControlColours, zone ? 0x0009 : 0x0005);
  record.Bytes(kControlColours + 2, kUnset, 4);
  record.Word(kControlColours2, zone ? 0x0001 : 0x0005);
  // For a zone control only the flag word of the second colour is set here; its four colour bytes
  // are left as the buffer has them.
  if (!zone) record.Bytes(kControlColours2 + 2, kUnset, 4);
  return record.Write(b.writer);
}

[[nodiscard]] plat::STATUS WriteTypeRecord(ButtonBuild& b) {
  if (b.type == hotspot_begin::kLinkedElement) {
    RecordBuffer record(b.session, kSigControlLabel, kLabelFixed + b.label_length);
    if (record.status()) return record.status();
    uint32_t flags = b.label_length ? 0x01 : 0;
    // Bit 0x04 is on unless the action bar is hidden: a labelled element gets 0x05 by default and
    // 0x01 with HideActionBar=Yes.
    if (!EqualsNoCase(b.options.Value("HideActionBar="), "Yes")) flags |= 0x04;
    record.Dword(kLabelFlags, flags);
    record.Word(kLabelLength, uint16_t(b.label_length));
    // The label follows the fixed part without a terminator, so the length word is what delimits
    // it: a 10-byte label makes a 74-byte record.
    record.Bytes(kLabelFixed, b.label, b.label_length);
    return record.Write(b.writer);
  }
  if (b.type == hotspot_begin::kNamedElement) {
    RecordBuffer record(b.session, kSigEmbeddedElement, kElementRecordLength);
    if (record.status()) return record.status();
    record.Dword(4, 2);
    return record.Write(b.writer);
  }
  if (b.type == hotspot_begin::kZoneControl) {
    RecordBuffer record(b.session, kSigFieldFFF7, cdembeddedctl::kLength);
    if (record.status()) return record.status();
    record.Word(cdembeddedctl::kType, EqualsNoCase(b.options.Value("ColorCtl="), "Yes") ? 7 : 6);
    record.Word(cdembeddedctl::kPercentage, 100);
    return record.Write(b.writer);
  }
  // Types without a record of their own succeed with nothing written.
  return 0;
}

}  // namespace construct_detail
