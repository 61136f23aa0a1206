// Documents created or updated from JSON objects, one item per member.
#include <cjson/cJSON.h>

#include <cstring>
#include <memory>
#include <string>

#include "KavelRTItem.h"
#include "json/json.h"
#include "json/json_import.h"
#include "json/json_nodes.h"
#include "platform/item.h"
#include "platform/note.h"
#include "session/session.h"

namespace {

struct tree_deleter {
  void operator()(cJSON* tree) const { cJSON_Delete(tree); }
};
using json_tree = std::unique_ptr<cJSON, tree_deleter>;

bool KnownSourceKind(uint16_t kind) { return kind >= 1 && kind <= 4; }

// Parses the text; sets the parse-failure flag when it does not parse.
json_tree ParseSource(const char* source, bool* parse_failed) {
  json_tree tree(ParseJSONValue(source));
  if (!tree && parse_failed) *parse_failed = true;
  return tree;
}

// Member names that are items: those not beginning with "@", and "@form".
bool WritesItem(const cJSON* member) {
  const char* name = member->string;
  return name && (name[0] != '@' || CompareAsciiNoCase(name, "@form") == 0);
}

// Calls visit for each document of the node: the elements of an array, else
// the node and the members after it.
template <class Visit>
void ForEachDocument(const cJSON* node, Visit&& visit) {
  if (!node) return;
  const cJSON* document = cJSON_IsArray(node) ? node->child : node;
  for (; document; document = document->next)
    if (cJSON_IsObject(document) && document->child) visit(document);
}

// The first failure of several steps stays: a later step that succeeds
// does not hide it.
void KeepFirstFailure(uint16_t* kept, uint16_t status) {
  if (*kept == 0) *kept = status;
}

// Writes the members from `first` on; the status of the first write that
// failed. A member refused as a new item (1028) is left out and the others
// go on; any other failure ends the document there, and *whole turns false:
// the note now lacks a member it should hold and must not be saved. With `consumed`
// (the members' own object, in a tree the caller owns) each member read is
// taken out of the tree and freed: the note holds its value now, and a
// large document is not held twice.
uint16_t WriteMembers(RAZAviZiredod* session, plat::NOTEHANDLE note, const cJSON* first, bool allow_new,
                      bool* changed, bool* whole, cJSON* consumed = nullptr) {
  uint16_t status = 0;
  *whole = true;
  for (const cJSON* member = first; member;) {
    const cJSON* next = member->next;
    if (WritesItem(member)) {
      const uint16_t written = UpdateItemFromJSON(session, note, member, allow_new, changed);
      KeepFirstFailure(&status, written);
      if (written != 0 && written != kStatusBadArgument) {
        *whole = false;
        break;
      }
    }
    if (consumed) cJSON_Delete(cJSON_DetachItemViaPointer(consumed, const_cast<cJSON*>(member)));
    member = next;
  }
  return status;
}

// The "Form=" of the options, whole ("" without one).
std::string FormOption(const char* properties) {
  std::string form(kOptionValueMax + 1, '\0');
  if (!properties || !GetOptionValue(properties, "Form=", form.data())) return std::string();
  form.resize(std::strlen(form.c_str()));
  return form;
}

// Creates one document from the object's members. With `consume` (the
// object lies in a tree the caller owns) each member is freed once written.
[[nodiscard]] uint16_t AddOneDocument(RAZAviZiredod* session, plat::DBHANDLE db, const cJSON* document,
                                      const char* form, uint32_t* count, bool consume,
                                      plat::UNIVERSALNOTEID* unid = nullptr) {
  plat::NOTEHANDLE note = 0;
  if (plat::STATUS status = plat::NoteCreate(db, &note)) return static_cast<uint16_t>(status);
  bool changed = false, whole = true;
  cJSON* consumed = consume ? const_cast<cJSON*>(document) : nullptr;
  uint16_t status = WriteMembers(session, note, document->child, true, &changed, &whole, consumed);
  if (changed && whole) {
    if (*form && !plat::ItemIsPresent(note, "Form", 4)) {
      const size_t length = strlen(form);
      const plat::STATUS written = length > 0xFFFF ? plat::STATUS(kStatusValueTooLarge)
                                                   : plat::ItemSetText(note, "Form", form, static_cast<uint16_t>(length));
      KeepFirstFailure(&status, static_cast<uint16_t>(written));
    }
    const plat::STATUS saved = plat::NoteUpdate(note, 0);
    if (saved == 0) *count += 1;
    plat::ORIGINATORID oid{};
    if (saved == 0 && unid && plat::NoteGetHeader(note, plat::NOTE_OID, &oid) == 0) *unid = {oid.File, oid.Note};
    KeepFirstFailure(&status, static_cast<uint16_t>(saved));
  }
  plat::NoteClose(note);
  return status;
}

bool AllowNewItems(const char* properties) {
  char scratch[kOptionValueMax + 1];
  return GetOptionYesNo(properties, "AllowNewItems=", scratch, 1) != 0;
}

// The "@unid" member of a document that names its note by a usable UNID, or null.
const cJSON* UnidMember(const cJSON* document, plat::UNIVERSALNOTEID* unid) {
  const cJSON* member = JSONMember(document, "@unid");
  return cJSON_IsString(member) && ParseUNIDText(unid, member->valuestring, 0, 0, 0) ? member : nullptr;
}

// Updates the note the document names from its "@unid" member on. The
// document lies in a tree the caller owns: each member goes once written.
[[nodiscard]] uint16_t UpdateOneDocument(RAZAviZiredod* session, plat::DBHANDLE db, const cJSON* document,
                                         const cJSON* unid_member, const plat::UNIVERSALNOTEID& unid,
                                         bool allow_new) {
  plat::NOTEHANDLE note = 0;
  if (plat::STATUS status = plat::NoteOpenByUNID(db, &unid, plat::OPEN_DEFAULT, &note))
    return static_cast<uint16_t>(status);
  bool changed = false, whole = true;
  uint16_t status = WriteMembers(session, note, unid_member, allow_new, &changed, &whole,
                                 const_cast<cJSON*>(document));
  if (changed && whole) {
    const plat::STATUS saved = plat::NoteUpdate(note, 0);
    KeepFirstFailure(&status, static_cast<uint16_t>(saved));
  }
  plat::NoteClose(note);
  return status;
}

// The object that names the note by "@unid" and the member to read from;
// without one, the members of a root object (none for an array).
const cJSON* MembersForNote(const cJSON* root, const char* unid_text) {
  const cJSON* element = cJSON_IsArray(root) ? root->child : root;
  for (; element; element = cJSON_IsArray(root) ? element->next : nullptr) {
    const cJSON* unid = JSONMember(element, "@unid");
    if (cJSON_IsString(unid) && CompareAsciiNoCase(unid->valuestring, unid_text) == 0) return unid;
  }
  return cJSON_IsObject(root) ? root->child : nullptr;
}

}  // namespace

