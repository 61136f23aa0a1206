// A stand-in database for tests: created in the current data directory,
// filled with notes whose items are given as stored values, closed when the
// object goes. Failures throw std::runtime_error with the platform's text.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"
#include "tests/support/cd_records.h"
#include "tests/support/cd_stream.h"

namespace testsupport {

// One item as stored: name, type word, flags and the value after the type word.
struct ItemSpec {
  std::string name;
  uint16_t type = plat::TYPE_TEXT;
  uint16_t flags = 0;
  Bytes value;
};

// Text is stored as given (ASCII is the same in the platform's character set).
ItemSpec TextItem(std::string name, std::string_view text, uint16_t flags = plat::ITEM_SUMMARY);
// Text given in UTF-8, stored in the platform's (Notes) character set as
// real notes hold it: non-Latin text takes several bytes a character there.
ItemSpec NotesTextItem(std::string name, std::string_view utf8, uint16_t flags = plat::ITEM_SUMMARY);
ItemSpec NotesTextListItem(std::string name, const std::vector<std::string>& utf8_entries,
                           uint16_t flags = plat::ITEM_SUMMARY);
// The UTF-8 text in the Notes character set.
std::string InNotesSet(std::string_view utf8);
ItemSpec NumberItem(std::string name, double number, uint16_t flags = plat::ITEM_SUMMARY);
ItemSpec TextListItem(std::string name, const std::vector<std::string>& entries,
                      uint16_t flags = plat::ITEM_SUMMARY);
ItemSpec CompositeItem(std::string name, const CdStream& records, uint16_t flags = 0);
// The records split over several items of one name, each holding whole
// records and at most `max_item_bytes` of them (a larger record gets an item
// of its own).
std::vector<ItemSpec> CompositeItems(const std::string& name, const CdStream& records,
                                     size_t max_item_bytes, uint16_t flags = 0);

// Text-list value bytes: 16-bit count, 16-bit lengths, then the texts.
Bytes TextListValue(const std::vector<std::string>& entries);

struct NoteSpec {
  uint16_t note_class = plat::NOTE_CLASS_DOCUMENT;
  std::vector<ItemSpec> items;
};

// Kinds of design note and the class and "$Flags" each gets.
enum class DesignKind {
  Form, Subform, Page, View, SharedField, ImageResource, FileResource, StyleSheet,
  ScriptLibrary, JavaScriptLibrary, ServerJavaScriptLibrary,
};
struct DesignKindInfo {
  DesignKind kind;
  const char* label;
  uint16_t note_class;
  const char* flags;
};
const DesignKindInfo& DesignKindOf(DesignKind kind);
const std::vector<DesignKindInfo>& AllDesignKinds();

// Throws std::runtime_error naming `what` and the status text when status != 0.
void CheckStatus(plat::STATUS status, std::string_view what);

class TestDatabase {
 public:
  // Creates the database (relative to the data directory unless absolute).
  explicit TestDatabase(const std::string& path = "test.nsf", const std::string& title = "Test");
  ~TestDatabase();
  TestDatabase(const TestDatabase&) = delete;
  TestDatabase& operator=(const TestDatabase&) = delete;

  plat::DBHANDLE handle() const { return db_; }
  const std::string& path() const { return path_; }

  plat::NOTEID AddNote(const NoteSpec& spec);
  plat::NOTEID AddDocument(std::vector<ItemSpec> items);
  // A design note with "$TITLE" (the title, e.g. "Name|alias") and "$Flags",
  // then `items`.
  plat::NOTEID AddDesignNote(DesignKind kind, std::string_view title,
                             std::vector<ItemSpec> items = {});

 private:
  std::string path_;
  plat::DBHANDLE db_ = 0;
};

// Every item of an open note, in order, as stored (value after the type word).
std::vector<ItemSpec> ReadItems(plat::NOTEHANDLE note);
// The stored values of every item of the name, type words included.
std::vector<Bytes> StoredValues(plat::NOTEHANDLE note, const std::string& name);
// Their records joined, type words left out.
Bytes StoredRecords(plat::NOTEHANDLE note, const std::string& name);

// An open note, closed when the object goes.
class OpenNote {
 public:
  OpenNote(plat::DBHANDLE db, plat::NOTEID id);
  ~OpenNote();
  OpenNote(const OpenNote&) = delete;
  OpenNote& operator=(const OpenNote&) = delete;
  plat::NOTEHANDLE handle() const { return note_; }

 private:
  plat::NOTEHANDLE note_ = 0;
};

}  // namespace testsupport
