// The iteration export end to end: CSV files from stand-in documents, the
// runs' files, logs, events and limits, and the checks on what it writes.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "collection/export/iter_run.h"
#include "format/statuses.h"
#include "platform/alloc_hook.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/status.h"
#include "richtext/engine/engine.h"
#include "tests/collection/collection_fixture.h"
#include "tests/support/fixtures.h"
#include "tests/support/non_latin_notes.h"

namespace {

using namespace collection_test;
using testsupport::NumberItem;
using testsupport::TestDatabase;
using testsupport::TextItem;
using testsupport::TextListItem;

// Five columns, which is why the Python checks on this list expect "5". Count is held to the range
// 0 to 100, so 150 is written as 100, Done{B} is written as true or false, and the last column is
// a formula whose title follows the "=".
const char kItemList[] = "Subject,Count{N0;100},Done{B},Tags,@Left(Subject;5){T10}=Short";

// Binary mode keeps the "\r\n" line ends and any byte order mark, so whole files can be compared
// byte for byte. A file that can't be opened reads as "", the same as an empty one.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

bool Exists(const std::string& path) { return std::ifstream(path).good(); }

// The column counts Python's csv module reads from a file ("error" when it
// cannot read it).
std::set<std::string> PythonColumnCounts(const std::string& path, const std::string& delimiter) {
  // The path and delimiter reach the shell between single quotes, so neither may contain one.
  // newline='' leaves the line ends to the csv module, and utf-8-sig drops a byte order mark that
  // would otherwise become part of the first field.
  const std::string command = "python3 -c \"import csv,sys\n"
                              "try:\n"
                              "  rows=list(csv.reader(open(sys.argv[1],newline='',encoding='utf-8-sig'),delimiter=sys.argv[2]))\n"
                              "  print('\\n'.join(sorted(set(str(len(r)) for r in rows))))\n"
                              "except Exception as e:\n"
                              "  print('error', e)\" '" + path + "' '" + delimiter + "'";
  // A set keeps the distinct counts, so {"5"} means that all rows have five columns. Two widths
  // give two entries, and an empty file gives {""}, because Python then prints a blank line.
  std::set<std::string> counts;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {"error: no python"};
  char line[512];
  while (fgets(line, sizeof line, pipe)) {
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    counts.insert(text);
  }
  pclose(pipe);
  return counts;
}

// The rows Python's csv module reads from a file.
int PythonRowCount(const std::string& path) {
  // Counts rows as the csv module sees them, so a line break inside a quoted field does not add
  // one. If Python fails it prints no number, fscanf reads nothing, and the answer is -1, which no
  // real count can equal.
  const std::string command = "python3 -c \"import csv,sys\n"
                              "print(len(list(csv.reader(open(sys.argv[1],newline='',encoding='utf-8-sig')))))\" '" +
                              path + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  int rows = -1;
  if (fscanf(pipe, "%d", &rows) != 1) rows = -1;
  pclose(pipe);
  return rows;
}

// Tests choose their own documents: some call AddExportDocuments, others open a database in db_
// themselves, and the empty-collection test has none. C(), S() and Folder() come from the base
// fixture.
class IterExport : public CollectionFixture {
 protected:
  // Five documents whose items exercise the conversions.
  void AddExportDocuments() {
    db_ = std::make_unique<TestDatabase>("iter.nsf");
    // The length 9 is given because the text has a NUL between its two lines (3 + 1 + 5 bytes).
    // Without it the string would end at "Two". The export writes the pair as "Two lines".
    std::string two_lines("Two\0lines", 9);
    // The comma in the subject forces quotes in a comma-separated file, and 150 lies above the
    // maximum in kItemList.
    ids_.push_back(db_->AddDocument({TextItem("Subject", "Hello, world"), NumberItem("Count", 150),
                                     TextItem("Done", "Yes"), TextListItem("Tags", {"a", "b"})}));
    ids_.push_back(db_->AddDocument({TextItem("Subject", "Say \"hi\""), NumberItem("Count", 7), TextItem("Done", "No"),
                                     TextListItem("Tags", {"x"})}));
    ids_.push_back(db_->AddDocument({TextItem("Subject", two_lines), NumberItem("Count", 42.5), TextItem("Done", "maybe")}));
    // Items are left out on purpose here and in the next document: this one has no Count or Done,
    // the next no Subject or Tags. Their columns must still be there, or Python would count fewer
    // than five. The next document's -3 also lies below the minimum of 0.
    ids_.push_back(db_->AddDocument({TextItem("Subject", "a & b"), TextListItem("Tags", {"p", "q", "r"})}));
    ids_.push_back(db_->AddDocument({NumberItem("Count", -3), TextItem("Done", "N")}));
    ASSERT_EQ(C()->AddByFormula("", "iter.nsf", "SELECT @All", ""), 5u);
  }
  std::string Path(const std::string& name) const { return (Folder() / name).string(); }
  // The checked-in file has the five rows without a title row, so tests that set FieldTitles=Yes
  // put the head in front themselves. Row i belongs to ids_[i], which lets tests pick expected
  // rows by document index.
  std::string Golden() const { return ReadFile(std::string(TARNO_SOURCE_DIR) + "/tests/collection/data/iter_export_expected.csv"); }
  plat::UNIVERSALNOTEID Unid(size_t i) const { return UnidOfNote(db_->handle(), ids_[i]); }
  // Gives the 32 hex digits that the options and the log use: the File half before the Note half,
  // and in both the higher word, Innards[1], first. The 40 bytes leave room for the digits and the
  // terminator.
  std::string UnidText(size_t i) const {
    plat::UNIVERSALNOTEID unid = Unid(i);
    char text[40];
    snprintf(text, sizeof text, "%08X%08X%08X%08X", unid.File.Innards[1], unid.File.Innards[0], unid.Note.Innards[1],
             unid.Note.Innards[0]);
    return text;
  }
  // Splits at "\r\n" alone, so a bare "\n" stays inside its line. A final "\r\n" adds no empty
  // line: "a\r\nb\r\n" gives two lines, and empty text gives none.
  std::vector<std::string> Lines(const std::string& text) const {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
      size_t end = text.find("\r\n", at);
      if (end == std::string::npos) end = text.size();
      lines.push_back(text.substr(at, end - at));
      at = end + 2;
    }
    return lines;
  }

