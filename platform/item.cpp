// Items of an open note: find, read, append, replace, delete, enumerate.
#include "platform/item.h"

#include <cassert>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/alloc_hook.h"
#include "platform/memory.h"
#include "platform/note_internal.h"
#include "platform/status.h"
#include "platform/store_paths.h"

namespace plat {
namespace store {
namespace {

// Larger values are refused with ERR_NO_MEMORY.
constexpr uint32_t kMaxValueSize = (1u << 30) - 2;

// Folds ASCII letters only and ignores the locale; other bytes must match exactly.
char FoldCase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Item and value get the same block ID, made from the serial and not from an address, so it stays
// good when the items move in memory. The length includes the two-byte type word: 5 bytes of data
// give 7.
ItemRef RefOf(NOTEHANDLE note, const Item& item) {
  ItemRef ref;
  ref.item = BLOCKID{note, item.serial};
  ref.type = item.type();
  ref.value = BLOCKID{note, item.serial};
  ref.length = static_cast<uint32_t>(item.value.size());
  ref.flags = item.flags;
  return ref;
}

// The note of a handle and the item block's index in it.
[[nodiscard]] STATUS Locate(NOTEHANDLE note, BLOCKID block, Note** out, size_t* index) {
  *out = GetNote(note);
  // The block must carry the same note handle, or a serial from one note could pick an unrelated
  // item in another.
  if (*out == nullptr || block.pool != note) return ERR_INVALID_HANDLE;
  *index = IndexOfSerial(**out, block.block);
  return *index == std::string_view::npos ? ERR_ITEM_NOT_FOUND : NOERROR;
}

[[nodiscard]] STATUS CheckName(const char* name, uint16_t name_len) {
  return (name == nullptr || name_len == 0) ? ERR_BAD_ARGUMENT : NOERROR;
}

}  // namespace

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  return true;
}

// Gives 0 when every serial from 1 to 65535 is held by an item, so callers treat 0 as failure.
uint16_t NextItemSerial(Note& note) {
  if (note.last_serial < 0xFFFF) return ++note.last_serial;
  // Every serial has been handed out once: hand out those no item holds,
  // lowest first, from a list made in one pass over the items and made
  // again only when it has run out (serials freed meanwhile wait for that).
  if (note.free_serials.empty()) {
    std::vector<bool> used(0x10000, false);
    for (const Item& item : note.items) used[item.serial] = true;
    // Filled from the top down because serials are taken from the back: with 3 and 9 free the list
    // is 9, 3 and the next one out is 3.
    for (uint32_t serial = 0xFFFF; serial >= 1; --serial)
      if (!used[serial]) note.free_serials.push_back(static_cast<uint16_t>(serial));
  }
  if (note.free_serials.empty()) return 0;
  const uint16_t serial = note.free_serials.back();
  note.free_serials.pop_back();
  return serial;
}

// The pointer goes into the note's item vector, so adding or deleting items can leave it dangling.
Item* FindItem(Note& note, uint16_t serial) {
  size_t index = IndexOfSerial(note, serial);
  return index == std::string_view::npos ? nullptr : &note.items[index];
}

Item* FindItem(NOTEHANDLE note, BLOCKID block) {
  Note* n = nullptr;
  size_t index;
  // index is read only when Locate has succeeded and therefore set it.
  return Locate(note, block, &n, &index) == NOERROR ? &n->items[index] : nullptr;
}

Item* FirstItemNamed(NOTEHANDLE note, const char* name) {
  Note* n = GetNote(note);
  if (n == nullptr || name == nullptr) return nullptr;
  size_t index = FindByName(*n, name, 0);
  return index == std::string_view::npos ? nullptr : &n->items[index];
}

namespace {

bool TakeSerial(Note& note, uint16_t flags, std::string_view name, Item* out) {
  out->serial = NextItemSerial(note);
  if (out->serial == 0) return false;
  out->flags = flags;
  out->name.assign(name);
  return true;
}

// An item that takes over `value` (type word first); false, the value
// untouched, when no serial is left.
bool MakeItemOf(Note& note, uint16_t flags, std::string_view name, std::vector<uint8_t>&& value,
                Item* out) {
  assert(value.size() >= 2);
  // The allocation test comes first so that a refusal uses up no serial, and the value is moved
  // only after both tests, so the caller keeps it on failure.
  if (!AllocationAllowed() || !TakeSerial(note, flags, name, out)) return false;
  out->value = std::move(value);
  return true;
}

// Puts a made item at the end of the note's items and tells its address.
STATUS AddMadeItem(Note& n, NOTEHANDLE note, Item&& item, BLOCKID* item_out) {
  if (item_out != nullptr) *item_out = BLOCKID{note, item.serial};
  n.items.push_back(std::move(item));
  // The index is told after the push, because the position it gets must already hold the item.
  IndexItemAdded(n, n.items.size() - 1);
  return NOERROR;
}

}  // namespace

bool MakeItem(Note& note, uint16_t flags, std::string_view name, uint16_t type, const void* value,
              uint32_t value_len, Item* out) {
  if (!AllocationAllowed() || !TakeSerial(note, flags, name, out)) return false;
  // Built from the bytes, not zero-filled and then overwritten.
  const auto* bytes = static_cast<const uint8_t*>(value);
  out->value.clear();
  out->value.reserve(2 + size_t{value_len});
  // The type goes in front of the data, low byte first: 0x1234 is stored as 34 12, and three bytes
  // of data make a value of five.
  out->value.push_back(static_cast<uint8_t>(type));
  out->value.push_back(static_cast<uint8_t>(type >> 8));
  // An empty value may have a null pointer, so nothing is inserted for it.
  if (value_len) out->value.insert(out->value.end(), bytes, bytes + value_len);
  return true;
}

bool ObjectIdOfItem(const Item& item, uint32_t* object_id) {
  // type word, u16 object type, u32 RRV
  if (item.type() != TYPE_OBJECT || item.value.size() < 8) return false;
  // Copied bytewise because the field need not be aligned for a uint32_t.
  std::memcpy(object_id, item.value.data() + 4, sizeof *object_id);
  return true;
}

}  // namespace store

