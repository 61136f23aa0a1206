// The iteration export's JSON, XML and RSS records: frames, metadata,
// item values as members and elements, checked by the validators jq,
// xmllint and feedparser as well as by their texts.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "collection/export/iter_run.h"
#include "format/record_signatures.h"
#include "format/statuses.h"
#include "platform/alloc_hook.h"
#include "platform/status.h"
#include "platform/store_testing.h"
#include "tests/collection/collection_fixture.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/fixtures.h"
#include "tests/support/non_latin_notes.h"
#include "tests/support/stored_records.h"
#include "tests/support/view_notes.h"
#include "platform/attach.h"
#include "platform/charset.h"
#include "platform/note.h"
#include "platform/item.h"
#include "platform/odsconv.h"
#include "session/charsets.h"
#include "tests/support/occurrences.h"

using testsupport::Occurrences;

namespace {

using namespace collection_test;
using testsupport::ItemSpec;
using testsupport::NumberItem;
using testsupport::TestDatabase;
using testsupport::TextItem;
using testsupport::TextListItem;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

// The first line a shell command prints, and its exit status.
struct command_result {
  int status = -1;
  std::string output;
};

command_result RunShell(const std::string& command) {
  command_result result;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return result;
  char line[4096];
  while (fgets(line, sizeof line, pipe)) result.output += line;
  result.status = pclose(pipe);
  return result;
}

bool HaveTool(const std::string& check) { return RunShell(check + " >/dev/null").status == 0; }

void ExpectJSON(const std::string& path) {
  if (!HaveTool("command -v jq")) GTEST_SKIP() << "jq is not installed";
  const command_result r = RunShell("jq -e . '" + path + "' >/dev/null");
  EXPECT_EQ(r.status, 0) << r.output << ReadFile(path);
}

void ExpectXML(const std::string& path) {
  if (!HaveTool("command -v xmllint")) GTEST_SKIP() << "xmllint is not installed";
  const command_result r = RunShell("xmllint --noout --nonet '" + path + "'");
  EXPECT_EQ(r.status, 0) << r.output << ReadFile(path);
}

// feedparser's bozo flag of a feed file, or "skip" without feedparser.
std::string FeedBozo(const std::string& path) {
  if (!HaveTool("python3 -c 'import feedparser'")) return "skip";
  const command_result r =
      RunShell("python3 -c \"import feedparser,sys; d=feedparser.parse(sys.argv[1]); print(d.bozo, len(d.entries), "
          "d.bozo_exception if d.bozo else '')\" '" + path + "'");
  return r.output;
}

class IterJSONXML : public CollectionFixture {
 protected:
  void AddDocuments(const std::vector<std::vector<ItemSpec>>& documents) {
    db_ = std::make_unique<TestDatabase>("records.nsf");
    for (const auto& items : documents) ids_.push_back(db_->AddDocument(items));
    ASSERT_EQ(C()->AddByFormula("", "records.nsf", "SELECT @All", ""), documents.size());
  }
  void AddTwoDocuments() {
    AddDocuments({{TextItem("Form", "Memo"), TextItem("Subject", "First"), NumberItem("Count", 5),
                   TextListItem("Tags", {"a", "b"})},
                  {TextItem("Form", "Memo"), TextItem("Subject", "Second"), NumberItem("Count", 7),
                   TextListItem("Tags", {"x"})}});
  }
  std::string Path(const std::string& name) const { return (Folder() / name).string(); }
  std::string UnidText(size_t i) const {
    plat::UNIVERSALNOTEID unid = UnidOfNote(db_->handle(), ids_[i]);
    char text[40];
    snprintf(text, sizeof text, "%08X%08X%08X%08X", unid.File.Innards[1], unid.File.Innards[0], unid.Note.Innards[1],
             unid.Note.Innards[0]);
    return text;
  }
  std::string JSON(const char* item_list, const char* options, const char* name = "out.json") {
    const std::string path = Path(name);
    EXPECT_EQ(C()->ExportToJSON(path.c_str(), item_list, options, 0, ""), 1) << options << " " << C()->Status;
    return path;
  }
  std::string CSV(const char* item_list, const char* options, const char* name = "out.csv") {
    const std::string path = Path(name);
    EXPECT_EQ(C()->ExportToCSV(path.c_str(), item_list, options, ""), 1) << options << " " << C()->Status;
    return path;
  }
  std::string XML(const char* item_list, const char* options, const char* name = "out.xml") {
    const std::string path = Path(name);
    EXPECT_EQ(C()->ExportToXML(path.c_str(), item_list, options, 0, ""), 1) << options << " " << C()->Status;
    return path;
  }

  std::unique_ptr<TestDatabase> db_;
  std::vector<plat::NOTEID> ids_;
};

TEST_F(IterJSONXML, JSONWithoutOptionsHasTheFrameTheRecordsAndTheCount) {
  AddTwoDocuments();
  const std::string path = JSON("Subject,Count,Tags", "");
  const std::string text = ReadFile(path);
  EXPECT_EQ(text.rfind("{\"tarno-results\": {\n \"documents\":[{", 0), 0u) << text;
  const std::string end = "}],\n \"Count\":2\n}}";
  ASSERT_GE(text.size(), end.size());
  EXPECT_EQ(text.substr(text.size() - end.size()), end) << text;
  EXPECT_NE(text.find("{\"UNID\":\"" + UnidText(0) + "\",\"Subject\":\"First\",\"Count\":5,\"Tags\":[\"a\",\"b\"]},\n{"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\"Tags\":\"x\""), std::string::npos) << text;
  ExpectJSON(path);
}

// Notes text of other scripts reaches the JSON whole and in UTF-8: item
// values, list entries and the metadata read from the note, in every
// flavour that writes them. Some bytes of these characters in the Notes set
// are group bytes below 32 or equal a quote or a backslash.
TEST_F(IterJSONXML, NotesTextOfOtherScriptsComesOutAsUTF8) {
  const std::string subject = "a\xCE\xA9" "b\xE4\xB8\xAD" "c \xE2\x89\x9C \xD0\x96";
  const std::string form = "M\xC3\xA9mo\xE4\xB8\xAD";
  const std::string tag = "\xD9\x85\xD8\xB1\xE2\xBC\xA2";
  AddDocuments({{TextItem("Form", plat::Utf8ToLmbcs(form)), TextItem("Subject", plat::Utf8ToLmbcs(subject)),
                 TextListItem("Tags", {plat::Utf8ToLmbcs(tag), "x"}), TextItem("$SFDC", plat::Utf8ToLmbcs(tag))}});
  const struct {
    const char* options;
    std::vector<std::string> holds;
  } cases[] = {
      {"", {"\"Subject\":\"" + subject + "\"", "\"Tags\":[\"" + tag + "\",\"x\"]"}},
      {"JSONFormat=Domino Single=No", {"\"@form\":\"" + form + "\"", "\"Subject\":\"" + subject + "\""}},
      {"JSONFormat=Salesforce Single=No", {"\"Id\":\"" + tag + "\""}},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    const std::string path = JSON("Subject,Tags", c.options, ("scripts" + std::to_string(n++) + ".json").c_str());
    const std::string text = ReadFile(path);
    for (const std::string& part : c.holds) EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    ExpectJSON(path);
  }
}

// A text whose escaped form passes 64K is escaped whole, not cut.
TEST_F(IterJSONXML, ALongTextIsEscapedWhole) {
  iter_run run;
  run.collection = C();
  run.session = S();
  const std::string text = std::string(14000, '&') + "end";
  const std::string escaped = XMLEscaped(run, text);
  EXPECT_EQ(escaped.size(), 14000u * 5 + 3);
  EXPECT_EQ(escaped.substr(escaped.size() - 8), "&amp;end");
}

TEST_F(IterJSONXML, EachFlavourOpensItsRecordsAsItSays) {
  AddTwoDocuments();
  struct flavour_case {
    const char* options;
    std::string begins;
    std::vector<std::string> holds;
    std::vector<std::string> lacks;
  };
  const std::string u0 = UnidText(0), u1 = UnidText(1);
  const std::vector<flavour_case> cases = {
      {"JSONFormat=Cloudant", "{\"docs\":[{\"_id\":\"" + u0 + "\"", {"},\n{\"_id\":\"" + u1 + "\""}, {"Count\":2"}},
      {"JSONFormat=MongoDB", "[\n{\"_id\":\"" + u0 + "\"", {"},\n{\"_id\":\"" + u1 + "\""}, {}},
      {"JSONFormat=Watson", "[\n{\"UNID\":\"", {}, {"@noteid"}},
      {"JSONFormat=Salesforce Single=No", "[\n{\"Id\":\"\"", {"\"NotesUNID__c\":\""}, {}},
      {"JSONFormat=Domino Single=No", "[\n{\"@unid\":\"" + u0 + "\"",
       {"\"@noteid\":\"", "\"@created\":\"", "\"@modified\":\"", "\"@authors\":\"", "\"@form\":\"Memo\"",
        "\"@parentunid\":\"00000000000000000000000000000000\""},
       {"@readers"}},
      {"JSONFormat=Domino Single=No DominoMetadata=No IncludeUNID=No", "[\n{\"Subject\"", {}, {"\"@"}},
      {"IncludeUNID=No PrettyPrint=Yes", "{\"tarno-results\": {\n \"documents\":[{\n    \"Subject\"",
       {",\n    \"Count\""}, {"UNID"}},
      {"ObjectName=exports IncludeParentUNID=Yes", "{\"exports\": {", {"\"PARENTUNID\":\"0000"}, {}},
  };
  for (const flavour_case& c : cases) {
    KavelCollection collection(S());
    ASSERT_EQ(collection.AddByFormula("", "records.nsf", "SELECT @All", ""), 2u);
    const std::string path = Path("flavour.json");
    ASSERT_EQ(collection.ExportToJSON(path.c_str(), "Subject,Count", c.options, 0, ""), 1) << c.options;
    const std::string text = ReadFile(path);
    EXPECT_EQ(text.rfind(c.begins, 0), 0u) << c.options << "\n" << text;
    for (const std::string& h : c.holds) EXPECT_NE(text.find(h), std::string::npos) << c.options << " " << h << "\n" << text;
    for (const std::string& l : c.lacks) EXPECT_EQ(text.find(l), std::string::npos) << c.options << " " << l << "\n" << text;
    ExpectJSON(path);
  }
}

// An export that cannot be written whole (the disk fills up midway) fails
// and leaves nothing of itself: a file that stood under its name is as it
// was, with no part file beside it. With room it is written whole.
TEST_F(IterJSONXML, AnExportThatCannotBeWrittenWholeLeavesTheFileAsItWas) {
  AddTwoDocuments();
  const std::filesystem::path folder = Folder() / "full";
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  const std::string path = (folder / "out.json").string();
  std::ofstream(path) << "old";
  auto files = [&] {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      if (entry.is_regular_file()) names.push_back(entry.path().filename());  // the export's own folder of files aside
    return names;
  };
  const std::vector<std::string> only_the_file{"out.json"};
  {
    KavelCollection collection(S());
    ASSERT_EQ(collection.AddByFormula("", "records.nsf", "SELECT @All", ""), 2u);
    testsupport::FileSizeLimit limit(64);
    (void)collection.ExportToJSON(path.c_str(), "Subject,Count,Tags", "", 0, "");
    EXPECT_NE(collection.Status, 0);
  }
  EXPECT_EQ(ReadFile(path), "old");
  EXPECT_EQ(files(), only_the_file);
  KavelCollection collection(S());
  ASSERT_EQ(collection.AddByFormula("", "records.nsf", "SELECT @All", ""), 2u);
  EXPECT_EQ(collection.ExportToJSON(path.c_str(), "Subject,Count,Tags", "", 0, ""), 1) << collection.Status;
  EXPECT_NE(ReadFile(path).find("Second"), std::string::npos);
  EXPECT_EQ(files(), only_the_file);
  ExpectJSON(path);
}

// The Domino metadata joins the entries of the authors and readers with ",".
TEST_F(IterJSONXML, AuthorsAndReadersAreJoinedWithCommas) {
  AddDocuments({{TextItem("Form", "Memo"), TextItem("Subject", "One"),
                 TextListItem("$UpdatedBy", {"CN=Ann/O=Org", "CN=Bob \"B\"/O=Org"}),
                 TextListItem("$Readers", {"Ann", "Bob"})}});
  const std::string path = JSON("Subject", "JSONFormat=Domino Single=No");
  const std::string text = ReadFile(path);
  EXPECT_NE(text.find("\"@authors\":\"CN=Ann\\/O=Org,CN=Bob \\\"B\\\"\\/O=Org\""), std::string::npos) << text;
  EXPECT_NE(text.find("\"@readers\":\"Ann,Bob\""), std::string::npos) << text;
  ExpectJSON(path);
}

// Metadata read from the document's items is written in the output's
// character set, ends between whole characters where its slot ends (the
// form at 255 bytes: a Notes character across that end is left out whole),
// and the authors are written whole however many.
TEST_F(IterJSONXML, MetadataTextsAreTranslatedAndCutOnlyBetweenWholeCharacters) {
  std::vector<std::string> authors;
  for (int i = 0; i < 200; ++i) authors.push_back("CN=Author " + std::to_string(i) + "/O=Org");
  authors.push_back(plat::Utf8ToLmbcs("CN=J\xC3\xBCrgen/O=Org"));
  AddDocuments({{testsupport::NotesTextItem("Form", "Gr\xC3\xBC\xC3\x9F" "e \xE6\x97\xA5\xE6\x9C\xAC"),
                 TextItem("Subject", "One"), TextListItem("$UpdatedBy", authors)},
                {testsupport::NotesTextItem("Form", std::string(254, 'f') + "\xE6\x97\xA5"), TextItem("Subject", "Two")}});
  const std::string json = JSON("Subject", "JSONFormat=Domino Single=No");
  const std::string text = ReadFile(json);
  for (const std::string& member :
       {std::string("\"@form\":\"Gr\xC3\xBC\xC3\x9F" "e \xE6\x97\xA5\xE6\x9C\xAC\""),
        "\"@form\":\"" + std::string(254, 'f') + "\"", std::string("CN=Author 199\\/O=Org,CN=J\xC3\xBCrgen\\/O=Org\"")})
    EXPECT_NE(text.find(member), std::string::npos) << member << "\n" << text;
  ExpectJSON(json);
  const std::string xml = XML("Subject", "DominoMetadata=Yes");
  EXPECT_NE(ReadFile(xml).find("form=\"Gr\xC3\xBC\xC3\x9F" "e \xE6\x97\xA5\xE6\x9C\xAC\""), std::string::npos)
      << ReadFile(xml);
  ExpectXML(xml);
}

// A document named by UniqueIDFormula= keeps at most 63 bytes of its name,
// ending between whole characters, and its link is written in the output's
// character set.
TEST_F(IterJSONXML, ADocumentNameEndsBetweenWholeCharacters) {
  AddDocuments({{testsupport::NotesTextItem("Name", std::string(61, 'n') + "\xE6\x97\xA5"), TextItem("Subject", "One")},
                {testsupport::NotesTextItem("Name", "Gr\xC3\xBC\xC3\x9F" "e"), TextItem("Subject", "Two")}});
  const std::string path = JSON("Subject", "JSONFormat=Domino Single=No HREFBase=http://h/ UniqueIDFormula=Name");
  const std::string text = ReadFile(path);
  for (const std::string& href : {"\"@href\":\"http:\\/\\/h\\/" + std::string(61, 'n') + "\"",
                                  std::string("\"@href\":\"http:\\/\\/h\\/Gr\xC3\xBC\xC3\x9F" "e\"")})
    EXPECT_NE(text.find(href), std::string::npos) << href << "\n" << text;
  ExpectJSON(path);
}

TEST_F(IterJSONXML, GetDocByUNIDGivesOneObjectAndNoFrame) {
  AddTwoDocuments();
  char* text = C()->GetDocByUNID(UnidText(1).c_str(), "Subject", "", 0);
  ASSERT_NE(text, nullptr) << C()->Status;
  const std::string json(text);
  delete[] text;
  EXPECT_EQ(json.rfind("{", 0), 0u) << json;
  EXPECT_EQ(json.find("tarno-results"), std::string::npos) << json;
  EXPECT_NE(json.find("\"@unid\":\"" + UnidText(1) + "\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"Subject\":\"Second\""), std::string::npos) << json;
  const std::string path = Path("one.json");
  std::ofstream(path) << json;
  ExpectJSON(path);
}

// One document, one entry each: the member or element each value gives.
struct value_case {
  const char* entry;
  ItemSpec item;
  const char* options;
  const char* json;  // nullptr: not checked
  const char* xml;
};

std::vector<value_case> ValueCases() {
  return {
      {"Tags", TextListItem("Tags", {"a", "b"}), "", "\"Tags\":[\"a\",\"b\"]", "<Tags>a</Tags>\n<Tags>b</Tags>\n"},
      {"Tags", TextListItem("Tags", {"a", "b"}), "SeparateListEntries=No", nullptr, "<Tags>a;b</Tags>\n"},
      {"Tags", TextListItem("Tags", {"one"}), "", "\"Tags\":\"one\"", "<Tags>one</Tags>\n"},
      {"Plain", TextItem("Plain", "a];[b"), "", "\"Plain\":\"a];[b\"", "<Plain>a];[b</Plain>\n"},
      {"Title", TextItem("Title", "Q&A"), "", "\"Title\":\"Q&amp;A\"", "<Title>Q&amp;A</Title>\n"},
      {"Title{C}", TextItem("Title", "Q&A"), "", nullptr, "<Title><![CDATA[Q&amp;A]]></Title>\n"},
      {"Title{C}", TextItem("Title", "Q&A"), "UseCDATA=No", nullptr, "<Title>Q&amp;A</Title>\n"},
      {"Mark", TextItem("Mark", "<b>\"x\"</b>"), "", "\"Mark\":\"&lt;b&gt;&quot;x&quot;&lt;\\/b&gt;\"",
       "<Mark>&lt;b&gt;&quot;x&quot;&lt;/b&gt;</Mark>\n"},
      {"@LowerCase(Path)=Slash", TextItem("Path", "X/Y"), "", "\"Slash\":\"x\\/y\"", "<Slash>x/y</Slash>\n"},
      {"Count", NumberItem("Count", 3), "", "\"Count\":3", "<Count>3</Count>\n"},
      {"Done{B}", TextItem("Other", "x"), "", "\"Done\":false", "<Done>false</Done>\n"},
      {"Gone{N}", TextItem("Other", "x"), "", "\"Gone\":0", "<Gone>0</Gone>\n"},
      {"Gone", TextItem("Other", "x"), "", "\"Gone\":\"\"", "<Gone></Gone>\n"},
      {"Street=Address/Street,City=Address/City", TextItem("Street", "Main"), "",
       "\"Address\": {\"Street\":\"Main\",\"City\":\"\"}", "<Address><Street>Main</Street>\n<City></City>\n</Address>\n"},
      {"Plain,Street=Address/Street", TextItem("Plain", "p"), "", "\"Plain\":\"p\", \"Address\": {\"Street\":\"\"}}",
       "<Plain>p</Plain>\n<Address><Street></Street>\n</Address>\n"},
      {"Count", NumberItem("Count", 5, 0), "JSONFormat=Domino Single=No DominoMetadata=No IncludeUNID=No",
       "\"Count\":{\"summary\":false,\"type\":\"number\", \"content\":5}", nullptr},
      {"Count", NumberItem("Count", 5), "JSONFormat=Domino Single=No DominoMetadata=No IncludeUNID=No", "\"Count\":5}",
       nullptr},
  };
}

TEST_F(IterJSONXML, ValuesBecomeMembersAndElementsByTheirKind) {
  for (const value_case& c : ValueCases()) {
    SCOPED_TRACE(std::string(c.entry) + " " + c.options);
    db_.reset();
    ids_.clear();
    std::filesystem::remove(Folder() / "records.nsf");
    KavelCollection collection(S());
    db_ = std::make_unique<TestDatabase>("records.nsf");
    ids_.push_back(db_->AddDocument({c.item}));
    ASSERT_EQ(collection.AddByFormula("", "records.nsf", "SELECT @All", ""), 1u);
    if (c.json) {
      const std::string path = Path("value.json");
      ASSERT_EQ(collection.ExportToJSON(path.c_str(), c.entry, c.options, 0, ""), 1);
      const std::string text = ReadFile(path);
      EXPECT_NE(text.find(c.json), std::string::npos) << text;
      ExpectJSON(path);
    }
    if (c.xml) {
      const std::string path = Path("value.xml");
      ASSERT_EQ(collection.ExportToXML(path.c_str(), c.entry, c.options, 0, ""), 1);
      const std::string text = ReadFile(path);
      EXPECT_NE(text.find(c.xml), std::string::npos) << text;
      ExpectXML(path);
    }
  }
}

// A note-reference item of `count` IDs whose bytes follow their index.
ItemSpec NoteRefItem(const std::string& name, uint16_t count) {
  testsupport::Bytes value(2 + 16u * count);
  std::memcpy(value.data(), &count, 2);
  for (uint32_t i = 0; i < count; ++i)
    for (uint32_t b = 0; b < 16; ++b) value[2 + 16 * i + b] = static_cast<uint8_t>(i + b);
  return {name, plat::TYPE_NOTEREF_LIST, plat::ITEM_SUMMARY, std::move(value)};
}

// Runs of 32 hexadecimal digits in the text.
size_t HexIDCount(const std::string& text) {
  size_t ids = 0, run = 0;
  for (char c : text) {
    run = std::isxdigit(static_cast<unsigned char>(c)) ? run + 1 : 0;
    if (run == 32) ++ids;
  }
  return ids;
}

// A long list of document references is written whole, every ID with its
// separator, however far it passes the value slot; the session's other
// texts stay as they were.
TEST_F(IterJSONXML, LongReferenceListsAreWrittenWhole) {
  const struct {
    bool json;
    uint16_t count;
  } cases[] = {{true, 1866}, {true, 1867}, {true, 2001}, {false, 1980}, {false, 1981}, {false, 4000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.json ? "JSON " : "CSV ") + std::to_string(c.count));
    db_.reset();
    std::filesystem::remove(Folder() / "records.nsf");
    db_ = std::make_unique<TestDatabase>("records.nsf");
    db_->AddDocument({NoteRefItem("Refs", c.count)});
    KavelCollection collection(S());
    ASSERT_EQ(collection.AddByFormula("", "records.nsf", "SELECT @All", ""), 1u);
    std::memset(S()->MessageText, 'm', 16);
    S()->MessageText[16] = '\0';
    const std::string path = Path(c.json ? "refs.json" : "refs.csv");
    if (c.json) {
      ASSERT_EQ(collection.ExportToJSON(path.c_str(), "Refs", "IncludeUNID=No", 0, ""), 1);
    } else {
      ASSERT_EQ(collection.ExportToCSV(path.c_str(), "Refs", "", ""), 1);
    }
    EXPECT_STREQ(S()->MessageText, "mmmmmmmmmmmmmmmm");
    const std::string text = ReadFile(path);
    EXPECT_EQ(HexIDCount(text), c.count);
    if (c.json) {
      ExpectJSON(path);
      EXPECT_EQ(Occurrences(text, "\",\""), c.count - 1u);
      EXPECT_NE(text.find("\"]}"), std::string::npos) << text.substr(text.size() - 80);
    } else {
      EXPECT_EQ(Occurrences(text, ";"), c.count - 1u);
      EXPECT_EQ(text.back(), '\n');
    }
  }
}

