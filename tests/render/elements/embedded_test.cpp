// Embedded controls and views through the hotspot renderer: controls as
// disabled inputs and text areas with the stored text and the
// placeholder's style, the time-zone and colour pickers (decided by the
// records before the control record), and the embedded
// view's div with the options its collection is built with.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "render/elements/embedded_parts.h"
#include "render/render_parts.h"
#include "session/collection_services.h"
#include "tests/support/cd_records.h"
#include "tests/support/cd_records_edits.h"
#include "tests/support/cd_records_forms.h"
#include "tests/support/cd_records_render.h"
#include "tests/support/render_harness.h"
#include "tests/support/shown_messages.h"

namespace {

using testsupport::Bytes;
using testsupport::ByteWriter;
using testsupport::CdStream;
using testsupport::Record;

// The tests build rich-text records by hand, run them through a RenderHarness and search the
// returned markup for substrings. Element sets the records under test between the words "before"
// and "after", Render runs them and expects status 0, and Between cuts out what was written
// between those words, so that a check sees the element's own markup. The view tests also read the
// messages shown to the host, unregister and restore the shared collection services, and call the
// option and category functions directly on a prepared context. The order of the records handed to
// Element is part of what is tested.
constexpr uint16_t kControlHotspot = 28, kViewHotspot = 19;

// The length field counts the bytes of the std::string, so a NUL put at its end is stored and
// counted too. The cast to 16 bits limits data to 65535 bytes.
Bytes HotspotBegin(uint16_t type, const std::string& data = "") {
  ByteWriter w;
  w.U16(type).U32(0).U16(static_cast<uint16_t>(data.size())).Text(data);
  return Record(0xFFAD, w.Take());
}

Bytes Control(uint16_t type, uint32_t flags) { return testsupport::EmbeddedControlRecord(type, flags); }

// Width and height are in twips, 1440 to the inch: the default width of 2880 comes out as 2.00in.
// With bit 0x1 set in flags the width is a percentage instead.
struct Placeholder {
  uint32_t flags = 0;
  uint16_t width = 2880, height = 420;
  uint16_t background_flags = 0, text_flags = 0;
};

// The offsets in the padding count four bytes ahead of the payload: ten payload bytes reach offset
// 14, zeros fill up to 36 where the background flags stand, and the record ends at 62. The colours
// are fixed, background 10,20,30 and text 40,50,60, so that a mix-up of the two shows in the
// style.
Bytes PlaceholderRecord(const Placeholder& p) {
  ByteWriter w;
  w.U16(0).U32(p.flags).U16(p.width).U16(p.height).Zeros(36 - 14);
  w.U16(p.background_flags).U8(10).U8(20).U8(30).U8(0).U16(p.text_flags).U8(40).U8(50).U8(60).Zeros(62 - 47);
  return Record(0xFFEA, w.Take());
}

// The records go between the hotspot's begin and end in the order given, which decides whether a
// picker finds its text. "after" gets a paragraph of its own behind the closed hotspot.
CdStream Element(const std::vector<Bytes>& records, uint16_t type = kControlHotspot, const std::string& data = "") {
  CdStream s = CdStream::TextParagraphs({"before"});
  s.Add(testsupport::BeginRecord(0xFFAD)).Add(HotspotBegin(type, data));
  for (const Bytes& r : records) s.Add(r);
  s.Add(testsupport::HotspotEndRecord()).Add(testsupport::EndRecord(174));
  s.Add(testsupport::ParagraphRecord()).Add(testsupport::PabReferenceRecord(1)).Add(testsupport::TextRecord("after"));
  return s;
}

// A status other than 0 is recorded without stopping the test, and the output is still returned
// for the caller's checks. A new harness for each call keeps options and records of one case out
// of the next.
std::string Render(const CdStream& records, const std::string& options = "") {
  testsupport::RenderHarness h;
  h.SetRecords(records);
  const testsupport::RenderResult r = h.Render({"HTML", options});
  EXPECT_EQ(r.status, 0) << r.output;
  return r.output;
}

// The 6 skips the word "before" itself. When "after" is not found behind it, the whole output
// comes back, so that a failure message shows everything written.
std::string Between(const std::string& out) {
  const size_t from = out.find("before") + 6, to = out.find("after");
  return from <= to && to != std::string::npos ? out.substr(from, to - from) : out;
}

Bytes Text(const std::string& t) { return testsupport::TextRecord(t); }

TEST(EmbeddedControls, RenderAsDisabledInputs) {
  struct Case {
    const char* name;
    std::vector<Bytes> records;
    std::string options;
    std::string expected;  // a part of what stands between the texts around the control
  };
  // Bit 0x1 turns the width of 100 into "99%", while the height stays in twips: 2880 / 1440 gives
  // "2.00in". Both colour flags are 1, so both colours are expected.
  Placeholder wide;
  wide.flags = 0x1 | 0x4000 | 0x8;
  wide.width = 100;
  wide.height = 2880;
  wide.background_flags = 1;
  wide.text_flags = 1;
  // The 8 suppresses the background colour although the 1 beside it is set. The expected style
  // holds the width alone, 2880 / 1440 = 2.00in.
  Placeholder off;
  off.background_flags = 1 | 8;
  // With this placeholder the time-zone control gets a height as well; without one, in the "time
  // zone east" case, its style has just the width of 96px.
  Placeholder picker;
  picker.width = 1440;
  picker.height = 780;
  // The sign of a zone turns round: "Z=5" is GMT-05:00 and "Z=-10" is GMT+10:00. In a longer
  // number the last two digits are the hours, so "Z=0530" gives 30 hours and 05 minutes, and an
  // empty zone gives an unpadded "-0:00". A colour text drops its first two digits: "00ff8000"
  // becomes #ff8000.
  const Case cases[] = {
      {"read-only text box", {Control(0, 1), Text("a <b> & \"c\"")}, "",
       "<textarea readonly=\"readonly\" rows=\"1\" cols=\"60\">a &lt;b&gt; &amp; &quot;c&quot;</textarea>"},
      {"text box", {Control(0, 0), Text("a <b>")}, "",
       "<input type=\"text\" disabled=\"disabled\" value=\"a &lt;b&gt;\" />"},
      {"text runs join in one value", {Control(0, 0), Text("one "), Text("two")}, "", "value=\"one two\" />"},
      {"form element class", {Control(3, 1), Text("x")}, "OpenFormElement=Yes",
       "<input type=\"text\" disabled=\"disabled\" class=\"domino-field\" value=\"x\" />"},
      {"placeholder style", {PlaceholderRecord(wide), Control(0, 0), Text("x")}, "",
       "value=\"x\" style=\"color:rgb(40,50,60);background-color:rgb(10,20,30);width:99%;height:2.00in;"
       "overflow-y:scroll;\" />"},
      {"colour switched off", {PlaceholderRecord(off), Control(0, 0)}, "", " style=\"width:2.00in;\" />"},
      {"time zone east", {Text("Z=5$DO=0"), Control(6, 0)}, "", "value=\"GMT-05:00\" style=\"width:96px;\" />"},
      {"time zone west", {Text("Z=-10"), Control(6, 0)}, "", "value=\"GMT+10:00\""},
      {"time zone plus", {Text("Z=+3"), Control(6, 0)}, "", "value=\"GMT-03:00\""},
      {"time zone minutes", {Text("Z=0530"), Control(6, 0)}, "", "value=\"GMT-30:05\""},
      {"time zone empty", {Text("Z="), Control(6, 0)}, "", "value=\"GMT-0:00\""},
      {"time zone name", {PlaceholderRecord(picker), Text("Paris<"), Control(6, 0)}, "",
       "<input type=\"text\" disabled=\"disabled\" value=\"Paris&lt;\" style=\"width:96px;height:48px;\" />"},
      {"colour", {Text("00ff8000"), Control(7, 0)}, "",
       "<input type=\"color\" disabled=\"disabled\" value=\"#ff8000\" style=\"width:96px;padding:0;\" />"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string between = Between(Render(Element(c.records), c.options));
    EXPECT_NE(between.find(c.expected), std::string::npos) << between;
  }
}

// A text area shows its text as it is: each line end of the stored text (a
// NUL of the text record, or CR LF) is a line end of the area, not markup,
// which a text area would show as it stands.
TEST(EmbeddedControls, ATextAreaKeepsTheLinesOfItsText) {
  // The NUL is added as a char to a std::string, which keeps it; inside a plain literal it would
  // end the text after "one".
  const std::string text = std::string("one") + '\0' + "two\r\nthree";
  for (const char* flavour : {"HTML", "XHTML"}) {
    SCOPED_TRACE(flavour);
    testsupport::RenderHarness h;
    h.SetRecords(Element({Control(0, 1), Text(text)}));
    const testsupport::RenderResult r = h.Render({flavour, ""});
    ASSERT_EQ(r.status, 0);
    const std::string between = Between(r.output);
    const size_t open = between.find("cols=\"60\">"), close = between.find("</textarea>");
    // Both positions must be known before the arithmetic below, so a missing tag ends the test
    // here.
    ASSERT_NE(open, std::string::npos) << between;
    ASSERT_NE(close, std::string::npos) << between;
    // The 10 is the length of the searched text cols="60">, so the cut starts at the first
    // character of the area's content.
    std::string area = between.substr(open + 10, close - open - 10);
    // With carriage returns taken out, LF and CR LF both pass as line ends, while a br tag or a
    // lost line would still fail the comparison.
    area.erase(std::remove(area.begin(), area.end(), '\r'), area.end());
    EXPECT_EQ(area, "one\ntwo\nthree") << between;
  }
}

// Render also expects status 0 here, so a control that cannot be drawn is not an error. The third
// case holds a zone text that works when it stands before the control.
TEST(EmbeddedControls, ControlsWithoutARenderingWriteNothing) {
  const std::vector<Bytes> cases[] = {
      {Control(9, 0), Text("x")},            // no such control
      {Text("short"), Control(7, 0)},        // a colour without its digits
      {Control(6, 0), Text("Z=5")},         // a time zone whose text follows the control
      {Text("x")},                           // no control record
  };
  for (const std::vector<Bytes>& records : cases) {
    const std::string between = Between(Render(Element(records)));
    EXPECT_EQ(between.find("<input"), std::string::npos) << between;
    EXPECT_EQ(between.find("<textarea"), std::string::npos) << between;
  }
}

// As in PlaceholderRecord the offsets count four bytes ahead of the payload: the formula's length
// ends at 14 and the formula starts at 32. By default the length is 0 and there is no formula.
Bytes EmbeddedView(const Bytes& formula = {}) {
  ByteWriter w;
  w.Zeros(8).U16(static_cast<uint16_t>(formula.size())).Zeros(32 - 14).Raw(formula);
  return Record(0xFFED, w.Take());
}

TEST(EmbeddedViews, DivWithTheViewsTable) {
  Placeholder p;
  p.flags = 0x1;
  p.width = 100;
  // The view's name stands in the hotspot's data with its closing NUL, seven bytes for "ByDate".
  const std::string out =
      Between(Render(Element({PlaceholderRecord(p), EmbeddedView(), testsupport::BorderRecord({})}, kViewHotspot,
                             std::string("ByDate") + '\0')));
  // Comparing the two positions demands that the first div in the output is the one with the
  // view's width, with no other div opened before it.
  EXPECT_EQ(out.find("<div style=\"width:99%; "), out.find("<div")) << out;
  EXPECT_NE(out.find("</div>"), std::string::npos) << out;
  // Without a view record, or without a view name, nothing is written; the
  // host is told of an element that names no view, and in which item.
  std::vector<std::string> shown;
  for (const CdStream& records : {Element({PlaceholderRecord(p)}, kViewHotspot, "ByDate"),
                                  Element({EmbeddedView()}, kViewHotspot, "")}) {
    testsupport::ShownMessages messages;
    const std::string none = Between(Render(records));
    EXPECT_EQ(none.find("<div style"), std::string::npos) << none;
    for (const std::string& text : messages.texts()) EXPECT_EQ(text.find("View ''"), std::string::npos) << text;
    shown = messages.texts();
  }
  // The vector is overwritten on each pass, so it now holds the messages of the last one, the view
  // record with an empty name. Comparing whole vectors also rules out a second message.
  EXPECT_EQ(shown, std::vector<std::string>{"TARNO: An embedded view in item 'Body' names no view; it is left out"});
}

// Without the collection's services no collection can write the view: the
// run fails, as when the view's block cannot be had, rather than showing an
// empty view as if it had none.
TEST(EmbeddedViews, WithoutTheCollectionServicesTheRunFails) {
  // The address must be taken before the hook is cleared, or there would be nothing to register
  // again.
  const CollectionServices* registered = &CollectionCalls();
  RegisterCollectionServicesHook(nullptr);
  // The harness is used directly because Render would report the failing status that this test
  // wants.
  testsupport::RenderHarness h;
  h.SetRecords(Element({EmbeddedView()}, kViewHotspot, std::string("ByDate") + '\0'));
  const testsupport::RenderResult r = h.Render({"HTML", ""});
  // The services come back straight after the run and before the checks, since other tests in this
  // process render views with them.
  RegisterCollectionServicesHook(registered);
  EXPECT_NE(r.status, 0) << r.output;
  EXPECT_EQ(Between(r.output).find("<div style"), std::string::npos) << r.output;
}

TEST(EmbeddedViews, CollectionOptions) {
  struct Case {
    const char* name;
    std::string run_options;
    std::string category;
    std::vector<std::string> present, absent;
  };
  // The blanks inside the expected parts matter: "MaxToAdd=5 " cannot match a longer number, and
  // the defaults must stand side by side in that order. A limit given by the caller replaces the
  // 30, so it must not appear a second time.
  const Case cases[] = {
      {"defaults", "", "", {"MaxToAdd=30", " EmbeddedView=Yes RichTextFields=No FieldTitles=Yes "},
       {"RestrictToCategory="}},
      {"caller's limit kept", "MaxToAdd=5", "", {"MaxToAdd=5 "}, {"MaxToAdd=30"}},
      {"category", "", "Cat A", {"RestrictToCategory='Cat A' "}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::RenderHarness h;
    h.SetRecords(CdStream::TextParagraphs({"x"}));
    render_info* context = h.Prepare({"HTML", c.run_options});
    // This is a copy, compared again after the call: EmbeddedViewOptions must build a text of its
    // own and leave the context's options as they were. A null OptionText counts as empty.
    const std::string before = context->OptionText ? context->OptionText : "";
    const std::string options = EmbeddedViewOptions(context, c.category);
    for (const std::string& part : c.present) EXPECT_NE(options.find(part), std::string::npos) << options;
    for (const std::string& part : c.absent) EXPECT_EQ(options.find(part), std::string::npos) << options;
    EXPECT_EQ(before, context->OptionText ? context->OptionText : "");
  }
}

// Without the C++ escapes the formula reads "Cat'A\"" + "B". Its result is Cat'A"B, and dropping
// the single and the double quote leaves CatAB.
TEST(EmbeddedViews, CategoryIsTheRestrictionFormulasResultWithoutQuotes) {
  const std::string compiled = testsupport::CompiledFormula("\"Cat'A\\\"\" + \"B\"");
  // An empty formula would make the first record the same as the second, which has none, so the
  // test stops here.
  ASSERT_FALSE(compiled.empty());
  testsupport::RenderHarness h;
  h.SetRecords(CdStream{EmbeddedView(Bytes(compiled.begin(), compiled.end())), EmbeddedView()});
  render_info* context = h.Prepare({"HTML", ""});
  const std::vector<cdrecord_info*> records = h.Records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(EmbeddedViewCategory(context, records[0]), "CatAB");
  EXPECT_EQ(EmbeddedViewCategory(context, records[1]), "");
}

}  // namespace
