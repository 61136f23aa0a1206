// Notes held in memory (internal to the platform).
#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace plat::store {

struct Database;

struct Item {
  uint16_t serial = 0;  // names the item within its note (BLOCKID.block); never 0
  uint16_t flags = 0;
  std::string name;
  std::vector<uint8_t> value;  // the type word followed by the value
  uint16_t type() const { return static_cast<uint16_t>(value[0] | (value[1] << 8)); }
};

// Where the items of a larger note stand, so that finding one by its name
// or serial does not walk every item: an open hash table of the items'
// serials by their names without case (0 marks a free slot; a name is told
// from others that share its slots by comparing it), and the position of
// each serial. Kept up to date as items are added or replaced; dropped when
// items are removed, and built again when next asked.
struct ItemIndex {
  std::vector<uint16_t> slots;     // a power of two, at most half full
  std::vector<uint32_t> position;  // by serial
  size_t indexed = 0;              // the note's item count the index describes
  bool valid = false;
};

using ObjectBytes = std::shared_ptr<const std::vector<uint8_t>>;

struct Note {
  DBHANDLE db = 0;
  NOTEID id = 0;
  ORIGINATORID oid{};
  uint16_t note_class = 0;
  uint16_t flags = 0;
  TIMEDATE created{};
  TIMEDATE modified{};
  // A deque, not a vector: a note of many items grows block by block, never
  // holding its old array and a new one twice as large at once (a note
  // filled from a large document would peak there), and an item stays
  // where it is while others are added after it.
  std::deque<Item> items;
  uint16_t last_serial = 0;
  // Once every serial has been handed out: serials no item held when last
  // looked, highest first (taken from the back).
  std::vector<uint16_t> free_serials;
  // Attachment content: objects added since the note was read, by object ID,
  // and the note under which the objects read with it are stored (0: none).
  std::map<uint32_t, ObjectBytes> pending_objects;
  NOTEID stored_id = 0;
  // The stored row's OID when this copy was read or last written under
  // stored_id: an update of that note finds the same OID there, or another
  // writer got in between.
  ORIGINATORID read_oid{};
  uint32_t last_object_id = 0;
  // The ID table of the note's responses (OPEN_RESPONSE_IDTABLE); freed
  // when the note is closed, never shared by a copy.
  DHANDLE responses = 0;
  mutable size_t serial_hint = 0;  // index of the item looked up last by its serial
  mutable ItemIndex index;
};

Note* GetNote(NOTEHANDLE note);
// Takes ownership and hands out a handle.
[[nodiscard]] STATUS AddNote(std::unique_ptr<Note> note, NOTEHANDLE* handle);

// A serial no item of the note has (0 when all are taken).
uint16_t NextItemSerial(Note& note);
// The item of a serial, or nullptr.
Item* FindItem(Note& note, uint16_t serial);
// The item of a block of this note, or nullptr (wrong note, stale block).
Item* FindItem(NOTEHANDLE note, BLOCKID block);
// The first item of a zero-terminated name, or nullptr.
Item* FirstItemNamed(NOTEHANDLE note, const char* name);
// Compares item names without regard to ASCII case.
bool SameName(std::string_view a, std::string_view b);

// Index of the first item of the name at or after `from`; npos when none.
size_t FindByName(const Note& note, std::string_view name, size_t from);
// Index of the item of the serial; npos when none.
size_t IndexOfSerial(const Note& note, uint16_t serial);
// Tell the index of a note that its item at `position` was added at the
// end, or took the place of the item of `old_serial`, or that items were
// removed.
void IndexItemAdded(const Note& note, size_t position);
void IndexItemReplaced(const Note& note, size_t position, uint16_t old_serial);
void IndexItemsRemoved(const Note& note);
// Builds an item; false when no serial is left.
bool MakeItem(Note& note, uint16_t flags, std::string_view name, uint16_t type, const void* value,
              uint32_t value_len, Item* out);

// The object ID (RRV) an object item refers to; false for other items.
bool ObjectIdOfItem(const Item& item, uint32_t* object_id);

// Reads a note (header and items) from its database into `note`.
[[nodiscard]] STATUS LoadNote(Database& db, NOTEID id, Note* note);
// ERR_NOTE_DELETED when the ID belonged to a deleted note, else ERR_NOTE_NOT_FOUND.
[[nodiscard]] STATUS MissingNoteStatus(Database& db, NOTEID id);

}  // namespace plat::store
