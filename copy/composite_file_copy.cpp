// Copying the records of a CD-record file into the running action's output:
// paragraph IDs shifted past the item's own, faces remapped by the merged
// font table, font tables merged rather than written.
#include <cstring>
#include <vector>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "copy/copy_services.h"
#include "copy/copy_sources.h"
#include "copy/record_font_ids.h"
#include "platform/composite.h"
#include "richtext/construct/construct.h"
#include "richtext/model/action_context.h"
#include "richtext/model/model.h"
#include "richtext/records/records.h"
#include "session/session.h"

namespace {

// Added to the session's PABID to form the shift: a PABID of 10 gives 135, so a copied paragraph
// ID of 3 becomes 138.
constexpr uint16_t kPabIdShift = 125;
constexpr uint16_t kFileUnreadable = 20029;
constexpr uint32_t kFaceByte = 4;

// Adds the shift to one ID word in place, modulo 65536. A record too short for both bytes is left
// as it is: with length 5, the word at offset 4 is passed over.
void ShiftWord(uint8_t* record, uint32_t length, uint32_t offset, uint16_t shift) {
  if (offset + 2 <= length) WriteWord(record + offset, uint16_t(ReadWord(record + offset) + shift));
}

[[nodiscard]] plat::STATUS CopyRecordCallback(void* context, const char* record, uint16_t signature, uint32_t length) {
  return CopyCompositeRecord(record, signature, length, static_cast<rtaction_info*>(context));
}

}  // namespace

// The signature decides which words hold paragraph IDs. A formula pair holds two, and both must
// move by the same shift to keep naming the shifted definitions.
void ShiftParagraphIds(uint8_t* record, uint16_t signature, uint32_t length, uint16_t shift) {
  switch (signature) {
    case kSigPabReference: ShiftWord(record, length, 2, shift); break;
    case kSigStyleName: ShiftWord(record, length, 6, shift); break;
    case kSigPabFormulaPair:
      ShiftWord(record, length, 2, shift);
      ShiftWord(record, length, 4, shift);
      break;
    case kSigPabDefinition:
    case kSigHideFormula: ShiftWord(record, length, 4, shift); break;
    default: break;
  }
}

[[nodiscard]] plat::STATUS CopyCompositeRecord(const char* record, uint16_t signature, uint32_t length, rtaction_info* c) {
  KavelRTItem* item = c->writer.item;
  if (!item) return kStatusBadInput;
  if (signature == kSigFontTable) return ItemCalls().MergeWithCDFONTTABLE(item, record, signature, length);
  // The conversion gets the length by address and may change it, so everything below works with
  // host_length.
  uint32_t host_length = length;
  char* host = ItemCalls().ConvertFromCanonicalData(item, const_cast<char*>(record), signature, &host_length);
  if (!host) return kStatusBadStructure;
  auto* bytes = reinterpret_cast<uint8_t*>(host);
  const SessionGlobals* g = c->session->Globals;
  if (g->font_remap_active && signature == kSigText && host_length > kFaceByte) {
    const uint8_t face = RemappedFace(g, bytes[kFaceByte]);
    if (face == bytes[kFaceByte]) return AppendCDRecord(host, signature, host_length, &c->writer);
    // The new face goes into a copy, so the converted buffer keeps its own value.
    std::vector<uint8_t> copy(bytes, bytes + host_length);
    copy[kFaceByte] = face;
    return AppendCDRecord(copy.data(), signature, host_length, &c->writer);
  }
  // Zero means no shift. The IDs change in the converted buffer itself, just before it is written.
  if (c->pab_id_offset) ShiftParagraphIds(bytes, signature, host_length, c->pab_id_offset);
  return AppendCDRecord(host, signature, host_length, &c->writer);
}

[[nodiscard]] plat::STATUS CopyCompositeBuffer(const char* path, rtaction_info* c) {
  if (!path || !c || !c->session || !c->session->Globals) return kStatusBadInput;
  // Set before the enumeration, because CopyCompositeRecord reads it from the context for each
  // record.
  c->pab_id_offset = uint16_t(c->session->Globals->PABID + kPabIdShift);
  // The action's default definition starts afresh; the one in force at the
  // insertion point stays for what follows the copied records.
  WriteFreshDefaultParagraph(c->found_pab);
  const plat::STATUS status = plat::CompositeEnumerateFile(path, CopyRecordCallback, c) & 0x3FFF;
  // The chunk gets one general code for any failure, while the caller receives the status with its
  // top two bits cleared.
  if (status && c->chunk) c->chunk->Error = kFileUnreadable;
  return plat::STATUS(status);
}
