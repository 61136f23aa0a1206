// Loading a rich text item: every stored item of the name, in the platform's
// order, becomes one storage segment, and each of its records a node.
#include "richtext/records/loader.h"

#include <cstring>
#include <memory>
#include <string_view>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "platform/charset.h"
#include "platform/item.h"
#include "platform/memory.h"
#include "platform/status.h"
#include "richtext/records/record_header.h"
#include "format/record_layout.h"
#include "format/record_signatures.h"
#include "richtext/records/recordlist.h"
#include "richtext/records/trace.h"
#include "richtext/model/model.h"
#include "session/session.h"

namespace {

constexpr uint32_t kMaxTextValue = 65341;

uint16_t NameLength(const char* name) { return uint16_t(std::strlen(name)); }

const char* ProductName(const rtload_info& ctx) {
  return ctx.session ? ctx.session->ProductName : "Tarno";
}
long LastRecordNumber(const rtload_info& ctx) {
  return ctx.record_ ? long(ctx.record_->record_number) : 0;
}
long NoteIdOf(const rtload_info& ctx) { return ctx.item ? long(ctx.item->NoteID) : 0; }

// Chains a new segment holding `buffer` behind the list's current one.
rtsegment_info* AddSegment(rtload_info& ctx, uint8_t* buffer, uint32_t used) {
  rtsegment_info* segment = NewListSegment(ctx.list);
  if (!segment) {
    LogOutOfMemory(__LINE__, __FILE__);
    return nullptr;
  }
  rtbody_info* list = ctx.list;
  segment->buffer = buffer;
  segment->start = buffer;
  segment->used = used;
  if (list->current_segment) {
    segment->index = uint16_t(list->current_segment->index + 1);
    list->current_segment->next = segment;
  } else {
    segment->first_record_number = 1;
    list->first_segment = segment;
  }
  list->current_segment = segment;
  return segment;
}

// The list no longer holds every stored byte.
void MarkIncomplete(rtload_info& ctx) { ctx.list->load_incomplete = 1; }

// A value that is not composite data becomes one text record. A text
// longer than the record holds keeps its first kMaxTextValue bytes, and the
// list says it is not whole: no edit writes the cut text back over the item.
[[nodiscard]] plat::STATUS LoadAsText(rtload_info& ctx) {
  rtbody_info* list = ctx.list;
  // More than a record holds tells a text that was cut: the reader cuts
  // between whole characters, so the room passes the record's by more than
  // the longest character.
  constexpr uint32_t kReadRoom = kMaxTextValue + 8;
  const auto buffer = std::make_unique_for_overwrite<char[]>(kReadRoom);
  char* text = buffer.get();
  TARNO_RECORDS_TRACE_AT(ctx.trace_level, 2, "SBR - Step 3");
  uint32_t length = plat::ItemConvertToText(list->note_handle, list->item_name, text, kReadRoom, ";");
  TARNO_RECORDS_TRACE_AT(ctx.trace_level, 2, "SBR - Step 4");
  const bool cut = length > kMaxTextValue;
  if (cut) {
    // Cut between two characters: the record's text stays readable.
    length = uint32_t(plat::WholeCharacterLength(plat::CS_LMBCS, std::string_view(text, length), kMaxTextValue));
    LogText(kStatusTruncated, "%s: The text of item %s in NoteID=%ld is longer than %ld bytes; only those were read",
            ProductName(ctx), list->item_name, NoteIdOf(ctx), long(kMaxTextValue));
  }
  if (!AddSegment(ctx, nullptr, length + kTextChars)) {
    TARNO_RECORDS_TRACE_AT(ctx.trace_level, 2, "SBR - Out 2");
    return kStatusOutOfMemory;
  }
  const uint32_t record_length = length + kTextChars;
  cdrecord_info* node = NewRecordNode(record_length + 1);
  if (!node) {
    LogOutOfMemory(__LINE__, __FILE__);
    return kStatusOutOfMemory;
  }
  node->data = reinterpret_cast<uint8_t*>(node + 1);
  std::memcpy(node->data, ctx.item->Backend->TextTemplate, kTextChars);
  WriteWord(node->data, kSigText);
  WriteWord(node->data + kRecordLengthField, uint16_t(record_length));
  std::memcpy(node->data + kTextChars, text, length);
  node->record_type = kSigText;
  node->record_length = record_length;
  node->record_number = 1;
  node->flags = kNodeOwnsData;
  list->first_record = node;
  ctx.record_ = node;
  ++ctx.record_count;
  list->current_segment->last_record_number = 1;
  TARNO_RECORDS_TRACE_AT(ctx.trace_level, 2, "SBR - Out 3");
  if (!cut) return 0;
  MarkIncomplete(ctx);
  return kStatusTruncated;
}

// Copies the stored value of an item into a pool block of its own.
uint8_t* CopyValue(rtload_info& ctx, const plat::ItemRef& ref, const char* lock_failed,
                   const char* alloc_failed) {
  auto* value = static_cast<const uint8_t*>(plat::LockBlock(ref.value));
  if (!value) {
    TARNO_RECORDS_TRACE_AT(ctx.trace_level, 2, "%s", lock_failed);
    return nullptr;
  }
  TARNO_RECORDS_TRACE_AT(ctx.trace_level, 2, "SBR - Step 5a - temp_data_ locked");
  auto* copy = static_cast<uint8_t*>(TARNO_ALLOC(ctx.session, ref.length ? ref.length : 2, 0));
  if (!copy) {
    plat::UnlockBlock(ref.value);
    TARNO_RECORDS_TRACE_AT(ctx.trace_level, 2, "%s", alloc_failed);
    return nullptr;
  }
  TARNO_RECORDS_TRACE_AT(ctx.trace_level, 2, "SBR - Step 5a - data_ allocated");
  std::memcpy(copy, value, ref.length);
  plat::UnlockBlock(ref.value);
  return copy;
}

// The header reader's status at `p` for the loader: a header that is cut
// off or holds a zero length or signature (546 from the reader) is damage,
// 1027, so that it never reads as "not found" further on.
[[nodiscard]] plat::STATUS ReadHeaderAt(const rtload_info& ctx, rtbody_info* list, const uint8_t* p) {
  const plat::STATUS status = ReadRecordHeaderTraced(p, list->remaining_length, &list->record_length,
                                                     &list->record_type, ctx.trace_level);
  return status == kStatusNotFound ? static_cast<plat::STATUS>(kStatusBadStructure) : status;
}

// Reads the records of the value in the list's current segment. Returns the
// status that ended the reading (1027 for a damaged header, 265 for a record
// too long).
[[nodiscard]] plat::STATUS ReadRecords(rtload_info& ctx, bool later_item) {
  // once for every node the reading makes (they say nothing each)
  MarkRecordsChanged();
  rtbody_info* list = ctx.list;
  uint8_t* p = list->data_start + 2;
  ctx.value_start = list->data_start;
  list->data_ = p;
  list->remaining_length = list->value_length >= 2 ? list->value_length - 2 : 0;
  list->record_length = 0;
  plat::STATUS status = 0;
  if (list->remaining_length < 2) {
    list->remaining_length = 0;
  } else {
    status = ReadHeaderAt(ctx, list, p);
  }
  while (status == 0 && list->remaining_length > 0) {
    if (later_item)
      TARNO_RECORDS_TRACE_AT(ctx.trace_level, 2, "SBR - Step pre-35 cycle: Remaining length=%ld record_length=%ld record_type=%ld",
            long(list->remaining_length), long(list->record_length), long(list->record_type));
    if (list->record_length > list->remaining_length) {
      LogText(kStatusBadInput, "%s: Corrupt rich text record #%ld of length %ld in NoteID=%ld",
              ProductName(ctx), LastRecordNumber(ctx), long(list->record_length), NoteIdOf(ctx));
      MarkIncomplete(ctx);
      list->remaining_length = 0;
      break;
    }
    if (list->record_length < 2) {
      LogText(kStatusBadInput, "%s: Invalid rich text record #%ld of length %ld in NoteID=%ld",
              ProductName(ctx), LastRecordNumber(ctx), long(list->record_length), NoteIdOf(ctx));
      MarkIncomplete(ctx);
      list->remaining_length = 0;
      break;
    }
    status = BuildRecordNode(p, list->record_type, list->record_length, &ctx);
    if (status) {
      MarkIncomplete(ctx);
      return status;
    }
    uint32_t taken = list->record_length;
    if ((taken & 1) && list->remaining_length > taken) ++taken;
    p += taken;
    list->data_ = p;
    list->remaining_length -= taken;
    if (list->remaining_length < 2) {
      list->remaining_length = 0;
    } else {
      status = ReadHeaderAt(ctx, list, p);
    }
  }
  if (status) MarkIncomplete(ctx);
  return status;
}

// Makes the item's value the list's current segment.
[[nodiscard]] plat::STATUS TakeValue(rtload_info& ctx, const plat::ItemRef& ref, bool first) {
  rtbody_info* list = ctx.list;
  uint8_t* copy = CopyValue(ctx, ref, first ? "SBR - Out 4" : "SBR - Out 7",
                            first ? "SBR - Out 5" : "SBR - Out 8");
  if (!copy) return kStatusOutOfMemory;
  if (!AddSegment(ctx, copy, ref.length)) {
    TARNO_FREE(ctx.session, copy);
    TARNO_RECORDS_TRACE_AT(ctx.trace_level, 2, first ? "SBR - Out 6" : "SBR - Out 9");
    return kStatusOutOfMemory;
  }
  TARNO_RECORDS_TRACE_AT(ctx.trace_level, 2, "SBR - Step 5a - body_storage_ allocated");
  list->value_block = ref.value;
  list->item_block = ref.item;
  list->value_length = ref.length;
  list->data_start = copy;
  list->data_ = copy;
  return 0;
}

bool IsRawMime(const rtload_info& ctx) {
  return ctx.list->data_type == plat::TYPE_MIME_PART && ctx.item->Backend &&
         ctx.item->Backend->container_type == kContainerMime;
}

[[nodiscard]] plat::STATUS ReadValue(rtload_info& ctx, bool later_item) {
  if (IsRawMime(ctx)) return 0;
  return ReadRecords(ctx, later_item);
}

[[nodiscard]] plat::STATUS LoadFollowingItems(rtload_info& ctx) {
  rtbody_info* list = ctx.list;
  const uint16_t name_length = NameLength(list->item_name);
  for (;;) {
    list->previous_item_block = list->item_block;
    plat::ItemRef ref{};
    plat::STATUS status = plat::ItemFindNext(list->note_handle, list->previous_item_block,
                                             list->item_name, name_length, &ref);
    if (status == plat::ERR_ITEM_NOT_FOUND) return 0;
    if (status) {
      MarkIncomplete(ctx);
      return status;
    }
    if ((status = TakeValue(ctx, ref, false))) {
      MarkIncomplete(ctx);
      return status;
    }
    status = ReadValue(ctx, true);
    list->data_ = list->data_start;
    // A damaged header ends only this item's records; the list is marked
    // incomplete and the items after it are still read.
    if (status && status != kStatusBadStructure) return status;
  }
}

}  // namespace

