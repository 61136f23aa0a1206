// The item's font table: loading "$Fonts", adding faces to it, listing it
// as names and as RTF, on made-up notes and on the real notes.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "platform/item.h"
#include "platform/note.h"
#include "richtext/model/rtbackend.h"
#include "session/globals.h"
#include "format/statuses.h"
#include "tests/support/fixtures.h"
#include "tests/support/item_binding.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"
#include "session/text_nocase.h"

namespace {

using testsupport::Bytes;
using testsupport::ItemSpec;

// One table entry as the tests write and read it. The id and family are raw bytes, so a family
// given as 0x12 shows up as 18 in the decimal strings that Describe builds.
struct Face {
  uint8_t id;
  uint8_t family;
  std::string name;
};

// A font-table record; `count` overrides the number of entries it claims.
Bytes FontsRecord(const std::vector<Face>& faces, int count = -1) {
  testsupport::ByteWriter w;
  // Only the claimed count can be made to lie here. The length word below is still worked out from
  // the faces really written, so two faces give 6 + 68 = 74 whatever `count` says.
  const uint16_t entries = uint16_t(count < 0 ? faces.size() : size_t(count));
  w.U16(0xFF8B).U16(uint16_t(6 + 34 * faces.size())).U16(entries);
  for (const Face& face : faces) {
    // An entry is 34 bytes: id, family and a 32-byte name field. The zero fill ends the name, so a
    // name may have at most 31 characters, or ParseFaces would read on past the entry.
    Bytes entry(34, 0);
    entry[0] = face.id;
    entry[1] = face.family;
    std::copy(face.name.begin(), face.name.end(), entry.begin() + 2);
    w.Raw(entry);
  }
  return w.Take();
}

// The record becomes the whole value of the item, so a caller can hand in a truncated or
// lengthened one and have it stored exactly so. The flags matter to tests that check whether they
// survive a rewrite.
ItemSpec FontsItem(const Bytes& record, uint16_t flags = 0) {
  return {"$Fonts", plat::TYPE_COMPOSITE, flags, record};
}

// Decodes a record independently of the item under test. The record must have at least six bytes,
// since the count is read from bytes 4 and 5 without a check.
std::vector<Face> ParseFaces(const Bytes& record) {
  std::vector<Face> faces;
  const size_t count = record[4] | record[5] << 8;
  // Both the claimed count and the real size limit the loop. A record of 40 bytes that claims
  // three faces gives one, because the second entry would end at byte 74.
  for (size_t i = 0; i < count && 6 + 34 * (i + 1) <= record.size(); ++i) {
    const uint8_t* entry = record.data() + 6 + 34 * i;
    faces.push_back({entry[0], entry[1], std::string(reinterpret_cast<const char*>(entry) + 2)});
  }
  return faces;
}

// Flattens a table to text such as "5:18:Times New Roman ", so that one string comparison covers
// ids, families, names and order. A trailing space follows each face, and the expected strings
// carry it too.
std::string Describe(const std::vector<Face>& faces) {
  std::string out;
  for (const Face& f : faces) out += std::to_string(f.id) + ":" + std::to_string(f.family) + ":" + f.name + " ";
  return out;
}

// Holds one open note and one item bound to it. The session outlives both, so what one item leaves
// in the session is still there after UseNote has made the next.
class FontTable : public testsupport::DataDirTest {
 protected:
  FontTable() : db_("fonts.nsf") {}
  // The item goes first because it is bound to the note, and the note is closed while the database
  // member is still alive. Members are destroyed only after this body has run.
  ~FontTable() override {
    item_.reset();
    if (note_) plat::NoteClose(note_);
  }

  // May be called several times in one test. Each call drops the old item and note and starts with
  // a fresh item, but does not load the font table: tests that need it loaded call
  // InitialFontTable themselves.
  void UseNote(const std::vector<ItemSpec>& items) {
    item_.reset();
    if (note_) plat::NoteClose(note_);
    const plat::NOTEID id = db_.AddDocument(items);
    testsupport::CheckStatus(plat::NoteOpen(db_.handle(), id, 0, &note_), "open note");
    item_ = std::make_unique<KavelRTItem>(&session_);
    testsupport::BindItem(*item_, note_, "Body");
    item_->IsConnected = 1;
  }

