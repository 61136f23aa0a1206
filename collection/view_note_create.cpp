// Writing a whole view note from a description of its columns.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "collection/design_collection.h"
#include "format/record_layout.h"
#include "platform/formula.h"
#include "platform/item.h"
#include "platform/memory.h"
#include "platform/note.h"
#include "platform/odsconv.h"
#include "session/session.h"

namespace {

// The column flags are separate bits, OR-ed together per column: a categorized, descending column
// gets 0x0001 | 0x0002 | 0x0004 = 0x0007. kCollationHeader, kTableFormat2 and kColumnFormat2 are
// never written to a value; they only ask OdsLength for a record's size.
enum : uint16_t {
  kCollationHeader = 59,
  kTableFormat = 29,
  kColumnFormat = 30,
  kTableFormat2 = 43,
  kColumnFormat2 = 428,
  kColumnSignature = 0x4356,
  kColumnSignature2 = 0x4357,
  kColumnSorted = 0x0001,
  kColumnCategorized = 0x0002,
  kColumnDescending = 0x0004,
  kTableFlags = 0x001A,
  kDataTypeText = 2,
  kDataTypeNumber = 0,
  kNumberDigits = 2,
  kNumberAttributes = 1,
  kListSeparatorComma = 0x3004,
};
inline constexpr uint32_t kDefaultFont = 0x0A000001;  // 10 points, the first face
inline constexpr uint16_t kTypeCollation = 2;
inline constexpr uint8_t kCollateSignature = 0x44;
inline constexpr uint8_t kDescriptorSignature = 0x66;
inline constexpr uint8_t kCollateCategoryKey = 7;
inline constexpr uint8_t kDescriptorFlags = 0x08;
inline constexpr uint8_t kDescriptorDescending = 0x01;
// "$ViewFormat" is read back in one block of this size.
inline constexpr size_t kViewFormatBlock = 65406;

// Low byte first whatever the host's byte order, so 0x4356 is stored as 56 43.
void Word(std::string* out, uint16_t value) {
  out->push_back(static_cast<char>(value & 0xFF));
  out->push_back(static_cast<char>(value >> 8));
}
// Low word first, which keeps all four bytes in ascending order: 0x0A000001 is stored as 01 00 00
// 0A.
void Dword(std::string* out, uint32_t value) {
  Word(out, static_cast<uint16_t>(value));
  Word(out, static_cast<uint16_t>(value >> 16));
}

// On failure the platform's status is returned and *compiled keeps its old content; on success
// that content is replaced.
[[nodiscard]] plat::STATUS Compile(const char* text, std::string* compiled) {
  plat::DHANDLE handle = 0;
  uint32_t length = 0;
  if (plat::STATUS status = plat::FormulaCompile(text, static_cast<uint32_t>(strlen(text)), &handle, &length))
    return status;
  // The copy must be made before the handle is unlocked and freed, since the compiled bytes live
  // in its memory.
  compiled->assign(static_cast<const char*>(plat::MemLock(handle)), length);
  plat::MemUnlock(handle);
  plat::MemFree(handle);
  return 0;
}

bool Given(const char* text) { return text && *text; }

// The position counts from 1, so an unnamed third column becomes "Item3". CreateViewNote and
// MergedSelection must pass the same position for a column, or the name assigned in "$Formula"
// would differ from the one in "$ViewFormat" and "$Collation".
std::string ItemName(const view_note_column& column, int position) {
  if (Given(column.item_name)) return column.item_name;
  char name[24];
  snprintf(name, sizeof name, "Item%d", position);
  return name;
}

// The view's "$Formula": the selection formula with each column's formula
// merged in under the column's item name ("name := (formula)", which sets
// no item), in column order, up to the first column whose assignment does
// not compile (an item name that is no formula name, such as one with a
// blank; a formula that is no expression). Each step is compiled, so the
// text always compiles.
std::string MergedSelection(const char* selection, const view_note_column* columns, uint16_t column_count) {
  std::string merged = Given(selection) ? selection : "SELECT @All";
  for (uint16_t i = 0; i < column_count; ++i) {
    const std::string name = ItemName(columns[i], i + 1);
    // A column without a formula is merged as itself, for example "Item2 := (Item2)".
    const std::string formula = Given(columns[i].formula) ? columns[i].formula : name;
    // In parentheses: a column formula of several statements (or one that
    // selects) is no expression, and is not merged.
    std::string candidate = merged + ";\n" + name + " := (" + formula + ")";
    std::string compiled;
    // Stops at the first failure rather than skipping it, so later columns stay out too; merged
    // still holds the last text that was accepted.
    if (Compile(candidate.c_str(), &compiled) != 0) break;
    merged = std::move(candidate);
  }
  return merged;
}

// The texts of one column, held so that their lengths and their bytes can be written at different
// places. The formula may contain zero bytes, so its size counts, not a terminator.
struct ColumnParts {
  std::string item_name;
  std::string title;
  std::string formula;  // compiled
};

// Overwrites four bytes in place, low byte first; the string must already reach at + 4, as nothing
// is grown here.
void PutDword(std::string* out, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) (*out)[at + i] = static_cast<char>(value >> (8 * i));
}

