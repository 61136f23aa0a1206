// Design-element notes found, created or overwritten by kind and name.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "copy/copy.h"
#include "platform/charset.h"
#include "platform/database.h"
#include "platform/design.h"
#include "platform/item.h"
#include "platform/note.h"
#include "platform/odsconv.h"
#include "session/messages.h"
#include "tests/session/session_fixture.h"
#include "tests/support/fixtures.h"
#include "tests/support/test_database.h"

namespace {

using testsupport::TestDatabase;

// One kind of design element as the tests use it. Create passes all three strings on, while Find
// looks up by the pattern alone, so both must be given the same entry to mean the same element.
struct Pattern {
  const char* kind;
  const char* pattern;
  const char* item;
};
const Pattern kForm{"Form", "-U-W", "$Body"};
const Pattern kSubform{"Subform", "+U", "$Body"};
const Pattern kPage{"Page", "(+-*W", "$Body"};
// Find compares against this "*" to recognise a shared field, so changing it here means changing
// it there.
const Pattern kSharedField{"Shared Field", "*", "$Body"};
const Pattern kImage{"Image Resource", "+i", "$ImageData"};
const Pattern kFile{"File Resource", "(+g=-/*", "$FileData"};

// Runs each test in a live session on its own design.nsf with messages switched on. Tests create
// an element through Create, get its note ID from Find, and then read the stored note through
// Text, Has and Info, which open it afresh on each call. An edit made by a test therefore shows up
// only after NoteUpdate.
class DesignNotes : public LiveSessionFixture {
 protected:
  void SetUp() override {
    LiveSessionFixture::SetUp();
    db_ = std::make_unique<TestDatabase>("design.nsf");
    SetMessageSuppression(S(), 0);
  }
  // Suppression is put back and the database released before the base fixture takes the session
  // down.
  void TearDown() override {
    SetMessageSuppression(S(), 1);
    db_.reset();
    LiveSessionFixture::TearDown();
  }
  // The kind argument replaces only the kind text, leaving pattern and item as they are, so a test
  // can try another spelling or an unknown kind. The database name must match the one SetUp
  // creates.
  uint16_t Create(const Pattern& p, const char* name, int overwrite = 0, const char* properties = "",
                  const char* kind = nullptr) {
    return CreateDesignElementInternal(S(), kind ? kind : p.kind, "", "design.nsf", name, p.pattern, p.item,
                                       overwrite, properties);
  }
  plat::NOTEID Find(const Pattern& p, const char* name) {
    // Shared fields are looked up in note class 1024 without a pattern; the other kinds share
    // class 4 and are told apart by their pattern.
    const bool shared = std::strcmp(p.pattern, "*") == 0;
    plat::NOTEID id = 0;
    // An element that is not there answers not-found; the id 0 says it.
    (void)plat::DesignLookup(db_->handle(), shared ? 1024 : 4, shared ? nullptr : p.pattern, name,
                             static_cast<uint16_t>(strlen(name)), &id);
    return id;
  }
  std::string Text(plat::NOTEID id, const char* item) {
    testsupport::OpenNote note(db_->handle(), id);
    // The buffer starts zeroed, so an item that yields no text reads as an empty string. Has is
    // the way to ask whether an item is present.
    char text[256] = {};
    plat::ItemGetText(note.handle(), item, text, sizeof text);
    return text;
  }
  bool Has(plat::NOTEID id, const char* item) {
    testsupport::OpenNote note(db_->handle(), id);
    return plat::ItemIsPresent(note.handle(), item, static_cast<uint16_t>(strlen(item)));
  }
  std::vector<uint8_t> Info(plat::NOTEID id) {
    testsupport::OpenNote note(db_->handle(), id);
    auto values = testsupport::StoredValues(note.handle(), "$Info");
    // The first two bytes of a stored value are its item type, so they are dropped and index 0 is
    // the first byte of the record. Without an $Info item the result is empty, which is why
    // callers assert the size before they index.
    return values.empty() ? std::vector<uint8_t>() : std::vector<uint8_t>(values[0].begin() + 2, values[0].end());
  }
  // Compares the whole entry, including the "|6" that follows the text, so a message that merely
  // contains the text does not count.
  bool HasMessage(const std::string& text) {
    for (const std::string& m : Messages())
      if (m == text + "|6") return true;
    return false;
  }
  std::unique_ptr<TestDatabase> db_;
};

TEST_F(DesignNotes, FileResourceFlagsAndMimeTypesByExtension) {
  struct Case {
    const char* name;
    const char* flags;
    const char* mime;  // null: no item
  } cases[] = {
      {"site.CSS", "D34C=Q", nullptr}, {"page.HTML", "345Cg>Q", "text/html"}, {"a.htm", "345Cg>Q", "text/html"},
      {"notes.txt", "345CgQ", "text/plain"}, {"nodot", "345CgQ", nullptr}, {"x.js", "345CgQ", nullptr},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Create(kFile, c.name), 0) << c.name;
    const plat::NOTEID id = Find(kFile, c.name);
    ASSERT_NE(id, 0u) << c.name;
    EXPECT_EQ(Text(id, "$Flags"), c.flags) << c.name;
    EXPECT_EQ(Text(id, "$FlagsExt"), "D");
    EXPECT_EQ(Text(id, "$DesignerVersion"), "6");
    EXPECT_EQ(Text(id, "$FileNames"), c.name);
    EXPECT_EQ(Has(id, "$MimeType"), c.mime != nullptr) << c.name;
    // A null must not reach the string comparison, so the text is compared only where an item is
    // expected.
    if (c.mime) {
      EXPECT_EQ(Text(id, "$MimeType"), c.mime);
    }
    EXPECT_TRUE(Has(id, "$FileModDT"));
    EXPECT_FALSE(Has(id, "$Info"));
  }
}