  std::unique_ptr<TestDatabase> db_;
  // Filled by AddExportDocuments in the order of adding, so Unid and UnidText may be used only
  // after it. It stays empty in tests that build another database.
  std::vector<plat::NOTEID> ids_;
};

TEST_F(IterExport, CSVOfTheItemListIsTheCheckedInFile) {
  AddExportDocuments();
  const std::string path = Path("out.csv");
  // The export answers 1 when it succeeds and 0 when it fails; the reason for a failure is in
  // Status, which is printed here for that case.
  ASSERT_EQ(C()->ExportToCSV(path.c_str(), kItemList, "", ""), 1) << C()->Status;
  EXPECT_EQ(ReadFile(path), Golden());
  EXPECT_EQ(C()->EntriesProcessed, 5u);
  EXPECT_EQ(PythonColumnCounts(path, ","), std::set<std::string>{"5"});
}

// A column title is written whole however long its name, and Python reads
// the head with the columns of the rows.
TEST_F(IterExport, LongColumnTitlesAreWrittenWhole) {
  AddExportDocuments();
  // 1,500 characters, so a title cut to some shorter fixed length would show in the comparison of
  // the first line. Count has no "=" part and is titled with its own name.
  const std::string title(1500, 'T');
  const std::string path = Path("titles.csv");
  ASSERT_EQ(C()->ExportToCSV(path.c_str(), ("Subject=" + title + ",Count").c_str(), "FieldTitles=Yes", ""), 1);
  const std::vector<std::string> lines = Lines(ReadFile(path));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], title + ",Count");
  EXPECT_EQ(PythonColumnCounts(path, ","), std::set<std::string>{"2"});
}

