// Tables, rules, form fields and the page colour of an imported page: the
// cell grid of merged areas, the record skeleton, the cells completed as the
// walk meets them, tables whose spans and sizes exceed what a table can
// hold, the edit controls of input and textarea elements.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>

#include <memory>
#include <string>
#include <vector>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "format/record_layout.h"
#include "html/import/import_context.h"
#include "html/import/import_driver.h"
#include "html/import/layers.h"
#include "html/import/style_sheet.h"
#include "html/import/link_kinds.h"
#include "html/import/table_state.h"
#include "html/parser/parser.h"
#include "platform/charset.h"
#include "platform/item.h"
#include "platform/memory.h"
#include "platform/note.h"
#include "richtext/construct/construct.h"
#include "richtext/cdrecord/cdrecord.h"
#include "richtext/engine/engine.h"
#include "richtext/records/records.h"
#include "session/session.h"
#include "tests/html/import/css_test_rules.h"
#include "tests/support/html_trees.h"
#include "tests/support/cd_stream.h"
#include "tests/support/item_binding.h"
#include "tests/support/stored_records.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"
#include "richtext/model/action_context.h"

namespace {

uint16_t Word(const cdrecord_info* r, size_t at) { return uint16_t(r->data[at] | (r->data[at + 1] << 8)); }

class TableImport : public testsupport::DataDirTest {
 protected:
  TableImport() : db_("table_import.nsf") {
    const plat::NOTEID id = db_.AddDocument({testsupport::TextItem("Subject", "x")});
    testsupport::CheckStatus(plat::NoteOpen(db_.handle(), id, 0, &note_), "open note");
    item_ = std::make_unique<KavelRTItem>(&session_);
    testsupport::BindItem(*item_, note_, "Body");
    item_->IsConnected = 1;
    action_.reset(new rtaction_info{});
    action_->session = &session_;
    action_->writer.item = item_.get();
    import_ = CreateImportContext(&session_);
    DivertRecordWriter(action_.get(), import_);
  }
  ~TableImport() override {
    ReleaseImportContext(action_.get(), import_, true);
    item_.reset();
    if (note_) plat::NoteClose(note_);
  }

  // A new import context in place of the one used so far.
  void StartAnotherImport() {
    ReleaseImportContext(action_.get(), import_, true);
    import_ = CreateImportContext(&session_);
    DivertRecordWriter(action_.get(), import_);
  }
  // Walks the page's body into the import's list (nothing written out).
  plat::STATUS Walk(const std::string& html, const char* options = "") {
    EXPECT_EQ(CopyImportOptions(import_, options, false), 0);
    parsed_ = testsupport::ParseHtmlText(html);
    EXPECT_EQ(parsed_->status, 0);
    import_->root = parsed_->root;
    import_->lexer = parsed_->lexer;
    SetImportUnitFactors(import_, import_->options);
    html_node* body = csstest::FindElement(parsed_->root, "body");
    ConvertHTMLNode(action_.get(), import_, body, 1);
    import_->root = nullptr;
    import_->lexer = nullptr;
    return import_->status;
  }
  std::vector<cdrecord_info*> Records() const {
    std::vector<cdrecord_info*> out;
    cdrecord_info* node = import_->list_tail;
    while (node && node->prev) node = node->prev;
    for (; node; node = node->next) out.push_back(node);
    return out;
  }
  std::vector<cdrecord_info*> Of(uint16_t signature) const {
    std::vector<cdrecord_info*> out;
    for (cdrecord_info* r : Records())
      if (r->record_type == signature) out.push_back(r);
    return out;
  }
  // Signatures in order: "P" paragraph, "R" reference, "D" definition,
  // "X" table extension, "B"/"C"/"E" table begin, cell, end (nested: b c e),
  // "T" text (with its characters), "?<n>" others.
  std::string Shape() const {
    std::string out;
    for (cdrecord_info* r : Records()) {
      switch (r->record_type) {
        case kSigParagraph: out += "P"; break;
        case kSigPabReference: out += "R"; break;
        case kSigPabDefinition: out += "D"; break;
        case kSigPreTable: out += "X"; break;
        case kSigTableBegin: out += "B"; break;
        case kSigTableCell: out += "C"; break;
        case kSigTableEnd: out += "E"; break;
        case kSigNestedTableBegin: out += "b"; break;
        case kSigNestedTableCell: out += "c"; break;
        case kSigNestedTableEnd: out += "e"; break;
        case kSigText: out += "T" + std::string(reinterpret_cast<char*>(r->data) + 8, r->record_length - 8); break;
        default: out += "?" + std::to_string(r->record_type);
      }
      out += ' ';
    }
    return out;
  }

