// A row appended from a template row through the copy engine: which template
// records survive, each cell's new text, and the cell options with their
// records; merged template cells refused; damaged option texts survived.
#include <cstring>
#include <memory>
#include <random>

#include "copy/copy.h"
#include "platform/charset.h"
#include "richtext/engine/engine.h"
#include "richtext/records/records.h"
#include "richtext/model/rtbackend.h"
#include "format/statuses.h"
#include "tests/support/engine_fixture.h"
#include "richtext/model/action_context.h"

namespace {

using enginetest::Bytes;
using enginetest::CdStream;
using testsupport::FontId;

// Signatures come in two widths. When the second byte is 0xFF the pair is the signature, so the
// bytes 85 FF give 0xFF85. Otherwise the first byte alone is the signature, and the second is left
// out of it. The record must hold at least one byte.
uint16_t Sig(const Bytes& r) { return r.size() > 1 && r[1] == 0xFF ? uint16_t(r[0] | 0xFF00) : r[0]; }
// The characters of a text record start at byte 8, after its header and font. A shorter record
// would put the start past the end, so Texts checks the size before it calls this.
std::string TextOf(const Bytes& r) { return std::string(r.begin() + 8, r.end()); }

// Builds a template cell one 1440-unit column wide: column 1 runs from 1440 to 2880. The default
// flags value 2 is the base that the colour and alignment test expects to find again, and a row
// span above 1 makes the cell a merged one.
Bytes Cell(uint8_t column, uint8_t flags = 2, uint8_t row_span = 1) {
  testsupport::TableCell cell;
  cell.column = column;
  cell.left = uint16_t(1440 * column);
  cell.right = uint16_t(1440 * (column + 1));
  cell.flags = flags;
  cell.row_span = row_span;
  return testsupport::TableCellRecord(cell);
}

// A one-row table whose first cell holds two paragraphs in a bold red font,
// the second one paragraph and, with `nested`, a table of its own.
CdStream Template(uint8_t first_cell_flags = 2, bool nested = false, uint8_t row_span = 1) {
  // Paragraph definition 5 is stored once, in the first cell; the later paragraphs of both cells
  // only refer to it. Whether a definition reached the new row can therefore be told from the
  // first cell.
  testsupport::ParagraphDefinition pab;
  pab.id = 5;
  // Only "a1" and "a2" use this font. It differs from the one "b" gets by default, so a new text
  // that lost its template's font shows up in the first cell.
  const FontId bold_red{1, 1, 2, 12};
  CdStream t{testsupport::TableBeginRecord(), Cell(0, first_cell_flags, row_span), testsupport::ParagraphRecord(),
             testsupport::PabDefinitionRecord(pab), testsupport::PabReferenceRecord(5),
             testsupport::TextRecord("a1", bold_red), testsupport::ParagraphRecord(),
             testsupport::PabReferenceRecord(5), testsupport::TextRecord("a2", bold_red), Cell(1),
             testsupport::ParagraphRecord(), testsupport::PabReferenceRecord(5), testsupport::TextRecord("b")};
  // The inner table goes in before the outer table's end record, which makes it part of the second
  // cell.
  if (nested) {
    testsupport::TableBegin begin;
    begin.nested = true;
    testsupport::TableCell inner;
    inner.nested = true;
    t.Add(testsupport::TableBeginRecord(begin)).Add(testsupport::TableCellRecord(inner));
    t.Add(testsupport::TextRecord("inner")).Add(testsupport::TableEndRecord(true));
  }
  t.Add(testsupport::TableEndRecord());
  return t;
}

// What one AppendRow call gave: the copy's status, the writer's error detail, and copies of the
// records, which stay valid after the item's output list is released.
struct Cells {
  plat::STATUS status = 0;
  uint16_t error = 0;
  std::vector<std::vector<Bytes>> cells;  // the records of each new cell, its cell record first
};

// Runs the append-row action on a template table and splits the output into cells. The session
// only points at the column texts, so the fixture owns them for as long as the copy may read them.
class RowCells : public enginetest::EngineTest {
 protected:
  // The session's slots point into texts_. They are cleared here, in the destructor's body,
  // because texts_ is destroyed right after it and the base fixture later still.
  ~RowCells() override {
    for (char*& text : session_.Globals->CellTexts) text = nullptr;
  }

