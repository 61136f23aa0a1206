// The batched read of a view in view order for the collection export: at
// most one batch of entries is held at a time, and each entry is handed out
// as the collection's node for its document.
#include <cstring>

#include "KavelCollection.h"
#include "collection/view_reading.h"
#include "platform/design.h"
#include "platform/memory.h"
#include "platform/view.h"
#include "richtext/construct/construct.h"
#include "session/session.h"

namespace {

bool NotePartSet(const plat::UNIVERSALNOTEID& unid) {
  return unid.Note.Innards[0] != 0 || unid.Note.Innards[1] != 0;
}

// An entry as the export read asks for it: its UNID and its response level.
constexpr uint32_t kEntryMask = plat::READ_MASK_NOTEUNID | plat::READ_MASK_INDENTLEVELS;
constexpr uint32_t kEntrySize = sizeof(plat::UNIVERSALNOTEID) + 2;

// Whether the entry still belongs to the category being read. The category
// ends at the first category entry or main document after its last main
// document; the responses below that document are its own.
bool InCategory(view_iterator* iterator, const plat::UNIVERSALNOTEID& unid, uint16_t level) {
  if (!iterator->in_category) return true;
  if (iterator->category_done) return false;
  const bool main_entry = level == 0;
  if (main_entry && iterator->category_left == 0) {
    iterator->category_done = true;
    return false;
  }
  if (main_entry && NotePartSet(unid)) iterator->category_left -= 1;
  return true;
}

// Reads up to `count` entries into the batch, keeping those of documents in
// front. The number returned, or -1 after a failed read (its status in
// *failure).
int64_t ReadBatch(view_iterator* iterator, bool first, uint32_t count, uint32_t* kept,
                  plat::STATUS* failure) {
  memset(iterator->batch, 0, sizeof iterator->batch);
  plat::DHANDLE buffer = 0;
  uint32_t length = 0, skipped = 0, returned = 0;
  uint16_t signal = 0;
  plat::STATUS status = plat::ViewReadEntries(
      iterator->collection, &iterator->position, first ? plat::NAVIGATE_CURRENT : plat::NAVIGATE_NEXT,
      first ? 0 : 1, plat::NAVIGATE_NEXT, count, kEntryMask, &buffer, &length, &skipped,
      &returned, &signal);
  iterator->signal_flags = signal;
  if (status != 0) {
    if (buffer) plat::MemFree(buffer);
    *failure = status;
    return -1;
  }
  if (returned > kViewBatchSize) returned = kViewBatchSize;
  uint32_t available = length / kEntrySize;
  if (returned > available) returned = available;
  *kept = 0;
  if (buffer) {
    const auto* entries = static_cast<const uint8_t*>(plat::MemLock(buffer));
    for (uint32_t i = 0; entries && i < returned; ++i) {
      plat::UNIVERSALNOTEID unid{};
      uint16_t level = 0;
      memcpy(&unid, entries + i * kEntrySize, sizeof unid);
      memcpy(&level, entries + i * kEntrySize + sizeof unid, sizeof level);
      if (!InCategory(iterator, unid, level)) break;
      if (NotePartSet(unid)) iterator->batch[(*kept)++] = unid;
    }
    plat::MemUnlock(buffer);
    plat::MemFree(buffer);
  }
  return returned;
}

}  // namespace

[[nodiscard]] plat::STATUS OpenViewForExport(RAZAviZiredod* /*session*/, view_iterator* iterator, plat::DBHANDLE db,
                               const char* view_name, const char* key, uint32_t limit) {
  if (!iterator || !db || !view_name || !*view_name) return kStatusBadInput;
  plat::NOTEID view_id = 0;
  plat::STATUS status = plat::DesignLookup(db, kNoteClassView, kViewDesignPattern, view_name,
                                           ShortTextLength(view_name), &view_id);
  if (status) return status;
  iterator->view_note_id = view_id;
  iterator->limit = limit;
  status = plat::ViewOpen(db, view_id, 0, &iterator->collection);
  if (status) {
    iterator->collection = 0;
    return status;
  }
  plat::ViewPositionFirst(&iterator->position);
  if (key && *key) {
    uint32_t matches = 0;
    status = plat::ViewFindByKey(iterator->collection, key, ShortTextLength(key),
                                 plat::FIND_EXACT, &iterator->position, &matches);
    if (status || matches == 0) {
      plat::ViewClose(iterator->collection);
      iterator->collection = 0;
      return status ? status : static_cast<plat::STATUS>(kStatusBadArgument);
    }
    iterator->limit = matches;
    iterator->in_category = true;
    iterator->category_left = matches;
  }
  if (iterator->limit > limit) iterator->limit = limit;
  uint32_t kept = 0;
  const uint32_t first_count = iterator->limit < kViewBatchSize ? iterator->limit : kViewBatchSize;
  int64_t returned = ReadBatch(iterator, true, first_count, &kept, &status);
  if (returned < 0) return status;
  iterator->batch_count = static_cast<uint32_t>(returned);
  iterator->batch_index = 0;
  iterator->signal_flags |= plat::SIGNAL_MORE_TO_DO;
  return 0;
}

kavel_collection* ReadNextViewEntry(RAZAviZiredod* /*session*/, view_iterator* iterator,
                                    KavelCollection* collection) {
  if (!iterator || !collection || iterator->batch_count == 0 || iterator->delivered >= collection->Count)
    return nullptr;
  for (;;) {
    if (iterator->delivered >= iterator->limit) return nullptr;
    if (iterator->batch_index >= iterator->batch_count) {
      iterator->batch_index = iterator->batch_count = 0;
      uint32_t kept = 0;
      plat::STATUS failure = 0;
      int64_t returned = ReadBatch(iterator, false, kViewBatchSize, &kept, &failure);
      if (returned <= 0 || (iterator->category_done && kept == 0)) return nullptr;
      iterator->batch_count = kept > 0 && kept < returned ? kept : static_cast<uint32_t>(returned);
    }
    const plat::UNIVERSALNOTEID unid = iterator->batch[iterator->batch_index++];
    if (unid.Note.Innards[0] == 0) continue;
    if (kavel_collection* node = collection->ExistsInCollectionOrView(&unid)) {
      iterator->delivered += 1;
      return node;
    }
  }
}

[[nodiscard]] plat::STATUS CloseViewCollection(view_iterator* iterator) {
  if (!iterator) return 0;
  if (iterator->collection) plat::ViewClose(iterator->collection);
  iterator->collection = 0;
  iterator->limit = iterator->batch_count = iterator->batch_index = iterator->delivered = 0;
  iterator->signal_flags = 0;
  iterator->in_category = iterator->category_done = false;
  iterator->category_left = 0;
  return 0;
}