TEST_F(IterExport, OptionsChangeTheFileAsTheyShould) {
  AddExportDocuments();
  const std::string golden = Golden();
  const std::string head = "Subject,Count,Done,Tags,Short\r\n";
  struct variant {
    const char* options;
    std::string expected;
    // Null leaves out the Python check: DirectPrint puts header lines before the rows, and those
    // do not have five columns.
    const char* delimiter;
  };
  std::string caret = golden;
  const std::vector<variant> variants = {
      {"FieldTitles=Yes", head + golden, ","},
      {"AddBOM=Yes", "\xEF\xBB\xBF" + golden, ","},
      {"DirectPrint=report.csv",
       "Content-Type: text/csv; name=\"report.csv\"\r\nContent-Disposition: attachment; filename=\"report.csv\"\r\n\r\n" +
           golden,
       nullptr},
  };
  for (const variant& v : variants) {
    // A new collection for each variant keeps status words and settings of one run out of the
    // next. All variants write to the same path, so the comparison also shows that a run replaces
    // the file it finds.
    KavelCollection c(S());
    ASSERT_EQ(c.AddByFormula("", "iter.nsf", "SELECT @All", ""), 5u);
    const std::string path = Path("variant.csv");
    ASSERT_EQ(c.ExportToCSV(path.c_str(), kItemList, v.options, ""), 1) << v.options;
    EXPECT_EQ(ReadFile(path), v.expected) << v.options;
    if (v.delimiter) {
      EXPECT_EQ(PythonColumnCounts(path, v.delimiter), std::set<std::string>{"5"}) << v.options;
    }
  }
  // A separator other than "," quotes every text field (Booleans and ranged
  // numbers stay bare) and Python reads the same columns.
  KavelCollection c(S());
  ASSERT_EQ(c.AddByFormula("", "iter.nsf", "SELECT @All", ""), 5u);
  const std::string path = Path("caret.csv");
  ASSERT_EQ(c.ExportToCSV(path.c_str(), kItemList, "Separator=caret FieldTitles=Yes", ""), 1);
  const std::vector<std::string> lines = Lines(ReadFile(path));
  // One title row and five documents.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "Subject^Count^Done^Tags^Short");
  // 150 is brought down to 100 and appears in quotes like the text columns, while the Boolean
  // stays bare. The two tags are joined with ";", and the formula keeps the first five characters
  // of the subject.
  EXPECT_EQ(lines[1], "\"Hello, world\"^\"100\"^true^\"a;b\"^\"Hello\"");
  EXPECT_EQ(PythonColumnCounts(path, "^"), std::set<std::string>{"5"});
}

TEST_F(IterExport, BooleanWordsAndRangesFollowTheirRules) {
  db_ = std::make_unique<TestDatabase>("words.nsf");
  // The last entry passes its length, 5 + 1 + 3 bytes, so that the string keeps the NUL and the
  // "Yes" behind it; otherwise the test would cover just "Final". Empty text counts as false.
  const std::vector<std::pair<std::string, const char*>> words = {
      {"Yes", "true"}, {"N", "false"}, {"uncertain", "true"}, {"fortunate", "false"},
      {"maybe", "true"}, {"not sure", "false"}, {"", "false"}, {"1", "true"}, {"0", "false"},
      {std::string("Final\0Yes", 9), "true"}};  // the words of every line count
  // Count is 150 in each document, so all rows must end in ",100" and the log has an adjustment to
  // report.
  for (const auto& word : words) db_->AddDocument({TextItem("Done", word.first), NumberItem("Count", 150)});
  ASSERT_EQ(C()->AddByFormula("", "words.nsf", "SELECT @All", ""), words.size());
  const std::string path = Path("words.csv");
  ASSERT_EQ(C()->ExportToCSV(path.c_str(), "Done{B},Count{N0;100}", "Logging=All", ""), 1);
  const std::vector<std::string> lines = Lines(ReadFile(path));
  ASSERT_EQ(lines.size(), words.size());
  for (size_t i = 0; i < words.size(); ++i) EXPECT_EQ(lines[i], std::string(words[i].second) + ",100") << words[i].first;
  // Logging=All writes a log beside the output, under the same name with .log in place of .csv.
  const std::string log = ReadFile(Path("words.log"));
  EXPECT_NE(log.find("field 'Count' value of 150.000000 above maximum of 100.000000. Adjusted."), std::string::npos);
}

