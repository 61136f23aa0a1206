// Horizontal rules (with their colour or gradient) and the page colour
// that the body's bgcolor gives the note.
#include <cstdlib>
#include <cstring>
#include <string>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "html/import/element_converters.h"
#include "html/import/import_context.h"
#include "html/import/import_sink.h"
#include "html/import/node_helpers.h"
#include "html/import/style_value.h"
#include "html/parser/parser.h"
#include "platform/item.h"
#include "richtext/construct/construct.h"
#include "richtext/engine/engine.h"
#include "richtext/records/records.h"
#include "session/session.h"

namespace {

// Writes a horizontal rule as a fixed-size record and stores the body's background colour on the
// note as two items. For a rule, the size and colour are first gathered into local buffers and
// then appended, with a begin and end record around the rule and its colour record when a colour
// could be read. For the page, the colour record is converted to canonical form before it is
// stored. Both paths parse colours with the session's client preference and lay out the bytes with
// PutRgb.
constexpr uint32_t kRuleColourLength = 14;
constexpr uint32_t kPageColourLength = 8;
constexpr uint32_t kStartFlags = rule::kUseColour | rule::kFitToWindow;
constexpr char kNoGradient[] = "#000000";

// A multiplier that is zero or negative falls back to 15, so a height of 2 becomes 30.
float Multiplier(const html_import_context* import) {
  return import->pixel_multiplier > 0 ? import->pixel_multiplier : 15.0f;
}

// Clamps before the cast, because converting an out-of-range double to uint16_t is undefined: 5000
// pixels at 15 make 75000, stored as 65535.
uint16_t Twips(double value) { return uint16_t(value < 0 ? 0 : value > 65535 ? 65535 : value); }

LinearGradient ColoursOf(const html_import_context* import, html_node* node) {
  // A background counts only when a gradient direction was read from it; otherwise
  // background-color decides. With neither, `first` stays empty, which the caller takes as no
  // colour.
  if (const StyleValue background = ElementStyleOf(import, node, "background")) {
    LinearGradient gradient = ReadLinearGradient(background.get(), kNoGradient);
    if (gradient.direction) return gradient;
  }
  LinearGradient colours;
  if (const StyleValue colour = ElementStyleOf(import, node, "background-color")) colours.first = colour.get();
  return colours;
}

// The low byte goes first: 0x00332211 is stored as 11 22 33.
void PutRgb(uint8_t* at, uint32_t rgb) {
  at[0] = uint8_t(rgb & 0xFF);
  at[1] = uint8_t((rgb >> 8) & 0xFF);
  at[2] = uint8_t((rgb >> 16) & 0xFF);
}

// The item the import writes into.
KavelRTItem* TargetItem(rtaction_info* context) {
  return ActionChunk(context) ? ActionChunk(context)->Item : ActionWriter(context)->item;
}

}  // namespace

