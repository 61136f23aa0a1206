// The item lists of the iteration export: what each entry reads (an item,
// a formula, a chunk property, a special value, a literal) and how it is
// written, the four lists of one run, and the operations that fill, mark
// and free them.
#pragma once
#include <cstdint>
#include <string>

#include "platform/formula.h"
#include "platform/item.h"
#include "platform/types.h"

class RAZAviZiredod;

inline constexpr uint16_t kItemListMax = 1000;
inline constexpr uint32_t kItemValueMax = 65341;
inline constexpr double kNoMinimum = -9999999.1;
inline constexpr double kNoMaximum = 9999999.1;

// Bits of iter_item::flags.
enum : uint32_t {
  kItemKindKnown = 0x1,
  kItemRichText = 0x2,
  kItemPassedOver = 0x4,  // the run leaves the entry out of every row (decided once, before the frame)
  kItemChunkDefinition = 0x8,
  kItemCount = 0x10,
  kItemProperty = 0x20,
  kItemPropertyNumber = 0x40,
  kItemSpecial = 0x80,
  kItemNumber = 0x100,
  kItemTrimmed = 0x200,
  kItemBoolean = 0x400,
  kItemDate = 0x800,
  kItemOptionM = 0x1000,
  kItemOptionH = 0x2000,
  kItemOptionX = 0x4000,
  kItemOptionS = 0x8000,
  kItemKeep = 0x10000,  // the P option: kept in a "$$" item, not written
  kItemLiteral = 0x20000,
  kItemTime = 0x40000,
  kItemOptionC = 0x100000,
  kItemListed = 0x200000,
  kItemChunkFormula = 0x400000,
  kItemArray = 0x800000,
  kItemObject = 0x1000000,
  kItemOptionR = 0x2000000,
};

struct iter_item {
  char* name;
  plat::FORMULAHANDLE compute;
  char* output_name;
  char* chunk_definition;
  char* property;
  char* more_properties[5];
  char* argument;
  char* end_marker;
  char* start_marker;
  char* group;
  uint32_t max_length;
  double min_value;
  double max_value;
  uint32_t flags;
};

struct iter_itemlist {
  uint16_t count;
  iter_item items[kItemListMax];
};

struct iter_itemlists {
  RAZAviZiredod* session;
  iter_itemlist Main;
  iter_itemlist Prnt;
  iter_itemlist Resp;
  iter_itemlist Link;
  int32_t system_fields;
  int32_t rich_text_fields;
  uint16_t format;
};

// The name an entry is written under.
inline const char* ItemOutputName(const iter_item& item) {
  return item.output_name ? item.output_name : (item.name ? item.name : "");
}

// Fills `entries` from an item-list text and stores the count on success.
// 0; 1028 for no text, count or entries; 257 for a refused character, a
// clash of JSON identifiers (the message in the session's second scratch
// text) or a further property without "%" or "$"; 263 without memory.
[[nodiscard]] uint16_t ParseItemList(RAZAviZiredod* session, uint16_t format, const char* text,
                                     uint16_t* count, iter_item* entries, int32_t* system_fields);

// Fills `entries` from the numbered items "<prefix><n>Name", "...Type",
// "...Len" and "...Formula" of a definition note, n from `first` while
// below `end`. 0; 1028 for bad arguments; 263 without memory.
[[nodiscard]] uint16_t ParseItemListFromNote(RAZAviZiredod* session, plat::NOTEHANDLE note,
                                             const char* prefix, uint16_t first, uint16_t end,
                                             uint16_t format, uint16_t* count, iter_item* entries);

// The item-scan callback that gathers every item name of a note into the
// main list of the iter_itemlists `context`, kept sorted. 0, or 263.
plat::STATUS ItemScanCollectNames(void* context, const char* name, uint16_t name_length,
                                  const plat::ItemRef& item);

// Marks the main-list entries whose kind is unknown by the note's items.
void CheckRichTextItems(plat::NOTEHANDLE note, iter_itemlists* lists);

// Frees what every entry of the four lists holds. 0, or 257 without lists.
[[nodiscard]] uint16_t FreeItemLists(iter_itemlists* lists);

// Makes an output name safe for the format, in place (the XML and JSON
// forms without the "/" split).
void MakeOutputNameSafe(char* name, uint16_t format);
// The output name made safe, with "_" before a JSON name that is a
// JavaScript reserved word.
std::string SafeOutputName(std::string name, uint16_t format);
