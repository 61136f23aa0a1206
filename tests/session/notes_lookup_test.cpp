// Databases, notes and design notes reached by name; universal IDs as text;
// the default form; the local database of a replica ID.
#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "platform/charset.h"
#include "platform/database.h"
#include "platform/item.h"
#include "platform/memory.h"
#include "platform/note.h"
#include "platform/status.h"
#include "rtitem/image_resource_records.h"
#include "session/design_copy.h"
#include "session/globals.h"
#include "session/messages.h"
#include "session/image_resource.h"
#include "session/notes_lookup.h"
#include "tests/session/session_fixture.h"
#include "tests/support/cd_records.h"
#include "tests/support/test_database.h"

namespace {

using namespace testsupport;

// The buffer starts empty, so an item that yields no text comes back as "" and fails a comparison
// instead of showing stray bytes. At most 511 bytes fit, which is ample for the 63-character
// titles compared here.
std::string TextOf(plat::NOTEHANDLE note, const char* item) {
  char text[512] = "";
  plat::ItemGetText(note, item, text, sizeof text);
  return text;
}

// A universal ID is the File and Note parts of the originator ID; the rest of the originator ID is
// left out. A failed header read is recorded as a test failure, but the function still returns the
// zeroed ID.
plat::UNIVERSALNOTEID UNIDOf(plat::NOTEHANDLE note) {
  plat::ORIGINATORID oid{};
  EXPECT_EQ(plat::NoteGetHeader(note, plat::NOTE_OID, &oid), 0);
  return {oid.File, oid.Note};
}

bool SameUNID(const plat::UNIVERSALNOTEID& a, const plat::UNIVERSALNOTEID& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Gives each test its own lookup.nsf with one document and three design notes, and a live session
// S() whose shown messages are kept in Messages(). DesignCopies builds on it, so a note added here
// is also seen by the tests that search for free names.
class NotesLookup : public LiveSessionFixture {
 protected:
  // The record loader is registered for each test, because one test removes the hook to see what
  // happens without it. The database comes after the base set-up, and the note IDs are taken while
  // it is open.
  void SetUp() override {
    LiveSessionFixture::SetUp();
    RegisterImageResourceRecords();
    db_ = std::make_unique<TestDatabase>("lookup.nsf");
    doc_ = db_->AddDocument({TextItem("Subject", "hello")});
    // The title holds a name and, after the bar, an alias. Tests reach this form by either one,
    // "Main" or "main".
    form_ = db_->AddDesignNote(DesignKind::Form, "Main|main");
    subform_ = db_->AddDesignNote(DesignKind::Subform, "Header");
    field_ = db_->AddDesignNote(DesignKind::SharedField, "Shared");
  }
  // A test may leave suppression on in the session, so it is switched off here before the base
  // class tears down. Resetting db_ does no harm when a test has already closed the database.
  void TearDown() override {
    db_.reset();
    SetMessageSuppression(S(), 0);
    LiveSessionFixture::TearDown();
  }
  // Stores a design note with exactly the given class and flags, for tests that need flag strings
  // the ready-made kinds do not offer. It returns the note's ID.
  plat::NOTEID AddDesign(uint16_t note_class, const std::string& title, const std::string& flags) {
    return db_->AddNote({note_class, {TextItem("$TITLE", title), TextItem("$Flags", flags)}});
  }
  // A recorded message is its text followed by "|6", and the whole entry must match. A name that
  // was cut, or a message that merely begins the same way, therefore counts as not shown.
  bool MessageShown(const std::string& text) const {
    for (const std::string& m : Messages())
      if (m == text + "|6") return true;
    return false;
  }

  // Held by pointer so that a test can close the database early and let the code open it again by
  // path.
  std::unique_ptr<TestDatabase> db_;
  plat::NOTEID doc_ = 0, form_ = 0, subform_ = 0, field_ = 0;
};

// ---- opening databases

TEST_F(NotesLookup, OpenDatabaseByNameJoinsOnlyARealServer) {
  // The message is null in rows that succeed, and those rows require that nothing was shown. In
  // the other rows the status, the zero handle and the message are all checked.
  struct Case {
    const char* server;
    const char* path;
    plat::STATUS status;
    const char* message;
  };
  const Case cases[] = {
      {nullptr, "lookup.nsf", 0, nullptr},
      {"", "lookup.nsf", 0, nullptr},
      {" blank first", "lookup.nsf", 0, nullptr},  // ignored: opened as a local path
      {"Alpha/Org", "lookup.nsf", 0, nullptr},     // the stand-in serves every server here
      {"Alpha/Org", nullptr, 1028, "TARNO: Invalid database name"},
      {nullptr, "", 1028, "TARNO: Invalid database name"},
      {nullptr, "missing.nsf", plat::ERR_NO_SUCH_DATABASE, "TARNO: Unable to open database."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.server ? c.server : "(null)") + " / " + (c.path ? c.path : "(null)"));
    // Cleared for each row, or a message left by an earlier row could satisfy this one.
    Messages().clear();
    plat::DBHANDLE db = 0;
    EXPECT_EQ(OpenDatabaseByName(S(), c.server, c.path, &db), c.status);
    if (c.status == 0) {
      EXPECT_NE(db, 0u);
      plat::DbClose(db);
      EXPECT_TRUE(Messages().empty());
    } else {
      EXPECT_EQ(db, 0u);
      EXPECT_TRUE(MessageShown(c.message));
    }
  }
  // The last row failed on a missing file. The shown message was the general "Unable to open
  // database.", while the session's MessageText keeps the platform's own text for that status.
  char text[128];
  plat::StatusText(plat::ERR_NO_SUCH_DATABASE, text, sizeof text);
  EXPECT_STREQ(S()->MessageText, text);
}

TEST_F(NotesLookup, ServerAndPathTooLongToJoinAreRefused) {
  // The two parts come to 300 characters before anything is put between them. The refusal has its
  // own message, different from the one for a bad path alone.
  const std::string server(200, 's'), path(100, 'p');
  plat::DBHANDLE db = 0;
  EXPECT_NE(OpenDatabaseByName(S(), server.c_str(), path.c_str(), &db), 0);
  EXPECT_EQ(db, 0u);
  EXPECT_TRUE(MessageShown("TARNO: Invalid server-database name"));
}

TEST_F(NotesLookup, APathTooLongToHoldIsRefusedNotCut) {
  // 256 characters name lookup.nsf; four more name another database, which
  // must not be opened as the first one.
  std::string path;
  while (path.size() + 2 + std::strlen("lookup.nsf") <= 256) path += "./";
  // Each "./" adds two characters without changing which file is meant. The loop stops at 246, and
  // the ten of "lookup.nsf" bring the path to 256.
  path += "lookup.nsf";
  ASSERT_LE(path.size(), 256u);
  plat::DBHANDLE db = 0;
  // The longest accepted path must really open, or the refusal below would prove nothing about the
  // limit. The handle is closed and set back to 0 so that the later check concerns the second call
  // only.
  ASSERT_EQ(OpenDatabaseByName(S(), nullptr, path.c_str(), &db), 0);
  plat::DbClose(db);
  db = 0;
  // With a path of 256 characters this appends one "x", 257 in all. Cut back to 256 it would name
  // lookup.nsf again and open the wrong database.
  const std::string longer = path + std::string(257 - path.size(), 'x');
  Messages().clear();
  EXPECT_EQ(OpenDatabaseByName(S(), nullptr, longer.c_str(), &db), 1028);
  EXPECT_EQ(db, 0u);
  EXPECT_TRUE(MessageShown("TARNO: Invalid database name"));
}

// ---- notes by ID, design name and UNID

TEST_F(NotesLookup, NotesOpenByIDAndByDesignName) {
  plat::DBHANDLE db = 0;
  plat::NOTEHANDLE note = 0;
  // Without a design name the note ID decides. The call hands back two open handles, and
  // CloseNoteAndDatabase gives both up together.
  ASSERT_EQ(OpenDatabaseAndNote(S(), "", "lookup.nsf", doc_, nullptr, nullptr, nullptr, &db, &note,
                                0, 0, nullptr),
            0);
  EXPECT_EQ(TextOf(note, "Subject"), "hello");
  CloseNoteAndDatabase(db, note);

  // A design name replaces the note ID; "*" looks among shared fields.
  struct Case {
    const char* name;
    const char* pattern;
    plat::NOTEID expected;
  };
  const Case cases[] = {{"main", nullptr, form_},
                        {"Header", "(+U-40n*", subform_},
                        {"Shared", "*", field_}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The document's ID is still passed, so a lookup that preferred the ID would open that
    // document and fail the ID check below.
    ASSERT_EQ(OpenDatabaseAndNote(S(), nullptr, "lookup.nsf", doc_, c.name, c.pattern, nullptr,
                                  &db, &note, 0, 0, nullptr),
              0);
    plat::NOTEID id = 0;
    EXPECT_EQ(plat::NoteGetHeader(note, plat::NOTE_ID, &id), 0);
    EXPECT_EQ(id, c.expected);
    CloseNoteAndDatabase(db, note);
  }
}

// The message names a design element that is not found whole, however long
// its name: no character of it is cut.
TEST_F(NotesLookup, ANameNotFoundIsShownWhole) {
  // The text is built from characters that take more than one byte, so a cut at a fixed byte count
  // could fall inside one. At 4,100 bytes or more, the name is also longer than a 4,096-byte
  // buffer.
  std::string name;
  while (name.size() < 4100) name += plat::Utf8ToLmbcs("\xE4\xB8\xAD\xCE\xA9");
  plat::DBHANDLE db = 77;
  plat::NOTEHANDLE note = 77;
  EXPECT_NE(OpenDatabaseAndNote(S(), nullptr, "lookup.nsf", 0, name.c_str(), nullptr, nullptr, &db, &note, 0, 0,
                                nullptr),
            0);
  EXPECT_TRUE(MessageShown("TARNO: Unable to find design element '" + name + "'."));
}

TEST_F(NotesLookup, AFailedNoteStepLeavesNothingOpen) {
  const size_t live = plat::MemLiveCount();
  // Both handles start at 77, so finding 0 afterwards proves that the failing call cleared them. A
  // caller can then test the handles without looking at the status first.
  plat::DBHANDLE db = 77;
  plat::NOTEHANDLE note = 77;
  OpenFailureText open_failure;
  EXPECT_EQ(OpenDatabaseAndNote(S(), nullptr, "lookup.nsf", 99999, nullptr, nullptr, nullptr, &db,
                                &note, 0, 0, nullptr, &open_failure),
            plat::ERR_NOTE_NOT_FOUND);
  EXPECT_EQ(db, 0u);
  EXPECT_EQ(note, 0u);
  // Two messages appear for one failure: the general one, then the platform's text for the status.
  // The same platform text is also handed back through the optional last argument.
  EXPECT_TRUE(MessageShown("TARNO: Unable to find note using NoteID."));
  char text[128];
  plat::StatusText(plat::ERR_NOTE_NOT_FOUND, text, sizeof text);
  EXPECT_TRUE(MessageShown(text));
  EXPECT_EQ(open_failure, std::optional<std::string>(text));

  Messages().clear();
  db = note = 77;
  EXPECT_NE(OpenDatabaseAndNote(S(), nullptr, "lookup.nsf", 0, "Nowhere", nullptr, nullptr, &db,
                                &note, 0, 0, nullptr),
            0);
  EXPECT_EQ(db, 0u);
  EXPECT_EQ(note, 0u);
  EXPECT_TRUE(MessageShown("TARNO: Unable to find design element 'Nowhere'."));
  // Only a note that could not be opened gives the platform's text.
  open_failure.reset();
  db = note = 77;
  EXPECT_NE(OpenDatabaseAndNote(S(), nullptr, "lookup.nsf", 0, "Nowhere", nullptr, nullptr, &db,
                                &note, 0, 0, nullptr, &open_failure),
            0);
  // The optional was emptied just before the call, so it stays empty only if this failure wrote
  // nothing to it. Here the design name was not found, and no note was ever opened.
  EXPECT_FALSE(open_failure.has_value());

  // Suppressed messages are not shown; the status stays.
  Messages().clear();
  SetMessageSuppression(S(), 1);
  EXPECT_NE(OpenDatabaseAndNote(S(), nullptr, "lookup.nsf", 0, "Nowhere", nullptr, nullptr, &db,
                                &note, 0, 0, nullptr),
            0);
  EXPECT_TRUE(Messages().empty());
  // One count taken at the start covers all the failing calls above: the database opened on the
  // way to each failure must have been given back too.
  EXPECT_EQ(plat::MemLiveCount(), live);
}

TEST_F(NotesLookup, NotesOpenByUNID) {
  OpenNote source(db_->handle(), doc_);
  // The ID is read from the stored document through the fixture's own handle, then used to find
  // the same document through a second opening of the database by path.
  const plat::UNIVERSALNOTEID unid = UNIDOf(source.handle());
  plat::DBHANDLE db = 0;
  plat::NOTEHANDLE note = 0;
  ASSERT_EQ(OpenDatabaseAndNoteByUNID(S(), nullptr, "lookup.nsf", &unid, &db, &note, 0, 1, nullptr),
            0);
  EXPECT_EQ(TextOf(note, "Subject"), "hello");
  CloseNoteAndDatabase(db, note);

  // One word is set so that the ID differs from the all-zero one, which ParseUNIDText uses for
  // "none".
  plat::UNIVERSALNOTEID unknown{};
  unknown.Note.Innards[0] = 12345;
  EXPECT_EQ(OpenDatabaseAndNoteByUNID(S(), nullptr, "lookup.nsf", &unknown, &db, &note, 0, 0,
                                      nullptr),
            plat::ERR_NOTE_NOT_FOUND);
  EXPECT_EQ(db, 0u);
  EXPECT_EQ(note, 0u);
  EXPECT_TRUE(MessageShown("TARNO: Unable to find note using Universal ID."));

  note = 55;  // not written on failure
  // The two functions differ on failure: OpenDatabaseAndNoteByUNID clears both handles, while this
  // one leaves the caller's variable alone. Callers must go by its status, not by the handle.
  EXPECT_NE(OpenNoteByUNID(S(), db_->handle(), &unknown, &note, 0, 0, nullptr), 0);
  EXPECT_EQ(note, 55u);
}

// ---- copies of design notes

class DesignCopies : public NotesLookup {
 protected:
  // Opens a copy of the design note and returns it (0 on failure).
  plat::NOTEHANDLE Copy(const char* design, const char* pattern, const char* copy_name,
                        plat::STATUS* status = nullptr) {
    plat::NOTEHANDLE note = 0;
    // A copy name makes the lookup hand out a new copy in place of the note it found. The caller
    // owns that handle and has to close it.
    const plat::STATUS s = FindNoteOrDesignElement(S(), db_->handle(), 0, design, pattern,
                                                   copy_name, &note, 0, 0, nullptr);
    // A caller that passes a status pointer expects to judge the result itself; otherwise any
    // failure is recorded here.
    if (status) *status = s;
    else EXPECT_EQ(s, 0);
    return note;
  }
  // The text is kept in a member because GlobalProperties is given a pointer into it. A local
  // string would be gone by the time the copy reads its options.
  void SetOptions(const char* options) {
    options_ = options;
    S()->Globals->GlobalProperties = options_.c_str();
  }
  std::string options_;
};

TEST_F(DesignCopies, ACopyIsANewNoteUnderAFreeName) {
  OpenNote original(db_->handle(), form_);
  const plat::NOTEHANDLE copy = Copy("Main", "-FQMUGXWy#i:|@0nK;g~%z^", "Main");
  ASSERT_NE(copy, 0u);
  plat::NOTEID id = 1;
  // The ID was set to 1 beforehand, so 0 is a real answer: the copy has no note ID until
  // NoteUpdate stores it. Its universal ID already differs from the original's.
  EXPECT_EQ(plat::NoteGetHeader(copy, plat::NOTE_ID, &id), 0);
  EXPECT_EQ(id, 0u);
  EXPECT_FALSE(SameUNID(UNIDOf(copy), UNIDOf(original.handle())));
  EXPECT_EQ(TextOf(copy, "$TITLE"), "Main1");  // "Main" is taken
  EXPECT_EQ(TextOf(copy, "$$ScriptName"), "Main1");
  EXPECT_EQ(TextOf(copy, "$Flags"), "n");
  // Storing matters for the next step. Names are checked against stored notes, so an unsaved copy
  // would leave "Main1" free and the second copy would take it again instead of "Main2".
  ASSERT_EQ(plat::NoteUpdate(copy, 0), 0);  // stored as a new note
  EXPECT_EQ(plat::NoteGetHeader(copy, plat::NOTE_ID, &id), 0);
  EXPECT_NE(id, form_);
  plat::NoteClose(copy);

  // The next copy skips both taken names.
  const plat::NOTEHANDLE next = Copy("Main", nullptr, "Main");
  EXPECT_EQ(TextOf(next, "$TITLE"), "Main2");
  plat::NoteClose(next);
  const plat::NOTEHANDLE fresh = Copy("Main", nullptr, "Brand new");
  EXPECT_EQ(TextOf(fresh, "$TITLE"), "Brand new");
  plat::NoteClose(fresh);
}

TEST_F(DesignCopies, OptionsDecideTheNameSearchAndTheFlags) {
  struct Case {
    const char* options;
    const char* title;
    const char* flags;
  };
  // Searching for a free name is on by default and for "No" in any case, giving "Header1". An
  // empty value, "Yes" or "1" turns it off, so the taken name "Header" is kept. When both hide
  // switches are Yes, HideFromWeb wins and the flags end in "n", not "w".
  const Case cases[] = {
      {"", "Header1", "Un"},
      {"DesignToHTML=No", "Header1", "Un"},
      {"designtohtml=NO", "Header1", "Un"},
      {"DesignToHTML=", "Header", "U"},  // no search; neither switch: flags as they were
      {"DesignToHTML=Yes HideFromNotes=Yes", "Header", "Uw"},
      {"DesignToHTML=1 HideFromWeb=Yes HideFromNotes=Yes", "Header", "Un"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    SetOptions(c.options);
    // The copies are closed without being stored, so "Header1" stays free and each row starts from
    // the same database.
    const plat::NOTEHANDLE copy = Copy("Header", "(+U-40n*", "Header");
    ASSERT_NE(copy, 0u);
    EXPECT_EQ(TextOf(copy, "$TITLE"), c.title);
    EXPECT_EQ(TextOf(copy, "$Flags"), c.flags);
    plat::NoteClose(copy);
  }
}

TEST_F(DesignCopies, OldWebAndClientMarksAreReplaced) {
  AddDesign(plat::NOTE_CLASS_FORM, "Marked", "wCn");
  const plat::NOTEHANDLE copy = Copy("Marked", nullptr, "Other");
  // From "wCn" both old marks are dropped, "C" is kept, and the default mark "n" is added at the
  // end. Without the removal the copy would carry "w" and "n" together.
  EXPECT_EQ(TextOf(copy, "$Flags"), "Cn");
  plat::NoteClose(copy);
  // Flags of any length are kept whole.
  AddDesign(plat::NOTE_CLASS_FORM, "Long", std::string(100, 'C') + "w");
  const plat::NOTEHANDLE long_flags = Copy("Long", nullptr, "Other");
  EXPECT_EQ(TextOf(long_flags, "$Flags"), std::string(100, 'C') + "n");
  plat::NoteClose(long_flags);
}

TEST_F(DesignCopies, SharedFieldCandidatesAreLookedUpAsClassFourNotes) {
  // "Shared" exists only as a shared field, so the copy may take that name.
  const plat::NOTEHANDLE copy = Copy("Shared", "*", "Shared");
  // If candidates were looked up among shared fields, the source itself would hold the name and
  // the copy would be "Shared1".
  EXPECT_EQ(TextOf(copy, "$TITLE"), "Shared");
  plat::NoteClose(copy);
}

// Names are cut to 63 whole characters of the platform's set, however many
// bytes those take; a number joins a name as one more character.
TEST_F(DesignCopies, NamesAreCutTo63Characters) {
  // The text is converted after repeating, so the expected titles have the same bytes that TextOf
  // reads back from the note.
  auto repeat = [](const char* utf8, size_t times) {
    std::string text;
    for (size_t i = 0; i < times; ++i) text += utf8;
    return plat::Utf8ToLmbcs(text);
  };
  // In the mixed row, "a" and 31 pairs make 1 + 62 = 63 characters, although the name given has
  // 81. A limit counted in bytes would cut the Greek and Han rows much earlier than the Latin one.
  const struct {
    const char* what;
    std::string name;
    std::string title;
  } cases[] = {
      {"latin", std::string(70, 'L'), std::string(63, 'L')},
      {"greek", repeat("Ω", 70), repeat("Ω", 63)},
      {"han", repeat("中", 64), repeat("中", 63)},
      {"mixed", "a" + repeat("Ω中", 40), "a" + repeat("Ω中", 31)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const plat::NOTEHANDLE copy = Copy("Main", nullptr, c.name.c_str());
    EXPECT_EQ(TextOf(copy, "$TITLE"), c.title);
    EXPECT_EQ(TextOf(copy, "$$ScriptName"), c.title);
    plat::NoteClose(copy);
  }
  // A taken name of 62 characters gets its number as the 63rd.
  AddDesign(plat::NOTE_CLASS_FORM, repeat("中", 62), "");
  const plat::NOTEHANDLE numbered = Copy("Main", nullptr, repeat("中", 62).c_str());
  // The number is added to the whole 62-character name, giving exactly 63, so neither the name nor
  // the number is cut.
  EXPECT_EQ(TextOf(numbered, "$TITLE"), repeat("中", 62) + "1");
  plat::NoteClose(numbered);
}

// Every candidate of a 63-character name cuts to that name: when it is taken
// there is no free name, and a copy under a taken name must not be handed out.
TEST_F(DesignCopies, NoFreeNameIsAFailure) {
  const std::string taken(63, 'T');
  AddDesign(plat::NOTE_CLASS_FORM, taken, "");
  // Counted after the taken note is added, so the comparison at the end covers just what the
  // failed copy allocated.
  const size_t live = plat::MemLiveCount();
  plat::STATUS status = 0;
  // 67 characters cut to 63 give the taken name, and a number added behind them would be cut away
  // as well. The search must therefore end with ERR_EXISTS instead of trying numbers for ever.
  EXPECT_EQ(Copy("Main", nullptr, (taken + "more").c_str(), &status), 0u);
  EXPECT_EQ(status, plat::ERR_EXISTS);
  EXPECT_EQ(plat::MemLiveCount(), live);
}

// Without a new originator ID the copy would carry the source's identity and
// replace it when saved: the copy is not handed out.
TEST_F(DesignCopies, NoNewOriginatorIDIsAFailure) {
  plat::NOTEHANDLE source = 0;
  ASSERT_EQ(plat::NoteOpen(db_->handle(), form_, 0, &source), 0);
  plat::NOTEHANDLE copy = 77;
  // Database handle 0 makes the request for a new originator ID fail, while the source is a valid
  // open note. The output was set to 77, so the 0 below shows that it was cleared.
  EXPECT_EQ(CopyDesignNote(S(), 0, source, nullptr, "Main", &copy), plat::ERR_INVALID_HANDLE);
  EXPECT_EQ(copy, 0u);
  // CopyDesignNote takes over the source handle even when it fails, so the caller must not close
  // or use it afterwards.
  EXPECT_FALSE(plat::NoteHandleValid(source));  // the source is closed in every case
}

// ---- finders

TEST_F(NotesLookup, EachFinderFindsItsOwnKind) {
  using Finder = int (*)(RAZAviZiredod*, plat::DBHANDLE, const char*, plat::NOTEID*);
  struct Case {
    const char* label;
    Finder finder;
    uint16_t note_class;
    const char* flags;
    const char* other;  // a design note of another kind the finder must not find
  };
  // The library finder serves two kinds, chosen by its last argument: 1 for client libraries, 0
  // for server libraries. The lambdas fix that argument so that every finder fits one signature.
  auto client_library = [](RAZAviZiredod* s, plat::DBHANDLE db, const char* name,
                           plat::NOTEID* id) { return FindLibraryNote(s, db, name, id, 1); };
  auto server_library = [](RAZAviZiredod* s, plat::DBHANDLE db, const char* name,
                           plat::NOTEID* id) { return FindLibraryNote(s, db, name, id, 0); };
  auto image = [](RAZAviZiredod* s, plat::DBHANDLE db, const char* name, plat::NOTEID* id) {
    // The image finder needs a writable name because it cuts the URL arguments off in place, so it
    // gets a copy instead of the constant label.
    std::string copy = name;
    return FindImageResourceNote(s, db, copy.data(), id, nullptr, nullptr);
  };
  // Many kinds share one note class and differ only in their flags. Several rows name a close
  // neighbour as the wrong kind: custom control, file resource and theme all carry "g", for
  // example, so that letter alone cannot decide.
  const Case cases[] = {
      {"form", FindFormNote, plat::NOTE_CLASS_FORM, "C", "subform"},
      {"subform", FindSubformNote, plat::NOTE_CLASS_FORM, "CUA3", "form"},
      {"page", FindPageNote, plat::NOTE_CLASS_FORM, "C34WQ", "form"},
      {"custom control", FindCustomControlNote, plat::NOTE_CLASS_FORM, "gC~4;", "file resource"},
      {"file resource", FindFileResourceNote, plat::NOTE_CLASS_FORM, "345CgQ", "custom control"},
      {"image resource", image, plat::NOTE_CLASS_FORM, "34CiQ", "page"},
      {"style sheet", FindStyleSheetNote, plat::NOTE_CLASS_FORM, "34C=Q", "file resource"},
      {"theme", FindThemeNote, plat::NOTE_CLASS_FORM, "34567Cg~`", "file resource"},
      {"view", FindViewNote, plat::NOTE_CLASS_VIEW, "PYd", "form"},
      {"client library", client_library, plat::NOTE_CLASS_FILTER, "h534Q", "server library"},
      {"server library", server_library, plat::NOTE_CLASS_FILTER, ".5834Q", "client library"},
      {"script library", FindScriptLibraryNote, plat::NOTE_CLASS_FILTER, "s34Q", "client library"},
      {"shared field", FindSharedFieldNote, plat::NOTE_CLASS_FIELD, "", "form"},
  };
  std::vector<plat::NOTEID> ids;
  // All the notes are added before any finder runs. Each finder has to pick its own out of the
  // full set, and the note named in `other` really exists.
  for (const Case& c : cases) ids.push_back(AddDesign(c.note_class, c.label, c.flags));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.label);
    plat::NOTEID id = 0;
    EXPECT_EQ(c.finder(S(), db_->handle(), c.label, &id), 1);
    EXPECT_EQ(id, ids[i]);
    // A null ID pointer is accepted when the caller only wants to know whether the note exists.
    EXPECT_EQ(c.finder(S(), db_->handle(), c.label, nullptr), 1);
    id = 0;
    EXPECT_EQ(c.finder(S(), db_->handle(), c.other, &id), 0);
    EXPECT_EQ(id, 0u);
    EXPECT_EQ(c.finder(S(), db_->handle(), "no such name", &id), 0);
  }
}

// Image header (125): type, width, height, data size, segment count, flags.
CdStream ImageData(uint16_t width, uint16_t height) {
  ByteWriter header;
  header.U16(1).U16(width).U16(height).U32(0).U32(0).Zeros(8);
  // The header alone is enough, with no data size and no segments, because only the width and
  // height are read from it.
  return CdStream{Record(125, header.bytes(), HeaderForm::Long)};
}

TEST_F(NotesLookup, ImageResourcesAreFoundWithoutTheirURLArguments) {
  const plat::NOTEID id = db_->AddDesignNote(DesignKind::ImageResource, "logo.gif",
                                             {CompositeItem("$ImageData", ImageData(120, 45))});
  struct Case {
    const char* name;
    uint16_t width, height;          // given
    uint16_t found_width, found_height;
  };
  const Case cases[] = {
      {"logo.gif?Open", 0, 0, 120, 45},
      {"logo.gif!OpenImageResource", 0, 30, 120, 30},  // a size already given is kept
      {"logo.gif", 7, 0, 7, 45},
      {"a?b!logo.gif?x", 0, 0, 0, 0},  // cut at the last "?": "a?b!logo.gif" is no name
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string name = c.name;
    uint16_t width = c.width, height = c.height;
    plat::NOTEID found = 0;
    // A found width of 0 marks the row whose name must not be found; the sizes are compared only
    // in the other rows.
    const int expected = c.found_width ? 1 : 0;
    EXPECT_EQ(FindImageResourceNote(S(), db_->handle(), name.data(), &found, &width, &height),
              expected);
    EXPECT_EQ(name, c.name);  // the cut character is put back
    EXPECT_EQ(found, expected ? id : 0u);
    if (expected) {
      EXPECT_EQ(width, c.found_width);
      EXPECT_EQ(height, c.found_height);
    }
  }
  // Without both size pointers nothing is read.
  std::string name = "logo.gif";
  uint16_t width = 0;
  EXPECT_EQ(FindImageResourceNote(S(), db_->handle(), name.data(), nullptr, &width, nullptr), 1);
  EXPECT_EQ(width, 0);
  // No "$ImageData": found, the sizes stay.
  db_->AddDesignNote(DesignKind::ImageResource, "empty.png");
  name = "empty.png";
  uint16_t height = 0;
  EXPECT_EQ(FindImageResourceNote(S(), db_->handle(), name.data(), nullptr, &width, &height), 1);
  EXPECT_EQ(width + height, 0);
}

TEST_F(NotesLookup, ImageSizesNeedTheRecordLoader) {
  db_->AddDesignNote(DesignKind::ImageResource, "logo.gif", {CompositeItem("$ImageData", ImageData(120, 45))});
  std::string name = "logo.gif";
  uint16_t width = 0, height = 0;
  // Without a loader the resource is still found; its sizes stay unread.
  RegisterImageRecordsHook(nullptr);
  EXPECT_EQ(FindImageResourceNote(S(), db_->handle(), name.data(), nullptr, &width, &height), 1);
  EXPECT_EQ(width + height, 0);
  // As the library's start-up registers it.
  RegisterImageResourceRecords();
  // The same call that left both sizes at 0 now fills them, so the hook is consulted at each
  // lookup and a missing loader is not remembered.
  EXPECT_EQ(FindImageResourceNote(S(), db_->handle(), name.data(), nullptr, &width, &height), 1);
  EXPECT_EQ(width, 120);
  EXPECT_EQ(height, 45);
}

// ---- universal IDs as text

TEST(UNIDText, ParsesByTheAcceptedForms) {
  // The three switches decide which special texts count: `empty` accepts missing text, `none`
  // accepts "*none*", both giving the zero ID, and `json` allows an "@unid" member to supply the
  // digits. A row with null digits expects failure.
  struct Case {
    const char* text;
    int empty, none, json;
    int result;
    const char* digits;  // the UNID written back, when parsed
  };
  const char* zero = "00000000000000000000000000000000";
  // Reading stops after 32 digits, so " and more" is ignored, but a "G" in the 32nd place fails.
  // With JSON on, an object without "@unid" counts as missing text, so `empty` makes it the zero
  // ID; a member holding "" does not get that treatment.
  const Case cases[] = {
      {"0123456789ABCDEFfedcba9876543210", 0, 0, 0, 1, "0123456789ABCDEFFEDCBA9876543210"},
      {"0123456789ABCDEF0123456789ABCDEF and more", 0, 0, 0, 1,
       "0123456789ABCDEF0123456789ABCDEF"},
      {"0123456789ABCDEF0123456789ABCDE", 0, 0, 0, 0, nullptr},  // 31 digits
      {"0123456789ABCDEF0123456789ABCDEG", 0, 0, 0, 0, nullptr},
      {"", 1, 0, 0, 1, zero},
      {"", 0, 1, 1, 0, nullptr},
      {nullptr, 1, 0, 0, 1, zero},
      {"*none*", 0, 1, 0, 1, zero},
      {"*none*", 0, 0, 0, 0, nullptr},
      {"{\"@UNID\":\"89ABCDEF0123456789ABCDEF01234567\"}", 0, 0, 1, 1,
       "89ABCDEF0123456789ABCDEF01234567"},
      {"{\"@unid\":\"89ABCDEF0123456789ABCDEF01234567\"}", 0, 0, 0, 0, nullptr},  // JSON off
      {"{\"other\":1}", 1, 0, 1, 1, zero},
      {"{\"other\":1}", 0, 0, 1, 0, nullptr},
      {"{\"@unid\":12}", 0, 0, 1, 0, nullptr},
      // A member that holds a text is the text read, an empty one too.
      {"{\"@unid\":\"\"}", 1, 0, 1, 0, nullptr},
      {"{not json", 1, 1, 1, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "(null)");
    plat::UNIVERSALNOTEID unid{};
    // Filled with a non-zero pattern, so a zero result can only come from the parser writing all
    // of it.
    std::memset(&unid, 0xEE, sizeof unid);
    EXPECT_EQ(ParseUNIDText(&unid, c.text, c.empty, c.none, c.json), c.result);
    if (c.result) {
      char text[kUNIDTextSize];
      EXPECT_STREQ(FormatUNID(&unid, text), c.digits);
    }
  }
  EXPECT_EQ(ParseUNIDText(nullptr, "0123456789ABCDEF0123456789ABCDEF", 1, 1, 1), 0);
}

TEST(UNIDText, WordsAreReadHighWordFirst) {
  plat::UNIVERSALNOTEID unid{};
  ASSERT_EQ(ParseUNIDText(&unid, "11111111222222223333333344444444", 0, 0, 0), 1);
  // The first eight digits go to the second File word and the next eight to the first; Note
  // follows the same order. Formatting must use this order too, or an ID would not survive the
  // trip to text and back.
  EXPECT_EQ(unid.File.Innards[1], 0x11111111u);
  EXPECT_EQ(unid.File.Innards[0], 0x22222222u);
  EXPECT_EQ(unid.Note.Innards[1], 0x33333333u);
  EXPECT_EQ(unid.Note.Innards[0], 0x44444444u);
}

TEST(UNIDText, FuzzedTextNeverCrashes) {
  // The seed is fixed, so every run tries the same 4,000 texts and a failure can be repeated.
  std::mt19937 random(1110);
  const std::string alphabet = "0123456789abcdefABCDEFxyz{}\"@:*NOE ,[]\\";
  for (int i = 0; i < 4000; ++i) {
    std::string text(random() % 48, ' ');
    for (char& ch : text) ch = alphabet[random() % alphabet.size()];
    if (i % 3 == 0) text = "{\"@unid\":\"" + text + "\"}";
    plat::UNIVERSALNOTEID unid{};
    // The three low bits of the counter drive the switches, so every eight rounds cover all
    // combinations. The values passed are 1, 2 and 4, any of which counts as on.
    const int result = ParseUNIDText(&unid, text.c_str(), i & 1, i & 2, i & 4);
    EXPECT_TRUE(result == 0 || result == 1);
  }
}

TEST_F(NotesLookup, FormatNoteUNIDWritesTheNotesUNID) {
  char text[kUNIDTextSize];
  EXPECT_STREQ(FormatNoteUNID(0, text), "00000000000000000000000000000000");
  EXPECT_EQ(FormatNoteUNID(0, nullptr), nullptr);
  OpenNote note(db_->handle(), doc_);
  // The return value is the caller's own buffer, so the call can be used directly as an argument.
  // A note handle of 0 gives the all-zero text, and a null buffer gives null.
  ASSERT_EQ(FormatNoteUNID(note.handle(), text), text);
  plat::UNIVERSALNOTEID parsed{};
  ASSERT_EQ(ParseUNIDText(&parsed, text, 0, 0, 0), 1);
  EXPECT_TRUE(SameUNID(parsed, UNIDOf(note.handle())));
}

// ---- default form, replicas, collected handles

TEST_F(NotesLookup, DefaultFormNameIsTheFirstTitleEntry) {
  // The list has two entries, and only the first is the form's name. Its alias stays attached: the
  // expected result is "Memo|memo", not "Memo".
  const plat::NOTEID form =
      db_->AddNote({plat::NOTE_CLASS_FORM,
                    {TextListItem("$TITLE", {"Memo|memo", "Other"}), TextItem("$Flags", "")}});
  char text[kFormNameSize] = "x";
  // The database has a form, but none is marked as the default yet. The buffer held "x", so the
  // empty string below shows that it is cleared on failure.
  EXPECT_EQ(GetDefaultFormName(db_->handle(), text), plat::ERR_NOTE_NOT_FOUND);  // none set
  EXPECT_STREQ(text, "");
  ASSERT_EQ(plat::DbSetSpecialNoteID(db_->handle(), 0x8004, form), 0);
  EXPECT_EQ(GetDefaultFormName(db_->handle(), text), 0);
  EXPECT_STREQ(text, "Memo|memo");
  EXPECT_EQ(GetDefaultFormName(0, text), 257);
  EXPECT_EQ(GetDefaultFormName(db_->handle(), nullptr), 257);

  db_.reset();  // the database is opened again by path
  EXPECT_EQ(GetDatabaseDefaultForm(S(), nullptr, "lookup.nsf", text), 0);
  EXPECT_STREQ(text, "Memo|memo");
  EXPECT_STREQ(S()->GetDefaultForm("", "lookup.nsf"), "Memo|memo");
  // An empty path is an argument error, 257, in this function, while OpenDatabaseByName answers
  // 1028 for the same path.
  EXPECT_EQ(GetDatabaseDefaultForm(S(), nullptr, "", text), 257);
  EXPECT_EQ(GetDatabaseDefaultForm(S(), nullptr, "lookup.nsf", nullptr), 257);
}

TEST_F(NotesLookup, DefaultFormNameIsCutTo63Characters) {
  const std::string title(80, 'F');
  const plat::NOTEID form = db_->AddDesignNote(DesignKind::Form, title);
  ASSERT_EQ(plat::DbSetSpecialNoteID(db_->handle(), 0x8004, form), 0);
  // The buffer is larger than required and filled with "z". If the terminator were not written
  // right after the 63rd character, the comparison would pick up those letters.
  char text[kFormNameSize + 8];
  std::memset(text, 'z', sizeof text);
  EXPECT_EQ(GetDefaultFormName(db_->handle(), text), 0);
  EXPECT_EQ(std::string(text), std::string(63, 'F'));
}

TEST_F(NotesLookup, ReplicaIDsFindTheirDatabaseElseAFallbackName) {
  // Words with the top bit set show whether 32-bit values are formatted as such.
  const plat::TIMEDATE replica{{0x89ABCDEFu, 0xF0E0D0C0u}};
  char path[256] = "";
  const plat::STATUS status = GetDatabasePathForReplica(S(), &replica, path);
  EXPECT_NE(status, 0);
  // The fallback name is still written when the status reports failure. The second word is printed
  // first: F0E0D0C0, then 89ABCDEF, between "__" and ".nsf".
  EXPECT_STREQ(path, "__F0E0D0C089ABCDEF.nsf");

  ASSERT_EQ(plat::DbSetReplicaID(db_->handle(), replica), 0);
  EXPECT_EQ(GetDatabasePathForReplica(S(), &replica, path), 0);
  EXPECT_STREQ(path, "lookup.nsf");

  EXPECT_EQ(GetDatabasePathForReplica(nullptr, &replica, path), 257);
  EXPECT_EQ(GetDatabasePathForReplica(S(), nullptr, path), 257);
  EXPECT_EQ(GetDatabasePathForReplica(S(), &replica, nullptr), 257);
}

TEST(ActionHandles, CloseFreesEveryCollectedHandle) {
  const size_t live = plat::MemLiveCount();
  actionhandles_info handles{};
  // gtest evaluates each argument once, so the increment inside the assertion moves on exactly one
  // slot per block.
  for (int i = 0; i < 3; ++i) ASSERT_EQ(plat::MemAlloc(64, &handles.handles[handles.count++]), 0);
  handles.handles[handles.count++] = 0;  // an entry already closed
  ASSERT_EQ(plat::MemAlloc(64, &handles.locked_handle), 0);
  // The last block is locked when the handles are closed, so the function has to cope with a
  // handle still in use. With the three listed ones, four blocks must be gone at the end.
  ASSERT_NE(plat::MemLock(handles.locked_handle), nullptr);
  EXPECT_EQ(CloseActionHandles(&handles, 0), 0);
  EXPECT_EQ(handles.count, 0);
  EXPECT_EQ(handles.locked_handle, 0u);
  // Every slot of the array is checked, not just the first few, so no stale handle can be freed a
  // second time by a later call.
  for (plat::DHANDLE h : handles.handles) EXPECT_EQ(h, 0u);
  EXPECT_EQ(plat::MemLiveCount(), live);
}

}  // namespace