// A collection read from a view restricted to a form tells its progress
// against the rows of the view: after the pre-scan, for each document and at
// the end.
TEST_F(IterJSONXML, ProgressOfARestrictedViewNamesItsRestriction) {
  db_ = std::make_unique<TestDatabase>("records.nsf");
  for (const char* form : {"Memo", "Task", "Memo"})
    ids_.push_back(db_->AddDocument({TextItem("Form", form), TextItem("Subject", std::string("S ") + form)}));
  AddSubjectView(db_->handle(), "All");
  ASSERT_EQ(C()->AddByView("", "records.nsf", "All", nullptr, "LateBinding=Yes RestrictToForm=Memo"), 3u);
  ASSERT_TRUE(C()->FirstNode && C()->FirstNode->IsViewBacked());
  Messages().clear();
  (void)CSV("", "ReportInterval=1");
  std::vector<std::string> shown;
  for (const std::string& m : Messages()) shown.push_back(m.substr(0, m.rfind('|')));
  const auto has = [&](const std::string& pattern) {
    const std::regex re(pattern);
    return std::any_of(shown.begin(), shown.end(), [&](const std::string& m) { return std::regex_match(m, re); });
  };
  EXPECT_TRUE(has("3 of 3 documents, 2 checked, 0 rows written\\.")) << ::testing::PrintToString(shown);
  EXPECT_TRUE(has("[0-9] of 3 rows in view, [01] documents written to CSV\\. Only those matching form were exported\\."))
      << ::testing::PrintToString(shown);
  EXPECT_TRUE(has("3 of 3 rows in view, 2 documents processed\\. 2 rows written to CSV \\(only those matching form\\)\\."))
      << ::testing::PrintToString(shown);
}

// A pre-scan that meets no document ends the run with 546, and the export
// log closes with the message: a view read only for a form none of its
// documents has, and a view that holds no document.
TEST_F(IterJSONXML, APrescanThatFindsNoDocumentEndsTheRunWith546) {
  db_ = std::make_unique<TestDatabase>("records.nsf");
  for (const char* form : {"Memo", "Task"})
    ids_.push_back(db_->AddDocument({TextItem("Form", form), TextItem("Subject", std::string("S ") + form)}));
  AddSubjectView(db_->handle(), "All");
  const plat::NOTEID none = AddSubjectView(db_->handle(), "None", "SELECT Form = \"Nothing\"");
  const struct {
    const char* name;
    const char* options;
    bool empty_view;  // the first node reads a view without documents
  } cases[] = {{"Memos", "LateBinding=Yes RestrictToForm=Note", false}, {"Empty", "LateBinding=Yes", true}};
  for (const auto& one : cases) {
    KavelCollection c(S());
    ASSERT_EQ(c.AddByView("", "records.nsf", "All", nullptr, one.options), 2u) << one.name;
    ASSERT_TRUE(c.FirstNode && c.FirstNode->IsViewBacked()) << one.name;
    if (one.empty_view) {
      // The view of the first node is swapped for one that holds nothing.
      view_iterator* iterator = c.FirstNode->Iterator();
      plat::ViewClose(iterator->collection);
      ASSERT_EQ(plat::ViewOpen(db_->handle(), none, 0, &iterator->collection), 0);
    }
    const std::string path = Path(std::string(one.name) + ".csv");
    EXPECT_EQ(c.ExportToCSV(path.c_str(), "", "Logging=All", ""), 0) << one.name;
    EXPECT_EQ(c.Status, kStatusNotFound) << one.name;
    const std::string log = ReadFile(Path(std::string(one.name) + ".log"));
    const std::string message = "No documents found to add to CSV file '" + path + "'\n";
    ASSERT_GE(log.size(), message.size()) << log;
    EXPECT_EQ(log.substr(log.size() - message.size()), message) << log;
  }
}

// Without a database path and without a document of its own to name the
// database, a run to a file fails with 263 and says why in its log.
TEST_F(IterJSONXML, AFileRunWithoutADatabasePathSaysSoInItsLog) {
  db_ = std::make_unique<TestDatabase>("records.nsf");
  ids_.push_back(db_->AddDocument({TextItem("Form", "Memo"), TextItem("Subject", "One")}));
  AddSubjectView(db_->handle(), "All");
  ASSERT_EQ(C()->AddByView("", "records.nsf", "All", nullptr, "LateBinding=Yes"), 1u);
  ASSERT_TRUE(C()->FirstNode && C()->FirstNode->IsViewBacked());
  char* kept_path = C()->PathTexts[C()->CurrentSlot];
  ASSERT_NE(kept_path, nullptr);
  const char first = kept_path[0];
  kept_path[0] = '\0';
  const std::string path = Path("nopath.csv");
  EXPECT_EQ(C()->ExportToCSV(path.c_str(), "Subject", "Logging=All", ""), 0);
  kept_path[0] = first;
  EXPECT_EQ(C()->Status, kStatusOutOfMemory);
  const std::string log = ReadFile(Path("nopath.log"));
  EXPECT_NE(log.find("Failed to create CSV file '" + path + "' - missing filepath\n"), std::string::npos) << log;
}

// Each entry of a text list, an item's or a formula's, is an element of its
// own, also one that holds the ";" the entries are otherwise joined by.
TEST_F(IterJSONXML, AListEntryHoldingASemicolonStaysOneElement) {
  AddDocuments({{TextItem("Subject", "s"), TextListItem("Tags", {"a;b", "c"})}});
  const struct {
    const char* items;
    const char* elements;
  } cases[] = {{"Tags", "<Tags>a;b</Tags>\n<Tags>c</Tags>\n"},
               {"Tags+\"!\"=Marked", "<Marked>a;b!</Marked>\n<Marked>c!</Marked>\n"}};
  for (const auto& one : cases) {
    const std::string text = ReadFile(XML(one.items, ""));
    EXPECT_NE(text.find(one.elements), std::string::npos) << one.items << "\n" << text;
  }
}

// An element name of any length is written whole, in its start and end
// tags, also for a missing item.
TEST_F(IterJSONXML, LongElementNamesAreWrittenWhole) {
  AddDocuments({{TextItem("Subject", "s")}});
  const std::string name = "X" + std::string(5000, 'a');
  const std::string text = ReadFile(XML(("Subject=" + name + "," + name + "{B}").c_str(), ""));
  EXPECT_NE(text.find("<" + name + ">s</" + name + ">\n"), std::string::npos) << text.size();
  EXPECT_NE(text.find("<" + name + ">false</" + name + ">\n"), std::string::npos) << text.size();
  ExpectXML(Path("out.xml"));
}

