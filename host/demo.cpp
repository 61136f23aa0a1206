// The `demo` verb: makes sure the data directory holds demo.nsf, stores its
// own document with a "Subject" and a rich text "Body", edits the body
// through the library, lists the database and prints the body read back.
// The document `tarno run` works on is another one, which the demo leaves
// as the runs saved it.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "host/host.h"
#include "platform/database.h"
#include "platform/environment.h"
#include "platform/item.h"
#include "platform/note.h"
#include "platform/status.h"
#include "session/version.h"

namespace host {
namespace {

constexpr const char* kDemoDatabase = "demo.nsf";
constexpr const char* kDemoTitle = "Tarno demo";
// The subjects of the document the runs work on and of the demo's own.
constexpr const char* kRunSubject = "Welcome to Tarno";
constexpr const char* kDemoSubject = "Tarno demo: edited through the library";

const std::vector<std::string> kBodyParagraphs = {
    "Tarno works on rich text at the level of its stored records.",
    "This Body item holds a paragraph definition, paragraph references and text runs.",
    "Run \"make test\" to build the library and run its tests.",
};

void EnsureDataDirectory(const std::string& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) throw HostError{"cannot create the data directory " + dir + ": " + ec.message()};
}

struct FindContext {
  plat::DBHANDLE db;
  const char* subject;
  plat::NOTEID found = 0;
};

// Stops the scan (status 1) at the first document with the subject.
[[nodiscard]] plat::STATUS MatchDemoDocument(void* ctx, plat::NOTEID id, uint16_t /*note_class*/) {
  auto* find = static_cast<FindContext*>(ctx);
  NoteGuard note;
  if (plat::NoteOpen(find->db, id, plat::OPEN_DEFAULT, &note.note) != plat::NOERROR) return 0;
  char subject[128] = "";
  plat::ItemGetText(note.note, "Subject", subject, sizeof subject);
  if (std::strcmp(subject, find->subject) != 0) return 0;
  find->found = id;
  return 1;
}

plat::NOTEID FindDemoDocument(plat::DBHANDLE db, const char* subject) {
  FindContext find{db, subject};
  plat::STATUS status = plat::DbScanNotes(db, plat::NOTE_CLASS_DOCUMENT, &MatchDemoDocument, &find);
  if (status != 1) Check(status, "cannot scan the database");
  return find.found;
}

// Stores a document of the subject with the demo's body: the one found, or
// a new one. Returns its ID.
plat::NOTEID StoreDemoDocument(plat::DBHANDLE db, plat::NOTEID existing, const char* subject) {
  NoteGuard note;
  if (existing != 0) {
    Check(plat::NoteOpen(db, existing, plat::OPEN_DEFAULT, &note.note), "cannot open the document");
  } else {
    Check(plat::NoteCreate(db, &note.note), "cannot create the document");
  }
  Check(plat::ItemSetText(note.note, "Subject", subject, static_cast<uint16_t>(std::strlen(subject))),
        "cannot set the subject");
  const std::string body = BuildTextBody(kBodyParagraphs);
  Check(plat::ItemReplace(note.note, plat::ITEM_SIGN, "Body", 4, plat::TYPE_COMPOSITE, body.data(),
                          static_cast<uint32_t>(body.size())),
        "cannot store the body");
  Check(plat::NoteUpdate(note.note, 0), "cannot save the document");
  plat::NOTEID id = existing;
  if (id == 0) Check(plat::NoteGetHeader(note.note, plat::NOTE_ID, &id), "cannot read the document's ID");
  return id;
}

void PrintDemoBody(plat::DBHANDLE db, plat::NOTEID id) {
  NoteGuard note;
  Check(plat::NoteOpen(db, id, plat::OPEN_DEFAULT, &note.note), "cannot open the document");
  std::printf("\n");
  PrintItemRecords(note.note, "Body", stdout);
}

// The database is the demo's own: the demo made it (it bears the demo's
// title).
bool MadeByTheDemo(plat::DBHANDLE db, const char* title) {
  plat::DbInfo info{};
  return plat::DbGetInfo(db, &info) == plat::NOERROR && std::strcmp(info.title, title) == 0;
}

// Creates the database; shows the creation when it is the first.
plat::DBHANDLE CreateDemoDatabase(const char* name, const char* title, bool first) {
  plat::DBHANDLE db = 0;
  Check(plat::DbCreate(name, title, &db), std::string("cannot create ") + name);
  if (!first) return db;
  const std::string message = std::string("created ") + name + " in " + plat::DataDirectory();
  // the message only informs: the demo goes on whatever the host answers
  (void)plat::ShowHostMessage(message.c_str(), 0);
  return db;
}

}  // namespace

plat::DBHANDLE OpenDemoDatabase(const char* name, const char* title, bool afresh) {
  plat::DBHANDLE db = 0;
  const plat::STATUS status = plat::DbOpen(name, &db);
  if (status == plat::ERR_NO_SUCH_DATABASE) return CreateDemoDatabase(name, title, true);
  Check(status, std::string("cannot open ") + name + " in " + plat::DataDirectory());
  const bool ours = MadeByTheDemo(db, title);
  if (!ours || afresh) plat::DbClose(db);
  if (!ours)
    throw HostError{std::string(name) + " in " + plat::DataDirectory() +
                    " was not made by the demo and is left as it is (move it away, or set NOTES_DATA_DIR "
                    "to another folder)"};
  if (!afresh) return db;
  Check(plat::DbDelete(name), std::string("cannot remove the demo's ") + name);
  return CreateDemoDatabase(name, title, false);
}

DemoDocument PrepareDemoDocument() {
  EnsureDataDirectory(plat::DataDirectory());
  DatabaseGuard db{OpenDemoDatabase(kDemoDatabase, kDemoTitle, false)};
  // A document there keeps what earlier runs saved into it.
  const plat::NOTEID found = FindDemoDocument(db.db, kRunSubject);
  return {kDemoDatabase, found != 0 ? found : StoreDemoDocument(db.db, 0, kRunSubject)};
}

int RunDemo() {
  const std::string data_dir = plat::DataDirectory();
  EnsureDataDirectory(data_dir);
  DatabaseGuard db{OpenDemoDatabase(kDemoDatabase, kDemoTitle, false)};
  const plat::NOTEID id = StoreDemoDocument(db.db, FindDemoDocument(db.db, kDemoSubject), kDemoSubject);
  EditDemoBody(kDemoDatabase, id);
  std::printf("Tarno library %.2f, data directory %s\n\n", TarnoLibraryVersion(), data_dir.c_str());
  PrintDatabase(db.db, stdout);
  PrintDemoBody(db.db, id);
  RenderDemoBody(kDemoDatabase, id, data_dir);
  AddDemoElements();
  return 0;
}

}  // namespace host
