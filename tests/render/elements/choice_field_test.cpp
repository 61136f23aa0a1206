// Choice fields (keyword records) and fields (field records) rendered as
// read-only form controls.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RAZAviZiredod.h"
#include "format/field_layout.h"
#include "platform/item.h"
#include "render/elements/elements.h"
#include "render/render_parts.h"
#include "session/session.h"
#include "tests/support/cd_records.h"
#include "tests/support/cd_records_forms.h"
#include "tests/support/cd_stream.h"
#include "tests/support/render_harness.h"

namespace {

using testsupport::ByteWriter;
using testsupport::Bytes;
using testsupport::CdStream;
using testsupport::RenderHarness;

using Choice = testsupport::KeywordChoice;

Bytes KeywordRecord(uint16_t flags, const std::vector<Choice>& choices) {
  return testsupport::KeywordChoicesRecord(flags, choices);
}

// Six zero bytes put the width at offset 6 of the body and the height at offset 8. The width
// becomes the select's CSS width at 15 units to a pixel: the list box tests pass 2880 and
// ControlsOfTheCallers expects width:192px.
Bytes SizeRecord(uint16_t width, uint16_t height) {
  ByteWriter w;
  w.Zeros(6).U16(width).U16(height).Zeros(48);
  return testsupport::Record(kSigKeywordLayout, w.Take());
}

// The search resumes one character after each hit, so the count is of start positions. A needle
// without its closing bracket, such as "<option" or "<br", matches the tag with or without
// attributes and in its "<br>" and "<br />" spellings, but not the end tag.
size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Renders the keyword record (the first record of the stream) by a direct
// call; `node` passes the record, else the record loop's form is used.
struct ChoiceRun {
  uint16_t status = 0;
  // The number of the keyword record that was rendered. A group name in the output is built from
  // it, so a test can work out the expected name instead of fixing a number.
  uint32_t record_number = 0;
  std::string output;
};

// Control 0 leaves the form to the record's flags (check boxes for 0, radio buttons for 1), 1 asks
// for a combo box and 2 for a list box. The stream must hold a keyword record, because the one
// found is used without a check. Unlike RenderField, this does not run the record loop, so the
// other records of the stream are there to be looked up, not rendered.
ChoiceRun RunChoice(const CdStream& records, bool node, uint16_t control, uint16_t kind,
                    const std::string& options = "", const std::string& flavour = "HTML") {
  RenderHarness h;
  h.SetRecords(records);
  render_info* c = h.Prepare({flavour, options});
  cdrecord_info* keyword = nullptr;
  // Picks the keyword record by its type, not its place, since some streams put a hotspot record
  // before it. With several keyword records the last one would be taken.
  for (cdrecord_info* r : h.Records())
    if (r->record_type == kSigKeywordChoices) keyword = r;
  // Set for both forms of the call: when the node argument is null, the record can come only from
  // here.
  c->CurrentRecord = keyword;
  ChoiceRun run;
  run.record_number = keyword->record_number;
  run.status = ProcessXMLChoiceField(c, node ? keyword : nullptr, control, kind);
  // Runs before the output is read, so that end tags written at this point are part of the text
  // the tests search.
  CloseOpenElementsNoText(c, 0, "*", 1, 0, 0, 0, 0);
  run.output = h.Output();
  return run;
}

// A record with no choices is a success that writes no tag at all, not even an empty wrapper.
// Having no record from either source is an error instead.
TEST(ChoiceField, NothingForNoChoicesAndBadInputWithoutARecord) {
  const ChoiceRun run = RunChoice(CdStream{KeywordRecord(1, {})}, false, 0, 0);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output.find("<"), std::string::npos) << run.output;
  RenderHarness h;
  h.SetRecords(CdStream{KeywordRecord(1, {})});
  render_info* c = h.Prepare({"HTML", ""});
  // Cleared after Prepare, so that neither the argument nor the render state supplies a record.
  c->CurrentRecord = nullptr;
  EXPECT_EQ(ProcessXMLChoiceField(c, nullptr, 0, 0), kStatusBadInput);
}

