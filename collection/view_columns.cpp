// The columns of a view, read from its "$ViewFormat" item structure by
// structure. The value is outside input: every read is checked against its
// length first.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "RAZAviZiredod.h"
#include "collection/view_reading.h"
#include "platform/charset.h"
#include "platform/design.h"
#include "platform/formula.h"
#include "platform/item.h"
#include "platform/memory.h"
#include "platform/note.h"
#include "platform/odsconv.h"
#include "platform/status.h"
#include "richtext/construct/construct.h"
#include "richtext/records/records.h"
#include "session/session.h"

namespace {

// Structure types of the view format.
enum : uint16_t {
  kViewFormatHeader = 42,
  kViewTableFormat = 29,
  kViewColumnFormat = 30,
  kViewTableFormat2 = 43,
  kViewColumnFormat2 = 428,
  kViewTableFormat3 = 707,
};

// Column flags.
enum : uint16_t {
  kColumnCategorized = 0x0002,
  kColumnResponseOnly = 0x0010,
  kColumnIcon = 0x0040,
  // Covers four bits; KeepsColumn drops the column when any of them is set.
  kColumnTotals = 0x003C,  // in the second flags word: a total or subtotal
  // Tested in the second flags word as well, by MakeColumn.
  kColumnValuesAsLinks = 0x2000,
};

inline constexpr uint8_t kViewFormatVersion = 1;
inline constexpr uint8_t kFirstCalendarClass = 16;

// A forward reader over bytes it does not own, so the value must stay locked while it is in use.
// position_ never passes length_, because both methods that move it ask Has first.
class Cursor {
 public:
  Cursor(const uint8_t* data, uint32_t length) : data_(data), length_(length) {}
  // Subtracts from the length instead of adding to the position: position_ + bytes could wrap
  // around and let an oversized request through, while the difference cannot go below zero.
  bool Has(uint32_t bytes) const { return bytes <= length_ - position_; }
  uint32_t Left() const { return length_ - position_; }
  const uint8_t* Here() const { return data_ + position_; }
  bool Skip(uint32_t bytes) {
    if (!Has(bytes)) return false;
    position_ += bytes;
    return true;
  }
  // The next structure of a type, copied into `out` (its canonical size).
  bool Structure(uint16_t type, uint8_t* out) {
    // A size of 0 is refused, since nothing could be read or stepped over. The caller's buffer
    // must hold the whole structure; its size is not passed in and so cannot be checked here.
    const uint16_t size = plat::OdsLength(type);
    if (size == 0 || !Has(size)) return false;
    const void* from = Here();
    plat::OdsReadMemory(&from, type, out);
    position_ += size;
    return true;
  }

