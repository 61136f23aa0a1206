// The server, path and item name an item is connected with.
#include <cstdlib>
#include <cstring>

#include "KavelRTItem.h"
#include "rtitem/connection.h"

namespace {

char* CopyText(const char* text, size_t length) {
  char* copy = static_cast<char*>(std::malloc(length + 1));
  if (!copy) return nullptr;
  std::memcpy(copy, text, length);
  copy[length] = '\0';
  return copy;
}

size_t UsableLength(const char* text) {
  if (!text) return 0;
  const size_t length = strnlen(text, kMaxConnectionText + 1);
  return length > kMaxConnectionText ? 0 : length;
}

// Copies a text of 1 to 256 characters; false (field null) for any other.
bool SetLimitedText(char*& field, const char* text) {
  FreeOwnedText(field);
  const size_t length = UsableLength(text);
  if (length == 0) return false;
  field = CopyText(text, length);
  return field != nullptr;
}

void SetNamedText(KavelRTItem* item, char*& field, const char* text) {
  if (!SetLimitedText(field, text)) item->Error = kErrorBadConnectionText;
}

}  // namespace

void FreeOwnedText(char*& field) {
  std::free(field);
  field = nullptr;
}

void SetOwnedText(char*& field, const char* text) {
  if (field == text) return;
  char* copy = text ? CopyText(text, std::strlen(text)) : nullptr;
  FreeOwnedText(field);
  field = copy;
}

void SetServerText(KavelRTItem* item, const char* server) {
  if (!SetLimitedText(item->Server, server)) item->Server = CopyText("", 0);
}

void SetPathText(KavelRTItem* item, const char* path) { SetNamedText(item, item->FilePath, path); }

void SetItemNameText(KavelRTItem* item, const char* item_name) {
  SetNamedText(item, item->FieldName, item_name);
}
