// Applying font specifications to text runs and testing runs against them.
#include "richtext/construct/font_runs.h"

#include "richtext/construct/construct.h"

namespace {

// Applies a parsed font specification to a run's 32-bit font ID and, where there is one, to its
// colour record, or tests a run against it. FontSpec holds the values and FontSpecGiven says which
// of them count, so a part that is not given leaves the ID as it was. Both apply functions set
// face and size first, then the colour, and the attributes last in the order replace, add, clear.
// The two match functions change nothing and stop at the first part that differs.
constexpr uint16_t kHighBits = 0xF000;
constexpr uint16_t kEffectBit = 0x0008;

uint8_t Byte(uint32_t value, int shift) { return static_cast<uint8_t>((value >> shift) & 0xFF); }

// Empties the target byte before ORing, so the other three keep their values: 0x0C000104 with
// shift 8 and byte 0x03 gives 0x0C000304. The cast to 32 unsigned bits matters for shift 24, where
// a byte of 0x80 or more would not fit a signed int.
void SetByte(uint32_t* value, int shift, uint8_t byte) {
  *value = (*value & ~(0xFFu << shift)) | (static_cast<uint32_t>(byte) << shift);
}

void SetFace(uint32_t* id, uint8_t face) { SetByte(id, 0, face); }
void SetAttributes(uint32_t* id, uint8_t attributes) { SetByte(id, 8, attributes); }
void SetColour(uint32_t* id, uint8_t colour) { SetByte(id, 16, colour); }
void SetPointSize(uint32_t* id, uint8_t size) { SetByte(id, 24, size); }

void ApplyFaceAndSize(uint32_t* id, const FontSpec* spec, const FontSpecGiven* given) {
  if (given->face) SetFace(id, spec->face);
  if (given->point_size) SetPointSize(id, spec->point_size);
}

// Replaces the attribute byte, then ORs in the bits to set.
void ApplyAttributeSet(uint32_t* id, const FontSpec* spec, const FontSpecGiven* given) {
  if (given->attributes) SetAttributes(id, spec->attributes);
  // Reads the ID again, so the added bits join a byte replaced one line above: attributes 0x01 and
  // add 0x04 give 0x05. With only the add part given, the run's own bits stay.
  if (given->attributes_add) SetAttributes(id, FontIdAttributes(*id) | spec->attributes_add);
}

// The bits that clearing C from attribute byte A really removes: clearing an
// exclusive state (superscript, subscript, shadow, emboss, extrude) that the
// run does not have must not take away the one it has.
uint8_t ClearMask(uint8_t a, uint8_t c) {
  const bool asks_emboss = (c & 0x90) == 0x90;
  const bool asks_extrude = (c & 0xA0) == 0xA0;
  // Shadow is 0x80 with neither 0x10 nor 0x20, so three bits are looked at; two would not tell it
  // from emboss or extrude.
  const bool asks_shadow = (c & 0xB0) == 0x80;
  // A subscript run shares 0x20 with extrude. For a = 0x21 and c = 0xA1 the mask becomes 0x01:
  // bold goes, subscript stays.
  if ((a & 0xA0) == 0x20 && asks_extrude) return c & 0x5F;
  if ((a & 0x90) == 0x10 && asks_emboss) return c & 0x6F;
  // A shadowed run shares 0x80 with emboss and extrude: c = 0x90 shrinks to 0, so the shadow
  // stays.
  if ((a & 0xB0) == 0x80 && (asks_emboss || asks_extrude)) return asks_emboss ? c & 0x6F : c & 0x5F;
  // An embossed run loses neither of its bits to a request for superscript (0x10), shadow (0x80)
  // or extrude (0xA0). A request for emboss itself (0x90) passes these tests and is returned
  // whole, which removes both bits.
  if ((a & 0x90) == 0x90) {
    if ((c & 0x90) == 0x10) return c & 0xEF;
    if (asks_shadow) return c & 0x7F;
    if (asks_extrude) return c & 0x5F;
  }
  if ((a & 0xA0) == 0xA0) {
    if ((c & 0xA0) == 0x20) return c & 0xDF;
    if (asks_shadow) return c & 0x7F;
    if (asks_emboss) return c & 0x6F;
  }
  return c;
}

// ORs the word's high bits into the flags, and the system colour for its
// effect bit.
uint16_t EffectBits(uint16_t word) {
  // For example 0x8008 gives 0x8009: the high bit is kept and bit 0x0008 brings in the full system
  // colour value.
  return static_cast<uint16_t>((word & kHighBits) | ((word & kEffectBit) ? kEffectSystemColor : 0));
}

void ApplyRecordEffects(ColorValue* record, const FontSpec* spec, const FontSpecGiven* given) {
  if (given->effects) record->flags |= EffectBits(spec->effects);
  if (given->effects_add) record->flags |= EffectBits(spec->effects_add);
  // Runs after both ORs, so a high bit that is set and cleared by the same specification ends up
  // cleared. The ORs above never remove a flag, which is why dropping an old highlight takes this
  // part.
  if (given->effects_clear) {
    record->flags &= static_cast<uint16_t>(~(spec->effects_clear & kHighBits));
    if (spec->effects_clear & kEffectBit) record->flags &= static_cast<uint16_t>(~kEffectBit);
  }
}

void ApplyRecordColour(ColorValue* record, const FontSpec* spec) {
  if (spec->colour != 0 && spec->rgb == 0) return;  // a palette colour alone
  const bool effect_bit = ((spec->effects | spec->effects_add) & kEffectBit) != 0;
  // Index 0 without RGB just drops the RGB flag and leaves the colour bytes alone. A record that
  // has effect bit 0x0008 goes on instead and gets its bytes written as zero.
  if (spec->colour == 0 && spec->rgb == 0 && !(record->flags & kEffectBit)) {
    record->flags &= static_cast<uint16_t>(~kColorRGB);
    return;
  }
  if (spec->rgb || effect_bit) {
    record->flags |= kColorRGB;
    record->flags &= static_cast<uint16_t>(~kColorTransparent);
  }
  if (!effect_bit) record->flags &= static_cast<uint16_t>(~kEffectBit);
  // Red is the low byte of the RGB number: 0x00010203 gives red 3, green 2, blue 1.
  record->red = Byte(spec->rgb, 0);
  record->green = Byte(spec->rgb, 8);
  record->blue = Byte(spec->rgb, 16);
  record->unused = 0;
}

uint32_t RecordNeeded(const ColorValue* record, FontSpec* spec) {
  // The flags are read as they stand after the specification was applied, so this must be called
  // after ApplyRecordEffects and ApplyRecordColour.
  if (record) return record->flags ? 1 : 0;
  // Without a record the specification alone decides: adding 0x8000 while clearing 0x8000 leaves
  // 0, so no record is needed.
  uint32_t needed = ((spec->effects | spec->effects_add) & ~spec->effects_clear) ? 1 : 0;
  // Writes to the caller's specification, which is why it is not const here; the change is still
  // there if it is applied to another run.
  if (spec->rgb) {
    needed = 1;
    spec->effects = kColorRGB;
    spec->colour_record[0] = Byte(spec->rgb, 0);
    spec->colour_record[1] = Byte(spec->rgb, 8);
    spec->colour_record[2] = Byte(spec->rgb, 16);
    spec->colour_record[3] = 0;
  }
  return needed;
}

// Face, point size, colour index and the attribute tests shared by both
// match forms.
bool AttributesMatch(uint8_t a, const FontSpec* spec, const FontSpecGiven* given) {
  // The whole byte must be equal: plain "Bold" (0x01) does not match a run that is bold and italic
  // (0x03).
  if (given->attributes && a != spec->attributes) return false;
  if (given->attributes_add && !(a & spec->attributes_add)) return false;
  if (given->attributes_clear && (a & spec->attributes_clear)) return false;
  return true;
}

bool IdPartsMatch(uint32_t id, const FontSpec* spec, const FontSpecGiven* given) {
  if (given->face && FontIdFace(id) != spec->face) return false;
  if (given->point_size && FontIdPointSize(id) != spec->point_size) return false;
  // Compares the palette index alone; an RGB colour is looked at only by FontMatchesSpecEx,
  // through RecordColourMatches.
  if (given->colour && FontIdColor(id) != spec->colour) return false;
  return true;
}

bool RecordColourMatches(const ColorValue* record, const FontSpec* spec) {
  // A run without a record has no RGB colour to compare, and its index was already compared by
  // IdPartsMatch.
  if (!record) return spec->rgb == 0;
  if ((spec->effects & kColorRGB) == (record->flags & kColorRGB)) return true;
  const uint32_t rgb = PackRGB(record->red, record->green, record->blue);
  if ((record->flags & kColorRGB) && rgb == spec->rgb) return true;
  return BasicPaletteIndexOfColor(rgb) == spec->colour;
}

bool RecordEffectsMatch(const ColorValue* record, const FontSpec* spec,
                        const FontSpecGiven* given) {
  if (given->effects) {
    // A missing record counts as no high flags. The value is 0x1000 or more exactly when one of
    // the 0xF000 bits is set, so 0x0009 alone still passes and 0x2000 does not.
    if (record ? (spec->effects & kHighBits) != (record->flags & kHighBits)
               : spec->effects >= 0x1000) {
      return false;
    }
  }
  if (given->effects_add && !(record ? (spec->effects_add & record->flags) : !spec->effects_add)) {
    return false;
  }
  if (given->effects_clear &&
      (record ? (spec->effects_clear & record->flags) != 0 : spec->effects_clear != 0)) {
    return false;
  }
  return true;
}

}  // namespace