TEST_F(IterExport, AnEmptyCollectionWritesNoFrameAndKeepsTheStatus) {
  const std::string path = Path("empty.csv");
  // Cleared first, so that the last check shows the run itself set no status.
  C()->Status = 0;
  // Nothing was added to the collection. The run still counts as a success, and even
  // FieldTitles=Yes writes no head; the log is what tells that there was no database.
  EXPECT_EQ(C()->ExportToCSV(path.c_str(), kItemList, "Logging=All FieldTitles=Yes", ""), 1);
  EXPECT_EQ(ReadFile(path), "");
  EXPECT_NE(ReadFile(Path("empty.log")).find("Database handle is NULL\n"), std::string::npos);
  EXPECT_EQ(C()->Status, 0);
}

TEST_F(IterExport, AFileThatDoesNotTakeTheOutputFailsTheExport) {
  AddExportDocuments();
  // /dev/full is a Linux device that can be opened but refuses writes for lack of space. The link
  // gives it a name in the test folder, so the run meets the failure when it writes, not when it
  // opens the file.
  std::filesystem::create_symlink("/dev/full", Path("full.csv"));
  const struct {
    std::string path;
    const char* options;
    int answer;
    uint16_t status;
  } cases[] = {{Path("room.csv"), "", 1, 0},
               {Path("full.csv"), "", 0, plat::ERR_IO},
               {Path("room.csv"), "MaxRowsPerFile=2", 1, 0},
               {Path("full.csv"), "MaxRowsPerFile=2", 0, plat::ERR_IO}};  // the first of the split files
  for (const auto& one : cases) {
    // The export does not clear an old status, so without this the third case would still see the
    // ERR_IO of the second.
    C()->Status = 0;
    EXPECT_EQ(C()->ExportToCSV(one.path.c_str(), kItemList, one.options, ""), one.answer) << one.path << one.options;
    EXPECT_EQ(C()->Status, one.status) << one.path << one.options;
  }
}

// A status word left by an earlier call stays for the host to read, but the
// run judges its own output by what fails while it runs.
TEST_F(IterExport, AStatusLeftByAnEarlierCallDoesNotDiscardTheNextFile) {
  AddExportDocuments();
  const std::string path = Path("after_failure.csv");
  C()->Status = kStatusNotFound;
  (void)C()->ExportToCSV(path.c_str(), kItemList, "", "");
  EXPECT_EQ(ReadFile(path), Golden());
  EXPECT_EQ(C()->Status, kStatusNotFound);
}

// Every allocation of a run without an item list may fail in turn. When the
// one that fails is a copy of a gathered item name, the run answers 263
// instead of writing a file whose columns leave that item out.
TEST_F(IterExport, AShortageWhileGatheringNamesFailsTheRunInsteadOfDroppingColumns) {
  AddExportDocuments();
  const std::string path = Path("gathered.csv");
  const std::string log = plat::DataDirectory() + "/log.txt";
  // A first run with no failure counts the allocations. The loop then repeats the same run and
  // lets allocation 0, 1, 2 and so on fail, which covers them all as long as runs allocate in the
  // same order.
  plat::CountAllocations();
  ASSERT_EQ(C()->ExportToCSV(path.c_str(), "", "FieldTitles=Yes", ""), 1);
  const uint64_t count = plat::AllocationsSeen();
  plat::DisarmAllocFailure();
  int gathering = 0;
  for (uint64_t n = 0; n < count; ++n) {
    C()->Status = 0;
    C()->Error = 0;
    // The log is removed before each round, so a match below comes from this round's failure and
    // not from an earlier one.
    std::remove(log.c_str());
    plat::ArmAllocFailure(n, plat::AllocFailMode::kFail);
    const int answer = C()->ExportToCSV(path.c_str(), "", "FieldTitles=Yes", "");
    // Disarmed before the log is read, because ReadFile allocates too and must not be the one that
    // fails.
    plat::DisarmAllocFailure();
    // The log names the source file in which memory ran out. Rounds that failed somewhere else are
    // passed over, since this test makes no demand on their answer.
    if (ReadFile(log).find("item_list_scan.cpp") == std::string::npos) continue;
    ++gathering;
    EXPECT_EQ(answer, 0) << "allocation " << n << " of " << count;
    EXPECT_EQ(C()->Status, kStatusOutOfMemory) << "allocation " << n << " of " << count;
  }
  // Without this the test would pass even if no round had ever hit the gathering code.
  EXPECT_GT(gathering, 0);
}

