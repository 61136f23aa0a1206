// The server, path and item name an item is connected with.
#include <cstring>

#include "KavelRTItem.h"
#include "rtitem/connection.h"
#include "rtitem/item_texts.h"

namespace {

size_t UsableLength(const char* text) {
  if (!text) return 0;
  const size_t length = strnlen(text, kMaxConnectionText + 1);
  return length > kMaxConnectionText ? 0 : length;
}

// Copies a text of 1 to 256 characters; false (field null) for any other.
// The text may be the field's own.
bool SetLimitedText(char*& field, const char* text) {
  const size_t length = UsableLength(text);
  char* copy = length ? CopyItemText(text, length) : nullptr;
  FreeItemText(field);
  field = copy;
  return field != nullptr;
}

void SetNamedText(KavelRTItem* item, char*& field, const char* text) {
  if (!SetLimitedText(field, text)) item->Error = kStatusBadConnectionText;
}

}  // namespace

void SetOwnedText(char*& field, const char* text) {
  if (field == text) return;
  char* copy = CopyItemText(text);
  FreeItemText(field);
  field = copy;
}

void SetServerText(KavelRTItem* item, const char* server) {
  if (!SetLimitedText(item->Server, server)) item->Server = CopyItemText("", 0);
}

void SetPathText(KavelRTItem* item, const char* path) { SetNamedText(item, item->FilePath, path); }

void SetItemNameText(KavelRTItem* item, const char* item_name) {
  SetNamedText(item, item->FieldName, item_name);
}
