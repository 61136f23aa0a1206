// Functions that read other notes of a database: look-ups in its views
// (@DbLookup, @DbColumn) and its profile documents (@GetProfileField,
// @SetProfileField).
//
// A look-up reads the formula's own database, or one named by a path under
// the data directory or by a replica ID found there: a formula from a
// document never opens a file elsewhere. Look-ups run from the formulas of
// the views they open may nest only a few deep, so a view that looks itself
// up ends.
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "platform/database.h"
#include "platform/formula_fn_util.h"
#include "platform/memory.h"
#include "platform/note.h"
#include "platform/profile.h"
#include "platform/status.h"
#include "platform/view.h"
#include "platform/view_lookup.h"

namespace plat::formula {
namespace {

constexpr int kMaxLookupDepth = 4;
thread_local int g_lookup_depth = 0;

class LookupDepth {
 public:
  LookupDepth() { ++g_lookup_depth; }
  ~LookupDepth() { --g_lookup_depth; }
  LookupDepth(const LookupDepth&) = delete;
  LookupDepth& operator=(const LookupDepth&) = delete;
  bool ok() const { return g_lookup_depth <= kMaxLookupDepth; }
};

std::string Keyword(std::string text) {
  if (text.size() >= 2 && text.front() == '[' && text.back() == ']') text = text.substr(1, text.size() - 2);
  return UpperAscii(text);
}

// "class : cache": the class "" or "Notes", the cache "", "Cache", "NoCache"
// or "ReCache" (every look-up reads the database as it is now).
bool CheckClass(const char* name, const Value& v, Value* error) {
  if (v.kind != Kind::Text) {
    *error = TypeError(Kind::Text);
    return false;
  }
  const std::string cls = Keyword(v.texts[0]);
  if (!cls.empty() && cls != "NOTES") {
    *error = ArgumentError(name, "only Notes databases can be read");
    return false;
  }
  for (size_t i = 1; i < v.texts.size(); ++i) {
    const std::string cache = Keyword(v.texts[i]);
    if (!cache.empty() && cache != "CACHE" && cache != "NOCACHE" && cache != "RECACHE") {
      *error = ArgumentError(name, "unknown cache keyword");
      return false;
    }
  }
  return true;
}

// A path a formula may open: relative to the data directory, without ".."
// parts, drive letters or a server in it.
bool UnderDataDirectory(const std::string& path) {
  if (path.empty() || path[0] == '/' || path[0] == '\\') return false;
  if (path.find(':') != std::string::npos || path.find("!!") != std::string::npos) return false;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find_first_of("/\\", start);
    if (end == std::string::npos) end = path.size();
    if (path.compare(start, end - start, "..") == 0 && end - start == 2) return false;
    start = end + 1;
  }
  return true;
}

// "XXXXXXXX:XXXXXXXX" (hexadecimal): a replica ID.
bool ReplicaId(const std::string& text, TIMEDATE* id) {
  if (text.size() != 17 || text[8] != ':') return false;
  for (size_t i = 0; i < text.size(); ++i)
    if (i != 8 && !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
  id->Innards[1] = static_cast<uint32_t>(std::strtoul(text.substr(0, 8).c_str(), nullptr, 16));
  id->Innards[0] = static_cast<uint32_t>(std::strtoul(text.substr(9).c_str(), nullptr, 16));
  return true;
}

// The database a look-up reads; closed with it when it was opened here.
class LookupDatabase {
 public:
  ~LookupDatabase() {
    if (own_) DbClose(db_);
  }
  DBHANDLE db() const { return db_; }

  // "server : database" ("" alone or an empty path: the formula's own database).
  bool Open(Evaluator& ev, const char* name, const Value& where, Value* error) {
    if (where.kind != Kind::Text) {
      *error = TypeError(Kind::Text);
      return false;
    }
    const std::string path = where.texts.size() >= 2 ? where.texts[1] : where.texts[0];
    if (path.empty()) {
      db_ = ev.Database();
      if (db_ == 0) *error = Value::Error(std::string(name) + " needs a database: the formula runs on no note");
      return db_ != 0;
    }
    TIMEDATE replica{};
    std::string file = path;
    if (where.texts.size() == 1 && ReplicaId(path, &replica)) {
      char found[1024];
      if (DbLocateByReplicaID("", replica, found, sizeof found) != NOERROR) {
        *error = Value::Error(std::string(name) + ": no database of replica " + path);
        return false;
      }
      file = found;
    } else if (!UnderDataDirectory(path)) {
      *error = ArgumentError(name, "a database must lie under the data directory");
      return false;
    }
    if (DbOpen(file.c_str(), &db_) != NOERROR) {
      db_ = 0;
      *error = Value::Error(std::string(name) + ": cannot open database " + path);
      return false;
    }
    own_ = true;
    return true;
  }

 private:
  DBHANDLE db_ = 0;
  bool own_ = false;
};

// Values of several notes as one list; entries of other kinds than the
// first become texts.
void Gather(Value* all, bool* first, Value v) {
  if (*first) {
    *all = std::move(v);
    *first = false;
    return;
  }
  if (all->kind != v.kind) {
    *all = ToText(*all);
    v = ToText(v);
  }
  all->texts.insert(all->texts.end(), v.texts.begin(), v.texts.end());
  all->numbers.insert(all->numbers.end(), v.numbers.begin(), v.numbers.end());
  all->times.insert(all->times.end(), v.times.begin(), v.times.end());
}

Value StoredValue(const std::string& value) {
  Value v;
  if (value.empty() || !ValueFromItem(value.data(), static_cast<uint32_t>(value.size()), &v))
    return Value::Text("");
  return v;
}

// A column number (1-based) as a 0-based index; false for anything else.
bool ColumnIndex(const char* name, const Value& v, size_t* column, Value* error) {
  int n = 0;
  if (v.kind != Kind::Number || !WholeInRange(v.numbers[0], 1, 0xFFFF, &n)) {
    *error = ArgumentError(name, "the column number must be 1 or more");
    return false;
  }
  *column = static_cast<size_t>(n - 1);
  return true;
}

Value LookupStatusError(const char* name, STATUS status, const std::string& view) {
  switch (status) {
    case ERR_NO_MATCH: return Value::Error("Entry not found in index");
    case ERR_BAD_ARGUMENT: return ArgumentError(name, "the view has no such column");
    case ERR_NOTE_NOT_FOUND: return Value::Error(std::string(name) + ": no view \"" + view + "\"");
    case ERR_FORMULA_EVAL:
      return Value::Error(std::string(name) + ": the view \"" + view + "\" looks itself up");
    default: return Value::Error(std::string(name) + ": the view \"" + view + "\" cannot be read");
  }
}

// The field of every note, or its UNID, in order.
Value NotesFields(DBHANDLE db, const std::vector<NOTEID>& ids, const std::string& field, bool unids) {
  Value all;
  bool first = true;
  for (NOTEID id : ids) {
    NOTEHANDLE note = 0;
    if (NoteOpen(db, id, OPEN_DEFAULT, &note) != NOERROR) continue;
    Value v;
    if (unids) {
      ORIGINATORID oid{};
      // without an originator ID the zero ID stands
      (void)NoteGetHeader(note, NOTE_OID, &oid);
      v = Value::Text(UnidText(oid.File, oid.Note));
    } else {
      v = ReadNoteField(note, field);
    }
    NoteClose(note);
    if (v.IsError()) return v;
    Gather(&all, &first, std::move(v));
  }
  return first ? Value::Text("") : all;
}

Value ColumnValues(const std::vector<std::string>& values) {
  Value all;
  bool first = true;
  for (const std::string& value : values) Gather(&all, &first, StoredValue(value));
  return first ? Value::Text("") : all;
}

struct LookupKeywords {
  bool fail_silent = false, partial = false, unids = false;
};

bool ReadKeywords(const Value& v, LookupKeywords* out, Value* error) {
  if (v.kind != Kind::Text) {
    *error = TypeError(Kind::Text);
    return false;
  }
  for (const std::string& t : v.texts) {
    const std::string k = Keyword(t);
    if (k == "FAILSILENT") {
      out->fail_silent = true;
    } else if (k == "PARTIALMATCH") {
      out->partial = true;
    } else if (k == "RETURNDOCUMENTUNIQUEID") {
      out->unids = true;
    } else if (!k.empty()) {
      *error = ArgumentError("@DbLookup", "unknown keyword");
      return false;
    }
  }
  return true;
}

// @DbLookup(class : cache; server : database; view; key; field or column
// [; keywords]): the field (or column) of every main document whose first
// sorted column equals the key, without regard to case, in view order.
Value DbLookup(Evaluator& ev, std::vector<Value>& args) {
  constexpr const char* name = "@DbLookup";
  Value error;
  LookupKeywords keywords;
  if (!CheckClass(name, args[0], &error) || (args.size() > 5 && !ReadKeywords(args[5], &keywords, &error)))
    return error;
  std::string view;
  if (!FirstText(args[2], &view, &error)) return error;
  const std::string key = EntryToText(args[3], 0);
  size_t column = view::kNoColumn;
  std::string field;
  if (args[4].kind == Kind::Number) {
    if (!ColumnIndex(name, args[4], &column, &error)) return error;
  } else if (!FirstText(args[4], &field, &error)) {
    return error;
  }
  LookupDepth depth;
  if (!depth.ok()) return Value::Error(std::string(name) + ": look-ups nest too deeply");
  LookupDatabase db;
  if (!db.Open(ev, name, args[1], &error)) return error;
  const uint16_t flags = FIND_CASE_INSENSITIVE | (keywords.partial ? FIND_PARTIAL : 0);
  view::LookupResult found;
  const STATUS status = view::Lookup(db.db(), view.c_str(), &key, flags,
                                     keywords.unids ? view::kNoColumn : column, &found);
  if (status == ERR_NO_MATCH && keywords.fail_silent) return Value::Text("");
  if (status != NOERROR) return ev.Bounded(LookupStatusError(name, status, view));
  if (column != view::kNoColumn && !keywords.unids) return ev.Bounded(ColumnValues(found.values));
  return ev.Bounded(NotesFields(db.db(), found.note_ids, field, keywords.unids));
}

// @DbColumn(class : cache; server : database; view; column): the column of
// every document of the view in view order; of a categorized column, its
// categories.
Value DbColumn(Evaluator& ev, std::vector<Value>& args) {
  constexpr const char* name = "@DbColumn";
  Value error;
  std::string view;
  size_t column = 0;
  if (!CheckClass(name, args[0], &error) || !FirstText(args[2], &view, &error) ||
      !ColumnIndex(name, args[3], &column, &error))
    return error;
  LookupDepth depth;
  if (!depth.ok()) return Value::Error(std::string(name) + ": look-ups nest too deeply");
  LookupDatabase db;
  if (!db.Open(ev, name, args[1], &error)) return error;
  view::LookupResult found;
  const STATUS status = view::Lookup(db.db(), view.c_str(), nullptr, 0, column, &found);
  if (status != NOERROR) return LookupStatusError(name, status, view);
  return ev.Bounded(ColumnValues(found.values));
}

// The profile's name and user name (its unique key) from the arguments.
bool ProfileKey(const std::vector<Value>& args, size_t user_arg, std::string* profile, std::string* user,
                Value* error) {
  if (!FirstText(args[0], profile, error)) return false;
  if (profile->empty() || profile->size() > 0xFFFF) {
    *error = ArgumentError("@GetProfileField", "a profile needs a name");
    return false;
  }
  if (args.size() > user_arg && !FirstText(args[user_arg], user, error)) return false;
  if (user->size() > 0xFFFF) {
    *error = ArgumentError("@GetProfileField", "the user name is too long");
    return false;
  }
  return true;
}

// @GetProfileField(profile; field [; user]): "" when the profile or the
// field is missing.
Value GetProfileField(Evaluator& ev, std::vector<Value>& args) {
  std::string profile, user, field;
  Value error;
  if (!ProfileKey(args, 2, &profile, &user, &error) || !FirstText(args[1], &field, &error)) return error;
  const DBHANDLE db = ev.Database();
  if (db == 0) return Value::Error("@GetProfileField needs a database: the formula runs on no note");
  NOTEHANDLE note = 0;
  if (ProfileOpen(db, profile.data(), static_cast<uint16_t>(profile.size()), user.data(),
                  static_cast<uint16_t>(user.size()), false, &note) != NOERROR)
    return Value::Text("");
  Value v = ReadNoteField(note, field);
  NoteClose(note);
  return v;
}

// @SetProfileField(profile; field; value [; user]): stores the field in the
// profile (made when missing) and gives the value.
Value SetProfileField(Evaluator& ev, std::vector<Value>& args) {
  std::string profile, user, field;
  Value error;
  if (!ProfileKey(args, 3, &profile, &user, &error) || !FirstText(args[1], &field, &error)) return error;
  const DBHANDLE db = ev.Database();
  if (db == 0) return Value::Error("@SetProfileField needs a database: the formula runs on no note");
  NOTEHANDLE note = 0;
  if (ProfileOpen(db, profile.data(), static_cast<uint16_t>(profile.size()), user.data(),
                  static_cast<uint16_t>(user.size()), true, &note) != NOERROR)
    return Value::Error("@SetProfileField: the profile cannot be opened");
  bool modified = false;
  Value written = WriteNoteField(note, field, args[2], &modified);
  if (!written.IsError() && modified && NoteUpdate(note, 0) != NOERROR)
    written = Value::Error("@SetProfileField: the profile cannot be stored");
  NoteClose(note);
  return written;
}

constexpr FunctionInfo kRows[] = {
    {"@DbLookup", 5, 6, DbLookup, nullptr, false},
    {"@DbColumn", 4, 4, DbColumn, nullptr, false},
    {"@GetProfileField", 2, 3, GetProfileField, nullptr, false},
    {"@SetProfileField", 3, 4, SetProfileField, nullptr, false},
};

}  // namespace

std::span<const FunctionInfo> LookupFunctions() { return kRows; }

}  // namespace plat::formula
