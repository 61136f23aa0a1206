// The EPUB 3 book of a collection: the package's layout, where the contents
// goes, the titles, the NCX tree, the rendering choices, and what epubcheck
// and unzip say of books made from made-up and real notes.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "KavelRTItem.h"
#include "collection/export/epub_book.h"
#include "format/record_layout.h"
#include "platform/charset.h"
#include "tests/collection/collection_fixture.h"
#include "tests/render/elements/picture_records.h"
#include "tests/render/elements/table_driver.h"
#include "tests/render/elements/toggled_bodies.h"
#include "tests/support/cd_records.h"
#include "tests/support/cd_records_edits.h"
#include "tests/support/cd_records_render.h"
#include "tests/support/cd_records_tables.h"
#include "tests/support/cd_stream.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/fixtures.h"
#include "tests/support/non_latin_notes.h"
#include "tests/support/picture_documents.h"
#include "tests/support/occurrences.h"

using testsupport::Occurrences;

namespace {

using namespace collection_test;
using testsupport::ByteWriter;
using testsupport::CdStream;
using testsupport::CompositeItem;
using testsupport::ItemSpec;
using testsupport::TestDatabase;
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

bool HaveEpubCheck() {
  return std::ifstream(kEpubCheckJar).good() && std::system("java -version >/dev/null 2>&1") == 0;
}

// Empty when every book passes, else epubcheck's messages. The checker
// costs seconds a book: the books are checked side by side. With
// `missing_resources`, an error for a resource that is not there (RSC-007:
// a picture a real note names but its database does not hold) is the
// data's and passes.
std::string EpubCheckFailures(const std::vector<std::string>& books, bool missing_resources = false) {
  std::string command;
  for (const std::string& book : books)
    command += "java -XX:TieredStopAtLevel=1 -XX:+UseSerialGC -jar " + std::string(kEpubCheckJar) + " -q '" + book + "' 2>&1 & ";
  const std::string out = Shell(command + "wait");
  std::string failures;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("ERROR") == std::string::npos && line.find("FATAL") == std::string::npos) continue;
    if (missing_resources && line.find("RSC-007") != std::string::npos && line.find("FATAL") == std::string::npos)
      continue;
    failures += line + "\n";
  }
  return failures.empty() ? "" : out;
}

size_t At(const std::string& text, const std::string& word) { return text.find(word); }

class EpubBook : public CollectionFixture {
 protected:
  // Documents with a subject and a body, in a database of the file name; the
  // collection holds them all.
  void Fill(const std::vector<std::vector<ItemSpec>>& documents, const std::string& file = "epub3.nsf") {
    ids_.clear();
    db_ = std::make_unique<TestDatabase>(file);
    for (std::vector<ItemSpec> items : documents) {
      bool has_body = false;
      for (const ItemSpec& i : items) has_body = has_body || i.name == "Body";
      if (!has_body) items.push_back(CompositeItem("Body", CdStream::TextParagraphs({"Body text & more"})));
      ids_.push_back(db_->AddDocument(items));
    }
    ASSERT_EQ(C()->AddByFormula("", file.c_str(), "SELECT @All", ""), documents.size());
  }
  void FillNumbered(int n) {
    std::vector<std::vector<ItemSpec>> documents;
    for (int i = 1; i <= n; ++i) documents.push_back({TextItem("Subject", "Doc " + std::to_string(i))});
    Fill(documents);
  }
  std::string Book(const std::string& name, const std::string& options, KavelCollection* c = nullptr) {
    const std::string path = (Folder() / name).string();
    const std::string all = "Title=Subject " + options;
    (c ? c : C())->ExportToEPub(path.c_str(), "", all.c_str(), 0, nullptr, nullptr, nullptr);
    return path;
  }
  // The idrefs of the spine, in order, joined by spaces.
  static std::string Spine(const std::string& opf) {
    std::string out;
    const size_t start = opf.find("<spine"), end = opf.find("</spine>");
    for (size_t at = opf.find("idref=\"", start); at < end; at = opf.find("idref=\"", at + 1)) {
      const size_t from = at + 7;
      out += (out.empty() ? "" : " ") + opf.substr(from, opf.find('"', from) - from);
    }
    return out;
  }

  // The UNID text of the i-th document added.
  std::string UnidOf(size_t i) const {
    const std::string page = Page(i);
    return page.substr(11, 32);
  }

  // The page entry of the i-th document added.
  std::string Page(size_t i) const {
    const plat::UNIVERSALNOTEID unid = UnidOfNote(db_->handle(), ids_[i]);
    char text[64];
    std::snprintf(text, sizeof text, "EPUB/xhtml/%08X%08X%08X%08X.xhtml", unid.File.Innards[1], unid.File.Innards[0],
                  unid.Note.Innards[1], unid.Note.Innards[0]);
    return text;
  }

  std::unique_ptr<TestDatabase> db_;
  std::vector<plat::NOTEID> ids_;
};

// A book that cannot be written whole leaves the file that stood at its path
// as it was, and no part of itself beside it; written whole, it replaces it.
TEST_F(EpubBook, ABookThatCannotBeWrittenWholeLeavesTheFileAsItWas) {
  FillNumbered(3);
  const std::filesystem::path folder = Folder() / "full";
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  const std::string path = (folder / "book.epub").string();
  std::ofstream(path) << "old";
  auto files = [&] {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    return names;
  };
  const std::vector<std::string> only_the_book{"book.epub"};
  auto head = [&] {
    std::ifstream in(path, std::ios::binary);
    std::string text(38, '\0');
    in.read(text.data(), 38);
    return text.substr(0, size_t(in.gcount()));
  };
  {
    testsupport::FileSizeLimit limit(512);
    (void)C()->ExportToEPub(path.c_str(), "", "Title=Subject RenderWithForm=No", 0, nullptr, nullptr, nullptr);
    EXPECT_NE(C()->Status, 0);
  }
  EXPECT_EQ(head(), "old");
  EXPECT_EQ(files(), only_the_book);
  C()->Status = 0;  // the failure's word stays with the collection
  C()->Error = 0;
  (void)C()->ExportToEPub(path.c_str(), "", "Title=Subject RenderWithForm=No", 0, nullptr, nullptr, nullptr);
  EXPECT_EQ(C()->Status, 0);
  EXPECT_EQ(head().substr(30), "mimetype");
  EXPECT_EQ(files(), only_the_book);
}

TEST_F(EpubBook, MimetypeComesFirstStoredAndTheRestDeflated) {
  FillNumbered(2);
  const std::string book = Book("layout.epub", "RenderWithForm=No");
  EXPECT_EQ(C()->Status, 0);
  std::ifstream in(book, std::ios::binary);
  std::string head(58, '\0');
  in.read(head.data(), 58);
  EXPECT_EQ(head.substr(30, 8), "mimetype");
  EXPECT_EQ(head[8], 0);                       // stored
  EXPECT_EQ(static_cast<unsigned char>(head[18]), 20);  // 20 bytes
  EXPECT_EQ(head.substr(38, 20), "application/epub+zip");
  const std::string verbose = Shell("unzip -v '" + book + "'");
  size_t stored = 0;
  for (size_t at = verbose.find(" Stored "); at != std::string::npos; at = verbose.find(" Stored ", at + 1)) ++stored;
  EXPECT_EQ(stored, 1u) << verbose;
  EXPECT_NE(Shell("unzip -t '" + book + "'").find("No errors detected"), std::string::npos);
}