// The element keeps its full name for lookup, while $ImageNames holds the part after the last
// slash or backslash: "img/logo.png" gives "logo.png". When nothing follows the separator, as in
// "folder/", the whole name is kept.
TEST_F(DesignNotes, ImageResourceItems) {
  struct Case {
    const char* name;
    const char* file_name;
    const char* mime;
  } cases[] = {
      {"img/logo.png", "logo.png", "image/png"}, {"img\\icon.GIF", "icon.GIF", "image/gif"},
      {"a.jpeg", "a.jpeg", "image/jpeg"},       {"pic.bmp", "pic.bmp", nullptr},
      {"folder/", "folder/", nullptr},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Create(kImage, c.name), 0) << c.name;
    const plat::NOTEID id = Find(kImage, c.name);
    ASSERT_NE(id, 0u) << c.name;
    EXPECT_EQ(Text(id, "$Flags"), "34CiQ");
    EXPECT_EQ(Text(id, "$ImageNames"), c.file_name) << c.name;
    EXPECT_EQ(Text(id, "$DesignerVersion"), "8.5.3");
    EXPECT_EQ(Has(id, "$MimeType"), c.mime != nullptr) << c.name;
    if (c.mime) {
      EXPECT_EQ(Text(id, "$MimeType"), c.mime);
    }
    testsupport::OpenNote note(db_->handle(), id);
    // Both start with values other than the expected 1 and 0, so a read that leaves them untouched
    // fails the test.
    double wide = 0, colorize = 5;
    EXPECT_TRUE(plat::ItemGetNumber(note.handle(), "$ImagesWide", &wide));
    EXPECT_TRUE(plat::ItemGetNumber(note.handle(), "$ImagesColorize", &colorize));
    EXPECT_EQ(wide, 1.0);
    EXPECT_EQ(colorize, 0.0);
  }
}