uint16_t GetItemDataType(plat::NOTEHANDLE note, const char* item_name) {
  if (!note || !item_name) return 0;
  plat::ItemRef ref{};
  if (plat::ItemFind(note, item_name, NameLength(item_name), &ref)) return 0;
  return ref.type;
}

[[nodiscard]] plat::STATUS LoadRichTextItem(KavelRTItem* item, int numeric_char_refs, rtbody_info* list) {
  if (!item || !list || !item->Backend || !list->item_name) return kStatusBadInput;
  rtload_info ctx{};
  ctx.session = item->Session;
  ctx.trace_level = RecordStoreDebugLevel(item->Session);
  ctx.item = item;
  ctx.numeric_char_refs = numeric_char_refs;
  ctx.list = list;
  for (cdrecord_info* n = list->first_record; n; n = n->next) ctx.record_ = n;

  plat::ItemRef ref{};
  plat::STATUS status = plat::ItemFind(list->note_handle, list->item_name,
                                       NameLength(list->item_name), &ref);
  TARNO_RECORDS_TRACE(item->Session, 2, "SBR - Step 2: dwBodyValueLength=%ld", long(status));
  if (status) {
    TARNO_RECORDS_TRACE(item->Session, 2, "SBR - Out");
    return 0;
  }
  list->data_type = ref.type;
  list->item_block = ref.item;
  list->value_block = ref.value;
  list->value_length = ref.length;
  if (IsRawMime(ctx)) {
    TARNO_RECORDS_TRACE(item->Session, 2, "SBR - Step 2a - Mime part in Mime field");
  } else if (ref.type != plat::TYPE_COMPOSITE) {
    return LoadAsText(ctx);
  } else {
    TARNO_RECORDS_TRACE(item->Session, 2, "SBR - Step 5 - rich text");
  }
  if ((status = TakeValue(ctx, ref, true))) {
    MarkIncomplete(ctx);
    return status;
  }
  status = ReadValue(ctx, false);
  list->data_ = list->data_start;
  if (status == 0) status = LoadFollowingItems(ctx);
  TARNO_RECORDS_TRACE(item->Session, 2, "SBR - Step 35 (Out): Remaining length=%ld record_length=%ld record_type=%ld",
        long(list->remaining_length), long(list->record_length), long(list->record_type));
  return status;
}