  // Every "$Fonts" item of the note.
  std::vector<ItemSpec> StoredFonts() const {
    std::vector<ItemSpec> fonts;
    for (ItemSpec& item : testsupport::ReadItems(note_))
      if (item.name == "$Fonts") fonts.push_back(item);
    return fonts;
  }
  std::string StoredFaces() const {
    const auto fonts = StoredFonts();
    // Anything but exactly one "$Fonts" item yields "items: N", which matches no list of faces. A
    // comparison with expected faces therefore also proves that no second item was appended.
    return fonts.size() == 1 ? Describe(ParseFaces(fonts[0].value)) : "items: " + std::to_string(fonts.size());
  }
  // The item's table from entry 8 on.
  std::string KnownFaces() const {
    std::vector<Face> faces;
    const rtbackend_info& state = *item_->Backend;
    // Entries 0 to 7 are the standard faces, so a FaceCount of 8 means that nothing was added. The
    // index is not the face id: the first added face sits at entry 8 but usually has id 5.
    for (uint16_t i = 8; i < state.FaceCount; ++i)
      faces.push_back({state.FaceTable[i].Face, state.FaceTable[i].Family, state.FaceTable[i].Name});
    return Describe(faces);
  }
  std::string List() {
    // ListFontFaces is given no buffer size, so the buffer must be large enough beforehand. 300
    // entries of 34 bytes leave ample room for the 254 entries that the loading tests allow.
    std::string text(300 * 34, '\0');
    item_->ListFontFaces(text.data());
    return text.c_str();
  }

  // Declared before the item, which keeps a pointer to it. Members are destroyed in reverse order,
  // so the session is the last of these four to go.
  RAZAviZiredod session_;
  testsupport::TestDatabase db_;
  plat::NOTEHANDLE note_ = 0;
  std::unique_ptr<KavelRTItem> item_;
};

TEST_F(FontTable, TheFirstAddedFaceCreatesTheTableAndIsFoundAgainInAnyCase) {
  UseNote({testsupport::TextItem("Subject", "x")});
  // Ids up to 4 are left to the standard faces, which makes 5 the first id an added face can get.
  EXPECT_EQ(item_->AddToFontTable("Times New Roman", 0x12), 5);
  EXPECT_EQ(StoredFaces(), "5:18:Times New Roman ");
  EXPECT_EQ(StoredFonts()[0].type, plat::TYPE_COMPOSITE);
  EXPECT_EQ(KnownFaces(), "5:18:Times New Roman ");
  // A lookup that finds its face must not write. The values of all items are compared before and
  // after, which also shows that the different family 0x22 passed with the second call does not
  // replace the stored 0x12.
  const auto before = testsupport::ReadItems(note_);
  EXPECT_EQ(item_->AddToFontTable("times new roman", 0x22), 5);
  EXPECT_EQ(item_->DefineFont("TIMES NEW ROMAN"), 5);
  const auto after = testsupport::ReadItems(note_);
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].value, before[i].value);
  EXPECT_EQ(item_->Status, 0);
}

TEST_F(FontTable, NamesAreCleanedMappedAndRespelledBeforeTheyAreLookedUp) {
  struct Case {
    const char* given;
    int face;              // the answer
    const char* stored;    // the name added to the table, or null
  };
  // All cases share one table, so the expected ids climb from 5 to 13 and depend on the order of
  // the rows. The 40-letter name is cut to 31, which leaves one byte of the name field for the
  // terminator. "Default Serif" becomes a new face 12 although standard entry 0 has that name.
  const Case cases[] = {
      {"sans-serif", 1, nullptr},
      {"serif", 0, nullptr},
      {"cursive", 0, nullptr},
      {"fantasy", 0, nullptr},
      {"monospace", 4, nullptr},
      {"", 0, nullptr},
      {"!!;;", 0, nullptr},  // nothing of the name is left: no unnamed face
      {"; ;", 0, nullptr},
      {"\nArial", 0, nullptr},
      {"Monospace", 5, "Monospace"},
      {"Semi;Bold", 6, "SemiBold"},
      {"Upper\nLower", 7, "Upper"},
      {"Cut\r\nhere", 8, "Cut"},
      {"Abcdefghijklmnopqrstuvwxyzabcdefghijklmn", 9, "Abcdefghijklmnopqrstuvwxyzabcde"},
      {"arial black", 10, "Arial Black"},
      {"VERDANA", 11, "Verdana"},
      {"Default Serif", 12, "Default Serif"},
      {"se-rif", 0, nullptr},  // cleaned to a generic name
      {"Se-rif", 13, "Serif"},  // case counts
  };
  UseNote({testsupport::TextItem("Subject", "x")});
  // A null name is answered with face 0, as an empty one is, and adds nothing: the expected string
  // below still starts out empty.
  EXPECT_EQ(item_->AddToFontTable(nullptr, 0), 0);
  std::string expected;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    EXPECT_EQ(item_->AddToFontTable(c.given, 0), c.face);
    // The string grows only for rows that name a stored face. Comparing it after each row catches
    // a generic or emptied name that slipped into the table at the row that caused it.
    if (c.stored) expected += std::to_string(c.face) + ":0:" + c.stored + " ";
    EXPECT_EQ(KnownFaces(), expected);
  }
  // The loop compares the table in memory. This last check shows that the stored item has received
  // the same faces in the same order.
  EXPECT_EQ(StoredFaces(), expected);
}