TEST(ChoiceField, StandingAloneRadioPairSharesTheGroupOfItsRecord) {
  const ChoiceRun run = RunChoice(CdStream{KeywordRecord(1, {{"One", true}, {"Two"}})}, false, 0, 0);
  // Browsers treat radio buttons as one group when their names are equal, so both inputs must
  // carry the same name, made from the record's number.
  const std::string grp = "name=\"grp" + std::to_string(run.record_number) + "\"";
  EXPECT_EQ(Count(run.output, grp), 2u) << run.output;
  EXPECT_EQ(Count(run.output, "<div style=\"display:inline-block;"), 1u) << run.output;
  EXPECT_EQ(Count(run.output, " checked=\"checked\""), 1u) << run.output;
  // There is one checked attribute in the output, so finding it ahead of the second choice's value
  // shows that it belongs to "One".
  EXPECT_LT(run.output.find("checked"), run.output.find("value=\"Two\"")) << run.output;
  EXPECT_EQ(Count(run.output, "</label>"), 2u) << run.output;
  EXPECT_NE(run.output.find("<br"), std::string::npos) << run.output;  // one column
  EXPECT_NE(run.output.find("One"), std::string::npos);
}

TEST(ChoiceField, RowsHoldAsManyChoicesAsTheRecordHasColumns) {
  std::vector<Choice> seven;
  for (int i = 1; i <= 7; ++i) seven.push_back({"c" + std::to_string(i)});
  // The low bit gives radio buttons, and the column count less one is stored from bit 1 up: 2 << 1
  // is 4, so the flags are 5 for three columns. Flags of plain 1 therefore mean one column.
  const uint16_t three_columns = 1 | (2 << 1);
  const ChoiceRun run = RunChoice(CdStream{KeywordRecord(three_columns, seven)}, false, 0, 0);
  ASSERT_NE(run.output.find("<table border=\"0\"><tr>"), std::string::npos) << run.output;
  EXPECT_EQ(Count(run.output, "</tr><tr>"), 2u) << run.output;
  // rows of three, three and one: the breaks stand before the fourth and the seventh
  const size_t first = run.output.find("</tr><tr>"), second = run.output.find("</tr><tr>", first + 1);
  EXPECT_LT(run.output.find("value=\"c3\""), first);
  EXPECT_GT(run.output.find("value=\"c4\""), first);
  EXPECT_LT(run.output.find("value=\"c6\""), second);
  EXPECT_GT(run.output.find("value=\"c7\""), second);
  // Compares the two counts with each other, not with seven, so the short last row may or may not
  // be filled up with empty cells.
  EXPECT_EQ(Count(run.output, "<td>"), Count(run.output, "</td>")) << run.output;
}

// A table row holds cells only: a radio table of a layout field, which puts
// every choice on a line of its own, starts a row for each choice.
TEST(ChoiceField, ARadioTableOfALayoutFieldStartsARowPerChoice) {
  std::vector<Choice> five;
  for (int i = 1; i <= 5; ++i) five.push_back({"c" + std::to_string(i)});
  const uint16_t three_columns = 1 | (2 << 1);
  // Passing the node with kind 2 is the layout field's form of the call. The same kind of record
  // passed without a node, as in the test above, fills its rows by columns.
  const ChoiceRun run = RunChoice(CdStream{KeywordRecord(three_columns, five)}, true, 0, 2);
  ASSERT_NE(run.output.find("<table border=\"0\"><tr>"), std::string::npos) << run.output;
  EXPECT_EQ(Count(run.output, "<br"), 0u) << run.output;
  // Five choices in three columns would need one row break (three and two). A row for each choice
  // needs four, between the five cells, so this count tells the two layouts apart.
  EXPECT_EQ(Count(run.output, "</td></tr><tr><td>"), 4u) << run.output;
  EXPECT_NE(run.output.find("</td></tr></table></div>"), std::string::npos) << run.output;
}

