// Design elements created through the session.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "platform/database.h"
#include "platform/design.h"
#include "platform/item.h"
#include "platform/note.h"
#include "session/messages.h"
#include "session/notes_lookup.h"
#include "richtext/records/file_data.h"
#include "session/value_text.h"
#include "tests/session/session_fixture.h"
#include "tests/support/test_database.h"

namespace {

using testsupport::TestDatabase;

// The tests create design elements by name through the session and then look for them from outside
// it, since a returned item alone does not prove that the element reached the database.
class CreateElements : public LiveSessionFixture {
 protected:
  // The TestDatabase lives only inside the inner braces: it creates elements.nsf and is gone
  // before the test starts, so the calls under test open the file by name themselves.
  void SetUp() override {
    LiveSessionFixture::SetUp();
    { TestDatabase db("elements.nsf"); }
  }
  // The stream is a temporary that closes at the end of its statement, so the content is on disk
  // before the path is returned. Binary mode keeps the bytes exact for the comparisons made later.
  std::string WriteFile(const std::string& name, const std::string& content) {
    const std::string path = (Folder() / name).string();
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }
  // Looks the element up with the library's design finders in a session of
  // its own.
  int FoundInFreshSession(int (*finder)(RAZAviZiredod*, plat::DBHANDLE, const char*, plat::NOTEID*),
                          const char* name) {
    RAZAviZiredod fresh;
    plat::DBHANDLE db = 0;
    // A database that cannot be opened gives -1, which differs from both 0 for not found and 1 for
    // found. A check that an element is absent therefore cannot pass merely because the open
    // failed.
    if (OpenDatabaseByName(&fresh, "", "elements.nsf", &db) != 0) return -1;
    const int found = finder(&fresh, db, name, nullptr);
    plat::DbClose(db);
    return found;
  }
  // This adapts the image finder, which wants a writable name and two more arguments, to the
  // signature the other finders share. Being static, it can be passed as a plain function pointer.
  static int FindImage(RAZAviZiredod* s, plat::DBHANDLE db, const char* name, plat::NOTEID* id) {
    std::string copy = name;
    return FindImageResourceNote(s, db, copy.data(), id, nullptr, nullptr);
  }
};

using Creator = KavelRTItem* (RAZAviZiredod::*)(const char*, const char*, char*, const char*);

TEST_F(CreateElements, EachKindIsFoundByTheDesignFinders) {
  struct Case {
    Creator create;
    const char* name;
    int (*finder)(RAZAviZiredod*, plat::DBHANDLE, const char*, plat::NOTEID*);
    const char* item;
  } cases[] = {
      {&RAZAviZiredod::CreateForm, "Memo", FindFormNote, "$Body"},
      {&RAZAviZiredod::CreateSubform, "Footer", FindSubformNote, "$Body"},
      {&RAZAviZiredod::CreatePage, "Home", FindPageNote, "$Body"},
      {&RAZAviZiredod::CreateSharedField, "Shared", FindSharedFieldNote, "$Body"},
      {&RAZAviZiredod::CreateImageResource, "logo.gif", FindImage, "$ImageData"},
  };
  for (const Case& c : cases) {
    // The create methods take a writable name and may change it, as with URLEncode, so they get a
    // copy and the lookup below uses the table's own name.
    std::string name = c.name;
    KavelRTItem* item = (S()->*c.create)("", "elements.nsf", name.data(), nullptr);
    ASSERT_NE(item, nullptr) << c.name;
    EXPECT_TRUE(item->IsConnected) << c.name;
    EXPECT_STREQ(item->FieldName, c.item);
    // The caller owns the returned item. It is deleted before the lookup, so the element has to be
    // found in the database and not through a live object.
    delete item;
    EXPECT_EQ(FoundInFreshSession(c.finder, c.name), 1) << c.name;
  }
  std::string css = "site.css";
  KavelRTItem* file = S()->CreateFileResource("", "elements.nsf", css.data(), "");
  ASSERT_NE(file, nullptr);
  EXPECT_FALSE(file->IsConnected);  // no source: prepared, not connected
  delete file;
  // Even without a source the element itself is already stored. It was created as a file resource,
  // yet the style sheet finder is the one that finds "site.css".
  EXPECT_EQ(FoundInFreshSession(FindStyleSheetNote, "site.css"), 1);
}

TEST_F(CreateElements, SecondCallConnectsToTheExistingElement) {
  std::string name = "Memo";
  KavelRTItem* first = S()->CreateForm("", "elements.nsf", name.data(), "");
  ASSERT_NE(first, nullptr);
  // The note ID is copied out because the item is deleted before the next call.
  const uint32_t note_id = first->NoteID;
  delete first;
  KavelRTItem* again = S()->CreateForm("", "elements.nsf", name.data(), nullptr);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->NoteID, note_id);
  delete again;
  // Overwriting reuses the existing note and does not replace it with a new one, so the note ID
  // must stay the same.
  KavelRTItem* overwritten = S()->CreateForm("", "elements.nsf", name.data(), "Overwrite=Yes");
  ASSERT_NE(overwritten, nullptr);
  EXPECT_EQ(overwritten->NoteID, note_id);
  delete overwritten;
}