 private:
  const uint8_t* data_;
  uint32_t length_;
  uint32_t position_ = 0;
};

struct ColumnFormat {
  uint16_t flags;
  // Also the order in which the four pieces lie in the column's variable data, without terminators
  // between them.
  uint16_t lengths[4];  // item name, title, formula, constant
  uint16_t width;
  uint32_t font;
  uint16_t flags2;
};

// Expects a record already converted by OdsReadMemory. The four lengths sit at offsets 4, 6, 8 and
// 10, which puts the width at 12.
ColumnFormat ColumnFormatOf(const uint8_t* raw) {
  ColumnFormat c{};
  c.flags = ReadWord(raw + 2);
  for (int i = 0; i < 4; ++i) c.lengths[i] = ReadWord(raw + 4 + 2 * i);
  c.width = ReadWord(raw + 12);
  c.font = ReadDword(raw + 14);
  c.flags2 = ReadWord(raw + 18);
  return c;
}

// The number is the stored position counted from 1, not the count of kept columns. The skip option
// therefore drops a categorized column in first place, while a categorized second column stays.
bool KeepsColumn(const ColumnFormat& c, uint32_t number, int skip_first_categorized) {
  if (c.flags & (kColumnIcon | kColumnResponseOnly)) return false;
  if (c.flags2 & kColumnTotals) return false;
  if (skip_first_categorized && number == 1 && (c.flags & kColumnCategorized)) return false;
  return true;
}

// Copies the stored text into its field, cut between two characters to fit.
void CopyCut(char* to, size_t size, const uint8_t* from, uint32_t length) {
  // The limit of size - 1 reserves the terminator's byte, so size must be at least 1.
  const size_t n =
      plat::WholeCharacterLength(plat::CS_LMBCS, std::string_view(reinterpret_cast<const char*>(from), length), size - 1);
  memcpy(to, from, n);
  to[n] = '\0';
}

// The stored bytes carry no terminator, hence the extra byte. A length of 0 gives an empty text,
// not null, so callers can take null as a shortage.
char* PoolText(RAZAviZiredod* session, const void* bytes, uint32_t length) {
  auto* text = static_cast<char*>(TARNO_ALLOC(session, length + 1, 0));
  if (!text) return nullptr;
  memcpy(text, bytes, length);
  text[length] = '\0';
  return text;
}

// The formula turned back into text, in a pool block. A formula the
// platform cannot turn into text stays null; a shortage answers 263.
[[nodiscard]] plat::STATUS FormulaText(RAZAviZiredod* session, const uint8_t* compiled, uint32_t length,
                                       char** out) {
  *out = nullptr;
  plat::DHANDLE text = 0;
  uint32_t text_length = 0;
  const plat::STATUS decompiled = plat::FormulaDecompile(compiled, length, &text, &text_length);
  if (decompiled == plat::ERR_NO_MEMORY) return kStatusOutOfMemory;
  if (decompiled != 0) return 0;
  // The text is copied into the session's pool before the platform's block is freed. A lock that
  // yields null is answered as a shortage, like a failed copy.
  const void* bytes = plat::MemLock(text);
  *out = bytes ? PoolText(session, bytes, text_length) : nullptr;
  plat::MemUnlock(text);
  plat::MemFree(text);
  return *out ? 0 : kStatusOutOfMemory;
}

// The column's formula and constant texts, when it has them; 263 when
// either cannot be had for a shortage.
[[nodiscard]] plat::STATUS ReadColumnFormulas(RAZAviZiredod* session, const ColumnFormat& c, const uint8_t* variable,
                                              view_column* column) {
  // The pieces follow one another: with lengths 5, 8, 20 and 3 the formula starts at 13 and the
  // constant at 33. No bounds are checked here; the caller has already stepped the cursor over all
  // four lengths.
  const uint8_t* formula = variable + c.lengths[0] + c.lengths[1];
  if (c.lengths[2]) {
    if (const plat::STATUS status = FormulaText(session, formula, c.lengths[2], &column->formula)) return status;
  }
  if (c.lengths[3]) {
    column->constant = PoolText(session, formula + c.lengths[2], c.lengths[3]);
    if (!column->constant) return kStatusOutOfMemory;
  }
  return 0;
}

// A column record for a kept column; null when it, or a text it asks for,
// cannot be allocated.
view_column* MakeColumn(RAZAviZiredod* session, const ColumnFormat& c, const uint8_t* variable,
                        uint16_t number, int with_formulas) {
  auto* column = static_cast<view_column*>(TARNO_ALLOC(session, sizeof(view_column), 1));
  if (!column) return nullptr;
  // The null links and texts matter beyond the defaults: FreeViewColumns follows next and tests
  // formula and constant, also for a column that is given up half filled.
  memset(column, 0, sizeof *column);
  CopyCut(column->item_name, sizeof column->item_name, variable, c.lengths[0]);
  CopyCut(column->title, sizeof column->title, variable + c.lengths[0], c.lengths[1]);
  // Four times the stored width, held to the field's 16 bits.
  column->width = static_cast<uint16_t>(std::min<uint32_t>(uint32_t{c.width} * 4, UINT16_MAX));
  column->font = c.font;
  column->categorized = (c.flags & kColumnCategorized) ? 1 : 0;
  column->values_as_links = (c.flags2 & kColumnValuesAsLinks) ? 1 : 0;
  // Counts kept columns from 0. If the first of three stored columns is dropped, the other two get
  // 0 and 1.
  column->column_number = number;
  if (with_formulas && ReadColumnFormulas(session, c, variable, column) != 0) {
    FreeViewColumns(session, column);
    return nullptr;
  }
  return column;
}

// Summed in 32 bits, because four 16-bit lengths can reach 262140 and a wrapped sum would pass the
// cursor's check with too few bytes.
uint32_t VariableLength(const ColumnFormat& c) {
  return uint32_t{c.lengths[0]} + c.lengths[1] + c.lengths[2] + c.lengths[3];
}

// The second and third table formats, after the columns.
bool ReadTableTail(Cursor& in, uint16_t columns, view_format* format) {
  uint8_t raw[128];
  if (!in.Has(2)) return false;
  // Looked at without moving the cursor: the structure's first word is its own stored length,
  // which may exceed the size known here. With 60 stored and 50 known, the extra 10 bytes are
  // skipped below, so that the column structures are found where they begin.
  const uint16_t size2 = ReadWord(in.Here());
  if (size2 < plat::OdsLength(kViewTableFormat2) || !in.Structure(kViewTableFormat2, raw)) return false;
  format->background = ReadWord(raw + 2);
  format->title_font = ReadDword(raw + 6);
  format->alternate_background = ReadWord(raw + 20);
  if (!in.Skip(size2 - plat::OdsLength(kViewTableFormat2))) return false;
  // One such structure is stepped over per stored column, including those KeepsColumn dropped, so
  // the count must be the stored one.
  for (uint16_t i = 0; i < columns; ++i)
    if (!in.Skip(plat::OdsLength(kViewColumnFormat2))) return false;
  format->has_extended_colours = 0;
  // A value that ends here is complete; it just has no extended colours.
  if (in.Left() == 0) return true;
  if (!in.Structure(kViewTableFormat3, raw)) return false;
  memcpy(format->background_value, raw + 6, 6);
  memcpy(format->alternate_background_value, raw + 12, 6);
  memcpy(format->header_background_value, raw + 18, 6);
  format->has_extended_colours = 1;
  return true;
}

// The view note of a name: by name, then by name and pattern, then with
// each ";" in turn made a ",".
[[nodiscard]] plat::STATUS FindViewByName(RAZAviZiredod* session, plat::DBHANDLE db, const char* name, plat::NOTEID* id) {
  // A name longer than the scratch text it is changed in names no view: cut
  // short, it could name another.
  const size_t whole = strnlen(name, kScratchTextSize);
  // Reaching the limit means no terminator was found within the scratch size. Shorter names leave
  // room for the terminator written after the copy below.
  if (whole >= kScratchTextSize) return plat::ERR_NOTE_NOT_FOUND;
  const uint16_t length = static_cast<uint16_t>(whole);
  // A failure here is not reported; the status of the lookup by pattern replaces it.
  if (plat::DesignLookup(db, kNoteClassView, nullptr, name, length, id) == 0) return 0;
  plat::STATUS status = plat::DesignLookup(db, kNoteClassView, kViewDesignPattern, name, length, id);
  if (status == 0 || !strchr(name, ';')) return status;
  char* changed = session->ScratchText1;
  memcpy(changed, name, length);
  changed[length] = '\0';
  // The changes add up: "a;b;c" is tried as "a,b;c" and then as "a,b,c". When none matches, the
  // status of the last try is returned.
  for (char* semicolon = strchr(changed, ';'); semicolon; semicolon = strchr(semicolon + 1, ';')) {
    *semicolon = ',';
    status = plat::DesignLookup(db, kNoteClassView, kViewDesignPattern, changed, length, id);
    if (status == 0) return 0;
  }
  return status;
}

}  // namespace

