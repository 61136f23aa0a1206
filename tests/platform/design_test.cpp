/*
 * Stores small design notes in a database created for each test and checks which of them
 * DesignLookup returns for a note class, a flags pattern and a name. Notes go in through Store, or
 * through the note calls directly where a test needs repeated items, a title list or a broken one.
 * Questions go through Found, which turns a failed lookup into id 0, or through Find and
 * DesignLookup where the status itself is checked.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/design.h"
#include "platform/item.h"
#include "platform/note.h"
#include "platform/status.h"
#include "store_test_support.h"

using namespace plat;
using store_test::StoreTest;

namespace {

// A clause led by "-" turns away a note that carries one of the listed flags: "C" passes, while
// "CUA3" fails on its "U".
constexpr const char* kFormPattern = "-FQMUGXWy#i:|@0nK;g~%z^";
// Asks for "U" and refuses "4", "0" and "n", so "CUA3" passes; the "*" at the end has nothing
// after it and demands nothing.
constexpr const char* kSubformPattern = "(+U-40n*";
constexpr const char* kViewPattern = "-G40n^";

class Design : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    db_ = CreateDb();
  }
  // Null flags leave the "$Flags" item out altogether, while "" stores an empty one; the tests use
  // both cases.
  NOTEID Store(uint16_t note_class, const std::string& title, const char* flags) {
    std::vector<std::pair<std::string, std::string>> items{{"$TITLE", title}};
    if (flags) items.emplace_back("$Flags", flags);
    return store_test::StoreNote(db_, note_class, items);
  }
  // The name goes over as pointer and length, and the length is cut to 16 bits, so names here must
  // stay below 65536 bytes.
  [[nodiscard]] STATUS Find(uint16_t note_class, const char* pattern, const std::string& name, NOTEID* id) {
    return DesignLookup(db_, note_class, pattern, name.data(), static_cast<uint16_t>(name.size()), id);
  }
  // Expecting 0 says only that the lookup failed, not why; use Find when the status matters.
  NOTEID Found(uint16_t note_class, const char* pattern, const std::string& name) {
    NOTEID id = 0;
    STATUS status = Find(note_class, pattern, name, &id);
    return status == NOERROR ? id : 0;
  }
  DBHANDLE db_ = 0;
};

}  // namespace

TEST_F(Design, SameNameDifferentKindsAreToldApartByPatternAndClass) {
  NOTEID form = Store(NOTE_CLASS_FORM, "Memo|MemoAlias", "");
  NOTEID subform = Store(NOTE_CLASS_FORM, "Memo", "CUA3");
  NOTEID view = Store(NOTE_CLASS_VIEW, "Memo", "Y");
  EXPECT_EQ(Found(NOTE_CLASS_FORM, kFormPattern, "Memo"), form);
  EXPECT_EQ(Found(NOTE_CLASS_FORM, kSubformPattern, "Memo"), subform);
  EXPECT_EQ(Found(NOTE_CLASS_VIEW, kViewPattern, "Memo"), view);
  EXPECT_EQ(Found(NOTE_CLASS_FORM, kFormPattern, "MemoAlias"), form);
  // The alias belongs to the form, which lacks "U"; the subform has the flag but not the alias, so
  // neither note meets both conditions.
  EXPECT_EQ(Found(NOTE_CLASS_FORM, kSubformPattern, "MemoAlias"), 0u);
  // Without a pattern the first note of the class and name is taken.
  EXPECT_EQ(Found(NOTE_CLASS_FORM, nullptr, "Memo"), form);
  // Classes combine as a mask. All three notes bear the name, but only the view carries "Y".
  EXPECT_EQ(Found(NOTE_CLASS_FORM | NOTE_CLASS_VIEW, "+Y", "memo"), view);
}

TEST_F(Design, NamesMatchAnyTitleEntryOrAliasWithoutCaseOrSurroundingBlanks) {
  NOTEHANDLE note = 0;
  ASSERT_EQ(NoteCreate(db_, &note), NOERROR);
  uint16_t form_class = NOTE_CLASS_FORM;
  EXPECT_EQ(NoteSetHeader(note, NOTE_CLASS, &form_class), 0);
  EXPECT_EQ(ItemCreateTextList(note, "$TITLE", "Main Topic", 10), 0);
  // One list entry may hold several names split by "|", with blanks around each: this one gives
  // "Document" and "Doc".
  EXPECT_EQ(ItemAppendTextListEntry(note, "$TITLE", " Document | Doc ", 16), 0);
  EXPECT_EQ(ItemSetText(note, "$Flags", "C", 1), 0);
  ASSERT_EQ(NoteUpdate(note, 0), NOERROR);
  NOTEID id;
  EXPECT_EQ(NoteGetHeader(note, NOTE_ID, &id), 0);
  NoteClose(note);
  for (const char* name : {"Main Topic", "main topic", "  Document", "doc", "DOC  "})
    EXPECT_EQ(Found(NOTE_CLASS_FORM, kFormPattern, name), id) << name;
  // Part of a name, a whole entry with its "|" still in it, and blank names must all find nothing.
  for (const char* name : {"Main", "Document | Doc", "", "   ", "Topic"})
    EXPECT_EQ(Found(NOTE_CLASS_FORM, kFormPattern, name), 0u) << name;
}

TEST_F(Design, OnlyTheFirstTitleAndFlagsItemsCount) {
  NOTEHANDLE note = 0;
  ASSERT_EQ(NoteCreate(db_, &note), NOERROR);
  uint16_t form_class = NOTE_CLASS_FORM;
  EXPECT_EQ(NoteSetHeader(note, NOTE_CLASS, &form_class), 0);
  // Append adds another item under the same name, so the note ends up with two titles and two
  // flags items.
  EXPECT_EQ(store_test::Append(note, "$TITLE", TYPE_TEXT, "First"), 0);
  EXPECT_EQ(store_test::Append(note, "$TITLE", TYPE_TEXT, "Second"), 0);
  EXPECT_EQ(store_test::Append(note, "$Flags", TYPE_TEXT, "W"), 0);
  EXPECT_EQ(store_test::Append(note, "$Flags", TYPE_TEXT, "U"), 0);
  ASSERT_EQ(NoteUpdate(note, 0), NOERROR);
  NoteClose(note);
  // Only the first flags item, "W", is consulted: "+W" finds the note and "+U" does not, although
  // a later item holds "U".
  EXPECT_NE(Found(NOTE_CLASS_FORM, "+W", "First"), 0u);
  EXPECT_EQ(Found(NOTE_CLASS_FORM, "+U", "First"), 0u);
  EXPECT_EQ(Found(NOTE_CLASS_FORM, nullptr, "Second"), 0u);
}

TEST_F(Design, NoteWithoutFlagsCountsAsHavingNone) {
  NOTEID form = Store(NOTE_CLASS_FORM, "Plain", nullptr);
  EXPECT_EQ(Found(NOTE_CLASS_FORM, kFormPattern, "Plain"), form);
  EXPECT_EQ(Found(NOTE_CLASS_FORM, "+U", "Plain"), 0u);
}

TEST_F(Design, SharedFieldsAreFoundByNameAlone) {
  NOTEID field = Store(NOTE_CLASS_FIELD, "Customer", "");
  // An empty "*" clause accepts whatever flags there are, which leaves class and name to decide.
  EXPECT_EQ(Found(NOTE_CLASS_FIELD, "*", "customer"), field);
  EXPECT_EQ(Found(NOTE_CLASS_FORM, "*", "Customer"), 0u);
}

TEST_F(Design, FirstNoteInIdOrderWinsAndDeletedNotesAreGone) {
  NOTEID first = Store(NOTE_CLASS_FORM, "Twin", "");
  NOTEID second = Store(NOTE_CLASS_FORM, "Twin", "C");
  // Both flags texts, "" and "C", pass the form pattern, so only the order of ids can settle which
  // twin is returned.
  EXPECT_EQ(Found(NOTE_CLASS_FORM, kFormPattern, "Twin"), first);
  ASSERT_EQ(NoteDelete(db_, first), NOERROR);
  EXPECT_EQ(Found(NOTE_CLASS_FORM, kFormPattern, "Twin"), second);
}

TEST_F(Design, FailuresGiveStatuses) {
  Store(NOTE_CLASS_FORM, "Memo", "");
  // A value no lookup set, so that the check below shows a failed search leaves the caller's id
  // untouched.
  NOTEID id = 99;
  EXPECT_EQ(Find(NOTE_CLASS_FORM, kFormPattern, "Nothing", &id), ERR_NOTE_NOT_FOUND);
  EXPECT_EQ(id, 99u);
  EXPECT_EQ(DesignLookup(db_, NOTE_CLASS_FORM, nullptr, nullptr, 0, &id), ERR_BAD_ARGUMENT);
  EXPECT_EQ(DesignLookup(db_, NOTE_CLASS_FORM, nullptr, "Memo", 4, nullptr), ERR_BAD_ARGUMENT);
  EXPECT_EQ(DesignLookup(db_, 0, nullptr, "Memo", 4, &id), ERR_BAD_ARGUMENT);
  EXPECT_EQ(DesignLookup(0, NOTE_CLASS_FORM, nullptr, "Memo", 4, &id), ERR_INVALID_HANDLE);
  // The name is taken by its length, not up to a terminator.
  EXPECT_EQ(DesignLookup(db_, NOTE_CLASS_FORM, nullptr, "MemoXYZ", 4, &id), NOERROR);
}

TEST_F(Design, TitleStoredAsAMalformedListIsSkipped) {
  NOTEHANDLE note = 0;
  ASSERT_EQ(NoteCreate(db_, &note), NOERROR);
  uint16_t form_class = NOTE_CLASS_FORM;
  EXPECT_EQ(NoteSetHeader(note, NOTE_CLASS, &form_class), 0);
  // The bytes contain zeros, so the length 8 is given explicitly; without it the string would end
  // after its first byte.
  EXPECT_EQ(store_test::Append(note, "$TITLE", TYPE_TEXT_LIST, std::string("\x05\x00\x04\x00Memo", 8)), 0);
  ASSERT_EQ(NoteUpdate(note, 0), NOERROR);
  NoteClose(note);
  EXPECT_EQ(Found(NOTE_CLASS_FORM, nullptr, "Memo"), 0u);
}