// A name longer than any design title names no other element: its first
// bytes are not taken for the whole name.
TEST_F(CreateElements, OverlongNameLeavesTheElementItsStartNamesAlone) {
  std::string name = "Memo";
  KavelRTItem* memo = S()->CreateForm("", "elements.nsf", name.data(), "");
  ASSERT_NE(memo, nullptr);
  const uint32_t memo_id = memo->NoteID;
  delete memo;
  // 4 + 65536 is 65540, which in 16 bits becomes 4, the length of "Memo". With Overwrite=Yes, a
  // name cut that way would overwrite the form made above.
  std::string overlong = "Memo" + std::string(65536, 'z');
  KavelRTItem* item = S()->CreateForm("", "elements.nsf", overlong.data(), "Overwrite=Yes");
  // Refusing the name and creating a separate element are both accepted; only the existing form's
  // note is ruled out. Deleting a null item afterwards does nothing.
  if (item) {
    EXPECT_NE(item->NoteID, memo_id);
  }
  delete item;
  KavelRTItem* again = S()->CreateForm("", "elements.nsf", name.data(), nullptr);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->NoteID, memo_id);
  char title[16] = {};
  // The form must still carry its own title, which also rules out that its note was kept but
  // renamed.
  EXPECT_GT(plat::ItemGetText(again->Handle, "$TITLE", title, sizeof title), 0);
  EXPECT_STREQ(title, "Memo");
  delete again;
}

TEST_F(CreateElements, UnknownKindsGiveNull) {
  // Null is the only sign of failure here. It covers kinds that cannot be created as well as a
  // null kind, a null name and a database that does not exist.
  for (const char* kind : {"XPage", "Custom Control", "View", ""}) {
    std::string name = "x";
    EXPECT_EQ(S()->CreateDesignElement(kind, "", "elements.nsf", name.data(), ""), nullptr) << kind;
  }
  std::string name = "x";
  EXPECT_EQ(S()->CreateDesignElement(nullptr, "", "elements.nsf", name.data(), ""), nullptr);
  EXPECT_EQ(S()->CreateForm("", "elements.nsf", nullptr, ""), nullptr);
  EXPECT_EQ(S()->CreateForm("", "missing.nsf", name.data(), ""), nullptr);
  EXPECT_EQ(S()->LiveItems, nullptr);  // the items made for the calls are gone
}

TEST_F(CreateElements, URLEncodeRewritesTheCallersName) {
  // This has to be an array, because the call writes into it. The space becomes '+', the backslash
  // '/' and the colon '_', one character for one, so the new name fits in the same space.
  char name[] = "my dir\\sub:page";
  KavelRTItem* item = S()->CreatePage("", "elements.nsf", name, "URLEncode=Yes");
  ASSERT_NE(item, nullptr);
  EXPECT_STREQ(name, "my+dir/sub_page");
  delete item;
  // The element is stored under the rewritten name, so callers have to go on with their changed
  // buffer and not with the name they first had.
  EXPECT_EQ(FoundInFreshSession(FindPageNote, "my+dir/sub_page"), 1);
}

