// Reading what a view note says about its entries: folder or view, the
// selection formula, the columns and the sort keys.
#include <cstring>

#include "platform/collate.h"
#include "platform/formula.h"
#include "platform/item.h"
#include "platform/memory.h"
#include "platform/note.h"
#include "platform/note_internal.h"
#include "platform/status.h"
#include "platform/view_internal.h"

namespace plat::view {
namespace {

// The value of the first item of a name, after its type word; false when
// the note has none of that type.
bool ItemValue(NOTEHANDLE note, const char* name, uint16_t type, std::vector<uint8_t>* out) {
  // The item's length counts the leading type word, so a length of 2 gives an empty value and
  // still returns true. On success the old content of out is replaced; on failure it is left
  // alone.
  ItemRef ref{};
  if (ItemFind(note, name, static_cast<uint16_t>(std::strlen(name)), &ref) != NOERROR) return false;
  if (ref.type != type || ref.length < 2) return false;
  const auto* p = static_cast<const uint8_t*>(LockBlock(ref.value));
  if (p == nullptr) return false;
  // The bytes are copied because the pointer is only good while the block is locked.
  out->assign(p + 2, p + ref.length);
  UnlockBlock(ref.value);
  return true;
}

// A compiled formula this platform can run; anything else is dropped.
std::vector<uint8_t> OwnFormula(std::vector<uint8_t> compiled) {
  if (compiled.empty()) return compiled;
  // Starting a computation is the test: if it succeeds, the handle is closed again at once and the
  // bytes are kept. Otherwise the result is empty, which callers cannot tell from having no
  // formula.
  FORMULAHANDLE compute = 0;
  if (FormulaComputeStart(compiled.data(), static_cast<uint32_t>(compiled.size()), &compute) != NOERROR)
    return {};
  FormulaComputeEnd(compute);
  return compiled;
}

uint16_t CollateFlags(uint8_t descriptor_flags) {
  uint16_t flags = 0;
  if (descriptor_flags & COLLATE_ACCENTS) flags |= COLLATE_ACCENT_SENSITIVE;
  if (descriptor_flags & COLLATE_CASE) flags |= COLLATE_CASE_SENSITIVE;
  return flags;
}

// Returns the first match, so a later column with the same item name is not reached. The column
// count means no match.
size_t ColumnNamed(const Design& d, const std::string& name) {
  for (size_t i = 0; i < d.columns.size(); ++i)
    if (store::SameName(d.columns[i].item_name, name)) return i;
  return d.columns.size();
}

void KeysFromCollation(const Collation& collation, Design* d) {
  for (const CollationKey& key : collation.keys) {
    const size_t column = ColumnNamed(*d, key.name);
    // A key that names no column is dropped, and the keys after it move up one place.
    if (column == d->columns.size()) continue;
    SortKey k;
    k.column = column;
    k.descending = key.flags & COLLATE_DESCENDING;
    // Either the collation descriptor or the column's own flag is enough to make the key a
    // category.
    k.category = key.key_type == COLLATE_KEY_CATEGORY || (d->columns[column].flags & VCF_CATEGORIZED);
    k.collate_flags = CollateFlags(key.flags);
    d->keys.push_back(k);
  }
}

// Keys follow column order here, and collate_flags keeps the default that SortKey gives it. With
// columns plain, sorted, categorized, the keys are columns 1 and 2.
void KeysFromColumns(Design* d) {
  for (size_t i = 0; i < d->columns.size(); ++i) {
    const uint16_t flags = d->columns[i].flags;
    if (!(flags & (VCF_SORTED | VCF_CATEGORIZED))) continue;
    SortKey k;
    k.column = i;
    k.descending = flags & VCF_DESCENDING;
    k.category = flags & VCF_CATEGORIZED;
    d->keys.push_back(k);
  }
}

// Fills the design in place, so a failure can leave the folder flag and selection already set.
[[nodiscard]] STATUS ReadViewNote(NOTEHANDLE note, Design* d) {
  uint16_t note_class = 0;
  // a note without a class keeps 0 and is not taken as a view
  (void)NoteGetHeader(note, NOTE_CLASS, &note_class);
  if ((note_class & NOTE_CLASS_ALL) != NOTE_CLASS_VIEW) return ERR_BAD_ARGUMENT;
  char flags[64] = {};
  ItemGetText(note, "$Flags", flags, sizeof flags);
  d->folder = std::strchr(flags, 'F') != nullptr;
  std::vector<uint8_t> bytes;
  if (ItemValue(note, "$Formula", TYPE_FORMULA, &bytes)) d->selection = OwnFormula(std::move(bytes));
  if (ItemValue(note, "$ViewFormat", TYPE_VIEW_FORMAT, &bytes)) {
    ViewFormat format;
    STATUS status = ParseViewFormat(bytes.data(), bytes.size(), &format);
    // A view format that does not parse fails the whole load, whereas a bad collation below only
    // changes where the keys come from.
    if (status != NOERROR) return status;
    for (ViewFormatColumn& c : format.columns) {
      Column column;
      column.item_name = std::move(c.item_name);
      column.formula = OwnFormula(std::move(c.formula));
      column.flags = c.flags;
      d->columns.push_back(std::move(column));
    }
  }
  Collation collation;
  // A collation that parses is final even if none of its keys match a column: the design then has
  // no keys, and the column flags are not consulted.
  if (ItemValue(note, "$Collation", 2, &bytes) &&
      ParseCollation(bytes.data(), bytes.size(), &collation) == NOERROR) {
    KeysFromCollation(collation, d);
  } else {
    KeysFromColumns(d);
  }
  return NOERROR;
}

}  // namespace

[[nodiscard]] STATUS LoadDesign(DBHANDLE db, NOTEID view_note_id, Design* d) {
  *d = Design{};
  d->note_id = view_note_id;
  // This ID is answered without opening a note: one "$TITLE" column with no formula, and no sort
  // keys.
  if (view_note_id == NOTE_ID_DESIGN_COLLECTION) {
    d->design_collection = true;
    d->columns.push_back(Column{"$TITLE", {}, 0});
    return NOERROR;
  }
  NOTEHANDLE note = 0;
  STATUS status = NoteOpen(db, view_note_id, OPEN_DEFAULT, &note);
  if (status != NOERROR) return status;
  // without an ID the design keeps note ID 0
  (void)NoteGetHeader(note, NOTE_ID, &d->note_id);
  // The status is held until the note is closed, so the handle is released on failure too.
  status = ReadViewNote(note, d);
  NoteClose(note);
  return status;
}

}  // namespace plat::view
