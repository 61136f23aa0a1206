#include "tests/support/test_database.h"

#include <cstring>
#include <stdexcept>

#include "platform/charset.h"
#include "platform/database.h"
#include "platform/item.h"
#include "platform/memory.h"
#include "platform/note.h"
#include "platform/status.h"

namespace testsupport {
namespace {

uint16_t NameLength(const std::string& name) { return static_cast<uint16_t>(name.size()); }

void AppendItem(plat::NOTEHANDLE note, const ItemSpec& item) {
  CheckStatus(plat::ItemAppend(note, item.flags, item.name.c_str(), NameLength(item.name),
                               item.type, item.value.data(),
                               static_cast<uint32_t>(item.value.size())),
              "appending item " + item.name);
}

[[nodiscard]] plat::STATUS CollectItem(void* ctx, const char* name, uint16_t name_len, const plat::ItemRef& ref) {
  const auto* value = static_cast<const uint8_t*>(plat::LockBlock(ref.value));
  if (value == nullptr) return plat::ERR_INVALID_HANDLE;
  ItemSpec item{std::string(name, name_len), ref.type, ref.flags, {}};
  bool typed = ref.length >= 2 && (value[0] | value[1] << 8) == ref.type;
  if (typed) item.value.assign(value + 2, value + ref.length);
  plat::UnlockBlock(ref.value);
  if (!typed) return plat::ERR_CORRUPT_VALUE;  // the value must begin with its type word
  static_cast<std::vector<ItemSpec>*>(ctx)->push_back(std::move(item));
  return 0;
}

const std::vector<DesignKindInfo> kDesignKinds = {
    {DesignKind::Form, "form", plat::NOTE_CLASS_FORM, ""},
    {DesignKind::Subform, "subform", plat::NOTE_CLASS_FORM, "U"},
    {DesignKind::Page, "page", plat::NOTE_CLASS_FORM, "W"},
    {DesignKind::View, "view", plat::NOTE_CLASS_VIEW, ""},
    {DesignKind::SharedField, "shared field", plat::NOTE_CLASS_FIELD, ""},
    {DesignKind::ImageResource, "image resource", plat::NOTE_CLASS_FORM, "i"},
    {DesignKind::FileResource, "file resource", plat::NOTE_CLASS_FORM, "g"},
    {DesignKind::StyleSheet, "style sheet", plat::NOTE_CLASS_FORM, "="},
    {DesignKind::ScriptLibrary, "script library", plat::NOTE_CLASS_FILTER, "s"},
    {DesignKind::JavaScriptLibrary, "JavaScript library", plat::NOTE_CLASS_FILTER, "h"},
    {DesignKind::ServerJavaScriptLibrary, "server JavaScript library", plat::NOTE_CLASS_FILTER,
     "."},
};

}  // namespace

void CheckStatus(plat::STATUS status, std::string_view what) {
  if (status == plat::NOERROR) return;
  char text[128];
  plat::StatusText(status, text, sizeof text);
  throw std::runtime_error(std::string(what) + ": " + text + " (" + std::to_string(status) + ")");
}

ItemSpec TextItem(std::string name, std::string_view text, uint16_t flags) {
  return {std::move(name), plat::TYPE_TEXT, flags, Bytes(text.begin(), text.end())};
}

std::string InNotesSet(std::string_view utf8) { return plat::Utf8ToLmbcs(utf8); }

ItemSpec NotesTextItem(std::string name, std::string_view utf8, uint16_t flags) {
  return TextItem(std::move(name), InNotesSet(utf8), flags);
}

ItemSpec NotesTextListItem(std::string name, const std::vector<std::string>& utf8_entries, uint16_t flags) {
  std::vector<std::string> entries;
  for (const std::string& entry : utf8_entries) entries.push_back(InNotesSet(entry));
  return TextListItem(std::move(name), entries, flags);
}

ItemSpec NumberItem(std::string name, double number, uint16_t flags) {
  Bytes value(sizeof number);
  std::memcpy(value.data(), &number, sizeof number);
  return {std::move(name), plat::TYPE_NUMBER, flags, std::move(value)};
}

Bytes TextListValue(const std::vector<std::string>& entries) {
  ByteWriter w;
  w.U16(static_cast<uint16_t>(entries.size()));
  for (const std::string& e : entries) w.U16(static_cast<uint16_t>(e.size()));
  for (const std::string& e : entries) w.Text(e);
  return w.Take();
}

ItemSpec TextListItem(std::string name, const std::vector<std::string>& entries, uint16_t flags) {
  return {std::move(name), plat::TYPE_TEXT_LIST, flags, TextListValue(entries)};
}

ItemSpec CompositeItem(std::string name, const CdStream& records, uint16_t flags) {
  return {std::move(name), plat::TYPE_COMPOSITE, flags, records.Records()};
}

std::vector<ItemSpec> CompositeItems(const std::string& name, const CdStream& records,
                                     size_t max_item_bytes, uint16_t flags) {
  std::vector<ItemSpec> items;
  const Bytes& bytes = records.Records();
  size_t start = 0;
  for (size_t i = 0; i < records.RecordCount(); ++i) {
    size_t end = i + 1 < records.RecordCount() ? records.OffsetOf(i + 1) : bytes.size();
    if (end - start > max_item_bytes && records.OffsetOf(i) > start) {
      size_t cut = records.OffsetOf(i);
      items.push_back({name, plat::TYPE_COMPOSITE, flags,
                       Bytes(bytes.begin() + static_cast<long>(start),
                             bytes.begin() + static_cast<long>(cut))});
      start = cut;
    }
  }
  if (start < bytes.size() || items.empty()) {
    items.push_back({name, plat::TYPE_COMPOSITE, flags,
                     Bytes(bytes.begin() + static_cast<long>(start), bytes.end())});
  }
  return items;
}

const std::vector<DesignKindInfo>& AllDesignKinds() { return kDesignKinds; }

const DesignKindInfo& DesignKindOf(DesignKind kind) {
  for (const DesignKindInfo& info : kDesignKinds) {
    if (info.kind == kind) return info;
  }
  throw std::logic_error("unknown design kind");
}

TestDatabase::TestDatabase(const std::string& path, const std::string& title) : path_(path) {
  CheckStatus(plat::DbCreate(path.c_str(), title.c_str(), &db_), "creating database " + path);
}

TestDatabase::~TestDatabase() {
  if (db_ != 0) plat::DbClose(db_);
}

plat::NOTEID TestDatabase::AddNote(const NoteSpec& spec) {
  plat::NOTEHANDLE note = 0;
  CheckStatus(plat::NoteCreate(db_, &note), "creating a note");
  plat::NOTEID id = 0;
  try {
    CheckStatus(plat::NoteSetHeader(note, plat::NOTE_CLASS, &spec.note_class),
                "setting the note class");
    for (const ItemSpec& item : spec.items) AppendItem(note, item);
    CheckStatus(plat::NoteUpdate(note, 0), "storing a note");
    CheckStatus(plat::NoteGetHeader(note, plat::NOTE_ID, &id), "reading the note ID");
  } catch (...) {
    plat::NoteClose(note);
    throw;
  }
  plat::NoteClose(note);
  return id;
}

plat::NOTEID TestDatabase::AddDocument(std::vector<ItemSpec> items) {
  return AddNote({plat::NOTE_CLASS_DOCUMENT, std::move(items)});
}

plat::NOTEID TestDatabase::AddDesignNote(DesignKind kind, std::string_view title,
                                         std::vector<ItemSpec> items) {
  const DesignKindInfo& info = DesignKindOf(kind);
  NoteSpec spec{info.note_class, {}};
  spec.items.push_back(TextItem("$TITLE", title));
  spec.items.push_back(TextItem("$Flags", info.flags));
  for (ItemSpec& item : items) spec.items.push_back(std::move(item));
  return AddNote(spec);
}

std::vector<Bytes> StoredValues(plat::NOTEHANDLE note, const std::string& name) {
  std::vector<Bytes> out;
  plat::ItemRef ref{};
  plat::STATUS status = plat::ItemFind(note, name.c_str(), uint16_t(name.size()), &ref);
  while (status == 0) {
    const auto* value = static_cast<const uint8_t*>(plat::LockBlock(ref.value));
    out.emplace_back(value, value + ref.length);
    status = plat::ItemFindNext(note, ref.item, name.c_str(), uint16_t(name.size()), &ref);
  }
  return out;
}

Bytes StoredRecords(plat::NOTEHANDLE note, const std::string& name) {
  Bytes out;
  for (const Bytes& value : StoredValues(note, name)) out.insert(out.end(), value.begin() + 2, value.end());
  return out;
}

std::vector<ItemSpec> ReadItems(plat::NOTEHANDLE note) {
  std::vector<ItemSpec> items;
  CheckStatus(plat::ItemScan(note, &CollectItem, &items), "reading the items of a note");
  return items;
}

OpenNote::OpenNote(plat::DBHANDLE db, plat::NOTEID id) {
  CheckStatus(plat::NoteOpen(db, id, plat::OPEN_DEFAULT, &note_),
              "opening note " + std::to_string(id));
}

OpenNote::~OpenNote() {
  if (note_ != 0) plat::NoteClose(note_);
}

}  // namespace testsupport
