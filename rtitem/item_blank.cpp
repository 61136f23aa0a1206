// The empty rich text item: one paragraph definition, its reference and an
// empty text record in the item's default font.
#include <cstring>

#include "KavelRTItem.h"
#include "platform/odsconv.h"
#include "richtext/records/records.h"
#include "richtext/model/model.h"
#include "rtitem/connection.h"
#include "session/session.h"

namespace {

// Builds the value of an empty rich text item in memory and puts it in place of the item with the
// same name. CreateBlankRichTextItem takes the stored sizes from CanonicalLayout, allocates a
// block of their sum and lets WriteBlankValue fill it front to back. Only then is the value
// appended to the note and the replacement committed. ValueSize and WriteBlankValue must change
// together, because the block is requested for exactly the bytes that ValueSize counts.
constexpr uint16_t kStructWord = 0;
constexpr uint16_t kPabExtensionWords = 6;

#pragma pack(push, 1)
// Packed host layout: eleven words, twenty tabs, a word, a 32-bit value and a word give 22 + 40 +
// 2 + 4 + 2 = 70 bytes.
struct BlankPabDefinition {
  uint16_t signature;
  uint16_t length;
  uint16_t pab_id;
  uint16_t justification;
  uint16_t line_spacing;
  uint16_t space_before;
  uint16_t space_after;
  uint16_t left_margin;
  uint16_t right_margin;
  uint16_t first_line_left_margin;
  uint16_t tab_count;
  int16_t tabs[20];
  uint16_t flags;
  uint32_t tab_types;
  uint16_t flags2;
};
struct BlankPabReference {
  uint8_t signature;
  uint8_t length;
  uint16_t pab_id;
};
#pragma pack(pop)
static_assert(sizeof(BlankPabDefinition) == 70);
static_assert(sizeof(BlankPabReference) == 4);

uint16_t StructureType(uint16_t signature) {
  const ConversionEntry* entry = FindConversion(signature);
  return entry ? entry->structure_type : 0;
}

struct BlankLayout {
  uint16_t pab_type, reference_type, text_type;
  uint32_t pab_size, reference_size, text_size, word_size;
  // The type word is counted last here but written first. If the stored sizes were 70, 4, 8 and 2,
  // the sum would be 70 + 12 + 4 + 8 + 2 = 96.
  uint32_t ValueSize() const {
    return pab_size + kPabExtensionWords * word_size + reference_size + text_size + word_size;
  }
};

BlankLayout CanonicalLayout() {
  BlankLayout layout{};
  layout.pab_type = StructureType(kSigPabDefinition);
  layout.reference_type = StructureType(kSigPabReference);
  layout.text_type = StructureType(kSigText);
  layout.pab_size = plat::OdsLength(layout.pab_type);
  layout.reference_size = plat::OdsLength(layout.reference_type);
  layout.text_size = plat::OdsLength(layout.text_type);
  layout.word_size = plat::OdsLength(kStructWord);
  return layout;
}

void WriteBlankValue(const BlankLayout& layout, const uint8_t text_template[8], void* out) {
  const uint16_t type_word = plat::TYPE_COMPOSITE;
  // Each write moves the local out pointer past what it wrote, so the order of the calls is the
  // order of the records.
  plat::OdsWriteMemory(&out, kStructWord, &type_word);

  BlankPabDefinition pab{};
  pab.signature = kSigPabDefinition;
  // The extension words belong to this record, so its length includes them: a stored size of 70
  // and 2-byte words give 82.
  pab.length = uint16_t(layout.pab_size + kPabExtensionWords * layout.word_size);
  pab.pab_id = 1;
  pab.left_margin = 1440;
  pab.first_line_left_margin = 1440;
  pab.tabs[0] = 720;
  pab.flags = 0x0100;
  pab.flags2 = 0x0494;
  plat::OdsWriteMemory(&out, layout.pab_type, &pab);
  const uint16_t extension[kPabExtensionWords] = {1440, 0, 1440, 0, 0, 100};
  plat::OdsWriteMemory(&out, kStructWord, extension, kPabExtensionWords);

  // The final 1 must equal pab_id above, or the reference would name a paragraph definition that
  // the item does not hold.
  const BlankPabReference reference{uint8_t(kSigPabReference), uint8_t(layout.reference_size), 1};
  plat::OdsWriteMemory(&out, layout.reference_type, &reference);
  // The template gives the font; the blank's text record holds no
  // characters, whatever length the template last carried.
  uint8_t text[8];
  std::memcpy(text, text_template, sizeof text);
  // Bytes 2 and 3 carry the record length, low byte first, so a size of 8 is stored as 8, 0.
  text[2] = uint8_t(layout.text_size);
  text[3] = uint8_t(layout.text_size >> 8);
  plat::OdsWriteMemory(&out, layout.text_type, text);
}

}  // namespace

uint16_t KavelRTItem::CreateBlankRichTextItem() {
  return Guarded(this, [&]() -> uint16_t {
    if (!Backend || !Handle || !FieldName) return kStatusBadInput;
    const BlankLayout layout = CanonicalLayout();
    const uint32_t size = layout.ValueSize();
    LockedBlock block(size);
    if (block.status()) return block.status();
    WriteBlankValue(layout, Backend->TextTemplate, block.data());
    // The blank item is in place before the old one goes.
    ItemReplacement replacement(Handle, FieldName);
    if (replacement.status()) return replacement.status();
    // Append receives the type as its own argument, so the leading type word is skipped: a 96-byte
    // block with a 2-byte word passes 94 bytes.
    const plat::STATUS status = replacement.Append(plat::TYPE_COMPOSITE, block.data() + layout.word_size,
                                                   size - layout.word_size);
    if (status) return status;
    if (const plat::STATUS committed = replacement.Commit()) return committed;
    // Records loaded or cached before are the content the blank item replaced.
    ReleaseLoadedRecords(this);
    return 0;
  });
}
