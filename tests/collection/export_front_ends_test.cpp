// The collection's export front ends: target extensions, results, the
// attachment step and the view front ends' item lists.
#include <filesystem>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "format/statuses.h"
#include "tests/collection/collection_fixture.h"

namespace {

using namespace collection_test;
using testsupport::TestDatabase;

using Export = std::function<int(KavelCollection&, const char* path)>;

struct Front {
  const char* name;
  Export run;
  std::vector<std::string> refused;
  const char* message;  // with %s
};

std::vector<Front> Fronts() {
  return {
      {"ExportAsView", [](KavelCollection& c, const char* p) { return c.ExportAsView(p, "v", "HTML", "", "", 0); },
       {".mht", ".eml", ".epub", ".csv", ".xml", ".json"},
       "TARNO: Invalid extension '%s' for HTML file. Should be '.htm',  '.html', or  '.xhtml'"},
      {"ExportToCSV", [](KavelCollection& c, const char* p) { return c.ExportToCSV(p, "", "", ""); },
       {".mht", ".eml", ".epub", ".json", ".htm", ".html", ".xhtml"},
       "TARNO: Invalid extension '%s' for CSV file. Should be '.csv' or '.txt'"},
      {"ExportToEPub", [](KavelCollection& c, const char* p) { return c.ExportToEPub(p, "", 0); },
       {".mht", ".eml", ".json", ".csv", ".htm", ".html"}, "TARNO: Invalid extension '%s' for EPUB file. Should be '.epub'"},
      {"ExportToHTML", [](KavelCollection& c, const char* p) { return c.ExportToHTML(p, "HTML", "", 0); },
       {".mht", ".eml", ".epub", ".json", ".csv"}, "TARNO: Invalid extension '%s' for HTML file."},
      {"ExportToHTMLAttachment",
       [](KavelCollection& c, const char* p) { return c.ExportToHTMLAttachment(p, "HTML", "", 0, nullptr, nullptr, nullptr); },
       {".mht", ".eml", ".epub", ".json", ".csv"}, "TARNO: Invalid extension '%s' for HTML file."},
      {"ExportToHTMLView",
       [](KavelCollection& c, const char* p) { return c.ExportToHTMLView(p, "HTML", 0, "v", "Subject", "", 0); },
       {".mht", ".eml", ".epub", ".csv", ".json"}, "TARNO: Invalid extension '%s' for HTML view file. Should be '.html'"},
      {"ExportToJSON", [](KavelCollection& c, const char* p) { return c.ExportToJSON(p, "", "", 0, ""); },
       {".mht", ".eml", ".epub", ".csv", ".htm", ".html", ".xhtml"},
       "TARNO: Invalid extension '%s' for JSON file. Should be '.json'"},
      {"ExportToXML", [](KavelCollection& c, const char* p) { return c.ExportToXML(p, "", "", 0, ""); },
       {".mht", ".eml", ".epub", ".csv", ".htm", ".html", ".xhtml", ".json"},
       "TARNO: Invalid extension '%s' for XML file. Should be '.xml'"},
      {"ExportToMailArchive",
       [](KavelCollection& c, const char* p) {
         return c.ExportToMailArchive(p, "", "HTML", nullptr, 0, "", 0, nullptr, nullptr, nullptr);
       },
       {".mht", ".htm", ".html", ".xhtml", ".epub", ".json", ".csv"},
       "TARNO: Invalid extension '%s' for Mail Archive file. Should be '.eml'"},
      {"ExportToWebArchive",
       [](KavelCollection& c, const char* p) {
         return c.ExportToWebArchive(p, "", "HTML", nullptr, 0, "", 0, nullptr, nullptr, nullptr);
       },
       {".eml", ".htm", ".html", ".xhtml", ".epub", ".json", ".csv"},
       "TARNO: Invalid extension '%s' for Web Archive file. Should be '.mht'"},
  };
}

std::string Upper(std::string s) {
  for (char& ch : s) ch = static_cast<char>(toupper(static_cast<unsigned char>(ch)));
  return s;
}

class ExportFronts : public CollectionFixture {};

// The status and error an export of an accepted path leaves on an empty
// collection: ExportAsView writes nothing by design, the iteration writer
// leaves the status as it was, the EPUB writer finds no database to write
// from, the other writers are not there yet.
[[nodiscard]] uint16_t AcceptedStatus(const Front& front) {
  for (const char* name : {"ExportAsView", "ExportToCSV", "ExportToJSON", "ExportToXML", "ExportToHTMLView"})
    if (std::string(front.name) == name) return 0;
  if (std::string(front.name) == "ExportToEPub") return kStatusNotFound;
  return 0;  // the rendered-document writers export nothing from an empty collection, and fail nothing
}

[[nodiscard]] uint16_t AcceptedError(const Front& front) {
  if (std::string(front.name) == "ExportToEPub") return kStatusDependencyFailed;
  return AcceptedStatus(front);
}

TEST_F(ExportFronts, EveryRuleRefusesItsExtensionsOnlyInAnyCase) {
  const std::vector<std::string> all = {".mht", ".eml", ".epub", ".csv", ".xml", ".json", ".htm",
                                        ".html", ".xhtml", ".txt", ".dat"};
  for (const Front& front : Fronts()) {
    for (const std::string& extension : all) {
      const bool refused = std::find(front.refused.begin(), front.refused.end(), extension) != front.refused.end();
      KavelCollection c(S());
      Messages().clear();
      const std::string path = "/tmp/out/x" + Upper(extension);
      const int result = front.run(c, path.c_str());
      if (refused) {
        char expected[512];
        snprintf(expected, sizeof expected, front.message, Upper(extension).c_str());
        EXPECT_EQ(result, 0) << front.name << extension;
        EXPECT_EQ(c.Status, 1028) << front.name << extension;
        EXPECT_EQ(c.Error, 20017) << front.name << extension;
        ASSERT_EQ(Messages().size(), 1u) << front.name << extension;
        EXPECT_EQ(Messages()[0], std::string(expected) + "|6");
        EXPECT_NE(NewLog().find(expected), std::string::npos);
      } else {
        EXPECT_EQ(c.Status, AcceptedStatus(front)) << front.name << extension;
        EXPECT_EQ(result, c.Status == 0 ? 1 : 0) << front.name << extension;
      }
    }
  }
}

// The current folder, for as long as it lives, is the given one: a bare
// file name is written there and goes with it.
class ExportFrontsWorkingFolder {
 public:
  explicit ExportFrontsWorkingFolder(const std::filesystem::path& folder) : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~ExportFrontsWorkingFolder() { std::filesystem::current_path(previous_); }
  ExportFrontsWorkingFolder(const ExportFrontsWorkingFolder&) = delete;
  ExportFrontsWorkingFolder& operator=(const ExportFrontsWorkingFolder&) = delete;