// The record starts zero-filled at its full stored size, so fields not set below are stored as
// zero.
std::string TableFormat2(const view_note_table& table) {
  std::string table2(plat::OdsLength(kTableFormat2), '\0');
  table2[view_table2::kLength] = static_cast<char>(plat::OdsLength(kTableFormat2));
  table2[view_table2::kBackground] = 1;  // white background
  PutDword(&table2, view_table2::kTitleFont, table.title_font);
  PutDword(&table2, view_table2::kTotalsFont, table.totals_font);
  table2[view_table2::kHeaderLines] = static_cast<char>(table.header_lines);
  return table2;
}

// Builds the value in a fixed order: table header, one fixed record per column, the packed texts
// of all columns, the second table record, then one second record per column. columns and parts
// run in step by index.
std::string ViewFormatValue(const view_note_column* columns, const std::vector<ColumnParts>& parts,
                            const view_note_table& table) {
  std::string v;
  v.push_back(1);  // version
  v.push_back(0);  // view class: a standard outline view
  Word(&v, static_cast<uint16_t>(parts.size()));
  Word(&v, 0);
  Word(&v, kTableFlags);
  Word(&v, 0);
  for (size_t i = 0; i < parts.size(); ++i) {
    const view_note_column& c = columns[i];
    uint16_t flags = 0;
    // Categorized implies sorted here, matching CollationValue, which gives such a column a key
    // even when sorted is not set.
    if (c.sorted || c.categorized) flags |= kColumnSorted;
    if (c.categorized) flags |= kColumnCategorized;
    if (c.descending) flags |= kColumnDescending;
    Word(&v, kColumnSignature);
    Word(&v, flags);
    // Only the lengths go into the record. With lengths 5, 8 and 20, the column takes 33 bytes of
    // the packed texts, and the next column's name starts right after them.
    Word(&v, static_cast<uint16_t>(parts[i].item_name.size()));
    Word(&v, static_cast<uint16_t>(parts[i].title.size()));
    Word(&v, static_cast<uint16_t>(parts[i].formula.size()));
    Word(&v, 0);  // no constant
    Word(&v, c.width ? c.width : 10);
    Dword(&v, c.font_id ? c.font_id : kDefaultFont);
    Word(&v, c.flags2);
    v.push_back(static_cast<char>(c.number ? kNumberDigits : 0));
    v.push_back(0);
    v.push_back(static_cast<char>(c.number ? kNumberAttributes : 0));
    v.push_back(0);
    Dword(&v, 0);
    Word(&v, c.number ? kDataTypeNumber : kDataTypeText);
    Word(&v, kListSeparatorComma);
  }
  // Name, title, formula must follow the order of the three lengths above, because nothing
  // separates the texts.
  for (const ColumnParts& p : parts) v += p.item_name + p.title + p.formula;
  v += TableFormat2(table);
  for (size_t i = 0; i < parts.size(); ++i) {
    std::string column2(plat::OdsLength(kColumnFormat2), '\0');
    column2[0] = static_cast<char>(kColumnSignature2 & 0xFF);
    column2[1] = static_cast<char>(kColumnSignature2 >> 8);
    v += column2;
  }
  return v;
}

