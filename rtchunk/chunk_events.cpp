// Host events of a chunk: binding and raising the ActOnText, QueryLinkData
// and QueryExportNames handlers, the six event-result slots, and the
// package exports of a chunk's images and attachments.
#include <cstring>

#include "KavelRTChunk.h"
#include "RAZAviZiredod.h"
#include "richtext/engine/engine.h"
#include "richtext/model/model.h"
#include "rtchunk/chunk_requests.h"
#include "rtchunk/link_ids.h"
#include "rtitem/rtitem.h"
#include "session/session.h"

namespace {

constexpr uint16_t kSlotCount = 6;

}  // namespace

void KavelRTChunk::SetActOnText(ActOnTextHandler handler) {
  Guarded(this, [&] {
    if (Context) Context->ActOnText = handler;
  });
}

uint16_t KavelRTChunk::RaiseActOnText(char* text, uint16_t length) {
  return Guarded(this, [&]() -> uint16_t {
    if (!Context || !Context->ActOnText) return 0;
    Context->ActOnText(this, text, length);
    return 0;
  });
}

void KavelRTChunk::RaiseQueryLinkData(const char*, int, uint16_t link_kind, char* replica_text,
                                      char* view_unid_text, char* note_unid_text, char* text1,
                                      char* text2, char* text3) {
  Guarded(this, [&] {
    if (!Context || !Context->QueryLinkData) return;
    const plat::TIMEDATE replica_id = ReplicaIdFromLinkText(replica_text);
    const plat::UNIVERSALNOTEID view_unid = UnidFromLinkText(view_unid_text);
    const plat::UNIVERSALNOTEID note_unid = UnidFromLinkText(note_unid_text);
    Context->QueryLinkData(this, link_kind, replica_text, ShortTextLength(replica_text), replica_id,
                           view_unid, note_unid, text1, ShortTextLength(text1), text2, ShortTextLength(text2),
                           text3, ShortTextLength(text3));
  });
}

void KavelRTChunk::RaiseQueryExportNames(char* text1, char* text2, char* text3) {
  Guarded(this, [&] {
    if (Context && Context->QueryExportNames) Context->QueryExportNames(this, text1, text2, text3);
  });
}

int KavelRTChunk::RaiseReplaceHTMLScripting(const char*, const char*, const char*, const char*,
                                            const char*) {
  return Guarded(this, [&]() -> int {
    return 0;
  }, 0);
}

void KavelRTChunk::SetEventRetString(uint16_t slot, const char* text, uint16_t length) {
  Guarded(this, [&] {
    if (slot < 1 || slot > kSlotCount) return;
    // Copied before the slot's old text goes: the new text may be part of it.
    // The host's text goes as far as its length, or to its terminator when
    // that comes first: a length past the text reads nothing beyond it.
    char* copy = CopyItemText(text ? text : "", GivenTextLength(text, length));
    CleanupEventRetString(slot);
    EventRetString[slot - 1] = copy;
  });
}

void KavelRTChunk::CleanupEventRetString(uint16_t slot) {
  Guarded(this, [&] {
    if (slot < 1 || slot > kSlotCount) return;
    FreeItemText(EventRetString[slot - 1]);
  });
}

namespace {

uint16_t SendPackageRequest(KavelRTChunk* chunk, uint16_t code, zipstorage* package,
                            const char* name) {
  if (!package || !name) return 0;
  chunk->Status = 0;
  chunk->AlterRichText(code, code, 0, 0, 0, const_cast<char*>(name),
                       reinterpret_cast<char*>(package), nullptr, nullptr);
  return chunk->Status;
}

}  // namespace

uint16_t KavelRTChunk::AddAttachmentsToZip(zipstorage* package, const char* name) {
  return Guarded(this, [&]() -> uint16_t {
    return SendPackageRequest(this, kActionAddAttachmentsToZip, package, name);
  });
}

uint16_t KavelRTChunk::AddImageToZip(zipstorage* package, const char* name) {
  return Guarded(this, [&]() -> uint16_t {
    return SendPackageRequest(this, kActionAddImageToZip, package, name);
  });
}
