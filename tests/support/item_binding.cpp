/*
 * Points an item at an already open note and replaces its name.
 */
#include "tests/support/item_binding.h"

#include "rtitem/item_texts.h"
#include "richtext/model/rtbackend.h"

namespace testsupport {

void BindItem(KavelRTItem& item, plat::NOTEHANDLE note, const char* name) {
  item.Handle = note;
  if (item.Backend) item.Backend->BorrowedHandles = 1;
  SetItemName(item, name);
}

void SetItemName(KavelRTItem& item, const char* name) {
  // The old text is freed before the copy, so name must not be the item's current FieldName.
  FreeItemText(item.FieldName);
  item.FieldName = CopyItemText(name);
}

}  // namespace testsupport