TEST_F(IterExport, AUNIDWritesThatDocumentOnly) {
  AddExportDocuments();
  // The collection holds all five documents, so a file with just the second golden row shows that
  // the UNID, not the collection, decided what was written.
  const plat::UNIVERSALNOTEID unid = Unid(1);
  const std::string path = Path("one.csv");
  C()->SaveAsIterInternal(path.c_str(), "HTML", kItemList, nullptr, kExportCSV, "", 0, nullptr, 1, &unid, nullptr,
                          nullptr);
  EXPECT_EQ(C()->Status, 0);
  EXPECT_EQ(ReadFile(path), Lines(Golden())[1] + "\r\n");
}

TEST_F(IterExport, ResumingWritesTheDocumentsAfterTheOneNamedAndAppends) {
  AddExportDocuments();
  const std::string path = Path("resume.csv");
  {
    // Both files exist before the run, with text that must survive: resuming has to append to the
    // output and to the log instead of starting them again.
    std::ofstream(path, std::ios::binary) << "before\r\n";
    std::ofstream(Path("resume.log"), std::ios::binary) << "earlier log\n";
  }
  // UnidText(2) names the third document as the last one done, so rows 3 and 4 are still to be
  // written.
  const std::string options = "Logging=All ResumeAfterUNID=" + UnidText(2);
  ASSERT_EQ(C()->ExportToCSV(path.c_str(), kItemList, options.c_str(), ""), 1);
  const std::vector<std::string> golden = Lines(Golden());
  EXPECT_EQ(ReadFile(path), "before\r\n" + golden[3] + "\r\n" + golden[4] + "\r\n");
  const std::string log = ReadFile(Path("resume.log"));
  // rfind with position 0 matches at the start alone, so this checks that the log begins with the
  // earlier text.
  EXPECT_EQ(log.rfind("earlier log\n", 0), 0u);
  EXPECT_NE(log.find(UnidText(3) + ": About to process"), std::string::npos);
  EXPECT_EQ(log.find(UnidText(1)), std::string::npos);
  EXPECT_TRUE(HasMessage("Re-Opened log file '"));
}

TEST_F(IterExport, MaxRowsPerFileSplitsWithTheHeadInEveryFile) {
  AddExportDocuments();
  const std::string path = Path("x.csv");
  ASSERT_EQ(C()->ExportToCSV(path.c_str(), kItemList, "MaxRowsPerFile=2 FieldTitles=Yes", ""), 1);
  const std::vector<std::string> golden = Lines(Golden());
  const std::string head = "Subject,Count,Done,Tags,Short\r\n";
  // The head does not count toward the limit: five documents at two per file give 2, 2 and 1 rows.
  // The first file keeps the given name and the later ones get 2 and 3 before the extension.
  EXPECT_EQ(ReadFile(path), head + golden[0] + "\r\n" + golden[1] + "\r\n");
  EXPECT_EQ(ReadFile(Path("x2.csv")), head + golden[2] + "\r\n" + golden[3] + "\r\n");
  EXPECT_EQ(ReadFile(Path("x3.csv")), head + golden[4] + "\r\n");
  EXPECT_FALSE(Exists(Path("x4.csv")));
}

// Carries the test's vector to CollectBlock, which ignores its first parameter. It must be set
// before the export starts, as the callback uses it unchecked, and it is cleared afterwards
// because the vector is local to the test.
std::vector<std::string>* g_blocks = nullptr;
uint16_t CollectBlock(void*, char* text, uint16_t length) {
  // Takes exactly length bytes and does not look for a terminator.
  g_blocks->emplace_back(text, length);
  return 0;
}

