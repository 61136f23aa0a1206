// Functions about the note and its database. There is no user interface: a note is never being loaded, edited, saved, mailed
// or recalculated in a window, and there is no current field.
#include <cstdio>
#include <cstring>

#include "platform/database.h"
#include "platform/formula_fn_util.h"
#include "platform/item.h"
#include "platform/memory.h"
#include "platform/note.h"
#include "platform/status.h"
#include "platform/timedate.h"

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
  return Value::Text(UnidText(oid.File, oid.Note));
}

// The parent of a response: the first entry of its "$Ref" item (a list of
// note references: a 16-bit count, then 16-byte UNIDs).
bool ParentUnid(Evaluator& ev, UNIVERSALNOTEID* parent) {
  ItemRef ref{};
  if (ev.note() == 0 || ItemFind(ev.note(), "$Ref", 4, &ref) != NOERROR) return false;
  const auto* p = static_cast<const unsigned char*>(LockBlock(ref.value));
  if (p == nullptr) return false;
  uint16_t type = 0, count = 0;
  bool ok = ref.length >= 4 + sizeof *parent;
  if (ok) {
    std::memcpy(&type, p, 2);
    std::memcpy(&count, p + 2, 2);
    ok = type == TYPE_NOTEREF_LIST && count > 0;
  }
  if (ok) std::memcpy(parent, p + 4, sizeof *parent);
  UnlockBlock(ref.value);
  return ok;
}

Value IsResponseDoc(Evaluator& ev, std::vector<Value>&) {
  UNIVERSALNOTEID parent;
  return Value::Bool(ParentUnid(ev, &parent));
}

Value InheritedDocumentUniqueID(Evaluator& ev, std::vector<Value>&) {
  UNIVERSALNOTEID parent;
  if (!ParentUnid(ev, &parent)) return Value::Text("");
  return Value::Text(UnidText(parent.File, parent.Note));
}

Value NoteID(Evaluator& ev, std::vector<Value>&) {
  NOTEID id = 0;
  // without an ID the note counts as new (0)
  if (ev.note() != 0) (void)NoteGetHeader(ev.note(), NOTE_ID, &id);
  char buf[16];
  std::snprintf(buf, sizeof buf, "NT%08X", static_cast<unsigned>(id));
  return Value::Text(buf);
}

bool Stored(Evaluator& ev) {
  NOTEID id = 0;
  return NoteGetHeader(ev.note(), NOTE_ID, &id) == 0 && id != 0;
}

// @Created, @Modified and @Accessed. A note not yet stored was created and
// modified now; the platform keeps no time of reading, so a note was last
// accessed when it was last stored.
template <NoteHeaderField field>
Value HeaderTime(Evaluator& ev, std::vector<Value>&) {
  TIMEDATE td{};
  if (ev.note() == 0 || !NoteHandleValid(ev.note())) return Value::Text("");
  if ((field == NOTE_MODIFIED && !Stored(ev)) || NoteGetHeader(ev.note(), field, &td) != 0 ||
      TimeIsNull(&td))
    TimeNow(&td);
  return Value::Time(td);
}

// The bytes the note's items hold: names and values.
Value DocLength(Evaluator& ev, std::vector<Value>&) {
  double total = 0;
  if (ev.note() != 0)
    // a scan that stops early answers the sizes seen so far
    (void)ItemScan(ev.note(), [](void* ctx, const char*, uint16_t name_len, const ItemRef& item) -> STATUS {
      *static_cast<double*>(ctx) += name_len + item.length;
      return 0;
    }, &total);
  return Value::Number(total);
}

Value DbName(Evaluator& ev, std::vector<Value>&) {
  // The path whole; empty without a database.
  return Value::Texts({"", DbPathText(ev.Database())});
}

// The database's path as a web address gives it: "/" between folders, a
// blank as "+", other characters outside letters, digits and "-._~/" as %XX.
Value WebDbName(Evaluator& ev, std::vector<Value>&) {
  const std::string path = DbPathText(ev.Database());  // whole; empty without a database
  std::string out;
  for (const char* p = path.c_str(); *p; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (c == '\\' || c == '/') {
      out.push_back('/');
    } else if (c == ' ') {
      out.push_back('+');
    } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '-' || c == '.' || c == '_' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    }
  }
  return Value::Text(out);
}

Value DbTitle(Evaluator& ev, std::vector<Value>&) {
  DbInfo info{};
  if (DBHANDLE db = ev.Database(); db == 0 || DbGetInfo(db, &info) != 0) return Value::Text("");
  info.title[sizeof info.title - 1] = '\0';
  return Value::Text(info.title);
}

// The entries of the note's author fields; else the last editor.
Value Author(Evaluator& ev, std::vector<Value>&) {
  std::vector<std::string> names;
  if (ev.note() != 0) {
    struct Scan {
      Evaluator* ev;
      std::vector<std::string>* names;
    } scan{&ev, &names};
    // a scan that stops early answers the names seen so far
    (void)ItemScan(ev.note(), [](void* ctx, const char* name, uint16_t len, const ItemRef& item) -> STATUS {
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
    {"@Accessed", 0, 0, HeaderTime<NOTE_MODIFIED>, nullptr, false},
    {"@IsResponseDoc", 0, 0, IsResponseDoc, nullptr, false},
    {"@InheritedDocumentUniqueID", 0, 0, InheritedDocumentUniqueID, nullptr, false},
    {"@DocLength", 0, 0, DocLength, nullptr, false},
    {"@DbName", 0, 0, DbName, nullptr, false},
    {"@DbTitle", 0, 0, DbTitle, nullptr, false},
    {"@WebDbName", 0, 0, WebDbName, nullptr, false},
    {"@Author", 0, 0, Author, nullptr, false},
    {"@SetField", 2, 2, SetField, nullptr, false},
    {"@GetField", 1, 1, GetField, nullptr, false},
};

}  // namespace

std::string UnidText(const TIMEDATE& file, const TIMEDATE& note) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%08X%08X%08X%08X", file.Innards[1], file.Innards[0],
                note.Innards[1], note.Innards[0]);
  return buf;
}

std::span<const FunctionInfo> NoteFunctions() { return kRows; }

}  // namespace plat::formula