// On success the caller owns the list and releases it with FreeViewColumns. On failure *first is
// null and whatever was built has been released. stored_columns may be null; otherwise it counts
// dropped columns too, and it is set before the columns are read.
[[nodiscard]] plat::STATUS DecodeViewColumns(RAZAviZiredod* session, const uint8_t* value, uint32_t length,
                               view_format* format, int with_formulas, int skip_first_categorized,
                               view_column** first, uint32_t* stored_columns) {
  *first = nullptr;
  if (stored_columns) *stored_columns = 0;
  memset(format, 0, sizeof *format);
  Cursor in(value, length);
  uint8_t raw[64];
  // Checked but not stepped over: the table format is read from the same position, and its first
  // bytes are the version and class tested next.
  if (!in.Has(plat::OdsLength(kViewFormatHeader))) return kStatusBadStructure;
  if (value[0] != kViewFormatVersion || value[1] >= kFirstCalendarClass) return kStatusWrongItemType;
  if (!in.Structure(kViewTableFormat, raw)) return kStatusBadStructure;
  const uint16_t columns = ReadWord(raw + 2);
  format->table_flags = ReadWord(raw + 6);
  if (stored_columns) *stored_columns = columns;
  const uint16_t column_size = plat::OdsLength(kViewColumnFormat);
  // The fixed records of all columns lie together, followed by the variable data of each column in
  // the same order. This one check covers the whole block, so the loop can read its records by
  // index, and the Skip below cannot fail.
  if (!in.Has(uint32_t{columns} * column_size)) return kStatusBadStructure;
  const uint8_t* formats = in.Here();
  in.Skip(uint32_t{columns} * column_size);
  view_column* last = nullptr;
  uint16_t kept = 0;
  for (uint16_t j = 0; j < columns; ++j) {
    uint8_t column_raw[64];
    const void* from = formats + j * column_size;
    plat::OdsReadMemory(&from, kViewColumnFormat, column_raw);
    const ColumnFormat c = ColumnFormatOf(column_raw);
    const uint8_t* variable = in.Here();
    // Comes before the decision to keep the column: a dropped column's texts must be passed too,
    // or the next column would read them as its own.
    if (!in.Skip(VariableLength(c))) {
      FreeViewColumns(session, *first);
      *first = nullptr;
      return kStatusBadStructure;
    }
    if (!KeepsColumn(c, j + 1u, skip_first_categorized)) continue;
    view_column* column = MakeColumn(session, c, variable, kept, with_formulas);
    if (!column) {
      FreeViewColumns(session, *first);
      *first = nullptr;
      return kStatusOutOfMemory;
    }
    ++kept;
    (last ? last->next : *first) = column;
    last = column;
  }
  if (!ReadTableTail(in, columns, format)) {
    // The columns stand; a view format cut after them keeps its defaults.
    format->has_extended_colours = 0;
  }
  return 0;
}

