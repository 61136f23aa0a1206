// The looks that imported table cells take from CSS, read from the records
// stored in the note: the rules of a style element in the head or in the
// body, by class, element name or id, on the cell or on its row, give what
// the same declarations give in a style attribute, written tightly or with
// blanks around the values as sheets are written by hand.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "format/record_layout.h"
#include "format/record_signatures.h"
#include "tests/support/cd_stream.h"
#include "tests/support/stored_records.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"

namespace {

using testsupport::CdStream;

constexpr int kNoColour = -1;
constexpr int kYellow = 0xFFFF00;
constexpr uint8_t kBottom = table_cell::kBottom;
constexpr uint16_t kCentre = 3;  // the paragraph's justification

// What a stored cell says of its looks: its colour as 0xRRGGBB (kNoColour
// without a colour record), its vertical alignment flags and the
// justification of its first paragraph.
struct CellLooks {
  int colour = kNoColour;
  uint8_t vertical = 0;
  uint16_t justify = 0;
};

uint16_t WordAt(const testsupport::Bytes& b, size_t at) { return uint16_t(b[at] | (b[at + 1] << 8)); }

int ColourOf(const testsupport::Bytes& b) { return b.size() < 7 ? kNoColour : (b[4] << 16) | (b[5] << 8) | b[6]; }

class CellCss : public testsupport::DataDirTest {
 protected:
  CellCss() : db_("cell_css.nsf") {}

  // The cells of the page imported into a fresh note, as stored.
  std::vector<CellLooks> ImportedCells(const std::string& html) { return CellsOf(ImportedRecords(html)); }

  // The records of the page imported into a fresh note, as stored.
  std::vector<testsupport::StoredRecord> ImportedRecords(const std::string& html) {
    const plat::NOTEID id = db_.AddDocument({testsupport::TextItem("Subject", "x"),
                                             testsupport::CompositeItem("Body", CdStream::TextParagraphs({"before"}))});
    {
      RAZAviZiredod session;
      KavelRTItem item(&session);
      EXPECT_EQ(item.Connect("", db_.path().c_str(), id, "Body", 0, ""), 0);
      KavelRTChunk* everything = item.DefineChunk("Everything");
      if (!everything) {
        ADD_FAILURE() << "no chunk";
        return {};
      }
      EXPECT_EQ(everything->AppendHTML("INLINE", html.c_str(), ""), 0);
      EXPECT_EQ(item.Save(), 0);
    }
    testsupport::OpenNote note(db_.handle(), id);
    return testsupport::SplitRecords(testsupport::StoredRecords(note.handle(), "Body"));
  }

  static std::vector<CellLooks> CellsOf(const std::vector<testsupport::StoredRecord>& records) {
    std::map<uint16_t, uint16_t> justify_of_definition;
    for (const auto& r : records)
      if (r.signature == kSigPabDefinition && r.bytes.size() >= kPabJustify + 2)
        justify_of_definition[WordAt(r.bytes, 4)] = WordAt(r.bytes, kPabJustify);
    std::vector<CellLooks> cells;
    bool paragraph_read = false;
    for (const auto& r : records) {
      if (r.signature == kSigTableCell && r.bytes.size() >= table_cell::kLength) {
        cells.push_back({kNoColour, uint8_t(r.bytes[table_cell::kFlags] & (table_cell::kCentred | kBottom)), 0});
        paragraph_read = false;
      } else if (r.signature == kSigCellColour && !cells.empty()) {
        cells.back().colour = ColourOf(r.bytes);
      } else if (r.signature == kSigPabReference && !cells.empty() && !paragraph_read) {
        cells.back().justify = justify_of_definition[WordAt(r.bytes, 2)];
        paragraph_read = true;
      }
    }
    return cells;
  }