[[nodiscard]] plat::STATUS StartHorizontalRule(rtaction_info*, html_import_context* import, html_node* node) {
  const char* class_name = GetAttributeValue(node, "class");
  if (class_name && std::strncmp(class_name, "RTSection", 9) == 0) return 0;  // the renderer's section separator
  plat::STATUS status = AppendImportedText("", 0, nullptr, import);
  if (status) return status;
  const LinearGradient colours = ColoursOf(import, node);
  uint8_t record[rule::kLength] = {};
  WriteWord(record, kSigHorizontalRule);
  WriteWord(record + 2, rule::kLength);
  uint32_t flags = kStartFlags;
  // The default width goes with kFitToWindow from kStartFlags, so 100 is a percentage, not twips.
  uint16_t width = 100, height = 25, gradient = rule::kNoColour;
  double number = 0;
  if (const StyleValue css = ElementStyleOf(import, node, "height"); css && LeadingNumber(css.get(), &number))
    height = Twips(number * Multiplier(import));
  if (const StyleValue css = ElementStyleOf(import, node, "width"); css && LeadingNumber(css.get(), &number)) {
    // "50%" stores 50 and keeps kFitToWindow; "200px" at a multiplier of 15 stores 3000 and clears
    // it, so the flag tells which unit the width is in.
    if (std::strchr(css.get(), '%')) {
      width = Twips(number);
    } else {
      width = Twips(number * Multiplier(import));
      flags &= ~rule::kFitToWindow;
    }
  }
  const char* noshade = GetAttributeValue(node, "noshade");
  if (noshade && CompareAsciiNoCase(noshade, "noshade") == 0) flags |= rule::kNo3DShadow;
  else flags &= ~rule::kNo3DShadow;
  uint16_t index = 0, colour_flags = 0;
  uint32_t rgb = 0;
  const uint32_t preference = ClientPreference(import->session);
  const bool coloured =
      !colours.first.empty() && ParseColor(colours.first.c_str(), preference, &index, &rgb, &colour_flags) == 0;
  // The initialiser zeroes the rest: the flags go at byte 2, the first colour at 4 to 6 and a
  // gradient's second colour at 10 to 12, which stays zero for a plain colour.
  uint8_t colour[kRuleColourLength] = {uint8_t(kSigColourMarker), uint8_t(kRuleColourLength)};
  if (coloured) {
    WriteWord(colour + 2, colour_flags);
    PutRgb(colour + 4, rgb);
    if (colours.direction) {
      WriteWord(colour + 2, uint16_t(colour_flags | 0x10));
      flags |= rule::kUseGradient;
      uint16_t second_index = 0;
      uint32_t second = 0x00FFFFFF;
      // The gradient word is kNoColour without a gradient, 0 when the second colour parsed and 1
      // when it did not.
      if (ParseColor(colours.second.c_str(), preference, &second_index, &second, nullptr) == 0) gradient = 0;
      else gradient = 1;
      PutRgb(colour + 10, second);
    }
  }
  // Filled in last, since the width, shade and gradient steps above all change these values.
  WriteDword(record + rule::kFlags, flags);
  WriteWord(record + rule::kWidth, width);
  WriteWord(record + rule::kHeight, height);
  WriteWord(record + rule::kGradient, gradient);
  // The same test guards the begin and the end record, so the two stay paired.
  if (coloured && (status = AppendImportedBegin(kSigHorizontalRule, 0, import))) return status;
  if ((status = AppendImportedRecord(record, kSigHorizontalRule, rule::kLength, import))) return status;
  if (coloured) {
    if ((status = AppendImportedRecord(colour, kSigColourMarker, kRuleColourLength, import))) return status;
    if ((status = AppendImportedEnd(kSigHorizontalRule, 0, import))) return status;
  }
  return AppendImportedText("", 0, nullptr, import);
}

[[nodiscard]] plat::STATUS StartBody(rtaction_info* context, html_import_context* import, html_node* node) {
  import->in_head = 0;
  const char* bgcolor = GetAttributeValue(node, "bgcolor");
  // A missing, empty or transparent colour is a success that leaves the note's items as they were;
  // so is one that does not parse.
  if (!bgcolor || !bgcolor[0] || CompareAsciiNoCase(bgcolor, "transparent") == 0) return 0;
  uint16_t index = 0, flags = 0;
  uint32_t rgb = 0;
  if (ParseColor(bgcolor, ClientPreference(import->session), &index, &rgb, &flags) != 0) return 0;
  KavelRTItem* item = TargetItem(context);
  const plat::NOTEHANDLE note = item ? item->Handle : 0;
  if (!note) return 0;
  char record[kPageColourLength] = {char(kSigColourMarker), char(kPageColourLength)};
  WriteWord(record + 2, flags);
  PutRgb(reinterpret_cast<uint8_t*>(record) + 4, rgb);
  uint32_t length = kPageColourLength;
  // `length` is passed by address, and the value it holds after the conversion is the one
  // ItemReplace gets.
  const char* canonical = ItemCalls().ConvertToCanonicalData(item, record, kSigColourMarker, &length);
  if (!canonical) return kStatusOutOfMemory;
  // A colour item left by an earlier import gives way: readers take the
  // first item of a name, so a second one would never be seen.
  plat::STATUS status = plat::ItemReplace(note, plat::ITEM_SUMMARY, "$PaperColorEx", 13, plat::TYPE_COMPOSITE,
                                          canonical, length);
  // Written even if the first item failed; the first failure is the one reported.
  const plat::STATUS number = plat::ItemSetNumber(note, "$PaperColor", double(index));
  return status ? status : number;
}
