// Small records built and written by the writer itself.
#include <cassert>
#include <cstring>

#include "richtext/records/record_header.h"
#include "richtext/records/writer.h"
#include "richtext/records/writer_internal.h"
#include "session/session.h"

using namespace writer_detail;

namespace {

// Builds small records in memory and hands them to AppendCDRecord, whose status goes back to the
// caller. Begin and end records share one layout and differ just in the signature byte. The two
// paragraph definition helpers append nothing: they fill in or correct a buffer that the caller
// owns and writes out later.
[[nodiscard]] plat::STATUS AppendBeginOrEnd(uint8_t signature, uint16_t element, uint16_t version,
                              cdwriter_info* writer) {
  uint8_t record[kGroupLength] = {signature, kGroupLength};
  WriteWord(record + kGroupVersion, version);
  WriteWord(record + kGroupSignature, element);
  return AppendCDRecord(record, signature, sizeof record, writer);
}

}  // namespace

[[nodiscard]] plat::STATUS AppendCDBegin(uint16_t element_signature, uint16_t version, cdwriter_info* writer) {
  return AppendBeginOrEnd(uint8_t(kSigBegin), element_signature, version, writer);
}

[[nodiscard]] plat::STATUS AppendCDEnd(uint16_t element_signature, uint16_t version, cdwriter_info* writer) {
  return AppendBeginOrEnd(uint8_t(kSigEnd), element_signature, version, writer);
}

[[nodiscard]] plat::STATUS AppendCDMarkerRecord(uint8_t signature, uint32_t value, uint16_t flags,
                                  cdwriter_info* writer) {
  uint8_t record[8] = {signature, 8};
  // The lowest flag bit is set whatever the caller passes.
  WriteWord(record + 2, uint16_t(flags | 1));
  // The low 24 bits of the value are stored, lowest byte first, so 0x00010203 becomes 03 02 01 and
  // then a zero byte.
  record[4] = uint8_t(value);
  record[5] = uint8_t(value >> 8);
  record[6] = uint8_t(value >> 16);
  record[7] = 0;
  return AppendCDRecord(record, signature, sizeof record, writer);
}

// Sets these fields and leaves the other bytes alone, so the caller must have cleared or filled
// the buffer.
void LayOutParagraphDefinition(uint8_t* pab, uint16_t length, uint16_t id) {
  constexpr uint16_t kInch = 1440;
  WriteWord(pab, kSigPabDefinition);
  WriteWord(pab + kRecordLengthField, length);
  WriteWord(pab + kPabId, id);
  WriteWord(pab + kPabLeftMargin, kInch);
  WriteWord(pab + kPabFirstLineMargin, kInch);
  WriteWord(pab + kPabFirstTab, kInch / 2);
}

uint16_t SettleParagraphDefinitionLength(uint8_t* pab) {
  uint16_t length = ReadWord(pab + kRecordLengthField);
  // A length outside the allowed range, zero included, becomes the full record size. The buffer
  // must therefore hold kPabRecordSize bytes, since the caller may write that many.
  if (length < kPabFixedLength || length > kPabRecordSize) length = uint16_t(kPabRecordSize);
  WriteWord(pab, kSigPabDefinition);
  WriteWord(pab + kRecordLengthField, length);
  return length;
}

[[nodiscard]] plat::STATUS AppendCDText(const char* text, uint16_t length, const void* font_header,
                          cdwriter_info* writer) {
  return AppendCDTextRun(kSigText, text, length, font_header, writer);
}

[[nodiscard]] plat::STATUS AppendCDTextRun(uint16_t signature, const char* text, uint16_t length,
                                           const void* font_header, cdwriter_info* writer) {
  assert(IsTextSignature(signature));
  if (!writer || !IsTextSignature(signature)) return kStatusBadInput;
  const uint32_t total = uint32_t(length) + kTextChars;
  auto* record = static_cast<uint8_t*>(TARNO_ALLOC(writer->session, total, 0));
  if (!record) return kStatusOutOfMemory;
  static const uint8_t kDefaultHeader[kTextChars] = {0, 0, 0, 0, 1, 0, 0, 10};
  // The header is copied first and its signature and length are then overwritten, so those two
  // fields of font_header don't matter.
  std::memcpy(record, font_header ? font_header : kDefaultHeader, kTextChars);
  WriteWord(record, signature);
  WriteWord(record + kRecordLengthField, uint16_t(total));
  if (length) std::memcpy(record + kTextChars, text, length);
  const plat::STATUS status = AppendCDRecord(record, signature, total, writer);
  // The buffer is released whether or not the append succeeded, which is why the status is kept
  // until after it.
  TARNO_FREE(writer->session, record);
  return status;
}
