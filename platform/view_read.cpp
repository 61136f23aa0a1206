// Reading the entries of an open view: positions, navigation, batches and
// key search.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/collate.h"
#include "platform/item.h"
#include "platform/memory.h"
#include "platform/status.h"
#include "platform/store_paths.h"
#include "platform/view_internal.h"

namespace plat::view {
namespace {

// Resolves positions in an open view, steps between entries, copies them out in batches and finds
// them by key. Entries sit in one array in view order, while parent, child and root links form a
// tree over the same indexes. EntryAt turns a caller's position into an index, Move steps from it,
// and PositionOf writes the result back, so a later read can continue there. Two values that are
// no index travel the same way: kNoEntry for nowhere, kBeforeFirst for the place ahead of entry 0.
// Key search fills the collection's find indexes on first use.
constexpr uint32_t kBeforeFirst = 0xFFFFFFFEu;
// Levels count from 0, so a position holds up to 32 tumbler numbers; EntryAt and ViewPositionText
// refuse a higher level before they index the tumbler.
constexpr uint16_t kMaxLevel = 31;

// Both kNoEntry and kBeforeFirst lie beyond the array's indexes, so this one test turns them away
// too.
bool IsEntry(const Collection& c, uint32_t e) { return e < c.entries.size(); }

// The list includes e itself, at index ordinal - 1; the peer moves rely on that.
const std::vector<uint32_t>& Siblings(const Collection& c, uint32_t e) {
  const uint32_t parent = c.entries[e].parent;
  return parent == kNoEntry ? c.roots : c.entries[parent].children;
}

uint32_t TopOf(const Collection& c, uint32_t e) {
  while (c.entries[e].parent != kNoEntry) e = c.entries[e].parent;
  return e;
}

bool KnownNavigator(uint16_t navigator) {
  switch (navigator) {
    case NAVIGATE_CURRENT: case NAVIGATE_NEXT: case NAVIGATE_PARENT: case NAVIGATE_CHILD:
    case NAVIGATE_NEXT_PEER: case NAVIGATE_PREV_PEER: case NAVIGATE_FIRST_PEER:
    case NAVIGATE_LAST_PEER: case NAVIGATE_PREV: case NAVIGATE_NEXT_MAIN:
    case NAVIGATE_PREV_MAIN: case NAVIGATE_ALL_DESCENDANTS:
      return true;
    default:
      return false;
  }
}

// The entry `navigator` leads to from e (kNoEntry: none).
uint32_t Move(const Collection& c, uint32_t e, uint16_t navigator, uint16_t floor) {
  const uint32_t size = static_cast<uint32_t>(c.entries.size());
  if (e == kBeforeFirst) {
    // From before the first entry, only these forward moves lead anywhere, and they lead to entry
    // 0. Even NAVIGATE_CURRENT gives kNoEntry, as there is no entry to stay on.
    const bool forward = navigator == NAVIGATE_NEXT || navigator == NAVIGATE_NEXT_MAIN ||
                         navigator == NAVIGATE_ALL_DESCENDANTS || navigator == NAVIGATE_NEXT_PEER;
    return forward && size ? 0 : kNoEntry;
  }
  if (!IsEntry(c, e)) return kNoEntry;
  const Entry& entry = c.entries[e];
  switch (navigator) {
    case NAVIGATE_CURRENT: return e;
    case NAVIGATE_NEXT: return e + 1 < size ? e + 1 : kNoEntry;
    case NAVIGATE_PREV: return e > 0 ? e - 1 : kNoEntry;
    case NAVIGATE_PARENT: return entry.parent;
    case NAVIGATE_CHILD: return entry.children.empty() ? kNoEntry : entry.children.front();
    case NAVIGATE_NEXT_PEER: {
      const auto& peers = Siblings(c, e);
      // The ordinal is 1-based, so it is also the index of the next peer: the entry with ordinal 2
      // is peers[1], and peers[2] follows it.
      return entry.ordinal < peers.size() ? peers[entry.ordinal] : kNoEntry;
    }
    case NAVIGATE_PREV_PEER: {
      const auto& peers = Siblings(c, e);
      // Ordinal 2 gives peers[0]; ordinal 1 has nothing before it.
      return entry.ordinal > 1 ? peers[entry.ordinal - 2] : kNoEntry;
    }
    case NAVIGATE_FIRST_PEER: return Siblings(c, e).front();
    case NAVIGATE_LAST_PEER: return Siblings(c, e).back();
    case NAVIGATE_NEXT_MAIN: {
      const uint32_t top = TopOf(c, e);
      // The move starts from the top ancestor, so from deep inside the second tree it leads to the
      // third root, whatever still follows inside the second.
      return c.entries[top].ordinal < c.roots.size() ? c.roots[c.entries[top].ordinal] : kNoEntry;
    }
    case NAVIGATE_PREV_MAIN: {
      const uint32_t top = TopOf(c, e);
      return c.entries[top].ordinal > 1 ? c.roots[c.entries[top].ordinal - 2] : kNoEntry;
    }
    case NAVIGATE_ALL_DESCENDANTS:
      // Descendants directly follow their ancestor in view order, so the first entry above the
      // floor ends the subtree. The floor stays fixed during the walk; comparing with the current
      // entry's level instead would lose the rest after a return from a deeper branch.
      return e + 1 < size && c.entries[e + 1].level >= floor ? e + 1 : kNoEntry;
    default:
      return kNoEntry;
  }
}

// ---- the bytes of one entry

void PutWord(std::vector<uint8_t>* out, uint16_t v) {
  out->push_back(static_cast<uint8_t>(v));
  out->push_back(static_cast<uint8_t>(v >> 8));
}
void PutDword(std::vector<uint8_t>* out, uint32_t v) {
  PutWord(out, static_cast<uint16_t>(v));
  PutWord(out, static_cast<uint16_t>(v >> 16));
}

void PutSummary(const Entry& entry, std::vector<uint8_t>* out) {
  // The total counts its own word, the word for the number of values and one length word per
  // value. Two values of 5 and 10 bytes give 4 + 4 + 15 = 23.
  size_t total = 4 + 2 * entry.values.size();
  for (const auto& v : entry.values) total += v.size();
  PutWord(out, static_cast<uint16_t>(std::min<size_t>(total, 0xFFFF)));
  PutWord(out, static_cast<uint16_t>(entry.values.size()));
  for (const auto& v : entry.values) PutWord(out, static_cast<uint16_t>(v.size()));
  for (const auto& v : entry.values) out->insert(out->end(), v.begin(), v.end());
}

// Appends the fields the mask asks for without padding or tags. The order of the tests is
// therefore the layout, and a reader must walk the fields in the same order with the same mask.
void PutEntry(const Collection& c, uint32_t e, uint32_t mask, std::vector<uint8_t>* out) {
  const Entry& entry = c.entries[e];
  if (mask & READ_MASK_NOTEID) PutDword(out, entry.note_id);
  if (mask & READ_MASK_NOTEUNID) {
    const auto* unid = reinterpret_cast<const uint8_t*>(&entry.unid);
    out->insert(out->end(), unid, unid + sizeof entry.unid);
  }
  if (mask & READ_MASK_NOTECLASS) PutWord(out, entry.note_class);
  // The count includes the entry itself.
  if (mask & READ_MASK_INDEXSIBLINGS) PutDword(out, static_cast<uint32_t>(Siblings(c, e).size()));
  if (mask & READ_MASK_INDEXCHILDREN) PutDword(out, static_cast<uint32_t>(entry.children.size()));
  if (mask & READ_MASK_INDEXDESCENDANTS) PutDword(out, entry.descendants);
  if (mask & READ_MASK_INDENTLEVELS) PutWord(out, entry.indent);
  if (mask & READ_MASK_SUMMARYVALUES) PutSummary(entry, out);
  if (mask & READ_MASK_INDEXPOSITION) {
    COLLECTIONPOSITION position{};
    PositionOf(c, e, &position);
    PutWord(out, position.Level);
    out->push_back(position.MinLevel);
    out->push_back(position.MaxLevel);
    // The length varies with the depth: one dword per level, so a top entry takes 4 + 4 bytes and
    // an entry at level 2 takes 4 + 12.
    for (uint16_t k = 0; k <= position.Level; ++k) PutDword(out, position.Tumbler[k]);
  }
}

// ViewReadEntries refuses bits outside this set, so a field added to PutEntry must be added here
// as well.
constexpr uint32_t kKnownMask = READ_MASK_NOTEID | READ_MASK_NOTEUNID | READ_MASK_NOTECLASS |
                                READ_MASK_INDEXSIBLINGS | READ_MASK_INDEXCHILDREN |
                                READ_MASK_INDEXDESCENDANTS | READ_MASK_INDENTLEVELS |
                                READ_MASK_SUMMARYVALUES | READ_MASK_INDEXPOSITION;

// Passes the bytes on in a newly allocated memory block whose handle then belongs to the caller.
// Without a buffer pointer the caller learns just the length; with no bytes the handle stays 0 and
// the call still succeeds.
[[nodiscard]] STATUS HandOut(const std::vector<uint8_t>& bytes, DHANDLE* buffer, uint32_t* length) {
  if (buffer) *buffer = 0;
  if (length) *length = static_cast<uint32_t>(bytes.size());
  if (bytes.empty() || buffer == nullptr) return NOERROR;
  DHANDLE handle = 0;
  STATUS status = MemAlloc(bytes.size(), &handle);
  if (status != NOERROR) return status;
  std::memcpy(MemLock(handle), bytes.data(), bytes.size());
  MemUnlock(handle);
  *buffer = handle;
  return NOERROR;
}

// ---- key search

// A single value as the text a key is compared with.
std::string ValueText(const std::string& value) {
  if (value.size() < 2) return {};
  const uint16_t type = static_cast<uint16_t>(static_cast<uint8_t>(value[0]) |
                                              static_cast<uint8_t>(value[1]) << 8);
  // Text is returned whole and so is not bound by the size of the buffer below.
  if (type == TYPE_TEXT) return value.substr(2);
  char text[256];
  const uint32_t n = ValueToText(value.data(), static_cast<uint32_t>(value.size()), text,
                                 sizeof text, ";");
  return std::string(text, n);
}

uint16_t CollateFlagsFor(uint16_t find_flags) {
  // The collation flags name the differences that count, while the find flags name those to
  // ignore. Ignoring case alone therefore still leaves accents significant, and a result of 0
  // ignores both.
  if (!(find_flags & FIND_CASE_INSENSITIVE)) return COLLATE_ACCENT_SENSITIVE | COLLATE_CASE_SENSITIVE;
  return (find_flags & FIND_ACCENT_INSENSITIVE) ? 0 : COLLATE_ACCENT_SENSITIVE;
}

// The bytes a text compares as under the find flags (case and accents
// aside): equal bytes, equal texts.
std::string Comparable(const std::string& text, uint16_t find_flags) {
  // With neither flag set the raw bytes serve as they are, which also lets FindIndexed test a
  // prefix on them.
  if (!(find_flags & (FIND_CASE_INSENSITIVE | FIND_ACCENT_INSENSITIVE))) return text;
  return CollateSortKey(text.data(), static_cast<uint32_t>(text.size()), CollateFlagsFor(find_flags));
}

// Builds the index for one kind of comparison once and keeps it in the collection, so the entries
// must be complete before the first search; later changes to them would not show. The returned
// reference stays valid when further kinds are added, because a std::map does not move its
// elements.
const FindIndex& IndexFor(Collection& c, uint16_t find_flags) {
  // Other flags, such as FIND_PARTIAL, do not alter the compared bytes, so searches that differ in
  // those share an index.
  const uint16_t kind = find_flags & (FIND_CASE_INSENSITIVE | FIND_ACCENT_INSENSITIVE);
  auto found = c.find_indexes.find(kind);
  if (found != c.find_indexes.end()) return found->second;
  FindIndex index;
  for (uint32_t e = 0; e < c.entries.size(); ++e)
    if (c.entries[e].main) index.emplace_back(Comparable(ValueText(c.entries[e].first_key), kind), e);
  // Pairs order by text and then by entry number, which keeps entries with equal texts in view
  // order.
  std::sort(index.begin(), index.end());
  return c.find_indexes.emplace(kind, std::move(index)).first->second;
}

// A key that must equal the value, or begin it: found through the index.
void FindIndexed(Collection& c, const std::string& key, uint16_t flags, std::vector<uint32_t>* hits) {
  const FindIndex& index = IndexFor(c, flags);
  const std::string wanted = Comparable(key, flags);
  // Entry number 0 is the smallest possible, so the search lands on the first pair whose text is
  // not below the wanted one, ahead of every duplicate.
  auto at = std::lower_bound(index.begin(), index.end(), std::make_pair(wanted, uint32_t{0}));
  for (; at != index.end(); ++at) {
    const bool hit = (flags & FIND_PARTIAL) ? at->first.compare(0, wanted.size(), wanted) == 0
                                           : at->first == wanted;
    // Matches lie next to each other in the sorted index, so the first miss ends the search. For
    // the partial key "ab" among "aa", "ab", "abc" and "b", it starts at "ab" and stops at "b".
    if (!hit) break;
    hits->push_back(at->second);
  }
}

// A key that must begin the value without regard to case: compared entry
// by entry, on as many bytes of the value as the key has.
void FindPrefixNoCase(const Collection& c, const std::string& key, uint16_t flags,
                      std::vector<uint32_t>* hits) {
  // The index holds the sort bytes of whole texts, while this comparison needs each text cut to
  // the key's length, so every main document is visited.
  for (uint32_t e = 0; e < c.entries.size(); ++e) {
    if (!c.entries[e].main) continue;
    const std::string text = ValueText(c.entries[e].first_key);
    // The key "smi" is compared with "Smi" out of "Smith". A value shorter than the key goes in
    // whole with its own length, and the key keeps its full length.
    const uint32_t compared = static_cast<uint32_t>(std::min(text.size(), key.size()));
    if (CollateCompare(text.data(), compared, key.data(), static_cast<uint32_t>(key.size()),
                       CollateFlagsFor(flags)) != 0)
      continue;
    hits->push_back(e);
  }
}

}  // namespace

std::vector<uint32_t> MatchingEntries(Collection& c, const std::string& key, uint16_t find_flags) {
  std::vector<uint32_t> hits;
  // Without a sort key there is no first key to compare, so nothing matches.
  if (c.design.keys.empty()) return hits;
  const bool no_case = find_flags & (FIND_CASE_INSENSITIVE | FIND_ACCENT_INSENSITIVE);
  if ((find_flags & FIND_PARTIAL) && no_case)
    FindPrefixNoCase(c, key, find_flags, &hits);
  else
    FindIndexed(c, key, find_flags, &hits);
  // Index hits arrive in text order, and with a partial key the texts can differ. Entry numbers
  // follow view order, so sorting them restores it, and ViewFindByKey can take the front as the
  // first match.
  std::sort(hits.begin(), hits.end());
  return hits;
}

// Follows the tumbler down from the roots, each number being a 1-based place among siblings. The
// position 2.3 takes the second root and then its third child; a number beyond its list gives
// kNoEntry.
uint32_t EntryAt(const Collection& c, const COLLECTIONPOSITION& position) {
  if (position.Level > kMaxLevel) return kNoEntry;
  // A lone 0 is a valid start ahead of the first entry, whereas a 0 at any other place is refused
  // in the loop.
  if (position.Level == 0 && position.Tumbler[0] == 0) return kBeforeFirst;
  const std::vector<uint32_t>* list = &c.roots;
  uint32_t e = kNoEntry;
  for (uint16_t k = 0; k <= position.Level; ++k) {
    const uint32_t t = position.Tumbler[k];
    if (t == 0 || t > list->size()) return kNoEntry;
    e = (*list)[t - 1];
    list = &c.entries[e].children;
  }
  return e;
}

// Climbs from the entry to its root collecting ordinals, then writes them in reverse. The third
// child of the second root collects 3, 2 and becomes Level 1 with tumbler 2, 3. The argument must
// be a real entry, since the level is derived from at least one step.
void PositionOf(const Collection& c, uint32_t e, COLLECTIONPOSITION* position) {
  uint32_t path[kMaxLevel + 1];
  uint16_t depth = 0;
  for (uint32_t at = e; at != kNoEntry && depth <= kMaxLevel; at = c.entries[at].parent)
    path[depth++] = c.entries[at].ordinal;
  // The level limits belong to the caller's read and must outlast the reset below; ViewReadEntries
  // finds its floor there on the next call.
  const uint8_t min_level = position->MinLevel, max_level = position->MaxLevel;
  *position = COLLECTIONPOSITION{};
  position->Level = static_cast<uint16_t>(depth - 1);
  position->MinLevel = min_level;
  position->MaxLevel = max_level;
  for (uint16_t k = 0; k < depth; ++k) position->Tumbler[k] = path[depth - 1 - k];
}

}  // namespace plat::view