using namespace store;

// The output is written only on success; on an error it keeps what the caller had in it.
[[nodiscard]] STATUS ItemFind(NOTEHANDLE note, const char* name, uint16_t name_len, ItemRef* out) {
  Note* n = GetNote(note);
  if (n == nullptr) return ERR_INVALID_HANDLE;
  if (CheckName(name, name_len) != NOERROR || out == nullptr) return ERR_BAD_ARGUMENT;
  size_t index = FindByName(*n, std::string_view(name, name_len), 0);
  if (index == std::string_view::npos) return ERR_ITEM_NOT_FOUND;
  *out = RefOf(note, n->items[index]);
  return NOERROR;
}

// The previous item must still exist. If it was deleted, the result is ERR_ITEM_NOT_FOUND, the
// same as at the end of the matches, so a loop that deletes must fetch the next item first.
[[nodiscard]] STATUS ItemFindNext(NOTEHANDLE note, BLOCKID previous, const char* name, uint16_t name_len,
                    ItemRef* out) {
  Note* n;
  size_t index;
  STATUS status = Locate(note, previous, &n, &index);
  if (status != NOERROR) return status;
  if (CheckName(name, name_len) != NOERROR || out == nullptr) return ERR_BAD_ARGUMENT;
  // The search starts just behind the previous item, whatever that item is called.
  size_t next = FindByName(*n, std::string_view(name, name_len), index + 1);
  if (next == std::string_view::npos) return ERR_ITEM_NOT_FOUND;
  *out = RefOf(note, n->items[next]);
  return NOERROR;
}

// A bad handle or an empty name also gives false, not only a missing item.
bool ItemIsPresent(NOTEHANDLE note, const char* name, uint16_t name_len) {
  ItemRef unused;
  return ItemFind(note, name, name_len, &unused) == NOERROR;
}