  // AppendRow's copy of the template's only row with the column texts.
  Cells AppendRow(std::vector<std::string> texts, const CdStream& table = Template(), int32_t use_defaults = 0) {
    // The template is stored first and read back, because the record window and the opening table
    // record below are both taken from the stored form.
    UseRecords(table);
    const std::vector<Bytes> stored = StoredRecords();
    // The texts must be in their final place before their addresses are taken: a short string
    // keeps its characters inside the object, so a pointer taken before the move would not follow
    // it.
    texts_ = std::move(texts);
    // All 64 slots are written, not just those with a text, so nothing from an earlier AppendRow
    // in the same test remains. An empty string becomes a null slot, which is how a test says that
    // a column has no text.
    for (size_t i = 0; i < 64; ++i)
      session_.Globals->CellTexts[i] = i < texts_.size() && !texts_[i].empty() ? texts_[i].data() : nullptr;
    rtaction_info c{};
    c.session = &session_;
    c.chunk = Chunk("Everything");
    c.action_code = kActionAppendRow;
    c.modifies = 1;
    // With 0 the cells get the column texts; with 1 the template's own texts are kept and the
    // column texts are ignored.
    c.number3 = use_defaults;
    // Records are counted from 1 here. The plain template has 14, so the window is 2 to 13: from
    // the first cell record to the last record before the table's end.
    c.window_first = 2;
    c.window_last = uint32_t(stored.size() - 1);
    EXPECT_EQ(InitRecordWriter(&c.writer, &session_, item_.get()), 0);
    // The writer stands in the table, as the action engine leaves it.
    EXPECT_EQ(AppendCDRecord(stored[0].data(), kSigTableBegin, uint32_t(stored[0].size()), &c.writer), 0);
    Cells out;
    out.status = CopyForeignRecords(c.chunk, &c, 0);
    // The status alone does not tell why a row was refused; the merged cell test needs this detail
    // as well.
    out.error = c.writer.error_detail;
    // A cell record opens a new group and the records after it join that group. The table's
    // opening record, appended above, comes before any cell and is dropped.
    for (const Bytes& r : enginetest::RecordBytes(item_->Backend->OutputRecords)) {
      if (IsTableCellSignature(Sig(r))) out.cells.emplace_back();
      if (!out.cells.empty()) out.cells.back().push_back(r);
    }
    // Emptying the list lets a test call AppendRow again without finding this row's records in the
    // next result.
    ReleaseRecordList(&session_, item_->Backend->OutputRecords);
    return out;
  }