// With the items gathered from the documents and AllItems= off, XML leaves
// out an item that holds nothing; one whose value converts to an empty text
// (a text of one line end, a type that is not written) is an empty element.
TEST_F(IterJSONXML, GatheredItemsThatHoldSomethingKeepTheirElement) {
  AddDocuments({{TextItem("Subject", "s"), TextItem("Empty", ""), TextItem("Blank", std::string(1, '\0')),
                 ItemSpec{"Odd", 0x0300, plat::ITEM_SUMMARY, {1, 2, 3, 4}}}});
  for (const char* options : {"", "AllItems=No"}) {
    SCOPED_TRACE(options);
    const std::string path = XML("*", options);
    const std::string xml = ReadFile(path);
    EXPECT_NE(xml.find("<Blank></Blank>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<Odd></Odd>"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("<Empty>"), std::string::npos) << xml;
    ExpectXML(path);
  }
  EXPECT_NE(ReadFile(XML("*", "AllItems=Yes", "all.xml")).find("<Empty></Empty>"), std::string::npos);
}

// Names gathered from the documents become XML names: one that begins with
// a digit gets "_" before it, other characters an XML name cannot hold are
// replaced; xmllint reads the file.
TEST_F(IterJSONXML, GatheredNamesAreXMLNames) {
  AddDocuments({{TextItem("1st", "one"), TextItem("2", "two"), TextItem("a b", "three"), TextItem("-x", "four")}});
  const std::string path = XML("*", "");
  const std::string xml = ReadFile(path);
  for (const char* element : {"<_1st>one</_1st>", "<_2>two</_2>", "<a-b>three</a-b>", "<_x>four</_x>"})
    EXPECT_NE(xml.find(element), std::string::npos) << element << "\n" << xml;
  ExpectXML(path);
}

TEST_F(IterJSONXML, XMLHasItsFrameAndEscapedMetadata) {
  AddDocuments({{TextItem("Form", "A<&\"B"), TextItem("Subject", "One")}, {TextItem("Subject", "Two")}});
  const std::string path =
      XML("Subject", "DominoMetadata=Yes IncludeLink=htm LinkURLDirectory=http://h/?a=1&b=2 ObjectName=exports");
  const std::string text = ReadFile(path);
  EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<exports>\n<documents>\n<document unid=\"" +
                           UnidText(0) + "\" noteid=\"",
                       0),
            0u)
      << text;
  EXPECT_NE(text.find(" form=\"A&lt;&amp;&quot;B\" parentunid=\"00000000000000000000000000000000\">\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("<linkpath>http://h/?a=1&amp;b=2" + UnidText(1) + ".htm</linkpath>\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("<Subject>Two</Subject>\n</document>\n</documents>\n</exports>\n"), std::string::npos) << text;
  ExpectXML(path);

  const std::string json_path = JSON("Subject", "JSONFormat=Domino Single=No IncludeLink=.htm LinkURLDirectory=a\"b/");
  const std::string json = ReadFile(json_path);
  EXPECT_NE(json.find("\"@form\":\"A<&\\\"B\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"LINKPATH\":\"a\\\"b\\/" + UnidText(0) + ".htm\""), std::string::npos) << json;
  ExpectJSON(json_path);
}

// Whichever allocation of an XML run fails, a value is never written with
// its markup characters as they stand: the run either escapes it or fails
// with 263.
TEST_F(IterJSONXML, AShortageNeverWritesAnUnescapedValue) {
  AddDocuments({{TextItem("Form", "A<B"), TextItem("Subject", "One"), TextListItem("Tags", {"x<y", "z"})}});
  const std::string path = Path("short.xml");
  plat::CountAllocations();
  ASSERT_EQ(C()->ExportToXML(path.c_str(), "Subject,Tags", "DominoMetadata=Yes", 0, ""), 1) << C()->Status;
  const uint64_t count = plat::AllocationsSeen();
  plat::DisarmAllocFailure();
  ASSERT_NE(ReadFile(path).find(" form=\"A&lt;B\""), std::string::npos) << ReadFile(path);
  ASSERT_NE(ReadFile(path).find("<Tags>x&lt;y</Tags>"), std::string::npos) << ReadFile(path);
  for (uint64_t n = 0; n < count; ++n) {
    std::remove(path.c_str());
    C()->Status = 0;
    C()->Error = 0;
    plat::ArmAllocFailure(n, plat::AllocFailMode::kFail);
    const int answer = C()->ExportToXML(path.c_str(), "Subject,Tags", "DominoMetadata=Yes", 0, "");
    plat::DisarmAllocFailure();
    const std::string text = ReadFile(path);
    for (const char* raw : {"A<B", "x<y"})
      EXPECT_EQ(text.find(raw), std::string::npos) << "allocation " << n << " of " << count << ": " << text;
    if (answer == 0) {
      EXPECT_NE(C()->Status, 0) << "allocation " << n << " of " << count;
    }
  }
}

// RSS 2.0 readers require the channel's title, link and description: the
// database's title, the permalink base (else the database's Notes URL) and
// the title again; a caller's GroupExtra= text that brings its own keeps it
// alone.
TEST_F(IterJSONXML, RSSChannelHasItsTitleLinkAndDescription) {
  AddTwoDocuments();
  ASSERT_EQ(plat::DbSetTitle(db_->handle(), "News & notes"), 0);
  plat::DbInfo info{};
  ASSERT_EQ(plat::DbGetInfo(db_->handle(), &info), 0);
  char replica[20];
  std::snprintf(replica, sizeof replica, "%08X%08X", info.replica_id.Innards[1], info.replica_id.Innards[0]);
  const struct {
    const char* options;
    std::vector<std::string> once;  // each in the channel once
  } cases[] = {
      {"XMLFormat=RSS",
       {"<title>News &amp; notes</title>", std::string("<link>notes:///") + replica + "</link>",
        "<description>News &amp; notes</description>"}},
      {"XMLFormat=RSS PermalinkBase=http://example.test/feed/",
       {"<title>News &amp; notes</title>", "<link>http://example.test/feed/</link>"}},
      {"XMLFormat=RSS GroupExtra='<title>Own</title><link>http://own.test/</link>'",
       {"<title>Own</title>", "<link>http://own.test/</link>", "<description>News &amp; notes</description>"}},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    const std::string path = XML("Subject", c.options, ("channel" + std::to_string(n++) + ".rss").c_str());
    const std::string text = ReadFile(path);
    const std::string channel = text.substr(0, text.find("<item>"));
    for (const std::string& element : c.once) EXPECT_EQ(Occurrences(channel, element), 1u) << element << "\n" << text;
    for (const char* tag : {"<title>", "<link>", "<description>"}) EXPECT_EQ(Occurrences(channel, tag), 1u) << tag << text;
    ExpectXML(path);
    const std::string bozo = FeedBozo(path);
    if (bozo != "skip") {
      EXPECT_EQ(bozo.rfind("0 2", 0), 0u) << bozo << text;
    }
  }
}

TEST_F(IterJSONXML, RSSHasAChannelItemsDatesAndTheGuidRule) {
  AddDocuments({{TextItem("title", "First & best"), TextItem("Link", "one?a=1&b=2")},
                {TextItem("title", "Second"), TextItem("Link", "")}});
  const std::string path = XML("title", "XMLFormat=RSS Permalink=Link PermalinkBase=http://example.test/");
  const std::string text = ReadFile(path);
  EXPECT_NE(text.find("<rss xmlns:content=\"http://purl.org/rss/1.0/modules/content/\" version=\"2.0\">\n<channel>\n"
                      "<pubDate>"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("<item>\n<guid isPermaLink=\"true\">http://example.test/one?a=1&amp;b=2</guid>\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("<guid isPermaLink=\"false\">http://example.test/" + UnidText(1) + "</guid>"), std::string::npos)
      << text;
  EXPECT_EQ(text.find("unid="), std::string::npos) << text;
  ExpectXML(path);
  const std::string bozo = FeedBozo(path);
  if (bozo != "skip") {
    EXPECT_EQ(bozo.rfind("0 2", 0), 0u) << bozo << text;
  }
}

}  // namespace

namespace {

using testsupport::Bytes;
using testsupport::CdStream;
using testsupport::CompositeItem;

Bytes Cell(uint8_t row, uint8_t column) {
  testsupport::TableCell cell;
  cell.row = row;
  cell.column = column;
  cell.left = uint16_t(1440 * column);
  cell.right = uint16_t(1440 * (column + 1));
  return testsupport::TableCellRecord(cell);
}

// A paragraph, then `tables` tables of `rows` rows and one column.
CdStream BodyWithTables(int tables, int rows) {
  CdStream body{testsupport::PabDefinitionRecord({}), testsupport::PabReferenceRecord(1),
                testsupport::TextRecord("Price: 12 EUR & <more>")};
  for (int t = 0; t < tables; ++t) {
    body.Add(testsupport::ParagraphRecord());
    body.Add(testsupport::TableBeginRecord());
    for (int r = 0; r < rows; ++r) {
      body.Add(Cell(static_cast<uint8_t>(r), 0));
      body.Add(testsupport::ParagraphRecord());
      body.Add(testsupport::PabReferenceRecord(1));
      body.Add(testsupport::TextRecord("cell " + std::to_string(t) + "." + std::to_string(r)));
    }
    body.Add(testsupport::TableEndRecord());
  }
  return body;
}

class IterRichText : public IterJSONXML {
 protected:
  void AddBodies() {
    AddDocuments({{TextItem("Subject", "Tables"), CompositeItem("Body", BodyWithTables(3, 2))},
                  {TextItem("Subject", "None"), CompositeItem("Body", BodyWithTables(0, 0))}});
  }
  // One document whose Body is one paragraph of the text.
  void AddTextBody(const std::string& text) {
    CdStream body{testsupport::PabDefinitionRecord({}), testsupport::PabReferenceRecord(1),
                  testsupport::TextRecord(text)};
    AddDocuments({{CompositeItem("Body", body)}});
  }
  // Numbered words, at least `size` characters of them.
  static std::string Words(size_t size) {
    std::string text;
    for (int i = 0; text.size() < size; ++i) text += "word" + std::to_string(i) + " ";
    return text;
  }
};

// The system's own rich text items ("$" names) give an empty value: they
// are neither rendered nor written to files of their own.
TEST_F(IterRichText, SystemRichTextItemsStayEmptyAlsoWithFiles) {
  AddDocuments({{TextItem("Subject", "One"), CompositeItem("$Body", BodyWithTables(1, 1))}});
  for (const char* options : {"", "RTFieldsToFiles=Yes", "RTFieldsToFiles=MHT"}) {
    const std::string text = ReadFile(CSV("Subject,$Body", options));
    EXPECT_EQ(text.find("cell"), std::string::npos) << options << "\n" << text;
    EXPECT_EQ(text.find(".htm"), std::string::npos) << options << "\n" << text;
    EXPECT_EQ(text.find(".mht"), std::string::npos) << options << "\n" << text;
  }
  size_t files = 0;
  if (std::filesystem::exists(Path("out_files")))
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Path("out_files"))) files += entry.is_regular_file();
  EXPECT_EQ(files, 0u);
}

TEST_F(IterRichText, BodyIsRenderedInEveryFormat) {
  AddBodies();
  const std::string json_path = JSON("Subject,Body", "");
  const std::string json = ReadFile(json_path);
  EXPECT_NE(json.find("\"Body\":{\"type\":\"html\",\n\"content\":\""), std::string::npos) << json;
  EXPECT_NE(json.find("Price: 12 EUR &amp; &lt;more&gt;"), std::string::npos) << json;
  ExpectJSON(json_path);

  for (const char* options : {"", "UseCDATA=No"}) {
    const std::string xml_path = XML("Subject,Body", options);
    const std::string xml = ReadFile(xml_path);
    const bool cdata = options[0] == '\0';
    EXPECT_EQ(xml.find("<Body><![CDATA[") != std::string::npos, cdata) << options << xml;
    EXPECT_NE(xml.find("cell 2.1"), std::string::npos) << xml;
    ExpectXML(xml_path);
  }

  const std::string csv_path = Path("body.csv");
  ASSERT_EQ(C()->ExportToCSV(csv_path.c_str(), "Subject,Body", "", ""), 1);
  const std::string csv = ReadFile(csv_path);
  EXPECT_NE(csv.find("cell 0.0"), std::string::npos) << csv;
  const command_result columns = RunShell("python3 -c \"import csv,sys; print(sorted(set(len(r) for r in "
                                     "csv.reader(open(sys.argv[1],newline='',encoding='utf-8-sig')))))\" '" + csv_path + "'");
  EXPECT_EQ(columns.output, "[2]\n") << csv;
}

// A rich text field of CSV keeps to the field size limit (its quotes
// doubled); the run goes on with the cut field unless the options ask for
// an error, and CSVFieldSizeLimit=No lifts the limit.
TEST_F(IterRichText, LongCSVFieldsAreCutAtTheFieldSizeLimit) {
  CdStream body{testsupport::PabDefinitionRecord({}), testsupport::PabReferenceRecord(1)};
  for (int i = 0; i < 4; ++i) {
    body.Add(testsupport::ParagraphRecord());
    body.Add(testsupport::TextRecord(std::string(9990, 'x') + " \"q\" end"));
  }
  AddDocuments({{TextItem("Subject", "Long"), CompositeItem("Body", body)},
                {TextItem("Subject", "Next"), CompositeItem("Body", BodyWithTables(0, 0))}});
  struct limit_case {
    const char* options;
    bool raise;
    bool limited;
  };
  for (const limit_case& c : {limit_case{"", false, true}, limit_case{"RaiseErrorOnFieldSizeLimit=Yes", true, true},
                              limit_case{"CSVFieldSizeLimit=No", false, false}}) {
    SCOPED_TRACE(c.options);
    KavelCollection collection(S());
    ASSERT_EQ(collection.AddByFormula("", "records.nsf", "SELECT @All", ""), 2u);
    Messages().clear();
    const std::string path = Path("long.csv");
    (void)collection.ExportToCSV(path.c_str(), "Subject,Body,Subject=Again", c.options, "");
    const command_result fields = RunShell(
        "python3 -c \"import csv,sys; print(' '.join(r[0] + ':' + str(len(r[1].replace(chr(34), 2 * chr(34)))) + ':' + "
        "(r[2] if len(r) > 2 else '-') for r in csv.reader(open(sys.argv[1],newline='',encoding='utf-8-sig'))))\" '" +
        path + "'");
    const std::string text = fields.output;
    ASSERT_EQ(text.rfind("Long:", 0), 0u) << text;
    const long length = std::atol(text.c_str() + 5);
    // The entries after the cut field are written: the run ends after the
    // document, not inside it.
    EXPECT_EQ(text.compare(text.find(':', 5), 5, ":Long"), 0) << text;
    if (c.limited) {
      EXPECT_LE(length, 32666) << text;  // the field's 32,667 bytes hold its opening quote
      EXPECT_GT(length, 32600) << text;
    } else {
      EXPECT_GT(length, 40000) << text;
    }
    EXPECT_EQ(text.find("Next:") != std::string::npos, !c.raise) << text;
    EXPECT_EQ(HasMessage("CSV field size limit exceeded - field truncated"), c.raise);
    EXPECT_EQ(collection.Error, c.raise ? 20034 : 0);
    if (c.raise) {
      EXPECT_EQ(collection.Status, 257);
    }
  }
}

// The T option flattens the whole item to plain text; a chunk it names
// keeps the export's markup.
// A field cut at the size limit ends between two characters of the
// output's character set (here the Notes set, CSV having none of its own).
TEST_F(IterRichText, ACutCSVFieldEndsBetweenCharacters) {
  const std::string wide = plat::Utf8ToLmbcs("\xD0\x96");  // one character of two bytes
  CdStream body{testsupport::PabDefinitionRecord({}), testsupport::PabReferenceRecord(1)};
  for (int i = 0; i < 4; ++i) {
    std::string text = i == 0 ? "a" : "";
    for (int k = 0; k < 9000; ++k) text += wide;
    body.Add(testsupport::ParagraphRecord());
    body.Add(testsupport::TextRecord(text));
  }
  AddDocuments({{CompositeItem("Body", body)}});
  const std::string csv = ReadFile(CSV("Body{T}", ""));
  const size_t end = csv.rfind('"');
  ASSERT_NE(end, std::string::npos);
  ASSERT_GT(end, 32000u) << csv.size();
  EXPECT_EQ(csv.substr(end - 2, 2), wide);
}

TEST_F(IterRichText, TheTOptionFlattensTheWholeItemOnly) {
  AddBodies();
  const std::string path = JSON("Body[Table 1]{T}=First,Body{T}=Whole", "IncludeUNID=No");
  const std::string json = ReadFile(path);
  const size_t first = json.find("{\"First\":\"");
  const size_t whole = json.find(",\"Whole\":\"", first);
  ASSERT_NE(first, std::string::npos) << json;
  ASSERT_NE(whole, std::string::npos) << json;
  const size_t end = json.find('}', whole);
  EXPECT_NE(json.substr(first, whole - first).find("<td"), std::string::npos) << json;
  const std::string flat = json.substr(whole, end - whole);
  EXPECT_NE(flat.find("cell 0.1"), std::string::npos) << json;
  EXPECT_EQ(flat.find("<td"), std::string::npos) << json;
  ExpectJSON(path);
}

// Bitmaps stored in the item are converted before it is rendered, whole
// or by a chunk, with or without the result event: both renderings are
// the same.
TEST_F(IterRichText, StoredBitmapsAreConvertedBeforeEveryRendering) {
  testsupport::CdStream body = testsupport::CdStream::TextParagraphs({"Alpha words"});
  body.Add(testsupport::GraphicRecord()).Add(testsupport::SmallBitmapRecords());
  AddDocuments({{testsupport::CompositeItem("Body", body)}});
  const std::string shown = ReadFile(JSON("Body,Body[Everything]=Part", "IncludeUNID=No RichTextEvent=Yes"));
  EXPECT_EQ(Occurrences(shown, "<img"), 2u) << shown;
  EXPECT_EQ(ReadFile(JSON("Body,Body[Everything]=Part", "IncludeUNID=No")), shown);
}

TEST_F(IterRichText, CountsOfChunksAreNumbers) {
  AddBodies();
  const std::string path = JSON("Body[#Table]=Tables,Body[Table 1#Row]=Rows", "IncludeUNID=No");
  const std::string json = ReadFile(path);
  EXPECT_NE(json.find("{\"Tables\":3,\"Rows\":2}"), std::string::npos) << json;
  EXPECT_NE(json.find("{\"Tables\":0,\"Rows\":0}"), std::string::npos) << json;
  ExpectJSON(path);
}

