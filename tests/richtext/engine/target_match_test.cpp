// Target matching: which records each definition selects, located on items
// built record by record.
#include "richtext/engine/target_levels.h"
#include "tests/support/cd_records_paragraphs.h"
#include "tests/support/cd_records_render.h"
#include "tests/support/engine_fixture.h"

namespace enginetest {
namespace {

using namespace testsupport;

class TargetMatching : public EngineTest {
 protected:

  // Two top-level tables; the first has two rows, a nested table in row 2,
  // column 1; the second is wrapped in a pre-table record.
  static CdStream Tables() {
    TableCell nested{};
    nested.nested = true;
    TableCell nested2 = nested;
    nested2.column = 1;
    TableBegin nested_begin{};
    nested_begin.nested = true;
    return CdStream{
        PabDefinitionRecord({}),                    // 1
        PabReferenceRecord(1),                      // 2
        TextRecord("before"),                       // 3
        ParagraphRecord(),                          // 4
        TableBeginRecord(),                         // 5
        TableCellRecord({.row = 0, .column = 0}),   // 6
        PabReferenceRecord(1),                      // 7
        TextRecord("a1"),                           // 8
        TableCellRecord({.row = 0, .column = 1}),   // 9
        TextRecord("b1"),                           // 10
        TableCellRecord({.row = 1, .column = 0}),   // 11
        TextRecord("a2"),                           // 12
        TableBeginRecord(nested_begin),             // 13
        TableCellRecord(nested),                    // 14
        TextRecord("n1"),                           // 15
        TableCellRecord(nested2),                   // 16
        TextRecord("n2"),                           // 17
        TableEndRecord(true),                       // 18
        TableCellRecord({.row = 1, .column = 1}),   // 19
        TextRecord("b2"),                           // 20
        TableEndRecord(),                           // 21
        ParagraphRecord(),                          // 22
        TextRecord("after"),                        // 23
        PreTableBeginRecord(1, 1),                  // 24
        TableBeginRecord(),                         // 25
        TableCellRecord({.row = 0, .column = 0}),   // 26
        TextRecord("x"),                            // 27
        TableEndRecord(),                           // 28
        ParagraphRecord(),                          // 29
        TextRecord("end"),                          // 30
    };
  }

  // Two sections and a URL link between them.
  static CdStream Sections() {
    return CdStream{
        PabDefinitionRecord({}),          // 1
        PabReferenceRecord(1),            // 2
        TextRecord("intro"),              // 3
        HotspotBeginRecord(12),           // 4 section 1
        PlainRecord(0xFFAC, 4),           // 5 its title record
        TextRecord("title"),              // 6
        ParagraphRecord(),                // 7
        TextRecord("body"),               // 8
        HotspotEndRecord(),               // 9
        ParagraphRecord(),                // 10
        HotspotBeginRecord(11, 0x1000),   // 11 URL link
        TextRecord("url"),                // 12
        HotspotEndRecord(),               // 13
        ParagraphRecord(),                // 14
        HotspotBeginRecord(12),           // 15 section 2
        TextRecord("s2"),                 // 16
        HotspotEndRecord(),               // 17
        ParagraphRecord(),                // 18
        TextRecord("tail"),               // 19
    };
  }