// Options stand side by side in their select: no line break between them.
TEST(ChoiceField, OptionsOfASelectHaveNoLineBreaks) {
  // All three are selected because two of the cases write the selected choices only. That way
  // three options are expected in every case.
  const std::vector<Choice> choices = {{"Red|R", true}, {"Green|G", true}, {"Blue|B", true}};
  const struct {
    const char* name;
    // Whether a size record follows the keyword record.
    bool sized;
    // For control 2, kind 1 is single and kind 2 multiple selection, both listing every choice;
    // kind 0 lists just the selected ones.
    uint16_t control, kind;
  } cases[] = {
      {"combo box", false, 1, 0},
      {"list box, single selection", true, 2, 1},
      {"list box, multiple selection", true, 2, 2},
      {"list box of the selected choices", false, 2, 0},
  };
  for (const auto& k : cases) {
    for (const char* flavour : {"HTML", "XHTML"}) {
      SCOPED_TRACE(std::string(k.name) + " " + flavour);
      CdStream records{testsupport::HotspotBeginRecord(28), KeywordRecord(0, choices)};
      if (k.sized) records.Add(SizeRecord(2880, 1020));
      const ChoiceRun run = RunChoice(records, true, k.control, k.kind, "", flavour);
      EXPECT_EQ(Count(run.output, "<option"), 3u) << run.output;
      EXPECT_EQ(Count(run.output, "<br"), 0u) << run.output;
    }
  }
}

// A choice is split at its bar into shown text and value, and the spaces around the bar are
// dropped. Without a bar, or with nothing before it, the whole text serves as both: "|R" gives
// value "|R" and shows "|R". Escaping comes after the split, so each part is escaped by itself.
TEST(ChoiceField, DisplayAndValueParts) {
  struct Case {
    const char* choice;
    const char* value;
    const char* shown;
  };
  const Case cases[] = {
      {"Red|R", "value=\"R\"", ">Red<"},
      {"Red  |  R", "value=\"R\"", ">Red<"},
      {"|R", "value=\"|R\"", ">|R<"},
      {"Red", "value=\"Red\"", ">Red<"},
      {"A & B|<b>", "value=\"&lt;b&gt;\"", ">A &amp; B<"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.choice);
    // a list box of every choice: the option shows the display part
    const ChoiceRun run =
        RunChoice(CdStream{KeywordRecord(0, {{k.choice, true}}), SizeRecord(2880, 1020)}, true, 2, 2);
    EXPECT_NE(run.output.find(k.value), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(k.shown), std::string::npos) << run.output;
  }
}