  RAZAviZiredod session_;
  testsupport::TestDatabase db_;
  plat::NOTEHANDLE note_ = 0;
  std::unique_ptr<KavelRTItem> item_;
  std::unique_ptr<rtaction_info> action_;
  html_import_context* import_ = nullptr;
  std::unique_ptr<testsupport::ParsedHtml> parsed_;
};

TEST_F(TableImport, GridOfAMergedArea) {
  auto parsed = testsupport::ParseHtmlText(
      "<table><tr><td colspan=2 rowspan=2>a</td><td>b</td></tr><tr><td>c</td></tr></table>");
  html_node* table = csstest::FindElement(parsed->root, "table");
  import_->table_level = 1;
  FillTableSpanGrid(import_, table->first_child);
  const table_grid& grid = import_->tables->grids[1];
  EXPECT_EQ(grid.cells[0][0].flags, kGridAreaStart | kGridUnderRowSpan);
  EXPECT_EQ(grid.cells[0][1].flags, kGridUnderRowSpan);
  EXPECT_EQ(grid.cells[1][0].flags, kGridUnderColumnSpan);
  EXPECT_EQ(grid.cells[1][1].column_span, 2);
  EXPECT_EQ(grid.cells[1][1].row_span, 2);
}

TEST_F(TableImport, ACellBesideARowSpanTakesTheNextColumn) {
  auto parsed = testsupport::ParseHtmlText("<table><tr><td rowspan=2>a</td><td>b</td></tr><tr><td>c</td></tr></table>");
  import_->table_level = 1;
  FillTableSpanGrid(import_, csstest::FindElement(parsed->root, "table")->first_child);
  uint8_t row = 0xFF, column = 0xFF;
  (void)LocateCellRecord(csstest::FindElement(parsed->root, "td", 2), import_, &row, &column);
  EXPECT_EQ(row, 1);
  EXPECT_EQ(column, 1);
}

TEST_F(TableImport, RowsAndColumnsCounted) {
  struct Case {
    const char* html;
    int rows, columns;
  } cases[] = {
      {"<table><tr><td>1<td>2<td>3</tr><tr><td>1<td>2</tr><tr><td>1<td>2<td>3<td>4</tr></table>", 3, 4},
      {"<table><tr><td>1<td colspan=3>2</tr></table>", 1, 4},
      {"<table><tr><td rowspan=2>1<td rowspan=2>2</tr><tr><td></td></tr><tr><td>x</tr></table>", 3, 2},
      {"<table><caption>c</caption></table>", 0, 1},
      {"<table><tr><td colspan=1000>x</tr></table>", 1, 64},
  };
  for (const Case& c : cases) {
    auto parsed = testsupport::ParseHtmlText(c.html);
    uint8_t rows = 0, columns = 0;
    CountTableRowsAndColumns(import_, csstest::FindElement(parsed->root, "table")->first_child, &rows, &columns);
    EXPECT_EQ(rows, c.rows) << c.html;
    EXPECT_EQ(columns, c.columns) << c.html;
  }
}

TEST_F(TableImport, BorderlessTwoByTwoSkeleton) {
  ASSERT_EQ(Walk("<body><table><tr><td>a</td><td>b</td></tr><tr><td>c</td><td>d</td></tr></table></body>"), 0);
  EXPECT_EQ(Shape(),
            "P R X B C P D R Ta C P D R Tb C P D R Tc C P D R Td E P R T ");
  const auto cells = Of(kSigTableCell);
  ASSERT_EQ(cells.size(), 4u);
  const uint16_t column = kFullTableWidth / 2;
  EXPECT_EQ(Word(cells[1], table_cell::kLeft) - Word(cells[0], table_cell::kLeft), column + kCellGap);
  EXPECT_EQ(Word(cells[0], table_cell::kRight) - Word(cells[0], table_cell::kLeft), column);
  EXPECT_EQ(cells[3]->data[table_cell::kRow], 1);
  EXPECT_EQ(cells[3]->data[table_cell::kColumn], 1);
}

TEST_F(TableImport, FixedWidthScalesTheGivenColumns) {
  ASSERT_EQ(Walk("<body><table width=6in><tr><td width=50%>a</td><td>b</td><td>c</td></tr></table></body>"), 0);
  const uint16_t* widths = import_->tables->column_widths[1];
  EXPECT_EQ(widths[0], 3702);
  EXPECT_EQ(widths[1], 2468);
  EXPECT_EQ(widths[2], 2468);
}

TEST_F(TableImport, AShareLargerThanAColumnCanHoldKeepsToTheLargestWidth) {
  ASSERT_EQ(Walk("<body><table><tr><td width=5000%>a</td><td>b</td></tr></table></body>"), 0);
  const uint16_t* widths = import_->tables->column_widths[1];
  EXPECT_EQ(widths[0], 65535);
  EXPECT_EQ(widths[1], kFullTableWidth / 2);
}

TEST_F(TableImport, CaptionRowsGiveNoColumnWidths) {
  // The caption row's cell is the renderer's label, not a column: its width
  // must not size the first column.
  ASSERT_EQ(Walk("<body><table width=6in><tr class='RTCapTblH'><td width=5in><table><tr><td>Cap</td></tr></table>"
                 "</td></tr><tr><td>a</td><td>b</td></tr></table></body>"),
            0);
  ASSERT_EQ(import_->tables->caption[1], 1);
  const uint16_t* widths = import_->tables->column_widths[1];
  EXPECT_EQ(widths[0], 4320);
  EXPECT_EQ(widths[1], 4320);
}

TEST_F(TableImport, TabbedTablesCarryTheirLabelFontInTheHeaderGroup) {
  ASSERT_EQ(Walk("<body><table><tr><td><div><table><tr><td><span style='font-size: 14pt; font-family: Courier; "
                 "color: red'><font color='#000000' size='4'>&#x2302;</font>Alpha</span></td></tr></table></div>"
                 "</td></tr><tr><td>body</td></tr></table></body>"),
            0);
  ASSERT_EQ(import_->tables->tabbed[1], 1);
  const std::vector<cdrecord_info*> records = Records();
  const auto at = [&records](uint16_t signature) {
    return std::find_if(records.begin(), records.end(), [signature](cdrecord_info* r) { return r->record_type == signature; });
  };
  const auto pretable = at(kSigPreTable);
  ASSERT_NE(pretable, records.end());
  ASSERT_NE(pretable, records.begin());
  // A tabbed table's header stands in its group, the label font beside it.
  ASSERT_EQ((*(pretable - 1))->record_type, kSigBegin);
  EXPECT_EQ(Word(*(pretable - 1), 4), kSigPreTable);
  ASSERT_NE(pretable + 1, records.end());
  const cdrecord_info* tabs = *(pretable + 1);
  ASSERT_EQ(tabs->record_type, kSigTabs);
  ASSERT_EQ(tabs->record_length, table_tabs::kLength);
  EXPECT_EQ(Word(tabs, table_tabs::kFontPresent), table_tabs::kFontVersion);
  const uint32_t font = uint32_t(Word(tabs, table_tabs::kFont)) | uint32_t(Word(tabs, table_tabs::kFont + 2)) << 16;
  EXPECT_EQ(font, MakeFontId(4, 0, 2, 14));  // Courier, red, 14 points
  EXPECT_EQ(tabs->data[table_tabs::kFontColour + 2], 0xFF);  // its colour value: red
  EXPECT_EQ(tabs->data[table_tabs::kFontColour + 3], 0);
  ASSERT_NE(pretable + 2, records.end());
  EXPECT_EQ((*(pretable + 2))->record_type, kSigEnd);
}

TEST_F(TableImport, CellBordersFromTheOptionAndTheAttribute) {
  ASSERT_EQ(Walk("<body><table><tr><td>a</td></tr></table></body>", "CellBorder=SD"), 0);
  cdrecord_info* cell = Of(kSigTableCell).at(0);
  // top single, bottom double, left double, right double
  EXPECT_EQ(cell->data[table_cell::kBorders], (1 << 4) | (2 << 6) | 2 | (2 << 2));
  StartAnotherImport();
  ASSERT_EQ(Walk("<body><table border=1><tr><td>a</td><td style='border-top-width:2px'>b</td>"
                 "<td style='border-bottom-width:thick'>c</td><td style='border-left-width:40px'>d</td></tr></table></body>"),
            0);
  const auto cells = Of(kSigTableCell);
  ASSERT_EQ(cells.size(), 4u);
  EXPECT_EQ(Word(cells[0], table_cell::kBorderWidths), table_cell::kCreatedWidths);
  EXPECT_EQ(cells[0]->data[table_cell::kBorders], table_cell::kCreatedBorders);
  EXPECT_EQ(Word(cells[1], table_cell::kBorderWidths), 0x1211);
  EXPECT_EQ(Word(cells[2], table_cell::kBorderWidths), 0x4111);
  EXPECT_EQ(Word(cells[3], table_cell::kBorderWidths), 0x111F);  // a side never spills into the next
}

// A side the cell does not give comes from its row, whether or not any CSS
// reaches the cell itself.
TEST_F(TableImport, CellBorderWidthsFromTheRow) {
  ASSERT_EQ(Walk("<body><table border=1><tr style='border-top-width:3px'><td>a</td>"
                 "<td style='border-top-width:2px'>b</td><td style='border-left-width:5px'>c</td></tr></table></body>"),
            0);
  const auto cells = Of(kSigTableCell);
  ASSERT_EQ(cells.size(), 3u);
  EXPECT_EQ(Word(cells[0], table_cell::kBorderWidths), 0x1311);
  EXPECT_EQ(Word(cells[1], table_cell::kBorderWidths), 0x1211);
  EXPECT_EQ(Word(cells[2], table_cell::kBorderWidths), 0x1315);
}

// With a border attribute, the caller's CellBorder= is the table's: its
// value is no option of its own (here it would make the table fit the window).
TEST_F(TableImport, TheCellBorderOptionValueIsNoOptionOfItsOwn) {
  ASSERT_EQ(Walk("<body><table border=1><tr><td>a</td></tr></table></body>", "CellBorder='TableWidth=FIT_TO_WINDOW'"),
            0);
  EXPECT_EQ(Of(kSigPreTable).at(0)->data[table_extension::kFlags] & table_extension::kFit, 0);
  StartAnotherImport();
  ASSERT_EQ(Walk("<body><table border=1><tr><td>a</td></tr></table></body>", "CellBorder=SD"), 0);
  EXPECT_EQ(Of(kSigTableCell).at(0)->data[table_cell::kBorders], (1 << 4) | (2 << 6) | 2 | (2 << 2));
}

TEST_F(TableImport, CellBorderCodesStopAtTheFirstPositionNotGiven) {
  // The styles of the sides (their widths are the cell's own, from its CSS).
  struct Case {
    const char* option;
    int top, bottom, left, right;  // 0: no border on that side
  } cases[] = {
      {"CellBorder=2", 2, 2, 2, 2},    // a short value repeats its last position
      {"CellBorder=S0D", 1, 0, 2, 2},
      {"CellBorder=1n", 1, 0, 0, 0},
      {"CellBorder=X1", 0, 0, 0, 0},   // nothing after a position not given counts
      {"CellBorder=1?D2", 1, 1, 2, 2}, // a character of no meaning repeats the one before
  };
  bool first = true;
  for (const Case& c : cases) {
    if (!first) StartAnotherImport();
    first = false;
    ASSERT_EQ(Walk("<body><table><tr><td>a</td></tr></table></body>", c.option), 0) << c.option;
    cdrecord_info* cell = Of(kSigTableCell).at(0);
    EXPECT_EQ(cell->data[table_cell::kBorders], (c.top << 4) | (c.bottom << 6) | c.left | (c.right << 2)) << c.option;
  }
}

TEST_F(TableImport, CellBorderOptionWidthsStandWhereThePageGivesNone) {
  // A table without a border attribute: the option's sides keep their
  // widths unless the cell's own CSS speaks of that side.
  struct Case {
    const char* option;
    const char* cell_style;
    uint16_t widths;  // left bits 0-3, right 4-7, top 8-11, bottom 12-15
  } cases[] = {
      {"CellBorder=S", "", 0x1111},
      {"CellBorder=SD", "", 0x2122},
      {"CellBorder=S", "border-top-width:3px", 0x1311},
      {"CellBorder=S", "border-left:none", 0x1110},
      {"CellBorder=1n", "", 0x0100},
      {"", "", 0},
  };
  bool first = true;
  for (const Case& c : cases) {
    if (!first) StartAnotherImport();
    first = false;
    ASSERT_EQ(Walk(std::string("<body><table><tr><td style='") + c.cell_style + "'>a</td></tr></table></body>", c.option),
              0)
        << c.option << " " << c.cell_style;
    EXPECT_EQ(Word(Of(kSigTableCell).at(0), table_cell::kBorderWidths), c.widths) << c.option << " " << c.cell_style;
  }
}

TEST_F(TableImport, HeaderScopeColourAndVerticalAlignment) {
  ASSERT_EQ(Walk("<body><table><tr valign=bottom><th scope=row>a</th><td style='background-color:#ff0000'>b</td>"
                 "<td style='background-color:transparent'>c</td></tr></table></body>"),
            0);
  const auto markers = Of(kSigDataFlags);
  ASSERT_EQ(markers.size(), 1u);
  EXPECT_EQ(markers[0]->data[10], 2);
  const auto colours = Of(kSigCellColour);
  ASSERT_EQ(colours.size(), 1u);
  EXPECT_EQ(colours[0]->data[4], 0xFF);
  EXPECT_EQ(colours[0]->data[5], 0);
  const auto cells = Of(kSigTableCell);
  EXPECT_TRUE(cells[0]->data[table_cell::kFlags] & table_cell::kBottom);
  EXPECT_TRUE(cells[1]->data[table_cell::kFlags] & 0x10);
  EXPECT_FALSE(cells[2]->data[table_cell::kFlags] & 0x10);
}

// The cell colour record that follows a cell record, or null.
const cdrecord_info* ColourAfter(const cdrecord_info* cell) {
  for (const cdrecord_info* r = cell->next; r; r = r->next) {
    if (r->record_type == kSigCellColour) return r;
    if (r->record_type == kSigTableCell || r->record_type == kSigTableEnd) return nullptr;
  }
  return nullptr;
}

TEST_F(TableImport, GradientAndImageBackgrounds) {
  ASSERT_EQ(Walk("<body><table><tr>"
                 "<td style='background:linear-gradient(to bottom, #ff0000, #0000ff)'>a</td>"
                 "<td style='background:linear-gradient(to right, rgb(0, 255, 0), #zz)'>b</td>"
                 "<td style=\"background-image:url('cid:pic1')\">c</td>"
                 "<td style='background-image:url(http://x.org/a.png); background-repeat:no-repeat'>d</td>"
                 "</tr></table></body>"),
            0);
  const auto cells = Of(kSigTableCell);
  ASSERT_EQ(cells.size(), 4u);
  const cdrecord_info* down = ColourAfter(cells[0]);
  ASSERT_NE(down, nullptr);
  EXPECT_EQ(cells[0]->data[table_cell::kFlags] & 0x50, 0x10);  // toward the bottom: no 0x40
  EXPECT_EQ(Word(down, 2), 0x11);
  EXPECT_EQ(down->data[4], 0xFF);
  EXPECT_EQ(down->data[6], 0);
  EXPECT_EQ(Word(down, 8), 1);
  EXPECT_EQ(down->data[10], 0);
  EXPECT_EQ(down->data[12], 0xFF);
  const cdrecord_info* across = ColourAfter(cells[1]);
  ASSERT_NE(across, nullptr);
  EXPECT_EQ(cells[1]->data[table_cell::kFlags] & 0x50, 0x50);
  EXPECT_EQ(across->data[5], 0xFF);
  EXPECT_EQ(across->data[10], 0xFF);  // a second colour that does not parse: white
  EXPECT_EQ(across->data[12], 0xFF);
  const auto images = Of(kSigResourceFF78);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(Word(images[0], resource_ref::kType), resource_ref::kTypeNamedElement);
  EXPECT_EQ(Word(images[0], resource_ref::kClass), resource_ref::kClassImage);
  EXPECT_EQ(Word(images[0], resource_ref::kNameLength), 4);
  EXPECT_EQ(images[0]->record_length, 38u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(images[0]->data) + 34, 4), "pic1");
  const auto styles = Of(kSigCellHtmlAttributes);
  ASSERT_EQ(styles.size(), 1u);
  const uint16_t length = Word(styles[0], html_attributes::kStyleLength);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(styles[0]->data) + html_attributes::kHead, length),
            "background: url(http://x.org/a.png) no-repeat;");
  // Each record lands behind its own cell, after the cell's text.
  const std::string shape = Shape();
  EXPECT_LT(shape.find("Tc"), shape.find("?65400"));
  EXPECT_LT(shape.find("?65400"), shape.find("Td"));
  EXPECT_LT(shape.find("Td"), shape.find("?65403"));
}

