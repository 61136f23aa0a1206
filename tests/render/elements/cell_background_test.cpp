// Background pictures of table cells: the image resource a cell names, its
// URL in the cell's style and background attribute, and its file in the
// base folder when resources go to disk.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "copy/copy.h"
#include "tests/support/record_nodes.h"
#include "tests/support/shown_messages.h"
#include "tests/support/temp_dir.h"
#include "tests/render/elements/table_driver.h"

namespace {

using namespace tabletest;
using testsupport::ByteWriter;
using testsupport::RenderHarness;

Bytes ResourceRecord(const std::string& name, bool formula = false) {
  ByteWriter w;
  w.U32(formula ? 1 : 0).U16(3).U16(19).U16(uint16_t(name.size())).U16(0).U16(0).Zeros(8);
  w.Zeros(8).Text(name);
  return testsupport::Record(kSigResourceFF78, w.Take());
}

// A reference record of another kind than the image resource a background names.
Bytes OtherResourceRecord(const std::string& name) {
  ByteWriter w;
  w.U32(0).U16(3).U16(1).U16(uint16_t(name.size())).U16(0).U16(0).Zeros(8);
  w.Zeros(8).Text(name);
  return testsupport::Record(kSigResourceFF78, w.Take());
}

Bytes OptionsRecord(uint8_t repeat) {
  ByteWriter w;
  w.U8(repeat).Zeros(5);
  return testsupport::Record(kSigCellBackground, w.Take());
}

// A grid whose cells have coloured borders: in the CSS-border mode their
// style shows their background pictures.
Table BorderedGrid(int rows, int columns) {
  Table t = Grid(rows, columns);
  t.pre.border_colour_flags = 1;
  return t;
}

// One cell with the given content records, rendered.
std::string RenderCell(RenderHarness& h, const std::vector<Bytes>& content, const testsupport::RenderSetup& setup) {
  Table t = BorderedGrid(1, 1);
  t.cells[0].content = content;
  return RenderTables(h, Stream(t), setup).output;
}

TEST(CellBackground, StyleAndAttributeOfTheNamedResource) {
  struct Case {
    const char* name;
    std::vector<Bytes> content;
    bool mime;
    std::vector<const char*> expected;
  };
  const Case cases[] = {
      {"name cut at its bar, slashes as underscores", {ResourceRecord("pics/a|b")}, false,
       {"background-image: url(pics_a);background-repeat:repeat;", " background=\"pics_a\""}},
      {"repeat code 5 stretches the picture", {ResourceRecord("a.gif"), OptionsRecord(5)}, false,
       {"background-repeat:repeat;background-position:left top;background-size:100% 100%;"}},
      {"repeat code 6 centres it once", {ResourceRecord("a.gif"), OptionsRecord(6)}, false,
       {"background-repeat:no-repeat;background-position:center;"}},
      {"the first reference that names an image, after the cell's attributes and another kind's",
       {testsupport::CellHtmlAttributesRecord({"own", "", "", "", "", ""}), OtherResourceRecord("x.gif"),
        ResourceRecord("a.gif"), ResourceRecord("b.gif")},
       false,
       {"background-image: url(a.gif);", " background=\"a.gif\"", " id=\"own\""}},
      {"mail bodies refer to the content id", {ResourceRecord("a.gif")}, true,
       {"url(cid:a.gif)", " background=\"cid:a.gif\""}},
      {"a formula's text list joined by semicolons", {ResourceRecord("\"x\" : \"y\"", true)}, false,
       {"url(x;y)"}},
      {"characters that would end the URL are encoded", {ResourceRecord("a b'(c).gif")}, false,
       {"url(a%20b%27%28c%29.gif)"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    RenderHarness h;
    const std::string out = RenderCell(h, k.content, {"HTML", "CSSBorders=Yes", k.mime});
    for (const char* e : k.expected) EXPECT_NE(out.find(e), std::string::npos) << e << "\n" << out;
  }
  RenderHarness h;
  EXPECT_EQ(RenderCell(h, {}, {"HTML", "CSSBorders=Yes"}).find("background-image"), std::string::npos);
}

// A resource name whose encoded URL is long: the whole URL stands in the
// cell's style, which the cell's border then ends, whichever border form the
// table takes.
TEST(CellBackground, ALongURLIsKeptWholeBeforeTheBorder) {
  std::string name, encoded;
  for (int i = 0; i < 120; ++i) name += "a'", encoded += "a%27";
  for (const bool coloured : {false, true}) {
    SCOPED_TRACE(coloured ? "coloured borders" : "plain borders");
    Table t = coloured ? BorderedGrid(1, 1) : Grid(1, 1);
    t.cells[0].content = {ResourceRecord(name + ".gif")};
    RenderHarness h;
    const std::string out = RenderTables(h, Stream(t), {"HTML", "CSSBorders=Yes"}).output;
    const size_t url = out.find("url(" + encoded + ".gif);");
    ASSERT_NE(url, std::string::npos) << out;
    EXPECT_NE(out.find("border:1px", url), std::string::npos) << out;
  }
}

// A cell's background picture is shown whatever its table's borders: none,
// widths that differ from cell to cell, borders without colour, or no CSS
// borders at all.
TEST(CellBackground, ShownWhateverTheBorders) {
  struct Case {
    const char* name;
    uint16_t first_widths, second_widths;
    bool coloured;
    const char* options;
  } cases[] = {
      {"borderless", 0, 0, false, "CSSBorders=Yes"},
      {"borderless with coloured borders", 0, 0, true, "CSSBorders=Yes"},
      {"widths differ", 0x1111, 0x2121, false, "CSSBorders=Yes"},
      {"plain borders", 0x1111, 0x1111, false, "CSSBorders=Yes"},
      {"no CSS borders", 0x1111, 0x2121, false, "CSSBorders=No"},
      {"no CSS borders, borderless", 0, 0, false, "CSSBorders=No"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Table t = k.coloured ? BorderedGrid(1, 2) : Grid(1, 2);
    t.cells[0].record.border_widths = k.first_widths;
    t.cells[1].record.border_widths = k.second_widths;
    t.cells[0].content = {ResourceRecord("a.gif")};
    t.cells[1].content = {ResourceRecord("b.gif")};
    RenderHarness h;
    const std::string out = RenderTables(h, Stream(t), {"HTML", k.options}).output;
    EXPECT_NE(out.find("background-image: url(a.gif);"), std::string::npos) << out;
    EXPECT_NE(out.find("background-image: url(b.gif);"), std::string::npos) << out;
  }
}

TEST(CellBackground, SavedUnderTheBasePathWithGifAdded) {
  testsupport::TempDataDir dir("cell-backgrounds");
  const std::string base = dir.path() + "/out";
  RenderHarness h;
  Table t = BorderedGrid(1, 3);
  t.cells[0].content = {ResourceRecord("logo")};
  t.cells[1].content = {ResourceRecord("missing")};
  t.cells[2].content = {ResourceRecord("gone.gif|gone.gif")};
  h.SetRecords(Stream(t));
  const std::string gif = "GIF89a\x01\x00\x01\x00\x00\x00\x00;";
  testsupport::RecordNodeList picture({testsupport::GraphicRecord(), testsupport::ImageHeaderRecord(1, 1),
                                       testsupport::ImageSegmentRecord(Bytes(gif.begin(), gif.end()))});
  ASSERT_EQ(CreateImageResourceNote("logo", picture.first(), h.item().DatabaseHandle, 0), 0);
  render_info* c =
      h.Prepare({"HTML", "CSSBorders=Yes ImageHandling=DISK ImageResourceToDisk=Yes BasePathname=" + base});
  TableRun run;
  std::vector<std::string> shown;
  {
    testsupport::ShownMessages messages;
    run = RunTables(c);
    shown = messages.texts();
  }
  EXPECT_EQ(run.status, 0) << "a resource no database holds is not shown, and the table goes on";
  // The user is told of the picture left out, not only the log.
  // A name stored with its alias is named once.
  EXPECT_EQ(shown, (std::vector<std::string>{"TARNO: The cell background 'missing' is not in the database",
                                             "TARNO: The cell background 'gone.gif' is not in the database"}));
  EXPECT_TRUE(std::filesystem::exists(base + "/logo.gif"));
  EXPECT_NE(run.output.find("url(logo.gif)"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("missing"), std::string::npos) << run.output;
}

}  // namespace