  // Owner of the characters that the session's cell slots point to. Changing or resizing it while
  // a copy runs would leave those pointers dangling.
  std::vector<std::string> texts_;
};

size_t Count(const std::vector<Bytes>& cell, uint16_t signature) {
  size_t n = 0;
  for (const Bytes& r : cell) n += Sig(r) == signature;
  return n;
}
// Text records with a header but no characters are left out, so a cell can have text records by
// Count and still give an empty list here.
std::vector<std::string> Texts(const std::vector<Bytes>& cell) {
  std::vector<std::string> texts;
  for (const Bytes& r : cell)
    if (Sig(r) == kSigText && r.size() > kTextChars) texts.push_back(TextOf(r));
  return texts;
}
// Gives the first match, or null when there is none. The pointer leads into the vector passed in,
// so the caller must keep that row alive while using it.
const Bytes* Find(const std::vector<Bytes>& cell, uint16_t signature) {
  for (const Bytes& r : cell)
    if (Sig(r) == signature) return &r;
  return nullptr;
}

// The first column uses the option form and the second a plain text; both must end as bare text.
// The first template cell has two paragraphs, so a count of 1 there shows that the second was
// dropped.
TEST_F(RowCells, EachCellKeepsOneParagraphWithItsNewText) {
  const Cells row = AppendRow({"Text=X", "Y"});
  ASSERT_EQ(row.status, 0);
  ASSERT_EQ(row.cells.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Count(row.cells[i], kSigParagraph), 1u);
    EXPECT_EQ(Count(row.cells[i], kSigPabReference), 1u);
  }
  EXPECT_EQ(Texts(row.cells[0]), (std::vector<std::string>{"X"}));
  EXPECT_EQ(Texts(row.cells[1]), (std::vector<std::string>{"Y"}));
  // The new text keeps the template text's font.
  const Bytes* text = nullptr;
  for (const Bytes& r : row.cells[0])
    if (Sig(r) == kSigText && r.size() > kTextChars) text = &r;
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(ReadDword(text->data() + kTextFont), (FontId{1, 1, 2, 12}.Packed()));
}

// A cell's text goes in whole however long: a plain text or a "Text="
// value past the option readers' 4,095 bytes, and a text past what one text
// record holds, which goes on in the next text record, cut between two
// characters.
TEST_F(RowCells, LongCellTextsAreWrittenWhole) {
  const std::string plain(5000, 'p'), value(6000, 'q');
  const std::string wide = plat::Utf8ToLmbcs("\xE4\xB8\xAD");
  // The check on the cuts below divides by this length, so the test stops here if the character
  // does not take three bytes.
  ASSERT_EQ(wide.size(), 3u);
  // One single-byte character and then three-byte ones: 1 + 3 * 23333 gives exactly 70000 bytes.
  // The leading byte moves the character boundaries off the multiples of three.
  std::string huge = "a";
  while (huge.size() < 70000) huge += wide;
  const auto joined = [](const std::vector<std::string>& texts) {
    std::string all;
    for (const std::string& t : texts) all += t;
    return all;
  };
  const Cells row = AppendRow({plain, "Text=" + value});
  ASSERT_EQ(row.status, 0);
  ASSERT_EQ(row.cells.size(), 2u);
  // Compared by size and then whole, so that a failure does not print them.
  EXPECT_EQ(joined(Texts(row.cells[0])).size(), plain.size());
  EXPECT_TRUE(joined(Texts(row.cells[0])) == plain);
  EXPECT_EQ(joined(Texts(row.cells[1])).size(), value.size());
  EXPECT_TRUE(joined(Texts(row.cells[1])) == value);
  const Cells long_row = AppendRow({huge});
  ASSERT_EQ(long_row.status, 0);
  ASSERT_FALSE(long_row.cells.empty());
  const std::vector<std::string> pieces = Texts(long_row.cells[0]);
  EXPECT_EQ(joined(pieces).size(), huge.size());
  EXPECT_TRUE(joined(pieces) == huge);
  ASSERT_GT(pieces.size(), 1u);
  // Piece 0 also holds the leading "a", so its size less one must divide by three; later pieces
  // must divide as they are. For example, a first piece of 100 bytes holds 33 whole characters.
  // Texts leaves out empty records, so the subtraction cannot wrap below zero.
  for (size_t i = 0; i < pieces.size(); ++i)
    EXPECT_EQ((pieces[i].size() - (i == 0 ? 1 : 0)) % wide.size(), 0u) << "piece " << i << " ends inside a character";
}

TEST_F(RowCells, ACellWithoutItsTextKeepsNoText) {
  const Cells row = AppendRow({"", "Y"});
  ASSERT_EQ(row.status, 0);
  ASSERT_EQ(row.cells.size(), 2u);
  EXPECT_TRUE(Texts(row.cells[0]).empty());
  // The text record itself is still there, just without characters, which is why Count finds one
  // while Texts finds none.
  EXPECT_GE(Count(row.cells[0], kSigText), 1u);
  EXPECT_EQ(Texts(row.cells[1]), (std::vector<std::string>{"Y"}));
}