// The kind text is accepted in any case, and the note found by the kind's pattern must have the
// matching class.
TEST_F(DesignNotes, KindsCarryTheirFlagsClassesAndInfo) {
  struct Case {
    const Pattern* p;
    const char* kind_text;
    const char* flags;
    uint16_t note_class;
  } cases[] = {
      {&kForm, "FORM", "", 4}, {&kSubform, "subform", "CUA3", 4}, {&kPage, "Page", "C34WQ", 4},
      {&kSharedField, "shared field", "", 1024},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Create(*c.p, "Element", 0, "", c.kind_text), 0) << c.kind_text;
    const plat::NOTEID id = Find(*c.p, "Element");
    ASSERT_NE(id, 0u) << c.kind_text;
    testsupport::OpenNote note(db_->handle(), id);
    uint16_t note_class = 0;
    EXPECT_EQ(plat::NoteGetHeader(note.handle(), plat::NOTE_CLASS, &note_class), 0);
    EXPECT_EQ(note_class, c.note_class) << c.kind_text;
    EXPECT_EQ(Text(id, "$Flags"), c.flags);
    EXPECT_EQ(Text(id, "$TITLE"), "Element");
    const std::vector<uint8_t> info = Info(id);
    // The expected size comes from the platform's own structure length; the later tests write the
    // same size out as 24.
    ASSERT_EQ(info.size(), plat::OdsLength(114)) << c.kind_text;
    EXPECT_EQ(info[0], 134);
    // The record's second byte repeats its total length, so it has to change along with the size.
    EXPECT_EQ(info[1], info.size());
    EXPECT_EQ(info[2], 1);     // background colour index
    EXPECT_EQ(info[4], 0x80);  // flags
    EXPECT_EQ(info[12], 1);    // the extended index repeats it
  }
  // The form's valid pattern and item do not help here: an unknown kind text alone is enough for
  // the refusal.
  EXPECT_EQ(Create(kForm, "x", 0, "", "XPage"), 259);
  EXPECT_EQ(Create(kForm, "x", 0, "", "Custom Control"), 259);
}

// A colour that is unknown or left empty falls back to index 1, and transparent gives index 0. A
// hex colour lands byte by byte in the record: #102030 puts 0x10, 0x20 and 0x30 at bytes 16 to 18.
TEST_F(DesignNotes, BackgroundColourOfTheInfoRecord) {
  struct Case {
    const char* properties;
    uint8_t index;
    uint8_t rgb[3];
  } cases[] = {
      {"BackgroundColor='transparent'", 0, {0, 0, 0}},
      {"BackgroundColor=no-such-colour", 1, {0, 0, 0}},
      {"BackgroundColor=", 1, {0, 0, 0}},
      {"BackgroundColor=#102030", 0xFF, {0x10, 0x20, 0x30}},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Each case needs a new name. With overwrite off, a repeated name would leave the first page
    // alone and its $Info would answer for every later case.
    const std::string name = "Page " + std::to_string(n++);
    ASSERT_EQ(Create(kPage, name.c_str(), 0, c.properties), 0);
    const std::vector<uint8_t> info = Info(Find(kPage, name.c_str()));
    ASSERT_EQ(info.size(), 24u);
    // 0xFF in the table means that the index is not checked; the two copies of the index must
    // still agree.
    if (c.index != 0xFF) {
      EXPECT_EQ(info[2], c.index) << c.properties;
    }
    EXPECT_EQ(info[2], info[12]) << c.properties;
    EXPECT_EQ(info[16], c.rgb[0]) << c.properties;
    EXPECT_EQ(info[17], c.rgb[1]) << c.properties;
    EXPECT_EQ(info[18], c.rgb[2]) << c.properties;
  }
}

// An existing element counts as success, not as an error: the call returns 0 and only the message,
// if not suppressed, tells that nothing was written.
TEST_F(DesignNotes, ExistingElementIsLeftAloneWithoutOverwrite) {
  ASSERT_EQ(Create(kPage, "Home"), 0);
  const plat::NOTEID id = Find(kPage, "Home");
  {
    // These edits stand in for a user's content. They are stored and the note closed before Create
    // meets the element again.
    testsupport::OpenNote note(db_->handle(), id);
    EXPECT_EQ(plat::ItemSetText(note.handle(), "$Body", "content", 7), 0);
    EXPECT_EQ(plat::ItemSetText(note.handle(), "Extra", "kept", 4), 0);
    EXPECT_EQ(plat::NoteUpdate(note.handle(), 0), 0);
  }
  EXPECT_EQ(Create(kPage, "Home"), 0);
  EXPECT_TRUE(HasMessage("TARNO: Page 'Home' already exists."));
  EXPECT_EQ(Text(id, "$Body"), "content");
  SetMessageSuppression(S(), 1);
  // The message of the earlier call is still in the list and would hide whether this one adds
  // another.
  Messages().clear();
  EXPECT_EQ(Create(kPage, "Home"), 0);
  EXPECT_TRUE(Messages().empty());
  // Overwriting a page takes only its content item.
  EXPECT_EQ(Create(kPage, "Home", 1), 0);
  // The same ID shows that the note was overwritten in place, so references to it stay valid.
  EXPECT_EQ(Find(kPage, "Home"), id);
  EXPECT_FALSE(Has(id, "$Body"));
  EXPECT_EQ(Text(id, "Extra"), "kept");
  EXPECT_EQ(Text(id, "$Flags"), "C34WQ");
}

