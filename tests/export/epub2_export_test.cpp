// The EPUB 2 package of one item: the "mimetype" entry first and stored,
// the package document's metadata and its manifest of every file, the page
// named by the document's UNID, the NCX, and what epubcheck says of the
// books written from made-up and real notes.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "format/field_layout.h"
#include "platform/charset.h"
#include "platform/names.h"
#include "session/session.h"
#include "tests/support/cd_records.h"
#include "tests/support/cd_records_edits.h"
#include "tests/support/cd_records_forms.h"
#include "tests/render/elements/picture_records.h"
#include "tests/render/elements/table_driver.h"
#include "tests/render/elements/toggled_bodies.h"
#include "tests/support/cd_records_render.h"
#include "tests/support/cd_records_tables.h"
#include "tests/support/cd_stream.h"
#include "tests/support/fixtures.h"
#include "tests/support/picture_documents.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"

namespace {

using testsupport::CdStream;
using testsupport::CompositeItem;
using testsupport::ItemSpec;
using testsupport::TextItem;

constexpr char kEpubCheckJar[] = "/usr/share/java/epubcheck.jar";

std::string Shell(const std::string& command) {
  std::string out;
  if (std::FILE* pipe = popen((command + " 2>&1").c_str(), "r")) {
    char block[4096];
    size_t n;
    while ((n = std::fread(block, 1, sizeof block, pipe)) > 0) out.append(block, n);
    pclose(pipe);
  }
  return out;
}

std::string Entry(const std::string& book, const std::string& name) {
  return Shell("unzip -p '" + book + "' '" + name + "'");
}

size_t CountOf(const std::string& text, const std::string& word) {
  size_t count = 0;
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++count;
  return count;
}

// The pictures a page names inside its book: the sources and the style
// url()s that are neither data nor absolute.
std::vector<std::string> PicturesNamed(const std::string& page) {
  std::vector<std::string> named;
  auto take = [&](const std::string& opening, char closing) {
    for (size_t at = page.find(opening); at != std::string::npos; at = page.find(opening, at + 1)) {
      const size_t start = at + opening.size();
      const std::string name = page.substr(start, page.find(closing, start) - start);
      if (name.rfind("data:", 0) != 0 && name.find("://") == std::string::npos && name[0] != '/' && name[0] != '#')
        named.push_back(name);
    }
  };
  take("src=\"", '"');
  take("url(", ')');
  return named;
}

bool HaveEpubCheck() {
  return std::ifstream(kEpubCheckJar).good() && std::system("java -version >/dev/null 2>&1") == 0;
}

// epubcheck's verdict: empty when the book passes, else its messages. The
// checker costs seconds a book (the JVM's quick compiler alone is enough).
std::string EpubCheckFailures(const std::string& book) {
  const std::string out = Shell("java -XX:TieredStopAtLevel=1 -XX:+UseSerialGC -jar " + std::string(kEpubCheckJar) +
                                " -q '" + book + "'");
  return out.find("ERROR") == std::string::npos && out.find("FATAL") == std::string::npos ? "" : out;
}

class Epub2Export : public testsupport::DataDirTest {
 protected:
  Epub2Export() : db_("epub2.nsf"), session_(std::make_unique<RAZAviZiredod>()) {}

  // The book of a document with the items and a body with a document link.
  std::string Book(const std::string& name, std::vector<ItemSpec> items, const char* options = "") {
    CdStream body = CdStream::TextParagraphs({"Alpha & words", "Beta"});
    return Book(name, std::move(items), body, options);
  }
  // The book of a document with the items and `body` followed by a document link.
  std::string Book(const std::string& name, std::vector<ItemSpec> items, CdStream body, const char* options) {
    body.Add(testsupport::IndexedLinkRecord(0, std::string("Comment\0\0\0", 10)));
    items.push_back(CompositeItem("Body", body));
    items.push_back(testsupport::LinkTableItem({testsupport::LinkBytes(1)}));
    const plat::NOTEID id = db_.AddDocument(items);
    KavelRTItem item(session_.get());
    EXPECT_EQ(item.Connect("", db_.path().c_str(), id, "Body", 0, ""), 0);
    const std::string path = data_dir().File(name);
    // The document holds the values of the body's fields.
    if (values_of_fields_) session_->Globals->lookup_note = item.Handle;
    item.ExportToEPub(path.c_str(), "", options, 0, nullptr);
    session_->Globals->lookup_note = 0;
    EXPECT_EQ(item.Status, 0);
    char unid[kUNIDTextSize] = {};
    unid_ = FormatNoteUNID(item.Handle, unid);
    return path;
  }

