// The all-items scan, the rich text marking and the freeing of item lists.
#include <cstring>
#include <string>

#include "RAZAviZiredod.h"
#include "collection/export/item_list_entry.h"
#include "collection/export/item_lists.h"
#include "collection/collection.h"
#include "format/statuses.h"
#include "html/parser/parser.h"
#include "session/session.h"

namespace {

bool IsRichTextType(uint16_t type) { return type == plat::TYPE_COMPOSITE || type == plat::TYPE_MIME_PART; }

// The XML form of a gathered name: an XML name begins with a letter or
// "_", so a leading digit gets "_" before it and any other first character
// becomes "_".
std::string GatheredXMLName(const char* name) {
  std::string safe = name;
  if (IsAsciiDigit(safe[0])) safe.insert(0, 1, '_');
  else if (!IsAsciiLetter(safe[0]) && safe[0] != '_') safe[0] = '_';
  for (size_t i = 1; i < safe.size(); ++i) {
    char& c = safe[i];
    if (c == '$') c = '.';
    else if (c == ' ') c = '-';
    else if (!IsAsciiAlnum(c) && c != '_' && c != '-' && c != '.') c = '_';
  }
  return safe;
}

// Compares the name with the listed one over the name's length, no regard to case.
int CompareOverName(const char* name, uint16_t length, const char* listed) {
  for (uint16_t i = 0; i < length; ++i) {
    const char a = AsciiLower(name[i]), b = AsciiLower(listed[i]);
    if (a != b) return b == '\0' ? 1 : (static_cast<unsigned char>(a) < static_cast<unsigned char>(b) ? -1 : 1);
  }
  return 0;
}

// Where the name goes in the sorted main list; -1 when it is there already.
// A listed name that begins with this one keeps its place before it.
int InsertionPlace(const iter_itemlist& list, const char* name, uint16_t length) {
  for (uint16_t i = 0; i < list.count; ++i) {
    const char* listed = list.items[i].name ? list.items[i].name : "";
    const int order = CompareOverName(name, length, listed);
    if (order == 0 && std::strlen(listed) == length) return -1;
    if (order < 0) return i;
  }
  return list.count;
}

}  // namespace

plat::STATUS ItemScanCollectNames(void* context, const char* name, uint16_t name_length, const plat::ItemRef& item) {
  auto* lists = static_cast<iter_itemlists*>(context);
  // A name empty as a text (its first byte a NUL) is no name to gather.
  if (!lists || !name || name_length == 0 || name[0] == '\0') return 0;
  iter_itemlist& main = lists->Main;
  if (main.count >= kItemListMax) return 0;
  if (!lists->system_fields && name[0] == '$') return 0;
  const bool rich = item.length >= 2 && IsRichTextType(item.type);
  if (!lists->rich_text_fields && rich) return 0;
  const int place = InsertionPlace(main, name, name_length);
  if (place < 0) return 0;
  char* copy = KavelAllocateString(lists->session, __LINE__, __FILE__, name, name_length);
  if (!copy) return kStatusOutOfMemory;
  std::memmove(&main.items[place + 1], &main.items[place], sizeof(iter_item) * (main.count - place));
  iter_item& entry = main.items[place];
  std::memset(&entry, 0, sizeof entry);
  entry.name = copy;
  entry.min_value = kNoMinimum;
  entry.max_value = kNoMaximum;
  if (item.length > 2) entry.flags = kItemKindKnown | (IsRichTextType(item.type) ? static_cast<uint32_t>(kItemRichText) : 0u);
  ++main.count;
  const bool tag = rich && copy[0] >= 'a' && copy[0] <= 'z' && IsKnownTagName(copy);
  if (tag || (lists->format & kExportXML)) {
    std::string shown = copy;
    if (tag) shown[0] = static_cast<char>(shown[0] - 'a' + 'A');
    if (lists->format & kExportXML) shown = GatheredXMLName(shown.c_str());
    if (shown != copy) {
      entry.output_name = KavelAllocateString(lists->session, __LINE__, __FILE__, shown.c_str(), 0);
      if (!entry.output_name) return kStatusOutOfMemory;
    }
  }
  return 0;
}

void CheckRichTextItems(plat::NOTEHANDLE note, iter_itemlists* lists) {
  if (!lists) return;
  for (uint16_t i = 0; i < lists->Main.count; ++i) {
    iter_item& entry = lists->Main.items[i];
    if ((entry.flags & (kItemKindKnown | kItemRichText)) || !entry.name || !entry.name[0]) continue;
    plat::ItemRef found{};
    if (plat::ItemFind(note, entry.name, static_cast<uint16_t>(std::strlen(entry.name)), &found) != 0) continue;
    entry.flags |= kItemKindKnown | (IsRichTextType(found.type) ? static_cast<uint32_t>(kItemRichText) : 0u);
  }
}

uint16_t FreeItemLists(iter_itemlists* lists) {
  if (!lists || !lists->session) return kStatusBadInput;
  for (iter_itemlist* list : {&lists->Main, &lists->Prnt, &lists->Resp, &lists->Link})
    for (uint16_t i = 0; i < list->count; ++i) FreeItemEntry(lists->session, list->items[i]);
  KavelFreeUpExcess(lists->session, 1, 0);
  return 0;
}