namespace plat {

using namespace view;

// Makes the position 1, the first top entry itself, unlike an all-zero position, which stands
// ahead of it.
void ViewPositionFirst(COLLECTIONPOSITION* position) {
  if (position == nullptr) return;
  *position = COLLECTIONPOSITION{};
  position->Tumbler[0] = 1;
}

[[nodiscard]] STATUS ViewPositionText(const COLLECTIONPOSITION* position, char* text, size_t size) {
  if (position == nullptr || text == nullptr || size == 0) return ERR_BAD_ARGUMENT;
  if (position->Level > kMaxLevel) return ERR_BAD_ARGUMENT;
  std::string out;
  for (uint16_t k = 0; k <= position->Level; ++k) {
    if (k) out += '.';
    out += std::to_string(position->Tumbler[k]);
  }
  return store::CopyOut(out, text, size);
}

[[nodiscard]] STATUS ViewReadEntries(HCOLLECTION collection, COLLECTIONPOSITION* position,
                       uint16_t skip_navigator, uint32_t skip_count, uint16_t return_navigator,
                       uint32_t return_count, uint32_t return_mask, DHANDLE* buffer,
                       uint32_t* buffer_length, uint32_t* skipped, uint32_t* returned,
                       uint16_t* signal_flags) {
  // Outputs are cleared ahead of the checks, so they hold zeros when an argument or handle is
  // refused.
  if (buffer) *buffer = 0;
  if (buffer_length) *buffer_length = 0;
  if (skipped) *skipped = 0;
  if (returned) *returned = 0;
  if (signal_flags) *signal_flags = 0;
  const Collection* c = GetCollection(collection);
  if (c == nullptr) return ERR_INVALID_HANDLE;
  if (position == nullptr || !KnownNavigator(skip_navigator) || !KnownNavigator(return_navigator) ||
      (return_mask & ~kKnownMask))
    return ERR_BAD_ARGUMENT;
  uint32_t at = EntryAt(*c, *position);
  // A read of all descendants stays below the entry it starts from.
  if (return_navigator == NAVIGATE_ALL_DESCENDANTS && position->MinLevel == 0)
    position->MinLevel = IsEntry(*c, at) ? static_cast<uint8_t>(c->entries[at].level + 1) : 0;
  // A floor set by an earlier call remains in the position, so a continued read keeps to the
  // original subtree although it now starts deeper. Starting at level 1 sets the floor to 2.
  const uint16_t floor = position->MinLevel;
  uint32_t moved = 0;
  for (; moved < skip_count && at != kNoEntry; ++moved) {
    const uint32_t next = Move(*c, at, skip_navigator, floor);
    if (next == kNoEntry) break;
    at = next;
  }
  if (skipped) *skipped = moved;
  // The position follows even a skip that fell short, and then names the last entry reached.
  if (IsEntry(*c, at)) PositionOf(*c, at, position);
  if (moved < skip_count) return NOERROR;  // skipped past the end
  // A read that still stands before the first entry begins at entry 0 if its navigator goes
  // forward, and otherwise returns nothing.
  if (at == kBeforeFirst) at = Move(*c, at, return_navigator, floor);
  // The entry a descendants read starts from lies above its own floor, so without a skip nothing
  // is returned. Skipping one with NAVIGATE_NEXT reaches the first child, or a non-descendant,
  // which this test also drops.
  if (return_navigator == NAVIGATE_ALL_DESCENDANTS && IsEntry(*c, at) && c->entries[at].level < floor)
    at = kNoEntry;
  std::vector<uint8_t> bytes;
  uint32_t count = 0, last = kNoEntry;
  // NAVIGATE_CURRENT does not move, so without this cap the same entry would be returned again and
  // again.
  const uint32_t wanted = return_navigator == NAVIGATE_CURRENT ? std::min<uint32_t>(return_count, 1)
                                                               : return_count;
  bool cut = false;
  while (count < wanted && IsEntry(*c, at)) {
    const size_t mark = bytes.size();
    PutEntry(*c, at, return_mask, &bytes);
    // The first entry is kept even when it alone exceeds the limit; otherwise a caller could not
    // get past it. A later one that does not fit is taken off again and left for the next call.
    if (bytes.size() > VIEW_READ_BUFFER_LIMIT && count > 0) {
      bytes.resize(mark);
      cut = true;
      break;
    }
    ++count;
    last = at;
    at = Move(*c, at, return_navigator, floor);
  }
  // The position rests on the last entry returned, not on the next one, so a caller continues by
  // skipping one entry first.
  if (last != kNoEntry) PositionOf(*c, last, position);
  if (returned) *returned = count;
  // The signal tells of a batch cut by the size limit; reaching the requested count does not raise
  // it.
  if (signal_flags && cut) *signal_flags |= SIGNAL_MORE_TO_DO;
  return HandOut(bytes, buffer, buffer_length);
}

[[nodiscard]] STATUS ViewFindByKey(HCOLLECTION collection, const char* key, uint16_t key_length,
                     uint16_t find_flags, COLLECTIONPOSITION* position, uint32_t* matches) {
  if (matches) *matches = 0;
  Collection* c = GetCollection(collection);
  if (c == nullptr) return ERR_INVALID_HANDLE;
  if (key == nullptr || position == nullptr) return ERR_BAD_ARGUMENT;
  const std::vector<uint32_t> hits = MatchingEntries(*c, std::string(key, key_length), find_flags);
  if (hits.empty()) return ERR_NO_MATCH;
  // PositionOf keeps the level limits, so an old floor would otherwise carry over into a
  // descendants read from the found entry.
  position->MinLevel = 0;
  PositionOf(*c, hits.front(), position);
  if (matches) *matches = static_cast<uint32_t>(hits.size());
  return NOERROR;
}

[[nodiscard]] STATUS ViewColumnValue(HCOLLECTION collection, const COLLECTIONPOSITION* position, uint16_t column,
                       DHANDLE* value, uint32_t* length) {
  if (value) *value = 0;
  if (length) *length = 0;
  const Collection* c = GetCollection(collection);
  if (c == nullptr) return ERR_INVALID_HANDLE;
  if (position == nullptr || value == nullptr) return ERR_BAD_ARGUMENT;
  const uint32_t e = EntryAt(*c, *position);
  // A position before the first entry names no entry and is refused here as well.
  if (!IsEntry(*c, e)) return ERR_NOTE_NOT_FOUND;
  const Entry& entry = c->entries[e];
  if (column >= entry.values.size()) return ERR_BAD_ARGUMENT;
  const std::string& v = entry.values[column];
  // The bytes include the type word. An entry without a value in this column succeeds with handle
  // 0 and length 0.
  return HandOut(std::vector<uint8_t>(v.begin(), v.end()), value, length);
}

}  // namespace plat