  testsupport::TestDatabase db_;
};

std::string InHead(const std::string& css, const std::string& body) {
  return "<html><head><style>" + css + "</style></head><body>" + body + "</body></html>";
}

std::string InBody(const std::string& css, const std::string& body) {
  return "<html><head></head><body><style>" + css + "</style>" + body + "</body></html>";
}

// The same declarations written tightly, and with blanks before the
// semicolons and the closing brace (a value is what stands between them).
struct Form {
  const char* label;
  const char* cell;
  const char* row;
};
constexpr Form kForms[] = {
    {"tight", "background-color:#ffff00;vertical-align:bottom;text-align:center", "background-color:#ffff00"},
    {"spaced", "\n  text-align: center ;\n  vertical-align: bottom\t;\n  background-color: #ff0\n",
     "\n  background-color: #ff0\n"},
};

struct Placement {
  const char* label;
  std::string (*page)(const std::string& css, const std::string& body);
};
constexpr Placement kPlacements[] = {{"head", InHead}, {"body", InBody}};

void ExpectLooks(const CellLooks& stored, const CellLooks& expected) {
  EXPECT_EQ(stored.colour, expected.colour);
  EXPECT_EQ(stored.vertical, expected.vertical);
  EXPECT_EQ(stored.justify, expected.justify);
}

TEST_F(CellCss, CellRulesGiveWhatStyleAttributesGive) {
  const CellLooks styled{kYellow, kBottom, kCentre};
  const struct {
    const char* selector;
    const char* cell;  // the first cell's start tag
    bool first, second;  // the cells the rule is for
  } selectors[] = {
      {".x", "<td class=x>", true, false},   {"td.x", "<td class=x>", true, false},
      {"td.x", "<td class='w x'>", true, false}, {"#c", "<td id=c>", true, false},
      {"td#c", "<td id=c>", true, false},    {"td", "<td>", true, true},
      {".y", "<td class=x>", false, false},
  };
  for (const Form& form : kForms) {
    SCOPED_TRACE(form.label);
    {
      SCOPED_TRACE("style attribute");
      const std::vector<CellLooks> cells =
          ImportedCells(std::string("<table><tr><td style='") + form.cell + "'>a</td><td>b</td></tr></table>");
      ASSERT_EQ(cells.size(), 2u);
      ExpectLooks(cells[0], styled);
      ExpectLooks(cells[1], {});
    }
    for (const Placement& placement : kPlacements)
      for (const auto& s : selectors) {
        SCOPED_TRACE(std::string(placement.label) + " " + s.selector + " " + s.cell);
        const std::string css = std::string(s.selector) + " {" + form.cell + "}";
        const std::vector<CellLooks> cells =
            ImportedCells(placement.page(css, std::string("<table><tr>") + s.cell + "a</td><td>b</td></tr></table>"));
        ASSERT_EQ(cells.size(), 2u);
        ExpectLooks(cells[0], s.first ? styled : CellLooks{});
        ExpectLooks(cells[1], s.second ? styled : CellLooks{});
      }
  }
}

// A row's background colour reaches every cell of the row that has none of
// its own, whether the row's style attribute or a rule gives it; the cells
// of other rows keep none.
TEST_F(CellCss, RowRulesColourTheRowsCells) {
  const std::string cells = "<td>a</td><td style='background-color:#0000ff'>b</td></tr>";
  const std::string second_row = "<tr><td>c</td><td>d</td></tr></table>";
  const struct {
    const char* selector;
    const char* row;  // the first row's start tag
  } selectors[] = {{"tr.x", "<tr class=x>"}, {".x", "<tr class=x>"}, {"#r", "<tr id=r>"}, {"tr#r", "<tr id=r>"}};
  for (const Form& form : kForms) {
    SCOPED_TRACE(form.label);
    std::vector<std::string> pages = {std::string("<table><tr style='") + form.row + "'>" + cells + second_row};
    for (const Placement& placement : kPlacements)
      for (const auto& s : selectors)
        pages.push_back(placement.page(std::string(s.selector) + " {" + form.row + "}",
                                       std::string("<table>") + s.row + cells + second_row));
    for (const std::string& page : pages) {
      SCOPED_TRACE(page);
      const std::vector<CellLooks> stored = ImportedCells(page);
      ASSERT_EQ(stored.size(), 4u);
      EXPECT_EQ(stored[0].colour, kYellow);
      EXPECT_EQ(stored[1].colour, 0x0000FF);  // the cell's own colour first
      EXPECT_EQ(stored[2].colour, kNoColour);
      EXPECT_EQ(stored[3].colour, kNoColour);
    }
  }
}

// A rule for every row colours every cell of the table.
TEST_F(CellCss, AnElementRuleForRowsColoursEveryCell) {
  for (const Form& form : kForms)
    for (const Placement& placement : kPlacements) {
      SCOPED_TRACE(std::string(form.label) + " " + placement.label);
      const std::string table = "<table><tr><td>a</td></tr><tr><td>b</td></tr></table>";
      const std::vector<CellLooks> stored = ImportedCells(placement.page(std::string("tr {") + form.row + "}", table));
      ASSERT_EQ(stored.size(), 2u);
      EXPECT_EQ(stored[0].colour, kYellow);
      EXPECT_EQ(stored[1].colour, kYellow);
    }
}

// A background image whose address its record cannot hold (a long data:
// address) is left out alone: the import answers 0 and
// the cell keeps its colour and its text, whether anything follows the
// cell or not.
TEST_F(CellCss, ABackgroundTooLongForItsRecordLeavesColourAndText) {
  const std::string data = "url(data:image/png;base64," + std::string(70000, 'A') + ")";
  const struct {
    const char* label;
    std::string page;
    const char* text;  // the cell's, or "" for none
  } cases[] = {
      {"data address, text after the table",
       "<table><tr><td bgcolor=#ffff00 style='background-image: " + data + "'>a</td></tr></table><p>z</p>", "a"},
      {"data address, the cell the last thing", "<table><tr><td bgcolor=#ffff00 style='background-image: " + data +
                                                     "'></td></tr></table>", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::vector<testsupport::StoredRecord> records = ImportedRecords(c.page);
    const std::vector<CellLooks> cells = CellsOf(records);
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells[0].colour, kYellow);
    bool text_found = !*c.text;
    for (const auto& r : records) text_found = text_found || r.Text() == c.text;
    EXPECT_TRUE(text_found);
  }
}

}  // namespace