// A template cell without a text of its own still gets its column's text
// and options, in the item's default text format: in the middle of the row
// and at its end.
TEST_F(RowCells, ATemplateCellWithoutTextGetsItsTextAllTheSame) {
  // Neither cell has a text record whose place or font the new text could take. The first cell is
  // followed by another cell record, the second only by the end of the window.
  const CdStream table{testsupport::TableBeginRecord(), Cell(0), testsupport::ParagraphRecord(),
                       testsupport::PabReferenceRecord(5), Cell(1), testsupport::ParagraphRecord(),
                       testsupport::PabReferenceRecord(5), testsupport::TableEndRecord()};
  const Cells row = AppendRow({"Text=X RowHeight=0.5", "Y"}, table);
  ASSERT_EQ(row.status, 0);
  ASSERT_EQ(row.cells.size(), 2u);
  EXPECT_EQ(Texts(row.cells[0]), (std::vector<std::string>{"X"}));
  EXPECT_NE(Find(row.cells[0], kSigRowHeight), nullptr);
  EXPECT_EQ(Texts(row.cells[1]), (std::vector<std::string>{"Y"}));
  for (const Bytes& r : row.cells[1])
    if (Sig(r) == kSigText && r.size() > kTextChars) {
      EXPECT_EQ(ReadDword(r.data() + kTextFont), ReadDword(item_->Backend->TextTemplate + kTextFont));
    }
}

TEST_F(RowCells, RowSettingsOnlyFromTheFirstColumn) {
  const Cells row = AppendRow({"Text=X RowHeight=0.5 TabLabel=Tab RowName=First", "Text=Y RowHeight=0.5 TabLabel=No"});
  ASSERT_EQ(row.status, 0);
  ASSERT_EQ(row.cells.size(), 2u);
  const Bytes* height = Find(row.cells[0], kSigRowHeight);
  ASSERT_NE(height, nullptr);
  // The option's 0.5 is stored in units of 1440 to the whole: 0.5 * 1440 = 720.
  EXPECT_EQ(ReadWord(height->data() + 2), 720);
  // Both options write the same kind of record, with the name as a zero-terminated string at byte
  // 4. The word at byte 138 tells them apart: 2 for TabLabel, 1 for RowName. The comparison also
  // fixes their order.
  std::vector<std::pair<std::string, uint16_t>> labels;
  for (const Bytes& r : row.cells[0])
    if (Sig(r) == kSigRowLabel) labels.emplace_back(reinterpret_cast<const char*>(r.data() + 4), ReadWord(r.data() + 138));
  EXPECT_EQ(labels, (std::vector<std::pair<std::string, uint16_t>>{{"Tab", 2}, {"First", 1}}));
  EXPECT_EQ(Find(row.cells[1], kSigRowHeight), nullptr);
  EXPECT_EQ(Find(row.cells[1], kSigRowLabel), nullptr);
  // A plain text takes no options, even one that reads like them.
  const Cells plain = AppendRow({"RowHeight 0.5"});
  EXPECT_EQ(Texts(plain.cells[0]), (std::vector<std::string>{"RowHeight 0.5"}));
  EXPECT_EQ(Find(plain.cells[0], kSigRowHeight), nullptr);
}

