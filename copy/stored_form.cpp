// The copy of a form that storing it in a document leaves there: its body,
// information, comment and script items under their own names and under the
// stored-form and numbered stored-subform names, and optionally the fields
// the form listed.
#include "copy/stored_form.h"

#include <cassert>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "RAZAviZiredod.h"
#include "platform/item.h"
#include "platform/status.h"
#include "session/session.h"

namespace {

constexpr int kStoredSubformMax = 24;
constexpr const char* kStoredForm = "_StoredForm";
constexpr const char* kStoredSubform = "_StoredSubform";

// A name that is not there is already removed.
[[nodiscard]] plat::STATUS RemoveItem(plat::NOTEHANDLE note, const char* name) {
  const plat::STATUS status = plat::ItemDelete(note, name, uint16_t(std::strlen(name)));
  return status == plat::ERR_ITEM_NOT_FOUND ? 0 : status;
}

// The stored-form copy of the base, then its numbered stored-subform copies
// up to the first number that is not there.
[[nodiscard]] plat::STATUS RemoveStoredCopies(plat::NOTEHANDLE note, const char* base) {
  char name[kScratchTextSize];
  std::snprintf(name, sizeof name, "%s%s", base, kStoredForm);
  plat::STATUS status = RemoveItem(note, name);
  for (int n = 1; n <= kStoredSubformMax; ++n) {
    std::snprintf(name, sizeof name, "%s%s%d", base, kStoredSubform, n);
    if (!plat::ItemIsPresent(note, name, uint16_t(std::strlen(name)))) break;
    status = RemoveItem(note, name);
    if (status) break;
  }
  return status;
}

// Every field named in the list and its "_O" companion, each by its whole
// name: an entry the reader could only hand over cut is passed over, as a
// cut name would name another item.
[[nodiscard]] plat::STATUS RemoveListedFields(plat::NOTEHANDLE note, const char* list) {
  plat::STATUS status = 0;
  std::vector<char> entry(UINT16_MAX);
  const uint16_t count = plat::ItemTextListCount(note, list);
  for (uint16_t i = 0; i < count; ++i) {
    const uint16_t length = plat::ItemGetTextListEntry(note, list, i, entry.data(), UINT16_MAX);
    if (length == 0 || length >= UINT16_MAX - 1) continue;
    const std::string name(entry.data(), length);
    status = RemoveItem(note, name.c_str());
    status = RemoveItem(note, ("$" + name + "_O").c_str());
  }
  return status;
}

// "$Fields", its stored-form list and its numbered stored-subform lists up
// to the first that has no entry.
[[nodiscard]] plat::STATUS RemoveFormFields(plat::NOTEHANDLE note) {
  char list[64];
  plat::STATUS status = RemoveListedFields(note, "$Fields");
  std::snprintf(list, sizeof list, "$Fields%s", kStoredForm);
  status = RemoveListedFields(note, list);
  for (int n = 1; n <= kStoredSubformMax; ++n) {
    std::snprintf(list, sizeof list, "$Fields%s%d", kStoredSubform, n);
    if (plat::ItemTextListCount(note, list) == 0) break;
    status = RemoveListedFields(note, list);
  }
  return status;
}

constexpr const char* kStoredCopyBases[] = {"$Comment", "$DesignerVersion", "$HTMLCode", "$$ScriptName"};
constexpr const char* kFormItems[] = {"$Flags",        "$TITLE",  "$Fields",  "$$FormScript", "$Script",
                                      "$$Script_O",    "$$FormAction", "$ACTIONS", "$V5ACTIONS", "$$ScriptName"};

[[nodiscard]] plat::STATUS RemoveStoredForm(plat::NOTEHANDLE note) {
  plat::STATUS status = RemoveItem(note, "$Body");
  char name[64];
  for (int n = 1; n <= kStoredSubformMax; ++n) {
    std::snprintf(name, sizeof name, "$Body%s%d", kStoredSubform, n);
    if (!plat::ItemIsPresent(note, name, uint16_t(std::strlen(name)))) break;
    status = RemoveItem(note, name);
  }
  status = RemoveItem(note, "$Body_StoredForm");
  status = RemoveItem(note, "$StoredFormCRC");
  status = RemoveItem(note, "$Info");
  status = RemoveStoredCopies(note, "$Info");
  for (const char* base : kStoredCopyBases) status = RemoveStoredCopies(note, base);
  for (const char* item : kFormItems) status = RemoveItem(note, item);
  return status;
}

}  // namespace

uint16_t UnstoreFormItems(RAZAviZiredod* session, uint32_t note, const char* options) {
  assert(session);
  if (!note) return kStatusBadInput;
  plat::STATUS status = 0;
  char value[8];
  if (GetOptionValueN(options, "RemoveFields=", value, sizeof value - 1) && CompareAsciiNoCase(value, "Yes") == 0)
    status = RemoveFormFields(note);
  status = RemoveStoredForm(note);
  if (!plat::ItemIsPresent(note, "Form", 4)) {
    if (char* form = KavelAllocateOptionValue(session, __LINE__, __FILE__, options, "Form=")) {
      status = plat::ItemSetText(note, "Form", form, uint16_t(std::strlen(form)));
      KavelDeallocate(session, __LINE__, __FILE__, form);
    }
  }
  return uint16_t(status);
}
