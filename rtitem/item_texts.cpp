// The shared default texts of the item properties and the item's own copies.
#include "rtitem/item_texts.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

const char kDefaultBlueBold[] = "BLUE +BOLD";
const char kDefaultBlueUnderline[] = "BLUE +UNDERLINE";
const char kDefaultActionFont[] = "DARKGREEN +UNDERLINE";
const char kDefaultHighlightFont[] = "RED +BOLD";
const char kDefaultPopUpFont[] = "Highlight";
const char kDefaultImportExportFile[] = "default.cd";
const char kDefaultBlue[] = "BLUE";

// Compares addresses, not characters: a heap copy that reads "BLUE" is not a shared default and is
// still freed, while the array kDefaultBlue itself is recognised.
bool IsSharedDefaultText(const char* text) {
  for (const char* shared : {kDefaultBlueBold, kDefaultBlueUnderline, kDefaultActionFont,
                             kDefaultHighlightFont, kDefaultPopUpFont, kDefaultImportExportFile,
                             kDefaultBlue}) {
    if (text == shared) return true;
  }
  return false;
}

char* CopyItemText(const char* text, size_t length) {
  if (!text) return nullptr;
  // The extra byte holds the terminator, so a length of 0 gives an empty string of its own, not
  // null.
  auto* copy = static_cast<char*>(std::malloc(length + 1));
  if (!copy) return nullptr;
  std::memcpy(copy, text, length);
  copy[length] = '\0';
  return copy;
}

char* CopyItemText(const char* text) { return text ? CopyItemText(text, std::strlen(text)) : nullptr; }

// The field is passed by reference and cleared, so a second call on it finds null and frees
// nothing.
void FreeItemText(char*& field) {
  if (field && !IsSharedDefaultText(field)) std::free(field);
  field = nullptr;
}