// A background's image name or style longer than the texts of a built
// attribute record is kept whole while the record's 16-bit length holds it;
// one longer than that is refused, never written cut.
TEST_F(TableImport, LongBackgroundNamesAndStylesAreKeptWhole) {
  const std::string name(5000, 'n');
  const std::string url = "http://x.org/" + std::string(5000, 'u') + ".png";
  ASSERT_EQ(Walk("<body><table><tr><td style=\"background-image:url('cid:" + name + "')\">a</td>"
                 "<td style='background-image:url(" + url + ")'>b</td></tr></table></body>"),
            0);
  const auto images = Of(kSigResourceFF78);
  ASSERT_EQ(images.size(), 1u);
  ASSERT_EQ(Word(images[0], resource_ref::kNameLength), name.size());
  EXPECT_EQ(std::string(reinterpret_cast<char*>(images[0]->data) + 34, name.size()), name);
  const auto styles = Of(kSigCellHtmlAttributes);
  ASSERT_EQ(styles.size(), 1u);
  const uint16_t length = Word(styles[0], html_attributes::kStyleLength);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(styles[0]->data) + html_attributes::kHead, length),
            "background: url(" + url + ");");
  StartAnotherImport();
  const std::string too_long = "http://x.org/" + std::string(70000, 'u') + ".png";
  (void)Walk("<body><table><tr><td style='background-image:url(" + too_long + ")'>b</td></tr></table></body>");
  EXPECT_TRUE(Of(kSigCellHtmlAttributes).empty());
}

TEST_F(TableImport, ASideWithoutBorderTakesItsNeighboursWidth) {
  ASSERT_EQ(Walk("<body><table><tr><td style='border-bottom-width:3px'>a</td><td style='border-left:none'>b</td>"
                 "<td style='border-right-width:2px'>x</td><td style='border-left-width:none'>y</td></tr>"
                 "<tr><td style='border-top:none'>c</td></tr></table></body>"),
            0);
  const auto cells = Of(kSigTableCell);
  ASSERT_GE(cells.size(), 5u);
  EXPECT_EQ(Word(cells[4], table_cell::kBorderWidths), 0x0300);  // the top of the cell below
  EXPECT_EQ(Word(cells[3], table_cell::kBorderWidths), 0x0002);  // the left of the cell after a right of 2
  EXPECT_EQ(Word(cells[1], table_cell::kBorderWidths) & 0xF, 0);  // the cell before has no right width
}

TEST_F(TableImport, DefaultWidthFromTheCellRowAndTable) {
  struct Case {
    const char* html;
    bool word;
    uint16_t widths;
  } cases[] = {
      {"<body><table border=2><tr border><td>a</td></tr></table></body>", false, 0x2222},
      {"<body><table><tr border=3><td>a</td></tr></table></body>", false, 0x3333},
      {"<body><table><tr><td border=2>a</td></tr></table></body>", true, 0x2222},
      {"<body><table><tr><td border>a</td></tr></table></body>", true, 0x1111},
      {"<body><table><tr><td border=2>a</td></tr></table></body>", false, 0},
      {"<body><table border=3><tr><td border=2>a</td></tr></table></body>", true, 0x3333},
  };
  for (const Case& c : cases) {
    StartAnotherImport();
    import_->word_html = c.word;
    ASSERT_EQ(Walk(c.html), 0) << c.html;
    EXPECT_EQ(Word(Of(kSigTableCell).at(0), table_cell::kBorderWidths), c.widths) << c.html;
  }
}

TEST_F(TableImport, ARightAlignedCellWithoutRightBorderKeepsOffTheEdge) {
  ASSERT_EQ(Walk("<body><table><tr><td align=right>a</td><td align=right style='border-right-width:2px'>b</td>"
                 "<td>c</td></tr></table></body>"),
            0);
  std::vector<cdrecord_info*> definitions;
  for (cdrecord_info* r : Records())
    if (r->record_type == kSigPabDefinition && r->prev && r->prev->record_type == kSigParagraph &&
        r->prev->prev && r->prev->prev->record_type == kSigTableCell)
      definitions.push_back(r);
  ASSERT_EQ(definitions.size(), 3u);
  const uint16_t fixed = Word(definitions[0], kPabFlags2);
  EXPECT_EQ(fixed & (kPabRightPercent | 0x0400), kPabRightPercent);
  EXPECT_EQ(Word(definitions[0], kPabExtension + 10), 99);
  EXPECT_EQ(Word(definitions[0], kPabJustify), 1);
  EXPECT_EQ(Word(definitions[1], kPabExtension + 10), 100);  // a right border of its own
}

TEST_F(TableImport, WindowTextIsTheFontColour) {
  const uint16_t blue = PaletteIndexOfColor(PackRGB(0, 0, 0xFF));
  ASSERT_NE(blue, 0);
  import_->font_stack[0] = 1u | uint32_t(blue) << 16 | 10u << 24;  // the font in force: blue
  ASSERT_EQ(Walk("<body><table><tr><td style='background-color:windowtext'>a</td></tr></table></body>"), 0);
  const cdrecord_info* colour = ColourAfter(Of(kSigTableCell).at(0));
  ASSERT_NE(colour, nullptr);
  EXPECT_EQ(colour->data[4], 0);
  EXPECT_EQ(colour->data[5], 0);
  EXPECT_EQ(colour->data[6], 0xFF);
}

TEST_F(TableImport, SpannedCellsTakeTheColourRecord) {
  ASSERT_EQ(Walk("<body><table><tr><td rowspan=2 style='background-color:#00ff00'>a</td><td>b</td></tr>"
                 "<tr><td style='background-color:#ff0000'>c</td></tr>"
                 "<tr><td colspan=2 style='background-color:#0000ff'>d</td></tr></table></body>"),
            0);
  const auto cells = Of(kSigTableCell);
  ASSERT_EQ(cells.size(), 6u);
  const uint8_t expected[6][3] = {{0, 0xFF, 0}, {0, 0, 0}, {0, 0xFF, 0}, {0xFF, 0, 0}, {0, 0, 0xFF}, {0, 0, 0xFF}};
  for (size_t i = 0; i < cells.size(); ++i) {
    const cdrecord_info* colour = ColourAfter(cells[i]);
    if (i == 1) {
      EXPECT_EQ(colour, nullptr);
      continue;
    }
    ASSERT_NE(colour, nullptr) << i;
    EXPECT_EQ(colour->data[4], expected[i][0]) << i;
    EXPECT_EQ(colour->data[5], expected[i][1]) << i;
    EXPECT_EQ(colour->data[6], expected[i][2]) << i;
    EXPECT_TRUE(cells[i]->data[table_cell::kFlags] & 0x10) << i;
  }
  EXPECT_EQ(Of(kSigCellColour).size(), 5u);
}

TEST_F(TableImport, NestedTablesUseTheNestedRecords) {
  ASSERT_EQ(Walk("<body><table><tr><td>a<table><tr><td>in</td></tr></table>z</td><td>b</td></tr></table></body>"), 0);
  EXPECT_EQ(Of(kSigNestedTableBegin).size(), 1u);
  EXPECT_EQ(Of(kSigNestedTableCell).size(), 1u);
  EXPECT_EQ(Of(kSigNestedTableEnd).size(), 1u);
  const std::string shape = Shape();
  // The nested table and the text after it stay in the first cell.
  EXPECT_LT(shape.find("Tin"), shape.find("Tz"));
  EXPECT_LT(shape.find("Tz"), shape.find("Tb"));
  EXPECT_LT(shape.find(" e "), shape.find("Tz"));
}

// A nested table's caption takes the place of the empty text after the
// table, where the cell's text goes on when the nested table ends: that text
// follows the caption, inside the outer cell.
TEST_F(TableImport, TextAfterANestedTableWithACaptionFollowsTheCaption) {
  ASSERT_EQ(Walk("<body><table><tr><td><table><caption>Cap</caption><tr><td>in</td></tr></table>after</td>"
                 "<td>b</td></tr></table></body>"),
            0);
  const std::string shape = Shape();
  EXPECT_LT(shape.find("Tin"), shape.find(" e "));
  EXPECT_LT(shape.find(" e "), shape.find("TCap"));
  EXPECT_LT(shape.find("TCap"), shape.find("Tafter"));
  EXPECT_LT(shape.find("Tafter"), shape.find("Tb"));
}

