// A collection exported as rendered rich text: one file per document named
// after the output file, or one combined page whose documents stand behind
// anchors and navigation bars; the caller's option text is left as it was.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "KavelRTItem.h"
#include "copy/attachments.h"
#include "platform/alloc_hook.h"
#include "platform/item.h"
#include "platform/note.h"
#include "session/session.h"
#include "tests/collection/collection_fixture.h"
#include "tests/platform/form_records.h"
#include "tests/support/cd_records.h"
#include "tests/support/cd_stream.h"
#include "tests/support/fixtures.h"
#include "tests/support/non_latin_notes.h"

namespace {

using namespace collection_test;
using testsupport::Bytes;
using testsupport::CdStream;
using testsupport::CompositeItem;
using testsupport::ItemSpec;
using testsupport::TestDatabase;
using testsupport::TextItem;

// What a checker prints about a file; empty when it finds nothing.
std::string Checked(const std::string& command) {
  std::string out;
  if (std::FILE* pipe = popen((command + " 2>&1").c_str(), "r")) {
    char block[1024];
    size_t n;
    while ((n = std::fread(block, 1, sizeof block, pipe)) > 0) out.append(block, n);
    pclose(pipe);
  }
  return out;
}

// The defects the mail reader of Python finds in the messages.
std::string MessageDefects(const std::vector<std::string>& paths) {
  std::string command = "python3 -c \"import email,sys\nfor f in sys.argv[1:]:\n m=email.message_from_binary_file("
                        "open(f,'rb'))\n print(''.join(f+str(d) for p in m.walk() for d in p.defects), end='')\"";
  for (const std::string& path : paths) command += " '" + path + "'";
  return Checked(command);
}

// The "cid:" names of the messages' HTML parts that no part of the same
// message carries as its Content-ID, as "file: name" lines.
std::string CidsWithoutPart(const std::vector<std::string>& paths) {
  std::string command =
      "python3 -c \"import email,re,sys\nfor f in sys.argv[1:]:\n m=email.message_from_binary_file(open(f,'rb'))\n"
      " ids={p['Content-ID'].strip().strip('<>') for p in m.walk() if p['Content-ID']}\n"
      " html=b''.join(p.get_payload(decode=True) or b'' for p in m.walk() if p.get_content_type()=='text/html')\n"
      " for n in sorted(set(re.findall(rb'cid:([^\\\"\\'\\s)>]+)',html))):\n"
      "  print(f+': '+n.decode()) if n.decode() not in ids else None\"";
  for (const std::string& path : paths) command += " '" + path + "'";
  return Checked(command);
}

std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class CombinedExport : public CollectionFixture {
 protected:
  void Fill(int n, const std::vector<std::string>& categories = {}) {
    MakeDatabase(n, categories);
    ASSERT_EQ(C()->AddByFormula("", "combined.nsf", "SELECT @All", ""), unsigned(n));
  }
  // The database with the form "Memo" (a paragraph holding the label when
  // one is given, then one holding its rich text field "Body") and n
  // documents of it; the collection is left empty.
  void MakeDatabase(int n, const std::vector<std::string>& categories = {}, const std::string& label = "") {
    db_ = std::make_unique<TestDatabase>("combined.nsf");
    form_test::FieldSpec body{"Body"};
    body.data_type = 0x0001;  // rich text
    const std::string labelled =
        label.empty() ? "" : form_test::Paragraph(1) + form_test::TextRecord(label);
    ASSERT_NE(form_test::AddForm(db_->handle(), "Memo",
                                 form_test::PabDefinition(1) + labelled + form_test::Paragraph(1) +
                                     form_test::FieldRecord(body)),
              0u);
    for (int i = 1; i <= n; ++i) AddDoc("Memo", i, categories.empty() ? "" : categories[size_t(i - 1)]);
  }
  void AddDoc(const std::string& form, int i, const std::string& category = "") {
    ids_.push_back(db_->AddDocument({TextItem("Form", form), TextItem("Subject", "Doc " + std::to_string(i)),
                                     TextItem("Category", category),
                                     CompositeItem("Body", CdStream::TextParagraphs({"BodyOfDoc" + std::to_string(i)}))}));
  }
  std::string Unid(int i) {
    const plat::UNIVERSALNOTEID unid = UnidOfNote(db_->handle(), ids_[size_t(i)]);
    char text[kUNIDTextSize] = {};
    return FormatUNID(&unid, text);
  }
  void Export(const std::string& path, uint16_t kind, std::string& properties, const char* html_properties = nullptr) {
    C()->SaveAsMIMEInternal(path.c_str(), kind, nullptr, nullptr, html_properties, 0, properties.data(),
                            uint16_t(properties.size()), nullptr, nullptr, 1, nullptr, nullptr, nullptr, nullptr);
  }
  // Every fixture note as a document, the forms among them also as forms,
  // all in the collection; the number of documents.
  size_t FillWithRealNotes() {
    db_ = std::make_unique<TestDatabase>("real.nsf");
    EXPECT_EQ(plat::store::BeginBulkWrite(db_->handle()), 0);
    for (const testsupport::FixtureNote& note : testsupport::ExportFixtureNotes()) {
      if (note.class_name == "form") db_->AddNote(note.Spec());
      ids_.push_back(db_->AddDocument(note.items));
    }
    EXPECT_EQ(plat::store::EndBulkWrite(db_->handle()), 0);
    EXPECT_EQ(C()->AddByFormula("", "real.nsf", "SELECT @All", ""), ids_.size());
    return ids_.size();
  }
  std::unique_ptr<TestDatabase> db_;
  std::vector<plat::NOTEID> ids_;
};

TEST_F(CombinedExport, EachDocumentGetsAFileNamedAfterTheOutputFile) {
  Fill(2);
  struct Case {
    const char* label;
    const char* html_properties;
    std::string folder;  // below the test folder
    std::string name_before_unid;
  } cases[] = {
      {"beside the output file", nullptr, "flat", "docs_"},
      {"in a folder named like it", "UseSubdirectory=Yes", "sub", "docs/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::filesystem::path folder = Folder() / c.folder;
    std::filesystem::create_directories(folder);
    std::string properties = "Logging=None";
    const std::string before = properties;
    Export((folder / "docs.html").string(), 0, properties, c.html_properties);
    EXPECT_EQ(C()->Status, 0);
    EXPECT_EQ(properties, before) << "the caller's text is not extended";
    for (int i = 0; i < 2; ++i) {
      const std::string page = FileText(folder / (c.name_before_unid + Unid(i) + ".html"));
      EXPECT_NE(page.find("BodyOfDoc" + std::to_string(i + 1)), std::string::npos) << page;
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "docs.html")) << "no contents page without IncludeTOC=";
  }
}

TEST_F(CombinedExport, ExcludedDocumentsAndThoseUpToTheResumePointAreSkipped) {
  Fill(3);
  struct Case {
    const char* label;
    std::string properties;
    std::vector<bool> written;
  } cases[] = {
      {"excluded", "ExcludeUNIDs='" + Unid(1) + "," + Unid(2) + "'", {true, false, false}},
      {"resumed", "ResumeAfterUNID=" + Unid(0) + " Logging=All", {false, true, true}},
      // Every ID given counts, past the fiftieth too.
      {"many", "ExcludeUNIDs='" + [] { std::string ids; for (int i = 0; i < 50; ++i) ids += std::string(32, '0') + ","; return ids; }() +
                   Unid(2) + "'",
       {true, true, false}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::filesystem::path folder = Folder() / c.label;
    std::filesystem::create_directories(folder);
    Export((folder / "d.html").string(), 0, c.properties);
    EXPECT_EQ(C()->Status, 0);
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(std::filesystem::exists(folder / ("d_" + Unid(i) + ".html")), c.written[size_t(i)]) << i;
  }
  // The resumed export's log tells each document it wrote.
  const std::string log = FileText(Folder() / "resumed" / "d.log");
  EXPECT_EQ(log.find(Unid(0)), std::string::npos) << log;
  for (int i : {1, 2}) EXPECT_NE(log.find(Unid(i) + " ("), std::string::npos) << log;
  EXPECT_NE(log.find("Completed processing"), std::string::npos) << log;
}

TEST_F(CombinedExport, AContentsPageAtTheOutputFileLinksEveryDocumentsFile) {
  Fill(2);
  std::string properties = "IncludeTOC=Yes TOCTitle='All of it'";
  const std::filesystem::path path = Folder() / "docs.html";
  Export(path.string(), 0, properties);
  EXPECT_EQ(C()->Status, 0);
  const std::string page = FileText(path);
  EXPECT_NE(page.find("All of it"), std::string::npos) << page;
  for (int i = 0; i < 2; ++i) {
    const std::string file = "docs_" + Unid(i) + ".html";
    EXPECT_NE(page.find("href=\"" + file + "\""), std::string::npos) << page;
    EXPECT_NE(page.find("Doc " + std::to_string(i + 1)), std::string::npos) << page;
    EXPECT_TRUE(std::filesystem::exists(Folder() / file));
  }
}

// A contents title cut to its 95 bytes ends between two characters.
TEST_F(CombinedExport, AContentsTitleIsCutAtAWholeCharacter) {
  Fill(1);
  std::string properties = "IncludeTOC=Yes TOCTitle='" + std::string(94, 'a') + "\x01\xC4'";
  const std::filesystem::path path = Folder() / "cut.html";
  Export(path.string(), 0, properties);
  const std::string page = FileText(path);
  const size_t at = page.find(std::string(94, 'a'));
  ASSERT_NE(at, std::string::npos) << page;
  EXPECT_EQ(page[at + 94], '<') << page.substr(at, 120);
}

TEST_F(CombinedExport, ACategorisedCollectionGetsAPagePerCategoryUnderAMasterPage) {
  Fill(3, {"Apples", "Pears", "Apples"});
  C()->SetTitleAndCats("Subject", "Category", "", "");
  std::string properties = "IncludeTOC=Yes";
  const std::filesystem::path path = Folder() / "docs.html";
  Export(path.string(), 0, properties);
  EXPECT_EQ(C()->Status, 0);
  const std::string master = FileText(path), first = FileText(Folder() / "docs_toc1.html"),
                    second = FileText(Folder() / "docs_toc2.html");
  EXPECT_NE(master.find("href=\"docs_toc1.html\""), std::string::npos) << master;
  EXPECT_NE(master.find("href=\"docs_toc2.html\""), std::string::npos) << master;
  EXPECT_NE(first.find("Contents - Apples"), std::string::npos) << first;
  EXPECT_NE(second.find("Contents - Pears"), std::string::npos) << second;
  for (int i : {0, 2}) EXPECT_NE(first.find("docs_" + Unid(i) + ".html"), std::string::npos) << first;
  EXPECT_NE(second.find("docs_" + Unid(1) + ".html"), std::string::npos) << second;
  EXPECT_EQ(first.find("docs_" + Unid(1) + ".html"), std::string::npos) << first;
}

// Every link of a contents page leads to a file the export wrote, however
// the files are named and whichever documents the collection leaves out.
TEST_F(CombinedExport, EveryContentsLinkLeadsToAFileWritten) {
  auto links = [](const std::string& page) {
    std::vector<std::string> out;
    static const std::regex href("href=\"([^\"#]+)\"");
    for (auto m = std::sregex_iterator(page.begin(), page.end(), href); m != std::sregex_iterator(); ++m)
      out.push_back((*m)[1]);
    return out;
  };
  struct Case {
    const char* label;
    bool categories;
    bool restricted;  // a view restricted to the form "Memo", one "Task" document besides
    std::string properties;
    const char* html_properties;
    size_t documents;  // links to documents
  } const cases[] = {
      {"categories in a folder", true, false, "IncludeTOC=Yes", "UseSubdirectory=Yes", 3},
      {"categories named by a formula", true, false, "IncludeTOC=Yes UniqueIDFormula='\"id\" + @Right(Subject; 1)'",
       nullptr, 3},
      {"a view restricted to a form", false, true, "IncludeTOC=Yes", nullptr, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ids_.clear();
    MakeDatabase(c.restricted ? 2 : 3, c.categories ? std::vector<std::string>{"Apples", "Pears", "Apples"}
                                                    : std::vector<std::string>{});
    auto collection = std::make_unique<KavelCollection>(S());
    if (c.restricted) {
      AddDoc("Task", 3);
      AddSubjectView(db_->handle(), "All");
      ASSERT_EQ(collection->AddByView("", "combined.nsf", "All", nullptr, "LateBinding=Yes RestrictToForm=Memo"), 3u);
    } else {
      ASSERT_EQ(collection->AddByFormula("", "combined.nsf", "SELECT @All", ""), 3u);
    }
    if (c.categories) collection->SetTitleAndCats("Subject", "Category", "", "");
    const std::filesystem::path folder = Folder() / ("links" + std::to_string(&c - cases));
    std::filesystem::create_directories(folder);
    std::string properties = c.properties;
    collection->SaveAsMIMEInternal((folder / "docs.html").string().c_str(), 0, nullptr, nullptr, c.html_properties, 0,
                                   properties.data(), uint16_t(properties.size()), nullptr, nullptr, 1, nullptr,
                                   nullptr, nullptr, nullptr);
    EXPECT_EQ(collection->Status, 0);
    std::vector<std::filesystem::path> pages = {folder / "docs.html"};
    if (c.categories) pages = {folder / "docs_toc1.html", folder / "docs_toc2.html"};
    size_t documents = 0;
    for (const std::filesystem::path& page : pages) {
      const std::string text = FileText(page);
      ASSERT_FALSE(text.empty()) << page;
      for (const std::string& link : links(text)) {
        EXPECT_TRUE(std::filesystem::exists(folder / link)) << link << " in " << page;
        documents += link.find("toc") == std::string::npos && link.find(".html") != std::string::npos;
      }
    }
    EXPECT_EQ(documents, c.documents);
    collection.reset();
    db_.reset();
    std::filesystem::remove(Folder() / "combined.nsf");
  }
}

// An entry of a contents page stands two blanks further in per level of
// its document, on the single page and on the category pages alike.
TEST_F(CombinedExport, ContentsEntriesAreIndentedByTheirLevel) {
  // What a page writes between the line break before an entry (or the
  // start of the list) and its link.
  auto lead = [](const std::string& page, const std::string& file) {
    const size_t link = page.find("<a href=\"" + file + "\"");
    if (link == std::string::npos) return std::string("(no link)");
    size_t before = page.rfind("<br>", link);
    if (before == std::string::npos || before < page.rfind("align='left'>", link)) before = page.rfind("align='left'>", link);
    return page.substr(before, link - before);
  };
  for (const bool categories : {false, true}) {
    SCOPED_TRACE(categories ? "category page" : "single page");
    ids_.clear();
    MakeDatabase(2, categories ? std::vector<std::string>{"Apples", "Apples"} : std::vector<std::string>{});
    auto collection = std::make_unique<KavelCollection>(S());
    ASSERT_EQ(collection->AddByFormula("", "combined.nsf", "SELECT @All", ""), 2u);
    if (categories) collection->SetTitleAndCats("Subject", "Category", "", "");
    for (kavel_collection* node = collection->FirstNode; node; node = node->next)
      node->response_level = SameUnid(node->key.note_unid, UnidOfNote(db_->handle(), ids_[1])) ? 1 : 0;
    const std::filesystem::path folder = Folder() / (categories ? "levels-c" : "levels");
    std::filesystem::create_directories(folder);
    std::string properties = "IncludeTOC=Yes";
    collection->SaveAsMIMEInternal((folder / "docs.html").string().c_str(), 0, nullptr, nullptr, nullptr, 0,
                                   properties.data(), uint16_t(properties.size()), nullptr, nullptr, 1, nullptr,
                                   nullptr, nullptr, nullptr);
    EXPECT_EQ(collection->Status, 0);
    const std::string page = FileText(folder / (categories ? "docs_toc1.html" : "docs.html"));
    const std::string top = lead(page, "docs_" + Unid(0) + ".html"), deeper = lead(page, "docs_" + Unid(1) + ".html");
    EXPECT_EQ(top.find("&nbsp;"), std::string::npos) << top << page;
    EXPECT_NE(deeper.find("&nbsp;&nbsp;"), std::string::npos) << deeper << page;
    collection.reset();
    db_.reset();
    std::filesystem::remove(Folder() / "combined.nsf");
  }
}

TEST_F(CombinedExport, ACapsuleIsOnePageWithANavigationBarPerDocument) {
  Fill(3);
  struct Case {
    const char* label;
    uint16_t kind;
    const char* file;
    const char* options;
    const char* bar;
    const char* picture;  // the file beside the page that the bar names, or null
  } cases[] = {
      {"HTML", 0, "all.html", "Capsule=Yes", "src=\"capsulenavbar.jpg\"", "capsulenavbar.jpg"},
      {"HTML with data images", 0, "data.html", "Capsule=Yes DataImages=Max", "src=\"data:image/jpeg;base64,/9j/",
       nullptr},
      {"a kind of its own is a web archive", 5, "all.mht", "Capsule=Yes", "src=\"cid:_a_capsulenavbar", nullptr},
      {"mail archive", 2, "all.eml", "Capsule=Yes", "src=\"cid:_a_capsulenavbar", nullptr},
  };
  std::vector<std::string> messages;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::string properties = c.options;
    const std::filesystem::path path = Folder() / c.file;
    Export(path.string(), c.kind, properties);
    EXPECT_EQ(C()->Status, 0);
    const std::string page = FileText(path);
    for (int i = 1; i <= 3; ++i) EXPECT_NE(page.find("BodyOfDoc" + std::to_string(i)), std::string::npos) << page;
    EXPECT_NE(page.find(c.bar), std::string::npos) << page;
    if (c.picture) {
      EXPECT_EQ(FileText(Folder() / c.picture).substr(0, 3), "\xFF\xD8\xFF") << c.picture;
    }
    const size_t second = page.find("<a name='capsuleDoc2'></a>");
    ASSERT_NE(second, std::string::npos) << page;
    const size_t bar_end = page.find("</map>", second);
    ASSERT_NE(bar_end, std::string::npos);
    const std::string bar = page.substr(second, bar_end - second);
    EXPECT_NE(bar.find("2 / 3"), std::string::npos) << bar;
    size_t at = 0;
    std::vector<std::string> targets;
    while ((at = bar.find("href=\"#capsuleDoc", at)) != std::string::npos) {
      at += 17;
      targets.push_back(bar.substr(at, bar.find('"', at) - at));
    }
    EXPECT_EQ(targets, (std::vector<std::string>{"1", "1", "3", "3"}));
    if (c.kind == 0) EXPECT_EQ(Checked("xmllint --html --noout '" + path.string() + "'"), "");
    else messages.push_back(path.string());
  }
  EXPECT_EQ(MessageDefects(messages), "");
}

// A status word left by an earlier call stays for the host to read; it does
// not keep this call from writing its combined page.
TEST_F(CombinedExport, AStatusLeftByAnEarlierCallStillWritesTheCombinedPage) {
  Fill(2);
  std::string properties = "Capsule=Yes";
  const std::filesystem::path path = Folder() / "after_failure.html";
  C()->Status = kStatusNotFound;
  Export(path.string(), 0, properties);
  const std::string page = FileText(path);
  EXPECT_NE(page.find("BodyOfDoc2"), std::string::npos) << page;
  EXPECT_EQ(C()->Status, kStatusNotFound);
}

// The end page follows the documents on the combined page; its note, which
// a marker of the page switches the rendering to, stays open for its owner.
TEST_F(CombinedExport, TheEndPagesNoteStaysOpenForItsOwner) {
  Fill(2);
  const plat::NOTEID end_id = db_->AddDocument(
      {TextItem("Subject", "The end"), CompositeItem("Body", CdStream::TextParagraphs({"EndPageWords"}))});
  testsupport::OpenNote end_note(db_->handle(), end_id);
  KavelRTItem end(S());
  ASSERT_EQ(end.ConnectBackend(end_note.handle(), "Body", 0), 0);
  std::string properties = "Capsule=Yes";
  const std::filesystem::path path = Folder() / "framed.html";
  C()->SaveAsMIMEInternal(path.string().c_str(), 0, nullptr, nullptr, nullptr, 0, properties.data(),
                          uint16_t(properties.size()), nullptr, nullptr, 1, nullptr, nullptr, nullptr, &end);
  EXPECT_EQ(C()->Status, 0);
  const std::string page = FileText(path);
  ASSERT_NE(page.find("EndPageWords"), std::string::npos) << page;
  EXPECT_LT(page.find("BodyOfDoc2"), page.find("EndPageWords")) << page;
  char subject[32] = {};
  EXPECT_GT(plat::ItemGetText(end_note.handle(), "Subject", subject, sizeof subject), 0u);
  EXPECT_STREQ(subject, "The end");
}

// Every allocation of an export with a contents page may fail, as a
// failure or as an exception: the export returns with its log closed
// every time; a contents page that cannot be made ends it with 546 and
// 20017; any other failure costs at most the document or page it hit.
TEST_F(CombinedExport, AFailedAllocationCostsOnlyItsDocumentOrPage) {
  Fill(3);
  const std::filesystem::path path = Folder() / "docs.html";
  auto run = [&] {
    std::string properties = "IncludeTOC=Yes Logging=All";
    Messages().clear();
    C()->Status = 0;
    C()->Error = 0;
    Export(path.string(), 0, properties);
  };
  plat::CountAllocations();
  run();
  const uint64_t count = plat::AllocationsSeen();
  plat::DisarmAllocFailure();
  ASSERT_EQ(C()->Status, 0);
  ASSERT_EQ(C()->EntriesProcessed, 3u);
  for (plat::AllocFailMode mode : {plat::AllocFailMode::kFail, plat::AllocFailMode::kThrow}) {
    for (uint64_t n = 0; n < count; ++n) {
      SCOPED_TRACE(std::string(mode == plat::AllocFailMode::kFail ? "fails" : "throws") + " at allocation " +
                   std::to_string(n) + " of " + std::to_string(count));
      plat::ArmAllocFailure(n, mode, 1);
      run();
      plat::DisarmAllocFailure();
      EXPECT_EQ(C()->LogFile, nullptr);
      EXPECT_NE(FileText(Folder() / "docs.log").find("Completed processing"), std::string::npos);
      if (HasMessage("CreateTOC: ") || HasMessage("RenderWithForm: ")) {
        EXPECT_EQ(C()->Status, kStatusNotFound);
        EXPECT_EQ(C()->Error, kStatusMissingArgument);
      } else {
        EXPECT_GE(C()->EntriesProcessed, 2u) << ::testing::PrintToString(Messages());
      }
    }
  }
}

// Progress every n documents tells the documents rendered, the seconds
// since the start and this interval and the form; the end tells the total.
TEST_F(CombinedExport, ReportIntervalTellsProgressWithItsSeconds) {
  Fill(3);
  std::string properties = "ReportInterval=2";
  Messages().clear();
  Export((Folder() / "p.html").string(), 0, properties);
  EXPECT_EQ(C()->Status, 0);
  const std::regex progress(
      "[23] of 3 documents rendered to HTML after [0-9]+\\.[0-9]{2} total seconds, [0-9]+\\.[0-9]{2} seconds this "
      "interval \\[form: Memo\\]");
  std::vector<std::string> shown;  // the texts, without the style the host was given
  for (const std::string& m : Messages())
    if (m.find("rendered to") != std::string::npos) shown.push_back(m.substr(0, m.rfind('|')));
  ASSERT_EQ(shown.size(), 3u) << ::testing::PrintToString(shown);
  EXPECT_TRUE(std::regex_match(shown[0], progress)) << shown[0];
  EXPECT_EQ(shown[0].rfind("2 of 3", 0), 0u) << shown[0];
  EXPECT_TRUE(std::regex_match(shown[1], progress)) << shown[1];
  EXPECT_EQ(shown[2], "3 of 3 documents rendered to HTML");
}

// A view read late and restricted to a form: documents of other forms get
// no file, and the progress tells the rows against the documents rendered.
TEST_F(CombinedExport, AViewRestrictedToAFormExportsItsFormOnlyAndSaysSo) {
  MakeDatabase(2);
  AddDoc("Task", 3);
  AddSubjectView(db_->handle(), "All");
  ASSERT_EQ(C()->AddByView("", "combined.nsf", "All", nullptr, "LateBinding=Yes RestrictToForm=Memo"), 3u);
  ASSERT_TRUE(C()->FirstNode && C()->FirstNode->IsViewBacked());
  std::string properties = "ReportInterval=5";
  Messages().clear();
  Export((Folder() / "v.html").string(), 0, properties);
  EXPECT_EQ(C()->Status, 0);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(std::filesystem::exists(Folder() / ("v_" + Unid(i) + ".html")), i < 2) << i;
  EXPECT_TRUE(HasMessage("3 of 3 rows in view, 2 documents rendered to HTML. Only those matching form were "
                         "exported."))
      << ::testing::PrintToString(Messages());
}

// UniqueIDFormula= names each file by the formula's text after its last
// separator; an empty text leaves the UNID.
TEST_F(CombinedExport, UniqueIdFormulaNamesTheDocumentsFiles) {
  Fill(2);
  struct Case {
    const char* label;
    std::string formula;
    std::vector<std::string> names;  // of the two documents, after "u_"
  } const cases[] = {
      {"text", "\"id\" + @Right(Subject; 1)", {"id1", "id2"}},
      {"after the last separator", "\"a\\\\b/id\" + @Right(Subject; 1)", {"id1", "id2"}},
      {"empty", "@Left(Subject; 0)", {Unid(0), Unid(1)}},
      // Cut at 63 bytes that end between two characters.
      {"cut", "\"" + std::string(61, 'a') + "\" + @Right(Subject; 1) + \"\x01\xC4\"",
       {std::string(61, 'a') + "1", std::string(61, 'a') + "2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::filesystem::path folder = Folder() / ("f" + std::to_string(&c - cases));
    std::filesystem::create_directories(folder);
    std::string properties = "UniqueIDFormula='" + c.formula + "'";
    Export((folder / "u.html").string(), 0, properties);
    EXPECT_EQ(C()->Status, 0);
    for (int i = 0; i < 2; ++i) {
      const std::string page = FileText(folder / ("u_" + c.names[size_t(i)] + ".html"));
      EXPECT_NE(page.find("BodyOfDoc" + std::to_string(i + 1)), std::string::npos) << c.names[size_t(i)];
    }
  }
}

// Either road of rendering a document through its form, the platform's
// compound text (NativeRender=Yes) or the item's own, gives its file the
// form's label and the document's rich text.
TEST_F(CombinedExport, NativeRenderAndTheItemsOwnRenderingBothUseTheForm) {
  MakeDatabase(1, {}, "MemoLabel");
  ASSERT_EQ(C()->AddByFormula("", "combined.nsf", "SELECT @All", ""), 1u);
  for (const char* native : {"Yes", "No"}) {
    SCOPED_TRACE(native);
    const std::filesystem::path folder = Folder() / (std::string("native") + native);
    std::filesystem::create_directories(folder);
    std::string properties = std::string("NativeRender=") + native;
    Export((folder / "n.html").string(), 0, properties);
    EXPECT_EQ(C()->Status, 0);
    const std::string page = FileText(folder / ("n_" + Unid(0) + ".html"));
    EXPECT_NE(page.find("BodyOfDoc1"), std::string::npos) << page;
    EXPECT_NE(page.find("MemoLabel"), std::string::npos) << page;
  }
}

// A document no form renders goes out with its own Body; one that has
// nothing to export is told to the host by its UNID and reason, the run's
// error word says some are missing, and EntriesProcessed counts the files.
TEST_F(CombinedExport, DocumentsWithoutAFormAreExportedOrReported) {
  MakeDatabase(1);
  const std::vector<ItemSpec> documents[] = {
      {TextItem("Subject", "no form"), CompositeItem("Body", CdStream::TextParagraphs({"BodyWithoutForm"}))},
      {TextItem("Form", "Missing"), CompositeItem("Body", CdStream::TextParagraphs({"BodyOfMissingForm"}))},
      {TextItem("Subject", "nothing")},
  };
  for (const std::vector<ItemSpec>& items : documents) ids_.push_back(db_->AddDocument(items));
  ASSERT_EQ(C()->AddByFormula("", "combined.nsf", "SELECT @All", ""), 4u);
  const char* const texts[] = {"BodyOfDoc1", "BodyWithoutForm", "BodyOfMissingForm", nullptr};
  const struct {
    uint16_t kind;
    const char* extension;
    const char* native;
  } kinds[] = {{0, ".html", "No"}, {0, ".htm", "Yes"}, {1, ".mht", "No"}, {2, ".eml", "No"}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(std::string(k.extension) + " NativeRender=" + k.native);
    const std::filesystem::path folder = Folder() / (std::string("noform") + k.extension + k.native);
    std::filesystem::create_directories(folder);
    std::string properties = std::string("NativeRender=") + k.native;
    Messages().clear();
    C()->Error = 0;
    Export((folder / (std::string("d") + k.extension)).string(), k.kind, properties);
    EXPECT_EQ(C()->Status, 0);
    EXPECT_EQ(C()->Error, kStatusDocumentsNotExported);
    EXPECT_EQ(C()->EntriesProcessed, 3u);
    for (int i = 0; i < 4; ++i) {
      const std::filesystem::path file = folder / ("d_" + Unid(i) + k.extension);
      if (!texts[i]) {
        EXPECT_FALSE(std::filesystem::exists(file));
        EXPECT_TRUE(HasMessage("TARNO: Document " + Unid(i) + " not exported: no form renders it and it has no Body item"))
            << ::testing::PrintToString(Messages());
        continue;
      }
      EXPECT_NE(FileText(file).find(texts[i]), std::string::npos) << i;
    }
  }
  // A run that writes every document leaves the error word as it was.
  C()->Error = 0;
  std::string properties = "ExcludeUNIDs=" + Unid(3);
  const std::filesystem::path folder = Folder() / "noform-all";
  std::filesystem::create_directories(folder);
  Export((folder / "d.html").string(), 0, properties);
  EXPECT_EQ(C()->Error, 0);
  EXPECT_EQ(C()->EntriesProcessed, 3u);
}

// Output that cannot be written, the combined page or a document's file,
// is told to the host, and no document counts as exported.
TEST_F(CombinedExport, OutputThatCannotBeWrittenIsReported) {
  Fill(2);
  const struct {
    const char* options;
    const char* told;
  } cases[] = {
      {"Capsule=Yes", "TARNO: The combined page was not written: "},
      {"Capsule=2", "not exported: its file could not be written: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    std::string properties = c.options;
    Messages().clear();
    C()->Error = 0;
    Export((Folder() / "missing" / "folder" / "x.html").string(), 0, properties);
    EXPECT_EQ(C()->Error, kStatusDocumentsNotExported);
    EXPECT_EQ(C()->EntriesProcessed, 0u);
    bool told = false;
    for (const std::string& m : Messages()) told = told || m.find(c.told) != std::string::npos;
    EXPECT_TRUE(told) << ::testing::PrintToString(Messages());
  }
}

// A contents page that cannot be written is answered in the error word and
// told by its file, while the documents' files are still written; the
// folder standing at a page's name keeps that page from being written.
TEST_F(CombinedExport, AContentsPageNotWrittenIsAnsweredWhileTheDocumentsAreWritten) {
  const struct {
    const char* label;
    std::vector<std::string> categories;
    const char* blocked;
  } cases[] = {
      {"the single page", {}, "docs.html"},
      {"a category page", {"Apples", "Pears", "Apples"}, "docs_toc1.html"},
      {"the master page", {"Apples", "Pears", "Apples"}, "docs.html"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ids_.clear();
    MakeDatabase(3, c.categories);
    auto collection = std::make_unique<KavelCollection>(S());
    ASSERT_EQ(collection->AddByFormula("", "combined.nsf", "SELECT @All", ""), 3u);
    if (!c.categories.empty()) collection->SetTitleAndCats("Subject", "Category", "", "");
    const std::filesystem::path folder = Folder() / ("blocked" + std::to_string(&c - cases));
    std::filesystem::create_directories(folder / c.blocked);
    std::string properties = "IncludeTOC=Yes";
    Messages().clear();
    collection->SaveAsMIMEInternal((folder / "docs.html").string().c_str(), 0, nullptr, nullptr, nullptr, 0,
                                   properties.data(), uint16_t(properties.size()), nullptr, nullptr, 1, nullptr,
                                   nullptr, nullptr, nullptr);
    EXPECT_EQ(collection->Error, kStatusContentsPageNotWritten);
    EXPECT_EQ(collection->EntriesProcessed, 3u);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(std::filesystem::is_regular_file(folder / ("docs_" + Unid(i) + ".html")));
    EXPECT_TRUE(HasMessage(std::string("TARNO: Contents page ") + (folder / c.blocked).string() + " not written: "))
        << ::testing::PrintToString(Messages());
    collection.reset();
    db_.reset();
    std::filesystem::remove(Folder() / "combined.nsf");
  }
}

// A combined web or mail archive carries a part for every picture its HTML
// names by "cid:", the navigation bar among them; a document whose Body
// holds the field "Body" of its form is rendered once, not inside itself.
TEST_F(CombinedExport, ACapsuleArchiveCarriesEveryPictureItNames) {
  MakeDatabase(2);
  form_test::FieldSpec body{"Body"};
  body.data_type = 0x0001;
  const std::string field = form_test::FieldRecord(body);
  CdStream self = CdStream::TextParagraphs({"SelfNamed"});
  self.Add(Bytes(field.begin(), field.end()));
  ids_.push_back(db_->AddDocument({TextItem("Form", "Memo"), CompositeItem("Body", self)}));
  ASSERT_EQ(C()->AddByFormula("", "combined.nsf", "SELECT @All", ""), 3u);
  std::vector<std::string> messages;
  for (const auto& [kind, file] : {std::pair<uint16_t, const char*>{1, "capsule.mht"}, {2, "capsule.eml"}}) {
    SCOPED_TRACE(file);
    std::string properties = "Capsule=Yes";
    const std::filesystem::path path = Folder() / file;
    Export(path.string(), kind, properties);
    EXPECT_EQ(C()->Status, 0);
    EXPECT_EQ(C()->EntriesProcessed, 3u);
    const std::string text = FileText(path);
    EXPECT_NE(text.find("cid:_a_capsulenavbar"), std::string::npos);
    auto count = [&](const std::string& word) {
      size_t n = 0;
      for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
      return n;
    };
    EXPECT_GT(count("SelfNamed"), 0u);
    EXPECT_EQ(count("SelfNamed"), count("BodyOfDoc1")) << "the document's Body as often as another's";
    messages.push_back(path.string());
  }
  EXPECT_EQ(CidsWithoutPart(messages), "");
  EXPECT_EQ(MessageDefects(messages), "");
}

// Every real note loaded as a document (the forms among them also as forms):
// each export of one file per document either writes a document's file or
// tells the host why it did not, and counts the files it wrote.
// What the HTML reader of Python finds in the pages: a line per page that
// has no html element, or lacks one of the texts.
std::string HTMLWithout(const std::vector<std::string>& paths, const std::vector<std::string>& texts) {
  std::string command =
      "python3 -c \"import html.parser,sys\nclass P(html.parser.HTMLParser):\n def __init__(s):\n"
      "  super().__init__(); s.tags=set(); s.text=''\n def handle_starttag(s,t,a): s.tags.add(t)\n"
      " def handle_data(s,d): s.text+=d\nn=int(sys.argv[1])\nfor f in sys.argv[2+n:]:\n p=P()\n"
      " p.feed(open(f,encoding='latin-1').read()); p.close()\n"
      " [print(f+': no '+w) for w in ['html']+sys.argv[2:2+n] if w!='html' and w not in p.text or w=='html' and "
      "w not in p.tags]\"";
  command += " " + std::to_string(texts.size());
  for (const std::string& text : texts) command += " '" + text + "'";
  for (const std::string& path : paths) command += " '" + path + "'";
  return Checked(command);
}

// The text/html parts of each message, decoded, as one text per message.
std::string ArchiveHTML(const std::string& path) {
  return Checked("python3 -c \"import email,sys\nm=email.message_from_binary_file(open(sys.argv[1],'rb'))\n"
                 "print(b''.join(p.get_payload(decode=True) or b'' for p in m.walk() if "
                 "p.get_content_type()=='text/html').decode('latin-1'))\" '" + path + "'");
}

// Handles past 32 bits name nothing: kept to their low bits they would name
// the open database and note, and the export would be attached there.
TEST_F(CombinedExport, AttachmentHandlesPastThirtyTwoBitsNameNothing) {
  Fill(1);
  plat::NOTEHANDLE note = 0;
  ASSERT_EQ(plat::NoteOpen(db_->handle(), ids_[0], 0, &note), 0);
  const uint64_t wrap = uint64_t{1} << 32;
  const std::string properties = "Capsule=Yes AttachDBHandle=" + std::to_string(wrap + db_->handle()) +
                                 " AttachNoteHandle=" + std::to_string(wrap + note);
  const std::string mht = (Folder() / "wrapped.mht").string();
  EXPECT_EQ(C()->ExportToWebArchiveAttachment(mht.c_str(), "", "HTML", nullptr, 0, properties.c_str(), 0, nullptr,
                                              nullptr, nullptr),
            0);
  char* bytes = nullptr;
  uint32_t size = 0;
  EXPECT_NE(ReadAttachmentToMemory(note, mht.c_str(), &bytes, &size, 0), 0);
  std::free(bytes);
  (void)plat::NoteClose(note);
}

// The attachment front ends attach the export itself to the note the
// properties name, under the path: the HTML page (also written as its file)
// and the web archive, each whole. An export that does not fit the block
// fails both, and nothing of it is attached.
TEST_F(CombinedExport, AttachmentFrontEndsAttachTheWholeExportOrFail) {
  Fill(2);
  plat::NOTEHANDLE note = 0;
  ASSERT_EQ(plat::NoteOpen(db_->handle(), ids_[0], 0, &note), 0);
  const std::string handles =
      " AttachDBHandle=" + std::to_string(db_->handle()) + " AttachNoteHandle=" + std::to_string(note);
  const std::string html = (Folder() / "attached.html").string(), mht = (Folder() / "attached.mht").string();
  auto attached = [&](const std::string& name) {
    char* bytes = nullptr;
    uint32_t size = 0;
    if (ReadAttachmentToMemory(note, name.c_str(), &bytes, &size, 0) != 0) return std::string();
    std::string text(bytes, size);
    std::free(bytes);
    return text;
  };
  for (const char* options : {"Capsule=Yes", "Capsule=No"}) {
    SCOPED_TRACE(options);
    const std::string properties = options + handles;
    KavelCollection* c = C();
    EXPECT_EQ(c->ExportToHTMLAttachment(html.c_str(), "HTML", properties.c_str(), 0, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(c->ExportToWebArchiveAttachment(mht.c_str(), "", "HTML", nullptr, 0, properties.c_str(), 0, nullptr,
                                              nullptr, nullptr),
              1);
    EXPECT_EQ(c->Status, 0);
    const std::string page = attached(html), archive = attached(mht);
    const std::string page_copy = (Folder() / "page_read.html").string(), mht_copy = (Folder() / "read.mht").string();
    std::ofstream(page_copy, std::ios::binary) << page;
    std::ofstream(mht_copy, std::ios::binary) << archive;
    if (std::string(options) == "Capsule=Yes") {
      EXPECT_EQ(page, FileText(html)) << "the attachment is the file written";
      EXPECT_EQ(HTMLWithout({page_copy}, {"BodyOfDoc1", "BodyOfDoc2"}), "");
      EXPECT_EQ(MessageDefects({mht_copy}), "");
      const std::string archived = ArchiveHTML(mht_copy);
      for (const char* text : {"BodyOfDoc1", "BodyOfDoc2"}) EXPECT_NE(archived.find(text), std::string::npos) << archived;
    } else {
      // One page per document, one after another.
      for (const char* text : {"BodyOfDoc1", "BodyOfDoc2"}) {
        EXPECT_NE(page.find(text), std::string::npos) << page;
        EXPECT_NE(archive.find(text), std::string::npos) << archive;
      }
    }
  }
  (void)plat::NoteClose(note);
  // A document larger than the block: neither export fits, neither is attached.
  ASSERT_EQ(plat::NoteOpen(db_->handle(), ids_[1], 0, &note), 0);
  const std::string other_note =
      " AttachDBHandle=" + std::to_string(db_->handle()) + " AttachNoteHandle=" + std::to_string(note);
  AddDoc("Memo", 3);
  const std::string big(20000, 'x');
  ids_.push_back(db_->AddDocument({TextItem("Form", "Memo"),
                                   CompositeItem("Body", CdStream::TextParagraphs({big, big, big, big}))}));
  KavelCollection full(S());
  ASSERT_EQ(full.AddByFormula("", "combined.nsf", "SELECT @All", ""), 4u);
  const std::string properties = "Capsule=Yes" + other_note;
  EXPECT_EQ(full.ExportToHTMLAttachment(html.c_str(), "HTML", properties.c_str(), 0, nullptr, nullptr, nullptr), 0);
  KavelCollection full_mht(S());
  ASSERT_EQ(full_mht.AddByFormula("", "combined.nsf", "SELECT @All", ""), 4u);
  EXPECT_EQ(full_mht.ExportToWebArchiveAttachment(mht.c_str(), "", "HTML", nullptr, 0, properties.c_str(), 0, nullptr,
                                                  nullptr, nullptr),
            0);
  EXPECT_EQ(attached(html), "");
  EXPECT_EQ(attached(mht), "");
  (void)plat::NoteClose(note);
}

TEST_F(CombinedExport, EveryRealDocumentIsExportedOrReported) {
  const size_t documents = FillWithRealNotes();
  const struct {
    uint16_t kind;
    const char* extension;
  } kinds[] = {{0, ".html"}, {1, ".mht"}, {2, ".eml"}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.extension);
    const std::filesystem::path folder = Folder() / ("real" + std::to_string(k.kind));
    std::filesystem::create_directories(folder);
    std::string properties = "Logging=Errors";
    Messages().clear();
    C()->EntriesProcessed = 0;
    Export((folder / (std::string("r") + k.extension)).string(), k.kind, properties);
    EXPECT_EQ(C()->Status, 0);
    size_t written = 0;
    for (size_t i = 0; i < documents; ++i) {
      const std::string unid = Unid(int(i));
      if (std::filesystem::exists(folder / ("r_" + unid + k.extension))) {
        ++written;
        continue;
      }
      bool told = false;
      for (const std::string& m : Messages()) told = told || m.find(unid) != std::string::npos;
      EXPECT_TRUE(told) << testsupport::ExportFixtureNotes()[i].folder << " neither written nor reported";
    }
    EXPECT_EQ(C()->EntriesProcessed, written);
    EXPECT_EQ(C()->Error, written == documents ? 0 : kStatusDocumentsNotExported) << written << " of " << documents;
  }
}

// The real notes on one combined page, as a web and a mail archive: each
// document is on the page or told to the host, and every picture the pages
// name by "cid:" is a part of the message.
TEST_F(CombinedExport, RealDocumentsOnACombinedPageAreAccountedFor) {
  const size_t documents = FillWithRealNotes();
  std::vector<std::string> messages;
  for (const auto& [kind, file] : {std::pair<uint16_t, const char*>{1, "real.mht"}, {2, "real.eml"}}) {
    SCOPED_TRACE(file);
    std::string properties = "Capsule=Yes";
    Messages().clear();
    const std::filesystem::path path = Folder() / file;
    Export(path.string(), kind, properties);
    EXPECT_EQ(C()->Status, 0);
    size_t reported = 0;
    for (const std::string& m : Messages()) reported += m.find(" not exported: ") != std::string::npos;
    EXPECT_EQ(C()->EntriesProcessed + reported, documents);
    EXPECT_GT(C()->EntriesProcessed, 0u);
    messages.push_back(path.string());
  }
  EXPECT_EQ(CidsWithoutPart(messages), "");
}

}  // namespace

namespace {

// The words a page or message lacks, as "file: word" lines: an HTML file is
// read in the charset it declares (UTF-8 when it names none, strictly), a
// message's text parts in theirs; character references count as their
// characters.
std::string WordsMissing(const std::vector<std::string>& paths) {
  std::string command =
      "python3 -c \"import email,html,html.parser,re,sys\n"
      "class P(html.parser.HTMLParser):\n"
      " def __init__(s): super().__init__(convert_charrefs=True); s.text=''\n"
      " def handle_data(s,d): s.text+=d\n"
      "def read(b, charset):\n"
      " m=re.search(rb'charset=[\\\"\\']?([A-Za-z0-9_-]+)',b)\n"
      " return b.decode(charset or (m.group(1).decode() if m else 'utf-8'))\n"
      "n=int(sys.argv[1]); words=sys.argv[2:2+n]\n"
      "for f in sys.argv[2+n:]:\n"
      " b=open(f,'rb').read(); texts=[]\n"
      " if f.endswith('.html'): texts.append(read(b,None))\n"
      " else:\n"
      "  for p in email.message_from_bytes(b).walk():\n"
      "   if p.get_content_maintype()=='text': texts.append(read(p.get_payload(decode=True) or b'',p.get_content_charset()))\n"
      " p=P(); p.feed(' '.join(texts)); p.close()\n"
      " [print(f+': '+w) for w in words if w not in p.text]\"";
  const std::vector<std::string>& words = testsupport::NonLatinWords();
  command += " " + std::to_string(words.size());
  for (const std::string& word : words) command += " '" + word + "'";
  for (const std::string& path : paths) command += " '" + path + "'";
  return Checked(command);
}

// A memo of words of ten scripts, in the Notes set as documents hold them:
// each kind, on one page or in a file per document, gives every word to
// its reader.
TEST_F(CombinedExport, NotesTextReachesEveryReaderWhole) {
  MakeDatabase(0);
  for (const testsupport::FixtureNote& note : testsupport::NonLatinFixtureNotes())
    ids_.push_back(db_->AddDocument(note.items));
  ASSERT_EQ(C()->AddByFormula("", "combined.nsf", "SELECT @All", ""), 1u);
  const char* const extensions[] = {".html", ".mht", ".eml"};
  for (uint16_t kind = 0; kind < 3; ++kind) {
    for (const char* capsule : {"Capsule=Yes", "Capsule=No"}) {
      SCOPED_TRACE(std::string(extensions[kind]) + " " + capsule);
      const std::filesystem::path folder = Folder() / ("words" + std::to_string(kind) + (capsule + 8));
      std::filesystem::create_directories(folder);
      const std::string path = (folder / (std::string("w") + extensions[kind])).string();
      std::string properties = capsule;
      Export(path, kind, properties);
      EXPECT_EQ(C()->Status, 0);
      EXPECT_EQ(C()->Error, 0);
      const std::string written =
          std::string(capsule) == "Capsule=Yes" ? path : (folder / ("w_" + Unid(0) + extensions[kind])).string();
      ASSERT_TRUE(std::filesystem::exists(written)) << written;
      EXPECT_EQ(WordsMissing({written}), "");
      if (kind > 0) {
        EXPECT_EQ(MessageDefects({written}), "");
      }
    }
  }
}

}  // namespace
