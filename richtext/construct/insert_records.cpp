// Small records of the inserting actions.
#include "richtext/construct/insert_records.h"

#include <cstring>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "richtext/model/action_context.h"
#include "richtext/model/model.h"
#include "richtext/records/records.h"
#include "session/session.h"

namespace {

// Lays out small records byte by byte and appends them to a writer. Records with a payload of
// variable length are built in pool memory by NewRecord and passed to Emit, which appends and
// releases them; those of fixed size are built on the stack and appended directly.
// DefaultFontHeader stands apart: it fills a buffer of the caller and writes nothing.
inline constexpr uint32_t kAnchorHead = 10;
inline constexpr uint32_t kHideFormulaHead = 14;

// Rounds up to the next even number: 15 becomes 16, and 16 stays.
uint32_t EvenLength(uint32_t length) { return (length + 1) & ~1u; }

// A zeroed pool record of `length` bytes with its signature and length word.
uint8_t* NewRecord(cdwriter_info* writer, uint16_t signature, uint32_t length) {
  // The caller owns the block until it passes it to Emit; null means the allocation failed.
  auto* record = static_cast<uint8_t*>(TARNO_ALLOC(writer->session, length, 1));
  if (!record) return nullptr;
  WriteWord(record, signature);
  WriteWord(record + kRecordLengthField, uint16_t(length));
  return record;
}

[[nodiscard]] plat::STATUS Emit(cdwriter_info* writer, uint8_t* record, uint16_t signature, uint32_t length) {
  const plat::STATUS status = AppendCDRecord(record, signature, length, writer);
  // Freed whether or not the append worked, so callers must not touch the record after Emit.
  TARNO_FREE(writer->session, record);
  return status;
}

// A record of a zeroed head, a word at 4 and a payload after the head; its
// length is rounded up to even.
[[nodiscard]] plat::STATUS WriteHeadedRecord(cdwriter_info* writer, uint16_t signature, uint32_t head, uint16_t word,
                               const void* payload, uint16_t length) {
  if (!writer) return kStatusBadInput;
  // A name of 5 bytes behind the 10-byte anchor head makes 15, rounded to 16; the extra byte stays
  // zero.
  const uint32_t total = EvenLength(head + length);
  uint8_t* record = NewRecord(writer, signature, total);
  if (!record) return kStatusOutOfMemory;
  WriteWord(record + 4, word);
  // A null payload with a nonzero length leaves that space zeroed but still counted in the record.
  if (length && payload) std::memcpy(record + head, payload, length);
  return Emit(writer, record, signature, total);
}

}  // namespace

[[nodiscard]] plat::STATUS WriteAnchorRecord(const char* name, uint16_t length, cdwriter_info* writer) {
  // The exact name length goes into the word at 4, because the record length may include a padding
  // byte.
  return WriteHeadedRecord(writer, kSigAnchor, kAnchorHead, length, name, length);
}

[[nodiscard]] plat::STATUS WriteTextGroupMarker(uint16_t signature, cdwriter_info* writer) {
  uint8_t record[8] = {};
  WriteWord(record, signature);
  WriteWord(record + kRecordLengthField, sizeof record);
  return AppendCDRecord(record, signature, sizeof record, writer);
}

[[nodiscard]] plat::STATUS WritePageBreakDefinition(uint16_t pab_id, cdwriter_info* writer) {
  uint8_t record[kPabFixedLength] = {};
  LayOutParagraphDefinition(record, kPabFixedLength, pab_id);
  // Written after the general layout, so these flags stand whatever the layout put in that word.
  WriteWord(record + kPabFlags, 0x0100 | kPabFlagPageBreak);
  return AppendCDRecord(record, kSigPabDefinition, sizeof record, writer);
}

[[nodiscard]] plat::STATUS WriteHideFormulaRecord(uint16_t pab_id, const void* formula, uint16_t length,
                                    cdwriter_info* writer) {
  return WriteHeadedRecord(writer, kSigHideFormula, kHideFormulaHead, pab_id, formula, length);
}

[[nodiscard]] plat::STATUS WriteAltTextRecord(const char* text, cdwriter_info* writer) {
  // Tested before the writer, so an empty text succeeds even without one.
  if (!text || !*text) return 0;
  if (!writer) return kStatusBadInput;
  const size_t length = std::strlen(text);
  // Keeps the total at 65534 or less, so the 16-bit length word holds it and an odd record has
  // room for its padding byte.
  if (length > 0xFFFF - alt_text::kHead - 1) return kStatusBadInput;
  // The writer pads an odd record; its length word keeps the exact length.
  const uint32_t total = uint32_t(length) + alt_text::kHead;
  uint8_t* record = NewRecord(writer, kSigAltText, total);
  if (!record) return kStatusOutOfMemory;
  WriteWord(record + 4, uint16_t(length));
  // The terminator is not copied; the length word at 4 marks where the text ends.
  std::memcpy(record + alt_text::kHead, text, length);
  return Emit(writer, record, kSigAltText, total);
}

void DefaultFontHeader(const rtaction_info* c, uint8_t header[kTextChars]) {
  // The chain down to the item's default font is followed unchecked, so the caller must have made
  // sure of it.
  const uint8_t* font = c->chunk->Item->DefaultFont;  // point size, colour, attributes, face
  WriteWord(header, kSigText);
  // Covers the head alone; no text is counted yet.
  WriteWord(header + kRecordLengthField, kTextChars);
  // The item keeps the four bytes in reverse order: 10, 2, 1, 4 (size, colour, attributes, face)
  // is stored as 4, 1, 2, 10.
  const uint8_t font_id[4] = {font[3], font[2], font[1], font[0]};
  std::memcpy(header + kTextFont, font_id, sizeof font_id);
}
