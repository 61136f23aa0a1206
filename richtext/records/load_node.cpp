// One loaded record: its node, its data buffer and its side block.
#include <cstdio>
#include <cassert>
#include <cstring>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "platform/charset.h"
#include "richtext/records/loader.h"
#include "richtext/records/record_copy.h"
#include "richtext/records/record_header.h"
#include "richtext/records/recordlist.h"
#include "richtext/records/trace.h"
#include "format/record_layout.h"
#include "format/record_signatures.h"
#include "session/session.h"
#include "richtext/records/conversion_table.h"

namespace {


// Bytes of the node's data buffer for a host record of `length` bytes.
uint32_t DataBufferSize(uint16_t signature, uint32_t length) {
  // Length 7 takes 8 bytes and length 8 takes 9, so at least one spare byte follows the record.
  if (length & 1) return length + 1;
  if ((signature == kSigPabDefinition || signature == kSigPabReference) &&
      length < kPabRecordSize)
    return kPabRecordSize;
  return length + 1;
}

// ---- text records with numeric character references

struct TextRun {
  const char* text;
  uint32_t length;
};

TextRun TextOf(const cdrecord_info* node) {
  // A record with nothing after its fixed part has no text; the test also keeps the unsigned
  // subtraction below from wrapping.
  if (node->record_length <= kTextChars) return {nullptr, 0};
  return {reinterpret_cast<const char*>(node->data) + kTextChars,
          node->record_length - kTextChars};
}

// 1 per single-byte character, 9 per multi-byte one.
uint32_t MeasureWithReferences(const TextRun& run, const plat::NlsInfo* lmbcs) {
  uint32_t count = 0;
  for (uint32_t i = 0; i < run.length;) {
    const uint16_t bytes = plat::NlsCharBytes(lmbcs, run.text + i, run.length - i);
    // Nine is an upper bound: the longest reference, "&#65535;", has eight characters. One
    // single-byte and one two-byte character measure 10 against 3 stored bytes.
    count += bytes > 1 ? 9 : 1;
    // A reported length of 0 still moves on by one byte, or the loop would not end.
    i += bytes ? bytes : 1;
  }
  return count;
}

// Copies the text into `out` (room for `count` + 2 bytes), writing each
// multi-byte character that is one UTF-16 unit as "&#n;". Returns the length.
uint32_t WriteWithReferences(RAZAviZiredod* session, const TextRun& run, uint32_t count,
                             char* out, const plat::NlsInfo* lmbcs, plat::NlsInfo* utf16) {
  uint32_t written = 0;
  for (uint32_t i = 0; i < run.length && written < count;) {
    uint16_t bytes = plat::NlsCharBytes(lmbcs, run.text + i, run.length - i);
    if (bytes == 0) bytes = 1;
    if (bytes == 1) {
      out[written++] = run.text[i];
    } else {
      char units[10];
      uint32_t unit_length = sizeof units;
      // a character that does not translate is copied as it stands below
      const plat::STATUS translated = plat::NlsTranslate(run.text + i, bytes, units, &unit_length,
                                                         plat::XLATE_SOURCE_IS_LMBCS | plat::XLATE_NO_NULL_TERMINATE,
                                                         utf16);
      // Two bytes are one UTF-16 unit. A character that needs a surrogate pair gives four and is
      // copied unchanged.
      if (translated == 0 && unit_length == 2) {
        TARNO_RECORDS_TRACE(session, 2, "SBR_1 - Step 11c");
        // The low byte comes first: AC 20 becomes 0x20AC, which is written as "&#8364;".
        const unsigned code = uint8_t(units[0]) | (uint8_t(units[1]) << 8);
        written += uint32_t(std::snprintf(out + written, count + 2 - written, "&#%u;", code));
      } else {
        const uint32_t room = count - written;
        const uint32_t take = bytes < room ? bytes : room;
        std::memcpy(out + written, run.text + i, take);
        written += take;
      }
    }
    i += bytes;
  }
  // snprintf returns the length it wanted, not what fitted, so the count is capped before the
  // terminator is placed.
  if (written > count) written = count;
  out[written] = '\0';
  return written;
}

[[nodiscard]] plat::STATUS AddReferenceText(rtload_info* ctx, cdrecord_info* node) {
  TARNO_RECORDS_TRACE_AT(ctx->trace_level, 2, "SBR_1 - Step 11a");
  const TextRun run = TextOf(node);
  const plat::NlsInfo* lmbcs = plat::NlsProcessInfo();
  const uint32_t count = MeasureWithReferences(run, lmbcs);
  // Purely single-byte text measures exactly its stored length and needs no second copy.
  if (count <= run.length) return 0;
  TARNO_RECORDS_TRACE_AT(ctx->trace_level, 2, "SBR_1 - Step 11b");
  auto* side = static_cast<text_side_block*>(NewSideBlock(sizeof(text_side_block)));
  if (!side) return 0;
  char* buffer = static_cast<char*>(TARNO_ALLOC(ctx->session, count + 2, 0));
  if (!buffer) {
    FreeSideBlock(side);
    LogText(kStatusOutOfMemory, "Out of memory at CDR4270");
    return kStatusOutOfMemory;
  }
  plat::NlsInfo* utf16 = nullptr;
  (void)plat::NlsLoad(plat::CS_UNICODE, &utf16);  // without the table each character is copied as it stands
  const uint32_t length = WriteWithReferences(ctx->session, run, count, buffer, lmbcs, utf16);
  if (utf16) plat::NlsUnload(utf16);
  if (length > UINT16_MAX) {  // more than a side text's length can say: the record keeps its own text
    TARNO_FREE(ctx->session, buffer);
    FreeSideBlock(side);
    return 0;
  }
  side->text = buffer;
  side->length = uint16_t(length);
  SetSideBlock(node, side);
  // From here the buffer belongs to the node. The exits above free buffer and side block
  // themselves, because no node refers to them yet.
  node->flags |= kNodeOwnsText;
  return 0;
}

// ---- tables

void AddCellSideBlock(rtload_info* ctx, cdrecord_info* node) {
  // A cell outside any open table has no table to refer to, so it gets no side block and its type
  // becomes the plain cell signature.
  if (ctx->table_depth == 0) {
    node->record_type = kSigTableCell;
    return;
  }
  const uint16_t level = uint16_t(ctx->table_depth - 1);
  auto* side = static_cast<cell_side_block*>(NewSideBlock(sizeof(cell_side_block)));
  if (side) {
    side->pretable = ctx->pretable_stack[level];
    side->table_begin = ctx->table_stack[level];
    SetSideBlock(node, side);
  }
  cdrecord_info* table = ctx->table_stack[level];
  // The counts live in the side block of the table's begin record, so each cell loaded updates its
  // innermost open table.
  auto* counts = table ? static_cast<table_side_block*>(SideBlockOf(table)) : nullptr;
  if (!counts || node->record_length <= table_cell::kColumn) return;
  const uint8_t row = node->data[table_cell::kRow];
  const uint8_t column = node->data[table_cell::kColumn];
  // Rows follow the latest cell while columns keep the maximum: cells (0,0), (0,2), (1,0) give 2
  // rows and 3 columns.
  counts->rows = uint16_t(row + 1);
  if (column + 1 > counts->columns) counts->columns = uint16_t(column + 1);
}

void OpenTable(rtload_info* ctx, cdrecord_info* node) {
  // The depth stops at kMaxOpenTables to keep the stack index in range; a table nested deeper
  // takes over the last slot.
  if (ctx->table_depth < kMaxOpenTables) ++ctx->table_depth;
  const uint16_t level = uint16_t(ctx->table_depth - 1);
  ctx->table_stack[level] = node;
  ctx->pretable_stack[level] = ctx->pending_pretable;
  // A pretable record serves only the next table that opens, so it is cleared once taken.
  ctx->pending_pretable = nullptr;
  SetSideBlock(node, NewSideBlock(sizeof(table_side_block)));
}

void CloseTable(rtload_info* ctx) {
  // An end record without an open table is ignored; the unsigned depth must not drop below zero.
  if (ctx->table_depth == 0) return;
  const uint16_t level = uint16_t(ctx->table_depth - 1);
  ctx->table_stack[level] = nullptr;
  ctx->pretable_stack[level] = nullptr;
  ctx->pending_pretable = nullptr;
  --ctx->table_depth;
}

[[nodiscard]] plat::STATUS AddOffsetSideBlock(rtload_info* ctx, cdrecord_info* node, uint32_t offset) {
  auto* side = static_cast<offset_side_block*>(NewSideBlock(sizeof(offset_side_block)));
  if (!side) {
    if (node->record_type == kSigGraphic) LogText(kStatusOutOfMemory, "Out of memory at %d in CDR", __LINE__);
    else LogText(kStatusOutOfMemory, "Out of memory at CDR4380");
    return kStatusOutOfMemory;
  }
  side->offset = offset;
  side->segment_index = ctx->list->current_segment ? ctx->list->current_segment->index : 0;
  SetSideBlock(node, side);
  return 0;
}

// Runs after the node is in the list, and the order of the records matters: a pretable waits for
// the next table begin, cells use the table opened before them, and an end closes the innermost
// one. Only the text, graphic and bitmap cases can return an error.
[[nodiscard]] plat::STATUS AddSideBlock(rtload_info* ctx, cdrecord_info* node, const uint8_t* record,
                          uint32_t stored_length) {
  const uint16_t signature = node->record_type;
  // Offsets count from the start of the stored value, so record must point into that value and not
  // at converted data.
  const uint32_t start = uint32_t(record - ctx->value_start);
  if (signature == kSigText && ctx->numeric_char_refs) return AddReferenceText(ctx, node);
  // A graphic keeps the offset just behind its own record, padding included: start 10 and length
  // 27 give 38. A bitmap header keeps its own start.
  if (signature == kSigGraphic)
    return AddOffsetSideBlock(ctx, node, start + stored_length + (stored_length & 1));
  if (signature == kSigBitmapHeader) return AddOffsetSideBlock(ctx, node, start);
  if (IsTableCellSignature(signature)) AddCellSideBlock(ctx, node);
  else if (signature == kSigPreTable) ctx->pending_pretable = node;
  else if (IsTableBeginSignature(signature)) OpenTable(ctx, node);
  else if (IsTableEndSignature(signature)) CloseTable(ctx);
  return 0;
}

// Whether AddSideBlock may give the loaded record a side block: its node is
// made with the slot for one.
bool MayKeepSideBlock(const rtload_info* ctx, uint16_t signature) {
  // Must cover every signature for which AddSideBlock sets a side block. Pretable and table end
  // records are absent because they only change the load state.
  return (signature == kSigText && ctx->numeric_char_refs) || signature == kSigGraphic ||
         signature == kSigBitmapHeader || IsTableCellSignature(signature) || IsTableBeginSignature(signature);
}

void AppendNode(rtload_info* ctx, cdrecord_info* node) {
  rtbody_info* list = ctx->list;
  if (!ctx->record_) {
    list->first_record = node;
    node->record_number = 1;
  } else {
    cdrecord_info* tail = ctx->record_;
    // The list may continue behind the insertion point; the new node then goes between the two
    // instead of cutting off the rest.
    if (tail->next) {
      LinkRecordNodeAfter(tail, node);
    } else {  // the common case: the node goes last
      tail->next = node;
      node->prev = tail;
    }
    node->record_number = tail->record_number + 1;
  }
  ctx->record_ = node;
}

void LogTooLong(rtload_info* ctx, uint32_t length) {
  // The rejected record has no node yet, so its number is the last node's plus one.
  LogText(kStatusTruncated, "%s: Rich text record #%ld of length %ld in NoteID=%ld is too long to convert",
          ctx->session ? ctx->session->ProductName : "Tarno",
          long(ctx->record_ ? ctx->record_->record_number + 1 : 1), long(length),
          long(ctx->item ? ctx->item->NoteID : 0));
}

}  // namespace

