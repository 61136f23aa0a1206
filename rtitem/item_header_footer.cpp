// The note's print header and footer: one record of the face, the font and
// the text, written as the item "$Header" or "$Footer".
#include <cstdio>
#include <cstring>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "format/record_layout.h"
#include "format/record_signatures.h"
#include "platform/item.h"
#include "richtext/construct/construct.h"
#include "richtext/model/model.h"
#include "session/session.h"

namespace {

constexpr size_t kSpecMax = 30;  // a font specification or face name of 31 characters is refused
constexpr uint8_t kPitchAndFamily = 0x20;

void PutWord(uint8_t* at, uint16_t value) {
  at[0] = uint8_t(value);
  at[1] = uint8_t(value >> 8);
}

uint16_t SetHeaderOrFooter(KavelRTItem* item, int header, const char* text, const char* spec,
                           const char* face) {
  if (!spec || !*spec) spec = "Plain Black";
  if (!face || !*face) face = "Default Sans Serif";
  if (std::strlen(spec) > kSpecMax || std::strlen(face) > kSpecMax) return kStatusBadInput;
  char both[2 * kSpecMax + 2];
  std::snprintf(both, sizeof both, "%s %s", face, spec);
  FontSpec fonts[2]{};
  FontSpecGiven given[2]{};
  const FontFaceList faces = ItemFontFaces(item);
  (void)ParseFontSpec(both, nullptr, &faces, fonts, given);  // what does not parse stays zero
  const uint32_t font_id = MakeFontId(fonts[0].face, fonts[0].attributes, fonts[0].colour, fonts[0].point_size);
  return item->ResetHeaderFooter(header, text, font_id, face);
}

}  // namespace

uint16_t KavelRTItem::SetHeader(const char* text, const char* font_spec, const char* face_name) {
  return Guarded(this, [&]() -> uint16_t { return SetHeaderOrFooter(this, 1, text, font_spec, face_name); });
}

uint16_t KavelRTItem::SetFooter(const char* text, const char* font_spec, const char* face_name) {
  return Guarded(this, [&]() -> uint16_t { return SetHeaderOrFooter(this, 0, text, font_spec, face_name); });
}

uint16_t KavelRTItem::ResetHeaderFooter(int header, const char* text, uint32_t font_id, const char* face_name) {
  return Guarded(this, [&]() -> uint16_t {
    if (!Handle) return kStatusNotConnected;
    if (!text) text = "";
    // The record's 16-bit length holds the text with its terminator: a
    // longer text is refused whole rather than cut.
    constexpr size_t kTextMax = 0xFFFF - kHeaderFooterText - 2;
    const size_t text_length = strnlen(text, kTextMax + 1);
    if (text_length > kTextMax) return kStatusBadInput;
    const uint32_t record_length = uint32_t(kHeaderFooterText + text_length + 1);
    const uint32_t value_length = (record_length + 1) & ~1u;
    auto* record = static_cast<uint8_t*>(TARNO_ALLOC(Session, value_length, 1));
    if (!record) return kStatusOutOfMemory;
    PutWord(record, kSigHeaderFooter);
    PutWord(record + kRecordLengthField, uint16_t(record_length));
    record[kHeaderFooterPitch] = kPitchAndFamily;
    if (face_name)
      std::memcpy(record + kHeaderFooterFace, face_name, strnlen(face_name, kHeaderFooterFaceSize - 1));
    for (int i = 0; i < 4; ++i) record[kHeaderFooterFontId + i] = uint8_t(font_id >> (8 * i));
    PutWord(record + kHeaderFooterTextLength, uint16_t(text_length + 1));
    std::memcpy(record + kHeaderFooterText, text, text_length);
    const char* name = header ? "$Header" : "$Footer";
    // The old item goes only once the new one is written.
    const plat::STATUS status =
        plat::ItemReplace(Handle, 0, name, uint16_t(std::strlen(name)), plat::TYPE_COMPOSITE, record, value_length);
    KavelDeallocate(Session, __LINE__, __FILE__, record);
    return status;
  });
}
