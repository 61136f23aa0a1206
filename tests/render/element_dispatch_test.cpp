// The element record dispatch: groups, bracketed markup of exports, rules,
// anchors, EPUB paragraphs, table records in the top call and records
// passed over.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KavelRTItem.h"
#include "render/record_steps.h"
#include "render/render_parts.h"
#include "tests/support/cd_records.h"
#include "tests/support/cd_records_render.h"
#include "tests/support/render_harness.h"

namespace {

using testsupport::Bytes;
using testsupport::CdStream;
using testsupport::RenderHarness;

// Feeds short record streams to the element dispatch and checks the markup written and, for nested
// calls, the record at which they stop. Whole runs go through Render or Run; a nested call is made
// directly with ProcessXMLStream and the signature that ends it, and one test takes a single step
// with ProcessXMLElementRecord. Records are set before Prepare, and context fields or registered
// handles after it, since they belong to the context it returns. CurrentRecord is how a nested
// call tells its caller where to go on.
Bytes Text(const std::string& text) { return testsupport::TextRecord(text); }
Bytes Begin(uint16_t s) { return testsupport::BeginRecord(s); }
Bytes End(uint16_t s) { return testsupport::EndRecord(s); }

// The fixed options keep document head and font markup out of the expected strings; the caller's
// options are appended. A bad status is reported without ending the test, and the output is still
// returned.
std::string Render(RenderHarness& h, const CdStream& records, const std::string& options) {
  h.SetRecords(records);
  const testsupport::RenderResult r = h.Render({"HTML", "Generation=Fragment SuppressFonts=all " + options});
  EXPECT_EQ(r.status, 0);
  return r.output;
}

TEST(ElementDispatch, AnEmptyGroupWritesNothingAndEndsANestedCall) {
  RenderHarness h;
  EXPECT_EQ(Render(h, CdStream{Begin(0xFF8A), End(0xFF8A), Text("t")}, ""), "t");
  h.SetRecords(CdStream{Begin(0x1234), End(0x1234), Text("t")});
  render_info* c = h.Prepare({"HTML", "Generation=Fragment SuppressFonts=all"});
  // The nested call meets a BEGIN and END of the very signature it waits for. It must end after
  // that pair, leaving the text record for its caller, so the output stays empty.
  EXPECT_EQ(ProcessXMLStream(c, 0x1234, 1, 0), 0);
  EXPECT_EQ(h.Output(), "");
  EXPECT_EQ(c->CurrentRecord, h.Records()[2]);
}

TEST(ElementDispatch, GroupsNestTheLoopAndTextGroupsStayFlat) {
  RenderHarness h;
  // A text group, a group of another kind (a nested loop) and an END that
  // ends it, then the text after it.
  EXPECT_EQ(Render(h,
                   CdStream{Begin(0xFF85), Text("a"), End(0xFF85), Begin(0x0101), Text("b"),
                            End(0x0101), Text("c")},
                   ""),
            "abc");
  // A nested call for a group returns at its END, after it.
  h.SetRecords(CdStream{Text("in"), End(0x0101), Text("out")});
  // The stream starts inside the group, as if the BEGIN had already been consumed. The call steps
  // past the END before returning; otherwise its caller would meet the same END again.
  render_info* c = h.Prepare({"HTML", "Generation=Fragment SuppressFonts=all"});
  EXPECT_EQ(ProcessXMLStream(c, 0x0101, 1, 0), 0);
  EXPECT_EQ(h.Output(), "in");
  EXPECT_EQ(c->CurrentRecord, h.Records()[2]);
}

TEST(ElementDispatch, DeeplyNestedGroupsDoNotExhaustTheStack) {
  RenderHarness h;
  CdStream records;
  // 0x0101 is the kind of group that nests the loop, so this gives 3000 open levels before the
  // first text. The exact result also shows that the groups write no markup of their own.
  for (int i = 0; i < 3000; ++i) records.Add(Begin(0x0101));
  records.Add(Text("deep"));
  for (int i = 0; i < 3000; ++i) records.Add(End(0x0101));
  EXPECT_EQ(Render(h, records, ""), "deep");
}

TEST(ElementDispatch, BracketedMarkupIsRawOnlyInExportModes) {
  RenderHarness h;
  // With the export option the brackets vanish and the markup between them goes out raw; without
  // it the brackets are ordinary text and the markup is escaped. The second record checks that
  // normal text resumes after the closing bracket.
  const CdStream records{Text("[<b>x</b>]"), Text(" after")};
  // The fragment head of the export mode opens a body with the page colour.
  EXPECT_EQ(Render(h, records, "BrixLinks=Yes"),
            "<body style='background: #ffffff;'><b>x</b> after</body>");
  EXPECT_EQ(Render(h, records, ""), "[&lt;b&gt;x&lt;/b&gt;] after");
}

TEST(ElementDispatch, DocumentMarkersSwitchOnlyToRegisteredHandles) {
  RenderHarness h;
  h.SetRecords(CdStream{Text("[<!--$hNote=4242-->]"), Text("x")});
  render_info* c = h.Prepare({"HTML", "Generation=Fragment SuppressFonts=all BrixLinks=Yes"});
  // Kept for comparison and to restore the item after the run that does switch.
  const uint32_t own = h.item().Handle;
  // The handle is not written out.
  EXPECT_EQ(h.Run().output, "<body style='background: #ffffff;'><!---->x</body>");
  EXPECT_EQ(h.item().Handle, own);  // not registered: nothing switches

  c = h.Prepare({"HTML", "Generation=Fragment SuppressFonts=all BrixLinks=Yes"});
  // Registration has to come between Prepare and Run, because the handle is recorded in the
  // context that Prepare returned.
  ASSERT_EQ(RegisterCapsuleHandle(c, kCapsuleNote, 4242), 1);
  h.Run();
  EXPECT_EQ(h.item().Handle, 4242u);
  // The item would otherwise keep 4242 into the next part of the test.
  h.item().Handle = own;

  // A database marker for a database nobody registered opens nothing.
  h.SetRecords(CdStream{Text("[<!--$hDB=7$unid=0123456789ABCDEF0123456789ABCDEF-->]")});
  c = h.Prepare({"HTML", "Generation=Fragment SuppressFonts=all BrixLinks=Yes"});
  // Taken after Prepare and compared after the run: the refused marker must leave the item on the
  // note it had. The marker's own text is dropped from the comment, while the unid part stays.
  const uint32_t connected = h.item().Handle;
  EXPECT_EQ(h.Run().output,
            "<body style='background: #ffffff;'><!--$unid=0123456789ABCDEF0123456789ABCDEF-->"
            "</body>");
  EXPECT_EQ(c->CapsuleNoteOpened, 0);
  EXPECT_EQ(c->CapsuleDatabase, 0);
  EXPECT_EQ(h.item().Handle, connected);
}

TEST(ElementDispatch, RegistrationIsBounded) {
  RenderHarness h;
  h.SetRecords(CdStream{Text("x")});
  render_info* c = h.Prepare({"HTML", "Generation=Fragment "});
  // An unknown kind and a zero handle are both refused. Neither uses up a slot, as the loop below
  // can still fill them all.
  EXPECT_EQ(RegisterCapsuleHandle(c, 3, 1), 0);
  EXPECT_EQ(RegisterCapsuleHandle(c, kCapsuleDatabase, 0), 0);
  for (uint32_t i = 1; i <= kCapsuleHandleSlots; ++i)
    EXPECT_EQ(RegisterCapsuleHandle(c, kCapsuleDatabase, i), 1);
  // Both kinds share the same slots, so a table full of database handles refuses a note handle
  // too.
  EXPECT_EQ(RegisterCapsuleHandle(c, kCapsuleNote, 99), 0);
  EXPECT_TRUE(IsCapsuleHandleRegistered(c, kCapsuleDatabase, 5));
  // A handle counts together with its kind: 5 is registered as a database and not as a note.
  EXPECT_FALSE(IsCapsuleHandleRegistered(c, kCapsuleNote, 5));
}

// Justification 0 is left, 1 right and 3 centred; with 2 the rules below carry no alignment. The
// flag bit marks right-to-left text, which turns left into right.
testsupport::ParagraphDefinition Definition(uint16_t justification, bool rtl) {
  testsupport::ParagraphDefinition d;
  d.justification = justification;
  if (rtl) d.flags2 |= 0x4000;
  return d;
}

TEST(ElementDispatch, RuleForms) {
  const uint8_t red[3] = {255, 0, 0}, blue[3] = {0, 0, 255};
  // Widths and heights are divided by 15 and rounded down: 1440 gives 96, and 144 gives 9 rather
  // than 9.6. A percent width is written as it stands. The tail holds the rule and, where the rule
  // needs one, the colour or gradient record that follows it.
  struct Row {
    const char* name;
    uint16_t justification;
    bool rtl;
    CdStream tail;
    std::string options;
    std::string expected;
  } rows[] = {
      {"font tags without colour", 3, false, CdStream{testsupport::RuleRecord(0, 1440, 144)},
       "StandardFontTags=Yes", "<hr align='center' width=\"96\" size=\"9\">"},
      {"right-to-left, left-aligned", 0, true, CdStream{testsupport::RuleRecord(0, 1440, 144)},
       "StandardFontTags=Yes", "<hr align='right' width=\"96\" size=\"9\">"},
      {"percent width, no shade", 1, false, CdStream{testsupport::RuleRecord(4 | 8, 50, 144)},
       "StandardFontTags=Yes", "<hr align='right' width=\"50%\" size=\"9\" noshade='noshade'>"},
      {"styles without font tags", 0, false, CdStream{testsupport::RuleRecord(0, 1440, 144)}, "",
       "<hr align='left' style=\"width: 96px;height: 9px;\">"},
      {"a colour", 2, false,
       CdStream{testsupport::RuleRecord(1, 1440, 144), testsupport::ColourValueRecord(1, 255, 0, 0)}, "",
       "<hr style=\"background-color:rgb(255,0,0);width: 96px;height: 9px;\">"},
      {"a gradient", 2, false,
       CdStream{testsupport::RuleRecord(3, 1440, 144),
                testsupport::GradientColourRecord(0x11, red, blue)},
       "",
       "<hr style=\"background:linear-gradient(to bottom, rgb(255,0,0), rgb(0,0,255));"
       "width: 96px;height: 9px;\">"},
      {"a transparent gradient", 2, false,
       CdStream{testsupport::RuleRecord(3, 1440, 144),
                testsupport::GradientColourRecord(0x15, red, blue)},
       "CSS3=rgba",
       "<hr style=\"background:linear-gradient(to bottom, rgba(255,255,255,.0), rgb(0,0,255));"
       "width: 96px;height: 9px;\">"},
      {"XHTML", 2, false, CdStream{testsupport::RuleRecord(0, 1440, 144)}, "",
       "<hr style=\"width: 96px;height: 9px;\" />"},
  };
  for (const Row& row : rows) {
    RenderHarness h;
    // The alignment of a rule comes from its paragraph, so a definition and a reference to it go
    // before the rule.
    CdStream records{testsupport::PabDefinitionRecord(Definition(row.justification, row.rtl)),
                     testsupport::PabReferenceRecord(1)};
    records.Add(row.tail);
    h.SetRecords(records);
    // The name is more than a label here: it selects the output flavour for the last row.
    const bool xhtml = std::string(row.name) == "XHTML";
    const testsupport::RenderResult r =
        h.Render({xhtml ? "XHTML" : "HTML", "Generation=Fragment SuppressFonts=all " + row.options});
    // The rule as it stands after whatever its paragraph opened.
    const size_t rule = r.output.find("<hr");
    // Must end the test on failure, because substr would throw for a position of npos.
    ASSERT_NE(rule, std::string::npos) << row.name;
    // Compares just as many characters as expected, so markup after the rule is not checked.
    EXPECT_EQ(r.output.substr(rule, row.expected.size()), row.expected) << row.name;
  }
}

TEST(ElementDispatch, AnchorsAndEPubParagraphs) {
  RenderHarness h;
  EXPECT_EQ(Render(h, CdStream{testsupport::AnchorRecord("top&\"x")}, ""),
            "<div id=\"top&amp;&quot;x\"></div>");
  h.SetRecords(CdStream{Text("bare")});
  render_info* c = h.Prepare({"HTML", "Generation=Fragment SuppressFonts=all"});
  c->OptionFlagsE |= genopt::EPubOutput;
  // The EPUB head writes the top anchor in a paragraph of its own.
  EXPECT_EQ(h.Run().output, "<p><a id=\"_TOP_\"></a></p><p>bare</p>");
  // Text inside an open block gets no paragraph of its own (a nested run: the
  // head of a top run closes what was open before it).
  c = h.Prepare({"HTML", "Generation=Fragment SuppressFonts=all"});
  c->OptionFlagsE |= genopt::EPubOutput;
  // Records a closing tag without writing its opening one, which is enough to make the context
  // look as if a block were open. The nested call leaves that block open, so no closing tag shows
  // up in the output.
  PushOpenElement(c, 0, "</div>");
  EXPECT_EQ(ProcessXMLStream(c, 0, 1, 0), 0);
  EXPECT_EQ(h.Output(), "bare");
}

TEST(ElementDispatch, TableRecordsInTheTopCall) {
  RenderHarness h;
  h.SetRecords(CdStream{testsupport::TableEndRecord(), Text("x")});
  render_info* c = h.Prepare({"HTML", "Generation=Fragment SuppressFonts=all"});
  // The table end as the top call meets it, with a table open (the head of a
  // top run closes what was open before it, so the step is taken alone).
  PushOpenElement(c, 0, "</table>");
  int skip_it = 0;
  int after = 0;
  // One dispatch step with depth and signature zero, as the top call makes it. It closes the open
  // table and moves on to the next record.
  EXPECT_EQ(ProcessXMLElementRecord(c, 0, 0, 0, &skip_it, &after), 0);
  EXPECT_EQ(h.Output(), "</table>");
  EXPECT_EQ(c->CurrentRecord, h.Records()[1]);
  c = h.Prepare({"HTML", "Generation=Fragment SuppressFonts=all"});
  // The same table end with no table open writes nothing, and the run goes on to the text.
  EXPECT_EQ(h.Run().output, "x");
  // A cell in a nested call ends it there.
  h.SetRecords(CdStream{Text("a"), testsupport::TableCellRecord({}), Text("b")});
  c = h.Prepare({"HTML", "Generation=Fragment SuppressFonts=all"});
  // Unlike an END record, the cell is not stepped over: CurrentRecord stays on it so that the
  // caller can handle it. The call also leaves the context at the start of a block.
  EXPECT_EQ(ProcessXMLStream(c, 163, 1, 0), 0);
  EXPECT_EQ(h.Output(), "a");
  EXPECT_EQ(c->CurrentRecord, h.Records()[1]);
  EXPECT_EQ(c->AtBlockStart, 1);
}

TEST(ElementDispatch, FontTagsPutTheParagraphAlignmentBeforeATable) {
  RenderHarness h;
  h.SetRecords(CdStream{testsupport::PabDefinitionRecord(Definition(3, false)),
                        testsupport::PabReferenceRecord(1), testsupport::TableBeginRecord(),
                        testsupport::TableEndRecord()});
  render_info* c = h.Prepare({"HTML", "Generation=Fragment StandardFontTags=Yes SuppressFonts=all"});
  // Prepare has already collected the definition, so index 1 below refers to one that exists.
  ASSERT_EQ(c->ParagraphDefCount, 1);
  c->ParagraphDefIndex = 1;  // the paragraph renderer's choice
  h.Run();
  // Justification 3 appears as an align attribute on a div, the form used with font tags. The
  // check covers its presence, not its place in the output.
  EXPECT_NE(h.Output().find("<div align='center'>"), std::string::npos) << h.Output();
}

TEST(ElementDispatch, UnknownRecordsArePassedOver) {
  RenderHarness h;
  // Unhandled records stand before and between the texts, with and without a body. They must
  // neither write anything nor break the text, so a and b come out joined.
  EXPECT_EQ(Render(h,
                   CdStream{testsupport::PlainRecord(0xFF99, 6), Text("a"),
                            testsupport::PlainRecord(0xFFCD), testsupport::PlainRecord(166, 4),
                            Text("b")},
                   ""),
            "ab");
}

TEST(ElementDispatch, SignatureTests) {
  // The start signature comes first and the end second. 0xFFAD is closed by a different signature,
  // 174, whereas an ordinary group is closed by its own. Sharing 174 with other starts isn't
  // assumed: 0xFFA9 is refused.
  EXPECT_TRUE(IsMatchingEndRecord(0xFFAD, 174));
  EXPECT_TRUE(IsMatchingEndRecord(0x0101, 0x0101));
  EXPECT_FALSE(IsMatchingEndRecord(0xFFA9, 174));
  for (uint16_t s : {153, 192, 0xFFAD, 0xFFFB}) EXPECT_TRUE(IsElementStartSignature(s));
  // 174 ends an element and does not start one, so only the combined test below accepts it.
  EXPECT_FALSE(IsElementStartSignature(174));
  EXPECT_TRUE(IsElementStartOrEndSignature(174));
}

}  // namespace