TEST_F(EpubBook, TheContentsGoesAfterTheDocumentsTheOptionSays) {
  FillNumbered(3);
  const struct {
    const char* options;
    const char* spine;
  } cases[] = {
      {"", "html_toc html1 html2 html3"},
      {"TOCPositionAfter=0", "html_toc html1 html2 html3"},
      {"TOCPositionAfter=1", "html1 html_toc html2 html3"},
      {"TOCPositionAfter=3", "html1 html2 html3 html_toc"},
      {"TOCPositionAfter=5", "html1 html2 html3 html_toc"},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string book = Book("toc" + std::to_string(n++) + ".epub", std::string("RenderWithForm=No ") + c.options);
    const std::string opf = Entry(book, "EPUB/content.opf");
    EXPECT_EQ(Spine(opf), c.spine) << c.options;
    // The manifest holds the block once, in the spine's order.
    EXPECT_LT(At(opf, "id=\"html_toc\""), At(opf, "<spine"));
    EXPECT_EQ(opf.find("id=\"html_toc\"", At(opf, "id=\"html_toc\"") + 1), std::string::npos);
  }
}

TEST_F(EpubBook, AContentsThresholdAboveTheCountLeavesTheTreeOnly) {
  FillNumbered(2);
  const std::string book = Book("threshold.epub", "RenderWithForm=No IncludeTOC=3");
  const std::string listing = Shell("unzip -l '" + book + "'");
  EXPECT_EQ(listing.find("nav.xhtml"), std::string::npos) << listing;
  const std::string opf = Entry(book, "EPUB/content.opf");
  EXPECT_EQ(opf.find("html_toc"), std::string::npos);
  EXPECT_EQ(Spine(opf), "html1 html2");
  const std::string ncx = Entry(book, "EPUB/toc.ncx");
  EXPECT_EQ(ncx.find("xhtml/nav.xhtml"), std::string::npos);
  EXPECT_NE(ncx.find("<text>Doc 1</text>"), std::string::npos) << ncx;
  EXPECT_NE(ncx.find("<text>Doc 2</text>"), std::string::npos);
  EXPECT_NE(ncx.find("playOrder=\"2\""), std::string::npos);
}

TEST_F(EpubBook, TitlesOfTheBookAndTheContents) {
  FillNumbered(2);
  KavelCollection one(S());
  ASSERT_EQ(one.AddByFormula("", "epub3.nsf", "SELECT Subject = \"Doc 1\"", ""), 1u);
  const struct {
    KavelCollection* c;
    const char* options;
    std::string opf_title, ncx_title;
  } cases[] = {
      {&one, "", "Doc 1", "Doc 1"},
      {C(), "", "EPub File: " + (Folder() / "t1.epub").string(), "Untitled collection"},
      {C(), "dc:title=", "Untitled collection", "Untitled collection"},
      {C(), "dc:title='A <b> & c'", "A &lt;b&gt; &amp; c", "A &lt;b&gt; &amp; c"},
      // An option's text is in the platform's set; the book is UTF-8.
      {C(), "dc:title='M\x81ller'", "M\xC3\xBCller", "M\xC3\xBCller"},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string book = Book("t" + std::to_string(n++) + ".epub", std::string("RenderWithForm=No ") + c.options, c.c);
    EXPECT_NE(Entry(book, "EPUB/content.opf").find("<dc:title>" + c.opf_title + "</dc:title>"), std::string::npos)
        << c.options << Entry(book, "EPUB/content.opf");
    EXPECT_NE(Entry(book, "EPUB/toc.ncx").find("<text>" + c.ncx_title + "</text>"), std::string::npos) << c.options;
  }
  const std::string amp = Book("amp.epub", "RenderWithForm=No TOCTitle='Q&A'");
  EXPECT_NE(Entry(amp, "EPUB/xhtml/nav.xhtml").find("<h1>Q&amp;A</h1>"), std::string::npos);
  const std::string utf8 = Book("utf8.epub", "RenderWithForm=No TOCTitle='Gr\x81\xE1" "e' TitlePage='\x81" "ber' "
                                             "dc:creator='J\x81rgen' dc:description='\x81' BookProducedBy='\x94'");
  EXPECT_NE(Entry(utf8, "EPUB/xhtml/nav.xhtml").find("<h1>Gr\xC3\xBC\xC3\x9F" "e</h1>"), std::string::npos)
      << Entry(utf8, "EPUB/xhtml/nav.xhtml");
  EXPECT_NE(Entry(utf8, "EPUB/xhtml/titlepage.xhtml").find("<title>\xC3\xBC" "ber</title>"), std::string::npos);
  for (const char* text : {">J\xC3\xBCrgen</dc:creator>", ">\xC3\xBC</dc:description>", ">\xC3\xB6</dc:contributor>"})
    EXPECT_NE(Entry(utf8, "EPUB/content.opf").find(text), std::string::npos) << text << Entry(utf8, "EPUB/content.opf");
  EXPECT_NE(Entry(amp, "EPUB/toc.ncx").find("<text>Q&amp;A</text>"), std::string::npos);
  // The NCX and the package name the book by one identifier.
  const std::string opf = Entry(amp, "EPUB/content.opf");
  const size_t id = opf.find("<dc:identifier id=\"uuid_id\">") + 28;
  EXPECT_NE(Entry(amp, "EPUB/toc.ncx").find("content=\"" + opf.substr(id, 36) + "\" name=\"dtb:uid\""), std::string::npos);
}

// A document's title reaches the package and the NCX as its text in UTF-8,
// escaped once for XML: the references the collection keeps its titles in
// are resolved, not escaped a second time ("&amp;#233;" read as "&#233;").
// The same for category names.
TEST_F(EpubBook, DocumentTitlesAreTheirTextInUtf8) {
  const std::string text = "Caf\xC3\xA9 & \xE2\x82\xAC \xE6\xBC\xA2 <x>";
  const std::string escaped = "Caf\xC3\xA9 &amp; \xE2\x82\xAC \xE6\xBC\xA2 &lt;x&gt;";
  Fill({{TextItem("Subject", plat::Utf8ToLmbcs(text))}, {TextItem("Subject", "Plain")}});
  KavelCollection one(S());
  ASSERT_EQ(one.AddByFormula("", "epub3.nsf", "SELECT Subject != \"Plain\"", ""), 1u);
  const std::string book = Book("titles.epub", "RenderWithForm=No", &one);
  EXPECT_NE(Entry(book, "EPUB/content.opf").find("<dc:title>" + escaped + "</dc:title>"), std::string::npos)
      << Entry(book, "EPUB/content.opf");
  EXPECT_NE(Entry(book, "EPUB/toc.ncx").find("<text>" + escaped + "</text>"), std::string::npos)
      << Entry(book, "EPUB/toc.ncx");
  const std::string both = Book("both.epub", "RenderWithForm=No");
  EXPECT_NE(Entry(both, "EPUB/xhtml/nav.xhtml").find(">" + escaped + "</a>"), std::string::npos)
      << Entry(both, "EPUB/xhtml/nav.xhtml");
  // Categories are kept the same way.
  ASSERT_EQ(C()->SortCollection("Subject", "Subject", "", ""), 1u);
  const std::string sorted = Book("categories.epub", "RenderWithForm=No");
  EXPECT_NE(Entry(sorted, "EPUB/toc.ncx").find("<text>" + escaped + "</text>"), std::string::npos)
      << Entry(sorted, "EPUB/toc.ncx");
  EXPECT_NE(Shell("unzip -p '" + sorted + "' 'EPUB/xhtml/toc*.xhtml'").find("<title>TOC - " + escaped + "</title>"),
            std::string::npos);
}