// A row span past the table's last row ends at that row: the cell keeps its
// text inside the table. A table without rows writes no table, and what it
// holds (its caption) stays where the table stood.
TEST_F(TableImport, SpansPastTheLastRowAndTablesWithoutRowsKeepTheirText) {
  ASSERT_EQ(Walk("<body><table><tr><td rowspan=3>a</td><td>b</td></tr></table>after</body>"), 0);
  std::string shape = Shape();
  EXPECT_LT(shape.find("Ta "), shape.find(" E ")) << shape;
  EXPECT_LT(shape.find("Ta "), shape.find("Tb ")) << shape;
  StartAnotherImport();
  ASSERT_EQ(Walk("<body>x<table><caption>Cap</caption></table>after</body>"), 0);
  shape = Shape();
  EXPECT_EQ(shape.find(" X "), std::string::npos) << shape;
  EXPECT_LT(shape.find("Tx"), shape.find("TCap")) << shape;
  EXPECT_LT(shape.find("TCap"), shape.find("Tafter")) << shape;
  StartAnotherImport();
  ASSERT_EQ(Walk("<body><table><tr><td>x<table><caption>In</caption></table>y</td><td>z</td></tr></table></body>"), 0);
  shape = Shape();
  EXPECT_EQ(Of(kSigNestedTableBegin).size(), 0u) << shape;
  EXPECT_LT(shape.find("Tx"), shape.find("TIn")) << shape;
  EXPECT_LT(shape.find("TIn"), shape.find("Ty")) << shape;
  EXPECT_LT(shape.find("Ty"), shape.find("Tz")) << shape;
}

// A table the caller gave no options for fits the window: the border words
// the walk adds for the table are no options of the caller's.
TEST_F(TableImport, ATableWithoutImportOptionsFitsTheWindow) {
  const char* page = "<body><table border=1><tr><td>a</td></tr></table></body>";
  ASSERT_EQ(Walk(page), 0);
  EXPECT_EQ(Word(Of(kSigTableBegin).at(0), table_begin::kFlags) & table_begin::kFitWidth, table_begin::kFitWidth);
  StartAnotherImport();
  ASSERT_EQ(Walk(page, "TableMarginLeft=0.5"), 0);
  EXPECT_EQ(Word(Of(kSigTableBegin).at(0), table_begin::kFlags) & table_begin::kFitWidth, 0);
}

TEST_F(TableImport, FitToWindowAndTheParagraphAfter) {
  (void)Walk("<body><table><tr><td>a</td></tr></table><p>x</p></body>", "TableWidth=FIT_TO_WINDOW");  // p: another converter
  cdrecord_info* extension = Of(kSigPreTable).at(0);
  EXPECT_EQ(extension->data[table_extension::kFlags] & table_extension::kFit, table_extension::kFit);
  EXPECT_EQ(Word(Of(kSigTableBegin).at(0), table_begin::kLeftMargin), 1080);
  // A table followed by a paragraph element ends without a paragraph of its
  // own: the one paragraph after it is the element's.
  const std::string after = Shape().substr(Shape().find(" E "));
  EXPECT_EQ(std::count(after.begin(), after.end(), 'P'), 1) << after;
  EXPECT_EQ(after.substr(after.size() - 4), " Tx ") << after;
}

// The paragraph that closes a table goes back to the paragraph in force
// where the table began: the styled block around it, not the page's first.
// Inside a cell that is the block's too (a copy without the page's inch).
TEST_F(TableImport, TheParagraphAfterATableIsTheOneInForceBeforeIt) {
  struct Case {
    const char* html;
    const char* in_cell;  // in a cell, the text after a nested table ("" none)
  };
  const Case cases[] = {
      {"<body><div style='text-align:center'>b<table><tr><td>a</td></tr></table>z</div></body>", ""},
      {"<body><div style='text-align:right'>b<table><tr><td>a<table><tr><td>in</td></tr></table>y</td></tr>"
       "</table>z</div></body>", "y"},
  };
  for (const Case& c : cases) {
    StartAnotherImport();
    ASSERT_EQ(Walk(c.html), 0) << c.html;
    // The reference in force at a text: the last one before it.
    const auto reference_at = [this](const std::string& text) {
      uint16_t id = 0;
      for (cdrecord_info* r : Records()) {
        if (r->record_type == kSigPabReference) id = Word(r, kPabRefId);
        if (r->record_type == kSigText && std::string(reinterpret_cast<char*>(r->data) + 8, r->record_length - 8) == text)
          return id;
      }
      return uint16_t(0);
    };
    const auto alignment_of = [this](uint16_t id) {
      for (cdrecord_info* r : Records())
        if (r->record_type == kSigPabDefinition && Word(r, kPabId) == id) return int(Word(r, kPabJustify));
      return -1;
    };
    const uint16_t div = reference_at("b");
    EXPECT_GT(div, 1) << Shape();
    EXPECT_EQ(reference_at("z"), div) << Shape();
    if (*c.in_cell) {
      EXPECT_NE(reference_at(c.in_cell), 1) << Shape();
      EXPECT_EQ(alignment_of(reference_at(c.in_cell)), alignment_of(div)) << Shape();
    }
  }
}

TEST_F(TableImport, RoundTripTablesKeepTheirSpacingVersion) {
  struct Case {
    bool round_trip;
    const char* style;
    bool v4;
  } cases[] = {
      {true, "--dompretable: v4spacing", true},
      {true, "--dompretable: plain", false},
      {false, "--dompretable: v4spacing", false},  // only pages made for the way back say so
      {true, "color: red", false},
  };
  bool first = true;
  for (const Case& c : cases) {
    if (!first) StartAnotherImport();
    first = false;
    import_->import_flags = c.round_trip ? kImportRoundtrip : 0;
    ASSERT_EQ(Walk(std::string("<body><table style='") + c.style + "'><tr><td>a</td></tr></table></body>"), 0);
    cdrecord_info* extension = Of(kSigPreTable).at(0);
    EXPECT_EQ((extension->data[table_extension::kFlags] & table_extension::kV4Spacing) != 0, c.v4)
        << c.style << " " << c.round_trip;
  }
}

TEST_F(TableImport, ANestedTableIsNoWiderThanItsTable) {
  ASSERT_EQ(Walk("<body><table width=2in><tr><td><table width=5in><tr><td>in</td></tr></table></td></tr></table></body>"), 0);
  EXPECT_EQ(import_->tables->table_width[1], 2880);
  EXPECT_EQ(import_->tables->table_width[2], 2880);
}

// A share of the enclosing cell is no wider than the outer table either,
// however large the percentage; one that is not a number gives none.
TEST_F(TableImport, ANestedTablesShareOfItsCellIsNoWiderThanItsTable) {
  const struct {
    const char* width;
    uint16_t twips;
  } cases[] = {{"50%", 4500}, {"800%", 9000}, {"nan%", 9000}, {"-50%", 9000}};
  for (const auto& c : cases) {
    StartAnotherImport();
    ASSERT_EQ(Walk(std::string("<body><table width=600px><tr><td><table width='") + c.width +
                   "'><tr><td>in</td></tr></table></td></tr></table></body>"),
              0);
    EXPECT_EQ(import_->tables->table_width[1], 9000) << c.width;
    EXPECT_EQ(import_->tables->table_width[2], c.twips) << c.width;
  }
}

// An anchor or target name longer than a record holds is cut to fit: the
// record's length field tells its length, so the records after it stay
// whole.
TEST_F(TableImport, LongAnchorAndTargetNamesAreCutToARecord) {
  action_->chunk = item_->DefineChunk("Everything");  // links are written through the item's chunk
  action_->writer.session = &session_;
  const std::string name(65530, 'n');
  ASSERT_EQ(Walk("<body><a name='" + name + "'>x</a><a href='http://h/' target='" + name + "'>go</a></body>"), 0);
  for (const auto& [signature, head] : {std::pair{kSigAnchor, 10u}, std::pair{kSigTargetFrame, 12u}}) {
    const auto records = Of(signature);
    ASSERT_EQ(records.size(), 1u) << signature;
    const cdrecord_info* r = records[0];
    EXPECT_EQ(Word(r, 2), r->record_length) << signature;
    EXPECT_EQ(Word(r, 4) + head, r->record_length) << signature;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r->data) + head, 16), std::string(16, 'n')) << signature;
  }
}

// A URL too long for a link's record gives no link, also when its length
// passes what the link writer's 16-bit length tells (it must not be cut to
// another address that fits); the element's text still comes out.
TEST_F(TableImport, AUrlTooLongForItsRecordGivesNoLink) {
  action_->chunk = item_->DefineChunk("Everything");  // links are written through the item's chunk
  action_->writer.session = &session_;
  for (const size_t length : {65500u, 70000u}) {
    SCOPED_TRACE(length);
    StartAnotherImport();
    EXPECT_EQ(Walk("<body><a href='http://h/" + std::string(length, 'p') + "'>go</a></body>"), 0);
    EXPECT_TRUE(Of(kSigHotspotBeginV4).empty());
    EXPECT_NE(Shape().find("Tgo"), std::string::npos) << Shape();
  }
}

// A spacing or margin option that reads as "nan" is no number: the table
// comes out as if the option were not given.
TEST_F(TableImport, SpacingAndMarginOptionsThatAreNoNumberAreNotGiven) {
  const std::string page = "<body><table cellspacing=3 cellpadding=4><tr><td>a</td></tr></table></body>";
  ASSERT_EQ(Walk(page), 0);
  const uint16_t margin = Word(Of(kSigTableBegin).at(0), table_begin::kLeftMargin);
  StartAnotherImport();
  ASSERT_EQ(Walk(page, "cellspacing=nan cellpadding=NAN TableMarginLeft=nan"), 0);
  const cdrecord_info* begin = Of(kSigTableBegin).at(0);
  EXPECT_EQ(Word(begin, table_begin::kColumnSpacing), 60);
  EXPECT_EQ(Word(begin, table_begin::kRowSpacing), 80);
  EXPECT_EQ(Word(begin, table_begin::kLeftMargin), margin);
}