rtbody_info* LoadRichTextRecords(KavelRTItem* item, rtbody_info* list, int numeric_char_refs,
                                 plat::NOTEHANDLE note, const char* item_name) {
  if (!item) return nullptr;
  RefreshRecordStoreDebugLevel(item->Session);
  TARNO_RECORDS_TRACE(item->Session, 2, "SIAR - IN");
  if (!note) {
    note = item->Handle;
    item_name = item->FieldName;
  }
  if (!note) return nullptr;
  TARNO_RECORDS_TRACE(item->Session, 2, "SIAR - Step 1");
  if (!item_name || !*item_name) return nullptr;
  TARNO_RECORDS_TRACE(item->Session, 2, "SIAR - Step 2");
  if (!list) {
    list = static_cast<rtbody_info*>(TARNO_ALLOC(item->Session, sizeof(rtbody_info), 1));
    if (!list) return nullptr;
  }
  TARNO_RECORDS_TRACE(item->Session, 2, "SIAR - Step 3");
  list->note_handle = note;
  list->item_name = item_name;
  TARNO_RECORDS_TRACE(item->Session, 2, "SIAR - Step 4");
  list->load_status = LoadRichTextItem(item, numeric_char_refs, list);
  TARNO_RECORDS_TRACE(item->Session, 2, "SIAR - OUT");
  return list;
}
