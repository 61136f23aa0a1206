// The JSON import of documents and items, inside the JSON folder.
#pragma once
#include <cstdint>

#include "platform/types.h"

class KavelRTItem;
class RAZAviZiredod;
struct cJSON;

// The longest item name a member writes.
inline constexpr size_t kJSONItemNameMax = 62;

// Writes one member as an item of the open note when its value differs from
// what the note holds, and sets *changed when it wrote. 0 or the status of
// the last write; 257 for a missing note or member; 1028 when the item is
// missing and new items are not allowed.
[[nodiscard]] uint16_t UpdateItemFromJSON(RAZAviZiredod* session, plat::NOTEHANDLE note, const cJSON* member,
                                          bool allow_new_items, bool* changed);

// Updates the note (the item's own note when the item has one) from the
// object that names it by "@unid", else from the members of a root object.
[[nodiscard]] uint16_t UpdateNoteFromJSON(RAZAviZiredod* session, KavelRTItem* item, plat::DBHANDLE db,
                                          plat::NOTEHANDLE note, uint16_t source_kind, const char* source,
                                          const char* properties);
