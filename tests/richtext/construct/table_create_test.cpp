// Tables built through the append-table action: their records byte for byte,
// their options, and the table as the rest of the library then finds it.
#include <string>
#include <vector>

#include "tests/richtext/construct/construct_test_util.h"

namespace constructtest {
namespace {

constexpr uint16_t kText = 0xFF85;

// The starting item is one paragraph stored as three records, and kOwnRecords lets NewRecords skip
// them. If SetUp stores a different paragraph layout, that count must change with it. A test that
// brings its own item reads StoredRecords instead.
class TableCreate : public GatewayTest {
 protected:
  void SetUp() override { UseRecords(CdStream::TextParagraphs({"before"})); }
  static constexpr size_t kOwnRecords = 3;  // definition, reference, text
};

TEST_F(TableCreate, OneCellWithoutOptionsIsTheMinimalTable) {
  Layout(1, 1440);
  ASSERT_EQ(AppendTable(1, 1, nullptr), 0);
  const std::vector<Bytes> r = NewRecords(kOwnRecords);
  // A paragraph record leads in, then come the table begin (163), the cell (164), the cell's
  // paragraph with its definition, reference and text, and the table end (165). The last three
  // records carry the surrounding paragraph on behind the table.
  ASSERT_EQ(Signatures(r), (std::vector<uint16_t>{129, 163, 164, 129, 0xFF82, 131, kText, 165, 129, 131, kText}));
  // The word at offset 2 is the left margin, 0x05A0 = 1440, and the one at 12 holds the flags. The
  // value 0x0002 is the baseline that the flag checks in later tests build on.
  EXPECT_EQ(r[1], (Bytes{163, 14, 0xA0, 0x05, 40, 0, 60, 0, 0, 0, 0, 0, 0x02, 0}));
  // The cell runs from 0x05A0 = 1440 to 0x0B40 = 2880, the margin plus one column of 1440. The
  // width share at offset 8 stays 0 because the width is fixed.
  EXPECT_EQ(r[2], (Bytes{164, 18, 0, 0, 0xA0, 0x05, 0x40, 0x0B, 0, 0, 0x55, 0x02, 0x11, 0x11, 1, 1, 0, 0}));
  // The cell's definition: the one in force moved inside the cell (left
  // edge + 40, right edge - 40), flags 0x0086 added, its ID above the item's.
  const Bytes& pab = r[4];
  EXPECT_EQ(Word(pab, 2), 70) << "the length of the definition in force";
  EXPECT_EQ(Word(pab, 4), 4) << "item's last ID 1, + 2, + column 0 + 1";
  // With the cell ending at 2880, the text's right edge is 2880 - 40 = 2840, just as its left edge
  // is 1440 + 40 = 1480. The 40 equals the spacing word at offset 4 of the table begin record.
  EXPECT_EQ(Word(pab, 14), 1480);
  EXPECT_EQ(Word(pab, 18), 1480);
  EXPECT_EQ(Word(pab, 16), 2840);
  EXPECT_EQ(Word(pab, 62) & 0x0086, 0x0086);
  EXPECT_EQ(Word(pab, 68), 0x0440);
  // The reference must carry the ID of the definition just before it, or the cell's text would
  // take its layout from another definition.
  EXPECT_EQ(Word(r[5], 2), 4);
  EXPECT_EQ(r[6].size(), 8u) << "an empty text";
  EXPECT_EQ(r[7], (Bytes{165, 6, 0, 0, 0, 0}));
}

TEST_F(TableCreate, AutomaticWidthSetsTheFitFlagAndTheWidthShare) {
  Layout(2, 2880, {}, true);
  ASSERT_EQ(AppendTable(2, 1, nullptr), 0);
  const std::vector<Bytes> r = NewRecords(kOwnRecords);
  // The automatic layout adds bit 0x0001 to the 0x0002 of a plain table.
  EXPECT_EQ(Word(r[Find(r, 163)], 12), 0x0003);
  const size_t cell = Find(r, 164);
  EXPECT_EQ(Word(r[cell], 8), 14400) << "half of 28,800";
}

TEST_F(TableCreate, AutomaticWidthWithoutATotalSharesByTheColumns) {
  Layout(2, 2880, {}, true);
  // With a total of zero there is nothing to divide a column's width by, so the share must come
  // from the columns themselves: two equal ones still get 14,400 each.
  session_.Globals->table_width = 0;
  ASSERT_EQ(AppendTable(2, 1, nullptr), 0);
  const std::vector<Bytes> r = NewRecords(kOwnRecords);
  EXPECT_EQ(Word(r[Find(r, 164)], 8), 14400);
}

TEST_F(TableCreate, CellBorderCodes) {
  // The first letter sets bits 4-5 of the border byte and the third nibble of the widths; the
  // second letter sets the other three sides. S counts as 1, D as 2 and an unknown or missing
  // letter as 0. So "SD" gives 10 01 10 10 = 0x9A and widths 0x2122. A digit applies to all four
  // sides: "5" gives width 5 on each.
  const struct {
    const char* options;
    uint8_t borders;
    uint16_t widths;
  } cases[] = {
      {"CellBorder=SD", 0x9A, 0x2122}, {"CellBorder=5", 0x55, 0x5555}, {"CellBorder=Sn", 0x01 << 4, 0x0100},
      {"CellBorder=", 0x00, 0x0000},   {"CellBorder=xD", 0x80 | 0x0A, 0x2022},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    // Each case needs a fresh item. Otherwise the tables of earlier cases would stay in it and
    // Find would return the cell of the first one.
    UseRecords(CdStream::TextParagraphs({"before"}));
    Layout(1, 1440);
    ASSERT_EQ(AppendTable(1, 1, c.options), 0);
    const std::vector<Bytes> r = NewRecords(kOwnRecords);
    const Bytes& cell = r[Find(r, 164)];
    EXPECT_EQ(cell[10], c.borders);
    EXPECT_EQ(Word(cell, 12), c.widths);
  }
}

TEST_F(TableCreate, FitToWindow) {
  Layout(1, 1440, {}, true);
  ASSERT_EQ(AppendTable(1, 1, "TableWidth=FIT_TO_WINDOW"), 0);
  const std::vector<Bytes> r = NewRecords(kOwnRecords);
  const Bytes& begin = r[Find(r, 163)];
  // Fitting to the window moves the margin 360, a quarter inch, to the left: 1440 - 360 = 1080.
  // Fitting with margins, checked below, keeps 1440 and also lacks bit 0x0040 in the extension
  // record.
  EXPECT_EQ(Word(begin, 2), 1080);
  EXPECT_EQ(Word(begin, 12), 0x0003);
  EXPECT_EQ(Dword(r[Find(r, 0xFFFB)], 4), 0x0041u);
  EXPECT_EQ(Count(r, 221), 0u) << "no group without group keys";

  UseRecords(CdStream::TextParagraphs({"before"}));
  Layout(1, 1440, {}, true);
  ASSERT_EQ(AppendTable(1, 1, "TableWidth=FIT_WITH_MARGINS"), 0);
  const std::vector<Bytes> s = NewRecords(kOwnRecords);
  EXPECT_EQ(Dword(s[Find(s, 0xFFFB)], 4), 0x0001u);
  EXPECT_EQ(Word(s[Find(s, 163)], 2), 1440);
}

TEST_F(TableCreate, LeftMarginGivesTheTableItsOwnParagraph) {
  Layout(1, 1440);
  ASSERT_EQ(AppendTable(1, 1, "TableMarginLeft=0.5"), 0);
  const std::vector<Bytes> r = NewRecords(kOwnRecords);
  const size_t own = Find(r, 0xFF82);
  // The table's own definition has to stand ahead of the table begin record, with its reference
  // directly behind it.
  ASSERT_LT(own, Find(r, 163));
  EXPECT_EQ(r[own].size(), 90u);
  // Half an inch is 720. Offsets 70 and 74, like 80 below, lie beyond the 70 bytes of the cell
  // definition seen in the minimal table, so they exist only in this longer 90-byte form.
  for (size_t at : {14, 18, 70, 74}) EXPECT_EQ(Word(r[own], at), 720) << at;
  EXPECT_EQ(Word(r[own], 80), 100);
  EXPECT_EQ(Word(r[own], 68), 0x8494);
  const uint16_t own_id = Word(r[own], 4);
  EXPECT_EQ(Word(r[own + 1], 2), own_id) << "the reference names it";
  EXPECT_EQ(Word(r[Find(r, 163)], 2), 720);
  // Behind the table the paragraph goes on under the table's definition.
  EXPECT_EQ(Word(r[r.size() - 2], 2), own_id);
  // The cell's definition numbers on from the table's.
  EXPECT_EQ(Word(r[Find(r, 0xFF82, own + 1)], 4), own_id + 1);
}

TEST_F(TableCreate, TableNameMakesTheExtensionGroupAndTheHtmlName) {
  Layout(1, 1440);
  ASSERT_EQ(AppendTable(1, 1, "TableName=Sales"), 0);
  const std::vector<Bytes> r = NewRecords(kOwnRecords);
  const std::vector<uint16_t> all = Signatures(r);
  const std::vector<uint16_t> head(all.begin(), all.begin() + 6);
  EXPECT_EQ(head, (std::vector<uint16_t>{129, 221, 0xFFFB, 0xFF7A, 222, 163}));
  const Bytes& extension = r[2];
  // An odd name is padded with a zero byte; both lengths count the pad.
  ASSERT_EQ(extension.size(), 50u);
  // The fixed part takes 44 bytes and "Sales" with its pad 6, which makes 50.
  EXPECT_EQ(Word(extension, 2), 50);
  EXPECT_EQ(Word(extension, 38), 6);
  EXPECT_EQ(std::string(extension.begin() + 44, extension.begin() + 50), std::string("Sales\0", 6));
  const Bytes& html = r[3];
  // Unlike the extension record, this one counts no pad byte: 26 fixed bytes and 5 for the name
  // make 31.
  EXPECT_EQ(Word(html, 2), 31);
  EXPECT_EQ(Word(html, 14), 5) << "the name";
  EXPECT_EQ(std::string(html.begin() + 26, html.begin() + 31), "Sales");
}

TEST_F(TableCreate, DisplayColoursAndTabs) {
  Layout(2, 2880);
  ASSERT_EQ(AppendTable(2, 2,
                        "RowDisplay=TABBED TabSide=Bottom TableColorStyle=ALTERNATING_ROWS TabIndent=0.5 "
                        "TabsEqual=Yes RowCycleMilliseconds=1500 MinRowHeight=0.25"),
            0);
  const std::vector<Bytes> r = NewRecords(kOwnRecords);
  const Bytes& extension = r[Find(r, 0xFFFB)];
  EXPECT_EQ(extension[18], 4);
  EXPECT_EQ(Dword(extension, 4) & 0x0200, 0x0200u);
  // The options name only a colour style and no colours, so both greys are supplied by the style.
  EXPECT_EQ(Dword(extension, 28), 0xC0C0C0u);
  EXPECT_EQ(Dword(extension, 24), 0x808080u);
  // This is MinRowHeight, 0.25 x 1440 = 360; the 720 checked in the tabs record is the TabIndent
  // of 0.5.
  EXPECT_EQ(Word(extension, 20), 360);
  const Bytes& begin = r[Find(r, 163)];
  EXPECT_EQ(Word(begin, 12), 0x0002 | 0x0040 | 0x0800);
  const Bytes& tabs = r[Find(r, 0xFF5C)];
  EXPECT_EQ(Word(tabs, 14), 720);
  EXPECT_EQ(Word(tabs, 12), 1);
  EXPECT_EQ(Word(tabs, 40), 14);
  const Bytes& cycle = r[Find(r, 225)];
  EXPECT_EQ(Dword(cycle, 2), 1500u);
  EXPECT_LT(Find(r, 225), Find(r, 165)) << "the row cycle comes before the table end";
}

TEST_F(TableCreate, AnimatedAndTabSides) {
  const struct {
    const char* options;
    uint8_t display;
    uint32_t flags;
  } cases[] = {{"RowDisplay=ANIMATED Transition=ONCE", 3, 0},
               {"TabSide=Right", 4, 0x0400},
               {"RowDisplay=TABBED_PROGRAMMABLE TabSide=Left", 5, 0x0188},
               {"RowDisplay=CAPTIONS", 8, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    UseRecords(CdStream::TextParagraphs({"before"}));
    Layout(1, 1440);
    ASSERT_EQ(AppendTable(1, 1, c.options), 0);
    const std::vector<Bytes> r = NewRecords(kOwnRecords);
    const Bytes& extension = r[Find(r, 0xFFFB)];
    EXPECT_EQ(extension[18], c.display);
    // The mask limits the comparison to the display and tab bits; others, such as the 0x0001 seen
    // with fitted tables, are not looked at here.
    EXPECT_EQ(Dword(extension, 4) & 0x07C8, c.flags);
  }
}

TEST_F(TableCreate, BorderAndBorderImage) {
  Layout(1, 1440);
  ASSERT_EQ(AppendTable(1, 1, "BorderStyle=IMAGE BorderImage=frame.gif BorderThickness=thick "
                              "BorderReplica=0123456789ABCDEF"),
            0);
  const std::vector<Bytes> r = NewRecords(kOwnRecords);
  const Bytes& border = r[Find(r, 0xFFFC)];
  EXPECT_EQ(Word(border, 8), 10);
  EXPECT_EQ(Word(border, 10), 6);
  EXPECT_EQ(Word(border, 24), 12);
  const Bytes& image = r[Find(r, 0xFF5B)];
  EXPECT_EQ(Word(image, 2), 44) << "34 + 9, rounded up";
  EXPECT_EQ(Word(image, 8), 3);
  EXPECT_EQ(Word(image, 10), 19);
  EXPECT_EQ(Word(image, 12), 9);
  // The sixteen hex digits form one 64-bit number stored low half first, so the last eight digits
  // come at offset 26 and the first eight at 30.
  EXPECT_EQ(Dword(image, 26), 0x89ABCDEFu);
  EXPECT_EQ(Dword(image, 30), 0x01234567u);
  EXPECT_EQ(std::string(image.begin() + 34, image.begin() + 43), "frame.gif");
  EXPECT_LT(Find(r, 0xFF5B), Find(r, 222));
}

// Long names make a border image record larger than the work block: it is
// written whole all the same.
TEST_F(TableCreate, ALongBorderImageIsWrittenWhole) {
  Layout(1, 1440);
  const std::string image(3000, 'i'), path(3000, 'p');
  ASSERT_EQ(AppendTable(1, 1, ("BorderStyle=IMAGE BorderImage=" + image + " BorderFilePath=" + path).c_str()), 0);
  const std::vector<Bytes> r = NewRecords(kOwnRecords);
  const size_t at = Find(r, 0xFF5B);
  ASSERT_LT(at, r.size()) << "the border image record is written";
  const Bytes& record = r[at];
  // The path follows the 26 fixed bytes, then come the 8 bytes that hold a replica ID, then the
  // image name: 26 + 3000 + 8 + 3000 = 6034. The length is even, so no pad byte follows and the
  // name can be checked from the end of the record.
  EXPECT_EQ(Word(record, 2), 34 + image.size() + path.size());
  EXPECT_EQ(Word(record, 12), image.size());
  EXPECT_EQ(Word(record, 16), path.size());
  EXPECT_EQ(std::string(record.begin() + 26, record.begin() + 26 + 3000), path);
  EXPECT_EQ(std::string(record.end() - 3000, record.end()), image);
}

TEST_F(TableCreate, ColumnTextsFillTheCells) {
  // A column text containing '=' is read as settings, and its cell text then comes from the Text
  // key.
  Layout(2, 2880, {"plain", "Text=shown CellColor=Red VertAlign=Bottom RowHeight=0.5 CellHTMLClass=c"});
  ASSERT_EQ(AppendTable(2, 2, nullptr), 0);
  const std::vector<Bytes> r = NewRecords(kOwnRecords);
  size_t plain = 0, shown = 0;
  for (const Bytes& record : r) {
    if (Sig(record) != kText) continue;
    const std::string text(record.begin() + 8, record.end());
    plain += text == "plain";
    shown += text == "shown";
  }
  EXPECT_EQ(plain, 2u) << "a text without '=' is the text of that column in every row";
  EXPECT_EQ(shown, 2u);
  // The second search starts one past the first cell, which gives row 1, column 2, the cell with
  // the settings.
  const size_t second_cell = Find(r, 164, Find(r, 164) + 1);
  EXPECT_EQ(r[second_cell][11], 0x02 | 0x01 | 0x80);
  EXPECT_NE(Word(r[second_cell], 16), 0) << "the palette index of red";
  EXPECT_EQ(Count(r, 211), 2u) << "a cell colour record in each row";
  EXPECT_EQ(Count(r, 0xFF7B), 2u);
  // RowHeight was given on the second column and must have no effect; the next test gives it on
  // the first column and gets the record.
  EXPECT_EQ(Count(r, 226), 0u) << "row settings only from the first column";
}

TEST_F(TableCreate, RowSettingsOfTheFirstColumn) {
  Layout(1, 1440, {"RowHeight=0.5 TabLabel=First RowName=r1"});
  ASSERT_EQ(AppendTable(1, 1, nullptr), 0);
  const std::vector<Bytes> r = NewRecords(kOwnRecords);
  EXPECT_EQ(Word(r[Find(r, 226)], 2), 720);
  const size_t label = Find(r, 0xFFE3);
  EXPECT_EQ(r[label].size(), 140u);
  // The label is read up to its zero byte, since the record has a fixed 140 bytes whatever the
  // length of the text. The word at 138 is its last and tells the two records of this kind apart.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(r[label].data() + 4)), "First");
  EXPECT_EQ(Word(r[label], 138), 2);
  EXPECT_EQ(Word(r[Find(r, 0xFFE3, label + 1)], 138), 1);
}

TEST_F(TableCreate, HideFormulaMarksEveryDefinition) {
  Layout(1, 1440);
  const uint8_t formula[6] = {1, 2, 3, 4, 5, 6};
  std::memcpy(session_.ReturnArea, formula, sizeof formula);
  session_.ReturnLength = sizeof formula;
  SetTableHideFormulaSwitch(1);
  // The left margin gives the table a definition of its own, so there are two definitions to mark
  // rather than the cell's alone.
  ASSERT_EQ(AppendTable(1, 1, "TableMarginLeft=1"), 0);
  const std::vector<Bytes> r = NewRecords(kOwnRecords);
  EXPECT_EQ(Count(r, 0xFFBB), 2u) << "the table's and the cell's";
  // Each definition must carry bit 0x0800 and be followed at once by the record naming its ID. The
  // loop breaks at the last definition, so Find is not asked for one that is absent.
  for (size_t i = Find(r, 0xFF82); i < r.size(); i = Find(r, 0xFF82, i + 1)) {
    EXPECT_EQ(Word(r[i], 62) & 0x0800, 0x0800);
    EXPECT_EQ(Word(r[i + 1], 4), Word(r[i], 4)) << "the hide record names its definition";
    if (Count(std::vector<Bytes>(r.begin() + long(i) + 1, r.end()), 0xFF82) == 0) break;
  }
}

TEST_F(TableCreate, DefinitionIdsStayAboveTheItemsOwn) {
  testsupport::ParagraphDefinition high;
  high.id = 40;
  UseRecords(CdStream{testsupport::PabDefinitionRecord({}), testsupport::PabReferenceRecord(1),
                      testsupport::TextRecord("a"), testsupport::ParagraphRecord(),
                      testsupport::PabDefinitionRecord(high), testsupport::PabReferenceRecord(40),
                      testsupport::TextRecord("b")});
  // The table goes in at the first text, whose definition is 1, while a later paragraph uses 40.
  // Numbering on from the definition in force could run into 40; numbering from the item's highest
  // ID cannot. By the rule of the minimal table, the first column gets 40 + 2 + 0 + 1 = 43.
  Layout(3, 4320);
  KavelRTChunk* first = Chunk("Text 1");
  first->AlterRichText(2359, 3, 1, 0, 0, nullptr, nullptr, nullptr, nullptr);
  ASSERT_EQ(first->Status, 0);
  const std::vector<Bytes> r = StoredRecords();
  // The range from the first cell to the table end leaves out the item's own definitions, which
  // would fail the comparison.
  for (size_t i = Find(r, 164); i < Find(r, 165); ++i) {
    if (Sig(r[i]) == 0xFF82) {
      EXPECT_GT(Word(r[i], 4), 40) << "cell definitions never reuse an ID of the item";
    }
  }
}

TEST_F(TableCreate, OutOfRangeSizesAddNothing) {
  Layout(1, 1440);
  const std::vector<Bytes> before = StoredRecords();
  // No columns, 65 columns and 256 rows are each refused, and the stored records must be the same
  // afterwards.
  EXPECT_EQ(AppendTable(0, 1, nullptr), kStatusBadArgument);
  EXPECT_EQ(AppendTable(65, 1, nullptr), kStatusBadArgument);
  EXPECT_EQ(AppendTable(1, 256, nullptr), kStatusBadArgument);
  EXPECT_EQ(StoredRecords(), before);
}

TEST_F(TableCreate, TablesLoadAgainPassTheWriterAndAreFoundCellByCell) {
  const char* options[] = {nullptr, "TableName=Sales TableHTMLClass=big BorderStyle=SOLID",
                           "RowDisplay=TABBED TabFont='Bold 12pt' CellBorder=DS", "TableMarginLeft=0.5"};
  for (const char* o : options) {
    SCOPED_TRACE(o ? o : "(none)");
    UseRecords(CdStream::TextParagraphs({"before"}));
    Layout(3, 4320, {"a", "b", "c"});
    ASSERT_EQ(AppendTable(3, 2, o), 0);
    // The stored records go through a writer with every structure check on.
    const std::vector<Bytes> stored = StoredRecords();
    cdwriter_info writer;
    KavelRTItem other(&session_);
    // The copy goes into another item of the same note, so the original stays as it is for the
    // lookups below.
    ASSERT_EQ(other.ConnectBackend(note_, "Copy", 1), 0);
    ASSERT_EQ(InitRecordWriter(&writer, &session_, &other), 0);
    for (const Bytes& record : stored) {
      uint16_t signature = 0;
      uint32_t length = 0;
      // The writer wants signature and length as separate arguments, and where they stand depends
      // on the header form: 163 keeps its length in one byte, 0xFF82 in a word.
      ASSERT_EQ(ReadRecordHeader(record.data(), uint32_t(record.size()), &length, &signature), 0);
      ASSERT_EQ(AppendCDRecord(record.data(), signature, length, &writer), 0) << signature;
    }
    // Each cell is found, and holds its column's text.
    for (int row = 1; row <= 2; ++row)
      for (int column = 1; column <= 3; ++column) {
        const std::string where =
            "Table 1; Row " + std::to_string(row) + "; Column " + std::to_string(column);
        const enginetest::Located found = Locate(where.c_str());
        ASSERT_EQ(found.status, 0) << where;
        ASSERT_GE(found.first, 1u) << where;
        const std::vector<Bytes> loaded = LoadedRecords();
        std::string texts;
        // Record positions count from 1, hence the i - 1. Texts are joined over the whole range,
        // so a range reaching into the next cell would give "ab" instead of "a".
        for (uint32_t i = found.first; i <= found.last && i <= loaded.size(); ++i)
          if (Sig(loaded[i - 1]) == kText) texts += std::string(loaded[i - 1].begin() + 8, loaded[i - 1].end());
        EXPECT_EQ(texts, std::string(1, char('a' + column - 1))) << where;
      }
    // One past the last row and one past the last column must not be found.
    EXPECT_EQ(Chunk("Table 1; Row 3; Column 1")->Exists(), 0);
    EXPECT_EQ(Chunk("Table 1; Row 1; Column 4")->Exists(), 0);
  }
}

TEST_F(TableCreate, ViewAsTableStartsFromAFixedWidth) {
  Layout(1, 1440, {}, true);
  ASSERT_EQ(AppendTable(1, 1, nullptr, 2443), 0);
  const std::vector<Bytes> r = NewRecords(kOwnRecords);
  // The layout asks for automatic width, which gave 0x0003 in the test above, but action 2443 must
  // come out with the fixed-width flags.
  EXPECT_EQ(Word(r[Find(r, 163)], 12), 0x0002) << "the view switch is cleared first";
  EXPECT_EQ(TableViewSwitch(), 0);
}

TEST_F(TableCreate, InsertedBeforeTheFirstRecordGetsTheLeadIn) {
  Layout(1, 1440);
  KavelRTChunk* chunk = Chunk("Text 1");
  // The flag is set between fetching the chunk and running the action, which is why the test calls
  // AlterRichText itself. With 0 the table goes in front of the text, and exactly one table begin
  // and one table end must result.
  chunk->AppendFlag = 0;
  chunk->AlterRichText(2359, 1, 1, 0, 0, nullptr, nullptr, nullptr, nullptr);
  ASSERT_EQ(chunk->Status, 0);
  const std::vector<uint16_t> s = Signatures(StoredRecords());
  ASSERT_GE(s.size(), 3u);
  EXPECT_EQ(Count(StoredRecords(), 163), 1u);
  EXPECT_EQ(Count(StoredRecords(), 165), 1u);
}

}  // namespace
}  // namespace constructtest
