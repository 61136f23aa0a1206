// Table properties read from a property string into the table's records.
#include <cstring>
#include <string>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "richtext/construct/colour_spec.h"
#include "richtext/construct/element_attributes.h"
#include "richtext/construct/font_spec.h"
#include "richtext/construct/property_values.h"
#include "richtext/construct/table_records.h"
#include "richtext/construct/construct.h"
#include "richtext/model/action_context.h"
#include "richtext/model/model.h"
#include "richtext/records/records.h"
#include "richtext/construct/font_runs.h"
#include "session/session.h"

using namespace construct_detail;

namespace {

namespace tb = table_begin;
namespace te = table_extension;
namespace tt = table_tabs;

// Pairs a TableColorStyle word with the flag bits it sets in the table begin. SOLID uses the whole
// kColourStyleBits mask, the same bits that NONE clears. Words are compared in full, so LEFT and
// LEFT_TOP can stand in any order.
struct ColourStyleWord {
  const char* word;
  uint16_t bits;
};
constexpr ColourStyleWord kColourStyles[] = {
    {"SOLID", tb::kColourStyleBits},       {"ALTERNATING_ROWS", tb::kAlternatingRows},
    {"ALTERNATING_COLUMNS", tb::kAlternatingColumns}, {"LEFT_TOP", tb::kLeftTop},
    {"LEFT", tb::kLeft},                   {"RIGHT_TOP", tb::kRightTop},
    {"RIGHT", tb::kRight},                 {"TOP", tb::kTop}};

// Starting colours of a new table that names a colour style. In both, the red, green and blue
// bytes are equal, so their order doesn't matter.
constexpr uint32_t kSilver = 0xC0C0C0;
constexpr uint32_t kGray = 0x808080;

// ---- table begin

void ReadBeginProperties(uint8_t* record, PropertyReader& reader) {
  // Only the start of the word is compared, so FIT_TO_WINDOW sets this flag as well; the extension
  // record is where the two are told apart.
  if (StartsNoCase(reader.Value("TableWidth="), "FIT")) OrWord(record, tb::kFlags, tb::kFitWidth);
  if (const char* display = reader.Value("RowDisplay=")) {
    if (EqualsNoCase(display, "BASIC")) ClearWord(record, tb::kFlags, tb::kRowsShownApart);
    else OrWord(record, tb::kFlags, tb::kRowsShownApart);
  } else if (reader.Has("TabSide=")) {
    // A tab side without a RowDisplay implies tabs, which show rows apart. ReadDisplay draws the
    // same conclusion for the extension record, and the two have to agree.
    OrWord(record, tb::kFlags, tb::kRowsShownApart);
  }
  if (const char* style = reader.Value("CellBorderStyle=")) {
    // Four style words share two flags: Groove with Emboss, and Ridge with Extrude. Any other word
    // clears both flags, while a missing property leaves them as they are.
    if (StartsNoCase(style, "Groove") || StartsNoCase(style, "Emboss"))
      OrWord(record, tb::kFlags, tb::kBordersGrooved);
    else if (StartsNoCase(style, "Ridge") || StartsNoCase(style, "Extrude"))
      OrWord(record, tb::kFlags, tb::kBordersRidged);
    else
      ClearWord(record, tb::kFlags, tb::kBordersGrooved | tb::kBordersRidged);
  }
  if (const char* style = reader.Value("TableColorStyle=")) {
    if (EqualsNoCase(style, "NONE")) {
      ClearWord(record, tb::kFlags, tb::kColourStyleBits);
      return;
    }
    // A word that isn't in the table leaves the flags unchanged and raises no error.
    for (const ColourStyleWord& w : kColourStyles) {
      if (!EqualsNoCase(style, w.word)) continue;
      OrWord(record, tb::kFlags, w.bits);
      return;
    }
  }
}

// ---- tab record

[[nodiscard]] plat::STATUS ReadTabFont(RAZAviZiredod* session, rtaction_info* context, uint8_t* record,
                         const char* spec, bool new_record) {
  // A new record starts from the 10-point default; an existing one keeps its stored font as the
  // base that the specification is applied to.
  if (new_record) PutDword(record, tt::kFont, MakeFontId(1, 0, 0, 10));
  FontSpec specs[2];
  FontSpecGiven given[2];
  KavelRTItem* item = context && context->chunk ? context->chunk->Item : nullptr;
  const FontFaceList faces = ItemFontFaces(item);
  const plat::STATUS status = ParseFontSpec(spec, nullptr, &faces, specs, given);
  // A specification that fails to parse returns here, before the font, its colour or the session's
  // globals are updated from it.
  if (status) return status;
  uint32_t font = GetDword(record, tt::kFont);
  uint32_t rgb = 0;
  uint16_t effects = 0;
  ApplyFontSpec(&font, &rgb, &effects, &specs[0], &given[0]);
  // An rgb of 0 counts as no colour of its own here, so the font's palette index supplies it,
  // provided the index lies within the palette.
  if (FontIdColor(font) < kPaletteSize && rgb == 0) rgb = PaletteColor(FontIdColor(font));
  // A side effect outside the record: the colour and effects are also left in the session's
  // globals, where they replace the previous values.
  if (session && session->Globals) {
    session->Globals->pending_colour = rgb;
    session->Globals->text_colour_flags = effects;
  }
  // A font whose size is still zero gets 10 points; face, attributes and colour are carried over
  // unchanged.
  if (FontIdPointSize(font) == 0) font = MakeFontId(FontIdFace(font), FontIdAttributes(font), FontIdColor(font), 10);
  PutDword(record, tt::kFont, font);
  PutColourValue(record, tt::kFontColour, kColorRGB, rgb);
  return 0;
}

// Indent and equal width are read for any record the caller lets through; the font needs a longer
// record that also declares a font. A property that is absent leaves its field alone.
[[nodiscard]] plat::STATUS ReadTabProperties(RAZAviZiredod* session, rtaction_info* context, uint8_t* record,
                               uint32_t capacity, PropertyReader& reader, bool new_record) {
  // Stored in twips, 1440 to the inch, so an indent of 0.5 becomes 720.
  if (const char* indent = reader.Value("TabIndent=")) PutWord(record, tt::kIndent, InchesToTwipsWord(indent));
  if (const char* equal = reader.Value("TabsEqual=")) PutWord(record, tt::kEqual, EqualsNoCase(equal, "YES") ? 1 : 0);
  // Only a record long enough to hold the font has one.
  if (capacity < tt::kWithFont || GetWord(record, 2) < tt::kWithFont) return 0;
  if (GetWord(record, tt::kFontPresent) < tt::kFontVersion) return 0;
  const char* font = reader.Value("TabFont=");
  if (!font) return 0;
  const std::string spec = font;
  return ReadTabFont(session, context, record, spec.c_str(), new_record);
}

// ---- table extension

struct DisplayWord {
  const char* word;
  uint8_t display;
  // Flags added for this display in new and existing records alike.
  uint32_t set;
  // Flags removed only from an existing record, since a new one comes zeroed from
  // WriteExtensionRecord. An existing table with programmable tabs that is set to BASIC loses
  // kProgrammableTabs this way.
  uint32_t clear_when_existing;
};
// PROGRAMMABLE_TABBED is the word the property writer gives this display.
constexpr DisplayWord kDisplays[] = {
    {"BASIC", te::kBasic, 0, te::kProgrammableTabs},
    {"TABBED", te::kTabbed, 0, te::kProgrammableTabs},
    {"TABBED_PROGRAMMABLE", te::kProgrammed, te::kProgrammable | te::kProgrammableTabs, 0},
    {"PROGRAMMABLE_TABBED", te::kProgrammed, te::kProgrammable | te::kProgrammableTabs, 0},
    {"PROGRAMMABLE", te::kProgrammed, te::kProgrammable, te::kProgrammableTabs},
    {"CAPTIONS", te::kCaptions, 0, te::kProgrammableTabs},
};

// The display of "ANIMATED" by its "Transition="; -1 for an unknown word.
int AnimatedDisplay(PropertyReader& reader) {
  // Without a Transition the animation advances on click.
  const char* transition = reader.Value("Transition=");
  if (!transition || EqualsNoCase(transition, "ADVANCE_ON_CLICK")) return te::kAdvanceOnClick;
  if (EqualsNoCase(transition, "CONTINUALLY")) return te::kContinually;
  if (EqualsNoCase(transition, "ONCE")) return te::kOnce;
  if (EqualsNoCase(transition, "ONCE_ON_CLICK")) return te::kOnceOnClick;
  return -1;
}

uint32_t Flags(const uint8_t* record) { return GetDword(record, te::kFlags); }
void SetFlags(uint8_t* record, uint32_t flags) { PutDword(record, te::kFlags, flags); }

void ReadDisplay(uint8_t* record, PropertyReader& reader, bool new_record) {
  const char* value = reader.Value("RowDisplay=");
  if (!value) {
    // TabSide alone makes the table tabbed, unless it already has programmable tabs: that display
    // has tabs of its own and must not be turned into the plain kind.
    if (reader.Has("TabSide=") && !(Flags(record) & te::kProgrammableTabs)) record[te::kDisplay] = te::kTabbed;
    return;
  }
  const std::string display = value;
  if (EqualsNoCase(display.c_str(), "ANIMATED")) {
    const int animated = AnimatedDisplay(reader);
    // An unknown transition keeps the display byte as it was, though an existing record still
    // loses its programmable tabs flag below.
    if (animated >= 0) record[te::kDisplay] = uint8_t(animated);
    if (!new_record) SetFlags(record, Flags(record) & ~te::kProgrammableTabs);
    return;
  }
  for (const DisplayWord& d : kDisplays) {
    if (!EqualsNoCase(display.c_str(), d.word)) continue;
    record[te::kDisplay] = d.display;
    uint32_t flags = Flags(record) | d.set;
    if (!new_record) flags &= ~d.clear_when_existing;
    SetFlags(record, flags);
    return;
  }
}

// Depends on ReadDisplay having run first, because it tests the display and flags stored there.
// For a table without tabs the side is ignored.
void ReadTabSide(uint8_t* record, PropertyReader& reader, bool new_record) {
  if (record[te::kDisplay] != te::kTabbed && !(Flags(record) & te::kProgrammableTabs)) return;
  const char* side = reader.Value("TabSide=");
  if (!side) return;
  // Top has no bit of its own: no side bit set means top. Asking for Top therefore only clears the
  // side bits of an existing record, and an unknown word changes nothing.
  uint32_t bit = 0;
  if (EqualsNoCase(side, "Left")) bit = te::kTabsLeft;
  else if (EqualsNoCase(side, "Bottom")) bit = te::kTabsBottom;
  else if (EqualsNoCase(side, "Right")) bit = te::kTabsRight;
  uint32_t flags = Flags(record);
  if (bit) {
    // The old side goes first; otherwise a table moved from Left to Right would carry both bits.
    if (!new_record) flags &= ~te::kTabSides;
    SetFlags(record, flags | bit);
  } else if (EqualsNoCase(side, "Top") && !new_record) {
    SetFlags(record, flags & ~te::kTabSides);
  }
}

void ReadCellBorderColour(uint8_t* record, PropertyReader& reader, bool new_record) {
  const char* value = reader.Value("CellBorderColor=");
  uint16_t index = 0;
  uint32_t rgb = 0;
  // ParseColor returns zero on success. A missing or unreadable colour leaves an existing record
  // untouched and gives a new one only the RGB marker.
  if (value && !ParseColor(value, reader.client_preference(), &index, &rgb, nullptr)) {
    const uint32_t flags = Flags(record);
    // Black, rgb 0, switches the colour-used flag off, though the value itself is still stored;
    // any other colour switches it on.
    SetFlags(record, rgb ? flags | te::kCellBorderColourUsed : flags & ~te::kCellBorderColourUsed);
    PutColourValue(record, te::kCellBorderColour, kColorRGB, rgb);
  } else if (new_record) {
    PutWord(record, te::kCellBorderColour, kColorRGB);
  }
}

// The name, padded with a zero byte to an even length; the stored length and
// the record length count the padded name.
void ReadName(uint8_t* record, uint32_t capacity, PropertyReader& reader) {
  const char* name = reader.Value("TableName=");
  if (!name) return;
  const size_t length = std::strlen(name);
  const size_t padded = length + (length & 1);
  // A name that is too long is dropped whole, before anything is written, so an earlier name and
  // both lengths stay valid. The second limit is there because the record length is a 16-bit word.
  if (te::kName + padded > capacity || te::kName + padded > 0xFFFF) return;
  std::memcpy(record + te::kName, name, length);
  // Sales has 5 bytes and is stored as 6. The pad byte is written explicitly because an existing
  // record may still hold a byte of a longer name there.
  if (padded > length) record[te::kName + length] = 0;
  PutWord(record, te::kNameLength, uint16_t(padded));
  PutWord(record, 2, uint16_t(te::kName + padded));
}

// The order matters in two places: the display comes before the tab side, which tests it, and the
// default colours come before TableColor and TableBodyColor, which override them.
void ReadExtensionProperties(uint8_t* record, uint32_t capacity, PropertyReader& reader, bool new_record) {
  ReadDisplay(record, reader, new_record);
  ReadTabSide(record, reader, new_record);
  if (const char* effects = reader.Value("BorderEffects=")) {
    const uint32_t flags = Flags(record);
    SetFlags(record, EqualsNoCase(effects, "DROP_SHADOW") ? flags | te::kDropShadow : flags & ~te::kDropShadow);
  }
  ReadCellBorderColour(record, reader, new_record);
  const char* colour_style = reader.Value("TableColorStyle=");
  // Only a new table gets these defaults. With a colour style and a TableColor but no
  // TableBodyColor, the given colour replaces silver and the body stays gray; an existing table
  // keeps the colours it has.
  if (colour_style && !EqualsNoCase(colour_style, "NONE") && new_record) {
    PutDword(record, te::kTableColour, kSilver);
    PutDword(record, te::kBodyColour, kGray);
  }
  if (const char* colour = reader.Value("TableColor="))
    PutDword(record, te::kTableColour, ParseRGBValue(colour, reader.client_preference(), nullptr));
  if (const char* colour = reader.Value("TableBodyColor="))
    PutDword(record, te::kBodyColour, ParseRGBValue(colour, reader.client_preference(), nullptr));
  if (const char* height = reader.Value("MinRowHeight=")) PutWord(record, te::kMinRowHeight, InchesToTwipsWord(height));
  ReadName(record, capacity, reader);
  if (const char* width = reader.Value("TableWidth=")) {
    uint32_t flags = Flags(record);
    if (StartsNoCase(width, "FIT")) {
      flags |= te::kFit;
      // FIT_TO_WINDOW sets both flags, as it also begins with FIT.
      if (EqualsNoCase(width, "FIT_TO_WINDOW")) flags |= te::kFitToWindow;
    } else if (!new_record) {
      // Any other width takes both fit flags off an existing table; a new one has none to remove.
      flags &= ~(te::kFit | te::kFitToWindow);
    }
    SetFlags(record, flags);
  }
}

}  // namespace