TEST_F(IterRichText, AGivenGenerationOutweighsTheXMLPreset) {
  AddBodies();
  EXPECT_NE(ReadFile(XML("Subject,Body", "")).find("<html"), std::string::npos);
  const std::string fragment = ReadFile(XML("Subject,Body", "Generation=Fragment", "fragment.xml"));
  EXPECT_EQ(fragment.find("<html"), std::string::npos) << fragment;
  EXPECT_NE(fragment.find("cell 2.1"), std::string::npos) << fragment;
}

TEST_F(IterRichText, WebArchiveFilesHoldEachBody) {
  AddBodies();
  const std::string path = Path("mht.json");
  ASSERT_EQ(C()->ExportToJSON(path.c_str(), "Subject,Body", "RTFieldsToFiles=MHT", 0, ""), 1);
  const std::string json = ReadFile(path);
  for (size_t i = 0; i < 2; ++i) {
    const std::string name = UnidText(i) + "_Body.mht";
    EXPECT_NE(json.find(name + "\""), std::string::npos) << json;
    const std::string archive = ReadFile(Path("mht_files/" + name));
    EXPECT_NE(archive.find("MIME-Version: 1.0"), std::string::npos) << name << archive.substr(0, 400);
    EXPECT_NE(archive.find("text/html"), std::string::npos) << name;
  }
  EXPECT_NE(ReadFile(Path("mht_files/" + UnidText(0) + "_Body.mht")).find("cell 2.1"), std::string::npos);
  ExpectJSON(path);
}

TEST_F(IterRichText, FilesOfItemsStayInTheFolderWhateverTheDocumentNames) {
  AddDocuments({{TextItem("Name", "../../etc/C:evil"), CompositeItem("Body", BodyWithTables(1, 1))}});
  const std::string path = Path("files/out.xml");
  std::filesystem::create_directories(Folder() / "files");
  ASSERT_EQ(C()->ExportToXML(path.c_str(), "Body", "RTFieldsToFiles=Yes UniqueIDFormula=Name", 0, ""), 1);
  const std::string xml = ReadFile(path);
  EXPECT_NE(xml.find("<Body contentDisposition=\"file\">"), std::string::npos) << xml;
  size_t files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(Folder())) {
    const std::string name = entry.path().filename().string();
    if (name.size() > 8 && name.substr(name.size() - 9) == "_Body.htm") {
      ++files;
      EXPECT_EQ(entry.path().parent_path(), Folder() / "files" / "out_files") << entry.path();
      EXPECT_EQ(name, "C_evil_Body.htm");
    }
  }
  EXPECT_EQ(files, 1u) << xml;
  ExpectXML(path);
}

}  // namespace

namespace {

// The fixture notes with rich text: each note's first composite item, all
// its segments, copied into a document's "Body"; the tables a record walk
// of those segments finds.
struct real_body {
  std::vector<ItemSpec> items;
  long tables = 0;
};

std::vector<real_body> RealBodies() {
  std::vector<real_body> bodies;
  for (const testsupport::FixtureNote& note : testsupport::ExportFixtureNotes()) {
    std::string name;
    real_body body;
    for (const ItemSpec& item : note.items) {
      if (item.type != plat::TYPE_COMPOSITE) continue;
      if (name.empty()) name = item.name;
      if (item.name != name) continue;
      ItemSpec copy = item;
      copy.name = "Body";
      body.items.push_back(copy);
      for (const testsupport::StoredRecord& record : testsupport::SplitRecords(item.value))
        if ((record.signature & 0xFF) == kSigTableBegin) ++body.tables;
    }
    if (!body.items.empty()) bodies.push_back(std::move(body));
  }
  return bodies;
}

class IterRealBodies : public IterJSONXML {};

TEST_F(IterRealBodies, EveryExportOfRealBodiesPassesItsValidator) {
  const std::vector<real_body> bodies = RealBodies();
  ASSERT_FALSE(bodies.empty());
  db_ = std::make_unique<TestDatabase>("real.nsf");
  ASSERT_EQ(plat::store::BeginBulkWrite(db_->handle()), 0);
  for (const real_body& body : bodies) {
    std::vector<ItemSpec> items = body.items;
    items.push_back(TextItem("title", "Note"));
    ids_.push_back(db_->AddDocument(items));
  }
  ASSERT_EQ(plat::store::EndBulkWrite(db_->handle()), 0);
  ASSERT_EQ(C()->AddByFormula("", "real.nsf", "SELECT @All", ""), bodies.size());
  for (const char* options : {"", "JSONFormat=Cloudant", "JSONFormat=MongoDB", "JSONFormat=Watson",
                              "JSONFormat=Salesforce Single=No", "JSONFormat=Domino Single=No", "PrettyPrint=Yes"}) {
    SCOPED_TRACE(options);
    ExpectJSON(JSON("title,Body", options, "real.json"));
  }
  ExpectXML(XML("title,Body", "", "real.xml"));
  ExpectXML(XML("title,Body", "UseCDATA=No", "real-escaped.xml"));
  ExpectXML(XML("title,Body[Plain Text]", "", "real-plain.xml"));
  ExpectXML(XML("title,Body[Plain Text]", "UseCDATA=No", "real-plain-escaped.xml"));
  const std::string rss = XML("title,Body", "XMLFormat=RSS", "real.rss");
  ExpectXML(rss);
  const std::string bozo = FeedBozo(rss);
  if (bozo != "skip") {
    EXPECT_EQ(bozo.rfind("0 ", 0), 0u) << bozo;
  }

  // The table count of each document's Body, in document order.
  const std::string counts = ReadFile(JSON("Body[#Table]=Tables", "IncludeUNID=No", "tables.json"));
  size_t at = 0;
  for (size_t i = 0; i < bodies.size(); ++i) {
    const std::string member = "{\"Tables\":" + std::to_string(bodies[i].tables) + "}";
    const size_t found = counts.find("{\"Tables\":", at);
    ASSERT_NE(found, std::string::npos) << i;
    EXPECT_EQ(counts.compare(found, member.size(), member), 0) << "document " << i << ": " << counts.substr(found, 40);
    at = found + 1;
  }
}

}  // namespace

