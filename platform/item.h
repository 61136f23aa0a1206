// Items of an open note. A stored value begins with its 16-bit type word;
// ItemAppend takes the type and the bytes that follow it.
#pragma once
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace plat {

struct ItemRef {
  BLOCKID item;        // names the item within its note
  uint16_t type;       // data type word
  BLOCKID value;       // lock with LockBlock: type word followed by the value
  uint32_t length;     // value length, type word included
  uint16_t flags;
};

// First item of a name (case-insensitive), and the next one of the same name
// after `previous`. ERR_ITEM_NOT_FOUND when there is none (or when `previous`
// names an item that no longer exists); ERR_INVALID_HANDLE for a note handle
// that is 0 or closed, or a block of another note.
[[nodiscard]] STATUS ItemFind(NOTEHANDLE note, const char* name, uint16_t name_len, ItemRef* out);
[[nodiscard]] STATUS ItemFindNext(NOTEHANDLE note, BLOCKID previous, const char* name, uint16_t name_len,
                    ItemRef* out);
bool ItemIsPresent(NOTEHANDLE note, const char* name, uint16_t name_len);
// Name, flags, type and value of an item block.
[[nodiscard]] STATUS ItemQuery(NOTEHANDLE note, BLOCKID item, char* name, size_t name_size, ItemRef* out);

// Calls back for every item in order; a nonzero return stops and is returned.
using ItemScanCallback = STATUS (*)(void* ctx, const char* name, uint16_t name_len,
                                    const ItemRef& item);
[[nodiscard]] STATUS ItemScan(NOTEHANDLE note, ItemScanCallback cb, void* ctx);

// How many items a note holds and how many serials it has handed out:
// appends alone raise both by the same amount, any other change to the set
// of items (a removal, a replacement) does not. `known` is false for a bad
// handle, and for a note whose serials have all been handed out (removed
// items' serials are then reused).
struct ItemCensus {
  uint32_t count = 0;
  uint32_t serials = 0;
  bool known = false;
};
ItemCensus ItemCount(NOTEHANDLE note);

// Appends an item (several items may share a name); value excludes the type word.
[[nodiscard]] STATUS ItemAppend(NOTEHANDLE note, uint16_t flags, const char* name, uint16_t name_len,
                  uint16_t type, const void* value, uint32_t value_len, BLOCKID* item_out = nullptr);
// The same with the stored value (type word first) handed over instead of
// copied; a value shorter than the type word is ERR_BAD_ARGUMENT. On a
// failure the value is left with the caller.
[[nodiscard]] STATUS ItemAppendValue(NOTEHANDLE note, uint16_t flags, const char* name, uint16_t name_len,
                       std::vector<uint8_t>&& value, BLOCKID* item_out = nullptr);
// Replaces every item of the name by one item of that value.
[[nodiscard]] STATUS ItemReplace(NOTEHANDLE note, uint16_t flags, const char* name, uint16_t name_len,
                   uint16_t type, const void* value, uint32_t value_len);
[[nodiscard]] STATUS ItemDelete(NOTEHANDLE note, const char* name, uint16_t name_len);  // every item of the name
[[nodiscard]] STATUS ItemDeleteByBlock(NOTEHANDLE note, BLOCKID item);
[[nodiscard]] STATUS ItemSetFlags(NOTEHANDLE note, BLOCKID item, uint16_t flags);

// Convenience setters (replace every item of the name; summary flag set).
[[nodiscard]] STATUS ItemSetText(NOTEHANDLE note, const char* name, const char* text, uint16_t text_len);
[[nodiscard]] STATUS ItemSetNumber(NOTEHANDLE note, const char* name, double number);
[[nodiscard]] STATUS ItemSetTime(NOTEHANDLE note, const char* name, const TIMEDATE* td);
[[nodiscard]] STATUS ItemCreateTextList(NOTEHANDLE note, const char* name, const char* first, uint16_t first_len);
[[nodiscard]] STATUS ItemAppendTextListEntry(NOTEHANDLE note, const char* name, const char* entry,
                               uint16_t entry_len);
// The same for several entries at once, as if added one after another; on a
// failure the item is left as it was.
[[nodiscard]] STATUS ItemAppendTextListEntries(NOTEHANDLE note, const char* name,
                                 const std::vector<std::string_view>& entries);

// A message header as it came, kept as TYPE_RFC822_TEXT (the MIME export
// writes the 14-byte descriptor form of format/field_layout.h, which reads
// as its native value): after the type
// word a 16-bit version (1), the 16-bit lengths of the header's name, of the
// delimiter after it and of its body, then the three texts. It reads as text
// as its body with folded lines unfolded. Appends such an item (named like
// the header unless `name` is given), delimiter ": ".
[[nodiscard]] STATUS ItemAppendRfc822Text(NOTEHANDLE note, const char* name, const char* header,
                            uint16_t header_len, const char* body, uint16_t body_len);

// Readers of the first item of a name.
// Text of a text, text-list, number or time item; list entries joined by
// `separator` (may be empty; ItemGetText joins with ";"); cut to size-1 bytes
// and terminated. Returns the length written; 0 when the item is missing or
// its value is malformed.
uint16_t ItemGetText(NOTEHANDLE note, const char* name, char* buf, uint16_t size);
uint32_t ItemConvertToText(NOTEHANDLE note, const char* name, char* buf, uint32_t size,
                           const char* separator);
bool ItemGetNumber(NOTEHANDLE note, const char* name, double* number);
bool ItemGetTime(NOTEHANDLE note, const char* name, TIMEDATE* td);
uint16_t ItemTextListCount(NOTEHANDLE note, const char* name);  // 1 for a text item, 0 if missing
uint16_t ItemGetTextListEntry(NOTEHANDLE note, const char* name, uint16_t index, char* buf,
                              uint16_t size);

// Turns any stored value (type word first) into text; list entries joined by
// `separator`, ranges as "lower - upper". Numbers are written with up to 15
// significant digits ("%.15g"), times as "YYYY-MM-DD hh:mm:ss +hh:mm" in the
// zone they carry (a date alone or a time alone when only that part is set).
// Other types, and cut-short values, give no text. Used by ItemConvertToText
// and by the formula engine.
uint32_t ValueToText(const void* value, uint32_t length, char* buf, uint32_t size,
                     const char* separator);

}  // namespace plat
