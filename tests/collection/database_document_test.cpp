// The database and document objects.
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "KavelDatabase.h"
#include "KavelDocument.h"
#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "platform/charset.h"
#include "platform/database.h"
#include "platform/item.h"
#include "platform/view.h"
#include "session/globals.h"
#include "zip/zip.h"
#include "tests/collection/collection_fixture.h"

namespace {

using namespace collection_test;
using testsupport::NoteSpec;
using testsupport::TestDatabase;
using testsupport::TextItem;

// Each test starts with a new objects.nsf, titled "Objects", holding two text documents, so that
// one can be opened in place of the other. The objects under test open the file by its path, while
// db_ holds a handle of its own that the tests use to prepare state and to look up UNIDs without
// going through those objects.
class Objects : public LiveSessionFixture {
 protected:
  void SetUp() override {
    // The base fixture is set up first and torn down last, so the database exists only while the
    // session does.
    LiveSessionFixture::SetUp();
    db_ = std::make_unique<TestDatabase>("objects.nsf", "Objects");
    first_ = test_views::AddTextDocument(db_->handle(), {{"Subject", "first"}, {"Form", "Memo"}});
    second_ = test_views::AddTextDocument(db_->handle(), {{"Subject", "second"}});
  }
  void TearDown() override {
    db_.reset();
    LiveSessionFixture::TearDown();
  }
  plat::UNIVERSALNOTEID Unid(plat::NOTEID id) { return UnidOfNote(db_->handle(), id); }
  // An entry has to match whole, letter case included, with "|6" after the text. "TARNO: Invalid
  // database name" is found only as the entry "TARNO: Invalid database name|6", never as part of a
  // longer one.
  bool HasMessage(const std::string& text) {
    for (const std::string& m : Messages())
      if (m == text + "|6") return true;
    return false;
  }
  std::unique_ptr<TestDatabase> db_;
  plat::NOTEID first_ = 0, second_ = 0;
};

TEST_F(Objects, DatabaseOpensByPathAndRemembersTheServer) {
  KavelDatabase database(S(), "Some/Server", "objects.nsf");
  EXPECT_EQ(database.Status, 0);
  EXPECT_NE(database.Handle, 0u);
  char buffer[300];
  // The result is the text's length without its terminator, so "Some/Server" gives 11. Property
  // names match in whatever case they are written, as "server" and "FILEPATH" show.
  EXPECT_EQ(database.GetPropertyText("server", buffer, sizeof buffer), 11);
  EXPECT_STREQ(buffer, "Some/Server");
  EXPECT_EQ(database.GetPropertyText("FILEPATH", buffer, sizeof buffer), 11);
  EXPECT_STREQ(buffer, "objects.nsf");
  EXPECT_EQ(database.GetPropertyText("Title", buffer, sizeof buffer), 7);
  EXPECT_STREQ(buffer, "Objects");
  // A property that is empty and one that does not exist look alike to the caller: length 0 both
  // times, and the buffer is emptied instead of keeping the title read before.
  EXPECT_EQ(database.GetPropertyText("DefaultView", buffer, sizeof buffer), 0);
  EXPECT_EQ(database.GetPropertyText("Nothing", buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "");
  // Title is a text property: read as a number it gives 0.0, and setting it as a number returns 0
  // on an open database. The next test gets a nonzero result from that setter when no database is
  // open.
  EXPECT_EQ(database.GetPropertyNumber("Title"), 0.0);
  EXPECT_EQ(database.SetPropertyNumber("Title", 3), 0);
}

TEST_F(Objects, DatabaseWithoutPathOrFile) {
  // Status tells the ways of having no database apart: a null path gives 257, an empty path gives
  // 1028 and a message, and a file that does not exist gives some other failure code. Callers have
  // to check Status, since the constructor always hands back an object.
  KavelDatabase none(S(), "", nullptr);
  EXPECT_EQ(none.Status, 257);
  EXPECT_EQ(none.Handle, 0u);
  // The buffer starts with junk, so finding it empty shows that the getter ends the text itself
  // even when there is nothing to return.
  char buffer[64] = "junk";
  EXPECT_EQ(none.GetPropertyText("Server", buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(none.SetPropertyText("Title", "x", 0), 0);
  EXPECT_NE(none.SetPropertyNumber("Title", 1), 0);
  KavelDatabase empty(S(), "", "");
  EXPECT_EQ(empty.Status, 1028);
  EXPECT_TRUE(HasMessage("TARNO: Invalid database name"));
  KavelDatabase missing(S(), "", "missing.nsf");
  EXPECT_NE(missing.Status, 0);
  EXPECT_EQ(missing.Handle, 0u);
}

TEST_F(Objects, TitleIsCutAt127AndToTheBuffer) {
  // The 200-byte title is set through the fixture's own handle before the object opens the file,
  // so the object meets a title longer than it may return.
  EXPECT_EQ(plat::DbSetTitle(db_->handle(), std::string(200, 't').c_str()), 0);
  KavelDatabase database(S(), "", "objects.nsf");
  char buffer[300];
  const uint16_t n = database.GetPropertyText("title", buffer, sizeof buffer);
  EXPECT_LE(n, 127);
  // The returned length must agree with the text in the buffer: a getter that cut the text but
  // reported the full length would pass a wrong size on to its caller.
  EXPECT_EQ(strlen(buffer), n);
  // The caller's size holds the terminator too.
  char small[10];
  // Filling the array with 'x' makes the last check count: small[9] is zero only if the getter
  // wrote it.
  memset(small, 'x', sizeof small);
  // Ten bytes hold nine characters and the terminator, so the result is 9, the length after the
  // cut and not that of the stored title.
  EXPECT_EQ(database.GetPropertyText("Title", small, sizeof small), 9);
  EXPECT_EQ(small[9], '\0');
}

// A text property cut to the caller's size is cut between two characters.
TEST_F(Objects, PropertyTextIsCutBetweenCharacters) {
  // The three UTF-8 bytes are one character, which also takes three bytes in LMBCS. The assertion
  // guards the arithmetic below, which depends on that size.
  const std::string wide = plat::Utf8ToLmbcs("\xE4\xB8\xAD");
  ASSERT_EQ(wide.size(), 3u);
  KavelDatabase database(S(), "", "objects.nsf");
  EXPECT_EQ(plat::DbSetTitle(db_->handle(), ("tt" + wide).c_str()), 0);
  // Four bytes leave room for three and the terminator. The title is "tt" and a three-byte
  // character, five bytes in all, so a cut by bytes would keep "tt" and the first third of that
  // character. The whole character has to go, which leaves 2.
  char small[4];
  EXPECT_EQ(database.GetPropertyText("Title", small, sizeof small), 2);
  EXPECT_STREQ(small, "tt");
}

// A path longer than the object holds is refused, not cut: its first 255
// bytes may name another database, here the fixture's own.
TEST_F(Objects, AnOverlongPathOpensNothing) {
  // Each "./" lengthens the path without changing the file it names. The file name has 11 bytes,
  // so the loop stops at 244 bytes of padding, and 244 + 11 is exactly 255.
  std::string named;
  while (named.size() + std::strlen("objects.nsf") < 255) named += "./";
  named += "objects.nsf";
  ASSERT_EQ(named.size(), 255u);
  // The first 255 bytes of this path are a valid name for the fixture's database, so a path cut
  // there would open it. A nonzero Status and a zero Handle show that no cut took place.
  KavelDatabase database(S(), "", (named + "/../objects.nsf").c_str());
  EXPECT_NE(database.Status, 0);
  EXPECT_EQ(database.Handle, 0u);
  // The path is good here and only the server name is too long. That alone must keep the database
  // from opening.
  KavelDatabase server(S(), std::string(200, 's').c_str(), "objects.nsf");
  EXPECT_NE(server.Status, 0);
  EXPECT_EQ(server.Handle, 0u);
}

TEST_F(Objects, SettingPropertiesStoresNothing) {
  KavelDatabase database(S(), "", "objects.nsf");
  // With name and value given apart, the result is 0 and a message names the read-only property.
  // The prefix is spelled "Tarno" here and "TARNO" when a database name is invalid, and HasMessage
  // tells the two apart.
  EXPECT_EQ(database.SetPropertyText("Title", "New", 0), 0);
  EXPECT_TRUE(HasMessage("Tarno: Unable to set read-only property 'Title'"));
  // Clearing the list lets the check for an empty list below cover just the three calls in
  // between, none of which may report anything.
  Messages().clear();
  // With a null value, the first argument is taken as "name=value". That form returns 1 and leaves
  // no message, yet the title read back below is still "Objects", so a result of 1 does not mean
  // that anything was stored.
  EXPECT_EQ(database.SetPropertyText("Title=New", nullptr, 0), 1);
  EXPECT_EQ(database.SetPropertyText("Title", nullptr, 0), 0);
  EXPECT_EQ(database.SetPropertyText("Nothing", "x", 0), 0);
  EXPECT_TRUE(Messages().empty());
  char buffer[64];
  database.GetPropertyText("Title", buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "Objects");
  plat::UNIVERSALNOTEID a = Unid(first_);
  KavelDocument document(S(), &database, &a);
  // The name is passed as "authors", but the message spells it 'Authors': the text comes from the
  // property's own name, not from the caller's argument.
  EXPECT_EQ(document.SetPropertyText("authors", "x", 0), 0);
  EXPECT_TRUE(HasMessage("Tarno: Unable to set read-only property 'Authors'"));
  EXPECT_EQ(document.SetPropertyText("Readers=x", nullptr, 0), 1);
  strcpy(buffer, "junk");
  EXPECT_EQ(document.GetPropertyText("Authors", buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "");
}

TEST_F(Objects, CurrentDocumentOpensClosesAndReopens) {
  KavelDatabase database(S(), "", "objects.nsf");
  plat::UNIVERSALNOTEID a = Unid(first_), b = Unid(second_), none{};
  EXPECT_EQ(database.CurrentNoteHandle(), 0u);
  // The first OpenNote on the database creates CurrentDocument. Later calls put another note into
  // that same object, so a pointer to it stays good until the database closes its note.
  EXPECT_EQ(database.OpenNote(&a), 0);
  ASSERT_NE(database.CurrentDocument, nullptr);
  KavelDocument* document = database.CurrentDocument;
  EXPECT_TRUE(SameUnid(document->UNID, a));
  // Opening the second note changes the note handle but not the document's UNID. From here on the
  // two refer to different notes, which is what the reopening below depends on.
  EXPECT_EQ(database.OpenNote(&b), 0);
  EXPECT_EQ(database.CurrentDocument, document);
  EXPECT_TRUE(SameUnid(document->UNID, a));  // the remembered UNID stays
  char subject[32];
  // Reading Subject through the note handle shows which note is really open, something the
  // document's UNID no longer tells.
  plat::ItemGetText(database.CurrentNoteHandle(), "Subject", subject, sizeof subject);
  EXPECT_STREQ(subject, "second");
  document->CloseNote();
  EXPECT_EQ(document->Status, 0);
  // Without an argument, OpenNote goes by the remembered UNID. That is still the first document's,
  // so "first" comes back although "second" was the last note open.
  EXPECT_EQ(document->OpenNote(), 0);  // back to the first UNID
  plat::ItemGetText(database.CurrentNoteHandle(), "Subject", subject, sizeof subject);
  EXPECT_STREQ(subject, "first");
  EXPECT_NE(database.OpenNote(&none), 0);
  // CloseNote on the database also gives up the document object, while CloseNote on the document,
  // used above, closes the note and keeps the object for reopening.
  EXPECT_EQ(database.CloseNote(), 0);
  EXPECT_EQ(database.CurrentDocument, nullptr);
}

TEST_F(Objects, DocumentFromANoteHandle) {
  KavelDatabase database(S(), "", "objects.nsf");
  plat::NOTEHANDLE note = 0;
  ASSERT_EQ(plat::NoteOpen(database.Handle, first_, 0, &note), 0);
  // Built from an open note handle, the document takes its UNID from the note. That is what lets
  // the plain OpenNote below find the note again once the handle has been closed.
  KavelDocument document(S(), &database, note);
  EXPECT_EQ(document.Status, 0);
  EXPECT_TRUE(SameUnid(document.UNID, Unid(first_)));
  document.CloseNote();
  EXPECT_EQ(document.OpenNote(), 0);
  EXPECT_NE(document.NoteHandle, 0u);
  // The casts choose the constructor: an unsigned zero selects the one taking a note handle, and a
  // typed null pointer the one taking a UNID. Both refuse with 257, the first without a database
  // or note, the second without a UNID.
  KavelDocument orphan(S(), nullptr, static_cast<uint32_t>(0));
  EXPECT_EQ(orphan.Status, 257);
  KavelDocument no_unid(S(), &database, static_cast<plat::UNIVERSALNOTEID*>(nullptr));
  EXPECT_EQ(no_unid.Status, 257);
}

TEST_F(Objects, ItemsAndChunksOfTheDocument) {
  KavelDatabase database(S(), "", "objects.nsf");
  plat::UNIVERSALNOTEID a = Unid(first_);
  KavelDocument document(S(), &database, &a);
  // Defining a chunk connects an item first if the document has none. An empty name selects the
  // item's own Everything chunk instead of making a new one.
  EXPECT_EQ(document.DefineRTChunk(""), 0);
  ASSERT_NE(document.Item, nullptr);
  EXPECT_EQ(document.Chunk, document.Item->Everything);
  KavelRTChunk* everything = document.Item->Everything;
  EXPECT_EQ(document.DefineRTChunk("Table 1"), 0);
  ASSERT_NE(document.Chunk, nullptr);
  EXPECT_NE(document.Chunk, everything);
  EXPECT_EQ(document.Item->Everything, everything);  // the default chunk stays
  // The pointers are kept to show that connecting the same item again, here as "BODY", keeps the
  // very same objects. A rebuilt item would leave callers holding stale pointers.
  KavelRTItem* item = document.Item;
  KavelRTChunk* chunk = document.Chunk;
  EXPECT_EQ(document.ConnectRTItem("BODY", 1), 0);  // same item: nothing changes
  EXPECT_EQ(document.Item, item);
  EXPECT_EQ(document.Chunk, chunk);
  // An empty name disconnects: item and chunk are both dropped, since a chunk cannot outlive the
  // item it belongs to.
  EXPECT_EQ(document.ConnectRTItem("", 0), 0);
  EXPECT_EQ(document.Item, nullptr);
  EXPECT_EQ(document.Chunk, nullptr);
  EXPECT_NE(document.ConnectRTItem("Missing", 0), 0);
  EXPECT_EQ(document.Item, nullptr);
  // The session keeps its own list of live items. It has to be empty again after both the
  // disconnect and the failed connect, otherwise an item would have been left behind.
  EXPECT_EQ(S()->LiveItems, nullptr);
}

TEST_F(Objects, ReopeningAnotherNoteDropsItemAndChunk) {
  KavelDatabase database(S(), "", "objects.nsf");
  plat::UNIVERSALNOTEID a = Unid(first_), b = Unid(second_);
  KavelDocument document(S(), &database, &a);
  ASSERT_EQ(document.DefineRTChunk("Everything"), 0);
  // Item and chunk describe the rich text of the note that was open. Kept across the change, they
  // would point into the first note while the document shows the second.
  EXPECT_EQ(document.OpenNote(&b), 0);
  EXPECT_EQ(document.Item, nullptr);
  EXPECT_EQ(document.Chunk, nullptr);
}

TEST_F(Objects, AgentOutputBecomesLinesWithBreaks) {
  NoteSpec agent;
  agent.note_class = plat::NOTE_CLASS_FILTER;
  // The third @Print evaluates Subject, so its output also shows that the agent runs on the open
  // document and not just on constants.
  agent.items = {TextItem("$TITLE", "Lines"), TextItem("$Formula", "@Print(\"a\"); @Print(\"b\"); @Print(Subject)")};
  db_->AddNote(agent);
  NoteSpec quiet;
  quiet.note_class = plat::NOTE_CLASS_FILTER;
  // This agent sets a field and prints nothing. Its run succeeds with no output, which must
  // replace what the run before it left in the return area.
  quiet.items = {TextItem("$TITLE", "Quiet"), TextItem("$Formula", "FIELD Seen := \"yes\"")};
  db_->AddNote(quiet);
  KavelDatabase database(S(), "", "objects.nsf");
  plat::UNIVERSALNOTEID a = Unid(first_);
  KavelDocument document(S(), &database, &a);
  EXPECT_EQ(document.RunAgent("Lines", ""), 0);
  EXPECT_STREQ(S()->ReturnArea, "a<br>b<br>first<br>");
  // Each printed value is followed by "<br>", the last one too: 5 bytes for "a<br>", 5 for "b<br>"
  // and 9 for "first<br>" make 19.
  EXPECT_EQ(S()->ReturnLength, 19);
  EXPECT_EQ(document.RunAgent("Quiet", ""), 0);
  EXPECT_STREQ(S()->ReturnArea, "");
  EXPECT_EQ(S()->ReturnLength, 0);
  // A run that does not happen is a failure, and the output of the run
  // before it is not left to be read as its own.
  const auto fails_without_output = [&](const char* agent, uint16_t expected) {
    // The successful run fills the area with 19 bytes first, so an empty area afterwards can only
    // come from the failed call. A fatal assertion in here leaves the lambda, not the whole test.
    ASSERT_EQ(document.RunAgent("Lines", ""), 0);
    ASSERT_EQ(S()->ReturnLength, 19);
    // An expected value of 0 stands for any failure code, as used for the missing agent. The empty
    // name has to give exactly 1028.
    if (expected) EXPECT_EQ(document.RunAgent(agent, ""), expected) << agent;
    else EXPECT_NE(document.RunAgent(agent, ""), 0) << agent;
    EXPECT_STREQ(S()->ReturnArea, "") << agent;
    EXPECT_EQ(S()->ReturnLength, 0) << agent;
  };
  fails_without_output("Missing", 0);
  fails_without_output("", 1028);
  // The area is filled once more before the note is closed, so that the refused run below has
  // output to clear.
  ASSERT_EQ(document.RunAgent("Lines", ""), 0);
  document.CloseNote();
  EXPECT_EQ(document.RunAgent("Lines", ""), 1028);  // no note: nothing runs
  EXPECT_STREQ(S()->ReturnArea, "");
  EXPECT_EQ(S()->ReturnLength, 0);
}

// Output longer than is kept is cut between whole characters.
TEST_F(Objects, LongAgentOutputIsCutBetweenCharacters) {
  const std::string wide = plat::Utf8ToLmbcs("\xE4\xB8\xAD");
  ASSERT_EQ(wide.size(), 3u);
  NoteSpec agent;
  agent.note_class = plat::NOTE_CLASS_FILTER;
  // The first @Print gives 60000 bytes and "<br>", the second starts with 5208 more, which makes
  // 65212 before the three-byte character. The "yyy" after it would show up in the result if the
  // cut skipped that character and went on copying.
  agent.items = {TextItem("$TITLE", "Long"),
                 TextItem("$Formula", "@Print(\"" + std::string(60000, 'x') + "\"); @Print(\"" + std::string(5208, 'x') +
                                          wide + "yyy\")")};
  db_->AddNote(agent);
  KavelDatabase database(S(), "", "objects.nsf");
  plat::UNIVERSALNOTEID a = Unid(first_);
  KavelDocument document(S(), &database, &a);
  ASSERT_EQ(document.RunAgent("Long", ""), 0);
  ASSERT_GT(S()->ReturnLength, 65000);
  // The string is built from ReturnLength and not up to a terminator, so the comparison also
  // checks the reported length: 60000 + 4 + 5208 = 65212, with no part of the wide character.
  const std::string kept(S()->ReturnArea, S()->ReturnLength);
  EXPECT_EQ(kept, std::string(60000, 'x') + "<br>" + std::string(5208, 'x'));
}

TEST_F(Objects, AgentOfThreeLettersGivesLength15) {
  NoteSpec agent;
  agent.note_class = plat::NOTE_CLASS_FILTER;
  agent.items = {TextItem("$TITLE", "Abc"), TextItem("$Formula", "@Print(\"a\"); @Print(\"b\"); @Print(\"c\")")};
  db_->AddNote(agent);
  KavelDatabase database(S(), "", "objects.nsf");
  plat::UNIVERSALNOTEID b = Unid(second_);
  ASSERT_EQ(database.OpenNote(&b), 0);
  // The agent runs through the database's current document and with an option given. The output is
  // the same plain list: three letters of one byte, each with a four-byte "<br>", make 15.
  EXPECT_EQ(database.CurrentDocument->RunAgent("Abc", "QuerySave=yes"), 0);
  EXPECT_STREQ(S()->ReturnArea, "a<br>b<br>c<br>");
  EXPECT_EQ(S()->ReturnLength, 15);
}

TEST_F(Objects, NoteIsFiledInAFolderAndTakenOutAgain) {
  test_views::ViewSpec folder;
  folder.name = "Filed";
  folder.folder = true;
  folder.selection = "";
  folder.columns = {test_views::ColumnSpec("Subject", "Subject", true)};
  const plat::NOTEID folder_id = test_views::AddView(db_->handle(), folder);
  KavelDatabase database(S(), "", "objects.nsf");
  plat::UNIVERSALNOTEID a = Unid(first_);
  KavelDocument document(S(), &database, &a);
  // Starting at 99, a number neither check expects, shows that the count was really written by the
  // call.
  uint32_t count = 99;
  EXPECT_EQ(document.AddToFolder("Filed"), 0);
  ASSERT_EQ(plat::FolderDocCount(database.Handle, folder_id, &count), 0);
  EXPECT_EQ(count, 1u);
  // The folder was created as "Filed" and is found as "filed", so letter case does not matter in
  // the lookup.
  EXPECT_EQ(document.RemoveFromFolder("filed"), 0);
  EXPECT_EQ(plat::FolderDocCount(database.Handle, folder_id, &count), 0);
  EXPECT_EQ(count, 0u);
  // An unknown folder, an empty name and a closed note all give 1028, so the code alone does not
  // tell a caller which of them was wrong.
  EXPECT_EQ(document.AddToFolder("No such folder"), 1028);
  EXPECT_EQ(document.AddToFolder(""), 1028);
  document.CloseNote();
  EXPECT_EQ(document.AddToFolder("Filed"), 1028);
}

// Folder and agent names are looked up whole: a name longer than any design
// title names neither the folder nor the agent its first bytes name.
TEST_F(Objects, OverlongFolderAndAgentNamesFindNothing) {
  test_views::ViewSpec folder;
  folder.name = "Filed";
  folder.folder = true;
  folder.selection = "";
  folder.columns = {test_views::ColumnSpec("Subject", "Subject", true)};
  const plat::NOTEID folder_id = test_views::AddView(db_->handle(), folder);
  NoteSpec agent;
  agent.note_class = plat::NOTE_CLASS_FILTER;
  agent.items = {TextItem("$TITLE", "Abc"), TextItem("$Formula", "@Print(\"ran\")")};
  db_->AddNote(agent);
  KavelDatabase database(S(), "", "objects.nsf");
  plat::UNIVERSALNOTEID a = Unid(first_);
  KavelDocument document(S(), &database, &a);
  // The length is chosen to wrap: 5 + 65536 is 65541, which comes out as 5 in 16 bits, just the
  // length of "Filed". A length narrowed before the lookup would find the real folder.
  const std::string long_folder = "Filed" + std::string(65536, 'x');
  EXPECT_EQ(document.AddToFolder(long_folder.c_str()), 1028);
  uint32_t count = 99;
  ASSERT_EQ(plat::FolderDocCount(database.Handle, folder_id, &count), 0);
  EXPECT_EQ(count, 0u);
  // The note has to be in the folder before the long name is tried for removal, or a wrong match
  // would have nothing to take out and the count would not show it.
  ASSERT_EQ(document.AddToFolder("Filed"), 0);
  EXPECT_EQ(document.RemoveFromFolder(long_folder.c_str()), 1028);
  ASSERT_EQ(plat::FolderDocCount(database.Handle, folder_id, &count), 0);
  EXPECT_EQ(count, 1u);
  // The same wrap for the agent: 3 + 65536 leaves 3, the length of "Abc". Had that agent run, the
  // return area would hold "ran<br>".
  const std::string long_agent = "Abc" + std::string(65536, 'y');
  strcpy(S()->ReturnArea, "before");
  EXPECT_NE(document.RunAgent(long_agent.c_str(), ""), 0);
  EXPECT_STREQ(S()->ReturnArea, "");
}

// ---- JSON operations

TEST_F(Objects, CalculateFromJSON) {
  KavelDatabase database(S(), "", "objects.nsf");
  // Keys match in any letter case, so "n" also finds "N". The values 4, "6" and true count as 4, 6
  // and 0, which gives count 3, sum 10, maximum 6 and minimum 0; the elements without the key are
  // passed over. With SkipInvalid=Yes only the real number 4 remains.
  const char* items = R"([{"n":4},{"N":"6"},{"n":true},{"other":1},7])";
  // In the row of odd strings, "nan", "inf" and "-Infinity" count as 0, " 2.5e1x" as 25 and "-.5"
  // as -0.5. All five are counted: the sum is 24.5, the maximum 25 and the minimum -0.5.
  struct Case {
    const char* source;
    const char* item;
    const char* properties;
    uint32_t count;
    double sum, maximum, minimum;
  } cases[] = {
      {items, "n", "", 3, 10, 6, 0},
      {items, "n", "SkipInvalid=Yes", 1, 4, 4, 4},
      {R"([1, 2, 3])", "", "", 0, 0, 0, 0},  // the first element is no object
      {R"({"n": -2.5})", "n", "", 1, -2.5, -2.5, -2.5},
      {R"({"n": "12abc"})", "n", "", 1, 12, 12, 12},
      // Only a decimal number at the start of a string counts: no
      // hexadecimal, and no infinity or not-a-number to spoil the sum.
      {R"({"n": "0x10"})", "n", "", 1, 0, 0, 0},
      {R"([{"n":"nan"},{"n":"inf"},{"n":"-Infinity"},{"n":" 2.5e1x"},{"n":"-.5"}])", "n", "", 5, 24.5, 25, -0.5},
      {"not json", "n", "", 0, 0, 0, 0},
      {R"([{"n":1}, [2], "x"])", "", "", 3, 0, 0, 0},  // without an item the elements themselves: no numbers
  };
  for (const Case& c : cases) {
    // The results start at -1 so that a call which finds nothing has to set them to 0 itself;
    // outputs left untouched would fail the checks.
    double sum = -1, average = -1, maximum = -1, minimum = -1;
    EXPECT_EQ(database.CalculateFromJSON("IN", c.source, c.item, &sum, &average, &maximum, &minimum, c.properties),
              c.count)
        << c.source << c.properties;
    EXPECT_DOUBLE_EQ(sum, c.sum) << c.source;
    // The average is sum divided by count, 10 / 3 in the first row, and 0 when nothing was
    // counted.
    EXPECT_DOUBLE_EQ(average, c.count ? c.sum / c.count : 0) << c.source;
    EXPECT_DOUBLE_EQ(maximum, c.maximum) << c.source;
    EXPECT_DOUBLE_EQ(minimum, c.minimum) << c.source;
  }
  // The return value carries either a count or an error code, here 1028 for an unknown source
  // kind. A null kind is read like "IN" and gives the count 3. All four result pointers may be
  // null.
  EXPECT_EQ(database.CalculateFromJSON("bogus", items, "n", nullptr, nullptr, nullptr, nullptr, ""), 1028u);
  EXPECT_EQ(database.CalculateFromJSON(nullptr, items, "n", nullptr, nullptr, nullptr, nullptr, ""), 3u);
}

TEST_F(Objects, CalculateFromJSONSurvivesSeededGarbage) {
  KavelDatabase database(S(), "", "objects.nsf");
  const std::string seed = R"([{"n":4,"m":[1,{"x":"2"}]},{"n":"6e2"},{"n":null},{"n":{"deep":[[[]]]}}])";
  // A fixed start value and unsigned arithmetic, which wraps on overflow, give the same damaged
  // texts in every run, so a failing round can be repeated.
  uint32_t state = 7;
  for (int round = 0; round < 400; ++round) {
    // Each round damages a new copy of the seed, so at most four bytes differ from it and much of
    // the structure survives to be parsed. A zero byte may land in the text, and c_str() then ends
    // it there.
    std::string text = seed;
    for (int k = 0; k < 4; ++k) {
      state = state * 1664525u + 1013904223u;
      const size_t at = (state >> 8) % text.size();
      text[at] = static_cast<char>(state >> 24);
    }
    double sum = 0, average = 0, maximum = 0, minimum = 0;
    const uint32_t count =
        database.CalculateFromJSON("IN", text.c_str(), "n", &sum, &average, &maximum, &minimum, "");
    // The seed array has four elements, and damage to it must not raise the count above that.
    EXPECT_LE(count, 4u);
    if (count) {
      // This also catches a not-a-number among the results, because a comparison with one is
      // false.
      EXPECT_LE(minimum, maximum);
    }
  }
}

TEST_F(Objects, JSONOperationsCheckTheirSourceKindFirst) {
  KavelDatabase database(S(), "", "objects.nsf");
  // The 0 from AddDocsWithJSON and AddViewWithJSON means that nothing was made. For UpdateWithJSON
  // 0 is success and 1028 the refusal, so the results of these methods cannot be tested the same
  // way.
  EXPECT_EQ(database.AddDocsWithJSON("bogus", "[]", ""), 0u);
  EXPECT_EQ(database.AddDocsWithJSON("URL", "[]", ""), 0u);
  EXPECT_EQ(database.AddDocsWithJSON("NONE", "[]", ""), 0u);
  EXPECT_EQ(database.AddViewWithJSON("v", "bogus", "{}", ""), 0);
  EXPECT_EQ(database.AddViewWithJSON("v", "IN", "", ""), 0);
  EXPECT_EQ(database.AddViewWithJSON("v", "Inline", "{not json", ""), 0);
  EXPECT_EQ(database.UpdateWithJSON("bogus", "[]", ""), 1028);
  EXPECT_EQ(database.UpdateWithJSON("URL", "[]", ""), 1028);  // a URL cannot be read: nothing imported
  EXPECT_EQ(database.UpdateWithJSON("NONE", "[]", ""), 0);
  // Without an open database the update tries to open one by the stored path. There is none, so
  // the call fails and leaves the same message as an empty path does.
  KavelDatabase closed(S(), "", nullptr);
  EXPECT_EQ(closed.UpdateWithJSON("IN", "[]", ""), 1028);  // no path to open it by
  EXPECT_TRUE(HasMessage("TARNO: Invalid database name"));
}

TEST_F(Objects, PackageIsKeptForTheSamePathAndDroppedWithoutOne) {
  KavelDatabase database(S(), "", "objects.nsf");
  const std::string zip = (Folder() / "pkg.zip").string();
  {
    // The content is no valid zip on purpose: only the package's path name and the identity of its
    // object matter below.
    FILE* f = fopen(zip.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fputs("not really a zip", f);
    fclose(f);
  }
  // The URL source adds no documents, so what these calls leave behind is just the session's
  // package, chosen by the Package option.
  database.AddDocsWithJSON("URL", "", ("Package=" + zip).c_str());
  zipstorage* package = S()->Globals->SessionPackage;
  ASSERT_NE(package, nullptr);
  std::string upper = zip;
  // toupper is defined only for values of an unsigned char, so the cast is needed for path bytes
  // above 127.
  for (char& ch : upper) ch = static_cast<char>(toupper(static_cast<unsigned char>(ch)));
  // The same path in another case names another file (here none): the
  // package of the first is not kept for it.
  ASSERT_STREQ(package->GetPathName(), zip.c_str());
  database.AddDocsWithJSON("URL", "", ("Package='" + upper + "'").c_str());
  ASSERT_NE(S()->Globals->SessionPackage, nullptr);
  // The package is fetched from the session again, since the call may have replaced the object
  // that the earlier pointer refers to. Its path name may be null, so that is tested before the
  // comparison.
  const char* loaded = S()->Globals->SessionPackage->GetPathName();
  EXPECT_FALSE(loaded && zip == loaded) << "the package of " << zip << " is kept for " << upper;
  database.AddDocsWithJSON("URL", "", ("Package=" + zip).c_str());
  package = S()->Globals->SessionPackage;
  // The call before this one brought the original path back. Naming that path a second time must
  // keep the same object and not load it again.
  database.AddDocsWithJSON("URL", "", ("Package=" + zip).c_str());
  EXPECT_EQ(S()->Globals->SessionPackage, package);
  database.AddDocsWithJSON("URL", "", "");
  EXPECT_EQ(S()->Globals->SessionPackage, nullptr);
  // An empty value names no package, as for the chunk's HTML import.
  for (const char* empty : {"Package=", "Package='' Key=x"}) {
    // The package is loaded anew for each value, so that the null pointer checked afterwards is
    // the work of the empty option.
    database.AddDocsWithJSON("URL", "", ("Package=" + zip).c_str());
    ASSERT_NE(S()->Globals->SessionPackage, nullptr);
    database.AddDocsWithJSON("URL", "", empty);
    EXPECT_EQ(S()->Globals->SessionPackage, nullptr) << empty;
  }
  // A path to a file that does not exist is treated differently from an empty value: a package
  // object is made all the same. A pointer that is not null therefore does not prove that a
  // package was loaded.
  database.AddDocsWithJSON("URL", "", "Package=/nowhere/missing.zip");
  EXPECT_NE(S()->Globals->SessionPackage, nullptr);  // a failed load leaves an empty package
}

}  // namespace