uint16_t AddDocsFromJSON(RAZAviZiredod* session, uint32_t db, uint16_t source_kind, const char* source,
                         const char* /*key*/, const char* properties, uint32_t* count, bool* parse_failed) {
  uint32_t saved = 0;
  if (count) *count = 0;
  if (!KnownSourceKind(source_kind) || !db || !source) return kStatusBadInput;
  json_tree tree = ParseSource(source, parse_failed);
  if (!tree) return kStatusBadInput;
  const cJSON* node = JSONChildOfNode(tree.get(), properties, json_path_arrays::kKeep);
  const std::string form = FormOption(properties);
  uint16_t status = 0;
  // The tree is this call's own: each document's members go once written.
  ForEachDocument(node, [&](const cJSON* document) {
    KeepFirstFailure(&status, AddOneDocument(session, db, document, form.c_str(), &saved, true));
  });
  if (count) *count = saved;
  return status;
}

uint16_t UpdateDocsFromJSON(RAZAviZiredod* session, uint32_t db, uint16_t source_kind, const char* source,
                            const char* /*key*/, const char* properties, bool* parse_failed) {
  if (!KnownSourceKind(source_kind) || !db || !source) return kStatusBadInput;
  json_tree tree = ParseSource(source, parse_failed);
  if (!tree) return kStatusBadInput;
  const cJSON* node = JSONChildOfNode(tree.get(), properties, json_path_arrays::kKeep);
  const bool allow_new = AllowNewItems(properties);
  uint16_t status = 0;
  // The tree is this call's own: each document's members go once written.
  ForEachDocument(node, [&](const cJSON* document) {
    plat::UNIVERSALNOTEID unid{};
    // A document without a usable "@unid" is passed over and keeps the status as it was.
    if (const cJSON* unid_member = UnidMember(document, &unid))
      KeepFirstFailure(&status, UpdateOneDocument(session, db, document, unid_member, unid, allow_new));
  });
  return status;
}

uint16_t UpdateNoteFromJSON(RAZAviZiredod* session, KavelRTItem* item, plat::DBHANDLE /*db*/, plat::NOTEHANDLE note,
                            uint16_t source_kind, const char* source, const char* properties) {
  if (!KnownSourceKind(source_kind) || !source) return kStatusBadInput;
  const bool item_note = item && item->Handle;
  if (item_note) note = item->Handle;
  if (!note) return kStatusBadInput;
  json_tree tree = ParseSource(source, nullptr);
  if (!tree) return kStatusBadInput;
  char unid[kUNIDTextSize];
  FormatNoteUNID(note, unid);
  const cJSON* first = MembersForNote(tree.get(), unid);
  if (!tree->child) return kStatusBadArgument;
  bool changed = false, whole = true;
  uint16_t status = WriteMembers(session, note, first, AllowNewItems(properties), &changed, &whole);
  if (changed && whole) {
    const uint16_t saved = item_note ? item->Save() : static_cast<uint16_t>(plat::NoteUpdate(note, 0));
    KeepFirstFailure(&status, saved);
  }
  return status;
}

uint16_t AddScriptedDocFromJSON(RAZAviZiredod* session, uint32_t db, uint16_t source_kind, const char* source,
                                const char* properties, plat::UNIVERSALNOTEID* unid, bool* parse_failed) {
  if (!KnownSourceKind(source_kind) || !db || !source) return kStatusBadInput;
  json_tree tree = ParseSource(source, parse_failed);
  if (!tree) return kStatusBadInput;
  const cJSON* node = JSONChildOfNode(tree.get(), properties, json_path_arrays::kKeep);
  const cJSON* document = cJSON_IsArray(node) ? node->child : node;
  if (!cJSON_IsObject(document) || !document->child) return 0;
  const std::string form = FormOption(properties);
  // A member {"type":"html","content":...} becomes rich text through the
  // item import; a "script" beside it is never run: the JSON comes from
  // outside and must not drive the library.
  uint32_t saved = 0;
  return AddOneDocument(session, db, document, form.c_str(), &saved, false, unid);
}