[[nodiscard]] STATUS ItemQuery(NOTEHANDLE note, BLOCKID item, char* name, size_t name_size, ItemRef* out) {
  Note* n;
  size_t index;
  STATUS status = Locate(note, item, &n, &index);
  if (status != NOERROR) return status;
  // Filled before the name is copied, so the caller has the reference even when the copy reports
  // an error.
  if (out != nullptr) *out = RefOf(note, n->items[index]);
  if (name == nullptr) return NOERROR;
  return CopyOut(n->items[index].name, name, name_size);
}

[[nodiscard]] STATUS ItemScan(NOTEHANDLE note, ItemScanCallback cb, void* ctx) {
  Note* n = GetNote(note);
  if (n == nullptr) return ERR_INVALID_HANDLE;
  if (cb == nullptr) return ERR_BAD_ARGUMENT;
  // The callback may change the note: walk a list of the serials taken first.
  std::vector<uint16_t> serials;
  // Items added during the scan are not in this list and so are not visited, unless they take over
  // a listed serial.
  for (const Item& item : n->items) serials.push_back(item.serial);
  for (uint16_t serial : serials) {
    // Looked up afresh each time, since the callback may have closed the note or moved its items.
    // Serials that no longer resolve are passed over without an error.
    n = GetNote(note);
    Item* item = n ? FindItem(*n, serial) : nullptr;
    if (item == nullptr) continue;
    std::string name = item->name;  // the callback may delete the item
    STATUS status = cb(ctx, name.c_str(), static_cast<uint16_t>(name.size()), RefOf(note, *item));
    // A status other than NOERROR from the callback ends the scan and goes to the caller
    // unchanged.
    if (status != NOERROR) return status;
  }
  return NOERROR;
}

[[nodiscard]] STATUS ItemAppend(NOTEHANDLE note, uint16_t flags, const char* name, uint16_t name_len,
                  uint16_t type, const void* value, uint32_t value_len, BLOCKID* item_out) {
  Note* n = GetNote(note);
  if (n == nullptr) return ERR_INVALID_HANDLE;
  if (CheckName(name, name_len) != NOERROR || (value == nullptr && value_len != 0))
    return ERR_BAD_ARGUMENT;
  // The limit leaves room for the type word: the largest stored value is exactly 1 << 30 bytes.
  if (value_len > kMaxValueSize) return ERR_NO_MEMORY;
  Item item;
  if (!MakeItem(*n, flags, std::string_view(name, name_len), type, value, value_len, &item))
    return ERR_NO_MEMORY;
  return AddMadeItem(*n, note, std::move(item), item_out);
}

// Spares the copy that ItemAppend makes. The value must already begin with its type word, and it
// stays with the caller when the call fails.
STATUS ItemAppendValue(NOTEHANDLE note, uint16_t flags, const char* name, uint16_t name_len,
                       std::vector<uint8_t>&& value, BLOCKID* item_out) {
  Note* n = GetNote(note);
  if (n == nullptr) return ERR_INVALID_HANDLE;
  if (CheckName(name, name_len) != NOERROR || value.size() < 2) return ERR_BAD_ARGUMENT;
  // At least two bytes are certain here, so the subtraction cannot wrap.
  if (value.size() - 2 > kMaxValueSize) return ERR_NO_MEMORY;
  Item item;
  if (!MakeItemOf(*n, flags, std::string_view(name, name_len), std::move(value), &item))
    return ERR_NO_MEMORY;
  return AddMadeItem(*n, note, std::move(item), item_out);
}

