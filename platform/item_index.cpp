// Finding a note's items by name and by serial. Small notes are walked;
// larger ones keep an index (ItemIndex) so that a note of many items is
// filled and read in time that grows with its items, not with their square.
#include <cassert>
#include <string_view>

#include "platform/note_internal.h"

namespace plat::store {
namespace {

// Below this many items a walk is as quick as the index and costs nothing.
constexpr size_t kIndexFrom = 32;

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
  if (index.position.size() <= serial) index.position.resize(size_t{serial} + 1, UINT32_MAX);
  index.position[serial] = static_cast<uint32_t>(position);
}

void Build(const Note& note) {
  ItemIndex& index = note.index;
  index.by_name.clear();
  index.position.clear();
  index.by_name.reserve(note.items.size());
  for (size_t i = 0; i < note.items.size(); ++i) {
    index.by_name.emplace(NameHash(note.items[i].name), note.items[i].serial);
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

size_t PositionOf(const Note& note, uint16_t serial) {
  const std::vector<uint32_t>& position = note.index.position;
  if (serial >= position.size() || position[serial] >= note.items.size()) return std::string_view::npos;
  const size_t at = position[serial];
  assert(note.items[at].serial == serial);
  return at;
}

bool Current(const Note& note, size_t items_before) {
  return note.index.valid && note.index.indexed == items_before;
}

}  // namespace

size_t FindByName(const Note& note, std::string_view name, size_t from) {
  if (!Indexed(note)) {
    for (size_t i = from; i < note.items.size(); ++i)
      if (SameName(note.items[i].name, name)) return i;
    return std::string_view::npos;
  }
  size_t first = std::string_view::npos;
  const auto [begin, end] = note.index.by_name.equal_range(NameHash(name));
  for (auto it = begin; it != end; ++it) {
    const size_t at = PositionOf(note, it->second);
    if (at != std::string_view::npos && at >= from && at < first && SameName(note.items[at].name, name)) first = at;
  }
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
  const Item& item = note.items[position];
  note.index.by_name.emplace(NameHash(item.name), item.serial);
  Place(note.index, item.serial, position);
  note.index.indexed = note.items.size();
}

void IndexItemReplaced(const Note& note, size_t position, uint16_t old_serial) {
  if (!Current(note, note.items.size())) return;
  ItemIndex& index = note.index;
  const Item& item = note.items[position];
  const uint64_t hash = NameHash(item.name);
  const auto [begin, end] = index.by_name.equal_range(hash);
  for (auto it = begin; it != end; ++it)
    if (it->second == old_serial) {
      index.by_name.erase(it);
      break;
    }
  if (old_serial < index.position.size()) index.position[old_serial] = UINT32_MAX;
  index.by_name.emplace(hash, item.serial);
  Place(index, item.serial, position);
}

void IndexItemsRemoved(const Note& note) { note.index.valid = false; }

}  // namespace plat::store
