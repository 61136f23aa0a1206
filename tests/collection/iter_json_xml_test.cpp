// The iteration export's JSON, XML and RSS records: frames, metadata,
// item values as members and elements, checked by the validators jq,
// xmllint and feedparser as well as by their texts.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "collection/export/iter_run.h"
#include "format/record_signatures.h"
#include "format/statuses.h"
#include "platform/store_testing.h"
#include "tests/collection/collection_fixture.h"
#include "tests/support/fixtures.h"
#include "tests/support/stored_records.h"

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
};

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

TEST_F(IterRichText, CountsOfChunksAreNumbers) {
  AddBodies();
  const std::string path = JSON("Body[#Table]=Tables,Body[Table 1#Row]=Rows", "IncludeUNID=No");
  const std::string json = ReadFile(path);
  EXPECT_NE(json.find("{\"Tables\":3,\"Rows\":2}"), std::string::npos) << json;
  EXPECT_NE(json.find("{\"Tables\":0,\"Rows\":0}"), std::string::npos) << json;
  ExpectJSON(path);
}

TEST_F(IterRichText, AFailingWebArchiveLeavesTheValueEmptyAndTheRunGoesOn) {
  AddBodies();
  const std::string path = Path("mht.json");
  ASSERT_EQ(C()->ExportToJSON(path.c_str(), "Subject,Body", "RTFieldsToFiles=MHT Logging=All", 0, ""), 1);
  const std::string json = ReadFile(path);
  EXPECT_NE(json.find("\"Body\":\"\"},\n{"), std::string::npos) << json;
  EXPECT_NE(json.find("\"Subject\":\"None\""), std::string::npos) << json;
  const std::string log = ReadFile(Path("mht.log"));
  EXPECT_NE(log.find("Catastrophic error while generating HTML for Body field at"), std::string::npos) << log;
  EXPECT_NE(log.find("processed with errors"), std::string::npos) << log;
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
  for (const testsupport::FixtureNote& note : testsupport::FixtureNotes()) {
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
  TARNO_REQUIRE_FIXTURES();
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
