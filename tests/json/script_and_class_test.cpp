// A script request and the chunk's own call with the same arguments do the
// same: they leave the same records in the note, the same status and error
// words in the chunk and show the user the same messages. Each row runs on a
// fresh copy of one body (text, two document links, an action hotspot and a
// table) through each way.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "format/statuses.h"
#include "platform/environment.h"
#include "tests/support/cd_records_edits.h"
#include "tests/support/cd_stream.h"
#include "tests/support/stored_records.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"

namespace {

using testsupport::Bytes;
using testsupport::CdStream;
using testsupport::CompositeItem;

constexpr char kFormula[] = "@Prompt([Ok]; \"a\"; \"b\")";
constexpr char kUnid[] = "0123456789ABCDEF0123456789ABCDEF";

// What one way of calling left behind.
struct Outcome {
  Bytes records;
  uint16_t status = 0;
  uint16_t error = 0;
  std::string response;  // the script's response (empty for the chunk's own call)
  std::vector<std::string> messages;
};

// The messages shown through the host while a row runs.
std::vector<std::string>& Shown() {
  static std::vector<std::string> shown;
  return shown;
}
plat::STATUS Capture(const char* text, uint16_t) {
  Shown().emplace_back(text);
  return 0;
}

struct Row {
  const char* label;
  const char* definition;
  const char* request;  // method and params of the script request
  std::function<void(KavelRTChunk*)> call;
  // The chunk's own call tells the user why it refused; a script answers
  // that in its error response instead.
  bool refusal_shown_by_class = false;
};

class ScriptAndClass : public testsupport::DataDirTest {
 protected:
  ScriptAndClass() : db_("parity.nsf") { seed_ = SeedRecords(); }
  void SetUp() override { plat::SetHostMessageHandler(&Capture); }
  void TearDown() override { plat::SetHostMessageHandler(nullptr); }

  // Text, two inline links, an action hotspot, a table of two rows with a
  // text in its first cell, and a closing text.
  Bytes SeedRecords() {
    CdStream body{testsupport::PabDefinitionRecord({}), testsupport::PabReferenceRecord(1),
                  testsupport::TextRecord("a b a")};
    body.Add(testsupport::InlineLinkRecord(testsupport::LinkBytes(1), std::string("one\0\0", 5)));
    body.Add(testsupport::InlineLinkRecord(testsupport::LinkBytes(5), std::string("two\0\0", 5)));
    const plat::NOTEID note = db_.AddDocument({CompositeItem("Body", body)});
    KavelRTItem item(&session_);
    EXPECT_EQ(item.Connect("", db_.path().c_str(), note, "Body", 0, ""), 0);
    std::unique_ptr<KavelRTChunk> all(item.DefineChunk("Everything"));
    EXPECT_EQ(all->AppendHotspot("Action Formula", kFormula, uint16_t(std::strlen(kFormula)), nullptr, "Go", 2), 0);
    EXPECT_EQ(all->AppendTable(2, 2), 0);
    std::unique_ptr<KavelRTChunk> cell(item.DefineChunk("Table 1; Row 1; Column 1"));
    EXPECT_EQ(cell->AppendText("cell", 4, nullptr), 0);
    EXPECT_EQ(all->AppendText("end", 3, nullptr), 0);
    return testsupport::StoredRecords(item.Handle, "Body");
  }

  // The row's call on a fresh copy of the body, through the script or not.
  Outcome Run(const Row& row, bool script) {
    const plat::NOTEID note =
        db_.AddDocument({CompositeItem("Body", testsupport::StreamOf(testsupport::SplitRecords(seed_)))});
    KavelRTItem item(&session_);
    EXPECT_EQ(item.Connect("", db_.path().c_str(), note, "Body", 0, ""), 0);
    std::unique_ptr<KavelRTChunk> chunk(item.DefineChunk(row.definition));
    EXPECT_NE(chunk, nullptr) << row.definition;
    if (!chunk) return {};
    Outcome out;
    Shown().clear();
    if (script) {
      const std::string request = std::string("{") + row.request + ",\"id\":1}";
      char* response = chunk->JSONScript(request.c_str(), 0, nullptr);
      out.response = response ? response : "(null)";
      if (response) session_.KavelDeallocPtr(response);
    } else {
      row.call(chunk.get());
    }
    out.status = chunk->Status;
    out.error = chunk->Error;
    out.records = testsupport::StoredRecords(item.Handle, "Body");
    out.messages = Shown();
    return out;
  }