TEST_F(RowCells, CellColourAndAlignmentChangeTheCellRecord) {
  struct Case {
    // The named colour and the hexadecimal one both set the colour flag, but only the latter adds
    // a marker record. BOTTOM shows that upper case is accepted, and an unknown colour leaves the
    // flags alone without failing the row.
    const char* options;
    uint8_t flags_set;     // beyond the template's
    bool marker;           // a 211 record after the text
  };
  const Case cases[] = {
      {"Text=x CellColor=red", 0x01, false},
      {"Text=x CellColor=#ff0000", 0x01, true},
      {"Text=x VertAlign=center", 0x20, false},
      {"Text=x VertAlign=BOTTOM", 0x80, false},
      {"Text=x VertAlign=top", 0x00, false},
      {"Text=x CellColor=nosuchcolour", 0x00, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.options);
    const Cells row = AppendRow({k.options});
    ASSERT_EQ(row.status, 0);
    const Bytes& cell = row.cells.at(0).at(0);
    // Options add to the template's flags and do not replace them: centring gives 2 | 0x20 = 0x22.
    EXPECT_EQ(cell[table_cell::kFlags], uint8_t(2 | k.flags_set));
    if (k.flags_set & 0x01) {
      EXPECT_NE(ReadWord(cell.data() + table_cell::kBackground), 0);
    }
    const Bytes* marker = Find(row.cells[0], kSigCellColour);
    EXPECT_EQ(marker != nullptr, k.marker);
    EXPECT_EQ(Texts(row.cells[0]), (std::vector<std::string>{"x"}));
  }
}

TEST_F(RowCells, CellHtmlAttributesInOneRecord) {
  const Cells row = AppendRow({"Text=x CellHTMLClass=abcde CellHTMLID=xy"});
  ASSERT_EQ(row.status, 0);
  const Bytes* attributes = Find(row.cells.at(0), kSigCellHtmlAttributes);
  ASSERT_NE(attributes, nullptr);
  // 26 fixed bytes and the 7 characters of both values make 33. The record itself takes 34 bytes,
  // as it is padded to an even size.
  EXPECT_EQ(ReadWord(attributes->data() + 2), 26 + 7) << "the odd length stays in the length word";
  EXPECT_EQ(attributes->size(), 34u);
  EXPECT_EQ(ReadWord(attributes->data() + html_attributes::kIdLength), 2);
  EXPECT_EQ(ReadWord(attributes->data() + html_attributes::kClassLength), 5);
  // The values stand in the record's own order, the ID before the class, although the options
  // named the class first.
  EXPECT_EQ(std::string(attributes->begin() + 26, attributes->begin() + 33), "xyabcde");
  // Long texts are all written, however long they are together.
  const std::string style(3000, 's'), other(2001, 'o');
  // Each value is below 4,095 bytes but together they come to 5,001, so a limit on the joined text
  // would show in the length word and in the comparison below.
  const Cells long_row = AppendRow({"Text=x CellHTMLStyle='" + style + "' CellHTMLOther='" + other + "'"});
  ASSERT_EQ(long_row.status, 0);
  const Bytes* long_attributes = Find(long_row.cells.at(0), kSigCellHtmlAttributes);
  ASSERT_NE(long_attributes, nullptr);
  EXPECT_EQ(ReadWord(long_attributes->data() + 2), 26 + 5001);
  EXPECT_EQ(ReadWord(long_attributes->data() + html_attributes::kStyleLength), 3000);
  EXPECT_EQ(ReadWord(long_attributes->data() + html_attributes::kOtherLength), 2001);
  EXPECT_EQ(std::string(long_attributes->begin() + 26, long_attributes->begin() + 26 + 5001), style + other);
}

TEST_F(RowCells, ATextFontWithAColourWrapsTheTextInItsColour) {
  const Cells row = AppendRow({"Text=x TextFont='#00FF00'"});
  ASSERT_EQ(row.status, 0);
  const std::vector<Bytes>& cell = row.cells.at(0);
  const Bytes* marker = Find(cell, kSigColourMarker);
  ASSERT_NE(marker, nullptr);
  // Exactly one begin and one end record: the colour's wrapping has to be closed again, and the
  // template brings no such pair of its own.
  EXPECT_EQ(Count(cell, kSigBegin), 1u);
  EXPECT_EQ(Count(cell, kSigEnd), 1u);
}