uint16_t ApplyFontSpec(uint32_t* font_id, uint32_t* rgb, uint16_t* high_bits,
                       const FontSpec* spec, const FontSpecGiven* given) {
  ApplyFaceAndSize(font_id, spec, given);
  if (given->colour) {
    SetColour(font_id, spec->colour);
    // Written only when a colour is given, as high_bits is only for given effects, so callers must
    // initialise both, as FontIdWithSpec does with 0.
    if (rgb) *rgb = spec->rgb;
  }
  if (given->effects && high_bits) *high_bits = spec->effects & kHighBits;
  ApplyAttributeSet(font_id, spec, given);
  if (given->attributes_clear) {
    // Clearing comes after adding. "+Superscript" relies on this: a shadowed run 0x80 becomes 0x90
    // by the add, and clearing 0x80 leaves 0x10, superscript.
    SetAttributes(font_id, FontIdAttributes(*font_id) & static_cast<uint8_t>(~spec->attributes_clear));
  }
  return 0;
}

uint16_t ApplyFontSpecWithColor(uint32_t* font_id, ColorValue* record, uint32_t* record_needed,
                                uint32_t* effect_present, FontSpec* spec,
                                const FontSpecGiven* given) {
  *record_needed = 0;
  *effect_present = 0;
  ApplyFaceAndSize(font_id, spec, given);
  if (record) ApplyRecordEffects(record, spec, given);
  if (given->colour) {
    SetColour(font_id, spec->colour);
    if (record) ApplyRecordColour(record, spec);
  }
  *record_needed = RecordNeeded(record, spec);
  ApplyAttributeSet(font_id, spec, given);
  if (given->attributes_clear) {
    // Read after ApplyAttributeSet, so ClearMask judges the state the specification has just
    // produced and not the run's old one.
    const uint8_t a = FontIdAttributes(*font_id);
    SetAttributes(font_id, a & static_cast<uint8_t>(~ClearMask(a, spec->attributes_clear)));
  }
  *effect_present = (FontIdAttributes(*font_id) & kFontEffect) ? 1 : 0;
  return 0;
}

int FontMatchesSpec(uint32_t font_id, const FontSpec* spec, const FontSpecGiven* given) {
  // A specification with nothing given passes each test and matches any run.
  return IdPartsMatch(font_id, spec, given) &&
         AttributesMatch(FontIdAttributes(font_id), spec, given);
}

int FontMatchesSpecEx(uint32_t font_id, const ColorValue* record, const FontSpec* spec,
                      const FontSpecGiven* given) {
  if (!IdPartsMatch(font_id, spec, given)) return 0;
  if (given->colour && !RecordColourMatches(record, spec)) return 0;
  if (!AttributesMatch(FontIdAttributes(font_id), spec, given)) return 0;
  return RecordEffectsMatch(record, spec, given) ? 1 : 0;
}