  testsupport::TestDatabase db_;
  RAZAviZiredod session_;
  Bytes seed_;
};

// The chunk's own property setting by name, as the script's value.
std::function<void(KavelRTChunk*)> SetText(const char* name, const char* value) {
  return [=](KavelRTChunk* c) { (void)c->SetPropertyText(name, value, 0); };
}
std::function<void(KavelRTChunk*)> SetNumber(const char* name, double value) {
  return [=](KavelRTChunk* c) { (void)c->SetPropertyNumber(name, value); };
}

TEST_F(ScriptAndClass, EveryWorkingRequestDoesWhatTheChunksOwnCallDoes) {
  const std::string unid = kUnid;
  const Row rows[] = {
      // Link retargeting: the value alone changes in every link of the chunk.
      {"replica ID", "Everything", R"("method":"setLinkReplicaID","params":["0123456789ABCDEF"])",
       SetText("LinkReplicaID", "0123456789ABCDEF")},
      {"replica ID of 15 digits", "Everything", R"("method":"setLinkReplicaID","params":["0123456789ABCDE"])",
       SetText("LinkReplicaID", "0123456789ABCDE")},
      {"empty replica ID", "Everything", R"("method":"setLinkReplicaID","params":[""])", SetText("LinkReplicaID", "")},
      {"note UNID", "Everything", R"("method":"setLinkNoteUNID","params":["0123456789ABCDEF0123456789ABCDEF"])",
       SetText("LinkNoteUniversalID", kUnid)},
      {"empty note UNID", "Everything", R"("method":"setLinkNoteUNID","params":[""])",
       SetText("LinkNoteUniversalID", "")},
      {"note UNID that is none", "Everything", R"("method":"setLinkNoteUNID","params":["not an ID"])",
       SetText("LinkNoteUniversalID", "not an ID")},
      {"view UNID", "Everything", R"("method":"setLinkViewUNID","params":["0123456789ABCDEF0123456789ABCDEF"])",
       SetText("LinkViewUniversalID", kUnid)},
      {"pop-up text", "Everything", R"("method":"setLinkPopupText","params":["new"])", SetText("LinkPopupText", "new")},
      {"empty pop-up text", "Everything", R"("method":"setLinkPopupText","params":[""])",
       SetText("LinkPopupText", "")},
      {"hint server", "Everything", R"("method":"setLinkHintServer","params":["srv"])",
       SetText("LinkHintServer", "srv")},
      {"anchor text of a link", "Everything", R"("method":"setLinkAnchorText","params":["here"])",
       SetText("LinkAnchorText", "here")},
      {"empty anchor text of a link", "Everything", R"("method":"setLinkAnchorText","params":[""])",
       SetText("LinkAnchorText", "")},
      // Formulas go compiled; one that does not compile changes nothing.
      {"action formula", "ActionHotspot 1", R"("method":"setActionFormula","params":["@Now"])",
       SetText("ActionFormula", "@Now")},
      {"action formula that does not compile", "ActionHotspot 1",
       R"("method":"setActionFormula","params":["@If("])", SetText("ActionFormula", "@If(")},
      {"empty action formula", "ActionHotspot 1", R"("method":"setActionFormula","params":[""])",
       SetText("ActionFormula", "")},
      {"hide formula", "Paragraph 1", R"("method":"setHideFormula","params":["@True"])",
       SetText("HideFormula", "@True")},
      {"hide formula that does not compile", "Paragraph 1", R"("method":"setHideFormula","params":["@If("])",
       SetText("HideFormula", "@If(")},
      {"empty hide formula", "Paragraph 1", R"("method":"setHideFormula","params":[""])", SetText("HideFormula", "")},
      {"anchor text", "Everything", R"("method":"setAnchorText","params":["mark"])", SetText("AnchorText", "mark")},
      {"empty anchor text", "Everything", R"("method":"setAnchorText","params":[""])", SetText("AnchorText", "")},
      // Cell colours.
      {"cell colour", "Table 1; Row 1; Column 1", R"("method":"setCellColor","params":["Red"])",
       SetText("CellColor", "Red")},
      {"cell colour that is none", "Table 1; Row 1; Column 1",
       R"("method":"setCellColor","params":["no such colour"])", SetText("CellColor", "no such colour")},
      // Texts with their lengths.
      {"text", "Text 1", R"("method":"setText","params":["new"])", SetText("Text", "new")},
      {"empty text", "Text 1", R"("method":"setText","params":[""])", SetText("Text", "")},
      {"unformatted text", "Text 1", R"("method":"setUnformattedText","params":["new"])",
       SetText("UnformattedText", "new")},
      {"button text", "ActionHotspot 1", R"("method":"setButtonText","params":["Press"])",
       SetText("ButtonText", "Press")},
      {"row label", "Table 1; Row 1", R"("method":"setRowLabel","params":["first"])", SetText("RowLabel", "first")},
      // Texts through editing actions.
      {"font", "Text 1", R"("method":"setFont","params":["+Bold"])", SetText("Font", "+Bold")},
      {"font colour", "Text 1", R"("method":"setFontColor","params":["Red"])", SetText("FontColor", "Red")},
      {"paragraph style", "Paragraph 1", R"("method":"setParagraphStyle","params":["Justify=Right"])",
       SetText("ParagraphStyle", "Justify=Right")},
      // An empty text is given too: each reaches its action.
      {"empty font", "Text 1", R"("method":"setFont","params":[""])", SetText("Font", "")},
      {"empty font colour", "Text 1", R"("method":"setFontColor","params":[""])", SetText("FontColor", "")},
      {"empty font face", "Text 1", R"("method":"setFontFace","params":[""])", SetText("FontFace", "")},
      {"empty text attributes", "Text 1", R"("method":"setTextAttributes","params":[""])",
       SetText("TextAttributes", "")},
      {"empty paragraph style", "Paragraph 1", R"("method":"setParagraphStyle","params":[""])",
       SetText("ParagraphStyle", "")},
      {"empty simple paragraph style", "Paragraph 1", R"("method":"setSimpleParagraphStyle","params":[""])",
       SetText("SimpleParagraphStyle", "")},
      {"language tag", "Text 1", R"("method":"setLanguageTag","params":["fr-FR"])", SetText("LanguageTag", "fr-FR")},
      {"empty language tag", "Text 1", R"("method":"setLanguageTag","params":[""])", SetText("LanguageTag", "")},
      {"empty graphic storage", "Everything", R"("method":"setGraphicStorage","params":[""])",
       SetText("GraphicStorage", "")},
      // Numbers. The chunk's own property table has no setting for the
      // hotspot border, fit to window, image in pixels, graphic sizes and
      // point size, which a script sets through their actions: those are not
      // compared.
      {"search flag", "Everything", R"("method":"setCaseSensitive","params":[5])", SetNumber("CaseSensitive", 5)},
      // Read-only properties are refused.
      {"read-only", "Everything", R"("method":"setTextLen","params":["3"])", SetText("TextLen", "3"), true},
      // Methods.
      {"append text", "Text 1", R"("method":"AppendText","params":["x"])",
       [](KavelRTChunk* c) { (void)c->AppendText("x", 1, nullptr); }},
      {"insert text", "Text 1", R"("method":"InsertText","params":["x","+Bold"])",
       [](KavelRTChunk* c) { (void)c->InsertText("x", 1, "+Bold"); }},
      {"append anchor", "Text 1", R"("method":"AppendAnchor","params":["here"])",
       [](KavelRTChunk* c) { (void)c->AppendAnchor("here", 4); }},
      {"new lines", "Text 1", R"("method":"AppendNewLines","params":[2,true])",
       [](KavelRTChunk* c) { (void)c->AppendNewLines(2, 1); }},
      {"tabs", "Text 1", R"("method":"InsertTabs","params":[2])", [](KavelRTChunk* c) { (void)c->InsertTabs(2); }},
      {"page break", "Text 1", R"("method":"AppendPageBreak")", [](KavelRTChunk* c) { (void)c->AppendPageBreak(); }},
      // Without "TableWidth=" a script's table fits the window and the
      // chunk's own does not: the row names the width.
      {"table", "Text 1", R"("method":"AppendTable","params":[2,3,"TableWidth=Fit"])",
       [](KavelRTChunk* c) { (void)c->AppendTable(2, 3, "TableWidth=Fit"); }},
      {"row", "Table 1", R"("method":"AppendRow","params":[false,1,"a","b"])",
       [](KavelRTChunk* c) { (void)c->AppendRow(0, 1, "a", "b"); }},
      {"change font", "Everything", R"("method":"ChangeFont","params":["+Italic","",false])",
       [](KavelRTChunk* c) { (void)c->ChangeFont("+Italic", "", 0); }},
      {"remove", "Text 1", R"("method":"Remove")", [](KavelRTChunk* c) { (void)c->Remove(); }},
      {"highlight text", "Everything", R"("method":"HighlightText","params":["a"])",
       [](KavelRTChunk* c) { (void)c->HighlightText("a", 1); }},
      {"remove hotspots", "Everything", R"("method":"RemoveHotspots")",
       [](KavelRTChunk* c) { (void)c->RemoveHotspots(); }},
      {"remove links", "Everything", R"("method":"RemoveLinks","params":[false])",
       [](KavelRTChunk* c) { (void)c->RemoveLinks(0); }},
      {"replace text", "Everything", R"("method":"ReplaceText","params":["a","z"])",
       [](KavelRTChunk* c) { (void)c->ReplaceTextW("a", 1, "z", 1, nullptr); }},
      {"set text value", "Everything", R"("method":"SetTextValue","params":["Text 1","new"])",
       [](KavelRTChunk* c) { (void)c->SetTextValue("Text 1", "new", 3, nullptr); }},
      {"set text value without a sub-definition", "Everything", R"("method":"SetTextValue","params":["","new"])",
       [](KavelRTChunk* c) { (void)c->SetTextValue("", "new", 3, nullptr); }},
      {"sort by row", "Table 1", R"("method":"SortByRow","params":[1])",
       [](KavelRTChunk* c) { (void)c->SortByRow(1, 0, 0, 0, ""); }},
      {"change table", "Table 1", R"("method":"ChangeTable","params":["TableWidth=Fit"])",
       [](KavelRTChunk* c) { (void)c->ChangeTable("TableWidth=Fit", 14); }},
      {"field", "Text 1", R"("method":"AppendField","params":["F1"])",
       [](KavelRTChunk* c) { (void)c->AppendField("F1", "Text", "Editable"); }},
      {"HTML", "Text 1", R"("method":"AppendHTML","params":["Inline","<p>x</p>"])",
       [](KavelRTChunk* c) { (void)c->AppendHTML("Inline", "<p>x</p>", ""); }},
      {"form body that is missing", "Text 1", R"("method":"AppendFormBody","params":["Missing"])",
       [](KavelRTChunk* c) { (void)c->AppendFormBody("Missing"); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    const Outcome by_class = Run(row, false);
    const Outcome by_script = Run(row, true);
    EXPECT_TRUE(by_script.records == by_class.records) << by_script.response;
    EXPECT_EQ(by_script.status, by_class.status) << by_script.response;
    EXPECT_EQ(by_script.error, by_class.error) << by_script.response;
    if (!row.refusal_shown_by_class) {
      EXPECT_EQ(by_script.messages, by_class.messages) << by_script.response;
    }
    // A refusal or failure answers an error, anything else a result.
    const bool failed = by_script.error || (by_script.status && by_script.status != kStatusReadOnlyDone);
    EXPECT_EQ(by_script.response.find("\"error\"") != std::string::npos, failed) << by_script.response;
  }
}

}  // namespace
