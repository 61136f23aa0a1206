/*
 * Builds the records that hotspots, links and labels share and appends them to a writer, handing
 * back the first failing status. A begin record is measured before it is filled, because an
 * optional signature block adds to its length. Label text takes two calls: TextTemplateFont
 * prepares an eight-byte header, which WriteTextRun then passes on with the text. HexIdToBytes
 * stands apart and turns hexadecimal text into stored words.
 */
#include "richtext/construct/hotspot_records.h"

#include <cstring>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "platform/hotspot_sign.h"
#include "platform/memory.h"
#include "richtext/construct/record_buffer.h"
#include "richtext/construct/construct.h"
#include "richtext/model/action_context.h"
#include "richtext/model/model.h"
#include "richtext/records/records.h"
#include "richtext/construct/font_runs.h"
#include "session/session.h"

namespace construct_detail {
namespace {

// The signature block of the data, or none (no key, or signing failed).
struct Signature {
  // Owned by this struct: the destructor frees it, so every return path of WriteHotspotBegin
  // releases the block.
  plat::DHANDLE handle = 0;
  uint16_t length = 0;
  ~Signature() {
    if (handle) plat::MemFree(handle);
  }
};

void SignData(const void* data, uint32_t length, Signature* signature) {
  if (plat::SignHotspotCode(data, length, &signature->handle, &signature->length) != 0) return;
  // The length word in front of the block counts too, so 510 bytes is the longest signature kept.
  // Zeroing the handle after the free stops the destructor from freeing it again.
  if (signature->length + 2u > kSignatureRoom) {
    plat::MemFree(signature->handle);
    signature->handle = 0;
    signature->length = 0;
  }
}

// Stops at the first character that is not a hexadecimal digit, without shifting what it has:
// "12G45678" gives 0x12.
uint32_t HexGroup(const char* text) {
  uint32_t value = 0;
  for (int i = 0; i < 8; ++i) {
    const char c = text[i];
    uint32_t digit;
    if (c >= '0' && c <= '9') digit = uint32_t(c - '0');
    else if (c >= 'a' && c <= 'f') digit = uint32_t(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') digit = uint32_t(c - 'A' + 10);
    else break;
    value = value << 4 | digit;
  }
  return value;
}

}  // namespace

[[nodiscard]] plat::STATUS WriteHotspotBegin(RAZAviZiredod* session, const HotspotBegin& b, cdwriter_info* writer) {
  Signature signature;
  // Data that is cut short is left unsigned, since the record would hold zeros where the signature
  // covers real bytes.
  if (b.sign && b.copy_length >= b.data_length) SignData(b.data, b.data_length, &signature);
  // With 10 data bytes, 1 extra zero and a 64-byte signature, stored is 11 and signed_part is 66,
  // so the signature's length word lies 11 bytes into the data area. The declared length stays 10.
  const uint32_t stored = b.data_length + b.extra_zeros;
  const uint32_t signed_part = signature.handle ? 2u + signature.length : 0u;
  RecordBuffer record(session, b.signature, kHotspotData + stored + signed_part);
  if (record.status()) return record.status();
  record.Word(kHotspotKind, b.type);
  record.Dword(kHotspotFlags, signature.handle ? b.flags | hotspot_begin::kSigned : b.flags);
  record.Word(kHotspotDataLength, uint16_t(b.data_length));
  if (b.data) record.Bytes(kHotspotData, b.data, b.copy_length < b.data_length ? b.copy_length : b.data_length);
  if (signature.handle) {
    record.Word(kHotspotData + stored, signature.length);
    record.Bytes(kHotspotData + stored + 2, plat::MemLock(signature.handle), signature.length);
    plat::MemUnlock(signature.handle);
  }
  return record.Write(writer);
}

[[nodiscard]] plat::STATUS WriteHotspotClose(uint16_t end_signature, cdwriter_info* writer) {
  const uint8_t end[2] = {uint8_t(end_signature), 2};
  if (plat::STATUS status = AppendCDRecord(end, end_signature, sizeof end, writer)) return status;
  return AppendCDEnd(kSigHotspotEndV4, 0, writer);
}

[[nodiscard]] plat::STATUS WriteTargetRecord(RAZAviZiredod* session, const char* target, uint32_t length, cdwriter_info* writer) {
  RecordBuffer record(session, kSigTargetFrame, 12 + length);
  if (record.status()) return record.status();
  record.Word(4, uint16_t(length));
  record.Bytes(12, target, length);
  return record.Write(writer);
}

void TextTemplateFont(rtaction_info* c, bool apply, uint8_t header[8]) {
  std::memcpy(header, c->chunk->Item->Backend->TextTemplate, 8);
  WriteWord(header, kSigText);
  WriteWord(header + 2, 8);
  if (!apply) return;
  uint32_t font_id = ReadDword(header + 4);
  uint32_t rgb = 0;
  uint16_t effects = 0;
  // Only the font ID fits the header; the colour and effects are dropped here.
  ApplyFontSpec(&font_id, &rgb, &effects, &c->fonts[0], &c->font_masks[0]);
  WriteDword(header + 4, font_id);
}

[[nodiscard]] plat::STATUS WriteTextRun(rtaction_info* c, const char* text, uint32_t length, const uint8_t header[8]) {
  if (length + 8 > RecordLengthLimit()) return kStatusBadInput;
  return AppendCDText(text, uint16_t(length), header, &c->writer);
}

void HexIdToBytes(const char* text, uint32_t digits, uint8_t* out) {
  // "0123456789ABCDEF" stores 0x89ABCDEF first and 0x01234567 four bytes later. Digits beyond the
  // last full 16 are ignored.
  for (uint32_t half = 0; half < digits / 16; ++half) {
    const char* group = text + 16 * half;
    WriteDword(out + 8 * half, HexGroup(group + 8));
    WriteDword(out + 8 * half + 4, HexGroup(group));
  }
}

}  // namespace construct_detail