TEST_F(IterExport, OutputToEventHandsBlocksOfAtLeastTheBlockSize) {
  db_ = std::make_unique<TestDatabase>("many.nsf");
  EXPECT_EQ(plat::store::BeginBulkWrite(db_->handle()), 0);
  // The rows come to 8,590 bytes: 10 of 27, 90 of 28 and 200 of 29, line ends included. That is
  // more than twice the block size of 4,096, so output has to be handed over before the run ends.
  for (int i = 0; i < 300; ++i) db_->AddDocument({TextItem("Subject", "Document number " + std::to_string(i) + " of many")});
  EXPECT_EQ(plat::store::EndBulkWrite(db_->handle()), 0);
  ASSERT_EQ(C()->AddByFormula("", "many.nsf", "SELECT @All", ""), 300u);
  std::vector<std::string> blocks;
  g_blocks = &blocks;
  std::vector<char> buffer(kIterBufferSize, '\0');
  C()->GenerateCSV("HTML", "Subject", nullptr, "OutputToEvent=4096", 0, buffer.data(), nullptr, CollectBlock);
  g_blocks = nullptr;
  EXPECT_EQ(C()->Status, 0);
  ASSERT_GE(blocks.size(), 2u);
  std::string all;
  for (size_t i = 0; i < blocks.size(); ++i) {
    // The last block holds what is left over and may be shorter than the block size.
    if (i + 1 < blocks.size()) {
      EXPECT_GE(blocks[i].size(), 4096u) << i;
    }
    all += blocks[i];
  }
  // Counting the lines of the joined blocks shows that no row was lost, doubled or broken where
  // one block ends and the next begins.
  EXPECT_EQ(Lines(all).size(), 300u);
  EXPECT_EQ(Lines(all)[299], "Document number 299 of many");
}

TEST_F(IterExport, TheBufferStopsBeforeADocumentPastTheLimit) {
  db_ = std::make_unique<TestDatabase>("big.nsf");
  EXPECT_EQ(plat::store::BeginBulkWrite(db_->handle()), 0);
  for (int i = 0; i < 40; ++i) db_->AddDocument({TextItem("Subject", std::string(2000, 'a' + i % 26))});
  EXPECT_EQ(plat::store::EndBulkWrite(db_->handle()), 0);
  ASSERT_EQ(C()->AddByFormula("", "big.nsf", "SELECT @All", ""), 40u);
  char* text = C()->GenerateCSV("Subject", "", 0, "");
  ASSERT_NE(text, nullptr);
  const std::string output(text);
  delete[] text;
  EXPECT_EQ(C()->Status, 0);
  // After 30 rows the text has 60,060 bytes, still below the limit, so the 31st is written and
  // brings it to 62,062. The run then stops before the 32nd.
  EXPECT_EQ(C()->EntriesProcessed, 31u);  // 31 rows of 2,002 bytes pass 61,310
  EXPECT_EQ(output.size(), 31u * 2002u);
  EXPECT_TRUE(HasMessage("TARNO: Collection output buffer size cutoff - additional documents skipped"));
  KavelCollection raising(S());
  ASSERT_EQ(raising.AddByFormula("", "big.nsf", "SELECT @All", ""), 40u);
  // The same cutoff that left Status at 0 above is reported in Error once the option asks for it.
  // The text is an array that the caller owns, hence delete[].
  delete[] raising.GenerateCSV("Subject", "RaiseErrorOnBufferLimit=Yes", 0, "");
  EXPECT_EQ(raising.Error, kStatusOutputLimit);
  // The error word of that run does not stop the next one; it is still
  // there when the next run has no error of its own.
  char* again = raising.GenerateCSV("@Left(Subject;3)", "", 0, "");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(Lines(again).size(), 40u);
  delete[] again;
  // The count belongs to the latest run; it is not added to the 31 of the one before.
  EXPECT_EQ(raising.EntriesProcessed, 40u);
  EXPECT_EQ(raising.Error, kStatusOutputLimit);
}

// A document whose text does not fit the rest of the caller's buffer is
// cut there: the run says so instead of answering a cut text as the export.
TEST_F(IterExport, ADocumentCutAtTheEndOfTheBufferIsReported) {
  db_ = std::make_unique<TestDatabase>("cut.nsf");
  // Rows of 20,002 bytes: three make 60,006, which is below the 61,310 limit, so the fourth is
  // begun and does not fit. Here Error is set even without RaiseErrorOnBufferLimit, because a
  // document was cut and not just left out.
  for (int i = 0; i < 4; ++i) db_->AddDocument({TextItem("Subject", std::string(20000, 'a' + i))});
  ASSERT_EQ(C()->AddByFormula("", "cut.nsf", "SELECT @All", ""), 4u);
  delete[] C()->GenerateCSV("Subject", "", 0, "");
  EXPECT_EQ(C()->Error, kStatusOutputLimit);
  EXPECT_NE(C()->Status, 0);
}