TEST_F(FontTable, ANewFaceTakesTheNextIdAfterTheHighestAndTheRestIsKept) {
  // The highest id comes first and the lower one last, so an id taken from the last entry (5 + 1)
  // or from the number of entries would differ from the expected 9 + 1 = 10.
  UseNote({testsupport::TextItem("Subject", "x"),
           FontsItem(FontsRecord({{9, 0x22, "Tahoma"}, {5, 0x12, "Georgia"}}), plat::ITEM_SIGN),
           testsupport::TextItem("After", "y")});
  ASSERT_EQ(item_->InitialFontTable(), 0);
  EXPECT_EQ(item_->AddToFontTable("Impact", 0x52), 10);
  EXPECT_EQ(StoredFaces(), "9:34:Tahoma 5:18:Georgia 10:82:Impact ");
  EXPECT_EQ(KnownFaces(), "9:34:Tahoma 5:18:Georgia 10:82:Impact ");
  const auto items = testsupport::ReadItems(note_);
  ASSERT_EQ(items.size(), 3u) << "the table is replaced, nothing else changes";
  // The item stands between two others, so its index shows that the rewritten table keeps its
  // place in the note and is not moved to the end.
  EXPECT_EQ(items[1].name, "$Fonts");
  EXPECT_EQ(items[1].flags & plat::ITEM_SIGN, plat::ITEM_SIGN);
  EXPECT_EQ(items[2].name, "After");
  // The load and the addition must leave earlier faces findable by name. "Georgia" still answers
  // with its own id 5, not with the newest one.
  EXPECT_EQ(item_->AddToFontTable("georgia", 0), 5);
}

TEST_F(FontTable, WhenEveryFaceIdIsTakenNothingIsAddedAndTheFailureIsKept) {
  // One entry is enough to exhaust the ids, because the next id is taken after the highest. 255 +
  // 1 no longer fits the id byte, however many lower ids are free.
  const Bytes full = FontsRecord({{255, 0, "Last"}});
  UseNote({FontsItem(full)});
  // A full table can still be searched. The known face is found and Status stays 0, so the failure
  // further down belongs to the addition alone.
  EXPECT_EQ(item_->AddToFontTable("Last", 0), 255);
  EXPECT_EQ(item_->Status, 0);
  EXPECT_EQ(item_->AddToFontTable("Another", 0), 0);
  EXPECT_NE(item_->Status, 0) << "face 0 is a real face: the failure is told by Status";
  ASSERT_EQ(StoredFonts().size(), 1u);
  EXPECT_EQ(StoredFonts()[0].value, full);
}

TEST_F(FontTable, ATableThatIsNotCompositeDataIsLeftAlone) {
  const ItemSpec text_list = testsupport::TextListItem("$Fonts", {"5", "38", "Arial"});
  UseNote({text_list});
  EXPECT_EQ(item_->InitialFontTable(), kStatusBadInput);
  // The returned id alone does not reveal the failure: 5 comes back, yet Status is set, the stored
  // value is unchanged and no entry has joined the eight standard ones.
  EXPECT_EQ(item_->AddToFontTable("Arial", 0), 5);
  EXPECT_NE(item_->Status, 0);
  ASSERT_EQ(StoredFonts().size(), 1u);
  EXPECT_EQ(StoredFonts()[0].value, text_list.value);
  EXPECT_EQ(item_->Backend->FaceCount, 8);
}