TEST_F(TableImport, PositionedDivsAndTheirLayerWords) {
  auto parsed = testsupport::ParseHtmlText(
      "<div style='width:100px;top:20px;position:absolute;left:10px'>a</div><div style='z-index:5'>b</div>"
      "<div style='z-index:999'>c</div><div class=r>d</div><div style='left:1px' class=\"it's\">e</div>"
      "<div style='left:1px' class='a\"b&#39;c' id=i>f</div>");
  import_->lexer = parsed->lexer;
  ASSERT_EQ(ParseStyleSheet(import_, nullptr, ".r{position:absolute}", 21), 0);
  html_node* divs[6];
  for (int i = 0; i < 6; ++i) divs[i] = csstest::FindElement(parsed->root, "div", i);
  EXPECT_EQ(IsPositionedElement(import_, divs[0], 0), 1);
  EXPECT_EQ(IsPositionedElement(import_, divs[1], 0), 1);
  EXPECT_EQ(IsPositionedElement(import_, divs[2], 0), 0);
  EXPECT_EQ(IsPositionedElement(import_, divs[3], 0), 0);  // only a style-sheet rule positions it
  EXPECT_EQ(IsPositionedElement(import_, divs[3], 1), 1);
  EXPECT_EQ(LayerProperties(import_, divs[0]), "position='absolute' left='10px' top='20px' width='100px' ");
  EXPECT_EQ(LayerProperties(import_, divs[4]), "left='1px' LayerHTMLClass=\"it's\" ");
  EXPECT_EQ(LayerProperties(import_, divs[5]), "left='1px' LayerHTMLClass=|a\"b'c| LayerHTMLID='i' ");
  // A class or id is its layer word's value and no more: one that holds
  // every quote character but the tilde is carried between tildes; one that
  // no quote can hold, or that holds a word of its own, is left out.
  const struct {
    const char* attributes;
    const char* words;
  } kept[] = {
      {"class=\"a'b&quot;c|d\"", "left='1px' LayerHTMLClass=~a'b\"c|d~ "},
      {"class=\"a'b&quot;c|d~ top='9'\" id=j", "left='1px' LayerHTMLID='j' "},
      {"class=\"a top=9\"", "left='1px' "},
      {"id=\"k=2\" class=\"x = y\"", "left='1px' LayerHTMLClass='x = y' LayerHTMLID='k=2' "},
      // In the Notes character set, as the page's text.
      {"class=caf\xC3\xA9", "left='1px' LayerHTMLClass='caf\x82' "},
  };
  for (const auto& c : kept) {
    SCOPED_TRACE(c.attributes);
    auto page = testsupport::ParseHtmlText(std::string("<div style='left:1px' ") + c.attributes + ">g</div>");
    import_->lexer = page->lexer;
    EXPECT_EQ(LayerProperties(import_, csstest::FindElement(page->root, "div", 0)), c.words);
  }
  // A long class name is passed on whole, the words after it too.
  const std::string name(3000, 'k');
  auto long_class = testsupport::ParseHtmlText("<div style='left:1px' class=" + name + " id=j>g</div>");
  import_->lexer = long_class->lexer;
  EXPECT_EQ(LayerProperties(import_, csstest::FindElement(long_class->root, "div", 0)),
            "left='1px' LayerHTMLClass='" + name + "' LayerHTMLID='j' ");
  import_->lexer = nullptr;
}

TEST_F(TableImport, TheWalkMakesPositionedDivsLayers) {
  action_->chunk = item_->DefineChunk("Everything");  // the layer builder writes through the item's chunk
  action_->writer.session = &session_;
  struct Case {
    const char* html;
    size_t layers;
  } cases[] = {
      {"<body><div style='position:absolute;left:10px'>a</div></body>", 1},
      {"<body><div style='z-index:3;visibility:hidden'>a</div></body>", 0},
      {"<body><style>.r{position:absolute}</style><div class=r>a</div></body>", 0},
      {"<body><p style='position:absolute'>a</p></body>", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.html);
    StartAnotherImport();
    EXPECT_EQ(Walk(c.html), 0);
    size_t layers = 0;
    for (cdrecord_info* begin : Of(kSigBegin)) layers += Word(begin, 4) == kSigLayer;
    EXPECT_EQ(layers, c.layers);
    EXPECT_TRUE(Shape().find("Ta ") != std::string::npos);  // the content comes out either way
  }
}

// A layer's stacking order is stored unsigned in 16 bits: one below 0 is
// the lowest, one past the largest the largest, never the low bits of it
// (z-index -1 would have put the layer over every other).
TEST_F(TableImport, ALayersStackingOrderKeepsToWhatItsRecordHolds) {
  action_->chunk = item_->DefineChunk("Everything");
  action_->writer.session = &session_;
  const struct {
    const char* z;
    uint32_t stored;
  } cases[] = {{"5", 5}, {"-1", 0}, {"65537", 65535}, {"99999999999", 65535}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.z);
    StartAnotherImport();
    EXPECT_EQ(Walk(std::string("<body><div style='position:absolute;left:10px;z-index:") + c.z + "'>a</div></body>"), 0);
    const auto positions = Of(kSigPosition);
    ASSERT_EQ(positions.size(), 1u);
    const uint8_t* d = positions[0]->data + layer_position::kZIndex;
    EXPECT_EQ(uint32_t(d[0] | (d[1] << 8) | (d[2] << 16) | (uint32_t(d[3]) << 24)), c.stored);
  }
}

// The caller's PABID= names the definition the table's paragraph refers
// to; a number past 16 bits names none (the first one then), not the one
// its low bits would.
TEST_F(TableImport, ATablesParagraphIdFromTheOptionsIsNeverWrapped) {
  const struct {
    const char* options;
    uint16_t id;
  } cases[] = {{"PABID=7", 7}, {"PABID=65538", 1}, {"PABID=99999999999", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    StartAnotherImport();
    ASSERT_EQ(Walk("<body><table><tr><td>a</td></tr></table></body>", c.options), 0);
    uint16_t id = 0;
    for (cdrecord_info* r : Records()) {
      if (r->record_type == kSigPabReference) {
        id = Word(r, kPabRefId);
        break;
      }
    }
    EXPECT_EQ(id, c.id) << Shape();
  }
}

TEST_F(TableImport, OversizedTablesAreClamped) {
  std::string wide = "<body><table><tr>";
  for (int i = 0; i < 100; ++i) wide += "<td colspan=" + std::to_string(i * 10) + " rowspan=" + std::to_string(1000 - i) + ">x</td>";
  wide += "</tr>";
  for (int r = 0; r < 300; ++r) wide += "<tr><td>r</td><td rowspan=300 colspan=300>s</td></tr>";
  wide += "</table></body>";
  (void)Walk(wide);
  const auto extension = Of(kSigPreTable);
  ASSERT_EQ(extension.size(), 1u);
  EXPECT_LE(extension[0]->data[table_extension::kRows], kTableRowsMax);
  EXPECT_EQ(extension[0]->data[table_extension::kColumns], kTableColumnsMax);
  for (cdrecord_info* cell : Of(kSigTableCell)) EXPECT_LT(cell->data[table_cell::kColumn], kGridColumns);
}

// Cell edges are words of twips: a table too wide for them has its columns
// narrowed alike, and every cell stays right of the one before it.
TEST_F(TableImport, CellEdgesOfATableWiderThanAWordHoldsStayInOrder) {
  struct Case {
    const char* table;
    const char* options;
  } cases[] = {
      {"<table style='width:99in'><tr><td>a</td><td>b</td></tr></table>", ""},
      {"<table><tr><td style='width:30in'>a</td><td style='width:30in'>b</td><td>c</td></tr></table>", ""},
      {"<table style='width:40in'><tr><td>a</td><td>b</td></tr></table>", "TableMarginLeft='44in'"},
  };
  for (const Case& c : cases) {
    StartAnotherImport();
    (void)Walk(std::string("<body>") + c.table + "</body>", c.options);
    const auto cells = Of(kSigTableCell);
    ASSERT_FALSE(cells.empty()) << c.table;
    uint16_t before = 0;
    for (cdrecord_info* cell : cells) {
      const uint16_t left = Word(cell, table_cell::kLeft), right = Word(cell, table_cell::kRight);
      EXPECT_LE(left, right) << c.table;
      EXPECT_GE(left, before) << c.table;
      before = right;
    }
  }
}

TEST_F(TableImport, HorizontalRules) {
  struct Case {
    const char* html;
    uint32_t flags;
    uint16_t width, height;
    size_t rules;
  } cases[] = {
      {"<hr>", 5, 100, 25, 1},
      {"<hr style='width:50%'>", 5, 50, 25, 1},
      {"<hr style='width:200px;height:2px' noshade=noshade>", 9, 3000, 30, 1},
      {"<hr class=RTSectionX>", 0, 0, 0, 0},
      // "nan" reads as a number to the C library, but is none: the defaults stand.
      {"<hr style='width:nan%;height:nan'>", 5, 100, 25, 1},
      {"<hr style='width:NaNpx'>", 5, 100, 25, 1},
  };
  for (const Case& c : cases) {
    StartAnotherImport();
    ASSERT_EQ(Walk(std::string("<body>") + c.html + "</body>"), 0) << c.html;
    const auto rules = Of(kSigHorizontalRule);
    ASSERT_EQ(rules.size(), c.rules) << c.html;
    if (!c.rules) continue;
    EXPECT_EQ(rules[0]->data[rule::kFlags], c.flags) << c.html;
    EXPECT_EQ(Word(rules[0], rule::kWidth), c.width) << c.html;
    EXPECT_EQ(Word(rules[0], rule::kHeight), c.height) << c.html;
  }
}

TEST_F(TableImport, ColouredRuleIsGrouped) {
  ASSERT_EQ(Walk("<body><hr style='background-color:red'></body>"), 0);
  EXPECT_EQ(Shape(), "T ?221 ?65481 ?210 ?222 T ");
}

TEST_F(TableImport, PageColourItems) {
  ASSERT_EQ(Walk("<body bgcolor=transparent>x</body>"), 0);
  EXPECT_FALSE(plat::ItemIsPresent(note_, "$PaperColor", 11));
  ASSERT_EQ(Walk("<body bgcolor='#ffffff'>x</body>"), 0);
  EXPECT_TRUE(plat::ItemIsPresent(note_, "$PaperColorEx", 13));
  EXPECT_TRUE(plat::ItemIsPresent(note_, "$PaperColor", 11));
}

// A page imported again into the same note gives it its colour: the item
// is replaced, not joined by a second one that readers would never reach.
TEST_F(TableImport, PageColourOfALaterImportReplacesTheEarlierOne) {
  ASSERT_EQ(Walk("<body bgcolor='#ff0000'>x</body>"), 0);
  StartAnotherImport();
  ASSERT_EQ(Walk("<body bgcolor='#0000ff'>x</body>"), 0);
  plat::ItemRef item{};
  ASSERT_EQ(plat::ItemFind(note_, "$PaperColorEx", 13, &item), 0);
  plat::ItemRef second{};
  EXPECT_NE(plat::ItemFindNext(note_, item.item, "$PaperColorEx", 13, &second), 0) << "one colour item";
  std::vector<uint8_t> value(item.length);
  ASSERT_EQ(value.size(), 2u + 8u);
  std::memcpy(value.data(), plat::LockBlock(item.value), value.size());
  plat::UnlockBlock(item.value);
  EXPECT_EQ(value[2 + 4], 0) << "red";
  EXPECT_EQ(value[2 + 6], 0xFF) << "blue";
}

TEST_F(TableImport, ABareInputIsAnEditControl) {
  ASSERT_EQ(Walk("<body><input></body>"), 0);
  // The hotspot begin is handed over as 0xFFA9 with its header saying 0xFFAD.
  EXPECT_EQ(Shape(), "?221 ?65449 T ?65514 ?65527 ?174 ?222 ");
  EXPECT_EQ(Word(Of(kSigHotspotBegin).at(0), 0), kSigHotspotBeginV4);
  const auto frames = Of(kSigKeywordLayout);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0]->record_length, 62u);
  EXPECT_EQ(Word(frames[0], 6), 0x40A);
  EXPECT_EQ(Word(frames[0], 10), 0);
  EXPECT_EQ(std::vector<uint8_t>(frames[0]->data + 36, frames[0]->data + 48),
            (std::vector<uint8_t>{9, 0, 255, 255, 255, 0, 1, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Of(0xFFF7).at(0)->data[4], 0);
  EXPECT_EQ(import_->in_link, 0);  // the control closes its own hotspot
}

TEST_F(TableImport, FieldKindsTextsAndSizes) {
  struct Case {
    const char* html;
    uint8_t style;
    std::string text;
    uint32_t flags;
    uint16_t width, height;
  } cases[] = {
      {"<input type=PASSWORD value=pw>", 4, "pw", 0x40A, 0, 0},
      {"<textarea>one\r\ntwo</textarea>", 1, std::string("one\0two", 7), 0x40A, 0, 0},
      {"<input style='width:150%;height:50%'>", 0, "", 0x40B, 100, 50},
      {"<input style='height:100%'>", 0, "", 0x440A, 0, 360},
      // A long value is the field's text whole; a textarea of blanks keeps its text.
      {"<input value='", 0, std::string(5000, 'v'), 0x40A, 0, 0},
      {"<textarea>   </textarea>", 1, " ", 0x40A, 0, 0},
  };
  for (const Case& c : cases) {
    StartAnotherImport();
    std::string html = c.html;
    if (html.back() == '\'') html += std::string(5000, 'v') + "'>";
    ASSERT_EQ(Walk("<body>" + html + "</body>"), 0) << c.html;
    EXPECT_EQ(Of(0xFFF7).at(0)->data[4], c.style) << c.html;
    cdrecord_info* text = Of(kSigText).at(0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text->data) + 8, text->record_length - 8), c.text) << c.html;
    cdrecord_info* frame = Of(kSigKeywordLayout).at(0);
    EXPECT_EQ(Word(frame, 6) | (Word(frame, 8) << 16), c.flags) << c.html;
    EXPECT_EQ(Word(frame, 10), c.width) << c.html;
    EXPECT_EQ(Word(frame, 12), c.height) << c.html;
  }
}

