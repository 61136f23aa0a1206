// Keeping the full-text index (layout in ft_index.h).
#include "platform/ft_index.h"

#include <map>
#include <string>

#include "platform/charset.h"
#include "platform/composite.h"
#include "platform/item.h"
#include "platform/note.h"
#include "platform/note_internal.h"
#include "platform/status.h"
#include "platform/store_db.h"
#include "platform/value_lists.h"

namespace plat::store {
namespace {

// Serves a first build and a rebuild alike: existing tables are kept but emptied, so rows of an
// earlier build do not double up. The meta row is what FtIndexExists looks for.
constexpr const char* kCreateIndex = R"sql(
CREATE TABLE IF NOT EXISTS ft_fields(id INTEGER PRIMARY KEY, note_id INTEGER NOT NULL,
                                     field TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS ft_fields_note ON ft_fields(note_id);
CREATE VIRTUAL TABLE IF NOT EXISTS ft_text USING fts5(text, tokenize = 'unicode61 remove_diacritics 2');
DELETE FROM ft_fields;
DELETE FROM ft_text;
INSERT OR REPLACE INTO meta(key, value) VALUES ('ft_index', 1);
)sql";

// Removing the meta row also makes FtIndexNote and FtForgetNote do nothing, which they must once
// the tables they write to are gone.
constexpr const char* kDropIndex = R"sql(
DROP TABLE IF EXISTS ft_text;
DROP TABLE IF EXISTS ft_fields;
DELETE FROM meta WHERE key = 'ft_index';
)sql";

// Has to fold names as Evaluator::Leaf does, or a search limited to a field would miss its rows.
std::string LowerAscii(std::string_view name) {
  std::string lower(name);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

// The LMBCS text an item adds to its field; false for items the index skips.
bool ItemText(const Item& item, std::string* text) {
  // Skips the type word. The value must hold at least 2 bytes, which FieldTexts checks, or the
  // length below would wrap.
  const uint8_t* data = item.value.data() + 2;
  const size_t length = item.value.size() - 2;
  switch (item.type()) {
    case TYPE_TEXT:
      text->assign(reinterpret_cast<const char*>(data), length);
      return true;
    case TYPE_TEXT_LIST: {
      std::vector<std::string_view> entries;
      if (!ParseTextList(data, length, &entries)) return false;
      for (size_t i = 0; i < entries.size(); ++i) {
        // Keeps neighbouring entries apart: without it "red" and "blue" would be indexed as the
        // one word "redblue".
        if (i) text->push_back('\n');
        text->append(entries[i]);
      }
      return true;
    }
    case TYPE_COMPOSITE:
      // a damaged item is indexed with the text read before the damage
      (void)CompositePlainText(data, static_cast<uint32_t>(length), text);
      return true;
    case TYPE_RFC822_TEXT: {
      // Its text is never longer than its value: it is indexed whole.
      std::string buffer(item.value.size() + 1, '\0');
      const uint32_t n = ValueToText(item.value.data(), static_cast<uint32_t>(item.value.size()),
                                     buffer.data(), static_cast<uint32_t>(buffer.size()), "\n");
      text->assign(buffer.data(), n);
      return true;
    }
    default:
      return false;
  }
}

// The texts of a note by field, in the order the items come.
std::map<std::string, std::string> FieldTexts(const Note& note) {
  std::map<std::string, std::string> fields;
  for (const Item& item : note.items) {
    if (item.name.empty() || item.name[0] == '$' || item.value.size() < 2) continue;
    std::string text;
    if (!ItemText(item, &text) || text.empty()) continue;
    // Items whose names differ only in case share one entry: Body with "one" and BODY with "two"
    // give "body" the text of both, on two lines.
    std::string& field = fields[LowerAscii(item.name)];
    if (!field.empty()) field.push_back('\n');
    field += LmbcsToUtf8(text);
  }
  return fields;
}

[[nodiscard]] STATUS InsertField(Database& db, NOTEID id, const std::string& field, const std::string& text) {
  Sql row(db, "INSERT INTO ft_fields(note_id, field) VALUES (?1, ?2)");
  STATUS status = row.Int(1, id).Text(2, field).Run();
  if (status != NOERROR) return status;
  Sql words(db, "INSERT INTO ft_text(rowid, text) VALUES (?1, ?2)");
  // The text row takes the id that SQLite has just given the ft_fields row, and searches get from
  // a hit to its note through this link. The id must be read before another insert on the
  // connection replaces it.
  return words.Int(1, sqlite3_last_insert_rowid(db.conn)).Text(2, text).Run();
}

[[nodiscard]] STATUS IndexNote(Database& db, const Note& note, NOTEID id) {
  // Other notes succeed without adding rows. FtIndexNote has removed the old rows by then, so a
  // note that is no longer a document leaves the index.
  if (!(note.note_class & NOTE_CLASS_DOCUMENT) || (note.flags & NOTE_FLAG_PROFILE)) return NOERROR;
  for (const auto& [field, text] : FieldTexts(note)) {
    STATUS status = InsertField(db, id, field, text);
    if (status != NOERROR) return status;
  }
  return NOERROR;
}

[[nodiscard]] STATUS IndexEveryDocument(Database& db, uint32_t* documents) {
  // The IDs are collected first and the query ends with the block below, so it is not still
  // reading notes while index rows are written.
  std::vector<NOTEID> ids;
  {
    // Must pick the same notes as Evaluator::Universe: a document missing here but present there
    // would be returned by NOT whatever words it holds.
    Sql query(db, "SELECT note_id FROM notes WHERE (class & 1) != 0 AND (flags & ?1) = 0 ORDER BY note_id");
    query.Int(1, NOTE_FLAG_PROFILE);
    int rc;
    while ((rc = query.Step()) == SQLITE_ROW) ids.push_back(static_cast<NOTEID>(query.ColumnInt(0)));
    // Without this test, a read that broke off would pass for a shorter list of documents.
    if (rc != SQLITE_DONE) return SqlStatus(rc);
  }
  for (NOTEID id : ids) {
    Note note;
    STATUS status = LoadNote(db, id, &note);
    if (status == NOERROR) status = IndexNote(db, note, id);
    // One note that fails stops the whole build, and FtBuildIndex then skips its commit.
    if (status != NOERROR) return status;
  }
  *documents = static_cast<uint32_t>(ids.size());
  return NOERROR;
}

}  // namespace

bool FtIndexExists(Database& db) {
  Sql query(db, "SELECT value FROM meta WHERE key = 'ft_index'");
  return query.Step() == SQLITE_ROW && query.ColumnInt(0) == 1;
}

[[nodiscard]] STATUS FtBuildIndex(Database& db, uint32_t* documents) {
  uint32_t indexed = 0;
  Transaction transaction(db);
  STATUS status = transaction.status();
  if (status == NOERROR) status = SqlExec(db.conn, kCreateIndex);
  if (status == NOERROR) status = IndexEveryDocument(db, &indexed);
  if (status == NOERROR) status = transaction.Commit();
  // Set after the commit, so a failed build leaves the caller's number alone.
  if (status == NOERROR && documents) *documents = indexed;
  return status;
}

[[nodiscard]] STATUS FtDropIndex(Database& db) {
  Transaction transaction(db);
  STATUS status = transaction.status();
  if (status == NOERROR) status = SqlExec(db.conn, kDropIndex);
  if (status == NOERROR) status = transaction.Commit();
  return status;
}

[[nodiscard]] STATUS FtForgetNote(Database& db, NOTEID id) {
  if (!FtIndexExists(db)) return NOERROR;
  // The words go first: their rowids are found through ft_fields, and without those rows they
  // could no longer be tied to the note.
  Sql words(db, "DELETE FROM ft_text WHERE rowid IN (SELECT id FROM ft_fields WHERE note_id = ?1)");
  STATUS status = words.Int(1, id).Run();
  if (status != NOERROR) return status;
  Sql rows(db, "DELETE FROM ft_fields WHERE note_id = ?1");
  return rows.Int(1, id).Run();
}

[[nodiscard]] STATUS FtIndexNote(Database& db, const Note& note, NOTEID id) {
  if (!FtIndexExists(db)) return NOERROR;
  // Old rows go as a whole, so a field that was removed or emptied does not stay searchable.
  STATUS status = FtForgetNote(db, id);
  if (status != NOERROR) return status;
  return IndexNote(db, note, id);
}

}  // namespace plat::store