TEST_F(RowCells, NestedTablesOfTheTemplateStayBehind) {
  const Cells row = AppendRow({"Text=x", "Text=y"}, Template(2, true));
  ASSERT_EQ(row.status, 0);
  ASSERT_EQ(row.cells.size(), 2u);
  for (const std::vector<Bytes>& cell : row.cells) {
    EXPECT_EQ(Count(cell, kSigNestedTableBegin) + Count(cell, kSigNestedTableCell), 0u);
    for (const std::string& text : Texts(cell)) EXPECT_NE(text, "inner");
  }
}

TEST_F(RowCells, AMergedTemplateCellRefusesTheRow) {
  for (const int32_t use_defaults : {0, 1}) {
    // Either sign of merging is enough alone: flag 0x08 with a span of 1, or a span of 2 without
    // the flag. Both are tried in both modes, since keeping the template's texts does not lift the
    // refusal.
    for (const auto& [flags, span] : {std::pair<uint8_t, uint8_t>{2 | 0x08, 1}, std::pair<uint8_t, uint8_t>{2, 2}}) {
      const Cells row = AppendRow({"Text=x"}, Template(flags, false, span), use_defaults);
      EXPECT_EQ(row.status, kStatusBadInput);
      EXPECT_EQ(row.error, kStatusMissingArgument);
    }
  }
}

TEST_F(RowCells, WithTheDefaultsTheTemplateIsCopiedWithoutDefinitions) {
  const Cells row = AppendRow({"Text=ignored"}, Template(), 1);
  ASSERT_EQ(row.status, 0);
  ASSERT_EQ(row.cells.size(), 2u);
  // Both paragraphs' texts survive here, unlike in the normal mode, where the cell is cut down to
  // one paragraph.
  EXPECT_EQ(Texts(row.cells[0]), (std::vector<std::string>{"a1", "a2"}));
  EXPECT_EQ(Count(row.cells[0], kSigPabDefinition), 0u);
}

// A cell record too short for its flags takes no cell options.
TEST_F(RowCells, ACellRecordCutShortTakesNoCellOptions) {
  const Bytes cut = testsupport::PlainRecord(kSigTableCell, 8);
  const CdStream table{testsupport::TableBeginRecord(), cut, testsupport::ParagraphRecord(),
                       testsupport::TextRecord("a"), testsupport::TableEndRecord()};
  // On a full cell record these options would set flags 0x01 and 0x20. Here they are passed over
  // without failing the row, and the cell's text still goes in.
  const Cells row = AppendRow({"Text=X CellColor=red VertAlign=center"}, table);
  ASSERT_EQ(row.status, 0);
  ASSERT_EQ(row.cells.size(), 1u);
  EXPECT_EQ(row.cells[0][0][table_cell::kFlags], 0);
  EXPECT_EQ(Texts(row.cells[0]), (std::vector<std::string>{"X"}));
}

TEST_F(RowCells, DamagedOptionTextsNeverBreakTheRow) {
  // The fixed seed gives the same texts on each run, so a failing round can be repeated.
  std::mt19937 random(103);
  const char* pieces[] = {"Text=", "TextFont=", "RowHeight=", "CellColor=", "VertAlign=", "CellHTMLID=", "TabLabel=",
                          "'", "\"", "|", "~", "=", " ", "99999999", "-1", "#", "zz", "RowName="};
  for (int round = 0; round < 150; ++round) {
    std::string text;
    // The count runs down to 0 inclusive, so a text is made of 1 to 8 pieces and is never empty;
    // an empty one would only give a null slot.
    for (int n = int(random() % 8); n >= 0; --n) text += pieces[random() % std::size(pieces)];
    // The same text goes to both columns because row settings are taken from the first and ignored
    // in the second, so each damaged text meets both treatments.
    const Cells row = AppendRow({text, text});
    EXPECT_EQ(row.status, 0) << text;
    EXPECT_EQ(row.cells.size(), 2u) << text;
  }
}

}  // namespace
