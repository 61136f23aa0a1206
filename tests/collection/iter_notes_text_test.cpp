// Notes text of many scripts through every writer of the iteration export:
// each file is read back by its own reader (Python's json, csv and html
// parsers, xml.etree) and every word must come out whole.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/collection/collection_fixture.h"
#include "tests/support/non_latin_notes.h"
#include "tests/support/test_database.h"

namespace {

using namespace collection_test;
using testsupport::ItemSpec;
using testsupport::TestDatabase;

struct reading {
  int status = -1;
  std::string text;  // every text the reader found, one a line
};

// The texts of a file as its reader sees them: strings and keys of JSON,
// text and attribute values of XML, the cells of CSV, the data of HTML;
// markup inside them (a rendered body) is read once more as HTML. A file
// that is not strict UTF-8 or that its reader refuses fails.
reading Read(const std::string& kind, const std::string& path) {
  static const char kScript[] = R"PY(
import sys, json, csv, io, html, html.parser, xml.etree.ElementTree as ET
kind, path = sys.argv[1], sys.argv[2]
text = open(path, 'rb').read().decode('utf-8')
parts = []
class Data(html.parser.HTMLParser):
    def handle_data(self, d): parts.append(d)
    def handle_starttag(self, tag, attrs): parts.extend(v for _, v in attrs if v)
def markup(s):
    p = Data(convert_charrefs=True); p.feed(s); p.close()
def walk(o):
    if isinstance(o, dict):
        for k, v in o.items(): parts.append(k); walk(v)
    elif isinstance(o, list):
        for v in o: walk(v)
    elif isinstance(o, str): parts.append(html.unescape(o)); markup(o)
if kind == 'json': walk(json.loads(text))
elif kind == 'xml':
    for e in ET.fromstring(text.encode('utf-8')).iter():
        parts.extend(e.attrib.values())
        for t in (e.text, e.tail):
            if t: parts.append(html.unescape(t)); markup(t)
elif kind == 'csv':
    for row in csv.reader(io.StringIO(text.lstrip('\ufeff'))):
        for cell in row: parts.append(html.unescape(cell)); markup(cell)
else: markup(text)
sys.stdout.write('\n'.join(parts))
)PY";
  const std::string script = (std::filesystem::path(path).parent_path() / "read_back.py").string();
  std::ofstream(script) << kScript;
  reading r;
  FILE* pipe = popen(("python3 '" + script + "' " + kind + " '" + path + "' 2>&1").c_str(), "r");
  if (!pipe) return r;
  char line[4096];
  for (size_t n; (n = fread(line, 1, sizeof line, pipe)) > 0;) r.text.append(line, n);
  r.status = pclose(pipe);
  return r;
}

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

class IterNotesText : public CollectionFixture {
 protected:
  void SetUp() override {
    CollectionFixture::SetUp();
    db_ = std::make_unique<TestDatabase>("scripts.nsf");
    for (const testsupport::FixtureNote& note : testsupport::NonLatinFixtureNotes()) db_->AddNote(note.Spec());
    ASSERT_EQ(C()->AddByFormula("", "scripts.nsf", "SELECT @All", ""), 1u);
  }
  std::string Path(const std::string& name) const { return (Folder() / name).string(); }
  // Every word of every script is in what the reader found.
  void ExpectEveryWord(const std::string& kind, const std::string& path) {
    if (std::system("python3 -c 'import html' >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not installed";
    const reading r = Read(kind, path);
    ASSERT_EQ(r.status, 0) << r.text << "\n" << FileText(path);
    for (const std::string& word : testsupport::NonLatinWords())
      EXPECT_NE(r.text.find(word), std::string::npos) << kind << " lacks " << word << ":\n" << r.text;
  }
  std::unique_ptr<TestDatabase> db_;
};

// Text, text lists, formula results and the rendered Body: the words of
// the memo stand in its Subject, SendTo, Categories and Body together.
constexpr char kItems[] = "Subject,SendTo,Categories,Body,@Implode(Categories;\" \")=Joined";

TEST_F(IterNotesText, EveryWriterGivesItsReaderEveryWord) {
  struct writer_case {
    const char* kind;
    const char* file;
    const char* options;
  };
  const writer_case kCases[] = {
      {"json", "memo.json", ""},
      {"json", "memo-domino.json", "JSONFormat=Domino Single=No"},
      {"json", "memo-plain.json", "RTFieldsToFiles=No"},
      {"xml", "memo.xml", ""},
      {"xml", "memo-joined.xml", "SeparateListEntries=No UseCDATA=No"},
      {"xml", "memo.rss", "XMLFormat=RSS"},
      {"csv", "memo.csv", "Charset=UTF-8 FieldTitles=Yes"},
  };
  for (const writer_case& k : kCases) {
    SCOPED_TRACE(k.file);
    const std::string path = Path(k.file);
    const std::string kind = k.kind;
    int answer = 0;
    if (kind == "json") answer = C()->ExportToJSON(path.c_str(), kItems, k.options, 0, "");
    else if (kind == "xml") answer = C()->ExportToXML(path.c_str(), kItems, k.options, 0, "");
    else answer = C()->ExportToCSV(path.c_str(), kItems, k.options, "");
    ASSERT_EQ(answer, 1) << C()->Status;
    ExpectEveryWord(kind, path);
  }
}

TEST_F(IterNotesText, AViewTableGivesItsReaderEveryWord) {
  const std::string path = Path("memo.html");
  ASSERT_EQ(C()->ExportToHTMLView(path.c_str(), "HTML", 0, "", kItems, "", 0), 1) << C()->Status;
  ExpectEveryWord("html", path);
}

}  // namespace