// A field's text takes the font a text in its place takes: the bold, the
// size and the colour of the elements around it.
TEST_F(TableImport, FieldTextsTakeTheFontAroundThem) {
  ASSERT_EQ(Walk("<body><p><b>t<input value=x></b></p><p><font size=7 color=red>u<textarea>y</textarea></font></p></body>"),
            0);
  std::map<std::string, std::vector<uint8_t>> fonts;
  for (cdrecord_info* text : Of(kSigText))
    fonts[std::string(reinterpret_cast<char*>(text->data) + 8, text->record_length - 8)] =
        std::vector<uint8_t>(text->data + 4, text->data + 8);
  ASSERT_EQ(fonts.count("t") + fonts.count("x") + fonts.count("u") + fonts.count("y"), 4u);
  EXPECT_EQ(fonts["x"], fonts["t"]);
  EXPECT_EQ(fonts["y"], fonts["u"]);
  EXPECT_NE(fonts["u"][3], 10);  // the size of the font element, not the base size
}

class TableAppend : public testsupport::DataDirTest {
 protected:
  TableAppend() : db_("table_append.nsf") {
    note_id_ = db_.AddDocument({testsupport::TextItem("Subject", "x"),
                                testsupport::CompositeItem("Body", testsupport::CdStream::TextParagraphs({"before"}))});
    item_ = std::make_unique<KavelRTItem>(&session_);
    EXPECT_EQ(item_->Connect("", db_.path().c_str(), note_id_, "Body", 0, ""), 0);
  }
  // The stored body's records as signatures, "T<text>" for texts with text.
  std::string Stored() {
    EXPECT_EQ(item_->Save(), 0);
    item_.reset();
    testsupport::OpenNote note(db_.handle(), note_id_);
    std::string out;
    for (const auto& r : testsupport::SplitRecords(testsupport::StoredRecords(note.handle(), "Body"))) {
      if (r.signature == kSigTableBegin) out += "B ";
      else if (r.signature == kSigTableCell) out += "C ";
      else if (r.signature == kSigTableEnd) out += "E ";
      else if (r.signature == kSigAnchor) out += "A" + std::string(r.bytes.begin() + 10, r.bytes.end()) + " ";
      else if (r.signature == kSigHotspotBeginV4) out += "H" + std::string(reinterpret_cast<const char*>(r.bytes.data()) + 12) + " ";
      else if (r.signature == kSigHotspotBegin && r.bytes.size() >= 12)
        out += "P" + std::string(r.bytes.begin() + 12, r.bytes.begin() + long(std::min<size_t>(
                                                         12 + size_t(r.bytes[10] | r.bytes[11] << 8), r.bytes.size()))) +
               " ";
      else if (r.signature == kSigHotspotEndV4) out += "/H ";
      else if (r.signature == kSigPreTable && r.bytes.size() > table_extension::kDisplay &&
               r.bytes[table_extension::kDisplay])
        out += "D" + std::to_string(r.bytes[table_extension::kDisplay]) + " ";
      else if (r.signature == kSigRowLabel && r.bytes.size() > 4)
        out += "L" + std::string(reinterpret_cast<const char*>(r.bytes.data()) + 4) + " ";
      else if (!r.Text().empty()) out += "T" + r.Text() + " ";
    }
    return out;
  }

  // The stored records (as Stored() gives them) after the body is imported
  // into a document (a new one after the last was stored).
  std::string StoredAfter(const std::string& body) {
    if (!item_) {
      item_ = std::make_unique<KavelRTItem>(&session_);
      note_id_ = db_.AddDocument({testsupport::TextItem("Subject", "x"),
                                  testsupport::CompositeItem("Body", testsupport::CdStream::TextParagraphs({"before"}))});
      EXPECT_EQ(item_->Connect("", db_.path().c_str(), note_id_, "Body", 0, ""), 0);
    }
    KavelRTChunk* chunk = item_->DefineChunk("Everything");
    if (!chunk) return "(no chunk)";
    EXPECT_EQ(chunk->AppendHTML("INLINE", ("<html><body>" + body + "</body></html>").c_str(), ""), 0);
    return Stored();
  }

  RAZAviZiredod session_;
  testsupport::TestDatabase db_;
  plat::NOTEID note_id_ = 0;
  std::unique_ptr<KavelRTItem> item_;
};

TEST_F(TableAppend, AppendedTableKeepsItsCellTexts) {
  KavelRTChunk* chunk = item_->DefineChunk("Everything");
  ASSERT_NE(chunk, nullptr);
  ASSERT_EQ(chunk->AppendHTML("INLINE", "<html><body><table border=1><tr><td>a</td><td>b</td></tr>"
                                        "<tr><td colspan=2>c</td></tr></table></body></html>", ""), 0);
  // A merged area's content goes into its last cell, which holds the spans.
  EXPECT_EQ(Stored(), "Tbefore B C Ta C Tb C C Tc E ");
}