// A memo of words of ten scripts, stored in the Notes set: its page read
// as XHTML (strict UTF-8, references resolved) holds every word, the
// contents its title, and the book passes epubcheck.
TEST_F(EpubBook, NotesTextOfEveryScriptReachesThePageAndTheContents) {
  std::vector<std::vector<ItemSpec>> documents;
  for (const testsupport::FixtureNote& note : testsupport::NonLatinFixtureNotes()) documents.push_back(note.items);
  Fill(documents);
  const std::string book = Book("scripts.epub", "RenderWithForm=No");
  EXPECT_EQ(C()->Status, 0);
  const std::string read =
      Shell("python3 -c \"import html.parser,sys,zipfile\nclass P(html.parser.HTMLParser):\n"
            " def __init__(s): super().__init__(convert_charrefs=True); s.text=''\n"
            " def handle_data(s,d): s.text+=d\nz=zipfile.ZipFile(sys.argv[1])\n"
            "for n in [sys.argv[2],'EPUB/xhtml/nav.xhtml','EPUB/toc.ncx']:\n"
            " p=P(); p.feed(z.read(n).decode('utf-8')); p.close(); print(n+'\\t'+' '.join(p.text.split()))\" '" +
            book + "' '" + Page(0) + "'");
  const std::vector<std::string>& words = testsupport::NonLatinWords();
  std::istringstream lines(read);
  std::string page, nav, ncx;
  std::getline(lines, page);
  std::getline(lines, nav);
  std::getline(lines, ncx);
  for (const std::string& word : words) EXPECT_NE(page.find(word), std::string::npos) << word << "\n" << read;
  // The contents name the document by its title, which the collection keeps
  // to its first 62 bytes (cut between characters).
  EXPECT_NE(nav.find(words[0] + " " + words[1].substr(0, 12)), std::string::npos) << read;
  EXPECT_NE(ncx.find(words[0] + " " + words[1].substr(0, 12)), std::string::npos) << read;
  if (!HaveEpubCheck()) GTEST_SKIP() << "epubcheck (java) is not installed";
  EXPECT_EQ(EpubCheckFailures({book}), "");
}

TEST(EpubShownText, LongTitlesAreCutWithAnEllipsis) {
  const struct {
    std::string in, out;
  } cases[] = {
      {std::string(72, 'a'), std::string(72, 'a')},
      {std::string(73, 'a'), std::string(70, 'a') + "&#8230;"},
      {std::string(80, 'b'), std::string(70, 'b') + "&#8230;"},
      {"a<b", "a&lt;b"},
      // Characters, not bytes: 80 two-byte characters keep 70 whole ones.
      {[] { std::string s; for (int i = 0; i < 80; ++i) s += "\xC3\xA9"; return s; }(),
       [] { std::string s; for (int i = 0; i < 70; ++i) s += "\xC3\xA9"; return s + "&#8230;"; }()},
  };
  for (const auto& c : cases) EXPECT_EQ(EpubShownText(c.in), c.out) << c.in;
}

TEST_F(EpubBook, TwoCategoriesGiveTheirPointsInTheNcx) {
  Fill({{TextItem("Subject", "One"), TextItem("C1", "Alpha")},
        {TextItem("Subject", "Two"), TextItem("C1", "Beta"), TextItem("C2", "Sub")}});
  ASSERT_EQ(C()->SortCollection("Subject", "C1", "C2", ""), 1u);
  const std::string book = Book("categories.epub", "RenderWithForm=No");
  const std::string ncx = Entry(book, "EPUB/toc.ncx");
  for (int k = 1; k <= 4; ++k)
    EXPECT_NE(ncx.find("id=\"tlsx-" + std::to_string(k) + "\" playOrder=\"" + std::to_string(k) + "\""), std::string::npos)
        << k << ncx;
  EXPECT_EQ(ncx.find("tlsx-5"), std::string::npos);
  EXPECT_LT(At(ncx, "<text>Alpha</text>"), At(ncx, "<text>Beta</text>"));
  EXPECT_LT(At(ncx, "<text>Beta</text>"), At(ncx, "<text>Sub</text>"));
  const std::string listing = Shell("unzip -l '" + book + "'");
  EXPECT_NE(listing.find("EPUB/xhtml/toc2.xhtml"), std::string::npos);
  // Two points of different order never lead to one place.
  EXPECT_NE(ncx.find("<content src=\"xhtml/toc2.xhtml#toc\"/>"), std::string::npos);
}

// UseTheme=: the contents pages and the navigation document in the framed
// layout under the database's title, with the two theme pictures; the
// reading system's list stays in the navigation document.
TEST_F(EpubBook, AThemedContentsFramesItsRows) {
  Fill({{TextItem("Subject", "One"), TextItem("C1", "Alpha")},
        {TextItem("Subject", "Two"), TextItem("C1", "Beta")},
        {TextItem("Subject", "Three"), TextItem("C1", "Beta")}});
  ASSERT_EQ(plat::DbSetTitle(db_->handle(), "Library & Archive"), 0);
  ASSERT_EQ(C()->SortCollection("Subject", "C1", "", ""), 1u);
  const std::string themed = Book("themed.epub", "RenderWithForm=No UseTheme=Blue");
  EXPECT_EQ(C()->Status, 0);
  const std::string toc = Entry(themed, "EPUB/xhtml/toc2.xhtml");
  EXPECT_NE(toc.find("<div id=\"toc\">"), std::string::npos) << toc;
  EXPECT_NE(toc.find("url(../icons/GradientTitleBar.jpg)"), std::string::npos) << toc;
  EXPECT_NE(toc.find("font-family: Arial;'>Library &amp; Archive</span>"), std::string::npos) << toc;
  EXPECT_NE(toc.find("font-size: 140%; font-family: Arial;'>Contents - Beta</span>"), std::string::npos) << toc;
  EXPECT_EQ(Occurrences(toc, "<a href='"), 2u) << toc;
  const std::string nav = Entry(themed, "EPUB/xhtml/nav.xhtml");
  EXPECT_NE(nav.find("<a href='toc1.xhtml'>Alpha</a>"), std::string::npos) << nav;
  EXPECT_NE(nav.find("<nav epub:type=\"toc\" id=\"toc\" hidden=\"hidden\">"), std::string::npos) << nav;
  const std::string opf = Entry(themed, "EPUB/content.opf");
  EXPECT_NE(opf.find("href=\"icons/titlebarLeft.jpg\""), std::string::npos) << opf;
  const std::string listing = Shell("unzip -l '" + themed + "'");
  EXPECT_NE(listing.find("EPUB/icons/GradientTitleBar.jpg"), std::string::npos) << listing;
  // Without a theme nothing of it.
  const std::string plain = Book("plain.epub", "RenderWithForm=No");
  EXPECT_EQ(Entry(plain, "EPUB/xhtml/toc2.xhtml").find("titlebar"), std::string::npos);
  EXPECT_EQ(Shell("unzip -l '" + plain + "'").find("GradientTitleBar"), std::string::npos);
  // Without categories the documents are the rows.
  auto flat = std::make_unique<KavelCollection>(S());
  ASSERT_EQ(flat->AddByFormula("", "epub3.nsf", "SELECT @All", ""), 3u);
  const std::string rows = Book("rows.epub", "RenderWithForm=No UseTheme=Blue", flat.get());
  EXPECT_EQ(Occurrences(Entry(rows, "EPUB/xhtml/nav.xhtml"), "<a href='"), 3u);
  if (!HaveEpubCheck()) GTEST_SKIP() << "epubcheck (java) is not installed";
  EXPECT_EQ(EpubCheckFailures({themed, rows}), "");
}

TEST_F(EpubBook, WithoutAFormTheEpubItemIsRenderedBeforeTheBody) {
  Fill({{TextItem("Subject", "Both"), CompositeItem("Body", CdStream::TextParagraphs({"plain body"})),
         CompositeItem("BodyEpub", CdStream::TextParagraphs({"book body"}))}});
  const std::string book = Book("bodyepub.epub", "RenderWithForm=No");
  const std::string listing = Shell("unzip -Z1 '" + book + "'");
  const size_t page = listing.find("EPUB/xhtml/");
  ASSERT_NE(page, std::string::npos) << listing;
  std::string name = listing.substr(page, listing.find('\n', page) - page);
  const std::string xhtml = Entry(book, name);
  EXPECT_NE(xhtml.find("book body"), std::string::npos) << xhtml;
  EXPECT_EQ(xhtml.find("plain body"), std::string::npos);
}

