// Convenience setters: text, number, time and text-list items.
#include <cstring>
#include <string>

#include "platform/item.h"
#include "platform/note_internal.h"
#include "platform/status.h"
#include "platform/value_lists.h"

namespace plat {
namespace {

using store::Item;

// Replaces every item of a zero-terminated name with one summary item.
[[nodiscard]] STATUS SetSummaryItem(NOTEHANDLE note, const char* name, uint16_t type, const void* value,
                      uint32_t value_len) {
  if (name == nullptr) return ERR_BAD_ARGUMENT;
  size_t name_len = std::strlen(name);
  if (name_len == 0 || name_len > 0xFFFF) return ERR_BAD_ARGUMENT;
  return ItemReplace(note, ITEM_SUMMARY, name, static_cast<uint16_t>(name_len), type, value,
                     value_len);
}

[[nodiscard]] STATUS SetTextList(NOTEHANDLE note, const char* name, const std::vector<std::string_view>& entries) {
  std::vector<uint8_t> list;
  if (!store::BuildTextList(entries, &list)) return ERR_BAD_ARGUMENT;
  return SetSummaryItem(note, name, TYPE_TEXT_LIST, list.data(), static_cast<uint32_t>(list.size()));
}

// A list item with the entries added behind its own, built straight into
// the new value: a list that grows one entry at a time (the names of a
// form's fields) does not hold its entries read out beside two copies.
[[nodiscard]] STATUS GrowTextList(Item* item, const std::vector<std::string_view>& added) {
  constexpr size_t kTypeWord = 2;
  std::vector<uint8_t> value;
  switch (store::ExtendTextList(item->value.data() + kTypeWord, item->value.size() - kTypeWord, added, kTypeWord,
                                &value)) {
    case store::text_list_growth::kCorrupt: return ERR_CORRUPT_VALUE;
    case store::text_list_growth::kTooLarge: return ERR_BAD_ARGUMENT;
    case store::text_list_growth::kDone: break;
  }
  value[0] = static_cast<uint8_t>(TYPE_TEXT_LIST);
  value[1] = static_cast<uint8_t>(TYPE_TEXT_LIST >> 8);
  item->value = std::move(value);
  return NOERROR;
}

}  // namespace

[[nodiscard]] STATUS ItemSetText(NOTEHANDLE note, const char* name, const char* text, uint16_t text_len) {
  if (text == nullptr && text_len != 0) return ERR_BAD_ARGUMENT;
  return SetSummaryItem(note, name, TYPE_TEXT, text, text_len);
}

[[nodiscard]] STATUS ItemSetNumber(NOTEHANDLE note, const char* name, double number) {
  return SetSummaryItem(note, name, TYPE_NUMBER, &number, sizeof number);
}

[[nodiscard]] STATUS ItemSetTime(NOTEHANDLE note, const char* name, const TIMEDATE* td) {
  if (td == nullptr) return ERR_BAD_ARGUMENT;
  return SetSummaryItem(note, name, TYPE_TIME, td, sizeof *td);
}

[[nodiscard]] STATUS ItemCreateTextList(NOTEHANDLE note, const char* name, const char* first, uint16_t first_len) {
  if (first == nullptr && first_len != 0) return ERR_BAD_ARGUMENT;
  return SetTextList(note, name, {std::string_view(first ? first : "", first_len)});
}

// Adds entries to the first item of the name: a text list grows, a text
// item becomes a list of its text and the entries, a missing item is created.
[[nodiscard]] STATUS ItemAppendTextListEntries(NOTEHANDLE note, const char* name,
                                 const std::vector<std::string_view>& added) {
  if (store::GetNote(note) == nullptr) return ERR_INVALID_HANDLE;
  Item* item = store::FirstItemNamed(note, name);
  if (item == nullptr) return SetTextList(note, name, added);
  if (item->type() == TYPE_TEXT_LIST) return GrowTextList(item, added);
  if (item->type() != TYPE_TEXT) return ERR_BAD_ARGUMENT;
  std::vector<std::string_view> entries{
      std::string_view(reinterpret_cast<const char*>(item->value.data() + 2), item->value.size() - 2)};
  entries.insert(entries.end(), added.begin(), added.end());
  std::vector<uint8_t> list;
  if (!store::BuildTextList(entries, &list)) return ERR_BAD_ARGUMENT;
  // The entries point into the old value: build the new one before replacing it.
  list.insert(list.begin(), {static_cast<uint8_t>(TYPE_TEXT_LIST), static_cast<uint8_t>(TYPE_TEXT_LIST >> 8)});
  item->value = std::move(list);
  return NOERROR;
}

[[nodiscard]] STATUS ItemAppendTextListEntry(NOTEHANDLE note, const char* name, const char* entry,
                               uint16_t entry_len) {
  if (store::GetNote(note) == nullptr) return ERR_INVALID_HANDLE;
  if (entry == nullptr && entry_len != 0) return ERR_BAD_ARGUMENT;
  return ItemAppendTextListEntries(note, name, {std::string_view(entry ? entry : "", entry_len)});
}

[[nodiscard]] STATUS ItemAppendRfc822Text(NOTEHANDLE note, const char* name, const char* header,
                            uint16_t header_len, const char* body, uint16_t body_len) {
  if (header == nullptr || (body == nullptr && body_len)) return ERR_BAD_ARGUMENT;
  const std::string item = name ? std::string(name) : std::string(header, header_len);
  const std::string delimiter = ": ";
  std::string value;
  for (uint16_t word : {uint16_t{1}, header_len, static_cast<uint16_t>(delimiter.size()), body_len}) {
    value.push_back(static_cast<char>(word & 0xFF));
    value.push_back(static_cast<char>(word >> 8));
  }
  value.append(header, header_len);
  value += delimiter;
  if (body_len) value.append(body, body_len);
  return ItemAppend(note, ITEM_SUMMARY, item.data(), static_cast<uint16_t>(item.size()), TYPE_RFC822_TEXT,
                    value.data(), static_cast<uint32_t>(value.size()));
}

}  // namespace plat