// Unlike a page, whose overwrite the test above shows taking only the content item, a form gets
// its flags and $Info back. The red byte 0xFF proves that $Info was built from the properties of
// this call.
TEST_F(DesignNotes, OverwrittenFormIsWrittenAgain) {
  ASSERT_EQ(Create(kForm, "Memo"), 0);
  const plat::NOTEID id = Find(kForm, "Memo");
  {
    testsupport::OpenNote note(db_->handle(), id);
    EXPECT_EQ(plat::ItemSetText(note.handle(), "$Flags", "changed", 7), 0);
    EXPECT_EQ(plat::ItemDelete(note.handle(), "$Info", 5), 0);
    EXPECT_EQ(plat::NoteUpdate(note.handle(), 0), 0);
  }
  EXPECT_EQ(Create(kForm, "Memo", 1, "BackgroundColor=#FF0000"), 0);
  EXPECT_EQ(Text(id, "$Flags"), "");
  const std::vector<uint8_t> info = Info(id);
  ASSERT_EQ(info.size(), 24u);
  EXPECT_EQ(info[16], 0xFF);
}

// A name longer than a 16-bit length holds is refused, not stored and
// looked up as its cut beginning.
TEST_F(DesignNotes, NamePastASixteenBitLengthIsRefused) {
  const std::string name(70000, 'n');
  EXPECT_EQ(Create(kPage, name.c_str()), 1028);
  // In 16 bits, 70000 wraps to 70000 - 65536 = 4464, so this looks for an element stored under the
  // first 4464 characters.
  EXPECT_EQ(Find(kPage, name.substr(0, 70000 - 65536).c_str()), 0u);
  EXPECT_EQ(Create(kPage, name.substr(0, 65535).c_str()), 0) << "the longest name that fits";
}

// Fields are removed by their whole names: a name in "$Fields" longer than
// a scratch text is not taken for the item its first bytes name.
TEST_F(DesignNotes, ListedFieldsAreRemovedByTheirWholeNames) {
  // The listed name is exactly kScratchTextSize long, which leaves no room for a terminator, and
  // the item that must survive bears its beginning.
  const std::string cut(kScratchTextSize - 4, 'f');
  const std::string listed = cut + "tail";
  plat::NOTEHANDLE note = 0;
  ASSERT_EQ(plat::NoteCreate(db_->handle(), &note), 0);
  ASSERT_EQ(plat::ItemSetText(note, cut.c_str(), "kept", 4), 0);
  ASSERT_EQ(plat::ItemSetText(note, "Short", "gone", 4), 0);
  ASSERT_EQ(plat::ItemCreateTextList(note, "$Fields", listed.data(), uint16_t(listed.size())), 0);
  // The short name comes after the long one, so its removal also shows that the walk through the
  // list goes on past the long entry.
  ASSERT_EQ(plat::ItemAppendTextListEntry(note, "$Fields", "Short", 5), 0);
  EXPECT_EQ(UnstoreFormItems(S(), note, "RemoveFields='yes' "), 0);
  EXPECT_TRUE(plat::ItemIsPresent(note, cut.c_str(), uint16_t(cut.size())));
  EXPECT_FALSE(plat::ItemIsPresent(note, "Short", 5));
  // This note was opened without the OpenNote helper, so it has to be closed by hand. It was never
  // updated, so nothing of it is stored.
  plat::NoteClose(note);
}