TEST_F(IterExport, TheBreakCheckEndsARunWith257) {
  db_ = std::make_unique<TestDatabase>("break.nsf");
  EXPECT_EQ(plat::store::BeginBulkWrite(db_->handle()), 0);
  for (int i = 0; i < 250; ++i) db_->AddDocument({TextItem("Subject", "d" + std::to_string(i))});
  EXPECT_EQ(plat::store::EndBulkWrite(db_->handle()), 0);
  ASSERT_EQ(C()->AddByFormula("", "break.nsf", "SELECT @All", ""), 250u);
  // The request is not tied to this collection, so it is cleared right after the export, before it
  // can end another run.
  plat::BreakRequestAfter(0);
  const std::string path = Path("break.csv");
  EXPECT_EQ(C()->ExportToCSV(path.c_str(), "Subject", "", ""), 0);
  plat::BreakClear();
  EXPECT_EQ(C()->Status, kStatusBadInput);
  // Rows written before the break stay in the file even though the export answers 0.
  EXPECT_EQ(Lines(ReadFile(path)).size(), 99u);  // the 100th document is the one checked
}

TEST_F(IterExport, ExcludedDocumentsAreNotWrittenAndListsTooLongAreLogged) {
  AddExportDocuments();
  // The two real UNIDs come first, so they fall within the 50 that are accepted and their rows
  // must be missing from the file.
  std::string options = "ExcludeUNIDs=" + UnidText(0) + "," + UnidText(4);
  // 31 fixed digits and one that varies make a full UNID. With the two real ones the list has 52
  // entries but just 12 different ones, so repeats count toward the limit of 50.
  for (int i = 0; i < 50; ++i) options += ",0123456789ABCDEF0123456789ABCDE" + std::to_string(i % 10);
  const std::string path = Path("excluded.csv");
  ASSERT_EQ(C()->ExportToCSV(path.c_str(), kItemList, options.c_str(), ""), 1);
  const std::vector<std::string> golden = Lines(Golden());
  EXPECT_EQ(ReadFile(path), golden[1] + "\r\n" + golden[2] + "\r\n" + golden[3] + "\r\n");
  EXPECT_NE(NewLog().find("ExcludeUNIDs= names more than 50 documents"), std::string::npos);
}

TEST_F(IterExport, DirectHandleTakesOnlyANoteOpenHere) {
  AddExportDocuments();
  const std::string path = Path("direct.csv");
  ASSERT_EQ(C()->ExportToCSV(path.c_str(), kItemList, "DirectHandle=123456", ""), 1);
  EXPECT_EQ(ReadFile(path), Golden());  // the made-up handle is ignored
  EXPECT_NE(NewLog().find("DirectHandle=123456 names no open note"), std::string::npos);

  // A note open here names its lists and format.
  testsupport::OpenNote definition(db_->handle(), db_->AddDocument({TextItem("Fmt", "CSV"), TextItem("Main1Name", "Subject"),
                                                                     TextItem("Main2Name", "Tags")}));
  KavelCollection c(S());
  // Selecting on Subject leaves out the definition note itself, now a document of the same
  // database, and the fifth document, which has no subject.
  ASSERT_EQ(c.AddByFormula("", "iter.nsf", "SELECT Subject != \"\"", ""), 4u);
  const std::string options = "DirectHandle=" + std::to_string(definition.handle());
  const std::string note_path = Path("definition.csv");
  ASSERT_EQ(c.ExportToCSV(note_path.c_str(), "Count", options.c_str(), ""), 1);
  // The columns are Subject and Tags from the note, not the Count passed in the call. The third
  // document has no tags, so its row ends with an empty column after the comma.
  EXPECT_EQ(ReadFile(note_path), "\"Hello, world\",a;b\r\nSay &quot;hi&quot;,x\r\nTwo lines,\r\na &amp; b,p;q;r\r\n");
}

