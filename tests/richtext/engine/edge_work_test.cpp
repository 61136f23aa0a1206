// Work at the edges of targets: pass-through markers, cell values, row
// labels, cell colours and HTML values, hide-when formulas; the import and
// HTML chains of the inserting actions and the names of attached files.
#include <cstring>
#include <string>
#include <vector>

#include "platform/attach.h"
#include "platform/formula.h"
#include "platform/memory.h"
#include "richtext/engine/action_inserts.h"
#include "format/statuses.h"
#include "tests/support/engine_fixture.h"
#include "zip/zip.h"

namespace enginetest {
namespace {

using testsupport::PlainRecord;
using testsupport::TableCell;

uint16_t Sig(const Bytes& r) { return r[1] == 0xFF ? uint16_t(r[0] | 0xFF00) : r[0]; }
uint16_t Word(const Bytes& r, size_t at) { return uint16_t(r[at] | r[at + 1] << 8); }

std::vector<uint16_t> Signatures(const std::vector<Bytes>& records) {
  std::vector<uint16_t> out;
  for (const Bytes& r : records) out.push_back(Sig(r));
  return out;
}

CdStream OneRowTable(uint8_t merged_column_span = 1) {
  CdStream body = CdStream::TextParagraphs({"x"});
  body.Add(testsupport::ParagraphRecord()).Add(testsupport::TableBeginRecord());
  for (uint8_t column = 0; column < 3; ++column) {
    TableCell cell;
    cell.column = column;
    if (column == 0) cell.column_span = merged_column_span;
    body.Add(testsupport::TableCellRecord(cell)).Add(testsupport::TextRecord("c"));
  }
  return body.Add(testsupport::TableEndRecord());
}

class EdgeWork : public EngineTest {
 protected:
  [[nodiscard]] plat::STATUS RunWith(KavelRTChunk* chunk, uint16_t code, int32_t n1, int32_t n2, const char* text1,
                       const char* text2) {
    return RunNumbers(chunk, code, n1, n2, const_cast<char*>(text1), const_cast<char*>(text2));
  }
  static constexpr uint16_t kText = 0xFF85;
};

// The read tells whether the target's content begins inside pass-through
// HTML: text before a group is not, text inside one is (also when the group
// opens after the paragraph structure the target starts with), and what the
// setter wraps reads back as set.
TEST_F(EdgeWork, PassthruReadTellsWhetherTheTargetBeginsInsideAGroup) {
  CdStream body = CdStream::TextParagraphs({"a"});
  body.Add(PlainRecord(0xFFCC, 8)).Add(testsupport::TextRecord("<b>")).Add(PlainRecord(0xFFCD, 8));
  body.Add(testsupport::ParagraphRecord()).Add(testsupport::TextRecord("after"));
  CdStream opened_in_paragraph{testsupport::PabDefinitionRecord({}), testsupport::PabReferenceRecord(1),
                               PlainRecord(0xFFCC, 8), testsupport::TextRecord("<i>"),
                               testsupport::ParagraphRecord(), testsupport::TextRecord("b"),
                               PlainRecord(0xFFCD, 8), testsupport::ParagraphRecord(),
                               testsupport::TextRecord("c")};
  using Answers = std::vector<std::pair<const char*, const char*>>;
  const struct {
    const char* name;
    CdStream body;
    const char* set_on;  // the target the setter changes first, or none
    int32_t value;
    Answers answers;     // definition, answer
  } cases[] = {
      {"a group between two texts", body, nullptr, 0, {{"Text 1", "FALSE"}, {"Text 2", "TRUE"}, {"Text 3", "FALSE"}}},
      {"a group opened after the paragraph's structure", opened_in_paragraph, nullptr, 0,
       {{"Paragraph 1", "TRUE"}, {"Paragraph 2", "TRUE"}, {"Paragraph 3", "FALSE"}}},
      {"the middle text made pass-through", CdStream::TextParagraphs({"one", "two", "three"}), "Text 2", 1,
       {{"Text 1", "FALSE"}, {"Text 2", "TRUE"}, {"Text 3", "FALSE"}}},
      {"the group's text taken out", body, "Text 2", 0, {{"Text 1", "FALSE"}, {"Text 2", "FALSE"}, {"Text 3", "FALSE"}}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    UseRecords(k.body);
    if (k.set_on) {
      ASSERT_EQ(Run(Chunk(k.set_on), kActionPassthruSet, k.value), 0);
    }
    for (const auto& [definition, answer] : k.answers) {
      SCOPED_TRACE(definition);
      EXPECT_EQ(Run(Chunk(definition), kActionPassthruRead), 0);
      EXPECT_EQ(answer_.first.text, answer);
    }
  }
}

TEST_F(EdgeWork, PassthruSetWrapsTheTargetInMarkers) {
  UseRecords(CdStream::TextParagraphs({"one", "two"}));
  ASSERT_EQ(Run(Chunk("Text 2"), kActionPassthruSet, 1), 0);
  EXPECT_EQ(Signatures(StoredRecords()),
            (std::vector<uint16_t>{0xFF82, 131, kText, 129, 131, 0xFFCC, kText, 0xFFCD}));
}

TEST_F(EdgeWork, CellValuesAtTheTargetsFirstRecord) {
  const struct {
    uint8_t span;
    const char* definition;
    uint16_t code;
    const char* answer;
  } cases[] = {
      {1, "Table 1; Row 1; Column 3", kActionTargetColumn, "3"},
      {1, "Table 1; Row 1; Column 2", kActionTargetRow, "1"},
      {1, "Table 1; Row 1; Column 2", kActionCellIsMerged, "FALSE"},
      {2, "Table 1; Row 1; Column 1", kActionCellIsMerged, "TRUE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.definition);
    UseRecords(OneRowTable(c.span));
    EXPECT_EQ(Run(Chunk(c.definition), c.code), 0);
    EXPECT_EQ(answer_.third.text, c.answer);
  }
}

// A row whose first cell lies under the second, which spans two columns;
// `covered` false leaves the first cell marked as covered with no cell
// spanning it. `lead` empty paragraphs go before the table.
CdStream RowWithACoveredCell(bool covered, size_t lead = 0) {
  CdStream body = CdStream::TextParagraphs({"x"});
  for (size_t i = 0; i < lead; ++i) body.Add(testsupport::ParagraphRecord());
  body.Add(testsupport::ParagraphRecord()).Add(testsupport::TableBeginRecord());
  TableCell under{.row = 0, .column = 0};
  under.flags = 2 | 4;
  TableCell over{.row = 0, .column = 1};
  if (covered) over.column_span = 2;
  body.Add(testsupport::TableCellRecord(under)).Add(testsupport::TextRecord("a"));
  body.Add(testsupport::TableCellRecord(over)).Add(testsupport::TextRecord("b"));
  return body.Add(testsupport::TableEndRecord());
}

// The column of a covered cell is that of the cell covering it, found among
// the records the walk numbers: the loaded ones, however far into the item.
TEST_F(EdgeWork, TargetColumnOfACoveredCellIsTheCoveringCells) {
  const struct {
    const char* name;
    bool covered;
    size_t lead;
    bool cached_insert;  // an edit not yet stored moves the table's records
    const char* column;
  } cases[] = {
      {"covered", true, 0, false, "2"},
      {"marked covered, covered by none", false, 0, false, "1"},
      {"after an edit the note does not hold yet", true, 0, true, "2"},
      {"past the 65,536th record", true, 65536, false, "2"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    UseItems(testsupport::CompositeItems("Body", RowWithACoveredCell(k.covered, k.lead), 40000));
    if (k.cached_insert) {
      item_->CacheRecords = 1;
      KavelRTChunk* first = Chunk("Text 1");
      first->AppendFlag = 0;
      ASSERT_EQ(RunWith(first, kActionAppendText, 0, 3, "new", nullptr), 0);
    }
    ASSERT_EQ(Run(Chunk("Table 1; Row 1; Column 1"), kActionTargetColumn), 0);
    EXPECT_EQ(answer_.third.text, k.column);
  }
}

TEST_F(EdgeWork, RowLabelsCellColoursAndCellHtmlValuesAreWrittenOncePerTarget) {
  UseRecords(OneRowTable());
  ASSERT_EQ(RunWith(Chunk("Table 1; Row 1"), kActionRowLabel, 0, 3, "labelled", nullptr), 0);
  std::vector<Bytes> records = StoredRecords();
  int labels = 0;
  for (const Bytes& r : records)
    if (Sig(r) == 0xFFE3) {
      ++labels;
      EXPECT_EQ(r.size(), 140u);
      EXPECT_EQ(std::string(r.begin() + 4, r.begin() + 8), std::string("lab\0", 4)) << "cut to 3 characters";
    }
  EXPECT_EQ(labels, 1);

  UseRecords(OneRowTable());
  session_.Globals->ColorRGB = 0x0000FF;
  ASSERT_EQ(Run(Chunk("Table 1; Row 1"), kActionSetCellColor), 0);
  int markers = 0;
  for (const Bytes& r : StoredRecords()) markers += Sig(r) == 211;
  EXPECT_EQ(markers, 3) << "an RGB colour without a palette entry: one marker behind every cell";

  UseRecords(OneRowTable());
  ASSERT_EQ(RunWith(Chunk("Table 1; Row 1"), kActionSetHTMLValue, 6, 0, nullptr, "class='x'"), 0);
  records = StoredRecords();
  const Bytes* attributes = nullptr;
  for (const Bytes& r : records)
    if (Sig(r) == 0xFF7B) attributes = &r;
  ASSERT_NE(attributes, nullptr);
  EXPECT_EQ(Word(*attributes, 12), 9) << "the length goes into the word at 12";
  EXPECT_EQ(std::string(attributes->begin() + 26, attributes->begin() + 35), "class='x'");
}

// The compiled formula, as the chunk's HideFormula property hands it to its
// request.
std::string Compiled(const char* formula) {
  plat::DHANDLE compiled = 0;
  uint32_t length = 0;
  EXPECT_EQ(plat::FormulaCompile(formula, uint32_t(std::strlen(formula)), &compiled, &length), 0);
  std::string text(static_cast<const char*>(plat::MemLock(compiled)), length);
  plat::MemUnlock(compiled);
  plat::MemFree(compiled);
  return text;
}

TEST_F(EdgeWork, HideFormulaBeforeATableTakesBackItsParagraphStart) {
  UseRecords(OneRowTable());
  handed_ = Compiled("@True");
  ASSERT_EQ(Run(Chunk("Table 1"), kActionParagraphHideFormula), 0);
  handed_.clear();
  const std::vector<uint16_t> signatures = Signatures(StoredRecords());
  ASSERT_GE(signatures.size(), 9u);
  // The table's own paragraph start moves behind the hidden paragraph: the
  // record writer starts a paragraph before every table.
  EXPECT_EQ(std::vector<uint16_t>(signatures.begin(), signatures.begin() + 9),
            (std::vector<uint16_t>{0xFF82, 131, kText, 0xFF82, 0xFFBB, 131, kText, 129, 163}));
}

TEST_F(EdgeWork, HideFormulaGivesTheTargetAHiddenParagraph) {
  UseRecords(CdStream::TextParagraphs({"one", "two"}));
  handed_ = Compiled("@True");
  ASSERT_EQ(Run(Chunk("Text 2"), kActionParagraphHideFormula), 0);
  handed_.clear();
  const std::vector<Bytes> records = StoredRecords();
  EXPECT_EQ(Signatures(records),
            (std::vector<uint16_t>{0xFF82, 131, kText, 129, 131, 0xFF82, 0xFFBB, 131, kText, kText}));
  const uint16_t id = Word(records[5], 4);
  EXPECT_TRUE(Word(records[5], 62) & 0x0800);
  EXPECT_EQ(Word(records[6], 4), id);
  EXPECT_EQ(Word(records[7], 2), id);
}

// Taking the hide formula away gives the target a paragraph of its own that
// no formula hides: its definition does not say that one does.
TEST_F(EdgeWork, AnEmptyHideFormulaGivesTheTargetAParagraphNoFormulaHides) {
  UseRecords(CdStream::TextParagraphs({"one", "two"}));
  ASSERT_EQ(Run(Chunk("Text 2"), kActionParagraphHideFormula), 0);
  const std::vector<Bytes> records = StoredRecords();
  EXPECT_EQ(Signatures(records), (std::vector<uint16_t>{0xFF82, 131, kText, 129, 131, 0xFF82, 131, kText, kText}));
  for (const Bytes& r : records) {
    if (Sig(r) != 0xFF82) continue;
    EXPECT_EQ(Word(r, 62) & 0x0800, 0) << "definition " << Word(r, 4);
  }
}

uint16_t g_interruption_polls = 0;
uint16_t InterruptAtTheSecondPoll() { return ++g_interruption_polls >= 2 ? 1 : 0; }

// Taking the hide formula away from a target that starts at a hidden
// definition, interrupted before it ends: the loaded records stay as they
// were, and so does what a later edit stores.
TEST_F(EdgeWork, AnInterruptedHideFormulaLeavesTheLoadedRecordsAsTheyWere) {
  testsupport::ParagraphDefinition hidden;
  hidden.flags = 0x0100 | 0x0800;
  CdStream body{testsupport::PabDefinitionRecord(hidden), testsupport::PabReferenceRecord(1),
                testsupport::TextRecord("one")};
  for (int i = 0; i < 60; ++i)
    body.Add(testsupport::ParagraphRecord()).Add(testsupport::PabReferenceRecord(1)).Add(testsupport::TextRecord("p"));
  UseRecords(body);
  g_interruption_polls = 0;
  SetInterruptionHook(InterruptAtTheSecondPoll);
  const plat::STATUS status = Run(Chunk("Everything"), kActionParagraphHideFormula);
  SetInterruptionHook(nullptr);
  ASSERT_NE(status, 0) << "interrupted at the 101st record";
  EXPECT_TRUE(Word(LoadedRecords().at(0), 62) & 0x0800);
  ASSERT_EQ(RunWith(Chunk("Text 1"), kActionAppendText, 0, 1, "x", nullptr), 0);
  EXPECT_TRUE(Word(StoredRecords().at(0), 62) & 0x0800);
}

TEST_F(EdgeWork, TargetPropertiesOfAGraphicFollowIt) {
  CdStream body = CdStream::TextParagraphs({"x"});
  body.Add(testsupport::GraphicRecord()).Add(testsupport::ParagraphRecord()).Add(testsupport::TextRecord("y"));
  UseRecords(body);
  const char* properties =
      "AltText='A picture' Caption='Cap' CaptionPosition=Center CaptionFont='Bold 9pt' "
      "GraphicHTMLID=pic GraphicHTMLClass=big BorderColor=red";
  ASSERT_EQ(RunWith(Chunk("Graphic 1"), kActionSetTargetProperties, 15, 0, properties, nullptr), 0);
  const std::vector<Bytes> records = StoredRecords();
  // The graphic goes into a BEGIN group of its own, which the records the
  // property text asks for close.
  ASSERT_EQ(Signatures(records),
            (std::vector<uint16_t>{0xFF82, 131, kText, 221, 153, 0xFFCA, 0xFF76, 0xFF7A, 0xFFFC, 222, 129, kText}));
  EXPECT_EQ(std::string(records[5].begin() + 12, records[5].end()), "A picture");
  const Bytes& caption = records[6];
  EXPECT_EQ(Word(caption, 4), 3);
  EXPECT_EQ(Word(caption, 6), 1) << "centred";
  EXPECT_EQ(caption[8] & 1, 1) << "bold";
  EXPECT_EQ(caption[10], 9);
  EXPECT_EQ(std::string(caption.begin() + 28, caption.end()), "Cap");
  const Bytes& html = records[7];
  EXPECT_EQ(Word(html, 4), 3);
  EXPECT_EQ(Word(html, 6), 3);
  EXPECT_EQ(std::string(html.begin() + 26, html.end()), "picbig");
  EXPECT_EQ(records[8].size(), 58u);
  EXPECT_EQ(Word(records[8], 24), 12);
}

TEST_F(EdgeWork, MakeSectionStartsAndClosesItsParagraphs) {
  UseRecords(CdStream::TextParagraphs({"one", "two"}));
  ASSERT_EQ(RunWith(Chunk("Text 2"), kActionMakeSection, 0, 0, "Title", "Bold"), 0);
  // An empty run in front (the record before is not text); the section's
  // paragraph, hotspot and title bar from its builder; the target; the
  // hotspot end and its END, then a paragraph, its reference and an empty
  // run behind.
  EXPECT_EQ(Signatures(StoredRecords()),
            (std::vector<uint16_t>{0xFF82, 131, kText, 129, 131, kText,                  // "one", then
                                   129, 0xFF82, 131, kText, 221, 0xFFAD, 221, 0xFFAC, 210, 222,  // section
                                   kText, 129, 131, kText,                                // body start, "two"
                                   174, 222, 129, 131, kText}));
}

TEST_F(EdgeWork, RemoveClosesOffWhatItTookOut) {
  // Behind a table a paragraph starts again under the paragraph in force.
  UseRecords(OneRowTable());
  ASSERT_EQ(Run(Chunk("Table 1"), kActionRemove), 0);
  std::vector<uint16_t> signatures = Signatures(StoredRecords());
  ASSERT_GE(signatures.size(), 2u);
  EXPECT_EQ(std::vector<uint16_t>(signatures.end() - 2, signatures.end()), (std::vector<uint16_t>{129, 131}));
}

// Remove at a hotspot's end record closes off behind it: the search back for
// the hotspot's begin knows every record of the hotspot-begin layout, 0xFF74
// as well, so the closing records are the same for each.
TEST_F(EdgeWork, RemoveClosesOffAHotspotEndAlikeForEveryHotspotBegin) {
  std::vector<std::vector<uint16_t>> closings;
  for (uint16_t begin : {uint16_t(0xFFA9), uint16_t(0xFF7E), uint16_t(0xFF74)}) {
    SCOPED_TRACE(begin);
    CdStream body = CdStream::TextParagraphs({"a"});  // records 1 to 3
    Bytes hotspot = testsupport::HotspotBeginRecord(2, 0, false);
    hotspot[0] = uint8_t(begin);
    hotspot[1] = uint8_t(begin >> 8);
    body.Add(hotspot).Add(testsupport::TextRecord("in")).Add(testsupport::HotspotEndRecord(false));
    body.Add(testsupport::TextRecord("after"));
    UseRecords(body);
    ASSERT_EQ(Run(Chunk("Record 6"), kActionRemove), 0);
    // The end goes; a paragraph starts where it stood.
    const std::vector<uint16_t> signatures = Signatures(StoredRecords());
    ASSERT_EQ(signatures.size(), 7u);
    EXPECT_EQ(signatures[5], 129) << "a paragraph starts behind the hotspot's end";
    closings.emplace_back(signatures.begin() + 5, signatures.end());
  }
  EXPECT_EQ(closings[1], closings[0]);
  EXPECT_EQ(closings[2], closings[0]);
}

TEST_F(EdgeWork, ImportsWithoutAUsableTypeOrSourceFail) {
  UseRecords(CdStream::TextParagraphs({"one"}));
  KavelRTChunk* chunk = Chunk("Text 1");
  EXPECT_EQ(RunWith(chunk, kActionAppendImportFile, 0, 0, "notes.doc", ""), kStatusBadArgument);
  chunk->Error = 0;
  EXPECT_NE(RunWith(chunk, kActionAppendImportFile, 0, 0, "records.CD", ""), 0);
  EXPECT_EQ(chunk->Error, 20029) << "a CD-record file that cannot be read keeps the copy's own error word";
  EXPECT_EQ(RunWith(chunk, kActionAppendHTML, 2, 0, "<p>x</p>", ""), 0) << "kind 2 does nothing";
}

TEST_F(EdgeWork, HtmlFromAPackageWithoutTheEntryFailsAsAnImport) {
  UseRecords(CdStream::TextParagraphs({"one"}));
  const std::string zip = data_dir().File("pack.zip");
  {
    zipstorage writer(&session_);
    ASSERT_EQ(writer.OpenZipForWriting(0, zip.c_str()), 0);
    ASSERT_EQ(writer.AddDataToZip("page.html", "<p>x</p>", 8, 1, 1, 0), 0);
    ASSERT_EQ(writer.CloseZipWriter(), 0);
  }
  zipstorage package(&session_);
  ASSERT_EQ(package.LoadDiskFile(zip.c_str()), 0);
  ASSERT_EQ(package.OpenZipForReading(), 0);
  package.entries = package.ReadZipDirectory();
  session_.Globals->SessionPackage = &package;
  KavelRTChunk* chunk = Chunk("Text 1");
  EXPECT_EQ(RunWith(chunk, kActionAppendHTML, 1, 0, "other.html", ""), kStatusBadArgument);
  EXPECT_EQ(chunk->Error, kStatusDependencyFailed);
  session_.Globals->SessionPackage = nullptr;
  (void)package.CloseZipReader();
}

TEST_F(EdgeWork, AttachedFilesGetAFreeGeneratedNameUnlessAlreadyAttachedIsAllowed) {
  UseRecords(CdStream::TextParagraphs({"one"}));
  for (const char* name : {"report.txt", "Att0.txt"}) ASSERT_EQ(plat::AttachBytes(note_, "x", 1, name, 0), 0);
  char shown[kAttachmentNameSize], stored[kAttachmentNameSize];
  ASSERT_EQ(ChooseAttachmentName(note_, "", "/data/in/report.txt", nullptr, shown, stored), 0);
  EXPECT_STREQ(shown, "report.txt");
  EXPECT_STREQ(stored, "Att1.txt") << "the name with 0 is taken too";
  ASSERT_EQ(ChooseAttachmentName(note_, "AlreadyAttached='yes'", "/in/report.txt", nullptr, shown, stored), 0);
  EXPECT_STREQ(stored, "report.txt");
  ASSERT_EQ(ChooseAttachmentName(note_, "", "c:\\in\\new.txt", "shown\\as.txt", shown, stored), 0);
  EXPECT_STREQ(shown, "as.txt");
  EXPECT_STREQ(stored, "as.txt");
  // A directory with a dot does not give the file an extension.
  ASSERT_EQ(ChooseAttachmentName(note_, "", "/v1.2/report", "report.txt", shown, stored), 0);
  EXPECT_STREQ(stored, "Att0") << "no extension";

  for (int i = 1; i <= 999; ++i) {
    const std::string name = "Att" + std::to_string(i) + ".txt";
    ASSERT_EQ(plat::AttachBytes(note_, "x", 1, name.c_str(), 0), 0);
  }
  EXPECT_EQ(ChooseAttachmentName(note_, "", "/in/report.txt", nullptr, shown, stored), kStatusBadInput)
      << "every generated name is taken";
}

TEST_F(EdgeWork, AttachmentNamesAreCutToTheLongestStoredName) {
  UseRecords(CdStream::TextParagraphs({"one"}));
  const std::string long_name = std::string(300, 'n') + ".txt";
  char shown[kAttachmentNameSize], stored[kAttachmentNameSize];
  ASSERT_EQ(ChooseAttachmentName(note_, "", ("/in/" + long_name).c_str(), nullptr, shown, stored), 0);
  EXPECT_EQ(std::strlen(shown), kAttachmentNameMax);
  EXPECT_STREQ(stored, shown);
}

}  // namespace
}  // namespace enginetest