 private:
  std::filesystem::path previous_;
};

TEST_F(ExportFronts, PathsWithoutAFileExtensionPassEveryRule) {
  // A bare name is written in the current folder: the test's own.
  std::filesystem::create_directories(Folder() / "cwd");
  const ExportFrontsWorkingFolder working(Folder() / "cwd");
  for (const Front& front : Fronts()) {
    std::filesystem::create_directories(Folder() / "my.dir");
    const std::string in_folder = (Folder() / "my.dir" / "export").string();
    for (const char* path : {static_cast<const char*>(nullptr), in_folder.c_str(), "export"}) {
      KavelCollection c(S());
      front.run(c, path);
      EXPECT_EQ(c.Status, AcceptedStatus(front)) << front.name << (path ? path : "null");
      EXPECT_EQ(c.Error, AcceptedError(front));
    }
  }
}

TEST_F(ExportFronts, AnEarlierFailureMakesEveryLaterExportFail) {
  EXPECT_EQ(C()->ExportToCSV("/tmp/x.HTML", "", "", ""), 0);
  EXPECT_EQ(C()->ExportToCSV("/tmp/x.csv", "", "", ""), 0);
  EXPECT_EQ(C()->ExportAsView("/tmp/x.html", "v", "HTML", "", "", 0), 0);
  EXPECT_EQ(C()->Status, 1028);
}

TEST_F(ExportFronts, AttachmentStepWithoutANoteWritesTheFailureLine) {
  // The HTML front end answers the export's own result (an empty collection
  // exports nothing and fails nothing); the attachment's failure is logged.
  EXPECT_EQ(C()->ExportToHTMLAttachment("page.html", "HTML", "AttachDBHandle=12", 0, nullptr, nullptr, nullptr), 1);
  EXPECT_NE(NewLog().find("Tarno: failed to attach file 'page.html' with length 0 at "), std::string::npos);
  KavelCollection web(S());
  EXPECT_EQ(web.ExportToWebArchiveAttachment("page.mht", "", "HTML", nullptr, 0, "AttachDBHandle=12", 0, nullptr,
                                             nullptr, nullptr),
            0);
  EXPECT_NE(NewLog().find("Tarno: failed to attach file 'page.mht'"), std::string::npos);
  EXPECT_EQ(web.Status, 0);  // nothing to export is no failure; the attachment step's is logged
}

TEST_F(ExportFronts, AttachmentHandlesThatNameNothingOpenAreRefused) {
  // Whatever the writer reports, made-up handles are never written through.
  EXPECT_EQ(C()->ExportToWebArchiveAttachment("p.mht", "", "HTML", nullptr, 0,
                                              "AttachDBHandle=4711 AttachNoteHandle=4712", 0, nullptr, nullptr,
                                              nullptr),
            0);
  EXPECT_NE(NewLog().find("failed to attach file 'p.mht'"), std::string::npos);
}

// The properties given with a length end there: the host's bytes are a
// block of exactly that length, without a terminator, and the attachment
// step reads its handles no further.
TEST_F(ExportFronts, AttachmentPropertiesEndAtTheLengthGiven) {
  const std::string cases[] = {"AttachDBHandle=12", "AttachDBHandle=12 AttachNoteHandle=13", "Attach"};
  for (const std::string& text : cases) {
    const std::unique_ptr<char[]> properties(new char[text.size()]);
    std::memcpy(properties.get(), text.data(), text.size());
    const auto length = uint16_t(text.size());
    KavelCollection html(S()), web(S());
    EXPECT_EQ(html.ExportToHTMLAttachment("page.html", "HTML", properties.get(), length, nullptr, nullptr, nullptr), 1)
        << text;
    EXPECT_EQ(web.ExportToWebArchiveAttachment("page.mht", "", "HTML", nullptr, 0, properties.get(), length, nullptr,
                                               nullptr, nullptr),
              0)
        << text;
    EXPECT_NE(NewLog().find("failed to attach file 'page.mht'"), std::string::npos) << text;
  }
}

TEST_F(ExportFronts, HTMLViewNeedsADatabaseOnlyWithoutAnItemList) {
  const std::string page = (Folder() / "v.html").string();
  // The writer runs and, with no documents, leaves the status as it was.
  for (const char* item_list : {"Subject", ""}) {
    KavelCollection c(S());
    EXPECT_EQ(c.ExportToHTMLView(page.c_str(), "HTML", 0, *item_list ? "All" : "", item_list, "", 0), 1);
    EXPECT_EQ(c.Status, 0) << item_list;
  }
  EXPECT_EQ(C()->ExportToHTMLView(page.c_str(), "HTML", 0, "All", "", "", 0), 0);
  EXPECT_EQ(C()->Status, 1028);
  EXPECT_EQ(C()->Error, 20017);
  KavelCollection generate(S());
  std::vector<char> buffer(65406, '\0');
  generate.GenerateHTMLView("HTML", 0, "All", "", "", 0, buffer.data(), nullptr);
  EXPECT_EQ(generate.Status, 0);  // no database anywhere: the writer runs on the caller's empty list and finds no documents
}

TEST_F(ExportFronts, HTMLViewOpensTheCurrentSlotByItsPath) {
  TestDatabase db("viewdb.nsf");
  AddDocuments(db.handle(), 2);
  AddSubjectView(db.handle(), "All");
  ASSERT_EQ(C()->AddByFormula("", "viewdb.nsf", "SELECT @All", ""), 2u);
  C()->CloseAllDatabases();
  ASSERT_EQ(C()->DatabaseHandles[C()->CurrentSlot], 0u);
  EXPECT_EQ(C()->ExportToHTMLView((Folder() / "v.html").string().c_str(), "HTML", 0, "All", "", "", 0), 1);
  EXPECT_EQ(C()->Status, 0);
  EXPECT_NE(C()->DatabaseHandles[C()->CurrentSlot], 0u);
}

TEST_F(ExportFronts, GenerateTextsAreNewEmptyTextsUntilTheWriterFillsThem) {
  for (char* text : {C()->GenerateCSV("", "", 0, ""), C()->GenerateJSON("", "", 0, ""), C()->GenerateXML("", "", 0, "")}) {
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "");
    delete[] text;
  }
}

}  // namespace
