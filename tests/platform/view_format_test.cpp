// "$ViewFormat" and "$Collation": every fixture value parses to its last
// byte; the JSON view layout reads back; damaged values give a status.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/item.h"
#include "platform/note.h"
#include "platform/status.h"
#include "platform/view.h"
#include "platform/view_format.h"
#include "tests/platform/fixture_notes.h"
#include "tests/platform/store_test_support.h"
#include "tests/support/fixtures.h"
#include "tests/support/view_notes.h"

namespace {

using namespace plat;

// Every parse must succeed on the whole value and then fail on a shortened copy. The parsers
// return only a status, not how many bytes they used, so the failing cut is what shows that the
// removed bytes were needed.
TEST(ViewFormatFixtures, EveryViewFormatAndCollationParsesToItsLastByte) {
  TARNO_REQUIRE_FIXTURES();
  const auto formats = plat_test::FixtureItems(
      [](const std::string& name, int type) { return name == "$ViewFormat" && type == TYPE_VIEW_FORMAT; });
  // rfind with start 0 can match only at the first character, so this is a prefix test:
  // "$Collation" passes, and so does the name with something after it.
  const auto collations = plat_test::FixtureItems(
      [](const std::string& name, int type) { return name.rfind("$Collation", 0) == 0 && type == 2; });
  // With an empty list the loops below would run zero times and the test would pass without
  // parsing anything.
  ASSERT_FALSE(formats.empty());
  ASSERT_FALSE(collations.empty());
  for (const auto& item : formats) {
    ViewFormat format;
    ASSERT_EQ(ParseViewFormat(item.value.data(), item.value.size(), &format), NOERROR) << item.note;
    EXPECT_EQ(format.version, 1) << item.note;
    EXPECT_FALSE(format.columns.empty()) << item.note;
    EXPECT_TRUE(format.has_format2) << item.note;
    for (const auto& column : format.columns) EXPECT_LE(column.item_name.size(), 255u);
    // Cut inside its column formats, it does not parse.
    ViewFormat cut;
    // The column formats end at 10 bytes of head plus 32 for each column, and the cut stops one
    // byte before that. With three columns it keeps 105 of 106 bytes.
    EXPECT_EQ(ParseViewFormat(item.value.data(), 10 + 32 * format.columns.size() - 1, &cut), ERR_CORRUPT_VALUE)
        << item.note;
  }
  for (const auto& item : collations) {
    Collation collation;
    ASSERT_EQ(ParseCollation(item.value.data(), item.value.size(), &collation), NOERROR) << item.note;
    for (const auto& key : collation.keys) EXPECT_FALSE(key.name.empty()) << item.note;
    Collation cut;
    // Losing a single byte must already fail, so the parser may not ignore a short tail.
    EXPECT_EQ(ParseCollation(item.value.data(), item.value.size() - 1, &cut), ERR_CORRUPT_VALUE) << item.note;
  }
}

TEST(ViewFormatLayout, TheJsonViewLayoutReadsBack) {
  // One column of each kind: the fourth argument makes "Cat" a category, the third sorts
  // "firstName", and "age" has neither.
  std::vector<test_views::ColumnSpec> columns = {
      test_views::ColumnSpec("Cat", "", false, true), test_views::ColumnSpec("firstName", "First Name", true),
      test_views::ColumnSpec("age", "Age")};
  columns[1].descending = true;
  const std::string value = test_views::ViewFormatValue(columns);
  ViewFormat format;
  ASSERT_EQ(ParseViewFormat(value.data(), value.size(), &format), NOERROR);
  ASSERT_EQ(format.columns.size(), 3u);
  EXPECT_EQ(format.table_flags, 0x001A);
  EXPECT_EQ(format.columns[0].item_name, "Cat");
  EXPECT_EQ(format.columns[0].title, "");
  // "Cat" was given false for sorting and still carries VCF_SORTED: a category column counts as a
  // sorted one.
  EXPECT_EQ(format.columns[0].flags, VCF_SORTED | VCF_CATEGORIZED);
  EXPECT_EQ(format.columns[1].title, "First Name");
  EXPECT_EQ(format.columns[1].flags, VCF_SORTED | VCF_DESCENDING);
  EXPECT_EQ(format.columns[2].display_width, 64);
  EXPECT_FALSE(format.has_format3);
  const std::string collation_value = test_views::CollationValue(columns);
  Collation collation;
  ASSERT_EQ(ParseCollation(collation_value.data(), collation_value.size(), &collation), NOERROR);
  // Keys come only from columns that sort or categorize, so three columns give two keys and "age"
  // has none.
  ASSERT_EQ(collation.keys.size(), 2u);
  EXPECT_EQ(collation.keys[0].key_type, COLLATE_KEY_CATEGORY);
  EXPECT_EQ(collation.keys[1].name, "firstName");
  EXPECT_EQ(collation.keys[1].flags, COLLATE_CATEGORY | COLLATE_DESCENDING);
}

TEST(ViewFormatDamage, DamagedValuesGiveAStatusNeverACrash) {
  const std::string good = test_views::ViewFormatValue(
      {test_views::ColumnSpec("A", "Alpha", true), test_views::ColumnSpec("B", "Beta")});
  const std::string good_collation = test_views::CollationValue({test_views::ColumnSpec("A", "Alpha", true)});
  struct Case {
    const char* what;
    std::string value;
  };
  std::string bad_signature = good;
  // Byte 10 is the first one after the head, so this hits the start of the first column format,
  // where its signature stands.
  bad_signature[10] = 0;
  std::string huge_count = good;
  // The value now claims far more columns than the two it holds; the parser has to refuse it
  // instead of reading past the end.
  huge_count[2] = static_cast<char>(0xFF);
  std::string long_name = good;
  // Byte 14 lies four bytes into the first column format and belongs to the length of the name
  // "A", which now reaches far beyond one character.
  long_name[14] = static_cast<char>(0xF0);
  std::string trailing = good + std::string("\x01", 1);
  // The cut at 20 bytes keeps the head and 10 of the first column's 32 bytes.
  const Case cases[] = {{"column signature", bad_signature}, {"column count", huge_count},
                        {"name length", long_name}, {"bytes after the end", trailing},
                        {"cut in a column", good.substr(0, 20)}, {"empty", ""}};
  for (const Case& c : cases) {
    ViewFormat format;
    EXPECT_EQ(ParseViewFormat(c.value.data(), c.value.size(), &format), ERR_CORRUPT_VALUE) << c.what;
    // A failed parse must not hand back the columns it had read before it met the damage.
    EXPECT_TRUE(format.columns.empty()) << c.what;
  }
  // The fixed seed gives the same sequence on each run, so a failing value can be produced again.
  std::mt19937 random(1536);
  for (int i = 0; i < 3000; ++i) {
    std::string value = i % 2 ? good : good_collation;
    const int changes = 1 + static_cast<int>(random() % 4);
    // A new byte can equal the old one, or land where an earlier change did, so a value may stay
    // valid; that is why NOERROR is accepted below.
    for (int k = 0; k < changes; ++k) value[random() % value.size()] = static_cast<char>(random());
    // The cut comes after the changes because it may leave nothing, and the modulo by value.size()
    // above needs at least one byte. The + 1 lets the full length occur too: 50 bytes give 0 to
    // 50.
    if (random() % 3 == 0) value.resize(random() % (value.size() + 1));
    ViewFormat format;
    Collation collation;
    // Both parsers get each value, so each also meets bytes laid out for the other.
    const STATUS a = ParseViewFormat(value.data(), value.size(), &format);
    const STATUS b = ParseCollation(value.data(), value.size(), &collation);
    EXPECT_TRUE(a == NOERROR || a == ERR_CORRUPT_VALUE);
    EXPECT_TRUE(b == NOERROR || b == ERR_CORRUPT_VALUE);
  }
}

// The seed corpus of the fuzz entry point holds values that parse.
TEST(ViewFormatCorpus, TheSeedValuesParse) {
  const std::string folder = std::string(TARNO_SOURCE_DIR) + "/fuzz/corpus/view_format/";
  for (const char* name : {"json-view", "extended-view"}) {
    const std::string value = store_test::ReadFile(folder + name);
    ViewFormat format;
    ASSERT_EQ(ParseViewFormat(value.data(), value.size(), &format), NOERROR) << name;
    EXPECT_EQ(format.columns.size(), 2u) << name;
  }
  const std::string value = store_test::ReadFile(folder + "collation");
  Collation collation;
  ASSERT_EQ(ParseCollation(value.data(), value.size(), &collation), NOERROR);
  EXPECT_EQ(collation.keys.size(), 2u);
}

class ViewFixtureNotes : public store_test::StoreTest {};

// Fixture views open over documents: their formulas were compiled elsewhere,
// so they select every document and show items by column name.
TEST_F(ViewFixtureNotes, FixtureViewsOpenOverDocuments) {
  TARNO_REQUIRE_FIXTURES();
  const DBHANDLE db = CreateDb();
  // Three documents let a view that selects everything (3) be told from a folder with nothing
  // filed in it (0).
  for (int i = 0; i < 3; ++i) test_views::AddTextDocument(db, {{"Subject", "doc " + std::to_string(i)}});
  int opened = 0;
  for (const auto& note : testsupport::FixtureNotes()) {
    if (note.class_name != "view") continue;
    NOTEHANDLE handle = 0;
    ASSERT_EQ(NoteCreate(db, &handle), NOERROR);
    const uint16_t note_class = NOTE_CLASS_VIEW;
    EXPECT_EQ(NoteSetHeader(handle, NOTE_CLASS, &note_class), 0);
    // Items go in with their stored type, flags and raw bytes, so ViewOpen works on the fixture's
    // own format and collation values.
    for (const auto& item : note.items)
      EXPECT_EQ(ItemAppend(handle, item.flags, item.name.data(), static_cast<uint16_t>(item.name.size()), item.type,
                 item.value.data(), static_cast<uint32_t>(item.value.size())), 0);
    ASSERT_EQ(NoteUpdate(handle, 0), NOERROR);
    NOTEID id = 0;
    EXPECT_EQ(NoteGetHeader(handle, NOTE_ID, &id), 0);
    // The note is saved and its handle closed first; the view is then opened by ID alone.
    NoteClose(handle);
    HCOLLECTION collection = 0;
    ASSERT_EQ(ViewOpen(db, id, 0, &collection), NOERROR) << note.folder;
    uint32_t documents = 0;
    EXPECT_EQ(ViewGetStats(collection, &documents, nullptr), 0);
    EXPECT_TRUE(documents == 3 || documents == 0) << note.folder;  // a view, or a folder
    ViewClose(collection);
    ++opened;
  }
  // Guards against a loop that skips nearly everything: more than 50 views must really have been
  // opened.
  EXPECT_GT(opened, 50);
}

}  // namespace