TEST_F(EpubBook, NoDocumentsMeansNoBook) {
  const std::string book = Book("empty.epub", "");
  EXPECT_EQ(C()->Status, 546);
  EXPECT_EQ(C()->Error, 20014);
  EXPECT_FALSE(std::ifstream(book).good());
}

TEST_F(EpubBook, ABookThatCannotBeCreatedIsReported) {
  FillNumbered(1);
  Book("missing/folder/x.epub", "RenderWithForm=No");
  EXPECT_NE(C()->Status, 0);
  EXPECT_EQ(C()->Error, 20014);
}

// Image resources the pages name go into the package once per database,
// whatever case their names are written in and whatever follows a "|".
TEST_F(EpubBook, AnImageResourceNamedTwiceIsWrittenOnce) {
  auto body = [](const std::vector<std::string>& names) {
    CdStream records = CdStream::TextParagraphs({"Pictures"});
    for (const std::string& name : names)
      records.Add(testsupport::ResourceRecord(0, 3, 19, "", "", testsupport::Bytes(8, 0), name));
    return CompositeItem("Body", records);
  };
  Fill({{TextItem("Subject", "One"), body({"logo.gif", "LOGO.GIF|shown"})}, {TextItem("Subject", "Two"), body({"logo.gif"})}});
  const std::string gif("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02D\x01\x00;",
                        35);
  ByteWriter header;
  header.U16(1).U16(1).U16(1).U32(uint32_t(gif.size())).U32(0).Zeros(6);
  CdStream image{testsupport::Record(125, header.bytes(), testsupport::HeaderForm::Long)};
  ByteWriter segment;
  segment.U16(uint16_t(gif.size())).U16(uint16_t(gif.size())).Text(gif);
  image.Add(testsupport::Record(124, segment.bytes(), testsupport::HeaderForm::Long));
  db_->AddDesignNote(testsupport::DesignKind::ImageResource, "logo.gif", {CompositeItem("$ImageData", image)});
  const std::string book = Book("resources.epub", "RenderWithForm=No");
  const std::string opf = Entry(book, "EPUB/content.opf");
  size_t items = 0;
  for (size_t at = opf.find("id=\"imgres"); at != std::string::npos; at = opf.find("id=\"imgres", at + 1)) ++items;
  EXPECT_EQ(items, 1u) << opf;
  EXPECT_NE(opf.find("href=\"xhtml/imageres/db1/logo.gif\""), std::string::npos) << opf;
  EXPECT_EQ(Entry(book, "EPUB/xhtml/imageres/db1/logo.gif"), gif);
}

// Readers go by a picture's bytes: a PNG stored under a JPEG header (a
// picture of the page, an image resource named ".jpg", a cover named
// ".jpg") is listed as image/png. A resource the database does not hold is
// left out of the page and said to the host; an event attribute of a
// picture's own HTML attributes makes the page scripted; the picture keeps
// its id, and no name, which XHTML does not have on a picture.
TEST_F(EpubBook, PicturesAreLabelledByTheirBytes) {
  using picturetest::Graphic;
  const testsupport::Bytes png = picturetest::ImageBytes(image_header::kPng, 300);
  CdStream body = CdStream::TextParagraphs({"Pictures"});
  body.Add(Graphic(10, 10));
  for (const testsupport::Bytes& r : picturetest::Picture(image_header::kJpeg, png, 1, 1)) body.Add(r);
  body.Add(testsupport::HtmlAttributesRecord({"shown", "", "", "", "onclick=go()", "shown"}));
  for (const char* name : {"shot.jpg", "gone.gif"}) {
    body.Add(testsupport::TextRecord(" "));  // ends the picture before
    body.Add(Graphic(10, 10));
    body.Add(picturetest::ImageResource(name));
  }
  body.Add(testsupport::TextRecord(" "));
  Fill({{TextItem("Subject", "Pictures"), CompositeItem("Body", body)}});
  CdStream resource;
  for (const testsupport::Bytes& r : picturetest::Picture(image_header::kJpeg, png, 1, 1)) resource.Add(r);
  db_->AddDesignNote(testsupport::DesignKind::ImageResource, "shot.jpg", {CompositeItem("$ImageData", resource)});
  const std::string cover = (Folder() / "cover.jpg").string();
  std::ofstream(cover, std::ios::binary) << std::string(png.begin(), png.end());
  Messages().clear();
  const std::string book = Book("bytes.epub", "RenderWithForm=No TitlePage=Pictures CoverImg='" + cover + "'");
  EXPECT_EQ(C()->Status, 0);
  const std::string opf = Entry(book, "EPUB/content.opf");
  // The manifest line of an entry, from the package document's folder.
  auto item = [&opf](const std::string& href) {
    const size_t at = opf.find("<item href=\"" + href + "\"");
    return at == std::string::npos ? std::string() : opf.substr(at, opf.find('\n', at) - at);
  };
  EXPECT_NE(item("images/cover.png").find(" media-type=\"image/png\""), std::string::npos) << opf;
  EXPECT_NE(item("xhtml/imageres/db1/shot.jpg").find(" media-type=\"image/png\""), std::string::npos) << opf;
  EXPECT_EQ(opf.find("gone.gif"), std::string::npos) << opf;
  EXPECT_NE(opf.find(Page(0).substr(5) + "\" id=\"html1\" media-type=\"application/xhtml+xml\" properties=\"scripted\""),
            std::string::npos)
      << opf;
  const size_t picture = opf.find("href=\"images/" + UnidOf(0));
  ASSERT_NE(picture, std::string::npos) << opf;
  const std::string entry = "EPUB/" + opf.substr(picture + 6, opf.find('"', picture + 6) - picture - 6);
  EXPECT_EQ(entry.substr(entry.size() - 4), ".png");
  EXPECT_NE(item(entry.substr(5)).find(" media-type=\"image/png\""), std::string::npos) << opf;
  EXPECT_EQ(Entry(book, entry).substr(0, 4), "\x89PNG");
  const std::string page = Entry(book, Page(0));
  EXPECT_NE(page.find("imageres/db1/shot.jpg"), std::string::npos) << page;
  EXPECT_EQ(page.find("gone.gif"), std::string::npos) << page;
  EXPECT_NE(page.find(" id=\"shown\""), std::string::npos) << page;
  EXPECT_EQ(page.find(" name=\"shown\""), std::string::npos) << page;
  size_t left_out = 0;
  for (const std::string& m : Messages())
    left_out += m.find("\"imageres/db1/gone.gif\" of " + Page(0) + " is not in the book") != std::string::npos;
  EXPECT_EQ(left_out, 1u);
  if (!HaveEpubCheck()) GTEST_SKIP() << "epubcheck (java) is not installed";
  EXPECT_EQ(EpubCheckFailures({book}), "");
}

