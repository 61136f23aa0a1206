// Functions about the note, its database, the user and the settings. There
// is no user interface: a note is never being loaded, edited, saved, mailed
// or recalculated in a window, and there is no current field.
#include <cstdio>

#include "platform/database.h"
#include "platform/environment.h"
#include "platform/formula_fn_util.h"
#include "platform/item.h"
#include "platform/memory.h"
#include "platform/names.h"
#include "platform/note.h"

namespace plat::formula {
namespace {

template <bool available>
Value IsAvailable(Evaluator& ev, const Node& call) {
  std::string name;
  if (!ev.NameArgument(call.kids[0], &name)) return TypeError(Kind::Text);
  return Value::Bool(ev.FieldPresent(name) == available);
}

Value IsNewDoc(Evaluator& ev, std::vector<Value>&) {
  NOTEID id = 0;
  return Value::Bool(ev.note() != 0 && NoteGetHeader(ev.note(), NOTE_ID, &id) == 0 && id == 0);
}

Value No(Evaluator&, std::vector<Value>&) { return Value::Bool(false); }
Value Empty(Evaluator&, std::vector<Value>&) { return Value::Text(""); }

Value DocumentUniqueID(Evaluator& ev, std::vector<Value>&) {
  ORIGINATORID oid{};
  if (ev.note() == 0 || NoteGetHeader(ev.note(), NOTE_OID, &oid) != 0) return Value::Text("");
  char buf[40];
  std::snprintf(buf, sizeof buf, "%08X%08X%08X%08X", oid.File.Innards[1], oid.File.Innards[0],
                oid.Note.Innards[1], oid.Note.Innards[0]);
  return Value::Text(buf);
}

Value NoteID(Evaluator& ev, std::vector<Value>&) {
  NOTEID id = 0;
  if (ev.note() != 0) NoteGetHeader(ev.note(), NOTE_ID, &id);
  char buf[16];
  std::snprintf(buf, sizeof buf, "NT%08X", static_cast<unsigned>(id));
  return Value::Text(buf);
}

template <NoteHeaderField field>
Value HeaderTime(Evaluator& ev, std::vector<Value>&) {
  TIMEDATE td{};
  if (ev.note() == 0 || NoteGetHeader(ev.note(), field, &td) != 0) return Value::Text("");
  return Value::Time(td);
}

DBHANDLE NoteDatabase(Evaluator& ev) {
  DBHANDLE db = 0;
  if (ev.note() == 0 || NoteGetHeader(ev.note(), NOTE_DB, &db) != 0) return 0;
  return db;
}

Value DbName(Evaluator& ev, std::vector<Value>&) {
  char path[1024] = "";
  if (DBHANDLE db = NoteDatabase(ev); db != 0) DbGetPath(db, path, sizeof path);
  return Value::Texts({"", path});
}

Value DbTitle(Evaluator& ev, std::vector<Value>&) {
  DbInfo info{};
  if (DBHANDLE db = NoteDatabase(ev); db == 0 || DbGetInfo(db, &info) != 0) return Value::Text("");
  info.title[sizeof info.title - 1] = '\0';
  return Value::Text(info.title);
}

Value UserName(Evaluator&, std::vector<Value>&) {
  char buf[256];
  UserNameGet(buf, sizeof buf, nullptr);
  return Value::Text(buf);
}

// The entries of the note's author fields; else the last editor.
Value Author(Evaluator& ev, std::vector<Value>&) {
  std::vector<std::string> names;
  if (ev.note() != 0) {
    struct Scan {
      Evaluator* ev;
      std::vector<std::string>* names;
    } scan{&ev, &names};
    ItemScan(ev.note(), [](void* ctx, const char* name, uint16_t len, const ItemRef& item) -> STATUS {
      auto* s = static_cast<Scan*>(ctx);
      if ((item.flags & ITEM_READWRITERS) == 0) return 0;
      Value v = s->ev->ReadField(std::string(name, len));
      if (v.kind == Kind::Text)
        for (auto& t : v.texts)
          if (!t.empty()) s->names->push_back(t);
      return 0;
    }, &scan);
  }
  if (names.empty()) {
    Value updated = ev.ReadField("$UpdatedBy");
    if (updated.kind == Kind::Text) return Value::Text(updated.texts.front());
  }
  return Value::Texts(std::move(names));
}

// Settings read by formulas carry a leading "$" in the settings file.
Value Environment(Evaluator&, std::vector<Value>& args) {
  if (args.size() > 1) return ArgumentError("@Environment", "settings cannot be changed by a formula");
  return MapTexts(args[0], [](const std::string& name) {
    char buf[1024];
    if (name.size() > 256 || !EnvGetString(("$" + name).c_str(), buf, sizeof buf)) return std::string();
    return std::string(buf);
  });
}

Value SetField(Evaluator& ev, std::vector<Value>& args) {
  std::string name;
  Value error;
  if (!FirstText(args[0], &name, &error)) return error;
  return ev.WriteField(name, args[1]);
}

Value GetField(Evaluator& ev, std::vector<Value>& args) {
  std::string name;
  Value error;
  if (!FirstText(args[0], &name, &error)) return error;
  return ev.ReadField(name);
}

constexpr FunctionInfo kRows[] = {
    {"@IsAvailable", 1, 1, nullptr, IsAvailable<true>, false},
    {"@IsUnavailable", 1, 1, nullptr, IsAvailable<false>, false},
    {"@IsNewDoc", 0, 0, IsNewDoc, nullptr, false},
    {"@IsDocBeingLoaded", 0, 0, No, nullptr, false},
    {"@IsDocBeingEdited", 0, 0, No, nullptr, false},
    {"@IsDocBeingSaved", 0, 0, No, nullptr, false},
    {"@IsDocBeingMailed", 0, 0, No, nullptr, false},
    {"@IsDocBeingRecalculated", 0, 0, No, nullptr, false},
    {"@ThisName", 0, 0, Empty, nullptr, false},
    {"@ThisValue", 0, 0, Empty, nullptr, false},
    {"@DocumentUniqueID", 0, 0, DocumentUniqueID, nullptr, false},
    {"@NoteID", 0, 0, NoteID, nullptr, false},
    {"@Created", 0, 0, HeaderTime<NOTE_CREATED>, nullptr, false},
    {"@Modified", 0, 0, HeaderTime<NOTE_MODIFIED>, nullptr, false},
    {"@DbName", 0, 0, DbName, nullptr, false},
    {"@DbTitle", 0, 0, DbTitle, nullptr, false},
    {"@UserName", 0, 0, UserName, nullptr, false},
    {"@Author", 0, 0, Author, nullptr, false},
    {"@Environment", 1, 2, Environment, nullptr, false},
    {"@SetField", 2, 2, SetField, nullptr, false},
    {"@GetField", 1, 1, GetField, nullptr, false},
};

}  // namespace

std::span<const FunctionInfo> NoteFunctions() { return kRows; }

}  // namespace plat::formula