TEST_F(CreateElements, FileResourceReadsBackAsItsFile) {
  const std::string content = "body { color: red; }\n";
  const std::string source = WriteFile("site.css", content);
  std::string name = "styles/site.css";
  KavelRTItem* item = S()->CreateFileResource("", "elements.nsf", name.data(), ("SourceFile=" + source).c_str());
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->IsConnected);
  delete item;
  plat::DBHANDLE db = 0;
  ASSERT_EQ(plat::DbOpen("elements.nsf", &db), 0);
  plat::NOTEID id = 0;
  // The name is looked up with its "styles/" part, so the path in front of the file name belongs
  // to the stored title.
  ASSERT_EQ(plat::DesignLookup(db, 4, "(+g=-/*", name.c_str(), static_cast<uint16_t>(name.size()), &id), 0);
  plat::NOTEHANDLE note = 0;
  ASSERT_EQ(plat::NoteOpen(db, id, 0, &note), 0);
  const std::string out = (Folder() / "back.css").string();
  // The export reads a note opened anew from the database, so it checks what was saved and not
  // what the deleted item held in memory.
  EXPECT_EQ(ExportFileDataToFile(note, out.c_str()), 0);
  plat::NoteClose(note);
  plat::DbClose(db);
  std::ifstream in(out, std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::string back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(back, content);
}

TEST_F(CreateElements, OverrideSaveFillsWithoutSaving) {
  const std::string source = WriteFile("page.html", "<p>hi</p>");
  std::string name = "page.html";
  KavelRTItem* item =
      S()->CreateFileResource("", "elements.nsf", name.data(), ("SourceFile=" + source + " OverrideSave=Yes").c_str());
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->IsConnected);
  // With OverrideSave=Yes the file data is put into the item's open note only. The 9 is the length
  // of "$FileData".
  EXPECT_TRUE(plat::ItemIsPresent(item->Handle, "$FileData", 9));
  plat::DBHANDLE db = 0;
  ASSERT_EQ(plat::DbOpen("elements.nsf", &db), 0);
  plat::NOTEID id = 0;
  // The element is already in the database although its content is not, so saving the item's note
  // is left to the caller.
  ASSERT_EQ(plat::DesignLookup(db, 4, "(+g=-/*", "page.html", 9, &id), 0);
  plat::NOTEHANDLE stored = 0;
  ASSERT_EQ(plat::NoteOpen(db, id, 0, &stored), 0);
  EXPECT_FALSE(plat::ItemIsPresent(stored, "$FileData", 9));
  plat::NoteClose(stored);
  plat::DbClose(db);
  // The item is deleted last because its note handle, checked above, belongs to it.
  delete item;
}

TEST_F(CreateElements, UnreadableSourceLeavesNoElementBehind) {
  std::string name = "gone.txt";
  EXPECT_EQ(S()->CreateFileResource("", "elements.nsf", name.data(), "SourceFile=/nonexistent/gone.txt"), nullptr);
  // This source exists and can be read, but its 70000 bytes are too many, so it has to fail just
  // like the missing file.
  const std::string big = WriteFile("big.txt", std::string(70000, 'x'));
  std::string big_name = "big.txt";
  EXPECT_EQ(S()->CreateFileResource("", "elements.nsf", big_name.data(), ("SourceFile=" + big).c_str()), nullptr);
  // Exactly 0 is expected: the database was opened and searched, and no half-made element was
  // found.
  EXPECT_EQ(FoundInFreshSession(FindFileResourceNote, "gone.txt"), 0);
  EXPECT_EQ(FoundInFreshSession(FindFileResourceNote, "big.txt"), 0);
}

