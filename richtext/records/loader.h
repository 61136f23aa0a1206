// Loading the stored items of a rich text item into a record list.
#pragma once
#include <cstdint>

#include "platform/types.h"

class RAZAviZiredod;
class KavelRTItem;
struct cdrecord_info;
struct rtbody_info;

inline constexpr uint16_t kMaxOpenTables = 10;

// The working context of one load.
struct rtload_info {
  RAZAviZiredod* session;
  KavelRTItem* item;
  uint32_t record_count;         // records taken from the stored values
  int32_t numeric_char_refs;     // give text records a side text with &#n; references
  rtbody_info* list;
  cdrecord_info* record_;        // node appended last
  uint16_t table_depth;
  cdrecord_info* table_stack[kMaxOpenTables];
  cdrecord_info* pretable_stack[kMaxOpenTables];
  cdrecord_info* pending_pretable;
  uint8_t* value_start;          // start of the stored value being read
  uint16_t trace_level;          // the session's record store trace level, read when the load starts
};

// Loads the records of the item (its own note and name when `note` is 0)
// into `list`, or into a new zeroed list from the pool. Null without an item,
// a note, or a nonempty name; otherwise the list, however the load ended
// (its load_status and load_incomplete tell).
rtbody_info* LoadRichTextRecords(KavelRTItem* item, rtbody_info* list, int numeric_char_refs,
                                 plat::NOTEHANDLE note, const char* item_name);
// Reads every stored item of the list's name into the list: 0 (also when
// there is no such item), 263, or the status that ended the reading.
[[nodiscard]] plat::STATUS LoadRichTextItem(KavelRTItem* item, int numeric_char_refs, rtbody_info* list);
// Converts one canonical record at the list's read position and appends it:
// 0, 257 without a context, 263, or 265 for a record too long to convert.
[[nodiscard]] plat::STATUS BuildRecordNode(const uint8_t* record, uint16_t signature, uint32_t length,
                             rtload_info* context);
// Data-type word of the first item of the name, 0 when there is none.
uint16_t GetItemDataType(plat::NOTEHANDLE note, const char* item_name);