// A definition note's list that memory runs out for fails the run with 263,
// where the run would have written rows without those columns.
TEST_F(IterExport, AShortageWhileReadingADefinitionNoteFailsTheRun) {
  AddExportDocuments();
  testsupport::OpenNote definition(db_->handle(), db_->AddDocument({TextItem("Fmt", "CSV"), TextItem("Main1Name", "Subject"),
                                                                     TextItem("Main2Name", "Tags")}));
  KavelCollection c(S());
  ASSERT_EQ(c.AddByFormula("", "iter.nsf", "SELECT Subject != \"\"", ""), 4u);
  const std::string options = "DirectHandle=" + std::to_string(definition.handle());
  const std::string path = Path("definition.csv");
  plat::CountAllocations();
  ASSERT_EQ(c.ExportToCSV(path.c_str(), "Count", options.c_str(), ""), 1);
  const uint64_t count = plat::AllocationsSeen();
  plat::DisarmAllocFailure();
  // The output of the undisturbed run is the measure for all rounds with a failure.
  const std::string whole = ReadFile(path);
  for (uint64_t n = 0; n < count; ++n) {
    c.Status = 0;
    c.Error = 0;
    // With the old file gone, a match can't come from an earlier round that succeeded.
    std::remove(path.c_str());
    plat::ArmAllocFailure(n, plat::AllocFailMode::kFail, 1);
    const int answer = c.ExportToCSV(path.c_str(), "Count", options.c_str(), "");
    plat::DisarmAllocFailure();
    // Some shortages may be survived, so either outcome is allowed: a success must have written
    // the whole file, and a failure must leave a status. Answering 1 with columns missing is what
    // this rules out.
    if (answer == 1) {
      EXPECT_EQ(ReadFile(path), whole) << "allocation " << n << " of " << count;
    } else {
      EXPECT_NE(c.Status, 0) << "allocation " << n << " of " << count;
    }
  }
}

TEST_F(IterExport, ABadItemListEndsTheRunWithTheParsersStatus) {
  AddExportDocuments();
  const std::string path = Path("bad.csv");
  // The blanks around "=" matter: "Subject=" followed by a title is accepted elsewhere in these
  // tests, while this form is refused by the parser.
  EXPECT_EQ(C()->ExportToCSV(path.c_str(), "Subject = Title", "Logging=All", ""), 0);
  EXPECT_EQ(C()->Status, kStatusBadInput);
  EXPECT_NE(ReadFile(Path("bad.log")).find("Error with item parsing.\n"), std::string::npos);
}

TEST_F(IterExport, EveryFixtureNoteGivesOneRowThatPythonReads) {
  db_ = std::make_unique<TestDatabase>("fixtures.nsf");
  const std::vector<testsupport::FixtureNote> notes = testsupport::ExportFixtureNotes();
  EXPECT_EQ(plat::store::BeginBulkWrite(db_->handle()), 0);
  for (const testsupport::FixtureNote& note : notes) db_->AddDocument(note.items);
  EXPECT_EQ(plat::store::EndBulkWrite(db_->handle()), 0);
  ASSERT_EQ(C()->AddByFormula("", "fixtures.nsf", "SELECT @All", ""), notes.size());
  const std::string path = Path("fixtures.csv");
  ASSERT_EQ(C()->ExportToCSV(path.c_str(), "*", "SystemFields=Yes RichTextFields=No FieldTitles=Yes Charset=UTF-8", ""), 1)
      << C()->Status;
  EXPECT_EQ(C()->EntriesProcessed, notes.size());
  const std::set<std::string> counts = PythonColumnCounts(path, ",");
  // The number of columns depends on the items the notes have, so no fixed figure is expected,
  // just the same one for all rows, the title row included.
  ASSERT_EQ(counts.size(), 1u) << *counts.begin();
  // A file that Python can't read also gives a single entry, one that begins with "error", so the
  // size check alone would let it pass.
  EXPECT_NE(counts.begin()->rfind("error", 0), 0u) << *counts.begin();
  // One row for each note and one for the titles. Line breaks inside the notes' text must not add
  // rows.
  EXPECT_EQ(PythonRowCount(path), static_cast<int>(notes.size() + 1));
}

}  // namespace
