// Lists a database: its title and file, then one row per item of every note
// (note ID, class, item name, type, flags, stored bytes, records).
#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "host/host.h"
#include "platform/composite.h"
#include "platform/database.h"
#include "platform/item.h"
#include "platform/memory.h"
#include "platform/note.h"
#include "platform/status.h"

namespace host {
namespace {

// Prints a database as a table with one row per item. PrintDatabase writes the title and path,
// then the note scan calls AddNoteRows, which opens the note and has the item scan call
// AddItemRow; both callbacks share one ScanContext through their void pointer. Fixed tables turn
// class, type and flag values into words. PrintTable runs only after the scan has succeeded,
// because column widths depend on all rows, so a failed scan throws before the table is printed.
struct Named {
  uint16_t value;
  const char* name;
};

constexpr Named kClassNames[] = {
    {plat::NOTE_CLASS_DOCUMENT, "document"}, {plat::NOTE_CLASS_INFO, "about"},
    {plat::NOTE_CLASS_FORM, "form"},         {plat::NOTE_CLASS_VIEW, "view"},
    {plat::NOTE_CLASS_ICON, "icon"},         {plat::NOTE_CLASS_DESIGN, "design"},
    {plat::NOTE_CLASS_ACL, "acl"},           {plat::NOTE_CLASS_HELP_INDEX, "help index"},
    {plat::NOTE_CLASS_HELP, "using"},        {plat::NOTE_CLASS_FILTER, "agent"},
    {plat::NOTE_CLASS_FIELD, "field"},       {plat::NOTE_CLASS_REPLFORMULA, "replication"},
};

constexpr Named kTypeNames[] = {
    {plat::TYPE_COMPOSITE, "rich text"},   {plat::TYPE_OBJECT, "object"},
    {plat::TYPE_VIEW_FORMAT, "view format"}, {plat::TYPE_MIME_PART, "MIME part"},
    {plat::TYPE_NUMBER, "number"},         {plat::TYPE_NUMBER_RANGE, "number list"},
    {plat::TYPE_TIME, "time"},             {plat::TYPE_TIME_RANGE, "time list"},
    {plat::TYPE_TEXT, "text"},             {plat::TYPE_TEXT_LIST, "text list"},
    {plat::TYPE_FORMULA, "formula"},       {plat::TYPE_USERID, "user ID"},
    {plat::TYPE_NOTEREF_LIST, "note refs"},
};

constexpr Named kFlagNames[] = {
    {plat::ITEM_SUMMARY, "summary"}, {plat::ITEM_SIGN, "sign"},
    {plat::ITEM_SEAL, "seal"},       {plat::ITEM_NAMES, "names"},
    {plat::ITEM_READERS, "readers"}, {plat::ITEM_READWRITERS, "authors"},
    {plat::ITEM_PROTECTED, "protected"}, {plat::ITEM_PLACEHOLDER, "placeholder"},
};

// The whole value must be equal here, unlike the bit tests for classes and flags; the array
// reference lets N follow the table's length.
template <size_t N>
std::string NameOf(const Named (&table)[N], uint16_t value) {
  for (const Named& row : table) {
    if (row.value == value) return row.name;
  }
  return "type " + std::to_string(value);
}

// Classes are tested as bits, and the first row of kClassNames that shares one wins, so the
// table's order decides when several are set. A value of 0 matches no row and gives "class 0".
std::string ClassName(uint16_t note_class) {
  for (const Named& row : kClassNames) {
    if (note_class & row.value) return row.name;
  }
  return "class " + std::to_string(note_class);
}

// Names come in table order, joined without blanks, as in "summary,sign". Bits without a row are
// passed over, and no known bit gives "".
std::string FlagNames(uint16_t flags) {
  std::string out;
  for (const Named& row : kFlagNames) {
    if (!(flags & row.value)) continue;
    if (!out.empty()) out += ",";
    out += row.name;
  }
  return out;
}

struct Row {
  std::string note, note_class, item, type, flags, bytes, records;
};

[[nodiscard]] plat::STATUS CountRecord(void* ctx, const char*, uint16_t, uint32_t) {
  ++*static_cast<uint32_t*>(ctx);
  return 0;
}

// Records in a rich text value, or "" when it cannot be walked.
std::string RecordCount(const plat::ItemRef& item) {
  // The value starts with a two-byte type word that the walk skips, so a shorter value must be
  // turned away before 2 is taken from its length.
  if (item.type != plat::TYPE_COMPOSITE || item.length < 2) return "";
  const char* value = static_cast<const char*>(plat::LockBlock(item.value));
  if (value == nullptr) return "";
  uint32_t count = 0;
  plat::STATUS status = plat::CompositeEnumerate(value + 2, item.length - 2, &CountRecord, &count);
  // Unlocked before the status is looked at, so a failed walk releases the block too.
  plat::UnlockBlock(item.value);
  // After an error the count covers only the records reached, so "damaged" is shown in its place.
  return status == plat::NOERROR ? std::to_string(count) : "damaged";
}

struct ScanContext {
  plat::DBHANDLE db = 0;
  std::vector<Row> rows;
  size_t notes = 0;
  size_t items = 0;
  std::string note_label, class_label;  // printed on the note's first row only
};

[[nodiscard]] plat::STATUS AddItemRow(void* ctx, const char* name, uint16_t name_len, const plat::ItemRef& item) {
  auto* scan = static_cast<ScanContext*>(ctx);
  scan->items++;
  scan->rows.push_back({scan->note_label, scan->class_label, std::string(name, name_len),
                        NameOf(kTypeNames, item.type), FlagNames(item.flags),
                        std::to_string(item.length), RecordCount(item)});
  // Emptying the labels leaves those cells blank on the note's later rows, and also tells
  // AddNoteRows that a row was added.
  scan->note_label.clear();
  scan->class_label.clear();
  return 0;
}

[[nodiscard]] plat::STATUS AddNoteRows(void* ctx, plat::NOTEID id, uint16_t note_class) {
  auto* scan = static_cast<ScanContext*>(ctx);
  plat::NOTEHANDLE note = 0;
  plat::STATUS status = plat::NoteOpen(scan->db, id, plat::OPEN_DEFAULT, &note);
  if (status != plat::NOERROR) return status;
  scan->notes++;
  scan->note_label = NoteIdText(id);
  scan->class_label = ClassName(note_class);
  // The scan's status is held until the note is closed, then returned, so a failing scan does not
  // leave the note open.
  status = plat::ItemScan(note, &AddItemRow, scan);
  plat::NoteClose(note);
  if (!scan->note_label.empty()) {  // the note has no items
    scan->rows.push_back({scan->note_label, scan->class_label, "(no items)", "", "", "", ""});
  }
  return status;
}

constexpr int kColumns = 7;

// The order must match the heading in PrintTable and kRightAligned in FormatRow. The pointers lead
// into the row, which must outlive the array.
std::array<const std::string*, kColumns> Cells(const Row& r) {
  return {&r.note, &r.note_class, &r.item, &r.type, &r.flags, &r.bytes, &r.records};
}

// One line of the table: numbers right-aligned, text left-aligned, no
// trailing blanks.
std::string FormatRow(const Row& row, const std::array<size_t, kColumns>& widths) {
  constexpr bool kRightAligned[kColumns] = {true, false, false, false, false, true, true};
  std::string line;
  auto cells = Cells(row);
  for (int i = 0; i < kColumns; ++i) {
    const std::string& cell = *cells[i];
    // Each width must be at least the cell's size, or the unsigned subtraction wraps; PrintTable
    // ensures this by taking the maximum over the heading and all rows.
    std::string pad(widths[i] - cell.size(), ' ');
    line += kRightAligned[i] ? pad + cell : cell + pad;
    if (i + 1 < kColumns) line += "  ";
  }
  // For a line of blanks only, the search gives npos, and npos + 1 is 0, so the whole line is
  // erased.
  return line.erase(line.find_last_not_of(' ') + 1);
}

void PrintTable(const std::vector<Row>& rows, std::FILE* out) {
  const Row heading = {"Note", "Class", "Item", "Type", "Flags", "Bytes", "Records"};
  std::array<size_t, kColumns> widths{};
  // Starts with the six two-blank gaps between seven columns, 12 in all; adding the widths gives
  // the length of the dashed rule.
  size_t total = 2 * (kColumns - 1);
  for (int i = 0; i < kColumns; ++i) {
    widths[i] = Cells(heading)[i]->size();
    for (const Row& r : rows) widths[i] = std::max(widths[i], Cells(r)[i]->size());
    total += widths[i];
  }
  std::fprintf(out, "%s\n%s\n", FormatRow(heading, widths).c_str(), std::string(total, '-').c_str());
  for (const Row& r : rows) std::fprintf(out, "%s\n", FormatRow(r, widths).c_str());
}

}  // namespace

// Gives code outside this unit the same wording as the Type column, since kTypeNames is local
// here.
std::string ItemTypeName(uint16_t type) { return NameOf(kTypeNames, type); }

void PrintDatabase(plat::DBHANDLE db, std::FILE* out) {
  plat::DbInfo info{};
  Check(plat::DbGetInfo(db, &info), "cannot read the database information");
  char path[1024] = "";
  Check(plat::DbGetFilePath(db, path, sizeof path), "cannot read the database path");
  std::fprintf(out, "Database \"%s\" (%s)\n\n", info.title, path);

  ScanContext scan;
  scan.db = db;
  Check(plat::DbScanNotes(db, plat::NOTE_CLASS_ALL, &AddNoteRows, &scan), "cannot list the notes");
  PrintTable(scan.rows, out);
  std::fprintf(out, "\n%zu note%s, %zu item%s\n", scan.notes, scan.notes == 1 ? "" : "s",
               scan.items, scan.items == 1 ? "" : "s");
}

}  // namespace host