[[nodiscard]] plat::STATUS ParseTableProperties(RAZAviZiredod* session, rtaction_info* context, uint16_t signature,
                                  uint8_t* record, uint32_t capacity, const char* properties,
                                  int32_t new_record) {
  // A null record or property string is not an error: nothing is read and the result is 0.
  if (!record || !properties) return 0;
  PropertyReader reader(session, properties);
  switch (signature) {
    case kSigTableBegin:
    case kSigNestedTableBegin:
      // A buffer too small for the fixed part of its record is skipped with status 0, here and in
      // the cases below, so a caller can't tell from the status whether properties were applied.
      if (capacity >= tb::kLength) ReadBeginProperties(record, reader);
      return 0;
    case kSigTabs:
      // Room for the indent word is enough to go on; ReadTabProperties checks separately for the
      // longer record that holds a font.
      if (capacity < tt::kIndent + 2) return 0;
      return ReadTabProperties(session, context, record, capacity, reader, new_record != 0);
    case kSigPreTable:
      // The capacity is passed on because only the fixed head is checked here; ReadName compares
      // the variable part with it.
      if (capacity >= te::kHead) ReadExtensionProperties(record, capacity, reader, new_record != 0);
      return 0;
    case kSigBorder:
      if (capacity < border::kLength) return 0;
      return ParseBorderProperties(session, signature, record, properties, new_record);
    default:
      return 0;
  }
}