// One key per sorted column, in column order; empty when none is sorted.
std::string CollationValue(const view_note_column* columns, const std::vector<ColumnParts>& parts) {
  std::string descriptors, names;
  uint16_t count = 0;
  for (size_t i = 0; i < parts.size(); ++i) {
    const view_note_column& c = columns[i];
    if (!c.sorted && !c.categorized) continue;
    descriptors.push_back(static_cast<char>(kDescriptorFlags | (c.descending ? kDescriptorDescending : 0)));
    descriptors.push_back(static_cast<char>(kDescriptorSignature));
    descriptors.push_back(static_cast<char>(c.categorized ? kCollateCategoryKey : 0));
    // The offset is taken before the name is appended: for "Dept" then "Date" the offsets are 0
    // and 4, counted from the start of the names.
    Word(&descriptors, static_cast<uint16_t>(names.size()));
    Word(&descriptors, static_cast<uint16_t>(parts[i].item_name.size()));
    names += parts[i].item_name;
    ++count;
  }
  if (count == 0) return std::string();
  std::string v;
  // The total covers header, descriptors and names. Two keys with four-letter names add 2 * 7 + 8
  // = 22 bytes to the header's size.
  Word(&v, static_cast<uint16_t>(plat::OdsLength(kCollationHeader) + descriptors.size() + names.size()));
  Word(&v, count);
  v.push_back(0);
  v.push_back(static_cast<char>(kCollateSignature));
  return v + descriptors + names;
}

// The size is passed explicitly, so values with zero bytes inside are stored whole.
[[nodiscard]] plat::STATUS AppendItem(plat::NOTEHANDLE note, const char* name, uint16_t type, const std::string& value) {
  return plat::ItemAppend(note, plat::ITEM_SUMMARY, name, static_cast<uint16_t>(strlen(name)), type,
                          value.data(), static_cast<uint32_t>(value.size()));
}

}  // namespace

// Everything that can be compiled or measured is done before the note exists, so those failures
// leave nothing to close. note_id and table may be null; columns may be null only when
// column_count is 0.
[[nodiscard]] plat::STATUS CreateViewNote(RAZAviZiredod* /*session*/, plat::DBHANDLE db, const char* title,
                            const char* selection, const view_note_column* columns, uint16_t column_count,
                            plat::NOTEID* note_id, const view_note_table* table) {
  if (!db || !Given(title) || (column_count && !columns)) return kStatusBadInput;
  std::vector<ColumnParts> parts(column_count);
  for (uint16_t i = 0; i < column_count; ++i) {
    parts[i].item_name = ItemName(columns[i], i + 1);
    parts[i].title = columns[i].title ? columns[i].title : "";
    // A column formula that does not compile ends the whole creation, whereas MergedSelection
    // merely stops merging. Without a formula the stored length is 0.
    if (Given(columns[i].formula))
      if (plat::STATUS status = Compile(columns[i].formula, &parts[i].formula)) return status;
  }
  std::string formula;
  // Compiled alone first, so a bad selection returns its status before any merging; the result is
  // then overwritten by the merged formula.
  if (plat::STATUS status = Compile(Given(selection) ? selection : "SELECT @All", &formula)) return status;
  if (plat::STATUS status = Compile(MergedSelection(selection, columns, column_count).c_str(), &formula))
    return status;
  const std::string view_format = ViewFormatValue(columns, parts, table ? *table : view_note_table{});
  if (view_format.size() > kViewFormatBlock) return kStatusValueTooLarge;
  plat::NOTEHANDLE note = 0;
  if (plat::STATUS status = plat::NoteCreate(db, &note)) return status;
  const uint16_t note_class = plat::NOTE_CLASS_VIEW;
  // From here the first failing status skips the remaining steps but still reaches NoteClose.
  plat::STATUS status = plat::NoteSetHeader(note, plat::NOTE_CLASS, &note_class);
  if (!status) status = AppendItem(note, "$TITLE", plat::TYPE_TEXT, title);
  if (!status) status = AppendItem(note, "$Formula", plat::TYPE_FORMULA, formula);
  if (!status) status = AppendItem(note, "$ViewFormat", plat::TYPE_VIEW_FORMAT, view_format);
  const std::string collation = CollationValue(columns, parts);
  if (!status && !collation.empty()) status = AppendItem(note, "$Collation", kTypeCollation, collation);
  if (!status) status = plat::NoteUpdate(note, 0);
  // Read only after the update succeeded; a failure here is returned although the note has been
  // updated.
  if (!status && note_id) status = plat::NoteGetHeader(note, plat::NOTE_ID, note_id);
  plat::NoteClose(note);
  return status;
}