  testsupport::TestDatabase db_;
  std::unique_ptr<RAZAviZiredod> session_;
  std::string unid_;
  bool values_of_fields_ = false;
};

TEST_F(Epub2Export, PackageDocumentsAndLayout) {
  const std::string book = Book("titled.epub", {TextItem("Title", "Report <Q1>"), TextItem("Subject", "S")});
  // "mimetype" first: its name at byte 30 of the file, stored (method 0).
  std::ifstream in(book, std::ios::binary);
  std::string head(58, '\0');
  in.read(head.data(), 58);
  EXPECT_EQ(head.substr(30, 8), "mimetype");
  EXPECT_EQ(head[8], 0);
  EXPECT_EQ(head.substr(38, 20), "application/epub+zip");
  EXPECT_NE(Shell("unzip -t '" + book + "'").find("No errors detected"), std::string::npos);
  const std::string listing = Shell("unzip -l '" + book + "'");
  EXPECT_NE(listing.find(unid_ + ".html"), std::string::npos) << listing;
  EXPECT_NE(listing.find("icons/doclink.gif"), std::string::npos) << listing;

  const std::string opf = Entry(book, "content.opf");
  char user[256] = {}, canonical[256] = {}, abbreviated[256] = {};
  uint16_t n = 0;
  ASSERT_EQ(plat::UserNameGet(user, sizeof user, &n), 0);
  ASSERT_EQ(plat::NameCanonicalize(user, canonical, sizeof canonical, &n), 0);
  ASSERT_EQ(plat::NameAbbreviate(canonical, abbreviated, sizeof abbreviated, &n), 0);
  for (const std::string& want :
       {std::string("<dc:publisher>Tarno LSX</dc:publisher>\r\n"), std::string("<dc:language>en</dc:language>"),
        "<dc:creator opf:role=\"aut\">" + std::string(abbreviated) + "</dc:creator>",
        std::string("<dc:title>Report &lt;Q1&gt;</dc:title>"),
        "<item href=\"" + unid_ + ".html\" id=\"html1\" media-type=\"application/xhtml+xml\"/>",
        std::string("href=\"icons/doclink.gif\""), "opf:scheme=\"uuid\">" + unid_.substr(0, 8) + "-"})
    EXPECT_NE(opf.find(want), std::string::npos) << want << "\n" << opf;
  EXPECT_NE(Entry(book, "toc.ncx").find("<text>Report &lt;Q1&gt;</text>"), std::string::npos);

  // dc:title= is the package document's alone; without Title and Subject
  // the book is "Document 1".
  const std::string retitled = Book("retitled.epub", {TextItem("Title", "Kept")}, "dc:title='Given title'");
  EXPECT_NE(Entry(retitled, "content.opf").find("<dc:title>Given title</dc:title>"), std::string::npos);
  EXPECT_NE(Entry(retitled, "toc.ncx").find("<text>Kept</text>"), std::string::npos);
  const std::string untitled = Book("untitled.epub", {});
  EXPECT_NE(Entry(untitled, "content.opf").find("<dc:title>Document 1</dc:title>"), std::string::npos);
  EXPECT_NE(Entry(untitled, "toc.ncx").find("<text>Document 1</text>"), std::string::npos);

  if (!HaveEpubCheck()) GTEST_SKIP() << "epubcheck (java) is not installed";
  EXPECT_EQ(EpubCheckFailures(book), "") << book;
}

// A title longer than its 60 bytes is cut between characters: a character
// that would pass the 60th byte is left out whole, never written in part.
TEST_F(Epub2Export, ALongTitleIsCutBetweenCharacters) {
  const std::string head(59, 'x');
  const std::string title = plat::Utf8ToLmbcs(head + "\xE6\x97\xA5" "tail");  // 日 takes bytes 60 to 62
  ASSERT_EQ(title.substr(0, 59), head);
  const std::string book = Book("long_title.epub", {TextItem("Title", title)});
  EXPECT_NE(Entry(book, "toc.ncx").find("<text>" + head + "</text>"), std::string::npos) << Entry(book, "toc.ncx");
  EXPECT_NE(Entry(book, "content.opf").find("<dc:title>" + head + "</dc:title>"), std::string::npos);
}

// An option's value longer than its 4,095 bytes is cut between characters.
TEST_F(Epub2Export, ALongOptionValueIsCutBetweenCharacters) {
  std::string title = "xx";
  for (int i = 0; i < 2100; ++i) title += "\xC3\xA9";  // é: the 4,095th byte is the first of one
  const std::string options = "dc:title='" + title + "'";
  const std::string opf = Entry(Book("long_option.epub", {TextItem("Title", "Kept")}, options.c_str()), "content.opf");
  EXPECT_NE(opf.find("<dc:title>" + title.substr(0, 4094) + "</dc:title>"), std::string::npos);
}

// What the renderer makes a reader toggle (a collapsible section, as a bar
// the record loop meets and as a section hotspot, collapsed by CSS and by
// the page's script; the tab strip, caption rows and click-forward rows of
// tables) makes a book that epubcheck takes: every picture the page shows
// is in the package, and the markup is what the book's pages may hold (no
// event attributes, headings outside links, no border attribute).
TEST_F(Epub2Export, ToggledElementsMakeValidBooks) {
  auto with_after = [](CdStream body) {
    body.Add(testsupport::ParagraphRecord());
    body.Add(testsupport::PabReferenceRecord(1));
    body.Add(testsupport::TextRecord("after"));
    return body;
  };
  auto section = [&](bool in_hotspot) { return with_after(toggletest::SectionBody(in_hotspot, "Title & more")); };
  auto table = [&](uint8_t display) { return with_after(toggletest::TableBody(display, "Before")); };
  struct toggled_case {
    const char* name;
    const char* options;
    CdStream body;
    std::vector<const char*> texts;  // what the page shows
  };
  const std::vector<const char*> kSectionTexts = {"Title &amp; more", "inside", "after"};
  const std::vector<const char*> kRowTexts = {"row 1", "row 2", "after"};
  const toggled_case kCases[] = {
      {"bar-css", "SectionsInCSS=Yes", section(false), kSectionTexts},
      {"bar-script", "UseJavaScript=Yes", section(false), kSectionTexts},
      {"hotspot-css", "SectionsInCSS=Yes", section(true), kSectionTexts},
      {"hotspot-script", "UseJavaScript=Yes", section(true), kSectionTexts},
      {"hotspot-styled", "SectionsInCSS=Yes BrixLinksSections=Yes", section(true), kSectionTexts},
      {"tabbed", "TabbedTablesInCSS=Yes", table(4), kRowTexts},
      {"click", "OnClickTablesInCSS=Yes", table(1), kRowTexts},
      {"caption", "CaptionTablesInCSS=Yes", table(8), kRowTexts},
  };
  const bool check = HaveEpubCheck();
  for (const toggled_case& k : kCases) {
    SCOPED_TRACE(k.name);
    const std::string book = Book(std::string(k.name) + ".epub", {TextItem("Subject", k.name)}, k.body, k.options);
    const std::string page = Entry(book, unid_ + ".html");
    for (const char* text : k.texts) {
      EXPECT_NE(page.find(text), std::string::npos) << text << "\n" << page;
    }
    if (check) {
      EXPECT_EQ(EpubCheckFailures(book), "") << page;
    }
  }
  if (!check) GTEST_SKIP() << "epubcheck (java) is not installed";
}

// Sections drawn in CSS name their expand and collapse icons relative to the
// page: the book holds both and lists them, and epubcheck takes the book.
TEST_F(Epub2Export, TheSectionIconsThePageNamesAreInTheBook) {
  CdStream body = CdStream::TextParagraphs({"Before"});
  body.Add(testsupport::SectionBarRecord("Bar", 0x0A000001, 0x2)).Add(testsupport::TextRecord("inside"));
  const plat::NOTEID id = db_.AddDocument({TextItem("Subject", "Sections"), CompositeItem("Body", body)});
  KavelRTItem item(session_.get());
  ASSERT_EQ(item.Connect("", db_.path().c_str(), id, "Body", 0, ""), 0);
  const std::string book = data_dir().File("sections.epub");
  item.ExportToEPub(book.c_str(), "", "SectionsInCSS=Yes", 0, nullptr);
  EXPECT_EQ(item.Status, 0);
  const std::string listing = Shell("unzip -l '" + book + "'");
  const std::string opf = Entry(book, "content.opf");
  for (const char* icon : {"icons/expand.gif", "icons/collapse.gif"}) {
    EXPECT_NE(listing.find(icon), std::string::npos) << icon << "\n" << listing;
    EXPECT_NE(opf.find(std::string("href=\"") + icon + "\""), std::string::npos) << icon << "\n" << opf;
  }
  if (!HaveEpubCheck()) GTEST_SKIP() << "epubcheck (java) is not installed";
  EXPECT_EQ(EpubCheckFailures(book), "") << book;
}

// Markup an OPS 2 page cannot hold: event attributes stored in any case
// (a table cell's, a link's in pass-through HTML), a script element and an
// applet in pass-through HTML, text that follows a table with no paragraph
// of its own, and tables nested in a
// table's cells as an outline page holds them. The page keeps what each
// shows, none of the events or the script, and epubcheck takes the book.
TEST_F(Epub2Export, EventsScriptsAndTextAfterTablesMakeAValidBook) {
  using testsupport::TextRecord;
  tabletest::Table inner = tabletest::Grid(1, 2);
  inner.nested = true;
  inner.cells[0].content = {testsupport::PabReferenceRecord(1), TextRecord("inner one")};
  inner.cells[1].content = {testsupport::CellHtmlAttributesRecord({"", "", "", "", "OnMouseOver=hi()", ""}),
                            testsupport::PabReferenceRecord(1), TextRecord("inner two")};
  CdStream nested;
  tabletest::AddTable(nested, inner);
  tabletest::Table outer = tabletest::Grid(1, 2);
  outer.cells[0].content = {testsupport::PabReferenceRecord(1), TextRecord("outer")};
  outer.cells[1].content = {testsupport::Bytes(nested.Records().begin(), nested.Records().end())};
  CdStream body;
  tabletest::AddTable(body, outer);
  body.Add(TextRecord("after the table"));
  body.Add(testsupport::ParagraphRecord());
  body.Add(testsupport::PassthruBeginRecord());
  body.Add(TextRecord("<A HREF=\"#_TOP_\" OnClick=\"go()\" onMouseOut='x()'>link</A><SCRIPT>go();</SCRIPT>"
                      "<APPLET CODE=A.class WIDTH=10 HEIGHT=10><PARAM NAME=p VALUE=v>Shown without Java</APPLET>"));
  body.Add(testsupport::PassthruEndRecord());
  const std::string book = Book("events.epub", {TextItem("Subject", "Events")}, body, "");
  const std::string page = Entry(book, unid_ + ".html");
  for (const char* text : {"inner one", "inner two", "outer", "after the table", "link", "Shown without Java"})
    EXPECT_NE(page.find(text), std::string::npos) << text << "\n" << page;
  for (const char* gone : {"onclick", "OnClick", "onmouse", "OnMouse", "<script", "go();", "applet", "A.class"})
    EXPECT_EQ(page.find(gone), std::string::npos) << gone << "\n" << page;
  if (!HaveEpubCheck()) GTEST_SKIP() << "epubcheck (java) is not installed";
  EXPECT_EQ(EpubCheckFailures(book), "") << page;
}

// The pictures the page shows are in the book and listed, named from the
// page; a picture whose bytes the note does not hold leaves no reference in
// the page, and the book stays valid.
TEST_F(Epub2Export, ThePicturesThePageShowsAreInTheBook) {
  using namespace testsupport;
  const Bytes gif = StoredPictureGif();
  CdStream body = CdStream::TextParagraphs({"Before"});
  body.Add(GraphicRecord()).Add(GifHeader(uint32_t(gif.size()))).Add(ImageSegmentRecord(gif));
  body.Add(ParagraphRecord()).Add(PabReferenceRecord(1)).Add(TextRecord("between"));
  body.Add(GraphicRecord()).Add(GifHeader(uint32_t(gif.size())));  // its bytes are not in the note
  body.Add(ParagraphRecord()).Add(PabReferenceRecord(1)).Add(TextRecord("after"));
  const std::string book = Book("pictures.epub", {TextItem("Subject", "Pictures")}, body, "");
  const std::string page = Entry(book, unid_ + ".html");
  for (const char* text : {"Before", "between", "after"}) EXPECT_NE(page.find(text), std::string::npos) << page;
  EXPECT_EQ(CountOf(page, "<img src=\"images/"), 1u) << page;
  const size_t from = page.find("<img src=\"images/");
  ASSERT_NE(from, std::string::npos) << page;
  const size_t start = from + 10;
  const std::string picture = page.substr(start, page.find('"', start) - start);
  EXPECT_EQ(Entry(book, picture), std::string(gif.begin(), gif.end())) << picture;
  EXPECT_NE(Entry(book, "content.opf").find("href=\"" + picture + "\""), std::string::npos) << picture;
  if (!HaveEpubCheck()) GTEST_SKIP() << "epubcheck (java) is not installed";
  EXPECT_EQ(EpubCheckFailures(book), "") << page;
}

// A button on an OPS 2 page, which holds no form controls, is its caption
// as text; the book stays valid.
TEST_F(Epub2Export, AButtonIsItsCaptionAsText) {
  CdStream body = CdStream::TextParagraphs({"Before"});
  body.Add(testsupport::HotspotBeginRecord(3)).Add(testsupport::ButtonRecord("Press me"));
  body.Add(testsupport::Record(114, {0, 0, 0xD4, 0xD0, 0xC8, 0}));  // its background colour
  body.Add(testsupport::HotspotEndRecord()).Add(testsupport::TextRecord("after"));
  const std::string book = Book("button.epub", {TextItem("Subject", "Button")}, body, "");
  const std::string page = Entry(book, unid_ + ".html");
  for (const char* text : {"Before", "Press me", "after"}) EXPECT_NE(page.find(text), std::string::npos) << page;
  EXPECT_EQ(page.find("button"), std::string::npos) << page;
  if (!HaveEpubCheck()) GTEST_SKIP() << "epubcheck (java) is not installed";
  EXPECT_EQ(EpubCheckFailures(book), "") << page;
}

// A book's page holds no form controls: each field, choice list and
// embedded control is its value, or its chosen choices, as text.
TEST_F(Epub2Export, FormControlsAreTheirValuesAsText) {
  using testsupport::Bytes;
  using testsupport::EmbeddedControlRecord;
  using testsupport::KeywordChoicesRecord;
  using testsupport::NamedFieldRecord;
  auto control = [](CdStream& body, std::vector<Bytes> records) {
    body.Add(testsupport::BeginRecord(0xFFAD)).Add(testsupport::HotspotBeginRecord(28));
    for (const Bytes& r : records) body.Add(r);
    body.Add(testsupport::HotspotEndRecord()).Add(testsupport::EndRecord(174)).Add(testsupport::TextRecord(" / "));
  };
  CdStream body = CdStream::TextParagraphs({"Before"});
  // fields: a text field of an embedded control, a keyword list, radio
  // buttons and check boxes
  body.Add(NamedFieldRecord(0, cdfield::kText, "Comment")).Add(EmbeddedControlRecord(3, 0));
  body.Add(testsupport::TextRecord(" / "));
  body.Add(NamedFieldRecord(cdfield::kKeywords, cdfield::kText, "Status", {"Open|1", "Closed & done|2"}));
  body.Add(testsupport::TextRecord(" / "));
  body.Add(NamedFieldRecord(cdfield::kKeywords | cdfield::kRadio, cdfield::kText, "Priority", {"High", "Low"}));
  body.Add(testsupport::TextRecord(" / "));
  body.Add(NamedFieldRecord(cdfield::kKeywords | cdfield::kCheckBox, cdfield::kTextList, "Days", {"Mon", "Tue", "Wed"}));
  body.Add(testsupport::TextRecord(" / "));
  // a keyword record standing alone, and embedded controls: a combo box, a
  // list box, text boxes, a colour and a time zone
  body.Add(KeywordChoicesRecord(cdkeyword::kRadio, {{"Unpicked"}, {"Picked one", true}}));
  body.Add(testsupport::TextRecord(" / "));
  control(body, {KeywordChoicesRecord(0, {{"Red"}, {"Green", true}}), EmbeddedControlRecord(1, 0)});
  control(body, {KeywordChoicesRecord(0, {{"Ash", true}, {"Elm"}, {"Oak", true}}), EmbeddedControlRecord(2, 1)});
  control(body, {EmbeddedControlRecord(0, 0), testsupport::TextRecord("typed <words>")});
  control(body, {EmbeddedControlRecord(0, 1), testsupport::TextRecord("read only")});
  control(body, {testsupport::TextRecord("00ff8000"), EmbeddedControlRecord(7, 0)});
  control(body, {testsupport::TextRecord("Z=5$DO=0"), EmbeddedControlRecord(6, 0)});
  body.Add(testsupport::TextRecord("after"));
  values_of_fields_ = true;
  const std::string book =
      Book("form.epub",
           {TextItem("Subject", "Form"), TextItem("Comment", "a remark"), TextItem("Status", "2"),
            TextItem("Priority", "high"), testsupport::TextListItem("Days", {"Mon", "Wed"})},
           body, "");
  const std::string page = Entry(book, unid_ + ".html");
  for (const char* text : {"Before", "a remark", "Closed &amp; done", "High", "Mon, Wed", "Picked one", "Green",
                           "Ash, Oak", "typed &lt;words&gt;", "read only", "#ff8000", "GMT-05:00", "after"})
    EXPECT_NE(page.find(text), std::string::npos) << text << "\n" << page;
  for (const char* text : {"<input", "<select", "<option", "<label", "<fieldset", "<textarea", "Unpicked", "Elm"})
    EXPECT_EQ(page.find(text), std::string::npos) << text << "\n" << page;
  if (!HaveEpubCheck()) GTEST_SKIP() << "epubcheck (java) is not installed";
  EXPECT_EQ(EpubCheckFailures(book), "") << page;
}

// Pictures with image maps whose stored names are no valid ids (a digit
// first, a blank, a non-ASCII letter, the same name twice) and areas with
// and without alternative text: XHTML 1.1 takes a map by its id alone, each
// usemap names its own map, every area has an alt, every link is kept, and
// the book passes epubcheck.
TEST_F(Epub2Export, ImageMapsAreWrittenAsXhtml11TakesThem) {
  using namespace testsupport;
  const Bytes gif = StoredPictureGif();
  HtmlAttributes titled;
  titled.id = "tower";
  titled.title = "The tower";
  CdStream body = CdStream::TextParagraphs({"Before"});
  for (const char* link : {"http://example.com/one", "http://example.com/two"}) {
    body.Add(GraphicRecord()).Add(GifHeader(uint32_t(gif.size()))).Add(ImageSegmentRecord(gif)).Add(EndRecord(153));
    body.Add(BeginRecord(0xFFF4)).Add(picturetest::MapRecord("1 Karte \x84"));
    body.Add(BeginRecord(0xFFF5)).Add(picturetest::Area(1, {0, 0, 4, 4})).Add(picturetest::UrlLink(link));
    body.Add(EndRecord(0xFFF5));
    body.Add(BeginRecord(0xFFF5)).Add(picturetest::Area(2, {4, 4, 8, 8})).Add(HtmlAttributesRecord(titled));
    body.Add(picturetest::UrlLink(link + std::string("#tower"))).Add(EndRecord(0xFFF5));
    body.Add(BeginRecord(0xFFF5)).Add(picturetest::Area(4, {})).Add(EndRecord(0xFFF5)).Add(EndRecord(0xFFF4));
    body.Add(ParagraphRecord()).Add(PabReferenceRecord(1)).Add(TextRecord("between"));
  }
  const std::string book = Book("maps.epub", {TextItem("Subject", "Maps")}, body, "");
  const std::string page = Entry(book, unid_ + ".html");
  EXPECT_EQ(page.find("<map name="), std::string::npos) << page;
  std::vector<std::string> ids;
  for (size_t at = page.find("<map id=\""); at != std::string::npos; at = page.find("<map id=\"", at + 1)) {
    const size_t start = at + 9;
    ids.push_back(page.substr(start, page.find('"', start) - start));
    EXPECT_NE(page.find("usemap=\"#" + ids.back() + "\""), std::string::npos) << ids.back() << "\n" << page;
  }
  ASSERT_EQ(ids.size(), 2u) << page;
  EXPECT_NE(ids[0], ids[1]) << page;
  EXPECT_EQ(CountOf(page, "<area "), 6u) << page;
  EXPECT_EQ(CountOf(page, " alt=\"The tower\""), 2u) << page;
  for (const char* link : {"http://example.com/one", "http://example.com/two"})
    EXPECT_EQ(CountOf(page, std::string("href=\"") + link), 2u) << link << "\n" << page;
  if (!HaveEpubCheck()) GTEST_SKIP() << "epubcheck (java) is not installed";
  EXPECT_EQ(EpubCheckFailures(book), "") << page;
}

TEST_F(Epub2Export, RealCompositeItemsMakeValidBooks) {
  if (testsupport::FixtureNotes().empty()) GTEST_SKIP() << "no fixture notes (TARNO_FIXTURES)";
  std::vector<std::string> books;
  int n = 0;
  for (const testsupport::FixtureComposite& composite : testsupport::FixtureComposites(testsupport::FixtureNotes())) {
    const plat::NOTEID id = db_.AddDocument(composite.note->items);
    KavelRTItem item(session_.get());
    if (item.Connect("", db_.path().c_str(), id, composite.item_name.c_str(), 0, "") != 0) continue;
    const std::string path = data_dir().File("real" + std::to_string(n++) + ".epub");
    item.ExportToEPub(path.c_str(), "", "", 0, nullptr);
    EXPECT_EQ(item.Status, 0) << path;
    books.push_back(path);
  }
  ASSERT_FALSE(books.empty());
  // Every picture a page names (a source, a style's url()) is in its book.
  for (const std::string& b : books) {
    const std::string listing = Shell("unzip -Z1 '" + b + "'");
    for (const std::string& picture : PicturesNamed(Shell("unzip -p '" + b + "' '*.html'")))
      EXPECT_NE(listing.find(picture + "\n"), std::string::npos) << b << ": " << picture;
  }
  // One unzip tests every book (it takes a wildcard of archives).
  const std::string tested = Shell("unzip -tq '" + data_dir().File("real*.epub") + "'");
  EXPECT_EQ(CountOf(tested, "No errors detected"), books.size()) << tested;
  if (!HaveEpubCheck()) GTEST_SKIP() << "epubcheck (java) is not installed";
  // epubcheck takes seconds a book: the largest book is checked, every book
  // with TARNO_EPUBCHECK_ALL set.
  if (std::getenv("TARNO_EPUBCHECK_ALL")) {
    for (const std::string& b : books) EXPECT_EQ(EpubCheckFailures(b), "") << b;
    return;
  }
  size_t largest = 0;
  std::streamoff most = -1;
  for (size_t i = 0; i < books.size(); ++i) {
    std::ifstream file(books[i], std::ios::binary | std::ios::ate);
    if (file.tellg() > most) most = file.tellg(), largest = i;
  }
  EXPECT_EQ(EpubCheckFailures(books[largest]), "") << books[largest];
}

}  // namespace
