/*
 * Tests the database builder by writing notes and reading them back, both as raw items and through
 * the platform's typed calls. Design notes are looked up by class, flag pattern and name. The
 * splitting of a composite stream into items is tested without a database, against sizes worked
 * out from its records.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/composite.h"
#include "platform/design.h"
#include "platform/item.h"
#include "platform/note.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"

namespace testsupport {
namespace {

// Called once for each record; ctx points to the caller's size_t counter.
[[nodiscard]] plat::STATUS CountRecord(void* ctx, const char*, uint16_t, uint32_t) {
  ++*static_cast<size_t*>(ctx);
  return 0;
}

class TestDatabaseTest : public DataDirTest {};

TEST_F(TestDatabaseTest, DocumentItemsAreStoredInOrderWithTypesFlagsAndValues) {
  TestDatabase db;
  CdStream body = CdStream::TextParagraphs({"first paragraph", "second", "third one"});
  std::vector<ItemSpec> items = {
      TextItem("Subject", "Hello"),
      NumberItem("Count", 42.5),
      TextListItem("Tags", {"a", "bc", ""}),
  };
  // The small limit of 40 forces the body into several items, which are stored under one name
  // after the three plain ones.
  for (ItemSpec& part : CompositeItems("Body", body, 40, plat::ITEM_SIGN)) items.push_back(part);
  // More than 5 items means that at least three of them belong to the body.
  ASSERT_GT(items.size(), 5u) << "the body should span several items";
  plat::NOTEID id = db.AddDocument(items);
  ASSERT_NE(id, 0u);

  OpenNote note(db.handle(), id);
  uint16_t note_class = 0;
  ASSERT_EQ(plat::NoteGetHeader(note.handle(), plat::NOTE_CLASS, &note_class), 0);
  EXPECT_EQ(note_class, plat::NOTE_CLASS_DOCUMENT);
  std::vector<ItemSpec> stored = ReadItems(note.handle());
  ASSERT_EQ(stored.size(), items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(items[i].name + " #" + std::to_string(i));
    EXPECT_EQ(stored[i].name, items[i].name);
    EXPECT_EQ(stored[i].type, items[i].type);
    EXPECT_EQ(stored[i].flags, items[i].flags);
    EXPECT_EQ(stored[i].value, items[i].value);
  }

  // The platform reads the values back as the builder meant them.
  char text[32] = "";
  plat::ItemGetText(note.handle(), "Subject", text, sizeof text);
  EXPECT_STREQ(text, "Hello");
  double number = 0;
  ASSERT_TRUE(plat::ItemGetNumber(note.handle(), "Count", &number));
  EXPECT_EQ(number, 42.5);
  // The empty third entry counts too. Entries are numbered from zero, so entry 1 is "bc".
  EXPECT_EQ(plat::ItemTextListCount(note.handle(), "Tags"), 3);
  plat::ItemGetTextListEntry(note.handle(), "Tags", 1, text, sizeof text);
  EXPECT_STREQ(text, "bc");
  size_t records = 0;
  ASSERT_EQ(plat::CompositeEnumerateItems(note.handle(), "Body", &CountRecord, &records), 0);
  // Walking all the Body items must give as many records as the stream had before it was split.
  EXPECT_EQ(records, body.RecordCount());
}

TEST_F(TestDatabaseTest, DesignNotesAreFoundByNameClassAndTheirKindsPattern) {
  TestDatabase db;
  struct Lookup {
    DesignKind kind;
    const char* pattern;
  };
  const Lookup lookups[] = {
      {DesignKind::Form, "-FQMUGXWy#i:|@0nK;g~%z^"},
      {DesignKind::Subform, "(+U-40n*"},
      {DesignKind::Page, "(+-*W"},
      {DesignKind::View, "-G40n^"},
      {DesignKind::SharedField, nullptr},
      {DesignKind::ImageResource, "+i"},
      {DesignKind::FileResource, "+g-K[];`,"},
      {DesignKind::StyleSheet, "+="},
      {DesignKind::ScriptLibrary, "(+s-jh.*"},
      {DesignKind::JavaScriptLibrary, "+h"},
      {DesignKind::ServerJavaScriptLibrary, "+."},
  };
  // A newly added kind has to get a row in the table, or the test stops here.
  ASSERT_EQ(std::size(lookups), AllDesignKinds().size());
  // Every kind under one name, so a lookup must tell them apart by class and flags.
  std::vector<plat::NOTEID> ids;
  // The ids keep the order of the table, so ids[i] belongs to lookups[i]. The name holds two names
  // parted by '|', and the loop below finds each note by either one.
  for (const Lookup& l : lookups) ids.push_back(db.AddDesignNote(l.kind, "Shared|alias"));
  for (size_t i = 0; i < std::size(lookups); ++i) {
    const DesignKindInfo& info = DesignKindOf(lookups[i].kind);
    SCOPED_TRACE(info.label);
    for (const char* name : {"Shared", "alias"}) {
      plat::NOTEID found = 0;
      ASSERT_EQ(plat::DesignLookup(db.handle(), info.note_class, lookups[i].pattern, name,
                                   static_cast<uint16_t>(std::strlen(name)), &found),
                0);
      EXPECT_EQ(found, ids[i]) << name;
    }
  }
}

TEST(CompositeItems, SplitsAtRecordBoundariesWithinTheLimit) {
  // With their pads the records take 38, 2, 10, 108 and 4 bytes, 162 in all.
  CdStream stream{TextRecord(std::string(30, 'a')), ParagraphRecord(), TextRecord("b"),
                  TextRecord(std::string(100, 'c')), PabReferenceRecord(1)};
  struct Case {
    size_t limit;
    size_t items;
  };
  // At 1000 everything fits in one item. At 48 the first two records share an item (40), and 10,
  // 108 and 4 each get their own. At 10 no two neighbours fit together, as 2 + 10 is 12, which
  // leaves five items. A record above the limit is kept whole in an item of its own.
  for (Case c : {Case{1000, 1}, Case{48, 4}, Case{10, 5}}) {
    SCOPED_TRACE(c.limit);
    std::vector<ItemSpec> items = CompositeItems("Body", stream, c.limit);
    EXPECT_EQ(items.size(), c.items);
    Bytes joined;
    for (const ItemSpec& item : items) {
      EXPECT_EQ(item.name, "Body");
      EXPECT_EQ(item.type, plat::TYPE_COMPOSITE);
      // Pad bytes stay with their records, so each item has an even size and the items can be
      // joined without adding anything.
      EXPECT_EQ(item.value.size() % 2, 0u);
      joined.insert(joined.end(), item.value.begin(), item.value.end());
    }
    EXPECT_EQ(joined, stream.Records());
  }
}

}  // namespace
}  // namespace testsupport