// An image resource whose picture cannot be read is no element: none is
// left behind in the database.
TEST_F(CreateElements, AnUnreadablePictureLeavesNoImageResourceBehind) {
  std::string name = "gone.gif";
  // The null result is not enough by itself: the lookup and the empty list of live items show that
  // neither a note nor an item object stays behind.
  EXPECT_EQ(S()->CreateImageResource("", "elements.nsf", name.data(), "SourceFile=/nonexistent/gone.gif"), nullptr);
  EXPECT_EQ(FoundInFreshSession(FindImage, "gone.gif"), 0);
  EXPECT_EQ(S()->LiveItems, nullptr);
}

// A source that fits the checks on its size but not, with the name's long
// extension, the file resource's one value: the call fails and leaves no
// element behind, never an element saved without the file.
TEST_F(CreateElements, ASourceThatDoesNotFitTheResourceLeavesNoElementBehind) {
  // The extension counts towards the size as well: 64000 bytes of content and 2000 of extension
  // make 66000, more than the 65535 that 16 bits can hold.
  const std::string source = WriteFile("fits.bin", std::string(64000, 'f'));
  std::string name = "data." + std::string(2000, 'e');
  EXPECT_EQ(S()->CreateFileResource("", "elements.nsf", name.data(), ("SourceFile=" + source).c_str()), nullptr);
  EXPECT_EQ(FoundInFreshSession(FindFileResourceNote, name.c_str()), 0);
  EXPECT_EQ(S()->LiveItems, nullptr);
}

// A source path is taken whole: cut at the size of an option value, a
// longer path could name another file, whose content would be stored.
TEST_F(CreateElements, ALongSourcePathIsReadWhole) {
  const std::string existing = WriteFile("a.css", "another file");
  // Only the file name is taken off, so the folder keeps its final separator and "./" can be added
  // directly.
  const std::string folder = existing.substr(0, existing.size() - std::string("a.css").size());
  std::string padding;
  while (folder.size() + padding.size() + 5 < 4095) padding += "./";
  // The padding grows by two, so the total may reach 4096. Then one byte is dropped and the '.'
  // left at the end becomes '/': "./" + "./" turns into ".//", which names the same folder and is
  // one byte shorter.
  if (folder.size() + padding.size() + 5 > 4095) padding.pop_back(), padding.back() = '/';
  const std::string cut = folder + padding + "a.css";
  ASSERT_EQ(cut.size(), 4095u);
  // The first 4095 bytes name the existing a.css, while the whole path names nothing. A call that
  // cut the path would succeed and store "another file".
  const std::string whole = cut + ".bak";  // no such file
  // The path is given both as the SourceFile option and as the bare property string, since either
  // way could cut it.
  for (const std::string& properties : {"SourceFile=" + whole, whole}) {
    std::string name = "long.css";
    EXPECT_EQ(S()->CreateFileResource("", "elements.nsf", name.data(), properties.c_str()), nullptr)
        << properties.substr(0, 12);
    EXPECT_EQ(FoundInFreshSession(FindFileResourceNote, "long.css"), 0);
  }
}

TEST_F(CreateElements, BarePathSourceSwitchesOverwriteOn) {
  const std::string first = WriteFile("one.txt", "first");
  const std::string second = WriteFile("two.txt", "second");
  std::string name = "data.txt";
  // The first item is not needed beyond creating the element, so it is deleted at once.
  delete S()->CreateFileResource("", "elements.nsf", name.data(), first.c_str());
  // The bare path names the source and no Overwrite option is given. Connecting to the existing
  // element without overwriting would leave "first" in it, so reading "second" back shows that the
  // content was replaced.
  KavelRTItem* item = S()->CreateFileResource("", "elements.nsf", name.data(), second.c_str());
  ASSERT_NE(item, nullptr);
  const std::string out = (Folder() / "data.out").string();
  EXPECT_EQ(ExportFileDataToFile(item->Handle, out.c_str()), 0);
  delete item;
  std::ifstream in(out, std::ios::binary);
  const std::string back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(back, "second");
}

}  // namespace
