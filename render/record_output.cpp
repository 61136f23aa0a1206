// Output rendered into rich text: while the engine's design-to-HTML action
// runs, a block becomes pass-through HTML records of the item being written.
#include "render/record_output.h"

#include <cstring>

#include "KavelRTItem.h"
#include "richtext/engine/engine.h"
#include "richtext/records/records.h"

namespace {

// Offsets in a paragraph definition (after its 6-byte header's signature
// and length words, as the writer keeps it).
constexpr uint32_t kPabIdAt = 4;
constexpr uint32_t kPabLeftAt = 14;
constexpr uint32_t kPabFirstLineAt = 18;
constexpr uint32_t kPabFirstTabAt = 22;
constexpr uint32_t kPabFlagsAt = 62;
constexpr uint16_t kPassthruPabFlags = 0x101;
constexpr uint32_t kPassthruMarkSize = 8;

// The text record's font: the rendered item's default font when it has one.
void FontHeader(const render_info* c, uint8_t header[8]) {
  static const uint8_t kDefault[8] = {0x85, 0xFF, 0, 0, 1, 0, 0, 10};
  std::memcpy(header, kDefault, sizeof kDefault);
  const KavelRTItem* item = c->RenderedItem;
  if (!item || item->DefaultFont[0] == 0) return;
  header[4] = item->DefaultFont[3];  // face
  header[5] = item->DefaultFont[2];  // attributes
  header[6] = item->DefaultFont[1];  // colour
  header[7] = item->DefaultFont[0];  // point size
}

}  // namespace

uint16_t WritePassthroughRecords(render_info* c, const char* text, uint32_t length) {
  rtaction_info* action = c->ActionContext;
  cdwriter_info* writer = ActionWriter(action);
  if (plat::STATUS status = AppendCDRecord(ActionParagraphRecord(action), kSigParagraph, 2, writer))
    return status;
  uint16_t reference_id = ReadWord(writer->current_pab + kPabIdAt);
  if (reference_id < c->HighestParagraphDefId + 1) {
    uint8_t pab[kPabRecordSize] = {};
    reference_id = static_cast<uint16_t>(c->HighestParagraphDefId + 1);
    WriteWord(pab, kSigPabDefinition);
    WriteWord(pab + 2, uint16_t(kPabRecordSize));
    WriteWord(pab + kPabIdAt, reference_id);
    WriteWord(pab + kPabLeftAt, 1440);
    WriteWord(pab + kPabFirstLineAt, 1440);
    WriteWord(pab + kPabFirstTabAt, 720);
    WriteWord(pab + kPabFlagsAt, kPassthruPabFlags);
    if (plat::STATUS status = AppendCDRecord(pab, kSigPabDefinition, kPabRecordSize, writer))
      return status;
  }
  uint8_t reference[4] = {uint8_t(kSigPabReference), 4, 0, 0};
  WriteWord(reference + 2, reference_id);
  if (plat::STATUS status = AppendCDRecord(reference, kSigPabReference, sizeof reference, writer))
    return status;
  uint8_t mark[kPassthruMarkSize] = {};
  WriteWord(mark, kSigPassthruBegin);
  WriteWord(mark + 2, uint16_t(kPassthruMarkSize));
  if (plat::STATUS status = AppendCDRecord(mark, kSigPassthruBegin, sizeof mark, writer))
    return status;
  uint8_t header[8];
  FontHeader(c, header);
  // A text record holds at most 65,527 bytes of text; a longer block (a
  // caller's large buffer) goes into as many records as it needs.
  constexpr uint32_t kTextMax = 0xFFFF - 8;
  for (uint32_t at = 0; at < length;) {
    const uint32_t piece = length - at < kTextMax ? length - at : kTextMax;
    if (plat::STATUS status = AppendCDText(text + at, uint16_t(piece), header, writer))
      return status;
    at += piece;
  }
  WriteWord(mark, kSigPassthruEnd);
  return AppendCDRecord(mark, kSigPassthruEnd, sizeof mark, writer);
}
