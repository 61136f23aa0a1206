// Binding a test's KavelRTItem to a note the test opened itself: the item
// borrows the note (it never closes it) and owns a copy of the item name.
#pragma once
#include "KavelRTItem.h"
#include "platform/types.h"

namespace testsupport {

// Handle = note, borrowed; FieldName = a copy of name (null stays null).
void BindItem(KavelRTItem& item, plat::NOTEHANDLE note, const char* name);
// Replaces the item's name by a copy of name (null allowed).
void SetItemName(KavelRTItem& item, const char* name);

}  // namespace testsupport