// The caller frees the list with FreeViewColumns. Null is not always a failure: a view whose
// columns were all dropped gives it as well, with no message and a shortage of 0.
view_column* ReadViewColumns(RAZAviZiredod* session, plat::DBHANDLE db, const char* view_name,
                             view_format* format, int with_formulas, int skip_first_categorized,
                             plat::STATUS* shortage) {
  // Stands in when the caller passes no pointer, so the code below can set short_of without a
  // test.
  plat::STATUS unasked = 0;
  plat::STATUS& short_of = shortage ? *shortage : unasked;
  short_of = 0;
  if (!session || !db || !view_name || !*view_name || !format) return nullptr;
  // A step that failed for a shortage reports it; any other failure shows
  // the step's message.
  auto failed = [&](plat::STATUS status, const char* message, const char* name) {
    short_of = status == plat::ERR_NO_MEMORY ? plat::STATUS{kStatusOutOfMemory} : plat::STATUS{0};
    if (!short_of) ShowViewMessage(session, message, name);
    return nullptr;
  };
  plat::NOTEID view_id = 0;
  if (const plat::STATUS status = FindViewByName(session, db, view_name, &view_id))
    return failed(status, "%s: Unable to find specified view '%s' in database.", view_name);
  plat::NOTEHANDLE note = 0;
  if (const plat::STATUS status = plat::NoteOpen(db, view_id, 0, &note))
    return failed(status, "%s: Unable to find specified view note for '%s' in database.", view_name);
  plat::ItemRef item{};
  const plat::STATUS found = plat::ItemFind(note, "$ViewFormat", 11, &item);
  // The length test also protects the subtraction below, where a length under 2 would wrap to a
  // huge value. A wrong type or length comes with a found status of 0, so it shows the message and
  // reports no shortage.
  if (found != 0 || item.type != plat::TYPE_VIEW_FORMAT || item.length < 2) {
    plat::NoteClose(note);
    return failed(found, "%s: Unable to open specified view selection formula.", nullptr);
  }
  const auto* value = static_cast<const uint8_t*>(plat::LockBlock(item.value));
  view_column* first = nullptr;
  // Decoding starts after the item's first two bytes. A value that cannot be locked is treated as
  // a bad structure and ends in the same message.
  plat::STATUS status = value ? DecodeViewColumns(session, value + 2, item.length - 2, format, with_formulas,
                                                  skip_first_categorized, &first, nullptr)
                              : static_cast<plat::STATUS>(kStatusBadStructure);
  // The value can be given back now: the decoder has copied what it keeps into the format and into
  // the session's blocks.
  if (value) plat::UnlockBlock(item.value);
  plat::NoteClose(note);
  if (status == kStatusWrongItemType || status == kStatusBadStructure)
    ShowViewMessage(session, "%s: View format incompatible.", nullptr);
  // A shortage shows no message here; it reaches the caller through this status alone.
  if (status == kStatusOutOfMemory) short_of = status;
  return status == 0 ? first : nullptr;
}

void FreeViewColumns(RAZAviZiredod* session, view_column* first) {
  while (first) {
    // Read before the record is freed, since the link lies inside it. A null list is accepted and
    // does nothing.
    view_column* next = first->next;
    if (first->formula) TARNO_FREE(session, first->formula);
    if (first->constant) TARNO_FREE(session, first->constant);
    TARNO_FREE(session, first);
    first = next;
  }
}

// The format must take the product name first and, when name is given, the name second; with a
// null name it may hold one "%s" only.
void ShowViewMessage(RAZAviZiredod* session, const char* format, const char* name) {
  const int length = name ? snprintf(nullptr, 0, format, session->ProductName, name)
                          : snprintf(nullptr, 0, format, session->ProductName);
  if (length < 0) return;
  // Measured first and written whole, so that the cut below can fall between two characters;
  // writing straight into a fixed buffer could split the last one.
  std::string text(size_t(length) + 1, '\0');
  if (name)
    snprintf(text.data(), text.size(), format, session->ProductName, name);
  else
    snprintf(text.data(), text.size(), format, session->ProductName);
  text.resize(plat::WholeCharacterLength(plat::CS_LMBCS, std::string_view(text.data(), size_t(length)),
                                         kMessageTextSize - 1));
  ShowStatusMessage(text.c_str());
}
