// Horizontal rules and anchors, which the record loop writes itself.
#include <string>

#include "render/attribute_helpers.h"
#include "render/dispatch_internal.h"
#include "render/option_flags.h"
#include "render/output_buffers.h"
#include "render/text_conversion.h"
#include "richtext/construct/construct.h"

using namespace genopt;

namespace {

constexpr uint32_t kAnchorNameLength = 4;
constexpr uint32_t kAnchorName = 10;
constexpr uint32_t kTwipsPerInch = 1440;
constexpr uint32_t kPixelsPerInch = 96;
constexpr uint32_t kColourValue = 2;            // in a colour record
constexpr uint32_t kSecondColourValue = 8;      // the gradient's colour
constexpr uint32_t kColourRecordEnd = 7;        // up to the first colour's blue byte
constexpr uint32_t kGradientRecordEnd = 13;     // up to the second colour's blue byte

// The definition in force at the rule: the nearest reference before it,
// then the definition of its (translated) ID before that.
const cdrecord_info* RuleDefinition(const render_info* c, const cdrecord_info* rule) {
  const cdrecord_info* r = rule->prev;
  while (r && r->record_type != kSigPabReference) r = r->prev;
  if (!r) return nullptr;
  const uint16_t id = TranslatePABID(c, RecordWord(r, kPabRefId));
  for (r = r->prev; r; r = r->prev)
    if (r->record_type == kSigPabDefinition && TranslatePABID(c, RecordWord(r, kPabId)) == id)
      return r;
  return nullptr;
}

const char* RuleAlignment(const render_info* c, const cdrecord_info* rule) {
  if (c->OptionFlagsE & EPubOutput) return "";
  const cdrecord_info* definition = RuleDefinition(c, rule);
  if (!definition) return "";
  const bool rtl = DefinitionRightToLeft(definition);
  switch (DefinitionJustification(definition)) {
    case 0: return rtl ? " align='right'" : " align='left'";
    case 1: return rtl ? " align='left'" : " align='right'";
    case 3: return " align='center'";
    default: return "";
  }
}

// The colour record that follows the rule, directly or one record later.
const cdrecord_info* RuleColourRecord(const cdrecord_info* rule) {
  const cdrecord_info* r = rule->next;
  for (int step = 0; r && step < 2; ++step, r = r->next)
    if (IsRecord(r, kSigColourMarker) && r->record_length >= kColourRecordEnd) return r;
  return nullptr;
}

std::string RGB(const uint8_t* value) {
  return "rgb(" + std::to_string(value[2]) + "," + std::to_string(value[3]) + "," +
         std::to_string(value[4]) + ")";
}

// The style's colour part; true when it opened the style attribute.
bool WriteRuleColour(render_info* c, const cdrecord_info* rule, uint32_t flags) {
  const cdrecord_info* colour_record = (flags & rule::kUseColour) ? RuleColourRecord(rule) : nullptr;
  const uint8_t* first = colour_record ? colour_record->data + kColourValue : nullptr;
  const uint16_t colour_flags = first ? ReadWord(first) : 0;
  if ((flags & rule::kUseGradient) && (colour_flags & kColorGradient) &&
      colour_record->record_length >= kGradientRecordEnd) {
    const std::string second = RGB(colour_record->data + kSecondColourValue);
    std::string from = RGB(first);
    if ((c->CSS3Features & CSS3Rgba) && (colour_flags & kColorTransparent))
      from = "rgba(255,255,255,.0)";
    else if (colour_flags & (kColorTransparent | kColorSystem))
      from = "rgb(240,240,240)";
    AppendOutputString(c, kMainOutput,
                       (" style=\"background:linear-gradient(to bottom, " + from + ", " + second +
                        ");").c_str());
    return true;
  }
  if (flags & rule::kUseColour) {
    AppendOutputString(c, kMainOutput, " style=\"background-color:");
    const uint16_t index = RecordWord(rule, rule::kColour);
    const bool black = first && first[2] == 0 && first[3] == 0 && first[4] == 0;
    if (first && (colour_flags & kColorRGB) && (index == 0 || !black)) {
      AppendOutputString(c, kMainOutput, RGB(first).c_str());
    } else {
      char name[40] = {};
      ColorIndexToName(index, name, 0, ClientPreference(c->Session));
      AppendOutputString(c, kMainOutput, name);
    }
    AppendOutputString(c, kMainOutput, ";");
    return true;
  }
  if ((c->OptionFlagsE & EPubOutput) || !(c->OptionFlagsA & StandardFontTags)) {
    AppendOutputString(c, kMainOutput, " style=\"");
    return true;
  }
  return false;
}

}  // namespace

void WriteHorizontalRule(render_info* c) {
  const cdrecord_info* rule = c->CurrentRecord;
  const uint32_t flags = RecordDword(rule, rule::kFlags);
  const uint32_t width = RecordWord(rule, rule::kWidth);
  const uint32_t height = RecordWord(rule, rule::kHeight) * kPixelsPerInch / kTwipsPerInch;
  const bool percent = flags & rule::kFitToWindow;
  const uint32_t shown_width = percent ? width : width * kPixelsPerInch / kTwipsPerInch;
  const bool epub = c->OptionFlagsE & EPubOutput;
  const bool font_tags = c->OptionFlagsA & StandardFontTags;
  CatchUpMainCursor(c);
  AppendOutputString(c, kMainOutput, "<hr");
  AppendOutputString(c, kMainOutput, RuleAlignment(c, rule));
  if (font_tags && !epub) {
    AppendOutputFormat(c, kMainOutput, percent ? " width=\"%u%%\"" : " width=\"%u\"", shown_width);
    AppendOutputFormat(c, kMainOutput, " size=\"%u\"", height);
    if ((flags & rule::kNo3DShadow) && !c->MimeOutput)
      AppendOutputString(c, kMainOutput, " noshade='noshade'");
  }
  const bool style = WriteRuleColour(c, rule, flags);
  if (epub || !font_tags) {
    AppendOutputFormat(c, kMainOutput, percent ? "width: %u%%;" : "width: %upx;", shown_width);
    AppendOutputFormat(c, kMainOutput, "height: %upx;", height);
  }
  if (style) AppendOutputString(c, kMainOutput, "\"");
  AppendOutputString(c, kMainOutput, c->Flavour == FlavourXHTML ? " />" : ">");
}

void WriteAnchor(render_info* c) {
  const cdrecord_info* r = c->CurrentRecord;
  uint32_t length = RecordWord(r, kAnchorNameLength);
  const uint32_t room = r->record_length > kAnchorName ? r->record_length - kAnchorName : 0;
  if (length > room) length = room;
  CatchUpMainCursor(c);
  AppendOutputString(c, kMainOutput, "<div id=\"");
  if (length)
    AppendTextAsHTML(c, reinterpret_cast<const char*>(r->data) + kAnchorName,
                     static_cast<uint16_t>(length), nullptr, 0, 0, 0, 0, 0);
  AppendOutputString(c, kMainOutput, "\"></div>");
}