namespace {

using testsupport::CompositeItem;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

class IterRepeat : public IterJSONXML {
 protected:
  void AddBodies() {
    AddDocuments({{TextItem("Subject", "Tables"), CompositeItem("Body", BodyWithTables(3, 2))},
                  {TextItem("Subject", "None"), CompositeItem("Body", BodyWithTables(0, 0))}});
  }
  void Attach(size_t document, const std::string& name, const std::string& content) {
    plat::NOTEHANDLE note = 0;
    ASSERT_EQ(plat::NoteOpen(db_->handle(), ids_[document], 0, &note), 0);
    ASSERT_EQ(plat::AttachBytes(note, content.data(), static_cast<uint32_t>(content.size()), name.c_str(), 0), 0);
    ASSERT_EQ(plat::NoteUpdate(note, 0), 0);
    plat::NoteClose(note);
  }
};

TEST_F(IterRepeat, ChunkRowsGiveOneRecordPerTableAndNoneForADocumentWithout) {
  AddBodies();
  const std::string json_path = JSON("Subject,Body", "RepeatBy=Chunk RepeatChunk=Table");
  const std::string json = ReadFile(json_path);
  for (int n = 1; n <= 3; ++n)
    EXPECT_NE(json.find("\"chunkdef\":{\"rtfield\":\"Body\", \"target\": \"Table " + std::to_string(n) + "\"}"),
              std::string::npos)
        << json;
  EXPECT_EQ(Occurrences(json, "\"chunkdef\""), 3u) << json;
  EXPECT_EQ(Occurrences(json, "},\n{"), 2u) << json;
  EXPECT_EQ(Occurrences(json, "\"Subject\":\"None\""), 0u) << json;
  EXPECT_NE(json.find("\"Count\":3"), std::string::npos) << json;
  // Each row's Body is its own table.
  EXPECT_NE(json.find("cell 1.0"), std::string::npos) << json;
  EXPECT_EQ(Occurrences(json, "cell 1.0"), 1u) << json;
  ExpectJSON(json_path);

  const std::string xml_path = XML("Subject,Body", "RepeatBy=Chunk RepeatChunk=Table");
  const std::string xml = ReadFile(xml_path);
  EXPECT_NE(xml.find(" chunkrtfield=\"Body\" chunktarget=\"Table 2\">"), std::string::npos) << xml;
  EXPECT_EQ(Occurrences(xml, "<chunk "), 3u) << xml;
  ExpectXML(xml_path);

  const std::vector<std::string> csv = Lines(ReadFile(CSV("Subject", "RepeatBy=Chunk RepeatChunk=Table FieldTitles=Yes")));
  ASSERT_EQ(csv.size(), 4u);
  EXPECT_EQ(csv[0], "CHUNKRTFIELD,CHUNKTARGET,Subject");
  EXPECT_EQ(csv[2].rfind("Body,Table 2,", 0), 0u) << csv[2];
}

// DocExtra= stands inside the start tag of a chunk row, before the chunk's
// own attributes; a document's tag has it after the tag.
TEST_F(IterRepeat, DocExtraStandsInsideTheTagOfAChunkRow) {
  AddBodies();
  const std::string chunk_path =
      XML("Subject", "RepeatBy=Chunk RepeatChunk=Table IncludeLink=htm DocExtra=' lang=\"en\"'");
  const std::string chunk = ReadFile(chunk_path);
  EXPECT_NE(chunk.find("<chunk lang=\"en\" chunkrtfield=\"Body\" chunktarget=\"Table 2\">\n<linkpath>" + UnidText(0) +
                       ".htm</linkpath>\n<Subject>"),
            std::string::npos)
      << chunk;
  ExpectXML(chunk_path);
  const std::string plain = ReadFile(XML("Subject", "DocExtra='<extra/>'", "plain.xml"));
  EXPECT_NE(plain.find(">\n<extra/><Subject>Tables</Subject>"), std::string::npos) << plain;
}

// A chunk row of the Domino flavour leaves out an all-zero parent only
// while the Domino metadata is on; asked for without it, the parent stays.
TEST_F(IterRepeat, ChunkRowsDropAZeroParentOnlyWithDominoMetadata) {
  AddBodies();
  const struct {
    const char* options;
    bool parent;
  } cases[] = {
      {"JSONFormat=Domino Single=No", false},
      {"JSONFormat=Domino Single=No DominoMetadata=No IncludeParentUNID=Yes", true},
      {"JSONFormat=Domino Single=No DominoMetadata=No", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    const std::string path = JSON("Subject", (std::string("RepeatBy=Chunk RepeatChunk=Table ") + c.options).c_str());
    const std::string json = ReadFile(path);
    EXPECT_EQ(Occurrences(json, "\"@parentunid\":\"00000000000000000000000000000000\""), c.parent ? 3u : 0u) << json;
    ExpectJSON(path);
  }
}

TEST_F(IterRepeat, ItemRowsTakeOnePiecePerRow) {
  AddDocuments({{TextListItem("Tags", {"a", "b", "c"}), TextItem("Subject", "One"), TextItem("Other", "o")},
                {TextItem("Tags", ""), TextItem("Subject", ""), TextItem("Other", "p")}});
  const std::vector<std::string> csv =
      Lines(ReadFile(CSV("Tags,Subject,Other", "RepeatBy=Item RepeatItems=2 IncludeRepeatInfo=Yes")));
  ASSERT_EQ(csv.size(), 3u) << ReadFile(Path("out.csv"));
  EXPECT_EQ(csv[0], "1,a,One,o");
  EXPECT_EQ(csv[1], "2,b,,o");
  EXPECT_EQ(csv[2], "3,c,,o");
  // The head names the row number's column, so that titles and cells line up.
  const std::vector<std::string> titled = Lines(ReadFile(
      CSV("Tags,Subject,Other", "RepeatBy=Item RepeatItems=2 IncludeRepeatInfo=Yes FieldTitles=Yes", "titled.csv")));
  ASSERT_EQ(titled.size(), 4u);
  EXPECT_EQ(titled[0], "ITEMPOS,Tags,Subject,Other");
  EXPECT_EQ(titled[1], "1,a,One,o");
  const std::vector<std::string> once =
      Lines(ReadFile(CSV("Tags,Subject,Other", "RepeatBy=Item RepeatItems=2 RepeatAtLeastOnce=Yes", "once.csv")));
  EXPECT_EQ(once.size(), 4u);
  const std::string json_path = JSON("Tags,Subject,Other", "RepeatBy=Item RepeatItems=2 IncludeRepeatInfo=Yes");
  const std::string json = ReadFile(json_path);
  EXPECT_NE(json.find("\"@itempos\":3,\"Tags\":\"c\""), std::string::npos) << json;
  ExpectJSON(json_path);
  ExpectXML(XML("Tags,Subject,Other", "RepeatBy=Item RepeatItems=2 IncludeRepeatInfo=Yes"));
}

// A repeated text is cut at every ";" whatever the format: a list's entries
// and the pieces of one text alike make rows of their own.
TEST_F(IterRepeat, ItemRowsCutTextsAtEverySemicolonInEveryFormat) {
  AddDocuments({{TextItem("Tags", "a;b"), TextListItem("Kinds", {"x;y", "z"}), TextItem("Subject", "One")}});
  for (const char* items : {"Tags,Subject", "Kinds,Subject"}) {
    SCOPED_TRACE(items);
    const size_t rows = std::string(items) == "Tags,Subject" ? 2 : 3;
    EXPECT_EQ(Lines(ReadFile(CSV(items, "RepeatBy=Item"))).size(), rows);
    const std::string json_path = JSON(items, "RepeatBy=Item");
    const std::string json = ReadFile(json_path);
    EXPECT_EQ(Occurrences(json, "\"Subject\":\"One\""), rows) << json;
    EXPECT_EQ(json.find(";"), std::string::npos) << json;
    ExpectJSON(json_path);
    EXPECT_EQ(Occurrences(ReadFile(XML(items, "RepeatBy=Item")), "<iteration>"), rows);
  }
}

// XML item rows say so in their tag, and the elements of the repeated
// entries carry the row number; the other entries stand as usual.
TEST_F(IterRepeat, XMLItemRowsCarryTheirPositions) {
  AddDocuments({{TextListItem("Tags", {"a", "b", "c"}), TextItem("Subject", "One"), TextItem("Other", "o")}});
  const std::string path = XML("Tags,Subject,Other,Missing{B}", "RepeatBy=Item RepeatItems=2 IncludeRepeatInfo=Yes");
  ExpectXML(path);
  const std::string xml = ReadFile(path);
  EXPECT_NE(xml.find("<iteration iteration-type=\"item\">\n<Tags itempos=\"1\">a</Tags>\n<Subject itempos=\"1\">One</Subject>\n"
                     "<Other>o</Other>\n<Missing>false</Missing>\n</iteration>"),
            std::string::npos)
      << xml;
  EXPECT_NE(xml.find("<Tags itempos=\"3\">c</Tags>\n<Subject itempos=\"3\"></Subject>\n"), std::string::npos) << xml;
  const std::string plain = ReadFile(XML("Tags,Subject,Other", "RepeatBy=Item RepeatItems=2", "plain.xml"));
  EXPECT_EQ(plain.find("itempos"), std::string::npos) << plain;
  EXPECT_EQ(plain.find("iteration-type"), std::string::npos) << plain;
  EXPECT_NE(plain.find("<iteration>\n<Tags>b</Tags>"), std::string::npos) << plain;
}

// Any related-documents setting also keeps one row for an empty repeated item.
TEST_F(IterRepeat, IncludeRelatedKeepsARowForAnEmptyRepeatedItem) {
  AddDocuments({{TextListItem("Tags", {"a", "b"}), TextItem("Subject", "One")},
                {TextItem("Tags", ""), TextItem("Subject", "Two")}});
  const struct {
    const char* options;
    size_t rows;
  } cases[] = {{"RepeatBy=Item", 2}, {"RepeatBy=Item IncludeRelated=Parent", 3},
               {"RepeatBy=Item IncludeRelated=Parent RepeatAtLeastOnce=No", 2}, {"RepeatBy=Item RepeatAtLeastOnce=Yes", 3}};
  for (const auto& one : cases) {
    const std::string text = ReadFile(CSV("Tags,Subject", one.options));
    EXPECT_EQ(Lines(text).size(), one.rows) << one.options << "\n" << text;
  }
}

TEST_F(IterRepeat, AttachmentRowsNameEachFile) {
  AddBodies();
  Attach(0, "a,b.txt", "first");
  Attach(0, "c.txt", "second");
  const std::string csv_path = CSV("Subject", "RepeatBy=Attachments FieldTitles=Yes IncludeHash=Yes");
  const std::vector<std::string> csv = Lines(ReadFile(csv_path));
  // The second document has no attachment and so no row.
  ASSERT_EQ(csv.size(), 3u) << ReadFile(csv_path);
  EXPECT_EQ(csv[0], "ATTNAME,ATTPOS,ATTCOUNT,MD5HASH,UNID,Subject");
  EXPECT_EQ(csv[1].rfind("a-b.txt,1,2,", 0), 0u) << csv[1];
  EXPECT_EQ(csv[2].rfind("c.txt,2,2,", 0), 0u) << csv[2];
  EXPECT_EQ(csv[1].substr(csv[1].size() - 39), UnidText(0) + ",Tables");
  EXPECT_EQ(csv[1].find("00000000000000000000000000000000"), std::string::npos) << csv[1];
  const std::string json_path = JSON("Subject", "RepeatBy=Attachments");
  const std::string json = ReadFile(json_path);
  EXPECT_NE(json.find("\"attname\":\"c.txt\", \"attpos\":2, \"attcount\":2"), std::string::npos) << json;
  ExpectJSON(json_path);
  ExpectJSON(JSON("Subject,Body", "RepeatBy=Attachments JSONFormat=Domino Single=No", "domino.json"));
  // A rich text field named in the list is saved as a page of its own and
  // counts as one more file of its document.
  const std::string xml_path = XML("Subject,Body", "RepeatBy=Attachments");
  const std::string xml = ReadFile(xml_path);
  EXPECT_NE(xml.find(" attname=\"a-b.txt\" attpos=\"1\" attcount=\"3\">"), std::string::npos) << xml;
  EXPECT_NE(xml.find(" attname=\"" + UnidText(0) + "_Body.htm\" attpos=\"3\" attcount=\"3\">"), std::string::npos) << xml;
  ExpectXML(xml_path);
}

// The repeat cells are CSV cells like the values: one that holds the
// separator or a double quote is quoted, so that the columns hold.
TEST_F(IterRepeat, RepeatCellsAreQuotedWhenTheyHoldTheSeparatorOrAQuote) {
  AddBodies();
  Attach(0, "a;b \"q\".txt", "content");
  const struct {
    const char* options;
    const char* row;
  } cases[] = {{"RepeatBy=Attachments Separator=;", "\"a;b \"\"q\"\".txt\";1;1;"},
               {"RepeatBy=Attachments", "\"a;b \"\"q\"\".txt\",1,1,"},
               {"RepeatBy=Chunk RepeatChunk='Table *; Row 1' Separator=;", "Body;\"Table 1; Row 1\";"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    const std::vector<std::string> csv = Lines(ReadFile(CSV("Subject", c.options)));
    ASSERT_FALSE(csv.empty());
    EXPECT_EQ(csv[0].rfind(c.row, 0), 0u) << csv[0];
  }
}

TEST_F(IterRepeat, ADocumentWithoutAttachmentsHasARowOnlyWhenAsked) {
  AddDocuments({{TextItem("Subject", "Plain")}});
  EXPECT_TRUE(Lines(ReadFile(CSV("Subject", "RepeatBy=Attachments"))).empty());
  const std::vector<std::string> csv =
      Lines(ReadFile(CSV("Subject", "RepeatBy=Attachments IncludeNoAttachments=Yes IncludeHash=Yes", "none.csv")));
  ASSERT_EQ(csv.size(), 1u);
  EXPECT_EQ(csv[0], "-NoAttachments-,0,0,00000000000000000000000000000000," + UnidText(0) + ",Plain");
}

TEST_F(IterRepeat, ExtractedAttachmentsStayInTheFolderWhateverTheNames) {
  AddDocuments({{TextItem("Name", "../../up"), TextItem("Subject", "S")}});
  Attach(0, "../x,y.txt", "content");
  for (const char* options : {"RepeatBy=Attachments SkipExtracts=No UniqueIDFormula=Name",
                              "RepeatBy=Attachments SkipExtracts=No UNIDAsFolder=No UniqueIDFormula=Name"}) {
    SCOPED_TRACE(options);
    (void)CSV("Subject", options);
  }
  size_t found = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(Folder())) {
    const std::string path = entry.path().string();
    for (const auto& part : entry.path().lexically_relative(Folder())) EXPECT_NE(part.string(), "..") << path;
    if (entry.is_regular_file() && ReadFile(path) == "content") ++found;
  }
  EXPECT_EQ(found, 2u);
  EXPECT_FALSE(std::filesystem::exists(Folder().parent_path() / "x-y.txt"));
}

// Each attachment row names the file the export wrote: an extracted
// attachment and a saved rich text field, under a document name and a file
// name that are not file names as they stand.
TEST_F(IterRepeat, AttachmentRowsNameTheFilesWritten) {
  AddDocuments({{TextItem("Name", "Re: Q1"), TextItem("Subject", "S"),
                 CompositeItem("Body", CdStream::TextParagraphs({"Saved body"}))}});
  Attach(0, "a:b.txt", "content");
  for (const char* options : {"RepeatBy=Attachments SkipExtracts=No UniqueIDFormula=Name",
                              "RepeatBy=Attachments SkipExtracts=No UNIDAsFolder=No UniqueIDFormula=Name"}) {
    SCOPED_TRACE(options);
    const std::vector<std::string> csv = Lines(ReadFile(CSV("Subject,Body", options)));
    ASSERT_EQ(csv.size(), 2u);
    const char* const contents[] = {"content", "Saved body"};
    for (size_t row = 0; row < csv.size(); ++row) {
      std::string name = csv[row].substr(0, csv[row].find(','));
      std::replace(name.begin(), name.end(), '\\', '/');
      const std::filesystem::path file = Folder() / name;
      ASSERT_TRUE(std::filesystem::is_regular_file(file)) << csv[row];
      EXPECT_NE(ReadFile(file.string()).find(contents[row]), std::string::npos) << csv[row];
    }
  }
}

TEST_F(IterRepeat, ResponseRowsKeepToTheNamedForm) {
  db_ = std::make_unique<TestDatabase>("records.nsf");
  const plat::NOTEID parent = test_views::AddTextDocument(db_->handle(), {{"Form", "Main"}, {"Subject", "Top"}});
  (void)test_views::AddTextDocument(db_->handle(), {{"Form", "Reply"}, {"Subject", "R1"}}, parent);
  (void)test_views::AddTextDocument(db_->handle(), {{"Form", "Other"}, {"Subject", "R2"}}, parent);
  ASSERT_EQ(C()->AddByFormula("", "records.nsf", "SELECT Form = \"Main\"", ""), 1u);
  const std::string path = Path("resp.csv");
  ASSERT_EQ(C()->ExportToCSV(path.c_str(), "Subject", "RepeatBy=Response RestrictRelatedToForm=Reply", "Subject"), 1);
  const std::string text = ReadFile(path);
  EXPECT_EQ(Lines(text).size(), 1u) << text;
  EXPECT_NE(text.find("R1"), std::string::npos) << text;
  EXPECT_EQ(text.find("R2"), std::string::npos) << text;
}

// The definition note's form restriction stands in for the option's, but
// with RepeatBy= the option, when given, wins.
TEST_F(IterRepeat, RepeatByTakesTheOptionsFormOverTheDefinitionNotes) {
  db_ = std::make_unique<TestDatabase>("records.nsf");
  const plat::NOTEID parent = test_views::AddTextDocument(db_->handle(), {{"Form", "Main"}, {"Subject", "Top"}});
  (void)test_views::AddTextDocument(db_->handle(), {{"Form", "Reply"}, {"Subject", "R1"}}, parent);
  (void)test_views::AddTextDocument(db_->handle(), {{"Form", "Other"}, {"Subject", "R2"}}, parent);
  const testsupport::OpenNote definition(
      db_->handle(), db_->AddDocument({TextItem("Fmt", "CSV"), TextItem("Main1Name", "Subject"),
                                       TextItem("Resp1Name", "Subject"), TextItem("IterForm", "Other")}));
  ASSERT_EQ(C()->AddByFormula("", "records.nsf", "SELECT Form = \"Main\"", ""), 1u);
  const struct {
    std::string options;
    const char* kept;
    const char* left;
  } cases[] = {{"IncludeRelated=Response", "R2", "R1"},
               {"RepeatBy=Response", "R2", "R1"},
               {"RepeatBy=Response RestrictRelatedToForm=Reply", "R1", "R2"},
               {"IncludeRelated=Response RestrictRelatedToForm=Reply", "R2", "R1"}};
  for (const auto& one : cases) {
    const std::string options = one.options + " DirectHandle=" + std::to_string(definition.handle());
    const std::string text = ReadFile(CSV("", options.c_str()));
    EXPECT_NE(text.find(one.kept), std::string::npos) << options << "\n" << text;
    EXPECT_EQ(text.find(one.left), std::string::npos) << options << "\n" << text;
  }
}

}  // namespace

namespace {

class IterViewTable : public IterJSONXML {
 protected:
  // A view over Cat (categorized), Subject and Other, whose background is
  // palette entry `background` and whose rows alternate with entry 3 when asked.
  void AddViewAndDocuments(uint16_t background, bool alternate) {
    AddDocuments({{TextItem("Cat", "A"), TextItem("Subject", "First"), TextItem("Other", "1")},
                  {TextItem("Cat", "A"), TextItem("Subject", "Second"), TextItem("Other", "2")},
                  {TextItem("Cat", "B"), TextItem("Subject", ""), TextItem("Other", "3")}});
    AddView("SELECT @All", background, alternate);
  }
  // The view "Cats" over Cat (categorized), Subject and Other, with its
  // selection formula and colours.
  void AddView(const std::string& selection, uint16_t background, bool alternate) {
    const std::vector<test_views::ColumnSpec> columns = {
        test_views::ColumnSpec("Cat", "Category", true, true), test_views::ColumnSpec("Subject", "Subject & more"),
        test_views::ColumnSpec("Other", "Other")};
    const plat::NOTEID view = test_views::AddView(db_->handle(), {"Cats", selection, false, columns});
    std::string format = test_views::ViewFormatValue(columns);
    const size_t table2 = format.size() - plat::OdsLength(428) * columns.size() - plat::OdsLength(43);
    format[table2 + 2] = static_cast<char>(background);
    format[table2 + 20] = 3;
    if (alternate) format[6] = static_cast<char>(format[6] | 0x80);
    plat::NOTEHANDLE note = 0;
    ASSERT_EQ(plat::NoteOpen(db_->handle(), view, 0, &note), 0);
    ASSERT_EQ(plat::ItemReplace(note, 0, "$ViewFormat", 11, plat::TYPE_VIEW_FORMAT, format.data(),
                                static_cast<uint32_t>(format.size())),
              0);
    ASSERT_EQ(plat::NoteUpdate(note, 0), 0);
    plat::NoteClose(note);
  }
  std::string Table(const char* options, const char* items = "Cat,Subject,Other") {
    const std::string path = Path("view.html");
    EXPECT_EQ(C()->ExportToHTMLView(path.c_str(), "HTML", 0, "Cats", items, options, 0), 1)
        << C()->Status;
    if (HaveTool("command -v xmllint")) {
      const command_result r = RunShell("xmllint --html --noout '" + path + "'");
      EXPECT_EQ(r.status, 0) << r.output << ReadFile(path);
      EXPECT_EQ(r.output, "") << ReadFile(path);
    }
    return ReadFile(path);
  }
};

TEST_F(IterViewTable, CategoriesStandInRowsOfTheirOwnAndLinksFindTheirCell) {
  AddViewAndDocuments(2, false);
  const std::string html = Table("FieldTitles=Yes");
  EXPECT_EQ(html.find("<html><head><title>Cats (view)</title>"), html.find("<html>")) << html;
  EXPECT_NE(html.find("charset=UTF-8"), std::string::npos) << html;
  EXPECT_NE(html.find("font-weight:bold;\">Subject &amp; more</td>"), std::string::npos) << html;
  EXPECT_NE(html.find("<tr bgcolor=\"#f0f0f0\"><td style=\"width: 0.09in;font-size:10pt;font-weight:bold;\">&nbsp;</td>"),
            std::string::npos)
      << html;
  EXPECT_EQ(Occurrences(html, " colspan=3>A</td></tr>"), 1u) << html;
  EXPECT_EQ(Occurrences(html, " colspan=3>B</td></tr>"), 1u) << html;
  EXPECT_EQ(Occurrences(html, "<tr bgcolor=\"#ff0000\">"), 5u) << html;  // three documents, two categories
  EXPECT_EQ(Occurrences(html, ">&nbsp;</td>"), 3u + 1u) << html;        // and the title's category cell
  EXPECT_NE(html.find("<a href=\"" + UnidText(0) + ".html\">First</a>"), std::string::npos) << html;
  EXPECT_NE(html.find("<a href=\"" + UnidText(2) + ".html\">[Link]</a>"), std::string::npos) << html;
  EXPECT_EQ(html.substr(html.size() - 22), "</table></body></html>");
}

TEST_F(IterViewTable, RowsComeFromTheViewInItsOrderAndItsSelection) {
  // Stored out of the view's order, and one document the view does not select.
  AddDocuments({{TextItem("Cat", "B"), TextItem("Subject", "Third"), TextItem("Other", "3")},
                {TextItem("Cat", "C"), TextItem("Subject", "Hidden"), TextItem("Other", "4")},
                {TextItem("Cat", "A"), TextItem("Subject", "First"), TextItem("Other", "1")},
                {TextItem("Cat", "A"), TextItem("Subject", "Second"), TextItem("Other", "2")}});
  AddView("SELECT Cat = \"A\" | Cat = \"B\"", 2, false);
  const std::string html = Table("");
  EXPECT_EQ(html.find("Hidden"), std::string::npos) << html;
  ASSERT_NE(html.find(">First</a>"), std::string::npos) << html;
  EXPECT_LT(html.find(">First</a>"), html.find(">Second</a>")) << html;
  EXPECT_LT(html.find(">Second</a>"), html.find(">Third</a>")) << html;
  EXPECT_EQ(Occurrences(html, "<tr bgcolor=\"#ff0000\">"), 5u) << html;  // three documents, two categories

  const std::string one = Table("RestrictToCategory=B");
  EXPECT_NE(one.find("Third"), std::string::npos) << one;
  EXPECT_EQ(one.find("First"), std::string::npos) << one;
  EXPECT_EQ(one.find("Hidden"), std::string::npos) << one;
  const std::string none = Table("RestrictToCategory=Z");
  EXPECT_EQ(Occurrences(none, "<tr"), 0u) << none;
}

// Without an item list the rows come from the collection, gathered items
// and all; the view's selection formula still decides which documents
// have a row.
TEST_F(IterViewTable, TheViewsSelectionHoldsAlsoForTheCollectionsOwnDocuments) {
  AddDocuments({{TextItem("Cat", "A"), TextItem("Subject", "First"), TextItem("Other", "1")},
                {TextItem("Cat", "C"), TextItem("Subject", "Hidden"), TextItem("Other", "4")},
                {TextItem("Cat", "B"), TextItem("Subject", "Third"), TextItem("Other", "3")}});
  AddView("SELECT Cat = \"A\" | Cat = \"B\"", 2, false);
  const std::string path = Path("gathered.html");
  C()->SaveAsIterInternal(path.c_str(), "HTML", nullptr, "Cats", kExportHTMLView, "", 0, nullptr, 1, nullptr, nullptr,
                          nullptr);
  EXPECT_EQ(C()->Status, 0);
  const std::string html = ReadFile(path);
  EXPECT_NE(html.find("First"), std::string::npos) << html;
  EXPECT_NE(html.find("Third"), std::string::npos) << html;
  EXPECT_EQ(html.find("Hidden"), std::string::npos) << html;
}

// A selection formula whose compiled form is long (past 255 bytes) decides
// as well: no document it leaves out gets a row.
TEST_F(IterViewTable, ALongSelectionFormulaHoldsToo) {
  AddDocuments({{TextItem("Cat", "A"), TextItem("Subject", "First"), TextItem("Other", "1")},
                {TextItem("Cat", "C"), TextItem("Subject", "Hidden"), TextItem("Other", "4")}});
  AddView("SELECT Cat = \"A\" | Cat = \"" + std::string(300, 'x') + "\"", 2, false);
  const std::string path = Path("long.html");
  C()->SaveAsIterInternal(path.c_str(), "HTML", nullptr, "Cats", kExportHTMLView, "", 0, nullptr, 1, nullptr, nullptr,
                          nullptr);
  EXPECT_EQ(C()->Status, 0);
  const std::string html = ReadFile(path);
  EXPECT_NE(html.find("First"), std::string::npos) << html;
  EXPECT_EQ(html.find("Hidden"), std::string::npos) << html;
}

// A text item's value, escaped when it was converted, is not escaped again
// in its cell; a rich text item's rendering stands in its cell as markup.
TEST_F(IterViewTable, CellsHoldTextEscapedOnceAndRichTextAsMarkup) {
  const testsupport::CdStream body{testsupport::PabDefinitionRecord({}), testsupport::PabReferenceRecord(1),
                                   testsupport::TextRecord("Rich & <bold>")};
  AddDocuments({{TextItem("Cat", "A"), TextItem("Subject", "Q&A <b>"), testsupport::CompositeItem("Other", body)}});
  AddView("SELECT @All", 2, false);
  const std::string html = Table("");
  EXPECT_NE(html.find(">Q&amp;A &lt;b&gt;</a>"), std::string::npos) << html;
  EXPECT_NE(html.find("Rich &amp; &lt;bold&gt;"), std::string::npos) << html;
  EXPECT_EQ(html.find("&amp;amp;"), std::string::npos) << html;
  EXPECT_EQ(html.find("&amp;lt;"), std::string::npos) << html;
  EXPECT_EQ(html.find("&lt;/"), std::string::npos) << "no markup shown as text\n" << html;
}

// A category longer than the value flush size is still compared and given
// its own row: the rich text writer does not hand the buffer on before the
// cell's end has read the value.
TEST_F(IterViewTable, ALongRichTextCategoryStandsInARowOfItsOwn) {
  auto body = [](const std::string& text) {
    return testsupport::CdStream{testsupport::PabDefinitionRecord({}), testsupport::PabReferenceRecord(1),
                                 testsupport::TextRecord(text)};
  };
  const std::string long_category(9000, 'a');
  AddDocuments({{testsupport::CompositeItem("Cat", body(long_category)), TextItem("Subject", "S1"), TextItem("Other", "1")},
                {testsupport::CompositeItem("Cat", body(long_category)), TextItem("Subject", "S2"), TextItem("Other", "2")},
                {testsupport::CompositeItem("Cat", body("b")), TextItem("Subject", "S3"), TextItem("Other", "3")}});
  AddView("SELECT @All", 2, false);
  const std::string html = Table("");
  EXPECT_EQ(Occurrences(html, " colspan=3>"), 2u) << html;    // one category row each
  EXPECT_EQ(Occurrences(html, "</td></tr><tr bgcolor="), 2u) << html;
  EXPECT_EQ(Occurrences(html, ">&nbsp;</td>"), 3u) << html;  // every row's category cell is empty
  EXPECT_EQ(Occurrences(html, long_category), 1u);
}

std::vector<std::string> g_view_blocks;
uint16_t KeepViewBlock(void*, char* text, uint16_t length) {
  g_view_blocks.emplace_back(text, length);
  return 0;
}

// Handed to the event, a computed category longer than the value flush size
// is still compared and given its own row: the cell is not handed on before
// its end has read the value.
TEST_F(IterViewTable, ALongComputedCategoryStandsInARowOfItsOwnWhenHandedToTheEvent) {
  const std::string long_category(9000, 'a');
  AddDocuments({{TextItem("Cat", long_category), TextItem("Subject", "S1"), TextItem("Other", "1")},
                {TextItem("Cat", long_category), TextItem("Subject", "S2"), TextItem("Other", "2")},
                {TextItem("Cat", "b"), TextItem("Subject", "S3"), TextItem("Other", "3")}});
  AddView("SELECT @All", 2, false);
  g_view_blocks.clear();
  std::vector<char> buffer(kIterBufferSize, '\0');
  C()->GenerateHTMLView("HTML", 0, "Cats", "Cat+\"\",Subject,Other", "OutputToEvent=Yes", 0, buffer.data(),
                        &KeepViewBlock);
  ASSERT_EQ(C()->Status, 0);
  std::string html;
  for (const std::string& b : g_view_blocks) html += b;
  html += buffer.data();
  EXPECT_GE(g_view_blocks.size(), 2u);
  EXPECT_EQ(Occurrences(html, " colspan=3>"), 2u) << html;  // one category row each
  EXPECT_EQ(Occurrences(html, "</td></tr><tr bgcolor="), 2u) << html;
  EXPECT_EQ(Occurrences(html, ">&nbsp;</td>"), 3u) << html;  // every row's category cell is empty
  EXPECT_EQ(Occurrences(html, long_category), 1u);
}

// A cell whose escaped text is longer than the output buffer reaches the
// file, and the event, whole; a category that long keeps a row of its own
// each time, since the buffer went out before it could be taken back, and
// no category cell is left open.
TEST_F(IterViewTable, ACellLongerThanTheBufferIsWrittenWholeAndItsCategoryKeepsItsRow) {
  const std::string amps(20000, '&');
  std::string escaped;
  for (size_t i = 0; i < amps.size(); ++i) escaped += "&amp;";
  ASSERT_GT(escaped.size(), kIterBufferSize);
  AddDocuments({{TextItem("Cat", "c" + amps), TextItem("Subject", "S1" + amps), TextItem("Other", "1")},
                {TextItem("Cat", "c" + amps), TextItem("Subject", "S2"), TextItem("Other", "2")},
                {TextItem("Cat", "b"), TextItem("Subject", "S3"), TextItem("Other", "3")}});
  AddView("SELECT @All", 2, false);
  const std::string file = Table("");
  EXPECT_EQ(C()->Status, 0);
  g_view_blocks.clear();
  std::vector<char> buffer(kIterBufferSize, '\0');
  C()->GenerateHTMLView("HTML", 0, "Cats", "Cat+\"\",Subject,Other", "OutputToEvent=Yes", 0, buffer.data(),
                        &KeepViewBlock);
  EXPECT_EQ(C()->Status, 0);
  std::string event;
  for (const std::string& b : g_view_blocks) event += b;
  event += buffer.data();
  for (const std::string* html : {&file, static_cast<const std::string*>(&event)}) {
    EXPECT_EQ(Occurrences(*html, ">S1" + escaped + "</a>"), 1u);
    EXPECT_EQ(Occurrences(*html, " colspan=3>c" + escaped + "</td></tr><tr bgcolor="), 2u);
    EXPECT_EQ(Occurrences(*html, " colspan=3>b</td></tr><tr bgcolor="), 1u);
    EXPECT_EQ(Occurrences(*html, ">&nbsp;</td>"), 3u);  // every row's category cell is empty
  }
}

// A linked value that ends where its link began, after the buffer went out
// in between, is still a value: no "[Link]" joins it.
TEST_F(IterViewTable, ALinkedValueAsLongAsTheBufferGetsNoPlaceholder) {
  const size_t ampersands = (kIterBufferSize - 1) / 5;  // escaped, one buffer's room exactly
  ASSERT_EQ(ampersands * 5, kIterBufferSize - 1);
  AddDocuments({{TextItem("Cat", "A"), TextItem("Subject", std::string(ampersands, '&')), TextItem("Other", "1")}});
  AddView("SELECT @All", 2, false);
  const std::string html = Table("");
  EXPECT_EQ(Occurrences(html, "[Link]"), 0u);
  EXPECT_EQ(Occurrences(html, "&amp;</a>"), 1u);
}

// A number stands bare in its cell, in double quotes with the T option.
TEST_F(IterViewTable, ANumberIsQuotedInItsCellWithTheTOption) {
  AddDocuments({{TextItem("Cat", "A"), TextItem("Subject", "First"), testsupport::NumberItem("Other", 12)}});
  AddView("SELECT @All", 2, false);
  const struct {
    const char* items;
    const char* cell;
  } cases[] = {{"Cat,Subject,Other", ">12<"}, {"Cat,Subject,Other{T}", ">\"12\"<"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.items);
    const std::string html = Table("", c.items);
    EXPECT_NE(html.find(c.cell), std::string::npos) << html;
  }
}

TEST_F(IterViewTable, RowsAlternateTheirColoursWhenTheViewSays) {
  AddViewAndDocuments(1, true);
  const std::string html = Table("HREFBase=http://host/db");
  EXPECT_EQ(Occurrences(html, "<tr bgcolor=\"#ffffff\">"), 3u) << html;
  EXPECT_EQ(Occurrences(html, "<tr bgcolor=\"#00ff00\">"), 2u) << html;
  EXPECT_NE(html.find("<a href=\"http://host/db/" + UnidText(1) + "\">Second</a>"), std::string::npos) << html;
  const std::string embedded = Table("EmbeddedView=Yes");
  EXPECT_EQ(embedded.rfind("<table", 0), 0u) << embedded;
  EXPECT_EQ(embedded.substr(embedded.size() - 8), "</table>");
}

}  // namespace

namespace {

class IterAnswerUnits : public IterJSONXML {
 protected:
  void AddDocumentsAndDefinition(const char* fmt, const char* body_header) {
    AddDocuments({{TextItem("Subject", "First"), TextItem("Other", "one")},
                  {TextItem("Subject", ""), TextItem("Other", "two")}});
    definition_ = std::make_unique<testsupport::OpenNote>(
        db_->handle(), db_->AddDocument({TextItem("Fmt", fmt), TextItem("Main1Name", "Other"),
                                         TextItem("FormatBody", "Body of $$Subject"),
                                         TextItem("FormatIteration", "Iter \"$$Other\""), TextItem("DocTitle", "Subject"),
                                         TextItem("BodyTitle", "Subject"), TextItem("BodyHdr", body_header)}));
  }
  std::string Options() const { return "JSONFormat=Watson DirectHandle=" + std::to_string(definition_->handle()); }
  std::unique_ptr<testsupport::OpenNote> definition_;
};

TEST_F(IterAnswerUnits, InlineUnitsStandInsideEachRecord) {
  AddDocumentsAndDefinition("JSON", "h1");
  const std::string path = JSON("Other", Options().c_str());
  const std::string json = ReadFile(path);
  EXPECT_NE(json.find("\"answer_units\":[{\"id\":\"" + UnidText(0) + "-1-1-m\", \"type\":\"body\",\"parent_id\":\"\","
                      "\"title\":\"First\",\"direction\":\"ltr\",\"content\":[{\"media_type\":\"text/html\","
                      "\"text\":\"Body of First\"}]},{\"id\":\"" + UnidText(0) + "-1-1-i\", \"type\":\"h2\""),
            std::string::npos)
      << json;
  // The second document's body expands to more than nothing only by its fixed text.
  EXPECT_NE(json.find("\"text\":\"Iter \\\"two\\\"\"}]}]}"), std::string::npos) << json;
  ExpectJSON(path);
}

std::vector<std::string> g_blocks;
uint16_t KeepBlock(void*, char* text, uint16_t length) {
  g_blocks.emplace_back(text, length);
  return 0;
}

// Without a file, the flush before the answer units hands the event the
// text up to its last blank or colon and keeps the rest for the next block;
// the blocks together are the whole export.
TEST_F(IterAnswerUnits, TheEventGetsTheTextBeforeTheUnitsUpToItsLastColon) {
  AddDocumentsAndDefinition("JSON", "h1");
  g_blocks.clear();
  C()->SetActOnText(&KeepBlock);
  const std::string options = Options() + " OutputToEvent=Yes";
  char* rest = C()->GenerateJSON("Other", options.c_str(), 0, "");
  C()->SetActOnText(nullptr);
  ASSERT_NE(rest, nullptr) << C()->Status;
  std::string all;
  for (const std::string& b : g_blocks) all += b;
  all += rest;
  delete[] rest;
  bool colon_cut = false;
  for (const std::string& b : g_blocks) {
    EXPECT_FALSE(b.size() >= 16 && b.compare(b.size() - 16, 16, "\"answer_units\":[") == 0) << b;
    colon_cut = colon_cut || (b.size() >= 15 && b.compare(b.size() - 15, 15, "\"answer_units\":") == 0);
  }
  EXPECT_TRUE(colon_cut) << ::testing::PrintToString(g_blocks);
  const std::string path = Path("event.json");
  std::ofstream(path) << all;
  ExpectJSON(path);
}

TEST_F(IterAnswerUnits, HTMLFileModeWritesOneFilePerDocument) {
  AddDocumentsAndDefinition("JSON HTML", "none");
  const std::string path = JSON("Other", Options().c_str());
  const std::string json = ReadFile(path);
  const std::string file = Path(UnidText(0) + ".htm");
  std::string escaped;
  for (char c : file) escaped += c == '/' ? std::string("\\/") : std::string(1, c);
  EXPECT_NE(json.find("\"answer_units\":[{\"pathname\":\"" + escaped + "\"}]}"), std::string::npos) << json;
  const std::string html = ReadFile(file);
  EXPECT_EQ(html.rfind("<?xml version='1.0' encoding='UTF-8' standalone='yes'?><html>\n", 0), 0u) << html;
  EXPECT_NE(html.find("<title>First</title>\n</head>\n<body>\nFirst\nBody of First<h2>no-title</h2>\nIter"),
            std::string::npos)
      << html;
  EXPECT_EQ(html.substr(html.size() - 15), "</body></html>\n");
  ExpectJSON(path);
}


// Inline templates whose escaped form reaches the length limit are cut at a
// whole escape, so each unit's text still ends at its closing quote, and
// their item references are still replaced.
TEST_F(IterAnswerUnits, LongInlineTemplatesAreCutAtAWholeEscape) {
  AddDocuments({{TextItem("Subject", "First"), TextItem("Other", "one")}});
  definition_ = std::make_unique<testsupport::OpenNote>(
      db_->handle(), db_->AddDocument({TextItem("Fmt", "JSON"), TextItem("Main1Name", "Other"),
                                       TextItem("FormatBody", "$$Other " + std::string(40000, '"')),
                                       TextItem("FormatIteration", std::string(40001, '\\'))}));
  KavelCollection c(S());
  ASSERT_EQ(c.AddByFormula("", "records.nsf", "SELECT Subject != \"\"", ""), 1u);
  const std::string path = Path("long_units.json");
  ASSERT_EQ(c.ExportToJSON(path.c_str(), "Other", Options().c_str(), 0, ""), 1) << c.Status;
  const std::string json = ReadFile(path);
  EXPECT_NE(json.find("\"text\":\"one \\\"\\\""), std::string::npos) << json.substr(0, 400);
  ExpectJSON(path);
}

// The JSON string of one answer unit's member, as jq reads it ("" without
// jq, which the caller skips on).
std::string UnitMember(const std::string& path, int record, int unit, const char* member) {
  const command_result r = RunShell("jq -j '.[" + std::to_string(record) + "].answer_units[" + std::to_string(unit) +
                                    "]." + member + "' '" + path + "'");
  EXPECT_EQ(r.status, 0) << r.output;
  return r.output;
}

// Inline units stand in a JSON string in the output's character set:
// control characters of the template and of the document's values are
// JSON escapes, and Notes text of any script reads back as its words.
TEST_F(IterAnswerUnits, InlineUnitsHoldControlCharactersAndNotesTextAsJSON) {
  if (!HaveTool("command -v jq")) GTEST_SKIP() << "jq is not installed";
  const std::vector<std::string>& words = testsupport::NonLatinWords();
  std::string all;
  for (const std::string& w : words) all += w + " ";
  AddDocuments({{testsupport::NotesTextItem("Subject", words[1] + " " + words[8]),
                 testsupport::NotesTextItem("Other", "v\x0Bw\x1F" + all)}});
  definition_ = std::make_unique<testsupport::OpenNote>(
      db_->handle(), db_->AddDocument({TextItem("Fmt", "JSON"), TextItem("Main1Name", "Other"),
                                       testsupport::NotesTextItem("FormatBody", "a\x0B" "b\x1F " + words[4] + " $$Subject"),
                                       TextItem("FormatIteration", "i $$Other"), TextItem("BodyTitle", "Subject")}));
  const std::string path = JSON("Other", Options().c_str());
  ExpectJSON(path);
  EXPECT_EQ(UnitMember(path, 0, 0, "title"), words[1] + " " + words[8]);
  EXPECT_EQ(UnitMember(path, 0, 0, "content[0].text"), "a\x0B" "b\x1F " + words[4] + " " + words[1] + " " + words[8]);
  EXPECT_EQ(UnitMember(path, 0, 1, "content[0].text"), "i v\x0Bw\x1F" + all);
}

// A unit title read into its 256 bytes ends between whole characters: a
// Notes character across that end is left out whole.
TEST_F(IterAnswerUnits, AUnitTitleIsCutBetweenWholeCharacters) {
  AddDocuments({{testsupport::NotesTextItem("Subject", std::string(255, 't') + "\xE6\x97\xA5"), TextItem("Other", "one")}});
  definition_ = std::make_unique<testsupport::OpenNote>(
      db_->handle(), db_->AddDocument({TextItem("Fmt", "JSON"), TextItem("Main1Name", "Other"),
                                       TextItem("FormatBody", "Body"), TextItem("FormatIteration", "i $$Other"),
                                       TextItem("BodyTitle", "Subject")}));
  const std::string path = JSON("Other", Options().c_str());
  ExpectJSON(path);
  EXPECT_EQ(UnitMember(path, 0, 0, "title"), std::string(255, 't'));
}

// With rows repeated by item, the document's file holds its units once and
// every record of the document names it; the JSON holds no HTML.
TEST_F(IterAnswerUnits, RepeatedRowsNameTheDocumentFileAndKeepTheJSONWhole) {
  AddDocuments({{TextListItem("Tags", {"a", "b", "c"}), TextItem("Subject", "First"), TextItem("Other", "one")}});
  definition_ = std::make_unique<testsupport::OpenNote>(
      db_->handle(), db_->AddDocument({TextItem("Fmt", "JSON HTML"), TextItem("Main1Name", "Tags"),
                                       TextItem("Main2Name", "Other"), TextItem("FormatBody", "Body of $$Subject"),
                                       TextItem("FormatIteration", "Iter $$Other"), TextItem("DocTitle", "Subject")}));
  const std::string options = Options() + " RepeatBy=Item";
  const std::string path = JSON("Tags,Other", options.c_str());
  const std::string json = ReadFile(path);
  EXPECT_EQ(json.find("<"), std::string::npos) << json;
  EXPECT_EQ(Occurrences(json, "\"pathname\""), 3u) << json;
  ExpectJSON(path);
  const std::string html = ReadFile(Path(UnidText(0) + ".htm"));
  EXPECT_EQ(Occurrences(html, "</body></html>"), 1u) << html;
  EXPECT_EQ(Occurrences(html, "Iter one"), 1u) << html;
}

// A status word left by an earlier call does not make the run drop the
// document files it writes.
TEST_F(IterAnswerUnits, AStatusLeftByAnEarlierCallKeepsTheDocumentFiles) {
  AddDocumentsAndDefinition("JSON HTML", "none");
  C()->Status = kStatusNotFound;
  const std::string path = Path("after_failure.json");
  (void)C()->ExportToJSON(path.c_str(), "Other", Options().c_str(), 0, "");
  EXPECT_TRUE(std::filesystem::exists(Path(UnidText(0) + ".htm")));
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(C()->Status, kStatusNotFound);
}

// A document file that cannot be made fails the run, where the record would
// name a file that is not there.
TEST_F(IterAnswerUnits, ADocumentFileThatCannotBeMadeFailsTheRun) {
  AddDocumentsAndDefinition("JSON HTML", "h1");
  std::filesystem::create_directories(Path(UnidText(0) + ".htm"));  // a folder stands where the file goes
  const std::string path = Path("blocked.json");
  EXPECT_EQ(C()->ExportToJSON(path.c_str(), "Other", Options().c_str(), 0, ""), 0);
  EXPECT_EQ(C()->Status, plat::ERR_IO);
  EXPECT_FALSE(std::filesystem::exists(path));
}
}  // namespace

namespace {

using testsupport::CompositeItem;

TEST_F(IterRichText, ConvertibleAndMarkersReadTheItem) {
  CdStream with_button = BodyWithTables(0, 0);
  with_button.Add(testsupport::HotspotBeginRecord(3));
  with_button.Add(testsupport::TextRecord("Press"));
  with_button.Add(testsupport::HotspotEndRecord());
  // The button stands in the second stored segment of the item.
  std::vector<ItemSpec> first = testsupport::CompositeItems("Body", with_button, 120);
  ASSERT_GE(first.size(), 2u);
  first.push_back(TextItem("Subject", "Button"));
  AddDocuments({first, {TextItem("Subject", "Plain"), CompositeItem("Body", BodyWithTables(1, 1))}});
  const std::string path = CSV("Subject,Body[%Convertible]", "");
  const std::string text = ReadFile(path);
  EXPECT_NE(text.find("Button,0"), std::string::npos) << text;
  EXPECT_NE(text.find("Plain,1"), std::string::npos) << text;
  const std::string marked = ReadFile(CSV("Body[Everything$Text>Price:><EUR<]", "", "marked.csv"));
  EXPECT_NE(marked.find("12"), std::string::npos) << marked;
  EXPECT_EQ(marked.find("Price"), std::string::npos) << marked;
}

// A scan that could not copy the item found nothing: whichever allocation
// fails, an item without a button is never written as not convertible; the
// run then fails instead.
TEST_F(IterRichText, AFailedScanNeverReadsAsAButtonFound) {
  AddDocuments({{TextItem("Subject", "Plain"), CompositeItem("Body", BodyWithTables(1, 1))}});
  const std::string path = Path("short.csv");
  plat::CountAllocations();
  ASSERT_EQ(C()->ExportToCSV(path.c_str(), "Subject,Body[%Convertible]", "", ""), 1) << C()->Status;
  const uint64_t count = plat::AllocationsSeen();
  plat::DisarmAllocFailure();
  ASSERT_NE(ReadFile(path).find("Plain,1"), std::string::npos) << ReadFile(path);
  for (uint64_t n = 0; n < count; ++n) {
    std::remove(path.c_str());
    C()->Status = 0;
    C()->Error = 0;
    plat::ArmAllocFailure(n, plat::AllocFailMode::kFail, 1);
    const int answer = C()->ExportToCSV(path.c_str(), "Subject,Body[%Convertible]", "", "");
    plat::DisarmAllocFailure();
    const std::string text = ReadFile(path);
    EXPECT_EQ(text.find("Plain,0"), std::string::npos) << "allocation " << n << " of " << count << ": " << text;
    if (answer == 0) {
      EXPECT_NE(C()->Status, 0) << "allocation " << n << " of " << count;
    }
  }
}

TEST_F(IterRichText, KeptPropertiesFillDollarItemsInsteadOfTheOutput) {
  AddBodies();
  const std::vector<std::string> csv = Lines(ReadFile(
      CSV("Subject,Body[Table 1#Row]{P},@Text(@GetField(\"$$Body.Row\")+1)=Rows,Body[$Text]{P},"
          "@GetField(\"$$Body.Text\")=Text",
          "")));
  ASSERT_EQ(csv.size(), 2u);
  // The kept count is a number; the kept text is the item's text as the
  // value holds it, converted for HTML; neither stands in the output itself.
  EXPECT_EQ(csv[0].rfind("Tables,3,", 0), 0u) << csv[0];
  EXPECT_EQ(csv[1].rfind("None,1,", 0), 0u) << csv[1];
  EXPECT_EQ(Occurrences(csv[0], "Price: 12 EUR"), 1u) << csv[0];
  const std::string kept = "Price: 12 EUR &amp; &lt;more&gt;";
  EXPECT_EQ(csv[0].substr(csv[0].size() - kept.size()), kept) << csv[0];
  const std::string path = JSON("Body[Table 1#Row]{P},@GetField(\"$$Body.Row\")=Rows", "IncludeUNID=No");
  const std::string json = ReadFile(path);
  EXPECT_NE(json.find("{\"Rows\":2}"), std::string::npos) << json;
  EXPECT_NE(json.find("{\"Rows\":0}"), std::string::npos) << json;
  ExpectJSON(path);
}

// The whole item with the P option: its rendering kept in "$$Body" for
// the formulas after it, not written.
TEST_F(IterRichText, AKeptRenderingFillsTheDollarItem) {
  AddBodies();
  const std::vector<std::string> csv =
      Lines(ReadFile(CSV("Subject,Body{P},@Text(@Length(@GetField(\"$$Body\")) > 0)=Kept,"
                         "@Text(@Contains(@GetField(\"$$Body\"); \"Price: 12 EUR\"))=Text", "")));
  ASSERT_EQ(csv.size(), 2u);
  EXPECT_EQ(csv[0], "Tables,1,1") << csv[0];
  EXPECT_EQ(csv[1].rfind("None,1,", 0), 0u) << csv[1];
}

// With the P option every target's values go into "$$" list items, one
// entry per target, and the list itself is not written.
TEST_F(IterRichText, KeptTargetPropertiesFillDollarLists) {
  AddBodies();
  const std::string path =
      JSON("Subject,Body[Table 2; Row *$Text;%Exists]{AP},@Implode(@GetField(\"$$Body.Text\"); \"|\")=Texts,"
           "@Implode(@Text(@GetField(\"$$Body.Exists\")); \"|\")=Flags",
           "IncludeUNID=No");
  const std::string json = ReadFile(path);
  EXPECT_NE(json.find("\"Subject\":\"Tables\",\"Texts\":\"cell 1.0|cell 1.1\",\"Flags\":\"1|1\""), std::string::npos)
      << json;
  EXPECT_NE(json.find("\"Subject\":\"None\",\"Texts\":\"\",\"Flags\":\"\""), std::string::npos) << json;
  EXPECT_EQ(json.find("\"Body\""), std::string::npos) << json;
  ExpectJSON(path);
}

// The P option on the whole item's properties as one object: each property
// goes into its own "$$" item, the text as the text read and the further
// number as a number, and nothing is written.
TEST_F(IterRichText, KeptItemPropertiesFillADollarItemEach) {
  AddBodies();
  const std::string path =
      JSON("Subject,Body[$Text;%Exists]{OP},@GetField(\"$$Body.Text\")=Text,@Text(@GetField(\"$$Body.Exists\"))=Exists",
           "IncludeUNID=No");
  const std::string json = ReadFile(path);
  EXPECT_EQ(json.find("\"Body\""), std::string::npos) << json;
  const size_t text = json.find("\"Text\":\"");
  ASSERT_NE(text, std::string::npos) << json;
  const std::string kept = json.substr(text, json.find("\",", text) - text);
  EXPECT_NE(kept.find("Price: 12 EUR"), std::string::npos) << json;
  EXPECT_EQ(kept.find('{'), std::string::npos) << json;
  EXPECT_NE(json.find("\"Exists\":\"1\""), std::string::npos) << json;
  ExpectJSON(path);
}

// The M option: the item as the JSON form of its MIME message, an object of
// its own in JSON, a quoted field in CSV.
// The part a chunk definition names is rendered in the export's own markup
// and written as a string value; only the whole item is an "html" object.
TEST_F(IterRichText, AChunkRendersInTheExportsMarkupAsAString) {
  AddBodies();
  const struct {
    const char* markup;
    bool xhtml;
  } cases[] = {{"HTML", false}, {"XHTML", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.markup);
    const std::string path = Path(std::string("chunk-") + c.markup + ".json");
    ASSERT_EQ(C()->ExportToJSON(path.c_str(), c.markup, "Body[Table 1]=First,Body", nullptr, "IncludeUNID=No", 0,
                                nullptr),
              1);
    const std::string json = ReadFile(path);
    const size_t first = json.find("{\"First\":\"");
    ASSERT_NE(first, std::string::npos) << json;
    const size_t whole = json.find(",\"Body\":{\"type\":\"html\",\n\"content\":\"", first);
    ASSERT_NE(whole, std::string::npos) << json;
    const std::string value = json.substr(first, whole - first);
    EXPECT_NE(value.find("cell 0.1"), std::string::npos) << value;
    EXPECT_EQ(value.find("XHTML 1.0") != std::string::npos, c.xhtml) << value;
    ExpectJSON(path);
  }
}

TEST_F(IterRichText, TheMimeOptionWritesTheMessageTree) {
  AddBodies();
  const std::string path = JSON("Subject,Body{M}", "IncludeUNID=No");
  const std::string json = ReadFile(path);
  EXPECT_NE(json.find("\"Body\": {\r\n \"type\":\"multipart\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"contentType\":\"text\\/html; charset=\\\"iso-8859-1\\\"\""), std::string::npos) << json;
  EXPECT_NE(json.find("Price: 12 EUR"), std::string::npos) << json;
  ExpectJSON(path);
  const std::string csv = ReadFile(CSV("Subject,Body{M}", "", "mime.csv"));
  EXPECT_NE(csv.find("\"\"type\"\":\"\"multipart\"\""), std::string::npos) << csv;
}

// A body whose message passes the 65,406 bytes of one buffer is written
// whole in the Domino flavour and with the M option: every word of it, in
// a file that jq reads.
TEST_F(IterRichText, AMessageLongerThanTheBufferIsWrittenWhole) {
  CdStream body{testsupport::PabDefinitionRecord({}), testsupport::PabReferenceRecord(1)};
  for (int i = 0; i < 8; ++i) {
    body.Add(testsupport::ParagraphRecord());
    body.Add(testsupport::TextRecord(std::string(12000, 'x') + " part" + std::to_string(i) + " "));
  }
  AddDocuments({{TextItem("Subject", "Long"), CompositeItem("Body", body)}});
  for (const auto& [entries, options] : {std::pair<const char*, const char*>{"Subject,Body", "JSONFormat=Domino Single=No"},
                                         {"Subject,Body{M}", ""}}) {
    SCOPED_TRACE(options);
    const std::string path = JSON(entries, options);
    EXPECT_EQ(C()->Status, 0);
    EXPECT_EQ(C()->Error, 0);
    const std::string json = ReadFile(path);
    EXPECT_GT(json.size(), 96000u);
    for (int i = 0; i < 8; ++i) EXPECT_NE(json.find("part" + std::to_string(i)), std::string::npos) << i;
    ExpectJSON(path);
  }
}

// "Plain Text" with the M option: the item as a message whose HTML body has
// the plain text as its alternative, in the message's JSON form; without
// the M option the entry stays plain text.
TEST_F(IterRichText, PlainTextWithTheMimeOptionWritesHtmlAndItsPlainAlternative) {
  AddBodies();
  const std::string path = JSON("Subject,Body[Plain Text]{M}", "IncludeUNID=No");
  const std::string json = ReadFile(path);
  EXPECT_NE(json.find("\"Body\": {\r\n \"type\":\"multipart\""), std::string::npos) << json;
  EXPECT_NE(json.find("multipart\\/alternative"), std::string::npos) << json;
  EXPECT_NE(json.find("text\\/html"), std::string::npos) << json;
  EXPECT_NE(json.find("text\\/plain"), std::string::npos) << json;
  EXPECT_GE(Occurrences(json, "Price: 12 EUR"), 2u) << json;  // once in each form
  // The plain part holds the text without markup, before the HTML part.
  const size_t plain_part = json.find("\"contentType\":\"text\\/plain; charset=\\\"iso-8859-1\\\"\",\r\n "
                                      "\"contentDisposition\":\"inline\",\r\n \"data\":\"Price: 12 EUR & <more>\"");
  EXPECT_NE(plain_part, std::string::npos) << json;
  EXPECT_LT(plain_part, json.rfind("text\\/html")) << json;
  ExpectJSON(path);
  const std::string plain = ReadFile(JSON("Subject,Body[Plain Text]", "IncludeUNID=No", "plain.json"));
  EXPECT_EQ(plain.find("multipart"), std::string::npos) << plain;
  EXPECT_NE(plain.find("Price: 12 EUR"), std::string::npos) << plain;
  const std::string csv = ReadFile(CSV("Subject,Body[Plain Text]{M}", "", "plain-mime.csv"));
  EXPECT_NE(csv.find("multipart\\/alternative"), std::string::npos) << csv;
}

int g_rich_text_events = 0;
void AppendOnResult(void*, KavelRTItem* item) {
  ++g_rich_text_events;
  if (KavelRTChunk* whole = item->DefineChunk("Everything")) (void)whole->AppendText("added by the host", 17, "");
}

TEST_F(IterRichText, TheResultEventShowsEachItemBeforeItIsRendered) {
  AddBodies();
  C()->ActOnResult = &AppendOnResult;
  g_rich_text_events = 0;
  const std::string off = ReadFile(JSON("Subject,Body", "RichTextEvent=No", "off.json"));
  EXPECT_EQ(g_rich_text_events, 0);
  EXPECT_EQ(off.find("added by the host"), std::string::npos) << off;
  const std::string path = JSON("Subject,Body", "RichTextEvent=Yes");
  const std::string json = ReadFile(path);
  EXPECT_EQ(g_rich_text_events, 2);
  EXPECT_EQ(Occurrences(json, "added by the host"), 2u) << json;
  ExpectJSON(path);
  C()->ActOnResult = nullptr;
}

TEST_F(IterRichText, PropertiesOfEveryTargetMakeAnArrayOrObject) {
  AddBodies();
  const std::string path = JSON("Body[Table 1; Row *$Text]{A}=Rows,Body[Table 2; Row *$Text;%Exists]{A}=Pairs,"
                                "Body[Table 3; Row *$Text;%Exists]=Named,Body[Table 1; Row *$Text;%Exists]{AR}=Flat,"
                                "Body[Table 1; Row *%Exists]{O}=Single,Body[$Text;%Exists]=Whole,Body[$Text;%Exists]{AR}=WholeFlat",
                                "IncludeUNID=No");
  const std::string json = ReadFile(path);
  EXPECT_NE(json.find("\"Rows\":[\"cell 0.0\",\"cell 0.1\"]"), std::string::npos) << json;
  EXPECT_NE(json.find("\"Pairs\":[{\"Exists\": 1, \"Text\": \"cell 1.0\"},{\"Exists\": 1, \"Text\": \"cell 1.1\"}]"),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("\"Named\":{\"Row_1\": {\"Exists\": 1, \"Text\": \"cell 2.0\"},\"Row_2\": {"), std::string::npos)
      << json;
  EXPECT_NE(json.find("\"Flat\":[1, \"cell 0.0\",1, \"cell 0.1\"]"), std::string::npos) << json;
  EXPECT_NE(json.find("\"Single\":{\"Row_1\": 1,\"Row_2\": 1}"), std::string::npos) << json;
  // The whole item's properties, without targets.
  EXPECT_NE(json.find("\"Whole\":{\"Exists\": 1, \"Text\": \"Price: 12 EUR &amp; &lt;more&gt;\"}"), std::string::npos)
      << json;
  EXPECT_NE(json.find("\"WholeFlat\":[1, \"Price: 12 EUR &amp; &lt;more&gt;\"]"), std::string::npos) << json;
  // A document without tables gives empty lists.
  EXPECT_NE(json.find("\"Rows\":[],\"Pairs\":[],\"Named\":{}"), std::string::npos) << json;
  ExpectJSON(path);

  const std::string xml_path =
      XML("Body[Table 2; Row *$Text;%Exists]{A}=Pairs,Body[Table 1; Row *$Text]{O}=Texts,Body[$Text;%Exists]=Whole", "");
  const std::string xml = ReadFile(xml_path);
  EXPECT_NE(xml.find("<Pairs><Row_1><Exists>1</Exists><Text>cell 1.0</Text></Row_1><Row_2>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<Texts><Text>cell 0.0</Text><Text>cell 0.1</Text></Texts>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<Whole><Obj Exists=\"1\">Price: 12 EUR &amp; &lt;more&gt;</Obj></Whole>"), std::string::npos) << xml;
  ExpectXML(xml_path);
}

TEST_F(IterJSONXML, TheCSVHeadNamesTheColumnsOfEveryListOfADefinitionNote) {
  AddDocuments({{TextItem("Subject", "First"), TextItem("Other", "one")}});
  const testsupport::OpenNote definition(
      db_->handle(), db_->AddDocument({TextItem("Fmt", "CSV"), TextItem("Main1Name", "Subject"),
                                       TextItem("Resp1Name", "Other"), TextItem("Prnt1Name", "Subject")}));
  const std::vector<std::string> csv = Lines(ReadFile(
      CSV("Subject", ("FieldTitles=Yes DirectHandle=" + std::to_string(definition.handle())).c_str())));
  ASSERT_EQ(csv.size(), 2u);
  EXPECT_EQ(csv[0], "Subject,Other,Subject");
  // Outside response rows the other lists have no document: empty cells.
  EXPECT_EQ(std::count(csv[1].begin(), csv[1].end(), ','), 2) << csv[1];
}

TEST_F(IterRichText, TextPropertiesKeepUpTo2048Characters) {
  const std::string long_text = Words(2100);
  AddTextBody(long_text);
  const std::vector<std::string> csv = Lines(ReadFile(CSV("Body[Everything$Text]", "")));
  ASSERT_EQ(csv.size(), 1u);
  EXPECT_EQ(csv[0], long_text.substr(0, 2048));
  const std::vector<std::string> short_csv = Lines(ReadFile(CSV("Body[Everything$Text]{T11}", "", "short.csv")));
  ASSERT_EQ(short_csv.size(), 1u);
  EXPECT_EQ(short_csv[0], "word0 word");  // fewer than the 11 the entry allows
}

// A text property cut to the entry's length ends between two characters:
// a character of several bytes is kept whole or left out, never half of it.
TEST_F(IterRichText, ACutTextPropertyEndsBetweenCharacters) {
  AddTextBody(plat::Utf8ToLmbcs("\xD0\x96\xD0\x96\xD0\x96"));  // three characters of two bytes each
  const std::string json =
      ReadFile(JSON("Body[Everything$Text]{T4}=A,Body[Everything$Text]{T2}=B", "IncludeUNID=No"));
  EXPECT_NE(json.find("{\"A\":\"\xD0\x96\",\"B\":\"\"}"), std::string::npos) << json;
}

// With the Boolean option a text property becomes true or false by the
// word rules of properties (where "n" or "0" also speak for false), and a
// count by its value.
TEST_F(IterRichText, TheBooleanOptionTurnsPropertiesIntoTruth) {
  const auto fresh = [&] {
    db_.reset();
    ids_.clear();
    std::filesystem::remove(Folder() / "records.nsf");
    collection_ = std::make_unique<KavelCollection>(S());
  };
  const struct {
    const char* body;
    const char* json;
  } cases[] = {{"Yes please", "\"Flag\":true"}, {"n", "\"Flag\":false"},    {"fortunate", "\"Flag\":false"},
               {"maybe", "\"Flag\":true"},      {"level 0", "\"Flag\":false"}};
  for (const auto& one : cases) {
    SCOPED_TRACE(one.body);
    fresh();
    AddTextBody(one.body);
    const std::string json = ReadFile(JSON("Body[$Text]{B}=Flag", "IncludeUNID=No"));
    EXPECT_NE(json.find(one.json), std::string::npos) << json;
  }
  for (const int tables : {0, 12}) {
    fresh();
    AddDocuments({{CompositeItem("Body", BodyWithTables(tables, 1))}});
    const std::string json = ReadFile(JSON("Body[#Table]{B}=Tables", "IncludeUNID=No"));
    EXPECT_NE(json.find(tables ? "\"Tables\":true" : "\"Tables\":false"), std::string::npos) << json;
  }
}

// Text properties are written in the output character set, converted for
// HTML as text items are: in JSON and XML the UTF-8 of every character,
// never a replacement character; "&" as "&amp;" in every format (XML
// escapes the converted text no further).
TEST_F(IterRichText, TextPropertiesAreWrittenInTheOutputCharacterSet) {
  char lmbcs[64] = {};
  const uint16_t length = TranslateToLMBCS(nullptr, "Gr\xC3\xBC\xC3\x9F" "e & co", kWholeText, lmbcs, sizeof lmbcs,
                                           CharsetNameToID("UTF-8", 0));
  const std::string text(lmbcs, length);
  ASSERT_EQ(text.find("\xC3"), std::string::npos);  // the stored text is not UTF-8
  AddTextBody(text);
  const std::string json_path = JSON("Body[$Text]=Whole,Body[Everything$Text]=Part,Body[$Text;%Exists]{AR}=Flat", "");
  const std::string json = ReadFile(json_path);
  const std::string utf8 = "Gr\xC3\xBC\xC3\x9F" "e &amp; co";
  EXPECT_NE(json.find("\"Whole\":\"" + utf8 + "\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"Part\":\"" + utf8 + "\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"Flat\":[1, \"" + utf8 + "\"]"), std::string::npos) << json;
  EXPECT_EQ(json.find("\xEF\xBF\xBD"), std::string::npos) << json;
  ExpectJSON(json_path);
  const std::string xml_path = XML("Body[$Text]=Whole,Body[$Text;%Exists]{O}=Obj", "", "props.xml");
  const std::string xml = ReadFile(xml_path);
  EXPECT_NE(xml.find("<Whole>Gr\xC3\xBC\xC3\x9F" "e &amp; co</Whole>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<Obj Exists=\"1\">Gr\xC3\xBC\xC3\x9F" "e &amp; co</Obj>"), std::string::npos) << xml;
  ExpectXML(xml_path);
  const std::string csv = ReadFile(CSV("Body[$Text],Body[Everything$Text]", "Charset=UTF-8", "props.csv"));
  EXPECT_EQ(Occurrences(csv, utf8), 2u) << csv;
}

// The plain text of a body is written in the output character set: a
// stored character of the Notes set (an accented letter, a group-prefixed
// character) arrives as its UTF-8, and no C0 control but tab, line feed
// and carriage return reaches the XML, whose reader would refuse it.
TEST_F(IterRichText, PlainTextIsWrittenInTheOutputCharacterSet) {
  char lmbcs[64] = {};
  const uint16_t length = TranslateToLMBCS(nullptr, "Gr\xC3\xBC\xC3\x9F" "e", kWholeText, lmbcs, sizeof lmbcs,
                                           CharsetNameToID("UTF-8", 0));
  // "\x01\x3B" is one character of group 1, "\x19" a bare control.
  const std::string text = std::string(lmbcs, length) + " a\x01\x3B" "b\x19" "c";
  const CdStream body{testsupport::PabDefinitionRecord({}), testsupport::PabReferenceRecord(1),
                      testsupport::TextRecord(text)};
  AddDocuments({{CompositeItem("Body", body), TextItem("Stored", text)}});
  const std::string xml_path = XML("Body[Plain Text]=Plain", "", "plain.xml");
  const std::string xml = ReadFile(xml_path);
  EXPECT_NE(xml.find("Gr\xC3\xBC\xC3\x9F" "e a"), std::string::npos) << xml;
  for (char c = 1; c < 0x20; ++c) {
    if (c != '\t' && c != '\n' && c != '\r') {
      EXPECT_EQ(xml.find(c), std::string::npos) << int(c) << "\n" << xml;
    }
  }
  EXPECT_EQ(xml.find(";b"), std::string::npos) << xml;  // the prefix and its byte are one character
  EXPECT_NE(xml.find("b?c"), std::string::npos) << xml;  // a bare control stands as "?"
  ExpectXML(xml_path);
  ExpectXML(XML("Body[Plain Text]=Plain", "UseCDATA=No", "plain-escaped.xml"));
  // CSV translates when a character set is named (it writes the Notes set without one).
  const std::string csv = ReadFile(CSV("Body[Plain Text]", "Charset=UTF-8", "plain.csv"));
  EXPECT_NE(csv.find("Gr\xC3\xBC\xC3\x9F" "e a"), std::string::npos) << csv;
  EXPECT_EQ(csv.find('\x01'), std::string::npos) << csv;
  ExpectJSON(JSON("Body[Plain Text]=Plain", "", "plain.json"));
  // A kept rendering stays in the Notes set on the document: the text as
  // the body holds it.
  const std::vector<std::string> kept = Lines(ReadFile(
      CSV("Body[Plain Text]{P},@Text(@GetField(\"$$Body\") = Stored)=Same", "Charset=UTF-8 AddBOM=No", "kept.csv")));
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0], "1") << kept[0];
}

