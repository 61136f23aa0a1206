/*
 * Takes stored form data apart in steps a caller can chain: from a note to its open form, from the
 * form's body items to one joined run of records, and from a single field record to a Field.
 * StoredItemFlags then turns a field's flag bits into those of the item that holds its value. No
 * state is kept between calls.
 */
#include "platform/form_fields.h"

#include <cstring>
#include <string>

#include "platform/database.h"
#include "platform/design.h"
#include "platform/item.h"
#include "platform/memory.h"
#include "platform/note.h"
#include "platform/status.h"

namespace plat::form {
namespace {

constexpr uint32_t kFixed = 36;

uint16_t Word(const char* p) {
  return static_cast<uint16_t>(static_cast<uint8_t>(p[0]) | static_cast<uint8_t>(p[1]) << 8);
}

}  // namespace

bool ParseField(const char* record, uint32_t length, Field* field) {
  if (record == nullptr || length < kFixed) return false;
  const uint32_t dv = Word(record + 22), it = Word(record + 24), iv = Word(record + 28);
  const uint32_t name = Word(record + 30), description = Word(record + 32), choices = Word(record + 34);
  // Each length is 16 bits, so the sum stays below 400,000 and cannot wrap. Description and
  // choices count towards it although they are not copied out. Checking here, before the first
  // assign, keeps the copies below inside the record.
  if (kFixed + dv + it + iv + name + description + choices > length) return false;
  field->flags = Word(record + 4);
  field->data_type = Word(record + 6);
  field->list_delimiters = Word(record + 8);
  std::memcpy(&field->font_id, record + 18, sizeof field->font_id);
  const char* p = record + kFixed;
  field->default_formula.assign(p, p + dv);
  field->translation_formula.assign(p + dv, p + dv + it);
  field->validation_formula.assign(p + dv + it, p + dv + it + iv);
  field->name.assign(p + dv + it + iv, name);
  return true;
}

[[nodiscard]] STATUS OpenFormOf(NOTEHANDLE note, NOTEHANDLE* form) {
  *form = 0;
  DBHANDLE db = 0;
  STATUS status = NoteGetHeader(note, NOTE_DB, &db);
  if (status != NOERROR) return status;
  // The form's name whole: cut, it would name another form or none.
  std::string name(0x10000, '\0');
  name.resize(ItemGetText(note, "Form", name.data(), uint16_t(name.size() - 1)));
  NOTEID id = 0;
  status = ERR_NOTE_NOT_FOUND;
  // A failed lookup, like an empty name, falls through to the default form, so a "Form" item
  // naming a form that is not found is no error by itself.
  if (!name.empty()) status = DesignLookup(db, NOTE_CLASS_FORM, nullptr, name.c_str(), static_cast<uint16_t>(name.size()), &id);
  if (status != NOERROR) status = DbGetSpecialNoteID(db, NOTE_CLASS_DEFAULT | NOTE_CLASS_FORM, &id);
  if (status != NOERROR) return status;
  return NoteOpen(db, id, OPEN_DEFAULT, form);
}

[[nodiscard]] STATUS CompositeRecords(NOTEHANDLE note, const char* name, std::string* records) {
  ItemRef ref{};
  const uint16_t name_length = static_cast<uint16_t>(std::strlen(name));
  STATUS status = ItemFind(note, name, name_length, &ref);
  if (status != NOERROR) return status;
  bool any = false;
  while (status == NOERROR) {
    if (ref.type == TYPE_COMPOSITE && ref.length >= 2) {
      const char* p = static_cast<const char*>(LockBlock(ref.value));
      if (p == nullptr) return ERR_INVALID_HANDLE;
      // Skips the type word and appends to whatever *records already holds. A 7-byte item adds 5
      // record bytes, then one zero to make the total even.
      records->append(p + 2, ref.length - 2);
      UnlockBlock(ref.value);
      // Each item's records end on an even byte.
      if (records->size() & 1) records->push_back('\0');
      any = true;
    }
    // The search overwrites ref, so the current item's ID is copied out first.
    const BLOCKID previous = ref.item;
    status = ItemFindNext(note, previous, name, name_length, &ref);
  }
  if (status != ERR_ITEM_NOT_FOUND) return status;
  return any ? NOERROR : ERR_ITEM_NOT_FOUND;
}

uint16_t StoredItemFlags(uint16_t field_flags) {
  uint16_t flags = ITEM_SUMMARY;
  if (field_flags & kFieldProtected) flags |= ITEM_PROTECTED;
  if (field_flags & kFieldNames) flags |= ITEM_NAMES;
  if (field_flags & kFieldReaders) flags |= ITEM_READERS;
  if (field_flags & kFieldReadWriters) flags |= ITEM_READWRITERS;
  return flags;
}

}  // namespace plat::form