// Everything around the documents at once: front and end pages, a title
// page with a cover from disk, a producer, a titled contents after the
// first document, and categories with second-level names. The book passes
// epubcheck, and each frame lies where the package document says.
TEST_F(EpubBook, AFramedBookWithEveryPartIsValid) {
  Fill({{TextItem("Subject", "One & only"), TextItem("C1", "Alpha"), TextItem("C2", "Sub <1>")},
        {TextItem("Subject", std::string(80, 'L')), TextItem("C1", "Beta")},
        {TextItem("Subject", "Three"), TextItem("C1", "")}});
  ASSERT_EQ(C()->SortCollection("Subject", "C1", "C2", ""), 1u);
  const plat::NOTEID front_id = db_->AddDocument({CompositeItem("Body", CdStream::TextParagraphs({"Front matter"}))});
  const plat::NOTEID end_id = db_->AddDocument({CompositeItem("Body", CdStream::TextParagraphs({"The end"}))});
  KavelRTItem front(S()), end(S());
  ASSERT_EQ(front.Connect("", db_->path().c_str(), front_id, "Body", 0, ""), 0);
  ASSERT_EQ(end.Connect("", db_->path().c_str(), end_id, "Body", 0, ""), 0);
  const std::string cover = (Folder() / "cover.gif").string();
  std::ofstream(cover, std::ios::binary)
      << std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00"
                     "\x02\x02D\x01\x00;",
                     35);
  const std::string path = (Folder() / "framed.epub").string();
  const std::string options = "Title=Subject RenderWithForm=No TitlePage='A & B' CoverImg='" + cover +
                              "' BookProducedBy='Lab & Co' TOCTitle='All <of> it' TOCPositionAfter=1 "
                              "dc:title='Framed & whole' UseTheme=Blue";
  C()->ExportToEPub(path.c_str(), "", options.c_str(), 0, nullptr, &front, &end);
  EXPECT_EQ(C()->Status, 0);
  const std::string opf = Entry(path, "EPUB/content.opf");
  EXPECT_EQ(Spine(opf), "titlepage frontpages html1 html_toc html_toc1 html_toc2 html2 html3 endpages") << opf;
  const std::string listing = Shell("unzip -Z1 '" + path + "'");
  for (const char* entry : {"EPUB/xhtml/FrontPages.xhtml", "EPUB/xhtml/EndPages.xhtml", "EPUB/xhtml/titlepage.xhtml",
                            "EPUB/images/cover.gif", "EPUB/xhtml/toc2.xhtml"})
    EXPECT_NE(listing.find(entry), std::string::npos) << entry << listing;
  EXPECT_NE(Entry(path, "EPUB/xhtml/FrontPages.xhtml").find("Front matter"), std::string::npos);
  EXPECT_NE(Entry(path, "EPUB/xhtml/EndPages.xhtml").find("The end"), std::string::npos);
  if (!HaveEpubCheck()) GTEST_SKIP() << "epubcheck (java) is not installed";
  EXPECT_EQ(EpubCheckFailures({path}), "");
}

// A page with many attachments: every attachment's picture is in the
// package and in its manifest, however many lines that takes.
// A body of a file hotspot for each attachment name.
CdStream AttachmentsBody(const std::vector<std::string>& names) {
  CdStream body = CdStream::TextParagraphs({"Files"});
  for (const std::string& file : names) {
    const std::string name = file + std::string(1, '\0');
    ByteWriter hotspot;
    hotspot.U16(4).U32(8).U16(uint16_t(name.size())).Text(name);
    body.Add(testsupport::Record(0xFFA9, hotspot.Take()));
    body.Add(testsupport::TextRecord("file"));
    body.Add(testsupport::HotspotEndRecord(false));
  }
  return body;
}

TEST_F(EpubBook, EveryAttachmentPictureOfAPageIsListed) {
  constexpr int kAttachments = 60;
  std::vector<std::string> names;
  for (int i = 0; i < kAttachments; ++i) names.push_back("attachment-" + std::to_string(i) + ".pdf");
  Fill({{TextItem("Subject", "Files"), CompositeItem("Body", AttachmentsBody(names))}});
  const std::string book = Book("attachments.epub", "RenderWithForm=No");
  EXPECT_EQ(C()->Status, 0);
  const std::string folder = Page(0).substr(0, Page(0).size() - 6) + "/attachment-";
  EXPECT_EQ(Occurrences(Shell("unzip -Z1 '" + book + "'"), folder), size_t(kAttachments));
  EXPECT_EQ(Occurrences(Entry(book, "EPUB/content.opf"), "href=\"" + folder.substr(5)), size_t(kAttachments));
  if (!HaveEpubCheck()) GTEST_SKIP() << "epubcheck (java) is not installed";
  EXPECT_EQ(EpubCheckFailures({book}), "");
}

// Two attachments of one stem: each picture has an entry and an ID of its
// own, and the page shows each by the name of its entry.
TEST_F(EpubBook, AttachmentsOfOneStemHaveAPictureEach) {
  Fill({{TextItem("Subject", "Files"), CompositeItem("Body", AttachmentsBody({"report.doc", "report.pdf"}))}});
  const std::string book = Book("stems.epub", "RenderWithForm=No");
  EXPECT_EQ(C()->Status, 0);
  const std::string entries = Shell("unzip -Z1 '" + book + "'");
  const std::string page = Entry(book, Page(0));
  const std::string folder = Page(0).substr(0, Page(0).size() - 6);
  for (const char* picture : {"/report.doc.gif", "/report.pdf.gif"}) {
    EXPECT_EQ(Occurrences(entries, folder + picture), 1u) << entries;
    EXPECT_NE(page.find(folder.substr(folder.rfind('/') + 1) + picture), std::string::npos) << page;
  }
  if (!HaveEpubCheck()) GTEST_SKIP() << "epubcheck (java) is not installed";
  EXPECT_EQ(EpubCheckFailures({book}), "");
}

// Through forms: each document's form with "-EPUB", a document without a
// form through the form before it, and a form that cannot be rendered
// leaves its document out with a message.
TEST_F(EpubBook, DocumentsRenderThroughTheirForms) {
  Fill({{TextItem("Subject", "A"), TextItem("Form", "Memo")},
        {TextItem("Subject", "B")},
        {TextItem("Subject", "C"), TextItem("Form", "Broken")}});
  db_->AddDesignNote(testsupport::DesignKind::Form, "Memo-EPUB",
                     {CompositeItem("$Body", CdStream::TextParagraphs({"Shown by the form"}))});
  db_->AddDesignNote(testsupport::DesignKind::Form, "Broken-EPUB");
  Messages().clear();
  const std::string book = Book("forms.epub", "Sort=No");
  EXPECT_EQ(C()->Status, 0);
  const std::string opf = Entry(book, "EPUB/content.opf");
  EXPECT_EQ(Spine(opf), "html_toc html1 html2") << opf;
  size_t shown = 0;
  for (const std::string& name : {Page(0), Page(1)}) {
    const std::string page = Entry(book, name);
    EXPECT_NE(page.find("Shown by the form"), std::string::npos) << name << page;
    shown += opf.find(name.substr(5)) != std::string::npos;
  }
  EXPECT_EQ(shown, 2u);
  EXPECT_EQ(Shell("unzip -l '" + book + "'").find(Page(2)), std::string::npos);
  ASSERT_EQ(Messages().size(), 2u);
  EXPECT_EQ(Messages()[0].rfind("RenderWithForm [C]: ", 0), 0u) << Messages()[0];
  EXPECT_EQ(Messages()[1].rfind("TARNO: Document " + UnidOf(2) + " not exported: its form could not render it", 0), 0u)
      << Messages()[1];
  EXPECT_EQ(C()->Error, 20036);
}

// Documents whose forms are missing get no page, each said to the host; a
// book without a document's page is not written and not taken for success.
TEST_F(EpubBook, ABookWithoutAChapterIsAFailure) {
  Fill({{TextItem("Subject", "A"), TextItem("Form", "Missing")}, {TextItem("Subject", "B"), TextItem("Form", "Missing")}});
  Messages().clear();
  const std::string book = Book("nochapter.epub", "");
  EXPECT_EQ(C()->Status, 546);
  EXPECT_EQ(C()->Error, 20036);
  EXPECT_FALSE(std::ifstream(book).good());
  size_t reported = 0;
  for (const std::string& m : Messages())
    for (size_t i = 0; i < 2; ++i) reported += m.rfind("TARNO: Document " + UnidOf(i) + " not exported: ", 0) == 0;
  EXPECT_EQ(reported, 2u);
}