// A text property of the whole item (no chunk definition) is not held to
// the 2,048 characters of a chunk's: it keeps what the value slot holds.
TEST_F(IterRichText, AWholeItemTextPropertyKeepsItsWholeText) {
  const std::string long_text = Words(5000);
  AddTextBody(long_text);
  const std::vector<std::string> csv = Lines(ReadFile(CSV("Body[$Text]", "")));
  ASSERT_EQ(csv.size(), 1u);
  EXPECT_GT(csv[0].size(), 4900u);
  EXPECT_EQ(csv[0].rfind(long_text.substr(0, 4900), 0), 0u) << csv[0].substr(0, 100);
  const std::vector<std::string> chunk = Lines(ReadFile(CSV("Body[Everything$Text]", "", "chunk.csv")));
  ASSERT_EQ(chunk.size(), 1u);
  EXPECT_EQ(chunk[0].size(), 2048u);
}

// A text list past the value slot (65,342 bytes joined) and formula
// results past theirs (65,242: a text, a text list) are written whole in
// JSON, CSV and XML, as Python's json, csv and XML readers read them.
TEST_F(IterJSONXML, LongListsAndFormulaResultsAreWrittenWhole) {
  const std::string a(30000, 'a'), b(30000, 'b'), c(30000, 'c');
  const std::string subject = std::string(40000, 's') + "-end";
  AddDocuments({{TextItem("Subject", subject), TextListItem("Tags", {a + "1", b + "2", c + "3"})}});
  const std::string check = Path("whole.py");
  std::ofstream(check) << "import csv, json, sys, xml.etree.ElementTree as ET\n"
                          "kind, path = sys.argv[1], sys.argv[2]\n"
                          "a, b, c = 'a' * 30000 + '1', 'b' * 30000 + '2', 'c' * 30000 + '3'\n"
                          "twice = ('s' * 40000 + '-end') * 2\n"
                          "if kind == 'json':\n"
                          "    d = json.load(open(path, encoding='utf-8'))['tarno-results']['documents'][0]\n"
                          "    ok = d['Tags'] == [a, b, c] and d['Twice'] == twice and d['Trimmed'] == ';'.join([a, b, c])\n"
                          "elif kind == 'csv':\n"
                          "    csv.field_size_limit(10 ** 7)\n"
                          "    rows = list(csv.reader(open(path, newline='', encoding='utf-8')))\n"
                          "    ok = rows[-1].count(';'.join([a, b, c])) == 2 and twice in rows[-1]\n"
                          "else:\n"
                          "    texts = [e.text for e in ET.parse(path).iter()]\n"
                          "    ok = texts.count(a) == 2 and texts.count(c) == 2 and twice in texts\n"
                          "print('ok' if ok else 'cut')\n";
  for (const char* kind : {"json", "csv", "xml"}) {
    SCOPED_TRACE(kind);
    const std::string name = std::string("whole.") + kind;
    const std::string list = "Tags,Subject+Subject=Twice,@Trim(Tags)=Trimmed";
    const std::string path = kind[0] == 'j'   ? JSON(list.c_str(), "", name.c_str())
                             : kind[0] == 'c' ? CSV(list.c_str(), "", name.c_str())
                                              : XML(list.c_str(), "", name.c_str());
    EXPECT_EQ(RunShell("python3 '" + check + "' " + kind + " '" + path + "'").output, "ok\n");
  }
}

}  // namespace