[[nodiscard]] STATUS ItemReplace(NOTEHANDLE note, uint16_t flags, const char* name, uint16_t name_len,
                   uint16_t type, const void* value, uint32_t value_len) {
  Note* n = GetNote(note);
  if (n == nullptr) return ERR_INVALID_HANDLE;
  if (CheckName(name, name_len) != NOERROR || (value == nullptr && value_len != 0))
    return ERR_BAD_ARGUMENT;
  if (value_len > kMaxValueSize) return ERR_NO_MEMORY;
  std::string_view key(name, name_len);
  Item item;
  // Made before anything is removed: on failure the note is as it was, and a value that points
  // into the old item is copied while that still exists.
  if (!MakeItem(*n, flags, key, type, value, value_len, &item)) return ERR_NO_MEMORY;
  // The new item takes the place of the first one of the name.
  size_t position = FindByName(*n, key, 0);
  if (position == std::string_view::npos) {
    n->items.push_back(std::move(item));
    IndexItemAdded(*n, n->items.size() - 1);
    return NOERROR;
  }
  // The index needs the serial the place had before, and the next line overwrites it. The new item
  // has its own serial, so references to the old one do not carry over.
  const uint16_t old_serial = n->items[position].serial;
  n->items[position] = std::move(item);
  IndexItemReplaced(*n, position, old_serial);
  // Later items of the same name go, leaving one. The search resumes at i and not i + 1 because
  // erasing shifts the rest down: with A, B, A, A the second and third A are both found at 2.
  for (size_t i = FindByName(*n, key, position + 1); i != std::string_view::npos;
       i = FindByName(*n, key, i)) {
    n->items.erase(n->items.begin() + static_cast<std::ptrdiff_t>(i));
    // Done inside the loop because the next FindByName relies on the index matching the items.
    IndexItemsRemoved(*n);
  }
  return NOERROR;
}

ItemCensus ItemCount(NOTEHANDLE note) {
  const Note* n = GetNote(note);
  ItemCensus census;
  // Once last_serial stands at 0xFFFF, freed serials are handed out again without it moving, so it
  // no longer shows that items were added and no census is given.
  if (n == nullptr || n->last_serial == 0xFFFF) return census;
  census.count = static_cast<uint32_t>(n->items.size());
  census.serials = n->last_serial;
  census.known = true;
  return census;
}

[[nodiscard]] STATUS ItemDelete(NOTEHANDLE note, const char* name, uint16_t name_len) {
  Note* n = GetNote(note);
  if (n == nullptr) return ERR_INVALID_HANDLE;
  if (CheckName(name, name_len) != NOERROR) return ERR_BAD_ARGUMENT;
  std::string_view key(name, name_len);
  size_t before = n->items.size();
  // Removes every item of the name, ignoring ASCII case, in one pass. The change in size then
  // tells whether there was one, and the index is updated only if so.
  std::erase_if(n->items, [key](const Item& item) { return SameName(item.name, key); });
  if (n->items.size() == before) return ERR_ITEM_NOT_FOUND;
  IndexItemsRemoved(*n);
  return NOERROR;
}

[[nodiscard]] STATUS ItemDeleteByBlock(NOTEHANDLE note, BLOCKID item) {
  Note* n;
  size_t index;
  STATUS status = Locate(note, item, &n, &index);
  if (status != NOERROR) return status;
  // Removes just this item; others of the same name stay.
  n->items.erase(n->items.begin() + static_cast<std::ptrdiff_t>(index));
  IndexItemsRemoved(*n);
  return NOERROR;
}

[[nodiscard]] STATUS ItemSetFlags(NOTEHANDLE note, BLOCKID item, uint16_t flags) {
  Note* n;
  size_t index;
  STATUS status = Locate(note, item, &n, &index);
  if (status != NOERROR) return status;
  // No index call is needed, as name, serial and position stay the same.
  n->items[index].flags = flags;
  return NOERROR;
}

// Gives the address of the stored value, type word first, or null when the block names no item.
// Nothing is pinned: the pointer is good only until the item is replaced or deleted or its value
// changes.
void* LockBlock(BLOCKID value_block) {
  Item* item = FindItem(value_block.pool, value_block);
  return item ? item->value.data() : nullptr;
}

// Empty because LockBlock takes no lock and counts nothing.
void UnlockBlock(BLOCKID /*value_block*/) {}

}  // namespace plat
