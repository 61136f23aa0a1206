// Design elements copied into another database with their dependencies, and
// the report of those dependencies: an existing element of the same kind is
// replaced only with "Overwrite=Yes" (and kept when the copy fails), a
// replica is refused, the XPage source's references are refreshed in the
// destination, and the database theme's style sheets are reported or
// brought over.
#include <cstdio>
#include <sqlite3.h>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "format/statuses.h"
#include "platform/database.h"
#include "platform/environment.h"
#include "session/design_copy.h"
#include "session/notes_lookup.h"
#include "html/import/xpage_scan.h"
#include "tests/rtitem/item_test_support.h"

namespace itemtest {
namespace {

using testsupport::DesignKind;
using testsupport::TestDatabase;
using testsupport::TextItem;
using testsupport::TextListItem;

// AddXPage writes this as "$Flags" unless a caller passes other flags; ConnectXPage and
// FindXPageDesignNote must find notes that carry it.
constexpr char kXPageFlags[] = "gC~4K";
constexpr char kThemeFlags[] = "34567Cg~`";

// The references the tests look for are the form "Memo", the image "/logo.gif" and the page
// "/other.xsp". The two paths are reported without their leading slash, as "logo.gif" and
// "other.xsp", so expectations use the bare names.
constexpr char kSource[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<xp:view xmlns:xp=\"http://www.ibm.com/xsp/core\" xmlns:xc=\"http://www.ibm.com/xsp/custom\">\n"
    "<xp:dominoDocument var=\"doc\" formName=\"Memo\"></xp:dominoDocument>\n"
    "<xp:image url=\"/logo.gif\"></xp:image>\n"
    "<xc:nav gotoPage=\"/other.xsp\"></xc:nav>\n"
    "</xp:view>\n";

// Reads the whole log from its start. A log that cannot be opened gives an empty string, so a
// search for a line fails as an expectation and not as a crash.
std::string LogContents() {
  std::ifstream log(plat::LogPath());
  std::stringstream text;
  text << log.rdbuf();
  return text.str();
}

// The inherited db_ serves as the source and dest_ as the destination. Elements of the same name
// differ in their "Marker" item, which travels with a copied note, so reading it back tells whose
// element is there: "source" after a replacement, "dest" when the old one was kept.
class DesignCopies : public ItemTest {
 protected:
  DesignCopies() : dest_("dest.nsf") {}

  // An XPage (or, with other flags, a custom control) whose "$FileData"
  // holds the source as a file's data.
  plat::NOTEID AddXPage(TestDatabase& db, const std::string& title, const std::string& source,
                        const char* flags = kXPageFlags, const char* marker = "source") {
    // The note has to exist before the writer connects, because the connection finds it by title
    // in the database at that path. Titles must therefore be unique within one test database, or
    // the source could land in another note.
    const plat::NOTEID id = db.AddNote({plat::NOTE_CLASS_FORM,
                                        {TextItem("$TITLE", title), TextItem("$Flags", flags),
                                         TextItem("Marker", marker)}});
    KavelRTItem writer(&session_);
    // The new note has only its three text items, so this connection must succeed with no
    // "$FileData" there yet; the next call creates it.
    EXPECT_EQ(writer.ConnectFormBody("", db.path().c_str(), title.c_str(), nullptr, "*g", "$FileData"), 0);
    EXPECT_EQ(writer.CreateFileResourceRichTextItemFromBuffer("xsp", source.data(), uint32_t(source.size())), 0);
    // The new item lives in the writer's open note until it is saved, and the tests open the
    // element again from the database.
    EXPECT_EQ(writer.Save(), 0);
    return id;
  }
  void SetTheme(TestDatabase& db, std::vector<ItemSpec> icon_items) {
    // Adding a note of the icon class is not enough: the database must also name it as its default
    // icon note, which the next call does. An ASSERT in this helper leaves only the helper, not
    // the test that called it.
    const plat::NOTEID icon = db.AddNote({plat::NOTE_CLASS_ICON, std::move(icon_items)});
    ASSERT_EQ(plat::DbSetSpecialNoteID(db.handle(), plat::NOTE_CLASS_ICON | plat::NOTE_CLASS_DEFAULT, icon), 0);
  }
  // Stores only the names of the sheets. A name without a style sheet note of its own, such as
  // "b.css" below, is how the tests make a missing sheet.
  void AddTheme(TestDatabase& db, const char* name, const std::vector<std::string>& sheets) {
    db.AddNote({plat::NOTE_CLASS_FORM,
                {TextItem("$TITLE", name), TextItem("$Flags", kThemeFlags), TextListItem("$CSSFILES", sheets)}});
  }
  // The marker of the destination's element that the finder finds, "(none)"
  // without one.
  std::string Marker(TestDatabase& db, int (*find)(RAZAviZiredod*, plat::DBHANDLE, const char*, plat::NOTEID*),
                     const char* name) {
    plat::NOTEID id = 0;
    // The finders answer nonzero when they find the element and fill in the ID, so the ID is used
    // only past this line.
    if (!find(&session_, db.handle(), name, &id)) return "(none)";
    testsupport::OpenNote note(db.handle(), id);
    // Zeroed so that an element without the item gives an empty string, which stays distinct from
    // "(none)" for an element that is absent.
    char marker[32] = {};
    plat::ItemGetText(note.handle(), "Marker", marker, sizeof marker);
    return marker;
  }
  // Fits the image finder, which takes two more arguments, to the signature Marker expects. The
  // name is passed as a local copy, cut at 63 characters.
  static int FindImage(RAZAviZiredod* s, plat::DBHANDLE db, const char* name, plat::NOTEID* id) {
    char copy[64];
    std::snprintf(copy, sizeof copy, "%s", name);
    return FindImageResourceNote(s, db, copy, id, nullptr, nullptr);
  }
  // How many form-class design notes carry the title.
  static int CountTitled(TestDatabase& db, const char* title) {
    // A finder answers a single ID and would hide a second element of the same name, so duplicates
    // are counted by going through the notes. Images, style sheets and XPages are form-class notes
    // too, and one scan covers them all.
    std::vector<plat::NOTEID> ids;
    // The lambda captures nothing, so it converts to the plain callback the scan takes; the vector
    // reaches it through the context pointer. Notes are opened only after the scan has ended.
    auto collect = [](void* ctx, plat::NOTEID id, uint16_t) -> plat::STATUS {
      static_cast<std::vector<plat::NOTEID>*>(ctx)->push_back(id);
      return 0;
    };
    EXPECT_EQ(plat::DbScanNotes(db.handle(), plat::NOTE_CLASS_FORM, collect, &ids), 0);
    int count = 0;
    for (plat::NOTEID id : ids) {
      testsupport::OpenNote note(db.handle(), id);
      char text[64] = {};
      plat::ItemGetText(note.handle(), "$TITLE", text, sizeof text);
      // The whole title is compared, case included, so a title that also holds an alias would not
      // be counted.
      if (std::string(text) == title) ++count;
    }
    return count;
  }

  TestDatabase dest_;
};

TEST_F(DesignCopies, TheElementIsCopiedAndItsReferencesRefreshedWithOverwrite) {
  // The source database gets the form but neither the image nor the other page, so one copy meets
  // both a dependency it can bring over and one it cannot find.
  AddXPage(db_, "main.xsp", kSource);
  db_.AddDesignNote(DesignKind::Form, "Memo", {TextItem("Marker", "source")});
  dest_.AddDesignNote(DesignKind::Form, "Memo", {TextItem("Marker", "dest")});
  KavelRTItem item(&session_);
  // The name is given without its extension; the "Step 9" trace below shows that the full title
  // "main.xsp" is used from there on.
  ASSERT_EQ(item.ConnectXPage("", db_.path().c_str(), "main", nullptr), 0);
  ASSERT_EQ(item.IsConnected, 1);
  // A null third argument keeps the element's own title. The missing image is only logged and does
  // not change the status from 0.
  EXPECT_EQ(item.CopyWithDependencies("", dest_.path().c_str(), nullptr, "Overwrite=yes"), 0);
  EXPECT_EQ(FindXPageDesignNote(&session_, dest_.handle(), "main.xsp", nullptr), 1);
  // The form is never named in the call: it is reached through formName in the source, and its
  // marker changes from "dest" to "source".
  EXPECT_EQ(Marker(dest_, FindFormNote, "Memo"), "source");
  const std::string log = LogContents();
  EXPECT_NE(log.find("Successfully overwrote form 'Memo'."), std::string::npos);
  EXPECT_NE(log.find("Dependency image resource 'logo.gif' not found in source db"), std::string::npos);
  // The destination has no "main.xsp" at first, hence "found=False", although its form of the name
  // "Memo" is overwritten in the same call.
  for (const char* trace : {"CwD: Entering with ''", "CwD: Step 9 formname='main.xsp'", "CwD: Step 10 - found=False",
                            "CwD: Step 14 - Ready to copy main design element"})
    EXPECT_TRUE(MessageShown(trace)) << trace;
}

// An element the destination has already is replaced only when asked, for
// image resources and the other kinds alike, and never left twice.
TEST_F(DesignCopies, AnExistingElementIsReplacedOnlyWithOverwrite) {
  struct Case {
    const char* options;
    const char* expected;
  } cases[] = {{nullptr, "dest"}, {"Overwrite=No", "dest"}, {"Overwrite=YES", "source"}};
  int run = 0;
  for (const bool image : {true, false}) {
    for (const Case& c : cases) {
      ++run;
      SCOPED_TRACE(std::string(image ? "image " : "XPage ") + (c.options ? c.options : "(none)"));
      // Two kinds with three options make six runs, on the files s1.nsf to s6.nsf and d1.nsf to
      // d6.nsf, so no run sees an element that an earlier one copied.
      TestDatabase source("s" + std::to_string(run) + ".nsf"), dest("d" + std::to_string(run) + ".nsf");
      if (image) {
        source.AddDesignNote(DesignKind::ImageResource, "logo.gif", {TextItem("Marker", "source")});
        dest.AddDesignNote(DesignKind::ImageResource, "logo.gif", {TextItem("Marker", "dest")});
      } else {
        AddXPage(source, "main.xsp", "<xp:view/>");
        AddXPage(dest, "main.xsp", "<xp:view/>", kXPageFlags, "dest");
      }
      // The message checks below include one for absence, which a "Step 13" left by the run before
      // would spoil.
      Messages().clear();
      {
        KavelRTItem item(&session_);
        const uint16_t connected = image ? item.ConnectImageResource("", source.path().c_str(), "logo.gif", nullptr)
                                         : item.ConnectXPage("", source.path().c_str(), "main.xsp", nullptr);
        ASSERT_EQ(connected, 0);
        // Keeping the existing element is no error: the status is 0 in all three cases, and only
        // the marker and the messages tell them apart.
        EXPECT_EQ(item.CopyWithDependencies("", dest.path().c_str(), nullptr, c.options), 0);
      }
      const char* name = image ? "logo.gif" : "main.xsp";
      EXPECT_EQ(Marker(dest, image ? FindImage : FindXPageDesignNote, name),
                c.expected);
      EXPECT_EQ(CountTitled(dest, name), 1);
      EXPECT_TRUE(MessageShown("CwD: Step 10 - found=True"));
      // Compares two truth values: the abort must be shown when the destination's element is kept
      // and must be absent when it is replaced.
      EXPECT_EQ(MessageShown("CwD: Step 13 - Aborting since no overwrite"), std::string(c.expected) == "dest");
    }
  }
}

TEST_F(DesignCopies, AReplicaOrAMissingDestinationIsRefused) {
  AddXPage(db_, "main.xsp", kSource);
  plat::DbInfo info{};
  ASSERT_EQ(plat::DbGetInfo(db_.handle(), &info), 0);
  // Giving the destination the source's replica ID is what makes it a replica here; its content
  // stays different.
  ASSERT_EQ(plat::DbSetReplicaID(dest_.handle(), info.replica_id), 0);
  KavelRTItem item(&session_);
  ASSERT_EQ(item.ConnectXPage("", db_.path().c_str(), "main.xsp", nullptr), 0);
  EXPECT_EQ(item.CopyWithDependencies("", dest_.path().c_str(), nullptr, "Overwrite=Yes"), kStatusSameReplica);
  // A database shares its replica ID with itself, so copying into the source is refused with the
  // same status, even with overwriting allowed.
  EXPECT_EQ(item.CopyWithDependencies("", db_.path().c_str(), nullptr, "Overwrite=Yes"), kStatusSameReplica);
  EXPECT_EQ(FindXPageDesignNote(&session_, dest_.handle(), "main.xsp", nullptr), 0);
  EXPECT_EQ(item.CopyWithDependencies("", "", nullptr, nullptr), kStatusBadInput);
  EXPECT_NE(item.CopyWithDependencies("", "no-such-folder/none.nsf", nullptr, nullptr), 0);
  // A document's item is no design element's body.
  const plat::NOTEHANDLE note = OpenNewNote({testsupport::CompositeItem("Body", CdStream::TextParagraphs({"x"}))});
  KavelRTItem body(&session_);
  ASSERT_EQ(body.ConnectBackend(note, "Body", 0), 0);
  EXPECT_EQ(body.CopyWithDependencies("", dest_.path().c_str(), nullptr, nullptr), kStatusBadInput);
}

// The copy comes before the old element goes: a copy that fails leaves the
// destination's element in place.
TEST_F(DesignCopies, AFailedReplacementKeepsTheDestinationsElement) {
  const plat::NOTEID source_id = db_.AddDesignNote(DesignKind::Form, "Memo", {TextItem("Marker", "source")});
  const plat::NOTEID dest_id = dest_.AddDesignNote(DesignKind::Form, "Memo", {TextItem("Marker", "dest")});
  plat::DbInfo source{}, dest{};
  ASSERT_EQ(plat::DbGetInfo(db_.handle(), &source), 0);
  ASSERT_EQ(plat::DbGetInfo(dest_.handle(), &dest), 0);
  // The source's replica ID where the destination's is checked: the copy is refused.
  DesignReplacement done = ReplaceDesignNote(db_.handle(), &source.replica_id, source_id, dest_.handle(),
                                             &dest.database_id, &source.replica_id, dest_id);
  EXPECT_NE(done.status, 0);
  // Tells a copy that never landed from a deletion that failed afterwards; the next test gets a
  // nonzero status with this flag false.
  EXPECT_TRUE(done.copy_failed);
  EXPECT_EQ(Marker(dest_, FindFormNote, "Memo"), "dest");
  // The same call with the destination's real replica ID goes through. It still names dest_id,
  // which works only because the refused attempt left that note alone.
  done = ReplaceDesignNote(db_.handle(), &source.replica_id, source_id, dest_.handle(), &dest.database_id,
                           &dest.replica_id, dest_id);
  EXPECT_EQ(done.status, 0);
  EXPECT_EQ(Marker(dest_, FindFormNote, "Memo"), "source");
  EXPECT_EQ(CountTitled(dest_, "Memo"), 1);
}

// When the old element cannot be deleted after the copy landed, the copy
// goes again: one element of the name is left, the destination's own.
TEST_F(DesignCopies, AFailedDeletionTakesTheCopyBack) {
  const plat::NOTEID source_id = db_.AddDesignNote(DesignKind::Form, "Memo", {TextItem("Marker", "source")});
  const plat::NOTEID dest_id = dest_.AddDesignNote(DesignKind::Form, "Memo", {TextItem("Marker", "dest")});
  plat::DbInfo source{}, dest{};
  ASSERT_EQ(plat::DbGetInfo(db_.handle(), &source), 0);
  ASSERT_EQ(plat::DbGetInfo(dest_.handle(), &dest), 0);
  {
    // The store refuses to delete the destination's element.
    sqlite3* file = nullptr;
    // The database is an SQLite file, so a second connection can plant the obstacle beneath the
    // platform layer.
    ASSERT_EQ(sqlite3_open_v2(data_dir().File(dest_.path()).c_str(), &file, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    // The trigger is tied to the one note ID. Deleting the fresh copy, which has another ID, stays
    // possible, and the roll-back depends on that.
    const std::string trigger = "CREATE TRIGGER keep_old BEFORE DELETE ON notes WHEN old.note_id = " +
                                std::to_string(dest_id) + " BEGIN SELECT RAISE(ABORT, 'kept'); END";
    EXPECT_EQ(sqlite3_exec(file, trigger.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(file);
    // The trigger is part of the file's schema and outlasts this connection, which is closed so
    // that it cannot get in the way of the replacement.
    sqlite3_close(file);
  }
  const DesignReplacement done = ReplaceDesignNote(db_.handle(), &source.replica_id, source_id, dest_.handle(),
                                                   &dest.database_id, &dest.replica_id, dest_id);
  EXPECT_NE(done.status, 0);
  EXPECT_FALSE(done.copy_failed);
  EXPECT_EQ(CountTitled(dest_, "Memo"), 1);
  EXPECT_EQ(Marker(dest_, FindFormNote, "Memo"), "dest");
}

TEST_F(DesignCopies, TheThemeAndItsStyleSheetsAreReported) {
  struct Case {
    std::vector<ItemSpec> icon;
    std::vector<std::string> shown;
  } cases[] = {
      {{TextItem("$DBTheme", "site")},
       {"Theme(2) for database ='site.theme' exists", "a.css stylesheet exists", "b.css stylesheet does not exist"}},
      {{TextItem("$DBTheme", "site.theme")},
       {"Theme(1) for database ='site.theme' exists", "a.css stylesheet exists"}},
      {{TextItem("$DBTheme", "gone.v2")}, {"Theme for database ='gone.v2' does not exist"}},
      {{}, {"Theme for database ='' does not exist"}},
  };
  int run = 0;
  for (const Case& c : cases) {
    TestDatabase db("themes" + std::to_string(++run) + ".nsf");
    AddXPage(db, "main.xsp", kSource);
    db.AddDesignNote(DesignKind::StyleSheet, "a.css");
    AddTheme(db, "site.theme", {"a.css", "b.css"});
    SetTheme(db, c.icon);
    Messages().clear();
    KavelRTItem item(&session_);
    ASSERT_EQ(item.ConnectXPage("", db.path().c_str(), "main.xsp", nullptr), 0);
    // Missing elements are findings of the report, not failures, so the status is 0 in every case.
    EXPECT_EQ(item.FindDependencies(nullptr), 0);
    for (const std::string& text : c.shown) EXPECT_TRUE(MessageShown(text)) << text;
    EXPECT_FALSE(MessageShown("Theme for database ='gone.v2.theme' does not exist")) << "no retry for a name with a point";
    // The source's own references are reported whatever becomes of the theme. These two elements
    // were never added, and the page's message also names the attribute that led to it.
    EXPECT_TRUE(MessageShown("Memo form does not exist in this database"));
    EXPECT_TRUE(MessageShown("other.xsp does not exist in this database  (via gotoPage)"));
  }
}

TEST_F(DesignCopies, ADatabaseWithoutAnIconNoteAnswersItsStatusAfterTheReport) {
  AddXPage(db_, "main.xsp", kSource);
  db_.AddDesignNote(DesignKind::Form, "Memo");
  KavelRTItem item(&session_);
  ASSERT_EQ(item.ConnectXPage("", db_.path().c_str(), "main.xsp", nullptr), 0);
  // No SetTheme call has given db_ an icon note. The two messages below show that the source's
  // references were still reported before the status came back.
  EXPECT_NE(item.FindDependencies(nullptr), 0);
  EXPECT_TRUE(MessageShown("Memo form exists"));
  EXPECT_TRUE(MessageShown("logo.gif image resource does not exist in this database"));
}

TEST_F(DesignCopies, TheThemesStyleSheetsAreBroughtOverOnlyWithOverwrite) {
  // This source refers to nothing, so a style sheet that arrives in the destination can only have
  // come by way of the theme.
  AddXPage(db_, "main.xsp", "<xp:view/>");
  db_.AddDesignNote(DesignKind::StyleSheet, "a.css", {TextItem("Marker", "source")});
  AddTheme(db_, "site.theme", {"a.css", "b.css"});
  SetTheme(db_, {TextItem("$DBTheme", "site.theme")});
  dest_.AddDesignNote(DesignKind::StyleSheet, "a.css", {TextItem("Marker", "dest")});
  KavelRTItem item(&session_);
  ASSERT_EQ(item.ConnectXPage("", db_.path().c_str(), "main.xsp", nullptr), 0);
  // dest_ has no "main.xsp", so the page itself can be copied; only the style sheet meets an
  // existing element and is kept, with status 0.
  EXPECT_EQ(item.CopyWithDependencies("", dest_.path().c_str(), "main.xsp", nullptr), 0);
  EXPECT_EQ(Marker(dest_, FindStyleSheetNote, "a.css"), "dest");
  EXPECT_TRUE(MessageShown("Style sheet 'a.css' exists - not overwritten."));
  EXPECT_TRUE(MessageShown("b.css stylesheet does not exist"));
  // With overwriting allowed the destination's copy is replaced.
  TestDatabase other("other.nsf");
  other.AddDesignNote(DesignKind::StyleSheet, "a.css", {TextItem("Marker", "dest")});
  // The same connected item serves a second destination, so the first copy must leave its
  // connection usable.
  EXPECT_EQ(item.CopyWithDependencies("", other.path().c_str(), "main.xsp", "Overwrite=Yes"), 0);
  EXPECT_EQ(Marker(other, FindStyleSheetNote, "a.css"), "source");
  EXPECT_TRUE(MessageShown("Successfully overwrote style sheet 'a.css'."));
  EXPECT_EQ(CountTitled(other, "a.css"), 1);
}

}  // namespace
}  // namespace itemtest
