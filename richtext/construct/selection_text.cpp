// What a selection text names.
#include "richtext/construct/selection_text.h"
#include "session/session.h"

#include <cstring>

// Sorts selection texts by their spelling alone, without compiling them; a text that IsSelectAll
// accepts also passes IsSelectionFormula, so the narrower test has to come first.
bool IsSelectionFormula(const char* text) {
  if (!text || !StartsWithNoCase(text, nullptr, "SELECT ")) return false;
  return strchr(text, '@') || strchr(text, '=');
}

bool IsSelectAll(const char* text) {
  // The 11 skipped characters are "SELECT @All". "SELECT @All;" passes, while "SELECT
  // @AllChildren" fails at the "C".
  if (!text || !StartsWithNoCase(text, nullptr, "SELECT @All")) return false;
  // "SELECT @All & Form = ..." is a formula of its own.
  for (const char* rest = text + 11; *rest; ++rest)
    if (*rest != ' ' && *rest != ';' && *rest != '\t' && *rest != '\r' && *rest != '\n') return false;
  return true;
}

// Whole names only; null and unknown names both give null.
const char* FolderAlias(const char* name) {
  static const char* const kAliases[][2] = {
      {"All Documents", "($All)"}, {"Inbox", "($InBox)"},   {"To Do", "($ToDo)"},
      {"Sent", "($Sent)"},         {"Drafts", "($Drafts)"}, {"Trash", "($Trash)"},
  };
  if (!name) return nullptr;
  for (const auto& alias : kAliases)
    if (CompareAsciiNoCase(name, alias[0]) == 0) return alias[1];
  return nullptr;
}