// A merged area that spans rows and columns covers only its own places: the
// cells beside it and below it keep theirs and their texts.
TEST_F(TableAppend, CellsBesideAndBelowAnAreaOfRowsAndColumnsKeepTheirPlaces) {
  struct Case {
    const char* table;
    const char* stored;
  } cases[] = {
      {"<tr><th colspan=2 rowspan=2>A</th><th>B</th></tr><tr><th>C</th></tr><tr><td>1<td>2<td>3</tr>",
       "Tbefore B C C C TB C C TA C TC C T1 C T2 C T3 E "},
      {"<tr><td>x<td colspan=2 rowspan=2>A<td>B</tr><tr><td>y<td>C</tr>",
       "Tbefore B C Tx C C C TB C Ty C C TA C TC E "},
      {"<tr><td rowspan=2>L<td colspan=2 rowspan=2>A<td>B</tr><tr><td>C</tr><tr><td>1<td>2<td>3<td>4</tr>",
       "Tbefore B C C C C TB C TL C C TA C TC C T1 C T2 C T3 C T4 E "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    const plat::NOTEID id = db_.AddDocument({testsupport::CompositeItem("Body", testsupport::CdStream::TextParagraphs({"before"}))});
    item_ = std::make_unique<KavelRTItem>(&session_);
    note_id_ = id;
    ASSERT_EQ(item_->Connect("", db_.path().c_str(), id, "Body", 0, ""), 0);
    KavelRTChunk* chunk = item_->DefineChunk("Everything");
    ASSERT_NE(chunk, nullptr);
    ASSERT_EQ(chunk->AppendHTML("INLINE", (std::string("<html><body><table>") + c.table + "</table></body></html>").c_str(), ""), 0);
    EXPECT_EQ(Stored(), c.stored);
  }
}

TEST_F(TableAppend, AfterANestedTableTheCellParagraphLosesThePagesInch) {
  // The body's paragraph carries an inch in both offsets of its extension.
  testsupport::ParagraphDefinition page;
  page.length = testsupport::kPabDefinitionFullSize;
  testsupport::CdStream body;
  body.Add(testsupport::PabDefinitionRecord(page));
  body.Add(testsupport::PabReferenceRecord(1));
  body.Add(testsupport::TextRecord("before", {}));
  const plat::NOTEID id = db_.AddDocument({testsupport::CompositeItem("Body", body)});
  item_ = std::make_unique<KavelRTItem>(&session_);
  ASSERT_EQ(item_->Connect("", db_.path().c_str(), id, "Body", 0, ""), 0);
  KavelRTChunk* chunk = item_->DefineChunk("Everything");
  ASSERT_NE(chunk, nullptr);
  ASSERT_EQ(chunk->AppendHTML("INLINE", "<html><body><table><tr><td>a<table><tr><td>in</td></tr></table>z</td>"
                                        "<td>b</td></tr></table></body></html>", ""), 0);
  ASSERT_EQ(item_->Save(), 0);
  item_.reset();
  testsupport::OpenNote note(db_.handle(), id);
  const auto records = testsupport::SplitRecords(testsupport::StoredRecords(note.handle(), "Body"));
  const auto nested_end = std::find_if(records.begin(), records.end(),
                                       [](const auto& r) { return r.signature == kSigNestedTableEnd; });
  ASSERT_NE(nested_end, records.end());
  const auto reference = std::find_if(nested_end, records.end(),
                                      [](const auto& r) { return r.signature == kSigPabReference; });
  ASSERT_NE(reference, records.end());
  const uint16_t after = uint16_t(reference->bytes[2] | reference->bytes[3] << 8);
  EXPECT_NE(after, 1);
  // The definition it names: the page's, an inch less in both offsets.
  const auto definition = std::find_if(records.begin(), reference, [after](const auto& r) {
    return r.signature == kSigPabDefinition && r.bytes.size() >= kPabRecordSize &&
           uint16_t(r.bytes[kPabId] | r.bytes[kPabId + 1] << 8) == after;
  });
  ASSERT_NE(definition, reference);
  const auto word = [&definition](size_t at) { return uint16_t(definition->bytes[at] | definition->bytes[at + 1] << 8); };
  EXPECT_EQ(word(kPabExtension), 0);
  EXPECT_EQ(word(kPabExtension + 4), 0);
  // The text after the nested table stays in its cell, under that paragraph.
  const auto z = std::find_if(reference, records.end(), [](const auto& r) { return r.Text() == "z"; });
  ASSERT_NE(z, records.end());
  EXPECT_TRUE(std::none_of(reference + 1, z, [](const auto& r) { return r.signature == kSigPabReference; }));
}

// A list and a text popup empty the caller's return text; other elements
// leave it as it was.
TEST_F(TableAppend, ListsAndTextPopupsEmptyTheReturnText) {
  struct Case {
    const char* body;
    const char* left;
  } cases[] = {
      {"<ul><li>a</li></ul>", ""},
      {"<abbr title='tip'>t</abbr>", ""},
      {"<p>plain</p>", "kept"},
  };
  KavelRTChunk* chunk = item_->DefineChunk("Everything");
  ASSERT_NE(chunk, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    std::strcpy(session_.ReturnArea, "kept");
    session_.ReturnLength = 4;
    ASSERT_EQ(chunk->AppendHTML("INLINE", (std::string("<html><body>") + c.body + "</body></html>").c_str(), ""), 0);
    EXPECT_EQ(std::string(session_.ReturnArea, session_.ReturnLength), c.left);
  }
}

// A pop-up ends at the end of the element that opened it: an element
// inside it that opened none ends nothing, and one that opened its own ends
// only that one. Its text is held in the Notes character set.
TEST_F(TableAppend, EachPopupEndsAtItsOwnElement) {
  const std::string greek = "\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1";
  const struct {
    std::string html;
    std::string stored;
  } cases[] = {
      {"<acronym title=out>a <abbr>b</abbr> c</acronym> d", "Tbefore Pout Ta  Tb T c /H T d "},
      {"<abbr title=out>a <acronym title=in>b</acronym> c</abbr> d", "Tbefore Pout Ta  Pin Tb /H T c /H T d "},
      {"<abbr title='" + greek + "'>a</abbr>", "Tbefore P" + plat::Utf8ToLmbcs(greek) + " Ta /H "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.html);
    EXPECT_EQ(StoredAfter(c.html), c.stored);
  }
}

// An anchor's name and a link's target are held in the Notes character set,
// like every text of the item; one longer than a record of the item can
// hold keeps the whole characters that fit, and the page is imported.
TEST_F(TableAppend, AnchorAndTargetNamesAreWholeNotesText) {
  std::string long_name;
  for (int i = 0; i < 22000; ++i) long_name += "\xE4\xB8\xAD";  // three bytes in either set
  for (const std::string& name : {std::string("\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1"), long_name}) {
    SCOPED_TRACE(name.size());
    const std::string notes = plat::Utf8ToLmbcs(name);
    for (const uint16_t signature : {kSigAnchor, kSigTargetFrame}) {
      item_ = std::make_unique<KavelRTItem>(&session_);
      note_id_ = db_.AddDocument({testsupport::TextItem("Subject", "x"),
                                  testsupport::CompositeItem("Body", testsupport::CdStream::TextParagraphs({"before"}))});
      ASSERT_EQ(item_->Connect("", db_.path().c_str(), note_id_, "Body", 0, ""), 0);
      KavelRTChunk* chunk = item_->DefineChunk("Everything");
      ASSERT_NE(chunk, nullptr);
      const std::string html = signature == kSigAnchor ? "<a name='" + name + "'>x</a>"
                                                       : "<a href='http://h/' target='" + name + "'>x</a>";
      ASSERT_EQ(chunk->AppendHTML("INLINE", ("<html><body>" + html + "</body></html>").c_str(), ""), 0);
      ASSERT_EQ(item_->Save(), 0);
      testsupport::OpenNote note(db_.handle(), note_id_);
      const auto records = testsupport::SplitRecords(testsupport::StoredRecords(note.handle(), "Body"));
      const auto named = std::find_if(records.begin(), records.end(),
                                      [signature](const auto& r) { return r.signature == signature; });
      ASSERT_NE(named, records.end());
      const size_t head = signature == kSigAnchor ? 10 : 12;
      const size_t length = size_t(named->bytes[4] | named->bytes[5] << 8);
      ASSERT_LE(head + length, named->bytes.size());
      const std::string stored(named->bytes.begin() + long(head), named->bytes.begin() + long(head + length));
      EXPECT_EQ(stored, notes.substr(0, stored.size()));
      EXPECT_EQ(plat::Utf8ToLmbcs(plat::LmbcsToUtf8(stored)), stored) << "a character cut in two";
      EXPECT_GT(stored.size() + 3, std::min(notes.size(), size_t(kLongestConvertible) - head));
    }
  }
}

// A link to an anchor of the document keeps its text as its comment in the
// Notes character set, and names the anchor as its record holds the name.
TEST_F(TableAppend, LinksToAnAnchorKeepNotesText) {
  const std::string greek = "\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1";
  KavelRTChunk* chunk = item_->DefineChunk("Everything");
  ASSERT_NE(chunk, nullptr);
  ASSERT_EQ(chunk->AppendHTML("INLINE", ("<html><body><a href='#" + greek + "'>" + greek + "</a> <a name='" + greek +
                                         "'>t</a></body></html>").c_str(), ""), 0);
  const std::string notes = plat::Utf8ToLmbcs(greek);
  EXPECT_EQ(Stored(), "Tbefore H" + notes + " T" + greek + " /H T  A" + notes + " Tt ");
}

TEST_F(TableAppend, AnchorsAndUrlLinks) {
  KavelRTChunk* chunk = item_->DefineChunk("Everything");
  ASSERT_NE(chunk, nullptr);
  ASSERT_EQ(chunk->AppendHTML("INLINE", "<html><body><a name=top>shown</a><a href='http://h/x'>go <a href='http://i/'>in</a></a>"
                                        "<a href='javascript:alert(1)'>js</a><a href='page.html'>rel</a></body></html>",
                              "BasePathname=/base"), 0);
  // The inner link joins the outer; a script href is no link; a relative
  // href joins the base path with one separator.
  EXPECT_EQ(Stored(), "Tbefore Atop Tshown Hhttp://h/x Tgo  Tin /H Tjs H/base/page.html Trel /H ");
}

// Every text of a link or an anchor is kept, once: an anchor's own text,
// and an anchor or a link inside a link, whose text joins the link, which
// goes on to its own end (an anchor there still marks its place); a link's
// text is only what its element shows.
TEST_F(TableAppend, TextsInsideLinksAndAnchorsAreKeptOnce) {
  const struct {
    const char* html;
    const char* stored;
  } cases[] = {
      {"<a name=ch1>Chapter One</a> rest", "Tbefore Ach1 TChapter One T rest "},
      {"<a href='http://h/x'>go <a name=mid>x</a> more</a> after", "Tbefore Hhttp://h/x Tgo  Amid Tx T more /H T after "},
      {"<a href='http://h/x'>go <a href='http://i/'>in</a> more</a> after", "Tbefore Hhttp://h/x Tgo  Tin T more /H T after "},
      {"<a href='#x'>one <a name=y>two</a> three</a> rest", "Tbefore Hone two three Tone two three /H Ay T rest "},
      {"<a href='http://h/x'>go <a name=in href='http://i/'>x</a></a>", "Tbefore Hhttp://h/x Tgo  Ain Tx /H "},
      // the text of a comment, a script or a style inside a link is none of its text
      {"<a href='#x'>ab<!-- note -->cd</a> rest", "Tbefore Habcd Tabcd /H T rest "},
      {"<a href='#x'>ab<script>run()</script>cd</a> rest", "Tbefore Habcd Tabcd /H T rest "},
      {"<a href='#x'>ab<style>p {}</style><b>cd</b></a> rest", "Tbefore Habcd Tabcd /H T rest "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.html);
    if (!item_) {
      item_ = std::make_unique<KavelRTItem>(&session_);
      note_id_ = db_.AddDocument({testsupport::TextItem("Subject", "x"),
                                  testsupport::CompositeItem("Body", testsupport::CdStream::TextParagraphs({"before"}))});
      ASSERT_EQ(item_->Connect("", db_.path().c_str(), note_id_, "Body", 0, ""), 0);
    }
    KavelRTChunk* chunk = item_->DefineChunk("Everything");
    ASSERT_NE(chunk, nullptr);
    ASSERT_EQ(chunk->AppendHTML("INLINE", (std::string("<html><body>") + c.html + "</body></html>").c_str(), ""), 0);
    EXPECT_EQ(Stored(), c.stored);
  }
}

// The shapes of the renderer's own tables come back as the tables they
// were rendered from: label and header rows become the labels of the rows
// after them and take no row of their own, a tab strip in a table is passed
// over, and the table keeps its row display.
std::string TabLabelRow(const std::string& label) {
  return "<tr class='RTTabTR' style='padding-top:4px;'><td width='100%' style='border: none; ' bgcolor='#FFFFFF'>"
         "<div style='margin-left: 2px; position: relative; margin-top: 2px; '><table style=\"padding:0;\"><tr><td>"
         "<span style=\"font-size: 10pt; \"><font color=\"#000000\" size=\"4\">&#x2302;</font>" +
         label + "&nbsp;</span></td></tr></table></div></td></tr>";
}
std::string CaptionRow(const std::string& caption, int row) {
  return "<tr class='RTCapTblH' id='ctblh1_" + std::to_string(row) +
         "' style='vertical-align:top;'><td><table style=\"border:1px solid #000000;width:100%;\" bgcolor='#FFFFFF'>"
         "<tr onclick=\"switchCaption(2,1," + std::to_string(row) + ")\"><td style='width:95%'>" + caption +
         "</td></tr></table></td></tr>";
}
std::string ContentRow(const std::string& attributes, const std::string& text) {
  return "<tr" + attributes + "><td>" + text + "</td></tr>";
}

TEST_F(TableAppend, RenderedTablesComeBackWithTheirRowLabels) {
  const struct {
    const char* what;
    std::string html;
    std::string stored;
  } cases[] = {
      {"tabbed, label rows", "<table>" + TabLabelRow("One") + ContentRow("", "a") + TabLabelRow("Two") +
                                 ContentRow("", "b") + "</table>",
       "Tbefore D4 B C LOne Ta C LTwo Tb E "},
      {"tabbed, titled rows",
       "<table>" + ContentRow(" id='ttbl1row1' title='First' style='display:block;'", "a") +
           ContentRow(" id='ttbl1row2' title='Second' style='display:none;'", "b") + "</table>",
       "Tbefore D4 B C LFirst Ta C LSecond Tb E "},
      {"caption table", "<table class='RTCapTbl' id='ctbl1'>" + CaptionRow("Cap one", 1) +
                            ContentRow(" id='ctbl1row1'", "a") + CaptionRow("Cap two", 2) +
                            ContentRow(" id='ctbl1row2'", "b") + "</table>",
       "Tbefore D8 B C LCap one Ta C LCap two Tb E "},
      {"caption class in another case", "<table><tr class='rtcaptblh'><td><table><tr><td>Cap</td></tr></table></td></tr>" +
                                            ContentRow("", "a") + "</table>",
       "Tbefore B C TCap C Ta E "},
      {"click-forward table", "<table class='RTClkTbl' id='ktbl1'>" + ContentRow(" id='ktbl1row1'", "a") +
                                  ContentRow(" id='ktbl1row2'", "b") + "</table>",
       "Tbefore D1 B C Ta C Tb E "},
      {"tab strip inside a table",
       "<table><tr><td>x<table><tr><td><font size='4'>&#x2302;</font>Strip</td></tr></table>in</td></tr></table>",
       "Tbefore B C Tx Tin E "},
      {"an ordinary table", "<table>" + ContentRow("", "a") + ContentRow("", "b") + "</table>",
       "Tbefore B C Ta C Tb E "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (!item_) {
      item_ = std::make_unique<KavelRTItem>(&session_);
      note_id_ = db_.AddDocument({testsupport::TextItem("Subject", "x"),
                                  testsupport::CompositeItem("Body", testsupport::CdStream::TextParagraphs({"before"}))});
      ASSERT_EQ(item_->Connect("", db_.path().c_str(), note_id_, "Body", 0, ""), 0);
    }
    KavelRTChunk* chunk = item_->DefineChunk("Everything");
    ASSERT_NE(chunk, nullptr);
    ASSERT_EQ(chunk->AppendHTML("INLINE", ("<html><body>" + c.html + "</body></html>").c_str(), ""), 0);
    EXPECT_EQ(Stored(), c.stored);
  }
}

// A heading first in a cell that already holds text (the content of a cell
// the table had no place for joined it) leaves the text its paragraph and
// starts one of its own after it.
TEST_F(TableAppend, HeadingInACellThatHoldsText) {
  std::string cells;
  for (int i = 0; i < 64; ++i) cells += "<td>c</td>";
  KavelRTChunk* chunk = item_->DefineChunk("Everything");
  ASSERT_NE(chunk, nullptr);
  ASSERT_EQ(chunk->AppendHTML("INLINE", ("<html><body><table><tr>" + cells + "<td><h2>Head</h2></td></tr></table>"
                                         "</body></html>").c_str(), ""), 0);
  ASSERT_EQ(item_->Save(), 0);
  item_.reset();
  testsupport::OpenNote note(db_.handle(), note_id_);
  const auto records = testsupport::SplitRecords(testsupport::StoredRecords(note.handle(), "Body"));
  // From the last cell record on: its paragraph, definition, reference and
  // "c", then the heading in a paragraph with a definition of its own, bold
  // at 16 points.
  size_t last_cell = 0;
  for (size_t i = 0; i < records.size(); ++i)
    if (records[i].signature == kSigTableCell) last_cell = i;
  std::string shape;
  uint8_t heading_size = 0, heading_attributes = 0;
  for (size_t i = last_cell + 1; i < records.size(); ++i) {
    const auto& r = records[i];
    if (r.signature == kSigPabDefinition) shape += "D ";
    else if (r.signature == kSigPabReference) shape += "R ";
    else if (r.signature == kSigParagraph) shape += "P ";
    else if (r.signature == kSigText && !r.Text().empty()) shape += r.Text() + " ";
    if (r.signature == kSigText && r.Text() == "Head") {
      heading_attributes = r.bytes[5];
      heading_size = r.bytes[7];
    }
  }
  EXPECT_EQ(shape.substr(0, shape.find("Head") + 4), "P D R c P D R Head");
  EXPECT_EQ(heading_size, 16) << "h2 at 16 points";
  EXPECT_TRUE(heading_attributes & 0x01) << "bold";
}

// A page appended through a chunk: in the stored item the text that goes
// on in a list item after a nested list has a paragraph of its own without
// the list's bullet, and the next item of the outer list has the bullet.
TEST_F(TableAppend, TextAfterANestedListIsStoredWithoutABullet) {
  KavelRTChunk* chunk = item_->DefineChunk("Everything");
  ASSERT_NE(chunk, nullptr);
  ASSERT_EQ(chunk->AppendHTML("INLINE", "<html><body><p>x</p><ul><li>a<ul><li>b</li></ul>more</li><li>c</li></ul>"
                                        "</body></html>", ""), 0);
  ASSERT_EQ(item_->Save(), 0);
  item_.reset();
  testsupport::OpenNote note(db_.handle(), note_id_);
  const auto records = testsupport::SplitRecords(testsupport::StoredRecords(note.handle(), "Body"));
  std::map<uint16_t, uint16_t> flags;  // definition ID to its flags
  std::map<std::string, uint16_t> paragraph_of;
  uint16_t id = 0;
  for (const auto& r : records) {
    if (r.signature == kSigPabDefinition) flags[uint16_t(r.bytes[4] | (r.bytes[5] << 8))] = uint16_t(r.bytes[62] | (r.bytes[63] << 8));
    if (r.signature == kSigPabReference) id = uint16_t(r.bytes[2] | (r.bytes[3] << 8));
    if (r.signature == kSigText && !r.Text().empty()) paragraph_of[r.Text()] = id;
  }
  for (const char* text : {"a", "b", "more", "c"}) ASSERT_TRUE(flags.count(paragraph_of[text])) << text;
  EXPECT_TRUE(flags[paragraph_of["a"]] & kPabFlagBullet);
  EXPECT_TRUE(flags[paragraph_of["c"]] & kPabFlagBullet);
  EXPECT_FALSE(flags[paragraph_of["more"]] & kPabFlagBullet);
  EXPECT_NE(paragraph_of["more"], paragraph_of["a"]);
}

TEST(LinkParts, AnchorsAndFontSizes) {
  EXPECT_EQ(AnchorOfHref("#sec%202"), "sec 2");
  EXPECT_EQ(AnchorOfHref("x.html#"), "");
  RAZAviZiredod session;
  html_import_context* import = CreateImportContext(&session);
  const struct {
    const char* css;
    const char* word;
  } cases[] = {{"14px", " 11pt"}, {"1.5em", " 15pt"}, {"0.1pc", " 2pt"}, {"12", " 12pt"}, {"9pt", " 9pt"},
               // sizes past a whole number keep to its largest
               {"1e30px", " 2147483647pt"}, {"1e30em", " 2147483647pt"}, {"1e30pc", " 2147483647pt"}};
  for (const auto& c : cases) EXPECT_EQ(LinkFontSizeWord(import, c.css), c.word) << c.css;
  ReleaseImportContext(nullptr, import, true);
}

}  // namespace