TEST(ChoiceField, ControlsOfTheCallers) {
  // Green is left unselected to separate the controls: the multiple-selection list box writes
  // three options, the combo box two.
  const std::vector<Choice> choices = {{"Red|R", true}, {"Green|G"}, {"Blue|B", true}};
  struct Case {
    const char* name;
    bool sized;
    uint16_t control, kind;
    std::vector<const char*> expected;
    // How many option elements the control writes; 0 for check boxes, which are inputs.
    size_t options;
  };
  const Case cases[] = {
      {"list box, multiple selection", true, 2, 2,
       {"<select style=\"display:inline-block;width:192px;\" size=\"3\" disabled=\"disabled\" multiple=\"multiple\">",
        "<option selected=\"selected\" value=\"R\">Red</option>", "<option value=\"G\">Green</option>", "</select>"},
       3},
      {"combo box: the selected choices only", false, 1, 0,
       {"<select style=\"display:inline-block;\" disabled=\"disabled\">", "</select>"}, 2},
      {"check boxes of a layout field", false, 0, 2, {"type=\"checkbox\" name=\"option1\"", "<br />"}, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    CdStream records{testsupport::HotspotBeginRecord(28), KeywordRecord(0, choices)};
    if (k.sized) records.Add(SizeRecord(2880, 1020));
    const ChoiceRun run = RunChoice(records, true, k.control, k.kind);
    for (const char* e : k.expected) EXPECT_NE(run.output.find(e), std::string::npos) << e << "\n" << run.output;
    EXPECT_EQ(Count(run.output, "<option"), k.options) << run.output;
  }
  // With OpenFormElement=Yes every choice gets the class, selected or not, hence three and not
  // two.
  const ChoiceRun open = RunChoice(CdStream{KeywordRecord(1, choices)}, false, 0, 0, "OpenFormElement=Yes");
  EXPECT_EQ(Count(open.output, " class=\"domino-field\""), 3u) << open.output;
}

// ---- fields

struct FieldSpec {
  uint16_t flags = 0;
  uint16_t type = cdfield::kText;
  // RenderField stores its values in an item called "Colour", so a test that changes this name no
  // longer has a stored value for its field.
  std::string name = "Colour";
  // Entries in the form "shown|value", or a single text that is both.
  std::vector<std::string> keywords;
};

Bytes FieldRecordOf(const FieldSpec& f) { return testsupport::NamedFieldRecord(f.flags, f.type, f.name, f.keywords); }

// The first flag word carries the column count less one, shifted by kColumnShift. In the streams
// here the record comes straight after the field record it extends.
Bytes ExtensionRecord(uint32_t flags1) {
  ByteWriter w;
  w.U32(flags1).U32(0).Zeros(8);
  return testsupport::Record(kSigFieldFFB0, w.Take());
}

// Runs the whole stream through the harness, so an extension record takes effect together with its
// field. An empty `stored` creates no item and leaves the lookup note unset, which is how a field
// without a value is rendered.
std::string RenderField(const CdStream& records, const std::string& options, const std::vector<std::string>& stored,
                        const std::string& flavour = "HTML") {
  RenderHarness h;
  h.SetRecords(records);
  // "EPUB": the XHTML of a book's page.
  render_info* c = h.Prepare({flavour == "EPUB" ? "XHTML" : flavour, options});
  // Set after Prepare, which returns the render state that holds the flag, and before Run, which
  // reads it.
  if (flavour == "EPUB") c->OptionFlagsE |= genopt::EPubOutput;
  plat::NOTEHANDLE note = h.item().Handle;
  if (!stored.empty()) {
    EXPECT_EQ(plat::ItemCreateTextList(note, "Colour", stored[0].data(), uint16_t(stored[0].size())), 0);
    // The first value created the item; the others are appended to it as further entries of the
    // same text list.
    for (size_t i = 1; i < stored.size(); ++i)
      EXPECT_EQ(plat::ItemAppendTextListEntry(note, "Colour", stored[i].data(), uint16_t(stored[i].size())), 0);
    // Makes the note with the item the one that field values are looked up in. It has to be set
    // before Run.
    h.session().Globals->lookup_note = note;
  }
  const testsupport::RenderResult r = h.Run();
  // Takes the note's handle out of the session's globals once the render is over, before the
  // harness goes away.
  h.session().Globals->lookup_note = 0;
  EXPECT_EQ(r.status, 0);
  return r.output;
}

// Neither the field's name nor an input may appear, even with the option that turns text fields
// into inputs.
TEST(Field, NumbersAndDatesWriteNothing) {
  for (uint16_t type : {cdfield::kNumber, cdfield::kTime}) {
    for (const char* options : {"", "OpenFormElement=Yes"}) {
      FieldSpec f;
      f.type = type;
      const std::string out = RenderField(CdStream{FieldRecordOf(f)}, options, {});
      EXPECT_EQ(out.find("Colour"), std::string::npos) << type << options << "\n" << out;
      EXPECT_EQ(out.find("<input"), std::string::npos) << out;
    }
  }
}

TEST(Field, KeywordEntriesChosenByTheirValueInAnyCase) {
  struct Case {
    const char* name;
    uint16_t flags;
    const char* expected;
  };
  // Each case stores "r" and expects the entry "Red|R", whose value part is "R", so the match is
  // made on the value and ignores case. When the check box and radio flags are both set, check
  // boxes win.
  const Case cases[] = {
      {"list", cdfield::kKeywords, "<option value=\"R\" selected=\"selected\">Red</option>"},
      {"check boxes", uint16_t(cdfield::kKeywords | cdfield::kCheckBox),
       "<input disabled=\"disabled\" checked=\"checked\" type=\"checkbox\" name=\"Colour\" value=\"R\">Red</label>"},
      {"both interface flags give check boxes", uint16_t(cdfield::kKeywords | 0xC000), "type=\"checkbox\""},
      {"radio buttons", uint16_t(cdfield::kKeywords | cdfield::kRadio), "type=\"radio\""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    FieldSpec f;
    f.flags = k.flags;
    f.keywords = {"Red|R", "Green|G"};
    const std::string out = RenderField(CdStream{FieldRecordOf(f)}, "", {"r"});
    EXPECT_NE(out.find(k.expected), std::string::npos) << out;
    // Lists mark a choice with selected, buttons with checked. The sum must be one, so "Green" is
    // not chosen in either form.
    EXPECT_EQ(Count(out, "selected=\"selected\"") + Count(out, "checked=\"checked\""), 1u) << out;
  }
}

// XHTML's fieldset takes neither a name nor disabled (its inputs carry
// both); HTML keeps them, and a select keeps them in both.
TEST(Field, AnXhtmlFieldsetTakesNeitherNameNorDisabled) {
  const std::vector<Choice> choices = {{"Red|R", true}, {"Green|G"}};
  struct Case {
    const char* name;
    std::string out;
    const char* opened;
  };
  FieldSpec boxes;
  boxes.flags = cdfield::kKeywords | cdfield::kCheckBox;
  boxes.keywords = {"Red|R", "Green|G"};
  // The same field without the check box flag becomes a select, the element that keeps its name
  // and disabled in XHTML.
  FieldSpec list = boxes;
  list.flags = cdfield::kKeywords;
  // With these bits, the call that otherwise gives a combo box (control 1) writes a fieldset.
  const CdStream choice_box{testsupport::HotspotBeginRecord(28), KeywordRecord(cdkeyword::kFieldsetBits, choices)};
  const Case cases[] = {
      {"field's check boxes, XHTML", RenderField(CdStream{FieldRecordOf(boxes)}, "", {}, "XHTML"),
       "<fieldset style=\"display:inline-block;\">"},
      {"field's check boxes, HTML", RenderField(CdStream{FieldRecordOf(boxes)}, "", {}),
       "<fieldset name=\"Colour\" style=\"display:inline-block;\" disabled=\"disabled\">"},
      {"field's list, XHTML", RenderField(CdStream{FieldRecordOf(list)}, "", {}, "XHTML"),
       "<select name=\"Colour\" style=\"display:inline-block;\" disabled=\"disabled\">"},
      {"combo box as a fieldset, XHTML", RunChoice(choice_box, true, 1, 0, "", "XHTML").output,
       "<fieldset style=\"display:inline-block;\">"},
      {"combo box as a fieldset, HTML", RunChoice(choice_box, true, 1, 0).output,
       "<fieldset style=\"display:inline-block;\" disabled=\"disabled\">"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_NE(k.out.find(k.opened), std::string::npos) << k.out;
  }
  // Depends on the XHTML check boxes standing first in the table. No value is stored, so no
  // checked attribute comes between disabled and type.
  EXPECT_NE(cases[0].out.find("<input disabled=\"disabled\" type=\"checkbox\" name=\"Colour\""), std::string::npos)
      << cases[0].out;
}

// A stored value is compared whole: one longer than 256 characters is not
// the entry made of its first 256.
TEST(Field, ALongStoredValueChoosesOnlyTheEntryEqualToItWhole) {
  const std::string start(256, 'a');
  FieldSpec f;
  f.flags = cdfield::kKeywords;
  // The first entry is exactly the first 256 characters of the second. A comparison cut at 256
  // would choose the first entry for the stored value; a whole one chooses the second, whose "zz"
  // matches "ZZ" when case is ignored.
  f.keywords = {start, start + "zz"};
  const std::string out = RenderField(CdStream{FieldRecordOf(f)}, "", {start + "ZZ"});
  EXPECT_EQ(Count(out, "selected=\"selected\""), 1u) << out;
  // These entries have no bar, so the option is written without a value attribute.
  EXPECT_NE(out.find("<option selected=\"selected\">" + start + "zz</option>"), std::string::npos) << out;
}

// Rows of the table hold as many entries as the field has columns: a full
// row is closed and the next opened, never a line break between cells.
TEST(Field, ThreeColumnsOfSevenEntriesStartRowsAfterTheThirdAndSixth) {
  FieldSpec f;
  f.flags = cdfield::kKeywords | cdfield::kCheckBox;
  for (int i = 1; i <= 7; ++i) f.keywords.push_back("e" + std::to_string(i));
  for (const char* flavour : {"HTML", "XHTML", "EPUB"}) {
    SCOPED_TRACE(flavour);
    const std::string out =
        RenderField(CdStream{FieldRecordOf(f), ExtensionRecord(2u << cdextfield::kColumnShift)}, "", {}, flavour);
    // A book's HTML takes a table border of "1" only.
    EXPECT_NE(out.find(std::string(flavour) == "EPUB" ? "<table style=\"border:none;\"><tr>" : "<table border=\"0\"><tr>"),
              std::string::npos)
        << out;
    // Seven entries at three to a row give rows of three, three and one.
    EXPECT_EQ(Count(out, "<tr>"), 3u) << out;
    EXPECT_EQ(Count(out, "</tr>"), 3u) << out;
    EXPECT_EQ(Count(out, "<br"), 0u) << out;
    const size_t first = out.find("</tr><tr>"), second = out.find("</tr><tr>", first + 1);
    EXPECT_LT(out.find("value=\"e3\""), first);
    EXPECT_GT(out.find("value=\"e4\""), first);
    EXPECT_LT(out.find("value=\"e6\""), second);
    EXPECT_GT(out.find("value=\"e7\""), second);
    EXPECT_NE(out.find("</td></tr></table></fieldset>"), std::string::npos) << out;
  }
}

// A select list holds options only: no line break between them, and no
// table for the columns, whatever the field's columns.
TEST(Field, ASelectListHoldsOnlyItsOptions) {
  FieldSpec f;
  f.flags = cdfield::kKeywords;
  f.keywords = {"Red|R", "Green|G", "Blue|B"};
  // These are stored column counts, less one: 0 is one column and 2 is three.
  for (uint32_t columns : {0u, 2u}) {
    for (const char* flavour : {"HTML", "XHTML"}) {
      SCOPED_TRACE(std::string(flavour) + " columns " + std::to_string(columns + 1));
      const std::string out = RenderField(
          CdStream{FieldRecordOf(f), ExtensionRecord(columns << cdextfield::kColumnShift)}, "", {"g"}, flavour);
      const size_t open = out.find("<select"), close = out.find("</select>");
      // Both positions must be valid before they are used to cut out the text between the tags.
      ASSERT_NE(open, std::string::npos) << out;
      ASSERT_NE(close, std::string::npos) << out;
      // Takes what lies between the end of the opening select tag and the closing tag. Comparing
      // it whole makes a line break, a table tag or a stray space fail the test, wherever it
      // stands.
      const std::string inside = out.substr(out.find('>', open) + 1, close - out.find('>', open) - 1);
      EXPECT_EQ(inside,
                "<option value=\"R\">Red</option><option value=\"G\" selected=\"selected\">Green</option>"
                "<option value=\"B\">Blue</option>")
          << out;
    }
  }
}

// By default the value is written as escaped text with no control around it, "a<b" becoming
// "a&lt;b". With OpenFormElement=Yes it moves into the value attribute of a disabled input that
// carries the field's name.
TEST(Field, TextFieldsShowTheirValue) {
  FieldSpec f;
  const std::string plain = RenderField(CdStream{FieldRecordOf(f)}, "", {"a<b"});
  EXPECT_NE(plain.find("a&lt;b"), std::string::npos) << plain;
  EXPECT_EQ(plain.find("<input"), std::string::npos) << plain;
  const std::string form = RenderField(CdStream{FieldRecordOf(f)}, "OpenFormElement=Yes", {"v"});
  EXPECT_NE(form.find("<input name=\"Colour\" value=\"v\" disabled=\"disabled\" class=\"domino-field notes-style\">"),
            std::string::npos)
      << form;
}

}  // namespace
