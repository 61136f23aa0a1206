/*
 * Tests the fixture notes at three stages: reading them from their folders, joining their
 * composite items into whole values, and importing them into a database. Tests on the stored
 * fixtures check rules that hold across the whole set, while small notes built here pin exact
 * bytes and error cases. CountItems gives the totals that the walking and joining tests must
 * reach, so an item skipped on the way shows up as a difference. WalkRecords supplies the
 * platform's own view of where records end.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

#include "platform/note.h"
#include "tests/support/fixtures.h"
#include "tests/support/temp_dir.h"
#include "tests/support_selftest/record_walk.h"
#include "session/text_nocase.h"

namespace testsupport {
namespace {

namespace fs = std::filesystem;

size_t CountItems(const std::vector<FixtureNote>& notes, uint16_t type) {
  size_t n = 0;
  for (const FixtureNote& note : notes) {
    for (const ItemSpec& item : note.items) n += item.type == type;
  }
  return n;
}

TEST(Fixtures, AllNotesAreReadWithTheirItems) {
  TARNO_REQUIRE_FIXTURES();
  const std::vector<FixtureNote>& notes = FixtureNotes();
  // An empty set would let the loops below pass without checking anything.
  ASSERT_FALSE(notes.empty());
  EXPECT_GT(CountItems(notes, plat::TYPE_COMPOSITE), 0u);
  // The strict comparison also rules out two notes with the same folder.
  for (size_t i = 1; i < notes.size(); ++i) EXPECT_LT(notes[i - 1].folder, notes[i].folder) << "ordered by folder";
  for (const FixtureNote& note : notes) {
    SCOPED_TRACE(note.folder);
    EXPECT_NE(note.note_class, 0);
    EXPECT_FALSE(note.source.empty());
    EXPECT_FALSE(note.items.empty());
    for (const ItemSpec& item : note.items) {
      if (item.type == plat::TYPE_NUMBER) {
        // A number is stored as the 8 bytes of a double.
        EXPECT_EQ(item.value.size(), 8u) << item.name;
      }
    }
  }
}

TEST(Fixtures, EveryCompositeValueWalksToItsLastByte) {
  TARNO_REQUIRE_FIXTURES();
  size_t walked = 0;
  for (const FixtureNote& note : FixtureNotes()) {
    for (const ItemSpec& item : note.items) {
      if (item.type != plat::TYPE_COMPOSITE) continue;
      SCOPED_TRACE(note.folder + " " + item.name);
      Walk walk = WalkRecords(item.value);
      ASSERT_EQ(walk.status, 0);
      // The walk's end includes the pad byte of an odd last record when one is present, so it can
      // be compared with the whole value size.
      EXPECT_EQ(walk.end, item.value.size());
      ++walked;
    }
  }
  EXPECT_EQ(walked, CountItems(FixtureNotes(), plat::TYPE_COMPOSITE)) << "every composite value";
}

TEST(Fixtures, CompositeValuesJoinTheItemsOfOneName) {
  TARNO_REQUIRE_FIXTURES();
  std::vector<FixtureComposite> composites = FixtureComposites(FixtureNotes());
  size_t items = 0;
  for (const FixtureComposite& c : composites) {
    SCOPED_TRACE(c.note->folder + " " + c.item_name);
    items += c.item_count;
    // Every item of the name joins the value, its records walk to its end.
    size_t of_name = 0, bytes = 0;
    for (const ItemSpec& item : c.note->items) {
      if (item.type != plat::TYPE_COMPOSITE || CompareAsciiNoCase(item.name.c_str(), c.item_name.c_str()) != 0) continue;
      ++of_name;
      // Rounds an odd size up to the even offset where the next item's records start, 11 to 12.
      // The sum is an upper limit, since the joined value may lack the pad at its very end.
      bytes += item.value.size() + (item.value.size() & 1);
    }
    EXPECT_EQ(c.item_count, of_name);
    EXPECT_LE(c.records.size(), bytes);
    Walk walk = WalkRecords(c.records);
    EXPECT_EQ(walk.status, 0);
    EXPECT_EQ(walk.end, c.records.size());
    // One named form keeps its body in 13 items of one name.
    if (c.note->folder == "HCL-TECH-SOFTWARE+domino-jnx/0047" && c.item_name == "$Body") {
      EXPECT_EQ(c.item_count, 13u);
      EXPECT_EQ(c.note->class_name, "form");
    }
  }
  // With the per-name counts above, this shows that no composite item is left out or joined twice.
  EXPECT_EQ(items, CountItems(FixtureNotes(), plat::TYPE_COMPOSITE)) << "every composite item joins one value";
  EXPECT_LE(composites.size(), items);
}

TEST(FixtureComposites, ItemsOfOneNameJoinOnEvenOffsetsWithoutRegardToCase) {
  FixtureNote note;
  note.folder = "made/0001";
  Bytes odd = TextRecord("abc");  // 11 bytes, stored without its pad byte
  // The three spellings of one name form one value under the spelling met first. The text item
  // between them is not joined, and the empty first item adds a count but no bytes.
  note.items = {CompositeItem("Body", CdStream{}),
                {"Body", plat::TYPE_COMPOSITE, 0, odd},
                TextItem("Subject", "not rich text"),
                CompositeItem("Other", CdStream{ParagraphRecord()}),
                CompositeItem("body", CdStream{ParagraphRecord()})};
  // The composites point back into this vector, as the check on &notes[0] shows, so it must
  // outlive them and must not be reallocated.
  const std::vector<FixtureNote> notes = {note};
  std::vector<FixtureComposite> composites = FixtureComposites(notes);
  ASSERT_EQ(composites.size(), 2u);
  EXPECT_EQ(composites[0].note, &notes[0]);
  EXPECT_EQ(composites[0].item_name, "Body");
  EXPECT_EQ(composites[0].item_count, 3u);
  // 0 bytes from the empty item, 11 + 1 for the text with its pad, and 2 for the paragraph.
  EXPECT_EQ(composites[0].records.size(), 14u);
  Walk walk = WalkRecords(composites[0].records);
  ASSERT_EQ(walk.status, 0);
  ASSERT_EQ(walk.records.size(), 2u);
  EXPECT_EQ(walk.records[1].signature, SIG_PARAGRAPH);
  EXPECT_EQ(composites[1].item_name, "Other");
  EXPECT_EQ(composites[1].item_count, 1u);
}

class FixtureImportTest : public DataDirTest {};

TEST_F(FixtureImportTest, EveryNoteIsStoredWithItsClassAndItemsAsRead) {
  TARNO_REQUIRE_FIXTURES();
  TestDatabase db("fixtures.nsf");
  std::vector<ImportedFixture> imported = ImportFixtures(db, FixtureNotes());
  // A difference in number has to stop the test before notes are compared one by one.
  ASSERT_EQ(imported.size(), FixtureNotes().size());
  for (const ImportedFixture& fixture : imported) {
    const FixtureNote& expected = *fixture.note;
    SCOPED_TRACE(expected.folder);
    // Reopens the note by its id, so the comparison runs on what the database returns and not on
    // the data passed in.
    OpenNote note(db.handle(), fixture.id);
    uint16_t note_class = 0;
    ASSERT_EQ(plat::NoteGetHeader(note.handle(), plat::NOTE_CLASS, &note_class), 0);
    EXPECT_EQ(note_class, expected.note_class);
    std::vector<ItemSpec> stored = ReadItems(note.handle());
    // Items are compared by index below, so their order has to survive the import as well as their
    // content.
    ASSERT_EQ(stored.size(), expected.items.size());
    for (size_t i = 0; i < stored.size(); ++i) {
      const ItemSpec& want = expected.items[i];
      EXPECT_EQ(stored[i].name, want.name);
      EXPECT_EQ(stored[i].type, want.type) << want.name;
      EXPECT_EQ(stored[i].flags, want.flags) << want.name;
      EXPECT_EQ(stored[i].value, want.value) << want.name;
    }
  }
}

TEST(FixtureNames, ClassesAndFlagsMapToThePlatformsBits) {
  struct ClassCase {
    const char* name;
    uint16_t note_class;
  };
  for (ClassCase c : {ClassCase{"document", plat::NOTE_CLASS_DOCUMENT},
                      ClassCase{"form", plat::NOTE_CLASS_FORM},
                      ClassCase{"view", plat::NOTE_CLASS_VIEW},
                      ClassCase{"sharedfield", plat::NOTE_CLASS_FIELD},
                      ClassCase{"filter", plat::NOTE_CLASS_FILTER},
                      ClassCase{"helpaboutdocument", plat::NOTE_CLASS_INFO},
                      ClassCase{"helpusingdocument", plat::NOTE_CLASS_HELP}}) {
    EXPECT_EQ(FixtureNoteClass(c.name), c.note_class) << c.name;
  }
  // Class names are matched with regard to case: "form" is known and "Form" is not.
  EXPECT_THROW(FixtureNoteClass("Form"), std::runtime_error);
  // The flags are combined into one set of bits; "authors" maps to ITEM_READWRITERS.
  EXPECT_EQ(FixtureItemFlags({"summary", "sign", "names", "authors", "readers", "placeholder",
                              "protected", "seal"}),
            plat::ITEM_SUMMARY | plat::ITEM_SIGN | plat::ITEM_NAMES | plat::ITEM_READWRITERS |
                plat::ITEM_READERS | plat::ITEM_PLACEHOLDER | plat::ITEM_PROTECTED |
                plat::ITEM_SEAL);
  EXPECT_EQ(FixtureItemFlags({}), 0);
  // One unknown flag rejects the whole list, even next to a known one.
  EXPECT_THROW(FixtureItemFlags({"sign", "shiny"}), std::runtime_error);
}

class FixtureReaderTest : public DataDirTest {
 protected:
  // Writes <data dir>/src/0001/note.json (and 000.bin) and reads it back.
  FixtureNote Read(const std::string& json) {
    fs::create_directories(data_dir().File("src/0001"));
    // Each temporary stream closes at its semicolon, so both files are complete before the reader
    // opens them. Opening truncates, which lets a test call Read repeatedly with different text.
    std::ofstream(data_dir().File("src/0001/note.json"), std::ios::binary) << json;
    // The literal is written up to its terminating zero, so these test bytes cannot include a zero
    // byte.
    std::ofstream(data_dir().File("src/0001/000.bin"), std::ios::binary) << "\x85\xFF\x08";
    return ReadFixtureNote(data_dir().path(), "src/0001");
  }
};

// Holds one item for each way of giving a value: a text, a list of texts, a number and a file. It
// is also the starting point for the mangled notes.
constexpr const char* kSmallNote = R"({"source":"s@1","path":"p.xml","class":"form","items":[
  {"name":"$Flags","type":1280,"flags":["summary"],"text":"U"},
  {"name":"Tags","type":1281,"flags":[],"texts":["ab","c"]},
  {"name":"N","type":768,"flags":[],"number":2.5},
  {"name":"Body","type":1,"flags":["sign"],"file":"000.bin"}]})";

TEST_F(FixtureReaderTest, ReadsEachKindOfValue) {
  FixtureNote note = Read(kSmallNote);
  EXPECT_EQ(note.folder, "src/0001");
  EXPECT_EQ(note.note_class, plat::NOTE_CLASS_FORM);
  ASSERT_EQ(note.items.size(), 4u);
  EXPECT_EQ(note.items[0].value, (Bytes{'U'}));
  EXPECT_EQ(note.items[0].flags, plat::ITEM_SUMMARY);
  // A text list holds its count, then one 16-bit length for each entry, then the characters
  // without separators: 2 entries, lengths 2 and 1, "ab" and "c".
  EXPECT_EQ(note.items[1].value, (Bytes{2, 0, 2, 0, 1, 0, 'a', 'b', 'c'}));
  double n = 0;
  ASSERT_EQ(note.items[2].value.size(), sizeof n);
  // Copying the bytes avoids reading a double through a pointer that may not be aligned for it.
  std::memcpy(&n, note.items[2].value.data(), sizeof n);
  EXPECT_EQ(n, 2.5);
  EXPECT_EQ(note.items[3].value, (Bytes{0x85, 0xFF, 0x08}));
  EXPECT_EQ(note.items[3].type, plat::TYPE_COMPOSITE);
}

TEST_F(FixtureReaderTest, BadNotesThrowNamingTheFolder) {
  // In order: no JSON at all, no items, an unknown class, an absent file, an item without a value,
  // an item without a type, and a file path that climbs out of the folder. That last path leads
  // back to the 000.bin that Read writes, so it must be refused for its form and not because the
  // file is absent.
  const char* bad[] = {
      "not json",
      R"({"source":"s","path":"p","class":"form"})",
      R"({"source":"s","path":"p","class":"nothing","items":[]})",
      R"({"source":"s","path":"p","class":"form","items":[{"name":"A","type":1,"flags":[],"file":"none.bin"}]})",
      R"({"source":"s","path":"p","class":"form","items":[{"name":"A","type":1280,"flags":[]}]})",
      R"({"source":"s","path":"p","class":"form","items":[{"name":"A","flags":[],"text":""}]})",
      R"({"source":"s","path":"p","class":"form","items":[{"name":"A","type":1,"flags":[],"file":"../0001/000.bin"}]})",
  };
  for (const char* json : bad) {
    SCOPED_TRACE(json);
    try {
      Read(json);
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("src/0001"), std::string::npos) << e.what();
    }
  }
}

TEST_F(FixtureReaderTest, MangledNotesReadOrThrowButNeverCrash) {
  // The fixed seed repeats the same 300 texts on every run, so a failure can be reproduced.
  std::mt19937 rng(20240611);
  const std::string good = kSmallNote;
  for (int round = 0; round < 300; ++round) {
    std::string json = good;
    int edits = 1 + static_cast<int>(rng() % 4);
    for (int e = 0; e < edits; ++e) {
      size_t at = rng() % json.size();
      // Each of the 1 to 4 edits overwrites a byte, erases up to 8 or inserts one of 8 characters
      // that matter to JSON. Erasing near the end stops at the end.
      switch (rng() % 3) {
        case 0: json[at] = static_cast<char>(rng()); break;
        case 1: json.erase(at, 1 + rng() % 8); break;
        default: json.insert(at, 1, "{}[]\",:0"[rng() % 8]); break;
      }
      // The next edit takes a remainder by the size and indexes the text, so it must not be empty.
      if (json.empty()) json = "{";
    }
    try {
      Read(json);
    } catch (const std::runtime_error&) {
    }
  }
}

}  // namespace
}  // namespace testsupport
