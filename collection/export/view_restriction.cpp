// The restriction of a view-backed collection node.
#include "collection/export/view_restriction.h"

#include <cstring>

#include "platform/item.h"
#include "session/session.h"

bool HasFormRestriction(const kavel_collection* node) {
  const view_iterator* iterator = node ? node->Iterator() : nullptr;
  // A null node, or one without an iterator, counts as unrestricted.
  return iterator && iterator->form[0];
}

bool HasKeyRestriction(const kavel_collection* node) {
  const view_iterator* iterator = node ? node->Iterator() : nullptr;
  return iterator && iterator->key[0];
}

bool FormMatches(plat::NOTEHANDLE note, const char* form) {
  // Zeroed first, so if nothing is written here the text is empty and matches only an empty form.
  // The form itself must not be null, since strlen reads it.
  char text[132] = {};
  plat::ItemGetText(note, "Form", text, sizeof text);
  return std::strlen(text) == std::strlen(form) && CompareAsciiNoCase(text, form) == 0;
}

const char* RestrictionWord(const kavel_collection* node) {
  if (HasKeyRestriction(node)) return "key";
  return HasFormRestriction(node) ? "form" : nullptr;
}
