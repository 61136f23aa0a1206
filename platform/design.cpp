// Finding a design note by name, note class and design-flag pattern.
#include "platform/design.h"

#include <string>
#include <vector>

#include "platform/note_internal.h"
#include "platform/status.h"
#include "platform/store_db.h"
#include "platform/value_lists.h"

namespace plat {
namespace {

using namespace store;

// The texts of a text or text-list value (the bytes after the type word).
std::vector<std::string_view> TextEntries(int64_t type, std::string_view data) {
  std::vector<std::string_view> entries;
  if (type == TYPE_TEXT)
    entries.push_back(data);
  else if (type == TYPE_TEXT_LIST)
    ParseTextList(reinterpret_cast<const uint8_t*>(data.data()), data.size(), &entries);
  return entries;
}

std::string_view Trimmed(std::string_view text) {
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// True when one of the names in "$TITLE" (each entry split at "|") is `name`.
bool TitleNames(const std::vector<std::string_view>& entries, std::string_view name) {
  for (std::string_view entry : entries) {
    size_t start = 0;
    for (;;) {
      size_t bar = entry.find('|', start);
      std::string_view part = entry.substr(start, bar == std::string_view::npos ? bar : bar - start);
      if (SameName(Trimmed(part), name)) return true;
      if (bar == std::string_view::npos) break;
      start = bar + 1;
    }
  }
  return false;
}

// What one design note offers to the look-up.
struct Candidate {
  NOTEID id = 0;
  bool has_title = false, has_flags = false;
  bool title_matches = false;
  std::string flags;

  bool Matches(const char* pattern) const {
    return id != 0 && title_matches && DesignFlagsMatch(flags.c_str(), pattern);
  }
};

}  // namespace

[[nodiscard]] STATUS DesignLookup(DBHANDLE db, uint16_t note_class, const char* pattern, const char* name,
                    uint16_t name_len, NOTEID* note_id) {
  Database* database = GetDatabase(db);
  if (database == nullptr) return ERR_INVALID_HANDLE;
  if (name == nullptr || note_id == nullptr || note_class == 0) return ERR_BAD_ARGUMENT;
  std::string_view wanted = Trimmed(std::string_view(name, name_len));
  if (wanted.empty()) return ERR_NOTE_NOT_FOUND;
  // Design classes are above the document class: their notes are found by
  // the class index without passing over the documents (the notes lead the
  // join, and the order is made after the look-up).
  const bool documents = (note_class & NOTE_CLASS_DOCUMENT) != 0;
  Sql query(*database,
            documents ? "SELECT i.note_id, i.name, i.type, i.value FROM notes n JOIN items i "
                        "ON i.note_id = n.note_id WHERE (n.class & ?1) != 0 AND "
                        "(i.name = '$TITLE' COLLATE NOCASE OR i.name = '$Flags' COLLATE NOCASE) "
                        "ORDER BY i.note_id, i.seq"
                      : "SELECT i.note_id, i.name, i.type, i.value FROM notes n CROSS JOIN items i "
                        "ON i.note_id = n.note_id WHERE n.class > 1 AND (n.class & ?1) != 0 AND "
                        "(i.name = '$TITLE' COLLATE NOCASE OR i.name = '$Flags' COLLATE NOCASE) "
                        "ORDER BY +n.note_id, i.seq");
  query.Int(1, note_class);
  Candidate current;
  int rc;
  while ((rc = query.Step()) == SQLITE_ROW) {
    NOTEID id = static_cast<NOTEID>(query.ColumnInt(0));
    if (id != current.id) {
      if (current.Matches(pattern)) break;
      current = Candidate{};
      current.id = id;
    }
    std::vector<std::string_view> texts = TextEntries(query.ColumnInt(2), query.ColumnBytes(3));
    if (SameName(query.ColumnBytes(1), "$TITLE")) {
      if (current.has_title) continue;  // only the first item of a name counts
      current.has_title = true;
      current.title_matches = TitleNames(texts, wanted);
    } else if (!current.has_flags) {
      current.has_flags = true;
      for (std::string_view text : texts) current.flags.append(text);
    }
  }
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) return SqlStatus(rc);
  if (!current.Matches(pattern)) return ERR_NOTE_NOT_FOUND;
  *note_id = current.id;
  return NOERROR;
}

}  // namespace plat
