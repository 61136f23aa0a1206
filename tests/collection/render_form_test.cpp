// Rendering forms of a collection and the rendering statistics of its
// documents.
#include <cstring>
#include <string>

#include "collection/render_stats.h"
#include "platform/note.h"
#include "session/session.h"
#include "tests/collection/collection_fixture.h"
#include "tests/support/cd_records.h"
#include "tests/support/fixtures.h"

namespace {

using namespace collection_test;
using namespace testsupport;

// Checks which form note a collection picks for rendering a document, what it keeps of that
// choice, and how rendering features are counted in rich text. The form tests share a database
// with two forms, and the lookup works through the database handle that adding a document leaves
// in the collection's current slot. The statistics tests build bodies from single records and
// count them either over a whole collection or on one open note.
class RenderForms : public CollectionFixture {
 protected:
  void SetUp() override {
    CollectionFixture::SetUp();
    db_ = std::make_unique<TestDatabase>("forms.nsf");
    memo_ = db_->AddDesignNote(DesignKind::Form, "Memo");
    // The only form here with background items; the tests expect its note ID, as decimal text,
    // wherever a background is reported.
    web_memo_ = db_->AddDesignNote(DesignKind::Form, "WebMemo", {TextItem("$Background", "x"),
                                                                 TextItem("$BackgroundR5", "y")});
    AddDocuments(db_->handle(), 1);
    ASSERT_EQ(C()->AddByFormula("", "forms.nsf", "", ""), 1u);  // the slot keeps the handle
    // A lookup with no handle in the slot answers 0, so without this check the tests could fail
    // for the wrong reason.
    ASSERT_NE(C()->DatabaseHandles[C()->CurrentSlot], 0u);
  }
  void TearDown() override {
    // The collection still holds a handle to this database, so it must go before the database
    // does.
    collection_.reset();
    db_.reset();
    CollectionFixture::TearDown();
  }
  // RenderFormHandle answers an open note handle; the note ID read from its header is what can be
  // compared with the stored forms.
  plat::NOTEID IdOf(unsigned int note) {
    plat::NOTEID id = 0;
    EXPECT_EQ(plat::NoteGetHeader(note, plat::NOTE_ID, &id), 0);
    return id;
  }
  std::unique_ptr<TestDatabase> db_;
  plat::NOTEID memo_ = 0, web_memo_ = 0;
};

TEST_F(RenderForms, PatternWithStarNamesTheForm) {
  // The star stands for the document's form name: "Web*" with "Memo" gives "WebMemo". No form has
  // the "-EPUB" suffix, so the plain name is used.
  C()->RenderWithFormPattern = strdup("Web*");
  char colour[8] = "", background[16] = "";
  const unsigned int note = C()->RenderFormHandle("Memo", "-EPUB", colour, background);
  ASSERT_NE(note, 0u);
  EXPECT_EQ(IdOf(note), web_memo_);
  EXPECT_STREQ(colour, "#ffffff");
  EXPECT_EQ(std::string(background), std::to_string(web_memo_));
}

// The form is looked up by its whole name: one longer than a scratch text
// does not find the form its first bytes name.
TEST_F(RenderForms, ALongFormNameIsLookedUpWhole) {
  // The longest name a scratch text can hold with its terminator. A form of exactly that name
  // exists, so a lookup that cut the longer name would find it instead of answering 0.
  const std::string cut(kScratchTextSize - 1, 'f');
  db_->AddDesignNote(DesignKind::Form, cut);
  char colour[8] = "", background[16] = "";
  EXPECT_EQ(C()->RenderFormHandle((cut + "tail").c_str(), nullptr, colour, background), 0u);
}

// Every document rendered with a form that has a background image is told
// of it, not only the first one that opened the form.
TEST_F(RenderForms, CachedFormStillNamesItsBackground) {
  C()->RenderWithFormPattern = strdup("Web*");
  // The first call opens the form and the second finds it in the cache; fresh buffers each time
  // show that both calls fill them.
  for (int call = 0; call < 2; ++call) {
    char colour[8] = "", background[16] = "";
    ASSERT_NE(C()->RenderFormHandle("Memo", "-EPUB", colour, background), 0u);
    EXPECT_EQ(std::string(background), std::to_string(web_memo_)) << "call " << call;
    EXPECT_STREQ(colour, "#ffffff");
  }
  char background[16] = "";
  // The background is also reported when no colour is wanted and the suffix differs.
  EXPECT_NE(C()->RenderFormHandle("Memo", "", nullptr, background), 0u);
  EXPECT_EQ(std::string(background), std::to_string(web_memo_));
}

TEST_F(RenderForms, SuffixFallsBackToTheFormAndIsCached) {
  char colour[8] = "";
  // Found despite the lower case, and without the suffix because there is no "Memo-EPUB".
  const unsigned int note = C()->RenderFormHandle("memo", "-EPUB", colour, nullptr);
  ASSERT_NE(note, 0u);
  EXPECT_EQ(IdOf(note), memo_);
  // This form would match the next suffix, but the cache is keyed by the form name alone, so the
  // note already opened is returned.
  db_->AddDesignNote(DesignKind::Form, "Memo-HTML");
  EXPECT_EQ(C()->RenderFormHandle("Memo", "-HTML", colour, nullptr), note);  // cached by form name
  // A form found nowhere is cached as none.
  EXPECT_EQ(C()->RenderFormHandle("Nothing", "-EPUB", colour, nullptr), 0u);
  EXPECT_STREQ(colour, "");
  // Adding the form afterwards changes nothing, since the earlier miss is remembered.
  db_->AddDesignNote(DesignKind::Form, "Nothing");
  EXPECT_EQ(C()->RenderFormHandle("Nothing", "", colour, nullptr), 0u);
  // An empty form name also yields no note, yet it sets the default colour, whereas the named miss
  // above left the colour empty.
  EXPECT_EQ(C()->RenderFormHandle("", "", colour, nullptr), 0u);
  EXPECT_STREQ(colour, "#ffffff");
  // Closing drops both the cached forms and the slot's handle, so even "Memo", found earlier,
  // cannot be opened again.
  C()->CloseAllDatabases();
  EXPECT_EQ(C()->FormCaches[0], nullptr);
  EXPECT_EQ(C()->RenderFormHandle("Memo", "", colour, nullptr), 0u);  // no handle in the slot
}

TEST_F(RenderForms, UnidPatternOpensThatForm) {
  const plat::UNIVERSALNOTEID unid = UnidOfNote(db_->handle(), web_memo_);
  char text[33];
  // A pattern that is a UNID selects the form by itself, whatever the document's form name. The
  // buffer holds 32 digits and a terminator.
  C()->RenderWithFormPattern = strdup(FormatUNID(&unid, text));
  const unsigned int note = C()->RenderFormHandle("Anything", "", nullptr, nullptr);
  ASSERT_NE(note, 0u);
  EXPECT_EQ(IdOf(note), web_memo_);
}

// ---- statistics

// A document whose body holds `rules` horizontal rules.
plat::NOTEID AddRuledDocument(TestDatabase& db, int rules) {
  CdStream body;
  // One record per rule; with 0 the document still has a Body, only without records in it.
  for (int i = 0; i < rules; ++i) body.Add(Record(0xFFC9, Bytes(20, 0)));
  return db.AddDocument({TextItem("Form", "Memo"), CompositeItem("Body", body)});
}

class RenderingStatistics : public CollectionFixture {
 protected:
  void TearDown() override {
    collection_.reset();
    CollectionFixture::TearDown();
  }
};

TEST_F(RenderingStatistics, PerDocumentOnceOtherwisePerRecord) {
  TestDatabase db("stats.nsf");
  AddRuledDocument(db, 2);
  AddRuledDocument(db, 0);
  AddRuledDocument(db, 0);
  ASSERT_EQ(C()->AddByFormula("", "stats.nsf", "", ""), 3u);
  unsigned long counters[25] = {}, improved = 0, read = 0;
  // With 1 as the third argument a feature counts once per document: two rules in one document add
  // 1 to counters[3]. One document of the three read has any feature.
  EXPECT_EQ(C()->RenderingImproved(nullptr, counters, 1, &improved, &read), 1);
  EXPECT_EQ(counters[3], 1u);
  EXPECT_EQ(improved, 1u);
  EXPECT_EQ(read, 3u);
  unsigned long per_record[25] = {};
  // With 0 each record counts, so the same two rules give 2. The two totals may be null.
  C()->RenderingImproved(nullptr, per_record, 0, nullptr, nullptr);
  EXPECT_EQ(per_record[3], 2u);
  // The properties form: the filter turns features off.
  unsigned long rules = 5;
  // Only one slot has a counter; the others stay null, and counting accepts that.
  unsigned long* pointers[25] = {};
  pointers[3] = &rules;
  EXPECT_EQ(C()->RenderingImproved("Filter=NNNNNNNNNNNNNNNNNNNNNNNNN", pointers), 0u);
  EXPECT_EQ(rules, 5u);
  // The filter has one letter per feature. Rules are the fourth, past the end of "YYN", so they
  // are still counted: 5 goes to 6, once for the document and not once per rule.
  EXPECT_EQ(C()->RenderingImproved("Filter=YYN", pointers), 1u);  // short filter: the rest stays on
  EXPECT_EQ(rules, 6u);
  KavelCollection empty(S());
  EXPECT_EQ(empty.RenderingImproved(nullptr, counters, 1, &improved, &read), 0);
}

TEST_F(RenderingStatistics, RecordTestsOfTheFeatureTable) {
  struct Case {
    const char* label;
    Bytes record;
    int feature;  // 1-based; 0: none
  };
  // Builds a zeroed record with chosen bytes set. Offsets are given from the start of the record,
  // so offset 8 is body byte 4, and an offset outside the body makes at() throw.
  auto with = [](uint16_t sig, size_t size, std::vector<std::pair<size_t, uint8_t>> bytes) {
    Bytes body(size, 0);
    for (auto [at, value] : bytes) body.at(at - 4) = value;  // offsets count the 4-byte header
    return Record(sig, body, HeaderForm::Word);
  };
  // The signature alone often does not decide the feature: for 0xFFA9 the byte at 4 gives feature
  // 7 for 3 and 13 for 22, kind 1 needs a bit at offset 8 for 17, and 9 gives none.
  const Case cases[] = {
      {"link", with(0xFF91, 20, {}), 1},
      {"resource kind 2", with(0xFFF6, 20, {{8, 2}}), 1},
      {"resource kind 3", with(0xFFF6, 20, {{8, 3}}), 12},
      {"hotspot kind 3", with(0xFFA9, 20, {{4, 3}}), 7},
      {"hotspot kind 22", with(0xFFA9, 20, {{4, 22}}), 13},
      {"hotspot kind 1 with bit", with(0xFFA9, 20, {{4, 1}, {8, 4}}), 17},
      {"paragraph definition", with(0xFF82, 80, {{63, 0x08}}), 21},
      {"keyword choices", with(0xFF8F, 10, {}), 19},
      {"storage link", with(0xFFC4, 10, {}), 22},
      {"table extension style 8", with(0xFFFB, 30, {{18, 8}}), 23},
      {"table extension colour", with(0xFFFB, 30, {{20, 1}}), 25},
      {"section title", with(0xFFAC, 20, {{7, 0x10}}), 15},
      {"plain hotspot", with(0xFFA9, 20, {{4, 9}}), 0},
  };
  TestDatabase db("features.nsf");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    CdStream body;
    body.Add(c.record);
    const plat::NOTEID id = db.AddDocument({CompositeItem("Text", body)});
    plat::NOTEHANDLE note = 0;
    ASSERT_EQ(plat::NoteOpen(db.handle(), id, 0, &note), 0);
    int32_t stats[25] = {};
    EXPECT_EQ(CountRenderingElements(note, nullptr, stats), 0);
    // All 25 counters are checked, so a record that also triggers a second feature fails the case.
    for (int f = 1; f <= 25; ++f) EXPECT_EQ(stats[f - 1], f == c.feature ? 1 : 0) << "feature " << f;
    plat::NoteClose(note);
  }
  int32_t stats[25] = {};
  // Without a note the count is refused with status 257.
  EXPECT_EQ(CountRenderingElements(0, nullptr, stats), 257);
}