  // Text runs, a graphic, a field.
  static CdStream Mixed() {
    return CdStream{
        PabDefinitionRecord({}),     // 1
        PabReferenceRecord(1),       // 2
        TextRecord("abc one"),       // 3
        TextRecord("xyz"),           // 4
        TextRecord("ABC three"),     // 5
        GraphicRecord(),             // 6
        ImageHeaderRecord(10, 10),   // 7
        ImageSegmentRecord({1, 2}),  // 8
        TextRecord("after"),         // 9
        FieldRecord(1),              // 10
        ParagraphRecord(),           // 11
        TextRecord("last"),          // 12
    };
  }
};

TEST_F(TargetMatching, TablesRowsCellsAndNestedTables) {
  UseRecords(Tables());
  CheckLocated({
      {"Table 1", 5, 21},
      // A table nested in a cell is not counted among the item's tables.
      {"Table 2", 24, 28},
      {"Table *", 5, 28},
      {"Table 1; Row 1", 6, 10},
      {"Table 1; Row 2", 11, 20},
      {"Table 1; Row 1; Column 2", 9, 10},
      {"Table 1; Row 2; Column 1", 11, 18},
      {"Table 1; Row 2; Column 2", 19, 20},
      {"Table 1; Row 2; Column 1; Table 1", 13, 18},
      {"Table 1; Row *; Column 2", 9, 20},
      {"Table 1; Row 2; Column *", 11, 20},
      {"Table 1; Row 1-2", 6, 20},
      {"Table 3", 0, 0},
  });
}

TEST_F(TargetMatching, TextRunsCountFromTheStartOfTheOuterTarget) {
  UseRecords(Tables());
  CheckLocated({
      {"Text 1", 3, 3},
      {"Text 5", 15, 15},
      {"Table 1; Text 3", 12, 12},
      {"Table 2; Text 1", 27, 27},
      {"Table *; Text 7", 27, 27},
  });
}

TEST_F(TargetMatching, ParagraphsAndRelations) {
  UseRecords(Tables());
  CheckLocated({
      {"Paragraph 1", 1, 3},
      {"Before Table 1", 1, 4},
      {"After Table 1", 22, 30},
      {"After Table 2", 29, 30},
      {"Before Table 2", 1, 23},
      {"Before Paragraph 1", 0, 0},
      {"Before Record 1", 0, 0},
  });
}

TEST_F(TargetMatching, SectionsAndHotspots) {
  UseRecords(Sections());
  CheckLocated({
      {"Section 1", 4, 9},
      {"Section 2", 15, 17},
      {"Hotspot 2", 11, 13},
      {"URLLink 1", 11, 13},
      {"Hyperlink 1", 11, 13},
      {"After Section 2", 18, 19},
      {"Inside Section 1", 6, 8},
  });
}

TEST_F(TargetMatching, TextQualifiersGraphicsAndFields) {
  UseRecords(Mixed());
  CheckLocated({
      {"Text starts 'abc' 1", 3, 3},
      {"Text starts 'abc' 2", 5, 5},
      {"Text 'xyz' 1", 4, 4},
      {"Text ends 'three' 1", 5, 5},
      {"Text substring 'c on' 1", 3, 3},
      {"Graphic 1", 6, 8},
      {"Field 1", 10, 10},
  });
}

TEST_F(TargetMatching, QualifiersReadTheRightTextRecord) {
  FontId bold;
  bold.attributes = 1;
  UseRecords(CdStream{
      PabDefinitionRecord({}),      // 1
      PabReferenceRecord(1),        // 2
      TextRecord("Alpha beta"),     // 3
      TextRecord("beta", bold),     // 4
      ParagraphRecord(),            // 5
      TextRecord(""),               // 6
      TextRecord("gamma"),          // 7
      ParagraphRecord(),            // 8
      PlainRecord(0xFFC3, 4),       // 9 begins the run of 10
      TextRecord("delta"),          // 10
      ParagraphRecord(),            // 11
      TextRecord("tail"),           // 12
  });
  CheckLocated({
      // The whole text, any case.
      {"Text 'BETA' 1", 4, 4},
      {"Text 'alpha' 1", 0, 0},
      // A text shorter than the ending is not taken for it.
      {"Text ends 'a beta' 1", 3, 3},
      {"Text ends 'zbeta' 1", 0, 0},
      {"Text Font 'Bold' 1", 4, 4},
      {"Text NotFont 'Bold' 2", 6, 6},
      // A run that begins with its companion is tested on its text record.
      {"Text starts 'del' 1", 9, 11},
      // Other types test the first non-empty text record from their start,
      // within their own paragraph.
      {"Paragraph 'gamma' 1", 5, 7},
      {"Paragraph 'delta' 1", 8, 10},
      {"Paragraph 'tail' 2", 0, 0},
  });
}

TEST_F(TargetMatching, IdAndNameQualifiersOfTables) {
  HtmlAttributes attributes;
  attributes.id = "t1";
  attributes.name = "n1";
  ByteWriter named;
  named.U32(0).U8(1).U8(1).Zeros(28).U16(2).Zeros(4).Text("nm");
  UseRecords(CdStream{
      PabDefinitionRecord({}),                   // 1
      PabReferenceRecord(1),                     // 2
      TextRecord("x"),                           // 3
      ParagraphRecord(),                         // 4
      BeginRecord(0xFFFB),                       // 5
      PreTableBeginRecord(1, 1),                 // 6
      HtmlAttributesRecord(attributes),          // 7
      EndRecord(0xFFFB),                         // 8
      TableBeginRecord(),                        // 9
      TableCellRecord({.row = 0, .column = 0}),  // 10
      TextRecord("a"),                           // 11
      TableEndRecord(),                          // 12
      ParagraphRecord(),                         // 13
      Record(0xFFFB, named.Take()),              // 14 a table extension with a name
      TableBeginRecord(),                        // 15
      TableCellRecord({.row = 0, .column = 0}),  // 16
      TextRecord("b"),                           // 17
      TableEndRecord(),                          // 18
      ParagraphRecord(),                         // 19
      TextRecord("end"),                         // 20
  });
  CheckLocated({
      {"Table ID 't1' 1", 5, 12},
      {"Table ID 'T1' 1", 0, 0},  // IDs and names keep their case
      {"Table ID 'n1' 1", 0, 0},
      {"Table Name 'n1' 1", 5, 12},
      {"Table Name 'nm' 1", 14, 18},
      {"Table Name 'NM' 1", 0, 0},
  });
}

TEST_F(TargetMatching, TextRunsWithCompanionsAndStylizedRuns) {
  FontId bold;
  bold.attributes = 1;
  UseRecords(CdStream{
      PabDefinitionRecord({}),              // 1
      PabReferenceRecord(1),                // 2
      PlainRecord(0xFFC3, 4),               // 3 begins the run of 4
      TextRecord("first"),                  // 4
      ParagraphRecord(),                    // 5
      TextRecord("plain one"),              // 6
      TextRecord("plain two"),              // 7
      TextRecord("bold", bold),             // 8
      ParagraphRecord(),                    // 9
      TextRecord("last"),                   // 10
  });
  CheckLocated({
      // A run that begins with its companion counts once and lasts up to
      // the next text record.
      {"Text 1", 3, 5},
      {"Text 2", 6, 6},
      {"Text 4", 8, 8},
      {"StylizedText 2", 6, 7},  // ends before the text in another font
  });
}

TEST_F(TargetMatching, ExistsStopsAtTheFirstRecordOfTheFirstTarget) {
  UseRecords(Tables());
  const Located got = Locate("Table *", kActionPropertyExists);
  EXPECT_EQ(got.status, 0);
  EXPECT_EQ(got.first, 5u);
  EXPECT_EQ(got.last, 0u);
}

// Elements that end before the record that begins the next one: that record
// is counted once, as the next element's start, and ends the element before
// it for After and Ends With.
TEST_F(TargetMatching, AdjacentElementsThatEndWhereTheNextBegins) {
  UseRecords(CdStream{
      PabDefinitionRecord({}),   // 1
      PabReferenceRecord(1),     // 2
      TextRecord("a"),           // 3
      ParagraphRecord(),         // 4
      TextRecord("b"),           // 5
      ParagraphRecord(),         // 6
      TextRecord("c"),           // 7
      ParagraphRecord(),         // 8
      GraphicRecord(),           // 9
      ImageHeaderRecord(10, 10), // 10
      GraphicRecord(),           // 11
      ImageHeaderRecord(10, 10), // 12
      GraphicRecord(),           // 13
      ImageHeaderRecord(10, 10), // 14
      PlainRecord(0xFFC3, 4),    // 15 begins the run of 16
      TextRecord("x"),           // 16
      PlainRecord(0xFFC3, 4),    // 17 begins the run of 18
      TextRecord("y"),           // 18
  });
  CheckLocated({
      {"Paragraph *", 1, 18},
      {"Paragraph 2-3", 4, 7},
      {"After Paragraph 2", 6, 18},
      {"Ends With Paragraph 2", 1, 5},
      {"Graphic 1-2", 9, 12},
      {"Graphic 2-3", 11, 14},
      {"After Graphic 1", 11, 18},
      {"Ends With Graphic 1", 1, 10},
      {"Text 4-5", 15, 18},
      {"Ends With Text 4", 1, 16},
  });
}

// A paragraph whose definition carries a hide formula goes on through the
// reference behind the formula, as it does through one behind its definition.
TEST_F(TargetMatching, AHideFormulaKeepsItsParagraphWhole) {
  UseRecords(CdStream{
      PabDefinitionRecord({}),         // 1
      PabReferenceRecord(1),           // 2
      TextRecord("a"),                 // 3
      ParagraphRecord(),               // 4
      PabDefinitionRecord({.id = 2}),  // 5
      HideFormulaRecord(2, "1"),       // 6
      PabReferenceRecord(2),           // 7
      TextRecord("b"),                 // 8
      ParagraphRecord(),               // 9
      TextRecord("c"),                 // 10
  });
  CheckLocated({
      {"Paragraph 2", 4, 8},
      {"Paragraph 3", 9, 10},
      {"Paragraph 'b' 1", 4, 8},
      {"After Paragraph 2", 9, 10},
  });
}

// The item's first record is counted for Before and Ends With as for every
// other relation.
TEST_F(TargetMatching, BeforeAndEndsWithCountTheFirstRecord) {
  UseRecords(CdStream{
      TableBeginRecord(),                        // 1
      TableCellRecord({.row = 0, .column = 0}),  // 2
      TextRecord("x"),                           // 3
      TableEndRecord(),                          // 4
      TableBeginRecord(),                        // 5
      TableCellRecord({.row = 0, .column = 0}),  // 6
      TextRecord("y"),                           // 7
      TableEndRecord(),                          // 8
      TextRecord("z"),                           // 9
  });
  CheckLocated({
      {"Ends With Table 1", 1, 4},
      {"Before Table 2", 1, 4},
      {"Before Table 1", 0, 0},
      {"Before Record 3", 1, 2},
      {"Ends With Record 3", 1, 3},
  });
  UseRecords(CdStream{TextRecord("a"), TextRecord("b"), ParagraphRecord(), TextRecord("c")});
  CheckLocated({
      {"Ends With Text 1", 1, 1},
      {"Before Text 2", 1, 1},
      {"Ends With Paragraph 1", 1, 2},
  });
}

// Outside an element of several records is everything but the whole
// element: the part opens again behind its end, not behind its first record,
// and the removed tail at the item's end leaves no paragraph reference behind.
TEST_F(TargetMatching, OutsideALongerElementLeavesItWhole) {
  const CdStream body{
      PabDefinitionRecord({}), PabReferenceRecord(1), TextRecord("a"), ParagraphRecord(),
      TableBeginRecord(), TableCellRecord({.row = 0, .column = 0}), TextRecord("x"), TableEndRecord(),
      ParagraphRecord(), TextRecord("b"), HotspotBeginRecord(12), TextRecord("s"), HotspotEndRecord(), TextRecord("c"),
  };
  const auto signatures = [](const std::vector<Bytes>& records) {
    std::vector<uint16_t> out;
    for (const Bytes& r : records) out.push_back(r[1] == 0xFF ? uint16_t(r[0] | 0xFF00) : r[0]);
    return out;
  };
  struct Case {
    const char* definition;
    std::vector<uint16_t> kept;
  };
  const Case cases[] = {
      {"Outside Table 1", {0xFF82, 131, 129, 163, 164, 0xFF85, 165}},
      {"Outside Section 1", {0xFF82, 131, 0xFFAD, 0xFF85, 174}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.definition);
    UseRecords(body);
    ASSERT_EQ(Run(Chunk(k.definition), kActionRemove), 0);
    EXPECT_EQ(signatures(StoredRecords()), k.kept);
  }
}

// The text of each text record of a list.
std::vector<std::string> TextsOf(const std::vector<Bytes>& records) {
  std::vector<std::string> out;
  for (const Bytes& r : records)
    if (r.size() >= 8 && r[0] == 0x85 && r[1] == 0xFF) out.emplace_back(r.begin() + 8, r.end());
  return out;
}

// Every element of a range is acted on, also where one ends at the record
// that begins the next; a stylized run is counted once, not per record.
TEST_F(TargetMatching, RemoveReachesEveryAdjacentParagraphAndRun) {
  const CdStream paragraphs{PabDefinitionRecord({}), PabReferenceRecord(1), TextRecord("a"), ParagraphRecord(),
                            TextRecord("b"), ParagraphRecord(), TextRecord("c"), ParagraphRecord(), TextRecord("d")};
  FontId bold;
  bold.attributes = 1;
  const CdStream runs{PabDefinitionRecord({}), PabReferenceRecord(1), TextRecord("p1"), TextRecord("p2"),
                      TextRecord("b1", bold), TextRecord("p3"), ParagraphRecord(), TextRecord("p4")};
  struct Case {
    const char* definition;
    CdStream body;
    std::vector<std::string> kept;
  };
  const Case cases[] = {
      {"Paragraph *", paragraphs, {}},
      {"Paragraph 2-3", paragraphs, {"a", "d"}},
      {"StylizedText *", runs, {}},
      {"StylizedText 2", runs, {"p1", "p2", "p3", "p4"}},
      {"StylizedText 3-4", runs, {"p1", "p2", "b1"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.definition);
    UseRecords(k.body);
    ASSERT_EQ(Run(Chunk(k.definition), kActionRemove), 0);
    EXPECT_EQ(TextsOf(StoredRecords()), k.kept);
  }
}


// Outside tables that follow one another leaves each of them out: the
// record behind one table may begin the next.
TEST_F(TargetMatching, OutsideElementsThatFollowOneAnother) {
  UseRecords(CdStream{PabDefinitionRecord({}), PabReferenceRecord(1), TextRecord("a"), TableBeginRecord(),
                      TableCellRecord({.row = 0, .column = 0}), TextRecord("x"), TableEndRecord(), TableBeginRecord(),
                      TableCellRecord({.row = 0, .column = 0}), TextRecord("y"), TableEndRecord(), ParagraphRecord(),
                      TextRecord("b")});
  ASSERT_EQ(Run(Chunk("Outside Table *"), kActionRemove), 0);
  EXPECT_EQ(TextsOf(StoredRecords()), (std::vector<std::string>{"x", "y"}));
}

TEST(ArrayContainsWord, FindsOnlyAmongTheCountedEntries) {
  const uint16_t words[] = {129, 0xFF85, 163};
  EXPECT_EQ(ArrayContainsWord(words, 3, 163), 1);
  EXPECT_EQ(ArrayContainsWord(words, 2, 163), 0);
  EXPECT_EQ(ArrayContainsWord(words, 0, 129), 0);
  EXPECT_EQ(ArrayContainsWord(nullptr, 3, 129), 0);
}

}  // namespace
}  // namespace enginetest

