// Finding a note's items by name and by serial. Small notes are walked;
// larger ones keep an index (ItemIndex) so that a note of many items is
// filled and read in time that grows with its items, not with their square.
#include <algorithm>
#include <cassert>
#include <string_view>

#include "platform/note_internal.h"

namespace plat::store {
namespace {

// Below this many items a walk is as quick as the index and costs nothing.
constexpr size_t kIndexFrom = 32;
constexpr uint32_t kNoPosition = UINT32_MAX;

char FoldCase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// FNV-1a of the name without case.
uint64_t NameHash(std::string_view name) {
  uint64_t hash = 14695981039346656037ull;
  for (char c : name) {
    hash ^= static_cast<uint8_t>(FoldCase(c));
    hash *= 1099511628211ull;
  }
  return hash;
}

void Place(ItemIndex& index, uint16_t serial, size_t position) {
  if (index.position.size() <= serial) index.position.resize(size_t{serial} + 1, kNoPosition);
  index.position[serial] = static_cast<uint32_t>(position);
}

size_t PositionOf(const Note& note, uint16_t serial) {
  const std::vector<uint32_t>& position = note.index.position;
  if (serial >= position.size() || position[serial] >= note.items.size()) return std::string_view::npos;
  const size_t at = position[serial];
  assert(note.items[at].serial == serial);
  return at;
}

// Calls visit(slot) for each slot from the name's first one up to the next
// free slot; stops early when visit answers true.
template <class Visit>
void ProbeSlots(const ItemIndex& index, std::string_view name, Visit&& visit) {
  const size_t mask = index.slots.size() - 1;
  for (size_t slot = NameHash(name) & mask; index.slots[slot] != 0; slot = (slot + 1) & mask)
    if (visit(slot)) return;
}

void PutSerial(ItemIndex& index, std::string_view name, uint16_t serial) {
  const size_t mask = index.slots.size() - 1;
  size_t slot = NameHash(name) & mask;
  while (index.slots[slot] != 0) slot = (slot + 1) & mask;
  index.slots[slot] = serial;
}

void Build(const Note& note) {
  ItemIndex& index = note.index;
  size_t size = 64;
  while (size < 2 * (note.items.size() + 1)) size *= 2;
  index.slots.assign(size, 0);
  index.position.clear();
  for (size_t i = 0; i < note.items.size(); ++i) {
    PutSerial(index, note.items[i].name, note.items[i].serial);
    Place(index, note.items[i].serial, i);
  }
  index.indexed = note.items.size();
  index.valid = true;
}

// Whether the note is looked up through its index (built when stale).
bool Indexed(const Note& note) {
  if (note.items.size() < kIndexFrom) return false;
  if (!note.index.valid || note.index.indexed != note.items.size()) Build(note);
  return true;
}

bool Current(const Note& note, size_t items_described) {
  return note.index.valid && note.index.indexed == items_described;
}

}  // namespace

size_t FindByName(const Note& note, std::string_view name, size_t from) {
  // The items of one name mostly stand together (a long value is stored as
  // a run of items of its name) and are asked for in order: a short walk
  // from `from` finds them at once, where the index would visit every item
  // of the name to find the first.
  const size_t end = note.items.size();
  const size_t walked = Indexed(note) ? std::min(end, from + kIndexFrom) : end;
  for (size_t i = from; i < walked; ++i)
    if (SameName(note.items[i].name, name)) return i;
  if (walked == end) return std::string_view::npos;
  size_t first = std::string_view::npos;
  ProbeSlots(note.index, name, [&](size_t slot) {
    const size_t at = PositionOf(note, note.index.slots[slot]);
    if (at != std::string_view::npos && at >= from && at < first && SameName(note.items[at].name, name)) first = at;
    return false;
  });
  return first;
}

size_t IndexOfSerial(const Note& note, uint16_t serial) {
  // Items are mostly looked up one after another (find, find next, lock):
  // the one found last and its successor are tried first.
  const size_t hint = note.serial_hint;
  for (size_t i = hint; i < hint + 2 && i < note.items.size(); ++i)
    if (note.items[i].serial == serial) return note.serial_hint = i;
  if (Indexed(note)) {
    const size_t at = PositionOf(note, serial);
    return at == std::string_view::npos ? at : note.serial_hint = at;
  }
  for (size_t i = 0; i < note.items.size(); ++i)
    if (note.items[i].serial == serial) return note.serial_hint = i;
  return std::string_view::npos;
}

void IndexItemAdded(const Note& note, size_t position) {
  if (!Current(note, note.items.size() - 1)) return;
  ItemIndex& index = note.index;
  if (2 * (note.items.size() + 1) > index.slots.size()) {
    index.valid = false;  // built afresh, twice as large, when next asked
    return;
  }
  const Item& item = note.items[position];
  PutSerial(index, item.name, item.serial);
  Place(index, item.serial, position);
  index.indexed = note.items.size();
}

void IndexItemReplaced(const Note& note, size_t position, uint16_t old_serial) {
  if (!Current(note, note.items.size())) return;
  ItemIndex& index = note.index;
  const Item& item = note.items[position];
  // The new item has the old one's name: it takes the old one's slot.
  ProbeSlots(index, item.name, [&](size_t slot) {
    if (index.slots[slot] != old_serial) return false;
    index.slots[slot] = item.serial;
    return true;
  });
  if (old_serial < index.position.size()) index.position[old_serial] = kNoPosition;
  Place(index, item.serial, position);
}

void IndexItemsRemoved(const Note& note) { note.index.valid = false; }

}  // namespace plat::store