TEST_F(RenderingStatistics, FixtureLayoutRegionsCountOnce) {
  TARNO_REQUIRE_FIXTURES();
  TestDatabase db("fixtures.nsf");
  const auto imported = ImportFixtures(db, FixtureNotes());
  int with_feature6 = 0;
  for (const auto& fixture : imported) {
    plat::NOTEHANDLE note = 0;
    ASSERT_EQ(plat::NoteOpen(db.handle(), fixture.id, 0, &note), 0);
    int32_t stats[25] = {};
    EXPECT_EQ(CountRenderingElements(note, nullptr, stats), 0);
    // The size test comes first because subtracting 15, the length of "form-layout.xml", from a
    // shorter path would wrap around.
    const bool layout = fixture.note->path.size() >= 15 &&
                        fixture.note->path.compare(fixture.note->path.size() - 15, 15, "form-layout.xml") == 0;
    // Index 5 is feature 6. It may appear only in the layout fixture, and there exactly once.
    if (stats[5]) {
      ++with_feature6;
      EXPECT_TRUE(layout) << fixture.note->folder;
      EXPECT_EQ(stats[5], 1) << fixture.note->folder;
    }
    int32_t none[25] = {};
    // With all 25 letters set to N the call still succeeds but counts nothing.
    EXPECT_EQ(CountRenderingElements(note, "NNNNNNNNNNNNNNNNNNNNNNNNN", none), 0);
    for (int32_t n : none) EXPECT_EQ(n, 0);
    plat::NoteClose(note);
  }
  // Without this total the loop would also pass if feature 6 were found nowhere.
  EXPECT_EQ(with_feature6, 1);
}

}  // namespace