// Without the separation by class, the second Create would take the shared field for an existing
// form and write nothing.
TEST_F(DesignNotes, SharedFieldIsKeptApartFromForms) {
  ASSERT_EQ(Create(kSharedField, "Same"), 0);
  ASSERT_EQ(Create(kForm, "Same"), 0);
  EXPECT_NE(Find(kSharedField, "Same"), Find(kForm, "Same"));
  EXPECT_NE(Find(kForm, "Same"), 0u);
}

TEST_F(DesignNotes, DatabaseThatCannotBeOpened) {
  EXPECT_NE(CreateDesignElementInternal(S(), "Form", "", "missing.nsf", "F", "-U-W", "$Body", 0, ""), 0);
  EXPECT_TRUE(HasMessage("TARNO: Database 'missing.nsf' on server '' could not be accessed."));
  EXPECT_EQ(CreateDesignElementInternal(S(), "Form", "", "", "F", "-U-W", "$Body", 0, ""), 1028);
}

// Names in the messages are cut between whole characters: a character cut
// in two would show as another one.
TEST_F(DesignNotes, NamesInMessagesAreCutBetweenCharacters) {
  const std::string wide = plat::Utf8ToLmbcs("\xE4\xB8\xAD");
  // The lengths below rely on this: 399 + 3 = 402 bytes for the name and 199 + 3 = 202 for the
  // path, with the limit falling inside the last character. The message then ends before that
  // character.
  ASSERT_EQ(wide.size(), 3u);
  const std::string name = std::string(399, 'a') + wide;
  ASSERT_EQ(Create(kPage, name.c_str()), 0);
  // The second call is the one that reports the existing page. It finds it by the full name; only
  // the message is cut.
  ASSERT_EQ(Create(kPage, name.c_str()), 0);
  EXPECT_TRUE(HasMessage("TARNO: Page '" + std::string(399, 'a') + "' already exists."));
  const std::string path = std::string(199, 'p') + wide;
  EXPECT_NE(CreateDesignElementInternal(S(), "Form", "", path.c_str(), "F", "-U-W", "$Body", 0, ""), 0);
  EXPECT_TRUE(HasMessage("TARNO: Database '" + std::string(199, 'p') + "' on server '' could not be accessed."));
}

TEST_F(DesignNotes, RealFormsAreFoundAndLeftAlone) {
  TARNO_REQUIRE_FIXTURES();
  std::vector<testsupport::FixtureNote> forms;
  for (const testsupport::FixtureNote& note : testsupport::FixtureNotes())
    if (note.class_name == "form") forms.push_back(note);
  if (forms.empty()) GTEST_SKIP() << "no form among the fixture notes";
  const auto imported = testsupport::ImportFixtures(*db_, forms);
  SetMessageSuppression(S(), 1);
  int checked = 0;
  for (const testsupport::ImportedFixture& f : imported) {
    char title[256] = {};
    {
      testsupport::OpenNote note(db_->handle(), f.id);
      plat::ItemGetText(note.handle(), "$TITLE", title, sizeof title);
    }
    // A title may carry aliases after "|" or ";", and the lookup uses the first name: "Memo|M"
    // becomes "Memo". Without a separator the whole title is taken.
    const std::string name = std::string(title).substr(0, std::string(title).find_first_of("|;"));
    if (name.empty() || Find(kForm, name.c_str()) != f.id) continue;  // a subform or another kind
    // The temporary OpenNote lives until the end of the statement, so the handle is valid while
    // the items are read. The same count after Create shows that no item was added or dropped.
    const size_t items = testsupport::ReadItems(testsupport::OpenNote(db_->handle(), f.id).handle()).size();
    EXPECT_EQ(Create(kForm, name.c_str()), 0) << f.note->folder;
    EXPECT_EQ(Find(kForm, name.c_str()), f.id) << f.note->folder;
    EXPECT_EQ(testsupport::ReadItems(testsupport::OpenNote(db_->handle(), f.id).handle()).size(), items)
        << f.note->folder;
    ++checked;
  }
  // Skips instead of passing when the loop compared nothing.
  if (checked == 0) GTEST_SKIP() << "no fixture form is found by its first name";
}

}  // namespace