// Every fixture document as one book, through its own form with a
// contents and from its own item without one, with sections as the page
// shows them or collapsed by CSS: each passes epubcheck, and the
// package lists exactly the pages written, one per document that has one.
// Through a form, a document whose form is not in the database gets no page
// and a message; from its own item, a document without a body gets none.
TEST_F(EpubBook, RealNotesMakeValidBooks) {
  db_ = std::make_unique<TestDatabase>("real3.nsf");
  size_t documents = 0, with_body = 0;
  for (const testsupport::FixtureNote& note : testsupport::ExportFixtureNotes()) {
    db_->AddNote(note.Spec());  // forms too: documents render through them
    if (note.class_name != "document") continue;
    ++documents;
    bool body = false;
    for (const ItemSpec& item : note.items) body = body || item.name == "Body" || item.name == "BodyEpub";
    with_body += body;
  }
  ASSERT_EQ(C()->AddByFormula("", "real3.nsf", "SELECT @All", ""), documents);
  struct real_case {
    const char* name;
    const char* options;  // default options render through the forms
    bool with_form;
  };
  const real_case kCases[] = {
      {"Yes", "", true},
      {"No", "RenderWithForm=No", false},
      {"Yes-sections", "SectionsInCSS=Yes", true},
      {"No-sections", "RenderWithForm=No SectionsInCSS=Yes", false},
  };
  std::vector<std::string> books;
  for (const real_case& k : kCases) {
    const char* with_form = k.name;
    Messages().clear();
    const std::string book = Book(std::string("real-") + k.name + ".epub", k.options);
    books.push_back(book);
    EXPECT_EQ(C()->Status, 0) << with_form;
    const std::string listing = Shell("unzip -Z1 '" + book + "'");
    size_t pages = 0;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);)
      pages += line.size() == 11 + 32 + 6 && line.rfind("EPUB/xhtml/", 0) == 0 && line.find("toc") == std::string::npos;
    const std::string opf = Entry(book, "EPUB/content.opf");
    size_t listed = 0;
    for (size_t at = opf.find("<itemref idref=\"html"); at != std::string::npos;
         at = opf.find("<itemref idref=\"html", at + 1))
      listed += opf.compare(at + 20, 4, "_toc") != 0;
    EXPECT_EQ(listed, pages) << with_form;
    size_t refused = 0;
    for (const std::string& m : Messages()) refused += m.rfind("RenderWithForm", 0) == 0;
    if (k.with_form) {
      EXPECT_EQ(pages + refused, documents);
    } else {
      EXPECT_EQ(pages, with_body);
      EXPECT_EQ(refused, 0u);
    }
    EXPECT_NE(Shell("unzip -t '" + book + "'").find("No errors detected"), std::string::npos);
  }
  if (!HaveEpubCheck()) GTEST_SKIP() << "epubcheck (java) is not installed";
  EXPECT_EQ(EpubCheckFailures(books, true), "");
}

// Every composite of every fixture note as the body of a document of its
// own, beside the notes themselves (their image resources among them): the
// book passes epubcheck with no error at all. A picture a page names that
// its database does not hold is left out of the page and said to the host,
// not referenced.
TEST_F(EpubBook, EveryFixtureCompositeMakesAValidBook) {
  db_ = std::make_unique<TestDatabase>("composites.nsf");
  size_t documents = 0;
  const std::vector<testsupport::FixtureNote> notes = testsupport::ExportFixtureNotes();
  for (const testsupport::FixtureNote& note : notes) {
    db_->AddNote(note.Spec());
    documents += note.class_name == "document";
  }
  for (const testsupport::FixtureComposite& composite : testsupport::FixtureComposites(notes)) {
    std::vector<ItemSpec> items = {TextItem("Subject", composite.note->folder + " " + composite.item_name)};
    for (ItemSpec item : composite.note->items) {
      if (item.name != composite.item_name || item.type != plat::TYPE_COMPOSITE) continue;
      item.name = "Body";
      items.push_back(item);
    }
    db_->AddDocument(items);
    ++documents;
  }
  ASSERT_EQ(C()->AddByFormula("", "composites.nsf", "SELECT @All", ""), documents);
  Messages().clear();
  const std::string book = Book("composites.epub", "RenderWithForm=No");
  EXPECT_EQ(C()->Status, 0);
  EXPECT_NE(Shell("unzip -t '" + book + "'").find("No errors detected"), std::string::npos);
  if (!HaveEpubCheck()) GTEST_SKIP() << "epubcheck (java) is not installed";
  EXPECT_EQ(EpubCheckFailures({book}), "");
}

