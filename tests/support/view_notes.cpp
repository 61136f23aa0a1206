#include "tests/support/view_notes.h"

#include <cstring>
#include <stdexcept>

#include "platform/formula.h"
#include "platform/item.h"
#include "platform/memory.h"
#include "platform/note.h"
#include "platform/odsconv.h"
#include "platform/status.h"

namespace test_views {
namespace {

void Check(plat::STATUS status, const char* what) {
  if (status != plat::NOERROR) {
    char text[128];
    plat::StatusText(status, text, sizeof text);
    throw std::runtime_error(std::string(what) + ": " + text);
  }
}

void Word(std::string* out, uint16_t v) {
  out->push_back(static_cast<char>(v & 0xFF));
  out->push_back(static_cast<char>(v >> 8));
}
void Dword(std::string* out, uint32_t v) {
  Word(out, static_cast<uint16_t>(v));
  Word(out, static_cast<uint16_t>(v >> 16));
}

std::string Compile(const std::string& text) {
  plat::DHANDLE handle = 0;
  uint32_t length = 0;
  Check(plat::FormulaCompile(text.data(), static_cast<uint32_t>(text.size()), &handle, &length),
        "compile");
  std::string compiled(static_cast<const char*>(plat::MemLock(handle)), length);
  plat::MemUnlock(handle);
  plat::MemFree(handle);
  return compiled;
}

void Append(plat::NOTEHANDLE note, const char* name, uint16_t type, const std::string& value) {
  Check(plat::ItemAppend(note, plat::ITEM_SUMMARY, name, static_cast<uint16_t>(std::strlen(name)),
                         type, value.data(), static_cast<uint32_t>(value.size())),
        name);
}

}  // namespace

std::string ViewFormatValue(const std::vector<ColumnSpec>& columns) {
  std::string v;
  // table format: version 1, style 0, columns, sequence 0, flags 0x001A, flags 2 0
  v.push_back(1);
  v.push_back(0);
  Word(&v, static_cast<uint16_t>(columns.size()));
  Word(&v, 0);
  Word(&v, 0x001A);
  Word(&v, 0);
  std::vector<std::string> formulas;
  for (const ColumnSpec& c : columns) {
    formulas.push_back(c.formula.empty() ? std::string() : Compile(c.formula));
    Word(&v, 0x4356);
    uint16_t flags = 0;
    if (c.sorted || c.categorized) flags |= 0x0001;
    if (c.categorized) flags |= 0x0002;
    if (c.descending) flags |= 0x0004;
    Word(&v, flags);
    Word(&v, static_cast<uint16_t>(c.item_name.size()));
    Word(&v, static_cast<uint16_t>(c.categorized ? 0 : c.title.size()));
    Word(&v, static_cast<uint16_t>(formulas.back().size()));
    Word(&v, 0);                 // constant
    Word(&v, c.categorized ? 4 : 64);
    Dword(&v, 0x0A000001);       // 10 points, face 1
    Word(&v, 0);                 // second flags
    Dword(&v, 0);                // number format
    Dword(&v, 0);                // time format
    Word(&v, 2);                 // data type
    Word(&v, 0x3004);            // list separator
  }
  for (size_t i = 0; i < columns.size(); ++i) {
    v += columns[i].item_name;
    if (!columns[i].categorized) v += columns[i].title;
    v += formulas[i];
  }
  std::string table2(plat::OdsLength(43), '\0');
  table2[0] = static_cast<char>(plat::OdsLength(43));
  table2[2] = 1;  // background colour
  v += table2;
  v += std::string(static_cast<size_t>(plat::OdsLength(428)) * columns.size(), '\0');
  return v;
}

std::string CollationValue(const std::vector<ColumnSpec>& columns) {
  std::string descriptors, names;
  uint16_t count = 0;
  for (const ColumnSpec& c : columns) {
    if (!c.sorted && !c.categorized) continue;
    uint8_t flags = 0x08;
    if (c.descending) flags |= 0x01;
    if (c.case_sensitive) flags |= 0x40;
    descriptors.push_back(static_cast<char>(flags));
    descriptors.push_back(0x66);
    descriptors.push_back(c.categorized ? 7 : 0);
    Word(&descriptors, static_cast<uint16_t>(names.size()));
    Word(&descriptors, static_cast<uint16_t>(c.item_name.size()));
    names += c.item_name;
    ++count;
  }
  std::string v;
  Word(&v, static_cast<uint16_t>(plat::OdsLength(59) + descriptors.size() + names.size()));
  Word(&v, count);
  v.push_back(0);
  v.push_back(0x44);
  return v + descriptors + names;
}

plat::NOTEID AddView(plat::DBHANDLE db, const ViewSpec& spec) {
  plat::NOTEHANDLE note = 0;
  Check(plat::NoteCreate(db, &note), "create view");
  const uint16_t note_class = plat::NOTE_CLASS_VIEW;
  Check(plat::NoteSetHeader(note, plat::NOTE_CLASS, &note_class), "view class");
  Append(note, "$TITLE", plat::TYPE_TEXT, spec.name);
  if (spec.folder) Append(note, "$Flags", plat::TYPE_TEXT, "F");
  if (!spec.selection.empty()) Append(note, "$Formula", plat::TYPE_FORMULA, Compile(spec.selection));
  Append(note, "$ViewFormat", plat::TYPE_VIEW_FORMAT, ViewFormatValue(spec.columns));
  bool sorted = false;
  for (const ColumnSpec& c : spec.columns) sorted |= c.sorted || c.categorized;
  if (sorted) Append(note, "$Collation", 2, CollationValue(spec.columns));
  Check(plat::NoteUpdate(note, 0), "store view");
  plat::NOTEID id = 0;
  Check(plat::NoteGetHeader(note, plat::NOTE_ID, &id), "note ID");
  plat::NoteClose(note);
  return id;
}

plat::NOTEID AddTextDocument(plat::DBHANDLE db,
                             const std::vector<std::pair<std::string, std::string>>& items,
                             plat::NOTEID parent) {
  plat::NOTEHANDLE note = 0;
  Check(plat::NoteCreate(db, &note), "create document");
  for (const auto& [name, value] : items)
    Check(plat::ItemSetText(note, name.c_str(), value.data(), static_cast<uint16_t>(value.size())), "text");
  if (parent != 0) {
    plat::NOTEHANDLE parent_note = 0;
    Check(plat::NoteOpen(db, parent, plat::OPEN_DEFAULT, &parent_note), "open parent");
    plat::ORIGINATORID oid{};
    Check(plat::NoteGetHeader(parent_note, plat::NOTE_OID, &oid), "parent's OID");
    plat::NoteClose(parent_note);
    std::string ref;
    Word(&ref, 1);
    ref.append(reinterpret_cast<const char*>(&oid), sizeof(plat::UNIVERSALNOTEID));
    Append(note, "$REF", plat::TYPE_NOTEREF_LIST, ref);
  }
  Check(plat::NoteUpdate(note, 0), "store document");
  plat::NOTEID id = 0;
  Check(plat::NoteGetHeader(note, plat::NOTE_ID, &id), "note ID");
  plat::NoteClose(note);
  return id;
}

}  // namespace test_views