TEST_F(FontTable, LoadingKeepsTheStandardFacesAndWhatTheRecordReallyHolds) {
  struct Case {
    const char* label;
    std::vector<ItemSpec> items;
    uint16_t status;
    uint16_t face_count;
  };
  std::vector<Face> many;
  // The ids run from 5 to 254, all valid in a byte, so only the number of faces is excessive.
  // Loading keeps 246 of the 250, which with the eight standard ones makes the expected 254.
  for (int i = 0; i < 250; ++i) many.push_back({uint8_t(i + 5), 0, "F" + std::to_string(i)});
  // The header claims three faces but the value ends after one, so the expected count is 8 + 1 =
  // 9.
  Bytes short_value = FontsRecord({{5, 0, "Only"}}, 3);
  Bytes cut = FontsRecord({{5, 0, "One"}, {6, 0, "Two"}});
  // Taking 10 of the 74 bytes leaves the second entry incomplete at 64. An entry that is not
  // wholly there is not loaded, so only "One" counts.
  cut.resize(cut.size() - 10);
  const Case cases[] = {
      {"no table", {testsupport::TextItem("Subject", "x")}, 0, 8},
      {"two faces", {FontsItem(FontsRecord({{5, 0x22, "Arial"}, {6, 0, "Tahoma"}}))}, 0, 10},
      {"more than 246", {FontsItem(FontsRecord(many))}, 0, 254},
      {"claims more entries than it holds", {FontsItem(short_value)}, 0, 9},
      {"value shorter than its record", {FontsItem(cut)}, 0, 9},
      {"header only", {FontsItem(Bytes{0x8B, 0xFF, 2, 0})}, 0, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    UseNote(c.items);
    // A wrong count planted beforehand shows that loading sets the count anew. Were it to add to
    // the old value, or return early without a table, 77 would show through.
    item_->Backend->FaceCount = 77;
    EXPECT_EQ(item_->InitialFontTable(), c.status);
    EXPECT_EQ(item_->Backend->FaceCount, c.face_count);
    EXPECT_STREQ(item_->Backend->FaceTable[0].Name, "Default Serif");
  }
  // A null record is accepted and leaves just the standard faces.
  EXPECT_EQ(item_->RecordFontFaces(nullptr), 0);
  EXPECT_EQ(item_->Backend->FaceCount, 8);
}

TEST_F(FontTable, ListsAsNamesAndAsAnRtfFontTable) {
  UseNote({FontsItem(FontsRecord({{5, 0x32, "Courier New"}, {6, 0x02, "Wingdings"},
                                  {7, 0x52, "Impact"}, {8, 0x12, "Georgia"}}))});
  ASSERT_EQ(item_->InitialFontTable(), 0);
  // The eight standard names lead, then the loaded faces follow in table order. Names are joined
  // by commas with none at the end.
  EXPECT_EQ(List(),
            "Default Serif,Default Sans Serif,Default MultiLingual,Default Monospace,"
            "Default User Interface,COURIER,Roman,Swiss,Courier New,Wingdings,Impact,Georgia");
  std::string rtf(4096, '\0');
  // Receives the id of the face to use for Wingdings. Here the table has that face itself, so its
  // id 6 is expected and no extra entry appears in the RTF.
  uint16_t wingdings = 0;
  EXPECT_EQ(item_->ListFontFacesAsRTF(rtf.data(), &wingdings), 1);
  EXPECT_EQ(wingdings, 6);
  // The high half of the family byte picks the RTF family: 0x32 gives fmodern, 0x52 fdecor and
  // 0x12 froman. Wingdings alone gets charset 2, the symbol character set of RTF.
  EXPECT_STREQ(rtf.c_str(),
               "{\\fonttbl{\\f0\\froman Tms Rmn;}{\\f1\\fswiss Helv;}{\\f2\\fmodern Courier;}"
               "{\\f5\\fmodern \\fcharset0 \nCourier New;}{\\f6\\fnil\\fcharset2 \nWingdings;}"
               "{\\f7\\fdecor \\fcharset0 \nImpact;}{\\f8\\froman \\fcharset0 \nGeorgia;}}");

  // No Wingdings in this table, so the RTF gets an entry of its own with id 3. Family 0x42 gives
  // fscript, and 0x62, which has no RTF family of its own here, falls back to fnil.
  UseNote({FontsItem(FontsRecord({{5, 0x42, "Script"}, {6, 0x62, "Odd"}}))});
  ASSERT_EQ(item_->InitialFontTable(), 0);
  EXPECT_EQ(item_->ListFontFacesAsRTF(rtf.data(), &wingdings), 1);
  EXPECT_EQ(wingdings, 3) << "the RTF table's own Wingdings";
  EXPECT_STREQ(rtf.c_str(),
               "{\\fonttbl{\\f0\\froman Tms Rmn;}{\\f1\\fswiss Helv;}{\\f2\\fmodern Courier;}"
               "{\\f3\\fnil\\fcharset2 \nWingdings;}{\\f5\\fscript \\fcharset0 \nScript;}"
               "{\\f6\\fnil \\fcharset0 \nOdd;}}");
  EXPECT_EQ(item_->ListFontFacesAsRTF(rtf.data(), nullptr), 1);
  EXPECT_EQ(rtf.find("Wingdings"), std::string::npos) << "without the out argument no Wingdings";
}

TEST_F(FontTable, RandomTablesNeverBreakLoadingOrAdding) {
  // The fixed seed makes each run produce the same 3000 values, so a failing round can be
  // repeated.
  std::mt19937 random(20261212);
  UseNote({testsupport::TextItem("Subject", "x")});
  for (int round = 0; round < 3000; ++round) {
    Bytes value(random() % 200, 0);
    for (uint8_t& b : value) b = uint8_t(random());
    // Purely random bytes would hardly ever start with the font table's signature. Planting it in
    // about half of the values takes the loader past that first word and into random lengths,
    // counts and entries.
    if (value.size() >= 2 && random() % 2) {
      value[0] = 0x8B;
      value[1] = 0xFF;
    }
    testsupport::CheckStatus(plat::ItemReplace(note_, 0, "$Fonts", 6, plat::TYPE_COMPOSITE,
                                               value.data(), uint32_t(value.size())),
                             "replace $Fonts");
    EXPECT_EQ(item_->InitialFontTable(), 0);
    // The limit is the eight standard faces plus the 246 that may be loaded. A random count word
    // may claim up to 65535, so this guards the fixed table against such claims.
    ASSERT_LE(item_->Backend->FaceCount, 254);
    const uint8_t face = item_->AddToFontTable("Fuzzy Face", 0);
    // Whatever the first call answered must come back for the other spelling. That also holds when
    // a random id of 255 leaves no id free and both calls answer 0.
    EXPECT_EQ(item_->AddToFontTable("fuzzy face", 0), face);
  }
}

TEST_F(FontTable, TheRealNotesTablesLoadAndTakeNewFaces) {
  TARNO_REQUIRE_FIXTURES();
  size_t composite = 0, other = 0;
  bool named_note_seen = false;
  for (const testsupport::FixtureNote& note : testsupport::FixtureNotes()) {
    const ItemSpec* fonts = nullptr;
    for (const ItemSpec& item : note.items)
      if (item.name == "$Fonts") fonts = &item;
    if (!fonts) continue;
    SCOPED_TRACE(note.folder);
    UseNote(note.items);
    // One named note keeps its "$Fonts" as a text list.
    if (note.folder == "HCL-TECH-SOFTWARE+domino-jnx/0028") {
      named_note_seen = true;
      EXPECT_NE(fonts->type, plat::TYPE_COMPOSITE);
    }
    // Tables stored in another form are counted apart and must be refused, not misread as records.
    // They end here because ParseFaces understands composite data only.
    if (fonts->type != plat::TYPE_COMPOSITE) {
      ++other;
      EXPECT_EQ(item_->InitialFontTable(), kStatusBadInput);
      continue;
    }
    ++composite;
    ASSERT_EQ(item_->InitialFontTable(), 0);
    const std::vector<Face> faces = ParseFaces(fonts->value);
    EXPECT_EQ(KnownFaces(), Describe(faces));
    // Starting at 4 mirrors the rule that added ids begin at 5. A table holding only standard ids,
    // or ids lower than these, still expects 5 for the new face.
    uint8_t highest = 4;
    for (const Face& f : faces) highest = std::max(highest, f.id);
    EXPECT_EQ(item_->AddToFontTable("Trebuchet MS", 0x22), highest + 1);
    // Looking up the first face needs a table with at least one entry. It comes after the addition
    // to show that the rewritten table still answers for its old faces.
    EXPECT_EQ(item_->AddToFontTable(faces[0].name.c_str(), 0), faces[0].id);
    EXPECT_EQ(StoredFaces(), Describe(faces) + std::to_string(highest + 1) + ":34:Trebuchet MS ");
    // Loading again from the stored item shows that the addition was written in a form the loader
    // accepts, with one face more than before.
    ASSERT_EQ(item_->InitialFontTable(), 0);
    EXPECT_EQ(item_->Backend->FaceCount, 8 + faces.size() + 1);
  }
  if (!composite && !other) GTEST_SKIP() << "no fixture note has a \"$Fonts\"";
  // Without the note that has a text list, the test reports a skip, so that its missing special
  // case is not mistaken for a pass.
  if (!named_note_seen) GTEST_SKIP() << "fixture note missing: HCL-TECH-SOFTWARE+domino-jnx/0028";
}

// ---- merging another note's table

class FontMerge : public FontTable {
 protected:
  // A second note of the database with these items, open.
  plat::NOTEHANDLE SourceNote(const std::vector<ItemSpec>& items) {
    const plat::NOTEID id = db_.AddDocument(items);
    plat::NOTEHANDLE note = 0;
    testsupport::CheckStatus(plat::NoteOpen(db_.handle(), id, 0, &note), "open source");
    // The handle is remembered for the destructor to close. Tests may open several sources, and
    // each stays open until the test ends.
    sources_.push_back(note);
    return note;
  }
  // Runs before the destructor of FontTable, so the sources are closed while the database they
  // belong to is still there.
  ~FontMerge() override {
    for (plat::NOTEHANDLE note : sources_) plat::NoteClose(note);
  }
  // Lists the session's remap as "from>to " pairs, row 0 holding the source's id and row 1 the id
  // in the target table. The remap lives in the session, not in the item, and only the first
  // font_remap_active columns count.
  std::string Remap() const {
    std::string out;
    const SessionGlobals* g = session_.Globals;
    for (uint16_t i = 0; i < g->font_remap_active; ++i)
      out += std::to_string(g->font_remap[0][i]) + ">" + std::to_string(g->font_remap[1][i]) + " ";
    return out;
  }
  std::vector<plat::NOTEHANDLE> sources_;
};

TEST_F(FontMerge, TheCasesOfTheTwoSources) {
  const std::vector<Face> target = {{5, 0x22, "Arial"}, {6, 0x12, "Times"}, {7, 0x32, "Courier"}};
  struct Case {
    const char* name;
    std::vector<Face> source;
    const char* faces;  // the target's table afterwards
    const char* remap;
  } cases[] = {
      {"same names, same order", target, "5:34:Arial 6:18:Times 7:50:Courier ", ""},
      {"same names in another order and other IDs", {{9, 0x12, "times"}, {5, 0x22, "ARIAL"}},
       "5:34:Arial 6:18:Times 7:50:Courier ", "9>6 "},
      // Position alone says nothing of the IDs the copied records carry.
      {"same names at the same positions, other IDs", {{5, 0x22, "Arial"}, {9, 0x12, "Times"}},
       "5:34:Arial 6:18:Times 7:50:Courier ", "5>5 9>6 "},
      {"a missing face after the highest ID", {{5, 0x22, "Arial"}, {6, 0x22, "Verdana"}},
       "5:34:Arial 6:18:Times 7:50:Courier 8:34:Verdana ", "5>5 6>8 "},
  };
  for (const Case& c : cases) {
    // The target is built anew for each way of merging, because the first merge may have added
    // faces. The second would then find them already there and give another remap.
    UseNote({FontsItem(FontsRecord(target))});
    const plat::NOTEHANDLE source = SourceNote({FontsItem(FontsRecord(c.source))});
    EXPECT_EQ(item_->MergeFontTables(source), 0) << c.name;
    EXPECT_EQ(StoredFaces(), c.faces) << c.name;
    EXPECT_EQ(Remap(), c.remap) << c.name;
    // The same record given as a record: the same table and remap.
    UseNote({FontsItem(FontsRecord(target))});
    const Bytes record = FontsRecord(c.source);
    EXPECT_EQ(item_->MergeWithCDFONTTABLE(reinterpret_cast<const char*>(record.data()), 0xFF8B,
                                          uint32_t(record.size())), 0) << c.name;
    EXPECT_EQ(StoredFaces(), c.faces) << c.name;
    EXPECT_EQ(Remap(), c.remap) << c.name;
  }
}

TEST_F(FontMerge, TheFirstNewFaceOfATableOfStandardFacesIsFive) {
  UseNote({FontsItem(FontsRecord({{1, 0x12, "Helv"}, {4, 0x32, "Courier"}}))});
  // The source id 9 does not carry over. The target's highest id is 4, so Verdana becomes 5 and
  // the remap records 9>5.
  const plat::NOTEHANDLE source = SourceNote({FontsItem(FontsRecord({{9, 0x22, "Verdana"}}))});
  EXPECT_EQ(item_->MergeFontTables(source), 0);
  EXPECT_EQ(StoredFaces(), "1:18:Helv 4:50:Courier 5:34:Verdana ");
  EXPECT_EQ(Remap(), "9>5 ");
  EXPECT_NE(KnownFaces().find("5:34:Verdana"), std::string::npos);
}

TEST_F(FontMerge, ANoteWithoutATableTakesTheSourcesAndASourceWithoutOneChangesNothing) {
  UseNote({testsupport::TextItem("Subject", "x")});
  const plat::NOTEHANDLE empty = SourceNote({testsupport::TextItem("Subject", "y")});
  EXPECT_EQ(item_->MergeFontTables(empty), 0);
  // A merge with nothing to take must not leave an empty table behind: the note still has no
  // "$Fonts" at all.
  EXPECT_EQ(StoredFaces(), "items: 0");
  // The source's item as it stands: its flags, and its value to the last byte.
  Bytes value = FontsRecord({{12, 0x22, "Verdana"}});
  // Two bytes beyond the record would be lost if the table were decoded and written again. Their
  // survival shows that the item is copied whole.
  value.insert(value.end(), {0, 0});
  const ItemSpec fonts = FontsItem(value, plat::ITEM_SUMMARY | plat::ITEM_SIGN);
  const plat::NOTEHANDLE source = SourceNote({fonts});
  EXPECT_EQ(item_->MergeFontTables(source), 0);
  EXPECT_EQ(StoredFaces(), "12:34:Verdana ");
  ASSERT_EQ(StoredFonts().size(), 1u);
  EXPECT_EQ(StoredFonts()[0].flags, fonts.flags);
  EXPECT_EQ(StoredFonts()[0].value, fonts.value);
  char name[64] = {};
  EXPECT_EQ(item_->FindFaceByID(12, name), 1u);
  EXPECT_STREQ(name, "Verdana");
  // The faces keep the source's ids when the table is taken over, so there is nothing to translate
  // and the remap stays empty.
  EXPECT_EQ(Remap(), "");
}

// Stored tables a merge cannot read: of another type, or composite data
// shorter than a table's header (cut short, or empty).
std::vector<ItemSpec> UnreadableFontTables() {
  return {{"$Fonts", plat::TYPE_TEXT, 0, Bytes{'a', 'b'}},
          {"$Fonts", plat::TYPE_COMPOSITE, 0, Bytes{0x8B, 0xFF, 0x06, 0x00, 0x01}},
          {"$Fonts", plat::TYPE_COMPOSITE, 0, Bytes{}}};
}

TEST_F(FontMerge, BadTablesGiveStatusesAndTheTableStays) {
  UseNote({FontsItem(FontsRecord({{5, 0x22, "Arial"}}))});
  const plat::NOTEHANDLE text_fonts = SourceNote({{"$Fonts", plat::TYPE_TEXT, 0, Bytes{'a', 'b'}}});
  EXPECT_EQ(item_->MergeFontTables(text_fonts), kStatusBadInput);
  EXPECT_EQ(StoredFaces(), "5:34:Arial ");
  EXPECT_EQ(item_->MergeWithCDFONTTABLE(nullptr, 0, 0), kStatusBadInput);
  const Bytes lying = FontsRecord({{6, 0x22, "Verdana"}}, 200);  // claims 200 entries
  // The header claims 200 entries but one is there, so just Verdana is added, under 6. The
  // signature argument 0 is accepted here like the 0xFF8B of other tests.
  EXPECT_EQ(item_->MergeWithCDFONTTABLE(reinterpret_cast<const char*>(lying.data()), 0,
                                        uint32_t(lying.size())), 0);
  EXPECT_EQ(StoredFaces(), "5:34:Arial 6:34:Verdana ");
}

// A record handed in whose header states more than it holds: a note
// without a table of its own knows the faces the record holds, and nothing
// past the record is read for them (in the sanitizer build).
TEST_F(FontMerge, ARecordThatOverstatesItsLengthGivesTheFacesItHolds) {
  struct Case {
    const char* name;
    uint16_t stated_length;
    uint16_t stated_count;
  } cases[] = {
      {"length past the record", 0x7400, 1},
      {"count past the record", 6 + 34, 200},
      {"both", 0xFFFF, 0xFFFF},
  };
  for (const Case& c : cases) {
    UseNote({testsupport::TextItem("Subject", "x")});
    Bytes record = FontsRecord({{6, 0x22, "Verdana"}});
    record[2] = uint8_t(c.stated_length);
    record[3] = uint8_t(c.stated_length >> 8);
    record[4] = uint8_t(c.stated_count);
    record[5] = uint8_t(c.stated_count >> 8);
    // The heap block has exactly the size of the record, with no slack behind it, so that reading
    // even one byte too far is an error the sanitizer reports.
    const std::unique_ptr<char[]> exact(new char[record.size()]);
    std::memcpy(exact.get(), record.data(), record.size());
    EXPECT_EQ(item_->MergeWithCDFONTTABLE(exact.get(), 0xFF8B, uint32_t(record.size())), 0) << c.name;
    EXPECT_EQ(KnownFaces(), "6:34:Verdana ") << c.name;
  }
}

// A "$Fonts" value too short for its header, or whose record claims more
// than the value holds, is read only as far as it goes.
TEST_F(FontMerge, StoredTablesAreReadOnlyWithinTheirValues) {
  const Bytes header = FontsRecord({});
  Bytes lying = FontsRecord({{12, 0x22, "Verdana"}, {13, 0x12, "Georgia"}, {14, 0x32, "Consolas"}});
  lying.resize(6 + 34);  // the header still claims three faces
  const std::vector<Face> target = {{5, 0x22, "Arial"}};
  // Tries each length from 0 to 5, all short of the six-byte header. Both directions are checked:
  // the short table as the source, then as this note's own.
  for (size_t cut = 0; cut < header.size(); ++cut) {
    SCOPED_TRACE(cut);
    const Bytes short_value(header.begin(), header.begin() + std::ptrdiff_t(cut));
    UseNote({FontsItem(FontsRecord(target))});
    EXPECT_EQ(item_->MergeFontTables(SourceNote({FontsItem(short_value)})), kStatusBadInput);
    EXPECT_EQ(StoredFaces(), "5:34:Arial ");
    UseNote({FontsItem(short_value)});
    EXPECT_EQ(item_->MergeFontTables(SourceNote({FontsItem(FontsRecord(target))})), kStatusBadInput);
    EXPECT_EQ(StoredFonts().at(0).value, short_value);
  }
  UseNote({testsupport::TextItem("Subject", "x")});
  EXPECT_EQ(item_->MergeFontTables(SourceNote({FontsItem(lying)})), 0);
  // The source claims three faces in 40 bytes, and one is whole. This note has no table, so
  // Verdana arrives with its own id 12, by the note path here and by the record path below.
  EXPECT_EQ(KnownFaces(), "12:34:Verdana ");
  UseNote({testsupport::TextItem("Subject", "x")});
  EXPECT_EQ(item_->MergeWithCDFONTTABLE(reinterpret_cast<const char*>(lying.data()), 0xFF8B,
                                        uint32_t(lying.size())), 0);
  EXPECT_EQ(KnownFaces(), "12:34:Verdana ");
}

// A merge that is refused leaves no remap of an earlier merge behind for
// the record copier to apply.
TEST_F(FontMerge, ARefusedMergeClearsTheRemapOfTheLastOne) {
  const Bytes record = FontsRecord({{9, 0x12, "Times"}});
  // Length 0 goes with a null pointer, length 5 with a real pointer to fewer bytes than the header
  // needs. Both must be refused.
  for (uint32_t length : {0u, 5u}) {
    SCOPED_TRACE(length);
    UseNote({FontsItem(FontsRecord({{5, 0x22, "Arial"}, {6, 0x12, "Times"}}))});
    ASSERT_EQ(item_->MergeWithCDFONTTABLE(reinterpret_cast<const char*>(record.data()), 0xFF8B,
                                          uint32_t(record.size())), 0);
    // The merge before the refused one has to leave a remap, or the check for an empty one below
    // would prove nothing.
    ASSERT_EQ(Remap(), "9>6 ");
    EXPECT_EQ(item_->MergeWithCDFONTTABLE(length ? reinterpret_cast<const char*>(record.data()) : nullptr,
                                          0xFF8B, length), kStatusBadInput);
    EXPECT_EQ(Remap(), "");
  }
}

// A source without a table needs no merge, so this note's table is not
// read for it: copies from plain notes into a note whose "$Fonts" is of
// another form go on. With a source table the bad table is reported. Either
// way it stays as it is.
TEST_F(FontMerge, ThisNotesBadTableFailsOnlyAMergeThatHasSomethingToMerge) {
  struct Case {
    const char* name;
    std::vector<ItemSpec> source_items;
    uint16_t status;
  } cases[] = {
      {"source without a table", {testsupport::TextItem("Subject", "y")}, 0},
      {"source with a table", {FontsItem(FontsRecord({{6, 0x22, "Verdana"}}))}, kStatusBadInput},
  };
  for (const ItemSpec& bad : UnreadableFontTables())
    for (const Case& c : cases) {
      UseNote({bad});
      const plat::NOTEHANDLE source = SourceNote(c.source_items);
      // The status depends on the source alone, since the target's table is equally unreadable in
      // both rows. The value's size in the message tells the bad tables apart: 2, 5 or 0 bytes.
      EXPECT_EQ(item_->MergeFontTables(source), c.status) << c.name << ", " << bad.value.size();
      const std::vector<ItemSpec> fonts = StoredFonts();
      ASSERT_EQ(fonts.size(), 1u) << c.name;
      EXPECT_EQ(fonts[0].type, bad.type) << c.name;
      EXPECT_EQ(fonts[0].value, bad.value) << c.name;
    }
}

TEST_F(FontMerge, NoFaceGetsAnIdAbove254) {
  std::vector<Face> full;
  // Fills all ids from 5 to 254, which is 250 faces. A new face would need 255, and the merge does
  // not give that out even though it fits the byte.
  for (int id = 5; id <= 254; ++id) full.push_back({uint8_t(id), 0x22, "Face" + std::to_string(id)});
  UseNote({FontsItem(FontsRecord(full))});
  const plat::NOTEHANDLE source =
      SourceNote({FontsItem(FontsRecord({{5, 0x22, "Face5"}, {6, 0x22, "Newcomer"}}))});
  // Running out of ids does not fail the merge. The face without an id is left out and the status
  // stays 0.
  EXPECT_EQ(item_->MergeFontTables(source), 0);
  EXPECT_EQ(StoredFaces().find("Newcomer"), std::string::npos);
  EXPECT_EQ(Remap(), "");  // Face5 keeps its ID; the newcomer stays unmapped
}

TEST_F(FontMerge, EveryFixtureTableMergesIntoAStandInNote) {
  TARNO_REQUIRE_FIXTURES();
  int merged = 0;
  for (const testsupport::FixtureNote& note : testsupport::FixtureNotes()) {
    std::vector<ItemSpec> fonts;
    for (const ItemSpec& item : note.items)
      if (item.name == "$Fonts" && item.type == plat::TYPE_COMPOSITE) fonts.push_back(item);
    // With several "$Fonts" items it would be unclear which table the merge reads, so only notes
    // with exactly one composite table take part.
    if (fonts.size() != 1) continue;
    UseNote({FontsItem(FontsRecord({{5, 0x22, "Arial"}, {6, 0x12, "Georgia"}}))});
    const plat::NOTEHANDLE source = SourceNote(fonts);
    ASSERT_EQ(item_->MergeFontTables(source), 0) << note.folder;
    // Every source face now has a namesake in the stand-in's table.
    const std::vector<Face> after = ParseFaces(StoredFonts().at(0).value);
    for (const Face& face : ParseFaces(fonts[0].value)) {
      bool found = false;
      for (const Face& f : after) found = found || CompareAsciiNoCase(f.name.c_str(), face.name.c_str()) == 0;
      EXPECT_TRUE(found) << note.folder << " " << face.name;
    }
    ++merged;
  }
  if (merged == 0) GTEST_SKIP() << "no fixture note has one \"$Fonts\"";
}

}  // namespace