// A page of the markup the renderer writes itself (a table whose cells
// differ in alignment and borders, spacing between cells, blanks kept) and
// of pass-through HTML as documents hold it (upper-case names, unquoted
// values, entity names, stray end tags, bare "<" and "&"): the book passes
// epubcheck, and the page keeps the text.
// An EPUB 3 page is HTML: an area with a link has its alt, one without a
// link has none (HTML takes an alt only beside an href), whether or not
// its records hold an alternative text.
TEST_F(EpubBook, AnAreaWithoutALinkHasNoAltOnAnHtmlPage) {
  using namespace testsupport;
  const Bytes gif = StoredPictureGif();
  CdStream body = CdStream::TextParagraphs({"Before"});
  body.Add(GraphicRecord()).Add(GifHeader(uint32_t(gif.size()))).Add(ImageSegmentRecord(gif)).Add(EndRecord(153));
  body.Add(BeginRecord(0xFFF4)).Add(picturetest::MapRecord("plan"));
  body.Add(BeginRecord(0xFFF5)).Add(picturetest::Area(1, {0, 0, 4, 4})).Add(picturetest::UrlLink("http://example.com/"));
  body.Add(EndRecord(0xFFF5));
  body.Add(BeginRecord(0xFFF5)).Add(picturetest::Area(1, {4, 4, 8, 8})).Add(picturetest::AltText("nowhere"));
  body.Add(EndRecord(0xFFF5));
  body.Add(BeginRecord(0xFFF5)).Add(picturetest::Area(4, {})).Add(EndRecord(0xFFF5)).Add(EndRecord(0xFFF4));
  Fill({{TextItem("Subject", "Map"), CompositeItem("Body", body)}});
  const std::string book = Book("map.epub", "RenderWithForm=No");
  EXPECT_EQ(C()->Status, 0);
  const std::string page = Entry(book, Page(0));
  const size_t map_at = page.find("<map ");
  ASSERT_NE(map_at, std::string::npos) << page;
  const std::string map = page.substr(map_at, page.find("</map>", map_at) - map_at);
  auto count = [&map](const std::string& text) {
    size_t n = 0;
    for (size_t at = map.find(text); at != std::string::npos; at = map.find(text, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("<area "), 3u) << page;
  EXPECT_EQ(count(" alt="), 1u) << page;
  EXPECT_EQ(count(" href="), 1u) << page;
  if (!HaveEpubCheck()) GTEST_SKIP() << "epubcheck (java) is not installed";
  EXPECT_EQ(EpubCheckFailures({book}, true), "");
}

// Two tables that store one id: in a book's page, which is read as XML, the
// second gets a name of its own, the first keeps it (links still lead
// there), and the book passes epubcheck.
TEST_F(EpubBook, AnIdStoredTwiceIsUniqueInThePage) {
  CdStream body = CdStream::TextParagraphs({"Tables"});
  for (const char* text : {"first", "second"}) {
    tabletest::Table table = tabletest::Grid(1, 1);
    table.group.push_back(testsupport::HtmlAttributesRecord({"DocTable", "", "", "", "", ""}));
    table.cells[0].content = {testsupport::PabReferenceRecord(1), testsupport::TextRecord(text)};
    body.Add(testsupport::ParagraphRecord());
    tabletest::AddTable(body, table);
  }
  Fill({{TextItem("Subject", "Tables"), CompositeItem("Body", body)}});
  const std::string book = Book("ids.epub", "RenderWithForm=No");
  EXPECT_EQ(C()->Status, 0);
  const std::string page = Entry(book, Page(0));
  EXPECT_EQ(Occurrences(page, "id='DocTable'"), 1u) << page;
  EXPECT_EQ(Occurrences(page, "id='DocTable_2'"), 1u) << page;
  EXPECT_LT(At(page, "id='DocTable'"), At(page, "first")) << page;
  EXPECT_LT(At(page, "id='DocTable_2'"), At(page, "second")) << page;
  if (!HaveEpubCheck()) GTEST_SKIP() << "epubcheck (java) is not installed";
  EXPECT_EQ(EpubCheckFailures({book}, true), "");
}

TEST_F(EpubBook, OwnMarkupAndPassThroughHtmlMakeAValidBook) {
  using testsupport::PassthruBeginRecord;
  using testsupport::PassthruEndRecord;
  using testsupport::TextRecord;
  CdStream body = CdStream::TextParagraphs({"Before   the table"});
  tabletest::Table table = tabletest::Grid(2, 2);
  table.cells[1].record.flags = 2 | 0x80;       // at the bottom, unlike its row's first cell
  table.cells[2].record.border_widths = 0;      // no borders
  table.begin.horizontal_spacing = 0;
  for (size_t i = 0; i < table.cells.size(); ++i)
    table.cells[i].content = {testsupport::PabReferenceRecord(1), TextRecord("cell " + std::to_string(i))};
  body.Add(testsupport::ParagraphRecord());
  tabletest::AddTable(body, table);
  body.Add(testsupport::ParagraphRecord());
  body.Add(PassthruBeginRecord());
  body.Add(TextRecord("<P CLASS=note><B>Pass&nbsp;through &copy; 2024</B></TD></TR><BR>"));
  body.Add(TextRecord("<SPAN TITLE=a&lt;b>x < y && z</SPAN><IMG SRC=logo.gif ALT=logo WIDTH=10>"));
  body.Add(PassthruEndRecord());
  Fill({{TextItem("Subject", "Markup"), CompositeItem("Body", body)}});
  const std::string book = Book("markup.epub", "RenderWithForm=No");
  EXPECT_EQ(C()->Status, 0);
  const std::string page = Entry(book, Page(0));
  for (const char* text : {"cell 0", "cell 3", "Pass&#160;through &#169; 2024", "x &lt; y &amp;&amp; z"})
    EXPECT_NE(page.find(text), std::string::npos) << text << "\n" << page;
  for (const char* attribute : {" cellspacing", " cellpadding", " valign", "&nbsp;", "<B>", "</TD>"})
    EXPECT_EQ(page.find(attribute), std::string::npos) << attribute << "\n" << page;
  if (!HaveEpubCheck()) GTEST_SKIP() << "epubcheck (java) is not installed";
  EXPECT_EQ(EpubCheckFailures({book}, true), "");
}


// Sections drawn in CSS, a bare title bar and a section hotspot, name their
// expand and collapse icons relative to the page: the book holds both and
// lists them in its manifest, the page, whose links call the section script,
// is declared scripted, and the book passes epubcheck.
TEST_F(EpubBook, TheSectionIconsThePagesNameAreInTheBook) {
  CdStream body = CdStream::TextParagraphs({"Before"});
  body.Add(testsupport::SectionBarRecord("Bar", 0x0A000001, 0x2)).Add(testsupport::TextRecord("one"));
  body.Add(testsupport::ParagraphRecord()).Add(testsupport::HotspotBeginRecord(12));
  body.Add(testsupport::SectionBarRecord("Hotspot", 0x0A000001, 0x2)).Add(testsupport::TextRecord("two"));
  body.Add(testsupport::HotspotEndRecord());
  Fill({{TextItem("Subject", "Sections"), CompositeItem("Body", body)}});
  const std::string book = Book("sections.epub", "RenderWithForm=No SectionsInCSS=Yes");
  EXPECT_EQ(C()->Status, 0);
  const std::string page = Entry(book, Page(0));
  const std::string opf = Entry(book, "EPUB/content.opf");
  const std::string listing = Shell("unzip -l '" + book + "'");
  for (const std::string icon : {"expand.gif", "collapse.gif"}) {
    EXPECT_EQ(Occurrences(page, "src='icons/" + icon + "'"), 2u) << icon << "\n" << page;
    EXPECT_NE(listing.find("EPUB/xhtml/icons/" + icon), std::string::npos) << icon << "\n" << listing;
    EXPECT_NE(opf.find("<item href=\"xhtml/icons/" + icon + "\""), std::string::npos) << icon << "\n" << opf;
  }
  EXPECT_NE(opf.find(Page(0).substr(5) + "\" id=\"html1\" media-type=\"application/xhtml+xml\" properties=\"scripted\""),
            std::string::npos)
      << opf;
  if (!HaveEpubCheck()) GTEST_SKIP() << "epubcheck (java) is not installed";
  EXPECT_EQ(EpubCheckFailures({book}), "");
}

// Markup a document gives in any case, as HTML takes it: event attributes
// named in mixed case among the stored attributes of a picture and of a
// table's cell, the events of a script hotspot, a link and an applet in
// pass-through HTML; and, when the fixture notes are there, the outline
// page of a real note (outlines in tables nested in a table's cells). The
// book passes epubcheck: attribute names are XHTML's, every page that holds
// an event is declared scripted, and the applet leaves what it shows
// without its program.
TEST_F(EpubBook, MarkupInAnyCaseAndARealOutlinePageMakeAValidBook) {
  using testsupport::TextRecord;
  const testsupport::Bytes png = picturetest::ImageBytes(image_header::kPng, 300);
  CdStream picture = CdStream::TextParagraphs({"Picture"});
  picture.Add(picturetest::Graphic(10, 10));
  for (const testsupport::Bytes& r : picturetest::Picture(image_header::kJpeg, png, 1, 1)) picture.Add(r);
  picture.Add(testsupport::HtmlAttributesRecord({"", "", "", "", "OnClick=go() STYLE='color:red'", ""}));
  picture.Add(TextRecord(" "));
  CdStream cell = CdStream::TextParagraphs({"Cell"});
  tabletest::Table table = tabletest::Grid(1, 1);
  table.cells[0].content = {testsupport::CellHtmlAttributesRecord({"", "", "", "", "OnMouseOver=hi()", ""}),
                            testsupport::PabReferenceRecord(1), TextRecord("in the cell")};
  cell.Add(testsupport::ParagraphRecord());
  tabletest::AddTable(cell, table);
  CdStream hotspot = CdStream::TextParagraphs({"Hotspot"});
  for (const testsupport::Bytes& r :
       {testsupport::HotspotBeginRecord(2, 0x200000), testsupport::ScriptEventRecord(1, 4, "a()"),
        testsupport::ScriptPartRecord("a()"), TextRecord("scripted"), testsupport::HotspotEndRecord()})
    hotspot.Add(r);
  CdStream passthru = CdStream::TextParagraphs({"Pass-through"});
  passthru.Add(testsupport::PassthruBeginRecord());
  passthru.Add(TextRecord("<A HREF=\"#_TOP_\" OnClick=\"go()\">link</A><APPLET CODE=A.class WIDTH=10 HEIGHT=10>"
                          "<PARAM NAME=p VALUE=v>Shown without Java</APPLET>"));
  passthru.Add(testsupport::PassthruEndRecord());
  std::vector<std::vector<ItemSpec>> documents = {
      {TextItem("Subject", "Picture"), CompositeItem("Body", picture)},
      {TextItem("Subject", "Cell"), CompositeItem("Body", cell)},
      {TextItem("Subject", "Hotspot"), CompositeItem("Body", hotspot)},
      {TextItem("Subject", "Pass-through"), CompositeItem("Body", passthru)},
  };
  constexpr char kOutlinePage[] = "OpenNTF+myWebGate-Scrum/0010";
  bool outline = false;
  for (const testsupport::FixtureNote& note : testsupport::FixtureNotes()) {
    if (note.folder != kOutlinePage) continue;
    std::vector<ItemSpec> items = {TextItem("Subject", "Outline")};
    for (ItemSpec item : note.items) {
      if (item.name != "$Body") continue;
      item.name = "Body";
      items.push_back(item);
    }
    documents.push_back(items);
    outline = true;
  }
  Fill(documents);
  const std::string book = Book("any-case.epub", "RenderWithForm=No");
  EXPECT_EQ(C()->Status, 0);
  const std::string opf = Entry(book, "EPUB/content.opf");
  for (size_t i = 0; i < 4; ++i) {
    const std::string page = Entry(book, Page(i));
    for (const char* mixed : {"OnClick", "OnMouseOver", "STYLE", "applet", "A.class"})
      EXPECT_EQ(page.find(mixed), std::string::npos) << mixed << "\n" << page;
    const size_t item = opf.find("<item href=\"" + Page(i).substr(5) + "\"");
    ASSERT_NE(item, std::string::npos) << opf;
    EXPECT_NE(opf.substr(item, opf.find('\n', item) - item).find(" properties=\"scripted\""), std::string::npos)
        << i << "\n" << opf;
  }
  EXPECT_NE(Entry(book, Page(3)).find("Shown without Java"), std::string::npos);
  if (!HaveEpubCheck()) GTEST_SKIP() << "epubcheck (java) is not installed";
  // A picture the real page names that its database does not hold is the data's.
  EXPECT_EQ(EpubCheckFailures({book}, outline), "");
  if (!outline) GTEST_SKIP() << "no fixture note " << kOutlinePage << " (TARNO_FIXTURES): the made-up pages only";
}

// Events the renderer writes itself (the toggle links of sections shown by
// CSS or by the page's script, the tab strips, caption rows and click-forward
// rows of tables) are spelled as XHTML spells them, their page is declared
// scripted whether or not the page's head holds the script, and so is a page
// whose head holds a script without events; the book passes epubcheck.
TEST_F(EpubBook, EventsOfTheRendererMarkTheirPageScripted) {
  struct event_case {
    const char* name;
    const char* options;
    CdStream body;
    const char* event;  // what the page holds
  };
  auto section = [](bool in_hotspot) { return toggletest::SectionBody(in_hotspot, "Title"); };
  auto table = [](uint8_t display) { return toggletest::TableBody(display, "Table"); };
  const event_case kCases[] = {
      {"section-bar", "SectionsInCSS=Yes", section(false), " onclick=\"expandCollapseSection(1)\""},
      {"section-hotspot", "SectionsInCSS=Yes", section(true), " onclick=\"expandCollapseSection(1)\""},
      {"section-hotspot-script", "SectionsInCSS=Yes UseJavaScript=Yes", section(true), "expandCollapseSection(1)"},
      {"tabbed", "TabbedTablesInCSS=Yes", table(4), " onclick=\"switchTab(2, 1, 2)\""},
      {"tabbed-own-header", "TabbedTablesInCSS=Yes TabbedCSSHeader=<style></style>", table(4),
       " onclick=\"switchTab(2, 1, 2)\""},
      {"click", "OnClickTablesInCSS=Yes", table(1), " onclick=\"clickTblForward(2,1,2)\""},
      {"click-own-header", "OnClickTablesInCSS=Yes ClickCSSHeader=<style></style>", table(1),
       " onclick=\"clickTblForward(2,1,2)\""},
      {"caption", "CaptionTablesInCSS=Yes", table(8), " onclick=\"switchCaption(2,1,2)\""},
      {"caption-own-header", "CaptionTablesInCSS=Yes CaptionCSSHeader=<style></style>", table(8),
       " onclick=\"switchCaption(2,1,2)\""},
      {"form-script", "OpenFormElement=Yes", CdStream::TextParagraphs({"Plain"}), "function toEditMode()"},
  };
  std::vector<std::string> books;
  for (const event_case& k : kCases) {
    SCOPED_TRACE(k.name);
    collection_ = std::make_unique<KavelCollection>(S());
    Fill({{TextItem("Subject", k.name), CompositeItem("Body", k.body)}}, std::string(k.name) + ".nsf");
    const std::string book = Book(std::string(k.name) + ".epub", std::string("RenderWithForm=No ") + k.options);
    EXPECT_EQ(C()->Status, 0);
    const std::string page = Entry(book, Page(0));
    EXPECT_NE(page.find(k.event), std::string::npos) << page;
    const std::string opf = Entry(book, "EPUB/content.opf");
    const size_t item = opf.find("<item href=\"" + Page(0).substr(5) + "\"");
    ASSERT_NE(item, std::string::npos) << opf;
    EXPECT_NE(opf.substr(item, opf.find('\n', item) - item).find(" properties=\"scripted\""), std::string::npos) << opf;
    books.push_back(book);
  }
  if (!HaveEpubCheck()) GTEST_SKIP() << "epubcheck (java) is not installed";
  EXPECT_EQ(EpubCheckFailures(books), "");
}

// The text of a file of the test data folder.
std::string TestData(const std::string& name) {
  std::ifstream in(std::string(TARNO_SOURCE_DIR) + "/tests/collection/data/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A page of pass-through HTML 4 as documents hold it (tables with
// presentational attributes, fonts, styles and scripts in the body, entity
// names, pictures by name and as data, script URLs) makes a book that
// epubcheck takes whole: the page is declared scripted, and the pictures
// the package does not hold are left out and said to the host.
TEST_F(EpubBook, Html4PassThroughMakesAValidBook) {
  CdStream page = CdStream::TextParagraphs({"HTML 4"});
  page.Add(testsupport::PassthruBeginRecord());
  std::istringstream lines(TestData("html4_page.htm"));
  for (std::string line; std::getline(lines, line);) {
    page.Add(testsupport::TextRecord(line));
    page.Add(testsupport::ParagraphRecord());
  }
  page.Add(testsupport::PassthruEndRecord());
  Fill({{TextItem("Subject", "HTML 4"), CompositeItem("Body", page)}});
  Messages().clear();
  const std::string book = Book("html4.epub", "RenderWithForm=No");
  EXPECT_EQ(C()->Status, 0);
  EXPECT_NE(Entry(book, "EPUB/content.opf").find(Page(0).substr(5) + "\" id=\"html1\" media-type=\"application/xhtml+xml\" "
                                                                   "properties=\"scripted\""),
            std::string::npos);
  const std::string xhtml = Entry(book, Page(0));
  EXPECT_NE(xhtml.find("data:image/gif;base64,"), std::string::npos) << xhtml;
  size_t left_out = 0;
  for (const std::string& m : Messages()) left_out += m.find("is not in the book; the page leaves it out") != std::string::npos;
  EXPECT_EQ(left_out, 2u);
  if (!HaveEpubCheck()) GTEST_SKIP() << "epubcheck (java) is not installed";
  EXPECT_EQ(EpubCheckFailures({book}), "");
}

}  // namespace


// A run through forms that gives no document a page writes no book and
// answers a failure; the collection's next run starts clean and, from the
// documents' own items, writes its book and answers success.
TEST_F(EpubBook, AFailedBookLeavesNothingForTheNextRun) {
  FillNumbered(2);
  const std::string path = (Folder() / "through-forms.epub").string();
  EXPECT_EQ(C()->ExportToEPub(path.c_str(), "", "Title=Subject", 0, nullptr, nullptr, nullptr), 0);
  EXPECT_NE(C()->Status, 0);
  EXPECT_FALSE(std::filesystem::exists(path));
  size_t left = 0;
  for (const auto& entry : std::filesystem::directory_iterator(Folder()))
    left += entry.path().filename().string().rfind("through-forms", 0) == 0;
  EXPECT_EQ(left, 0u);
  const std::string own = (Folder() / "own-items.epub").string();
  EXPECT_EQ(C()->ExportToEPub(own.c_str(), "", "Title=Subject RenderWithForm=No", 0, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(C()->Status, 0);
  EXPECT_EQ(C()->Error, 0);
  EXPECT_TRUE(std::filesystem::exists(own));
}