// Turns one stored record into a list node: count it, check its length, convert it to host layout
// if needed, create the node, append it, then add its side data. A non-zero status tells the
// loader to stop reading this value.
[[nodiscard]] plat::STATUS BuildRecordNode(const uint8_t* record, uint16_t signature, uint32_t length,
                             rtload_info* ctx) {
  if (!ctx || !ctx->item) return kStatusBadInput;
  // Counted before the length check, so a record that is refused still takes a number in its
  // segment's range.
  ++ctx->record_count;
  if (rtsegment_info* segment = ctx->list->current_segment) {
    // Zero means that the segment has no first record yet; the last number moves with each record.
    if (!segment->first_record_number) segment->first_record_number = ctx->record_count;
    segment->last_record_number = ctx->record_count;
  }
  if (length > kLongestConvertible) {
    LogTooLong(ctx, length);
    return kStatusTruncated;
  }
  uint32_t host_length = length;
  const uint8_t* host = record;  // where both layouts are the same bytes
  // Conversion may change the length, so host_length sizes the node while length keeps the stored
  // size for the offsets.
  if (!ConversionCopies(signature)) {
    host = reinterpret_cast<const uint8_t*>(ItemCalls().ConvertFromCanonicalData(
        ctx->item, const_cast<char*>(reinterpret_cast<const char*>(record)), signature, &host_length));
    if (!host) {
      LogOutOfMemory(__LINE__, __FILE__);
      return kStatusOutOfMemory;
    }
  }
  const uint32_t buffer_size = DataBufferSize(signature, host_length);
  // A long record's bytes go apart from its node, so that an edit's copy of
  // the list passes them on instead of copying them.
  cdrecord_info* node =
      NewLoadedRecordNode(ctx->list, host, signature, host_length, buffer_size, MayKeepSideBlock(ctx, signature));
  if (!node) {
    LogText(kStatusOutOfMemory, "Out of memory allocating %ld bytes of record %ld of record type %d at %d in %s",
            long(buffer_size), long(ctx->record_count), signature, __LINE__, __FILE__);
    return kStatusOutOfMemory;
  }
  assert(host_length <= buffer_size && node->record_length <= buffer_size && "the node holds its whole record");
  // Appended before the side data is added: if that step fails, the node is already in the list
  // and is not lost.
  AppendNode(ctx, node);
  TARNO_RECORDS_TRACE_AT(ctx->trace_level, 3, "SBR_1 - Step 8 #%ld Ctx_->record_->record_length=%ld record_length=%ld",
        long(node->record_number), long(node->record_length), long(host_length));
  // Passes the stored record and length, not the host copy, because the side offsets refer to the
  // stored value.
  return AddSideBlock(ctx, node, record, length);
}
