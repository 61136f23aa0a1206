// The kinds of hotspot: computed text and popups, buttons, URL links and
// script events, collapsible sections, attachments and Notes links, each
// rendered through the record stream driver from stored records.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KavelCollection.h"
#include "KavelRTChunk.h"
#include "platform/attach.h"
#include "platform/charset.h"
#include "platform/database.h"
#include "platform/formula.h"
#include "platform/memory.h"
#include "render/elements/attachment_internal.h"
#include "render/elements/elements.h"
#include "tests/render/elements/picture_records.h"
#include "tests/support/cd_records.h"
#include "tests/support/cd_records_paragraphs.h"
#include "tests/support/cd_records_render.h"
#include "tests/support/cd_stream.h"
#include "tests/support/render_harness.h"
#include "tests/support/section_clicks.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"
#include "tests/support/xml_body_check.h"

namespace {

using testsupport::ByteWriter;
using testsupport::Bytes;
using testsupport::CdStream;
using testsupport::HotspotEndRecord;
using testsupport::Record;
using testsupport::RenderHarness;
using testsupport::ScriptEventRecord;
using testsupport::ScriptPartRecord;
using testsupport::TextRecord;

// Flag bits of a hotspot's begin record, combined with | in the tests. A result that replaces the
// text needs both kFormula, which marks the record's data as a compiled formula, and kComputed.
// kHighlight and kNoBorder choose between the looks of a popup.
constexpr uint32_t kNoBorder = 0x8, kFormula = 0x10, kComputed = 0x40000, kHighlight = 0x100000;

// Builds the begin record that both signatures share: a 16-bit type, 32-bit flags, a 16-bit data
// length and then the data itself. The length comes from data.size(), so zero bytes inside the
// data count: "two\0lines" is stored with length 9. The cast holds only data up to 65,535 bytes;
// the longest used here is 5,019.
Bytes Begin(uint16_t signature, uint16_t type, uint32_t flags, const std::string& data) {
  ByteWriter body;
  body.U16(type).U32(flags).U16(static_cast<uint16_t>(data.size())).Text(data);
  return Record(signature, body.bytes());
}

// A hotspot opened with this signature is ended by HotspotEndRecord(false) throughout these tests.
Bytes HotspotA9(uint16_t type, uint32_t flags, const std::string& data) { return Begin(0xFFA9, type, flags, data); }
// The counterpart of HotspotA9, ended by HotspotEndRecord() with its default argument. Keep the
// begin and end forms paired when adding a case.
Bytes HotspotV4(uint16_t type, uint32_t flags, const std::string& data) { return Begin(0xFFAD, type, flags, data); }

// Turns formula source into the bytes a formula hotspot stores. The string is built with an
// explicit length because compiled code can hold zero bytes. It is copied while the handle is
// still locked, since the pointer means nothing after the unlock and the free. EXPECT is used
// because a fatal ASSERT cannot stand in a function that returns a value.
std::string Compiled(const std::string& formula) {
  plat::DHANDLE handle = 0;
  uint32_t length = 0;
  EXPECT_EQ(plat::FormulaCompile(formula.data(), static_cast<uint32_t>(formula.size()), &handle, &length), 0);
  const auto* bytes = static_cast<const char*>(plat::MemLock(handle));
  std::string compiled(bytes, length);
  plat::MemUnlock(handle);
  plat::MemFree(handle);
  return compiled;
}

// Renders the records in a harness of its own, so no option or counter carries over from one call
// to the next. It also expects status 0, so each test that calls it checks that the rendering
// succeeded, even when the records hold bad data. Tests that must change the render_info between
// preparing and running drive the harness directly instead.
std::string Render(const std::vector<Bytes>& records, const std::string& options = "",
                   const std::string& flavour = "HTML") {
  RenderHarness h;
  CdStream stream;
  for (const Bytes& r : records) stream.Add(r);
  h.SetRecords(stream);
  const testsupport::RenderResult r = h.Render({flavour, options});
  EXPECT_EQ(r.status, 0);
  return r.output;
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Counts matches by searching again one character after the start of the last one, so overlapping
// matches count too: "aa" in "aaa" gives 2. The tag fragments counted here start with "<" and
// cannot overlap themselves.
size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// ---- computed text and popups

TEST(ComputedText, ResultReplacesThePlaceholderAndEmptyLeavesIt) {
  // A result of several values is written as one text joined with ";", here "a;b;c", and the text
  // up to the hotspot's end is dropped. Text after the end record must survive, which shows that
  // the dropping stops there.
  const std::string list = Render({HotspotA9(1, kFormula | kComputed, Compiled("\"a\":\"b\":\"c\"")),
                                   TextRecord("placeholder"), HotspotEndRecord(false), TextRecord(" after")});
  EXPECT_TRUE(Has(list, "a;b;c")) << list;
  EXPECT_FALSE(Has(list, "placeholder")) << list;
  EXPECT_TRUE(Has(list, "after"));
  // A formula that yields an empty text counts as having no result, so the stored text is kept
  // rather than replaced by nothing.
  const std::string empty = Render({HotspotA9(1, kFormula | kComputed, Compiled("\"\"")), TextRecord("placeholder"),
                                    HotspotEndRecord(false)});
  EXPECT_TRUE(Has(empty, "placeholder")) << empty;
}

// The whole placeholder gives way to the result, however many records of
// one run or of several runs it is stored in.
TEST(ComputedText, APlaceholderOfSeveralRecordsIsReplacedWhole) {
  testsupport::FontId other;
  // A style that differs from the default puts the second text record in a run of its own, which
  // the "two runs" case needs.
  other.attributes = 0x01;
  struct Case {
    const char* name;
    std::vector<Bytes> placeholder;
  } cases[] = {
      {"two records of one run", {TextRecord("place"), TextRecord("holder")}},
      {"two runs", {TextRecord("place"), TextRecord("holder", other)}},
  };
  for (const Case& k : cases) {
    std::vector<Bytes> records = {HotspotA9(1, kFormula | kComputed, Compiled("\"RESULT\""))};
    records.insert(records.end(), k.placeholder.begin(), k.placeholder.end());
    records.push_back(HotspotEndRecord(false));
    records.push_back(TextRecord(" after"));
    // The assertions search the whole output for short words such as "place", so nothing the
    // options let into the output may contain them.
    const std::string out = Render(records, "SuppressFonts=all Generation=Fragment");
    // Exactly one result is required: a renderer that replaced each text record on its own would
    // write "RESULT" twice for these two-record placeholders.
    EXPECT_EQ(Count(out, "RESULT"), 1u) << k.name << ": " << out;
    EXPECT_FALSE(Has(out, "holder")) << k.name << ": " << out;
    EXPECT_FALSE(Has(out, "place")) << k.name << ": " << out;
    EXPECT_TRUE(Has(out, " after")) << k.name << ": " << out;
  }
}

TEST(ComputedText, AFormulaThatFailsWritesNoCompiledBytes) {
  // The data is marked as a computed formula but is no valid compiled code. Its 9 bytes are the
  // two control bytes and the seven letters of "garbage". Render still expects status 0, so a
  // formula that cannot be evaluated must fall back to the stored text without failing the whole
  // run.
  const std::string out = Render({HotspotA9(1, kFormula | kComputed, std::string("\x01\x02garbage", 9)),
                                  TextRecord("placeholder"), HotspotEndRecord(false)});
  EXPECT_FALSE(Has(out, "garbage")) << out;
  EXPECT_TRUE(Has(out, "placeholder"));
}

// Each case names a piece of markup that must appear and one that must not, because the looks
// exclude each other. Without flags the popup gets a CSS border; StandardFontTags swaps that for a
// bgcolor attribute; the highlight flag gives a yellow background with no border; and kNoBorder
// leaves neither border nor grey.
TEST(Popup, StylesByFlagsAndLineBreaksInTheTitle) {
  struct Case {
    uint32_t flags;
    std::string options;
    std::string expected;
    std::string absent;
  } cases[] = {
      {0, "", "border:1px solid black;", "#ffff00"},
      {0, "StandardFontTags=Yes", "bgcolor=\"#c0c0c0\"", "border:1px solid black;"},
      {kHighlight, "", "background-color:#ffff00;", "border:1px"},
      {kNoBorder, "", "text-decoration: none;\"", "c0c0c0"},
  };
  for (const Case& k : cases) {
    // The explicit length 9 keeps the zero byte between the two words. Built from the bare
    // literal, the string would end after "two" and the separator would never reach the renderer.
    const std::string out = Render({HotspotA9(1, k.flags, std::string("two\0lines", 9)), TextRecord("x"),
                                    HotspotEndRecord(false)},
                                   k.options);
    EXPECT_TRUE(Has(out, k.expected)) << out;
    EXPECT_FALSE(Has(out, k.absent)) << out;
    EXPECT_TRUE(Has(out, "</abbr>")) << out;
  }
  // A carriage return and line feed in the popup text become numeric character references, and
  // quotes become entities. Written raw, the quotes around q would end the title attribute early.
  const std::string crlf = Render({HotspotA9(1, 0, "a\r\nb \"q\""), TextRecord("x"), HotspotEndRecord(false)});
  EXPECT_TRUE(Has(crlf, "title=\"a&#13;&#10;b &quot;q&quot;\"")) << crlf;
}

// ---- buttons

Bytes Button(const std::string& caption) {
  // The body is four 16-bit zeros, the four font bytes (face 1, bold, colour 0, 14 points) and the
  // caption. No length is stored for the caption, so it takes up the rest of the record.
  // FontStyleMappingsOfTheCaption depends on face 1 being used here.
  ByteWriter body;
  body.U16(0).U16(0).U16(0).U16(0).U8(1).U8(1).U8(0).U8(14).Text(caption);  // bold 14 pt
  return Record(0xFFAB, body.bytes());
}

// The colour record that follows a button, here the light grey E0E0E0. Its presence matters more
// than its colour: in CaptionsTabsAndTextButtons the button followed by it becomes a button
// element, while the one without it is written as bare text.
Bytes Background() {
  ByteWriter body;
  body.U16(1).U8(0xE0).U8(0xE0).U8(0xE0).U8(0);
  return Record(114, body.bytes());
}

TEST(Buttons, CaptionsTabsAndTextButtons) {
  const std::string plain = Render({HotspotA9(3, 0, ""), Button("Go"), Background(), HotspotEndRecord(false)});
  EXPECT_TRUE(Has(plain, "<button disabled=\"disabled\"")) << plain;
  EXPECT_TRUE(Has(plain, "Go")) << plain;
  EXPECT_TRUE(Has(plain, "</button>")) << plain;
  const std::string text = Render({HotspotA9(3, 0, ""), Button("OK"), Background(), HotspotEndRecord(false)},
                                  "TextButtons=Yes");
  EXPECT_TRUE(Has(text, "[OK]</b></span></div>")) << text;
  // PreserveTabs=2 turns the tab in the caption into two en spaces, so the expected text has the
  // entity twice between A and B.
  const std::string bare = Render({HotspotA9(3, 0, ""), Button("A\tB"), HotspotEndRecord(false)}, "PreserveTabs=2");
  EXPECT_FALSE(Has(bare, "<button")) << bare;
  EXPECT_TRUE(Has(bare, "A&#8194;&#8194;B")) << bare;
  const std::string empty = Render({HotspotA9(3, 0, ""), Button(""), HotspotEndRecord(false)}, "BrixLinks=Yes");
  EXPECT_TRUE(Has(empty, "<i>(disabled button)</i>")) << empty;
}

// One hotspot may hold several buttons. Each caption is written, but stored text between them is
// not, and normal output resumes after the end record.
TEST(Buttons, TwoButtonsAndNoTextBetween) {
  const std::string out = Render({HotspotA9(3, 0, ""), Button("One"), TextRecord("hidden"), Button("Two"),
                                  HotspotEndRecord(false), TextRecord("after")});
  EXPECT_TRUE(Has(out, "One"));
  EXPECT_TRUE(Has(out, "Two"));
  EXPECT_FALSE(Has(out, "hidden")) << out;
  EXPECT_TRUE(Has(out, "after"));
}

TEST(Buttons, FontStyleMappingsOfTheCaption) {
  // The caption's face 1 opens its mapping before the button; the mapping
  // stays open over following text of that face and closes before another.
  RenderHarness h;
  CdStream stream;
  // The faces run 2, 1, 1, 2: text, button caption, text, text. Only face 1 is mapped below, so
  // its element has to span exactly the button and "same".
  for (const Bytes& r : {TextRecord("before", {2, 0, 0, 10}), HotspotA9(3, 0, ""), Button("Go"), Background(),
                         HotspotEndRecord(false), TextRecord("same", {1, 0, 0, 10}), TextRecord("other", {2, 0, 0, 10})})
    stream.Add(r);
  h.SetRecords(stream);
  h.AddFaceMapping(0x04, 1, "<mark>", "</mark>");
  h.Prepare({"HTML", "SuppressFonts=all"});
  const std::string out = h.Run().output;
  // The positions are compared as a chain. std::string::npos is the largest size_t, so a missing
  // "same" or "</mark>" breaks the chain as surely as a wrong order does.
  const size_t open = out.find("<mark>"), button = out.find("<button"), same = out.find("same"),
               close = out.find("</mark>");
  ASSERT_NE(open, std::string::npos) << out;
  ASSERT_NE(button, std::string::npos) << out;
  EXPECT_LT(open, button) << out;
  EXPECT_LT(button, same) << out;
  EXPECT_LT(same, close) << out;
  EXPECT_LT(close, out.find("other")) << out;
  // The text "same" must use the mapping that the caption opened, so no second opening tag may
  // follow the first.
  EXPECT_EQ(out.find("<mark>", open + 1), std::string::npos) << out;
}

TEST(Buttons, ACaptionPastTheBlockIsFlushedOnTheWay) {
  RenderHarness h;
  CdStream stream;
  const std::string caption(3000, 'x');
  for (const Bytes& r : {HotspotA9(3, 0, ""), Button(caption), HotspotEndRecord(false)}) stream.Add(r);
  h.SetRecords(stream);
  render_info* c = h.Prepare({"HTML", ""});
  ASSERT_NE(c, nullptr);
  // The block size is set on the prepared render_info, between Prepare and Run. With 2,048 bytes
  // to a block, the caption of 3,000 letters cannot fit in one, so the output has to be flushed
  // while the caption is being written.
  c->BlockSize = 2048;
  const testsupport::RenderResult r = h.Run();
  EXPECT_EQ(r.status, 0);
  // Flushed blocks are kept for the caller here: the whole caption is there.
  EXPECT_NE(r.output.find(caption), std::string::npos);
}

// ---- links and script events

Bytes Attributes(const std::string& klass, const std::string& title) {
  // The second and fourth 16-bit fields carry the lengths of the class and the title. The two
  // strings follow end to end without terminators, so each length must match its string and the
  // order must stay class, then title.
  ByteWriter body;
  body.U16(0).U16(static_cast<uint16_t>(klass.size())).U16(0).U16(static_cast<uint16_t>(title.size())).U16(0).U16(0);
  body.Zeros(10).Text(klass).Text(title);
  return Record(0xFF7A, body.bytes());
}

// A link address kept in a record of its own rather than in the hotspot's data. Its length stands
// before the zero fields and the text follows without a terminator, so an empty address is a
// complete record with length 0.
Bytes ResourceURL(const std::string& url) {
  ByteWriter body;
  body.U32(0).U16(1).U16(0).U16(static_cast<uint16_t>(url.size())).U16(0).U16(0).Zeros(8).Text(url);
  return Record(0xFFF6, body.bytes());
}

TEST(HotspotLinks, URLsFromTextAndFormula) {
  // A formula with two values yields one address joined with ";", in the same way as computed text
  // does.
  const std::string list = Render({HotspotV4(11, 0x1000 | kFormula, Compiled("\"u1\":\"u2\"")), TextRecord("t"),
                                   HotspotEndRecord()});
  EXPECT_TRUE(Has(list, "<a href=\"u1;u2\">")) << list;
  // Three rewrites meet in one address: the space becomes %20, the ampersand becomes an entity
  // because it stands in an attribute, and the backslash becomes a forward slash. "a b&c\d"
  // therefore ends as "a%20b&amp;c/d".
  const std::string encoded = Render({HotspotV4(11, 0x1000, "a b&c\\d"), TextRecord("t"), HotspotEndRecord()},
                                     "URLEncodeFilenames=Yes");
  EXPECT_TRUE(Has(encoded, "href=\"a%20b&amp;c/d\"")) << encoded;
  // A quote inside the stored address must not end the href attribute; otherwise the rest of the
  // address would turn into an attribute of the anchor.
  const std::string quoted = Render({HotspotV4(11, 0x1000, "x\"onclick=\"y"), TextRecord("t"), HotspotEndRecord()});
  EXPECT_FALSE(Has(quoted, "\"onclick=\"")) << quoted;
}

// A long address is linked whole: a cut one would point elsewhere.
TEST(HotspotLinks, ALongURLIsLinkedWhole) {
  // The 19-character prefix and 5,000 letters give an address of 5,019 bytes. On failure only the
  // output's size is printed, which keeps the message readable.
  const std::string url = "http://example.com/" + std::string(5000, 'q');
  const std::string out = Render({HotspotV4(11, 0x1000, url), TextRecord("t"), HotspotEndRecord()});
  EXPECT_TRUE(Has(out, "<a href=\"" + url + "\">")) << out.size();
}

// A paragraph break inside a link closes the anchor with its paragraph, so the second paragraph
// needs an anchor of its own. The second variant stores the same link between an extra begin and
// end record pair, which must not change the result.
TEST(HotspotLinks, ALinkOverTwoParagraphsIsReopenedInTheSecond) {
  using testsupport::PabReferenceRecord;
  using testsupport::ParagraphRecord;
  const Bytes definition = testsupport::PabDefinitionRecord({});
  const std::vector<Bytes> variants[] = {
      {definition, PabReferenceRecord(1), HotspotV4(11, 0x1000, "http://x/"), TextRecord("one"), ParagraphRecord(),
       PabReferenceRecord(1), TextRecord("two"), HotspotEndRecord()},
      {definition, PabReferenceRecord(1), testsupport::BeginRecord(0xFFAD), HotspotV4(11, 0x1000, "http://x/"),
       TextRecord("one"), ParagraphRecord(), PabReferenceRecord(1), TextRecord("two"), HotspotEndRecord(),
       testsupport::EndRecord(0xFFAD)},
  };
  for (const std::vector<Bytes>& records : variants) {
    const std::string out = Render(records);
    const size_t two = out.find("two");
    ASSERT_NE(two, std::string::npos) << out;
    // Searching backwards from "two" finds the anchor nearest before it. The next check puts "one"
    // ahead of that anchor, which proves that it is a second opening and not the first one still
    // in force.
    const size_t last_open = out.rfind("<a href=\"http://x/\">", two);
    ASSERT_NE(last_open, std::string::npos) << out;
    EXPECT_LT(out.find("one"), last_open) << out;
    // The first closing tag after the anchor must also be the first one after "two"; if they
    // differ, the anchor was closed before it reached its text. Both searches would agree on npos
    // if no closing tag existed, which is why the following line asks for a real position.
    EXPECT_EQ(out.find("</a>", last_open), out.find("</a>", two)) << out;
    EXPECT_NE(out.find("</a>", two), std::string::npos) << out;
  }
}

// The hotspot itself carries no address here, so the anchor depends on the resource record alone.
// An empty address gives plain text without an anchor, and a filled one is escaped for the
// attribute.
TEST(HotspotLinks, AnEmptyResourceURLOpensNoAnchor) {
  const std::string out = Render({HotspotV4(0, 0, ""), ResourceURL(""), TextRecord("t"), HotspotEndRecord()});
  EXPECT_FALSE(Has(out, "<a ")) << out;
  const std::string url = Render({HotspotV4(0, 0, ""), ResourceURL("http://x/?a=1&b=2"), TextRecord("t"),
                                  HotspotEndRecord()});
  EXPECT_TRUE(Has(url, "<a href=\"http://x/?a=1&amp;b=2\">")) << url;
}

// XHTML spells the events' names in lower case.
TEST(HotspotLinks, TwoJavaScriptEventsShareOneAnchor) {
  // Each event record is followed by a part record with the script's text, and both events must
  // end up as attributes of a single anchor. The first script lacks its final semicolon and gets
  // "; " before "return false;", while the second already ends in one and gets "return false;"
  // directly.
  for (const char* flavour : {"HTML", "XHTML"}) {
    const std::string out =
        Render({HotspotV4(2, 0x200000, ""), ScriptEventRecord(1, 4, "a()"), ScriptPartRecord("a()"),
                ScriptEventRecord(5, 4, "b();"), ScriptPartRecord("b();"), TextRecord("t"), HotspotEndRecord()},
               "", flavour);
    const bool xhtml = flavour[0] == 'X';
    EXPECT_TRUE(Has(out, std::string("<a href=\"\" ") + (xhtml ? "onclick" : "OnClick") + "=\"a(); return false;\" " +
                             (xhtml ? "onmouseover" : "OnMouseOver") + "=\"b();return false;\">"))
        << out;
  }
}

// The class is compared without regard to case and must be a leading part of "WikiLink", or the
// whole of it. "wiki" and "WIKILINK" pass, "WikiLinks" is one letter too long, and an empty class
// is refused although it is formally a prefix of anything.
TEST(HotspotLinks, WikiClassesMatchALeadingPartOfWikiLink) {
  struct Case {
    std::string klass;
    bool link;
  } cases[] = {{"wiki", true}, {"WIKILINK", true}, {"WikiLinks", false}, {"", false}};
  for (const Case& k : cases) {
    RenderHarness h;
    CdStream stream;
    for (const Bytes& r : {HotspotV4(2, kFormula, ""), Attributes(k.klass, "My Page"), TextRecord("t"),
                           HotspotEndRecord()})
      stream.Add(r);
    h.SetRecords(stream);
    render_info* c = h.Prepare({"HTML", ""});
    char base[] = "//wiki/base?title=";
    // The render_info points into a local array that is destroyed before the harness is, so the
    // pointer is taken back to null right after the run.
    c->WikiBase = base;
    const std::string out = h.Run().output;
    c->WikiBase = nullptr;
    EXPECT_EQ(Has(out, "class=\"WikiLink\""), k.link) << k.klass << ": " << out;
    if (k.link) {
      // The link is the base with "http:" put before its leading "//" and the record's title added
      // to its end, where the space becomes "+".
      EXPECT_TRUE(Has(out, "http://wiki/base?title=My+Page")) << out;
    }
  }
}

// ---- sections

Bytes SectionBar(uint32_t flags, const std::string& title, bool colour_word = false) {
  // The body is the flags, four font bytes, an optional colour word, and the title with a closing
  // zero byte. The 0x4000000 bit and the extra 16-bit word have to be written together, since the
  // bit is what tells a reader to skip two bytes before the title.
  ByteWriter body;
  body.U32(flags | (colour_word ? 0x4000000u : 0u)).U8(1).U8(0).U8(0).U8(10);
  // A recognisable value: were it read as part of the title, its bytes CD AB would show up in the
  // output, and TitlesIdsAndExpansion looks for exactly those.
  if (colour_word) body.U16(0xABCD);
  body.Text(title);
  body.U8(0);
  return Record(0xFFAC, body.bytes());
}

// Sections are numbered in the order they appear, and each number forms a family of ids: the
// element itself, one ending in "h" and one ending in "c". Neither bar's flags may produce the
// right-pointing triangle, only the one that points down.
TEST(Sections, TitlesIdsAndExpansion) {
  const std::string out = Render({HotspotV4(12, 0, ""), SectionBar(0x2, "First", true), TextRecord("body"),
                                  HotspotEndRecord(), HotspotV4(12, 0, ""), SectionBar(0, "Second"),
                                  TextRecord("more"), HotspotEndRecord()},
                                 "BrixLinksSections=Yes");
  EXPECT_TRUE(Has(out, "id='sctn1'")) << out;
  EXPECT_TRUE(Has(out, "id='sctn1h'")) << out;
  EXPECT_TRUE(Has(out, "id='sctn1c'")) << out;
  EXPECT_TRUE(Has(out, "id='sctn2c'")) << out;
  EXPECT_TRUE(Has(out, ">First")) << out;
  EXPECT_FALSE(Has(out, "\xCD\xAB")) << out;
  EXPECT_TRUE(Has(out, "&#x25BC;")) << out;
  EXPECT_FALSE(Has(out, "&#x25B6;")) << out;
}

// A title whose markup passes a scratch text is cut, and the rendering goes
// on past its section.
// A title whose markup passes a scratch text is written whole, in both
// forms, and the rendering goes on.
TEST(Sections, ALongTitleIsWrittenWhole) {
  const std::string title(2000, '<');  // 8,000 bytes of markup
  for (const char* options : {"BrixLinksSections=Yes SectionsInCSS=Yes", "SectionsInCSS=Yes"}) {
    const std::string out = Render({HotspotV4(12, 0, ""), SectionBar(0x2, title), TextRecord("body"),
                                    HotspotEndRecord(), TextRecord("after")},
                                   options);
    EXPECT_TRUE(Has(out, "after")) << options;
    // The expected text is one unbroken run of 2,000 entities, so a title that is cut, or that
    // loses bytes where a buffer is passed, fails in either form.
    std::string markup;
    for (int i = 0; i < 2000; ++i) markup += "&lt;";
    EXPECT_TRUE(Has(out, markup)) << options;
  }
}

TEST(Sections, TheOpenParagraphBecomesTheSectionElement) {
  // The same records run with and without paragraph tags, because the tag that has to become the
  // section element differs between the two.
  for (const char* options : {"BrixLinksSections=Yes", "BrixLinksSections=Yes UsePTags=Yes"}) {
    const std::string out =
        Render({testsupport::PabDefinitionRecord({}), testsupport::PabReferenceRecord(1), TextRecord("lead"),
                testsupport::ParagraphRecord(), testsupport::PabReferenceRecord(1), HotspotV4(12, 0, ""),
                SectionBar(0, "Title"), TextRecord("body"), HotspotEndRecord()},
               options);
    const size_t section = out.find("class='RTSection0' id='sctn1'");
    ASSERT_NE(section, std::string::npos) << options << "\n" << out;
    // Steps back from the class attribute to the "<" of the tag that holds it, and requires that
    // tag to be a div.
    EXPECT_EQ(out.compare(out.rfind('<', section), 5, "<div "), 0) << options << "\n" << out;
    EXPECT_TRUE(Has(out, "id='sctn1'")) << out;
    size_t opened = 0, closed = 0;
    // The character after "<p" must be a space or ">", so that other elements whose names begin
    // with p are not counted as paragraphs.
    for (size_t at = out.find("<p"); at != std::string::npos; at = out.find("<p", at + 1))
      if (out[at + 2] == ' ' || out[at + 2] == '>') ++opened;
    for (size_t at = out.find("</p>"); at != std::string::npos; at = out.find("</p>", at + 1)) ++closed;
    // When an opening paragraph tag is turned into a div, its closing tag has to go as well. A tag
    // changed on one side only would make these two counts differ.
    EXPECT_EQ(opened, closed) << options << "\n" << out;
    EXPECT_LT(out.find("lead"), out.find("Title")) << out;
  }
}

// Text that the bar's paragraph holds before the section stays where it
// was when the paragraph's tag becomes the section element.
TEST(Sections, TextBeforeTheBarInItsParagraphStays) {
  for (const char* options : {"BrixLinksSections=Yes", "BrixLinksSections=Yes UsePTags=Yes"}) {
    const std::string out =
        Render({testsupport::PabDefinitionRecord({}), testsupport::PabReferenceRecord(1), TextRecord("Intro "),
                HotspotV4(12, 0, ""), SectionBar(0, "Title"), TextRecord("body"), HotspotEndRecord()},
               options);
    ASSERT_TRUE(Has(out, "id='sctn1'")) << options << "\n" << out;
    ASSERT_TRUE(Has(out, "Intro ")) << options << "\n" << out;
    EXPECT_LT(out.find("Intro "), out.find("Title")) << options << "\n" << out;
    // The body text is searched with the brackets around it, since the plain word would also match
    // the page's own body tag, which stands before the title.
    EXPECT_LT(out.find("Title"), out.find(">body<")) << options << "\n" << out;
  }
}

// The diagonal tab's slant grows with the title's length in characters,
// not in the bytes that store them.
TEST(Sections, TheDiagonalTabCountsTheTitlesCharacters) {
  ByteWriter extension;
  // The last field selects the look of the section's title: 2 is the diagonal tab measured here,
  // and TheTabLooksCloseEachCellOnce uses both 1 and 2.
  extension.U16(1).U16(128).U32(0).U32(2);
  std::string accented;
  // Fifty characters of two UTF-8 bytes each make 100 bytes. The step in the slant lies between 59
  // characters (1.5em) and 60 (3.0em), so a count of those bytes would pick the wide slant while a
  // count of characters keeps the narrow one.
  for (int i = 0; i < 50; ++i) accented += "\xC3\xA9";
  struct Case {
    const char* label;
    std::string title;
    const char* width;
  } cases[] = {
      {"59 letters", std::string(59, 'a'), "border-bottom: 1.5em"},
      {"60 letters", std::string(60, 'a'), "border-bottom: 3.0em"},
      {"50 accented letters", plat::Utf8ToLmbcs(accented), "border-bottom: 1.5em"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.label);
    const std::string out = Render({HotspotV4(12, 0, ""), SectionBar(0, k.title), Record(98, extension.bytes()),
                                    TextRecord("b"), HotspotEndRecord()},
                                   "BrixLinksSections=Yes");
    EXPECT_TRUE(Has(out, k.width)) << out;
  }
}

// The tab looks hold the title in one cell of a one-row table: each cell
// they open is closed once.
TEST(Sections, TheTabLooksCloseEachCellOnce) {
  auto count = [](const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  };
  for (uint32_t code : {1u, 2u}) {
    SCOPED_TRACE(code);
    ByteWriter extension;
    extension.U16(1).U16(128).U32(0).U32(code);
    const std::string out = Render({HotspotV4(12, 0, ""), SectionBar(0, "Tab"), Record(98, extension.bytes()),
                                    TextRecord("b"), HotspotEndRecord()},
                                   "BrixLinksSections=Yes");
    // The table must be there before its cells are compared; without one, both counts would be 0
    // and the comparison would hold with nothing tested.
    ASSERT_TRUE(Has(out, "<table class='RTSection")) << out;
    EXPECT_EQ(count(out, "<td"), count(out, "</td>")) << out;
    EXPECT_EQ(count(out, "<tr"), count(out, "</tr>")) << out;
  }
}

TEST(Sections, UntitledBarsAndTheGradientEnd) {
  // The bar ends right after its font bytes, or after the colour word: not even the zero byte of
  // an empty title follows. The reader therefore finds no bytes left for a title and must still
  // write the section's header.
  for (bool word : {false, true}) {
    ByteWriter body;
    body.U32(word ? 0x4000000u : 0u).U32(0);
    if (word) body.U16(0);
    const std::string out =
        Render({HotspotV4(12, 0, ""), Record(0xFFAC, body.bytes()), TextRecord("b"), HotspotEndRecord()},
               "BrixLinksSections=Yes");
    EXPECT_TRUE(Has(out, "id='sctn1h'")) << out;
  }
  ByteWriter white;
  // A colour record placed after the bar supplies one end of the title's gradient. White appears
  // as the first stop of the expected gradient, with black as the second.
  white.U16(1).U8(0xFF).U8(0xFF).U8(0xFF).U8(0);
  const std::string gradient = Render({HotspotV4(12, 0, ""), SectionBar(0x70000000u, "G"), Record(210, white.bytes()),
                                       TextRecord("b"), HotspotEndRecord()},
                                      "BrixLinksSections=Yes");
  EXPECT_TRUE(Has(gradient, "linear-gradient(to right, #ffffff, #000000)")) << gradient;
}

// A section's end closes the blocks and lists its body left open before its
// own two divs. A section whose end comes with no body (right after its
// bar) closes only a block on top of the element stack: a list item open
// around the section stays open.
TEST(Sections, TheEndClosesWhatItsBodyLeftOpen) {
  // A paragraph flag that makes definition 1 a bulleted list item. Definition 2 is a plain
  // paragraph, and the different ids let the cases choose between them by reference.
  constexpr uint16_t kBullet = 0x0400;
  const Bytes list = testsupport::PabDefinitionRecord(testsupport::PlainDefinition(1, 1440, kBullet));
  const Bytes plain = testsupport::PabDefinitionRecord(testsupport::PlainDefinition(2));
  struct Case {
    const char* label;
    std::vector<Bytes> before;  // records before the section
    std::vector<Bytes> body;    // the section's records after its bar
    // The exact order of the closing tags up to "after". In the first two cases what the body
    // opened closes ahead of the two divs; in the third the divs close first and the outer list
    // item stays open until after the following text.
    const char* expected;
  } cases[] = {
      {"a list item in the body", {}, {list, testsupport::PabReferenceRecord(1), TextRecord("item")},
       "item</li></ul></div></div>after"},
      {"a paragraph in the body", {}, {plain, testsupport::PabReferenceRecord(2), TextRecord("text")},
       "text</p></div></div>after"},
      {"no body, in a list item", {list, testsupport::PabReferenceRecord(1), TextRecord("lead")}, {},
       "</div></div>after</li></ul>"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.label);
    std::vector<Bytes> records = k.before;
    records.push_back(HotspotV4(12, 0, ""));
    records.push_back(SectionBar(0, "Title"));
    records.insert(records.end(), k.body.begin(), k.body.end());
    records.push_back(HotspotEndRecord());
    records.push_back(TextRecord("after"));
    // UsePTags matters for the middle case, whose expected text holds a closing paragraph tag.
    const std::string out = Render(records, "BrixLinksSections=Yes UsePTags=Yes");
    EXPECT_TRUE(Has(out, k.expected)) << out;
  }
}

// The classic form writes its own markup and leaves no container open: the
// section's end, a table cell holding it and the end of the run close
// nothing more of it.
TEST(Sections, TheClassicFormLeavesNoContainerToClose) {
  auto count = [](const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  };
  // The same section is rendered without BrixLinksSections in every case, which is what selects
  // the classic form. The cases differ only in the markup around the title and in whether a table
  // cell holds the section.
  const std::vector<Bytes> section{HotspotV4(12, 0, ""), SectionBar(0, "T"), TextRecord("body"), HotspotEndRecord()};
  struct Case {
    const char* label;
    bool in_cell;
    const char* options;
  } cases[] = {
      {"rule", false, ""},
      {"expand and collapse links", false, "SectionsInCSS=Yes"},
      {"the options' markup", false, "SectionOpenTag='<x>' SectionCloseTag='</x>'"},
      {"in a table cell", true, ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.label);
    std::vector<Bytes> records;
    // The cell must be open before the section's records and the table ended after them, so that
    // closing the cell is put to the test with a finished section inside.
    if (k.in_cell) records = {testsupport::TableBeginRecord(), testsupport::TableCellRecord({})};
    records.insert(records.end(), section.begin(), section.end());
    if (k.in_cell) records.push_back(testsupport::TableEndRecord());
    records.push_back(TextRecord("after"));
    const std::string out = Render(records, k.options);
    EXPECT_TRUE(Has(out, "after")) << out;
    // Opening and closing divs must balance: an end that closed a container the classic form never
    // opened would leave one "</div>" too many.
    EXPECT_EQ(count(out, "<div"), count(out, "</div>")) << out;
  }
}

// A section hotspot of the classic form opens and closes in a browser,
// however it opens, as often as it is clicked.
TEST(Sections, TheClassicFormOpensAndClosesInABrowser) {
  // The check runs the page's own script, so it is skipped rather than failed on a machine that
  // has no engine for it.
  if (!testsupport::HaveScriptEngine()) GTEST_SKIP() << "no script engine to run the page's script";
  // The two flags give sections that start in opposite states. The four recorded states must
  // therefore alternate in both runs, one run beginning with "collapse" and the other with
  // "expand".
  for (const uint32_t flags : {0x2u, 0x100u}) {
    const std::string page = Render({HotspotV4(12, 0, ""), SectionBar(flags, "T"), TextRecord("body"), HotspotEndRecord()},
                                    "SectionsInCSS=Yes");
    EXPECT_EQ(testsupport::SectionClickStates(page),
              flags == 0x2 ? "collapse\nexpand\ncollapse\nexpand\n" : "expand\ncollapse\nexpand\ncollapse\n")
        << page;
  }
}

// Hotspots nested deeper than the deepest depth share that depth: a
// section recorded there is closed before the next one takes its place, so
// every section element opened is closed and the text after each end stays.
TEST(Sections, SectionsNestedPastTheDeepestDepthCloseEveryElement) {
  auto count = [](const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  };
  // This count has to exceed the deepest depth the renderer records for hotspots. If that limit is
  // raised to this number or beyond, raise the count as well, or the shared depth is no longer
  // reached.
  constexpr int kSections = 52;
  std::vector<Bytes> records;
  for (int i = 0; i < kSections; ++i) {
    records.push_back(HotspotV4(12, 0, ""));
    records.push_back(SectionBar(0, "S" + std::to_string(i)));
    // The dot after the number keeps the searches apart: "in5." cannot match inside "in51.",
    // whereas "in5" would.
    records.push_back(TextRecord("in" + std::to_string(i) + "."));
  }
  // The sections have all been opened by now, so the ends close from the inside out: "out0."
  // follows the innermost section's end and "out51." the outermost one's.
  for (int i = 0; i < kSections; ++i) {
    records.push_back(HotspotEndRecord());
    records.push_back(TextRecord("out" + std::to_string(i) + "."));
  }
  const std::string out = Render(records, "BrixLinksSections=Yes SectionsInCSS=Yes");
  EXPECT_EQ(count(out, "<div"), count(out, "</div>")) << out;
  for (int i = 0; i < kSections; ++i) {
    EXPECT_TRUE(Has(out, "in" + std::to_string(i) + ".")) << i;
    EXPECT_TRUE(Has(out, "out" + std::to_string(i) + ".")) << i;
  }
}

// ---- Notes links

Bytes InlineLink(const std::string& comment, const std::string& server, const std::string& anchor) {
  // Builds a link to a note: the replica ID, the view's UNID, the note's UNID, and then three
  // texts that each end in a zero byte. An empty text still takes its zero byte, because the texts
  // are told apart by position. Each 32-bit word has a value of its own, which makes its place in
  // the rendered address easy to recognise.
  ByteWriter body;
  body.U32(0x11111111).U32(0x22222222);             // replica ID
  body.U32(0xA1).U32(0xA2).U32(0xA3).U32(0xA4);     // view UNID
  body.U32(0xB1).U32(0xB2).U32(0xB3).U32(0xB4);     // note UNID
  body.Text(comment).U8(0).Text(server).U8(0).Text(anchor).U8(0);
  return Record(0xFF92, body.bytes());
}

TEST(DocumentLinks, ServerModeURLAndIcon) {
  const std::string out = Render({TextRecord("x"), InlineLink("", "", "")}, "LinkURLDirectory=");
  EXPECT_TRUE(Has(out, "<a href=\"")) << out;
  const std::string server = Render({TextRecord("x"), InlineLink("", "", "")});
  // The words come out in swapped pairs, as eight hex digits each. The replica ID stored as
  // 11111111, 22222222 reads 2222222211111111, and a UNID stored as A1, A2, A3, A4 reads A2, A1,
  // A4, A3.
  EXPECT_TRUE(Has(server, "__2222222211111111.nsf/000000A2000000A1000000A4000000A3/000000B2000000B1000000B4000000B3?OpenDocument"))
      << server;
  EXPECT_TRUE(Has(server, "doclink.gif")) << server;
  EXPECT_TRUE(Has(server, "</a>")) << server;
}

// While a collection is exported the host answers a raised link event on
// the collection: its handler sets the collection's result word and texts,
// which name the link.
char g_collection_answer[] = "https://host/from-collection";
// Stands in for the host's link handler. The address is not returned but left on the object, where
// the renderer picks it up after the call. The cast is valid because the test registers this
// function on a KavelCollection.
uint16_t AnswerOnCollection(void* object, uint16_t, char*, uint16_t, plat::TIMEDATE, plat::UNIVERSALNOTEID,
                            plat::UNIVERSALNOTEID, char*, uint16_t, char*, uint16_t, char*, uint16_t) {
  auto* collection = static_cast<KavelCollection*>(object);
  collection->EventResultWord = 4;
  collection->EventResultTexts[0] = g_collection_answer;
  return 0;
}

TEST(DocumentLinks, TheHostAnswersOnTheCollectionBeingExported) {
  RenderHarness h;
  CdStream stream;
  for (const Bytes& r : {TextRecord("x"), InlineLink("", "", "")}) stream.Add(r);
  h.SetRecords(stream);
  KavelCollection collection(&h.session());
  collection.QueryLinkData = &AnswerOnCollection;
  render_info* c = h.Prepare({"HTML", "RaiseLinkEvent=Doc"});
  ASSERT_NE(c, nullptr);
  // The collection is attached only after Prepare, since it is state of the running export and not
  // an option. It is what makes the renderer look for the answer on this object.
  c->CollectionBeingExported = &collection;
  const std::string out = h.Run().output;
  EXPECT_TRUE(Has(out, "href=\"https://host/from-collection\"")) << out;
  // The host's answer takes the place of the usual server address, so no database name may remain
  // in the output.
  EXPECT_FALSE(Has(out, ".nsf")) << out;
}

// The same record as InlineLink makes, with a note UNID of zeros and three empty texts. Without a
// note to open, the link addresses the view itself, ending in "?OpenView", and shows the view
// icon.
Bytes ViewLink() {
  ByteWriter body;
  body.U32(0x11111111).U32(0x22222222);
  body.U32(0xA1).U32(0xA2).U32(0xA3).U32(0xA4);
  body.U32(0).U32(0).U32(0).U32(0);
  body.U8(0).U8(0).U8(0);
  return Record(0xFF92, body.bytes());
}

TEST(DocumentLinks, ViewLinksAndEPubLinksOutsideTheCollection) {
  const std::string view = Render({TextRecord("x"), ViewLink()});
  EXPECT_TRUE(Has(view, "__2222222211111111.nsf/000000A2000000A1000000A4000000A3?OpenView\"")) << view;
  EXPECT_TRUE(Has(view, "viewlink.gif")) << view;
  // EPUB: a link to a document the collection does not hold goes nowhere (a
  // book holds no script URLs).
  RenderHarness h;
  CdStream stream;
  for (const Bytes& r : {TextRecord("x"), InlineLink("", "", "")}) stream.Add(r);
  h.SetRecords(stream);
  render_info* c = h.Prepare({"HTML", ""});
  // Book output is switched on by a flag in the prepared render_info, not through the options
  // text. No collection is attached, so the linked document cannot be found in one.
  c->OptionFlagsE |= genopt::EPubOutput;
  const std::string out = h.Run().output;
  EXPECT_TRUE(Has(out, "href=\"#\"")) << out;
  EXPECT_FALSE(Has(out, "javascript:")) << out;
  EXPECT_FALSE(Has(out, ".nsf")) << out;
}

// Written to page files, a link to a document names the note's page file
// with the output's extension; "Extension=none" leaves it off.
TEST(DocumentLinks, PageFilesEndInTheExtension) {
  const struct {
    const char* options;
    const char* href;
  } cases[] = {{"Extension=.htm", "000000B2000000B1000000B4000000B3.htm\""},
               {"Extension=.html", "000000B2000000B1000000B4000000B3.html\""}};
  for (const auto& k : cases) {
    RenderHarness h;
    CdStream stream;
    for (const Bytes& r : {TextRecord("x"), InlineLink("", "", "")}) stream.Add(r);
    h.SetRecords(stream);
    // The third argument is the MIME switch, off here. The last one gives the page a file name,
    // and the links to other notes are then written as page files too.
    render_info* c = h.Prepare({"HTML", k.options, false, true, "/out/page.htm"});
    ASSERT_NE(c, nullptr);
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    c->OutputFile = file;
    const testsupport::RenderResult r = h.Run();
    std::string out;
    // The stream was last written to, and C requires a repositioning before it may be read. Going
    // back to the start also makes the loop see the whole page.
    std::rewind(file);
    // The character is held as an int, so that the end-of-file value cannot be confused with a
    // real byte of 0xFF.
    for (int ch; (ch = std::fgetc(file)) != EOF;) out.push_back(char(ch));
    std::fclose(file);
    // The file is closed by now, so the pointer is cleared to keep the harness from using it while
    // it is torn down.
    c->OutputFile = nullptr;
    // What was not yet written to the file is still in the result, so the two are joined before
    // the search. The link may stand in either part.
    out += r.output;
    EXPECT_TRUE(Has(out, k.href)) << k.options << "\n" << out;
    EXPECT_FALSE(Has(out, "?OpenDocument")) << out;
    EXPECT_FALSE(Has(out, "000000A2000000A1")) << out;  // no view part
  }
}

// A link icon goes to the image folder's icons folder once per run: a run
// that already wrote it leaves the file alone.
TEST(DocumentLinks, IconsAreWrittenOncePerRun) {
  testsupport::TempDataDir dir("link-icons-once");
  const std::string images = dir.path() + "/img";
  const std::string icon = images + "/icons/doclink.gif";
  auto read = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  for (const bool already_written : {false, true}) {
    std::filesystem::create_directories(images + "/icons");
    // The marker file is written again for each case, so the second run cannot be misled by the
    // icon of the first. The temporary stream closes at the end of the statement, which puts the
    // bytes on disk before the rendering starts.
    std::ofstream(icon, std::ios::binary) << "old";
    RenderHarness h;
    CdStream stream;
    for (const Bytes& r : {TextRecord("x"), InlineLink("", "", ""), InlineLink("", "", "")}) stream.Add(r);
    h.SetRecords(stream);
    render_info* c = h.Prepare({"HTML", "LocalDominoSymbols=Yes ImageDirectory='" + images + "'"});
    ASSERT_NE(c, nullptr);
    // Setting the mark before the run plays the part of an earlier write within the same run.
    c->DocLinkIconUsed = already_written ? 1 : 0;
    const testsupport::RenderResult r = h.Run();
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(c->DocLinkIconUsed, 1);
    // rfind with position 0 is a prefix test. The file must begin with the GIF signature exactly
    // when the mark was clear; when it was set, the old text must still be there.
    EXPECT_EQ(read(icon).rfind("GIF89a", 0) == 0, !already_written) << read(icon);
    EXPECT_TRUE(Has(r.output, "src=\"icons/doclink.gif\"")) << r.output;
  }
}

TEST(DocumentLinks, ServerHintsAndTitlesAreEscaped) {
  // WAICompliant makes the link's comment its title. From the hierarchical server name only the
  // common name goes into the address, with its quote escaped, while the organisation part is left
  // out.
  const std::string out =
      Render({TextRecord("x"), InlineLink("say \"hi\" <b>", "CN=Srv\"x/O=Org", "")}, "WAICompliant=Yes");
  EXPECT_TRUE(Has(out, "/Srv&quot;x/")) << out;
  EXPECT_FALSE(Has(out, "O=Org")) << out;
  EXPECT_TRUE(Has(out, "title=\"say &quot;hi&quot; &lt;b&gt;\"")) << out;
}

// The hotspot encloses both links and the text, so the second link record must neither nest
// another anchor inside the first nor replace it.
TEST(DocumentLinks, TwoLinkRecordsInOneHotspotOpenOneAnchor) {
  const std::string out = Render({HotspotA9(0, 0, ""), InlineLink("", "", ""), InlineLink("", "", ""),
                                  TextRecord("t"), HotspotEndRecord(false)});
  size_t count = 0;
  for (size_t at = out.find("<a "); at != std::string::npos; at = out.find("<a ", at + 1)) ++count;
  EXPECT_EQ(count, 1u) << out;
}

// A link hotspot over Notes links opens one anchor, from its first link
// record, around its text; one without a link record opens none and
// writes nothing of an anchor.
TEST(DocumentLinks, ALinkHotspotOpensOneAnchorOrNone) {
  // This flag marks a type 11 hotspot whose target comes from the link records inside it, in
  // contrast to 0x1000, with which the same type carries an address as its data.
  constexpr uint32_t kDocLinks = 0x1;
  struct Case {
    const char* name;
    std::vector<Bytes> links;
    size_t anchors;
  } cases[] = {
      {"two link records", {InlineLink("", "", ""), InlineLink("", "", "")}, 1},
      {"one link record", {InlineLink("", "", "")}, 1},
      {"no link record", {}, 0},
  };
  for (const Case& k : cases) {
    std::vector<Bytes> records = {TextRecord("before "), HotspotV4(11, kDocLinks, "")};
    records.insert(records.end(), k.links.begin(), k.links.end());
    for (const Bytes& r : {TextRecord("t"), HotspotEndRecord(), TextRecord(" after")}) records.push_back(r);
    const std::string out = Render(records, "Generation=Fragment", "XHTML");
    EXPECT_EQ(Count(out, "<a "), k.anchors) << k.name << ": " << out;
    EXPECT_EQ(Count(out, "</a>"), k.anchors) << k.name << ": " << out;
    // An anchor directly after a quote would mean that one opening tag was written into an
    // attribute of another.
    EXPECT_FALSE(Has(out, "\"<a")) << k.name << ": " << out;
    EXPECT_TRUE(Has(out, "before ")) << k.name << ": " << out;
    // Catches the tail of an unfinished tag: a hotspot without a link record must not leave a lone
    // ">" where its anchor would have ended.
    EXPECT_FALSE(Has(out, "before >")) << k.name << ": " << out;
    EXPECT_TRUE(Has(out, " after")) << k.name << ": " << out;
    // The XHTML flavour makes the fragment checkable as XML, which finds bad nesting that the
    // counts cannot see. The check runs only where the tool is installed.
    if (testsupport::HaveXmllint()) {
      EXPECT_EQ(testsupport::XmlBodyProblems(out), "") << k.name << ": " << out;
    }
  }
}

TEST(DocumentLinks, DisabledLinksWriteNothing) {
  const std::string out = Render({TextRecord("x"), InlineLink("c", "", "")}, "DisableDoclinks=Yes");
  EXPECT_FALSE(Has(out, "<a ")) << out;
}

// A disabled link leaves nothing of its opening even where its long title
// reached past a block handed to the host.
std::string* g_link_blocks = nullptr;
// Receives each finished block of output. The callback has no argument of the test's own, so the
// target string is reached through the global pointer, which must be set before the run starts.
// The text is appended by its length and is not assumed to end in a zero byte.
uint16_t CollectLinkBlock(void*, char* text, uint16_t length) {
  g_link_blocks->append(text, length);
  return 0;
}

TEST(DocumentLinks, ADisabledLinkWithALongTitleLeavesNoOpeningBehind) {
  RenderHarness h;
  CdStream stream;
  for (const Bytes& r : {TextRecord("x"), InlineLink(std::string(3000, 'c'), "", ""), TextRecord("after")})
    stream.Add(r);
  h.SetRecords(stream);
  // Both event options are needed along with the chunk's callback to send the output to the host
  // in blocks. WAICompliant puts the long comment into the link's title, and DisableDoclinks then
  // requires the whole opening to be taken back.
  render_info* c = h.Prepare({"HTML", "WAICompliant=Yes DisableDoclinks=Yes OutputToEvent=Yes OutputAllToEvent=Yes"});
  ASSERT_NE(c, nullptr);
  c->BlockSize = 1024;  // the title spans blocks
  KavelRTChunk chunk(&h.session(), &h.item());
  chunk.SetActOnText(CollectLinkBlock);
  c->RenderedChunk = &chunk;
  std::string whole;
  g_link_blocks = &whole;
  const testsupport::RenderResult r = h.Run();
  g_link_blocks = nullptr;
  // The chunk is a local that is destroyed before the harness, so the render_info must let go of
  // it first.
  c->RenderedChunk = nullptr;
  EXPECT_EQ(r.status, 0);
  // The text that never filled a block comes back in the result. Added after the collected blocks,
  // it completes the output in its original order.
  whole += r.output;
  EXPECT_FALSE(Has(whole, "<a ")) << whole;
  // No piece of the 3,000-letter title may remain, even though it is longer than two full blocks
  // of 1,024 bytes.
  EXPECT_FALSE(Has(whole, "ccc")) << whole;
  // Only the anchor is suppressed; the link's icon is still written, and its tag must be complete.
  EXPECT_TRUE(Has(whole, "doclink icon\" border=\"0\">")) << whole;
  EXPECT_TRUE(Has(whole, "after")) << whole;
}

TEST(DocumentLinks, AMissingIndexRendersTheBrokenLink) {
  ByteWriter body;
  // The record refers to a link by index 7 instead of holding the link itself. Nothing else in the
  // stream defines such a link, so the lookup fails and the broken-link picture is shown, with the
  // run still ending in status 0.
  body.U16(7).U8(0).U8(0).U8(0);
  const std::string out = Render({TextRecord("x"), Record(0xFF91, body.bytes())});
  EXPECT_TRUE(Has(out, "actn116.gif")) << out;
}

// ---- attachments

TEST(Attachments, ServerLinkAndEPubPictureNames) {
  // The data holds two zero-terminated names, the stored one and the one to show. The two names
  // and their terminators take 24 bytes, and the literal's own closing zero makes 25. The server's
  // address uses the stored name.
  const std::string link = Render({HotspotA9(4, 0, std::string("ATT5KQ2X.pdf\0report.pdf\0", 25)), TextRecord("icon"),
                                   HotspotEndRecord(false)});
  EXPECT_TRUE(Has(link, "/0/")) << link;
  EXPECT_TRUE(Has(link, "/$FILE/ATT5KQ2X.pdf\"")) << link;
  struct Case {
    // In book output the picture is named after the attachment with ".gif" added. "ATTX" has no
    // extension and takes ".doc" from the second name, giving "ATTX.doc.gif", while "pic.gif" with
    // an empty second name gives "pic.gif.gif".
    std::string data;
    std::string picture;
  } cases[] = {{std::string("ATTX\0a.doc\0", 11), "/ATTX.doc.gif\""}, {std::string("pic.gif\0\0", 9), "/pic.gif.gif\""}};
  for (const Case& k : cases) {
    RenderHarness h;
    CdStream stream;
    for (const Bytes& r : {HotspotA9(4, 0, k.data), TextRecord("i"), HotspotEndRecord(false)}) stream.Add(r);
    h.SetRecords(stream);
    render_info* c = h.Prepare({"HTML", ""});
    c->OptionFlagsE |= genopt::EPubOutput;
    const std::string out = h.Run().output;
    EXPECT_TRUE(Has(out, k.picture)) << out;
  }
}

// The server's links to an attachment and a picture name the database by
// its path below the data directory; a database elsewhere by its own path
// after one "/", never after two (a browser reads "//srv/..." as a host
// name).
TEST(Attachments, TheServerLinkNamesTheDatabaseByItsPath) {
  testsupport::TempDataDir elsewhere("elsewhere");
  RenderHarness h;
  CdStream stream;
  // One stream holds an attachment and a picture, so a single rendering shows how the database is
  // named in both kinds of address.
  for (const Bytes& r : {HotspotA9(4, 0, std::string("ATT1.pdf\0a.pdf\0", 16)), TextRecord("icon"),
                         HotspotEndRecord(false), picturetest::Graphic()})
    stream.Add(r);
  for (const Bytes& r : picturetest::Picture(1, picturetest::GifBytes(10))) stream.Add(r);
  h.SetRecords(stream);
  const std::string inside = h.Render({"HTML", ""}).output;
  EXPECT_TRUE(Has(inside, "<a href=\"/render.nsf/0/")) << inside;
  EXPECT_TRUE(Has(inside, " src=\"/render.nsf/0/")) << inside;

  testsupport::TestDatabase far(elsewhere.File("far.nsf"));
  ASSERT_EQ(far.path().front(), '/');
  // The harness's own handle is saved and put back after the second rendering. The other database
  // closes before the harness is destroyed, so its handle must not stay in the item.
  const uint32_t own = h.item().DatabaseHandle;
  h.item().DatabaseHandle = far.handle();
  const std::string outside = h.Render({"HTML", ""}).output;
  h.item().DatabaseHandle = own;
  EXPECT_TRUE(Has(outside, "<a href=\"" + far.path() + "/0/")) << outside;
  EXPECT_TRUE(Has(outside, " src=\"" + far.path() + "/0/")) << outside;
  // With an absolute path, simply adding "/" in front would start the address with two slashes.
  EXPECT_FALSE(Has(outside, "=\"//")) << outside;
}

// A name longer than the name fields hold is cut before an entity the cut
// would break, never inside it.
TEST(Attachments, ALongNameIsCutBeforeAnEntityNotInsideIt) {
  // The name itself is 255 bytes, but escaping grows it: after 253 letters the "&amp;" alone would
  // reach 258. A plain cut at 255 would leave "&a", so the title has to stop after the letters.
  const std::string name = std::string(253, 'n') + "&<";
  const std::string data = name + std::string(1, '\0') + name + std::string(1, '\0');
  const std::string out = Render({HotspotA9(4, 0, data), TextRecord("i"), HotspotEndRecord(false)}, "Ravelmont=Yes");
  EXPECT_TRUE(Has(out, " title=\"" + std::string(253, 'n') + "\" target=")) << out;
}

// The caption drawn under an attachment's icon holds at most 255 bytes of
// UTF-8 and ends between two characters, however long the name.
TEST(Attachments, TheIconCaptionEndsBetweenCharacters) {
  std::string accents, wide;
  // The two characters take two and three bytes in UTF-8, so the texts are 400 and 600 bytes long.
  for (int i = 0; i < 200; ++i) accents += "\xC3\xA9", wide += "\xE6\x97\xA5";
  EXPECT_EQ(AttachmentIconCaption("report.pdf"), "report.pdf");
  // The one- and two-letter prefixes shift where the characters fall against the limit. Of 255
  // bytes, "a" with two-byte characters can fill all (1 + 127 × 2), but two-byte characters alone
  // only 254.
  for (const std::string& utf8 : {accents, "a" + accents, wide, "ab" + wide}) {
    const std::string lmbcs = plat::Utf8ToLmbcs(utf8);
    // The name is first cut as a name field would cut it, to at most 255 bytes of the stored
    // character set and between whole characters. Its UTF-8 form can still be longer than 255
    // bytes, and that is the case the caption has to handle.
    const std::string name = lmbcs.substr(0, plat::WholeCharacterLength(plat::CS_LMBCS, lmbcs, 255));
    const std::string full = plat::LmbcsToUtf8(name);
    const std::string caption = AttachmentIconCaption(name.c_str());
    SCOPED_TRACE(full.size());
    EXPECT_LE(caption.size(), 255u);
    EXPECT_EQ(full.compare(0, caption.size(), caption), 0);
    if (full.size() > 255) {
      // A UTF-8 character has at most four bytes, so moving back to a boundary gives up at most
      // three: 255 - 3 = 252. The lower bound shows that the caption is not cut shorter than
      // needed.
      EXPECT_GE(caption.size(), 252u);
      // Bytes of the form 10xxxxxx continue a character. If the first byte left out has that form,
      // the caption ended inside one.
      EXPECT_NE(static_cast<unsigned char>(full[caption.size()]) & 0xC0, 0x80) << "cut inside a character";
    } else {
      EXPECT_EQ(caption, full);
    }
  }
}

// A name the document stores with folder parts is written as one file in
// the attachment folder, and the link names that file.
TEST(Attachments, TheLinkNamesTheFileAsWrittenOnDisk) {
  testsupport::TempDataDir dir("attachments");
  RenderHarness h;
  CdStream stream;
  for (const Bytes& r : {HotspotA9(4, 0, std::string("sub/a b.txt\0\0", 13)), TextRecord("i"), HotspotEndRecord(false)})
    stream.Add(r);
  h.SetRecords(stream);
  h.Prepare({"HTML", "AttachmentHandling=DISK AttachmentDirectory='" + dir.path() + "/files'"});
  // The file is attached to the note after Prepare and before Run, under exactly the name the
  // hotspot stores; the renderer looks it up by that name to write it out.
  ASSERT_EQ(plat::AttachBytes(h.item().Handle, "DATA", 4, "sub/a b.txt", 0), 0);
  const testsupport::RenderResult r = h.Run();
  EXPECT_EQ(r.status, 0);
  // The slash becomes an underscore, so the name cannot lead into a subfolder. The link below
  // repeats the changed name, with its space as it is.
  EXPECT_TRUE(std::filesystem::exists(dir.path() + "/files/sub_a b.txt"));
  EXPECT_TRUE(Has(r.output, "<a href=\"./sub_a b.txt\">")) << r.output;
}

TEST(Attachments, MailBodyNotes) {
  // The same attachment under three settings: NAME leaves an empty div whose id is the shown name,
  // REF writes a note about the attached file, and HideAttachments removes that note again. The
  // shown name is escaped in both places.
  const std::string data("ATT1\0a b&c.txt\0", 15);
  const std::string named = Render({HotspotA9(4, 0, data), TextRecord("i"), HotspotEndRecord(false)},
                                   "AttachmentHandling=NAME");
  EXPECT_TRUE(Has(named, "<div id=\"a b&amp;c.txt\"></div>")) << named;
  const std::string referenced = Render({HotspotA9(4, 0, data), TextRecord("i"), HotspotEndRecord(false)},
                                        "AttachmentHandling=REF");
  EXPECT_TRUE(Has(referenced, "<i>(Attached file: 'a b&amp;c.txt')</i>")) << referenced;
  const std::string hidden = Render({HotspotA9(4, 0, data), TextRecord("i"), HotspotEndRecord(false)},
                                    "AttachmentHandling=REF HideAttachments=Yes");
  EXPECT_FALSE(Has(hidden, "Attached file")) << hidden;
}

// A name longer than its field keeps a whole last character and a whole
// last entity: the cut falls before what it would split.
TEST(Attachments, ALongNameIsCutBetweenCharactersAndEntities) {
  struct Case {
    // What follows the run of letters: in one case a character that grows when it is escaped, in
    // the other a character of two bytes whose second byte would be the 256th.
    std::string tail;
    std::string note_end;
  } cases[] = {
      {"&b.txt", std::string(253, 'a') + "')</i>"},             // "&amp;" would be cut after "&a"
      {"\x10\x82z.txt", std::string(254, 'a') + "')</i>"},      // a two-byte character across the end
  };
  for (const Case& k : cases) {
    // The number of letters is chosen so that the critical character begins just before the
    // 255-byte limit: the entity would start at byte 254 and the two-byte character at byte 255.
    // Neither fits, so both are dropped whole and only the letters remain.
    const std::string file = std::string(k.tail[0] == '&' ? 253 : 254, 'a') + k.tail;
    const std::string out = Render({HotspotA9(4, 0, "ATT1" + std::string(1, '\0') + file + '\0'), TextRecord("i"),
                                    HotspotEndRecord(false)},
                                   "AttachmentHandling=REF");
    EXPECT_TRUE(Has(out, "<i>(Attached file: '" + k.note_end)) << out;
  }
}

// The first two cases share their options and differ only in the calendar flag, which changes the
// picture's source from a file name to a "cid:" reference. The last two differ in Ravelmont, which
// replaces the "cid:" link with the server's download address.
TEST(Attachments, MailBodyReferencesByMode) {
  const std::string data("ATT1\0a b&c.txt\0", 15);
  struct Case {
    std::string options;
    bool mime;
    bool no_images;  // the calendar output without pictures
    std::string expected;
  } cases[] = {
      {"AttachmentHandling=REF BrixLinks=Yes AttachmentLinks=Yes", false, false, "src=\"ATTIMG_1.gif\""},
      {"AttachmentHandling=REF BrixLinks=Yes AttachmentLinks=Yes", false, true, "src=\"cid:ATTIMG_1\""},
      {"AttachmentHandling=REF BrixLinks=Yes SeeAttachedMsg='Look: '", true, false, "<i>(Look: 'a b&amp;c.txt')</i>"},
      {"AttachmentHandling=REF Ravelmont=Yes XPage=Yes", true, false,
       "<a href=\"xsp/.ibmmodres/domino/OpenAttachment/"},
      {"AttachmentHandling=REF XPage=Yes", true, false, "<a href=\"cid:ATT1\" title=\"a b&amp;c.txt\""},
  };
  for (const Case& k : cases) {
    RenderHarness h;
    CdStream stream;
    for (const Bytes& r : {HotspotA9(4, 0, data), TextRecord("i"), HotspotEndRecord(false)}) stream.Add(r);
    h.SetRecords(stream);
    render_info* c = h.Prepare({"HTML", k.options, k.mime});
    ASSERT_NE(c, nullptr);
    // This output format is a bit in the prepared render_info and has to be set before Run.
    if (k.no_images) c->OutputFormat |= genopt::ICSNoImages;
    const std::string out = h.Run().output;
    EXPECT_TRUE(Has(out, k.expected)) << k.options << "\n" << out;
  }
}

// The records of the small picture an attachment hotspot shows as its icon.
std::vector<Bytes> IconPicture() {
  // The graphic record has to come first, as it announces the picture whose records follow. Both
  // are given the same 16 by 16 size.
  std::vector<Bytes> picture = {picturetest::Graphic(16, 16)};
  for (const Bytes& r : picturetest::Picture(1, picturetest::GifBytes(100), 16, 16)) picture.push_back(r);
  return picture;
}

// The caption wrapper of an attachment is closed with its link, by the
// caption of the picture or, without one, by the hotspot's end; each
// element once.
TEST(Attachments, TheCaptionWrapperClosesWithOrWithoutAPicture) {
  const std::string data("ATT1\0a.txt\0", 11);
  const std::vector<Bytes> picture = IconPicture();
  struct Case {
    const char* options;
    bool mime;
    bool with_picture;
  } cases[] = {
      {"UseAttachCaption=Yes", false, false},
      {"UseAttachCaption=Figure", false, false},
      {"UseAttachCaption=Yes AttachmentHandling=REF XPage=Yes", true, false},
      {"UseAttachCaption=Figure AttachmentHandling=REF XPage=Yes", true, false},
      {"UseAttachCaption=Yes", false, true},
      {"UseAttachCaption=Yes AttachmentHandling=REF XPage=Yes", true, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.options << " picture " << k.with_picture);
    RenderHarness h;
    CdStream stream;
    stream.Add(HotspotA9(4, 0, data));
    // With a picture, the caption written after it closes the wrapper; with plain text there is no
    // such moment, and the hotspot's end has to do it.
    if (k.with_picture)
      for (const Bytes& r : picture) stream.Add(r);
    else
      stream.Add(TextRecord("i"));
    stream.Add(HotspotEndRecord(false)).Add(TextRecord("after"));
    h.SetRecords(stream);
    ASSERT_NE(h.Prepare({"HTML", k.options, k.mime}), nullptr);
    const std::string out = h.Run().output;
    // The wrapper must have been opened exactly once, or the balanced counts below could hold
    // without any wrapper at all.
    ASSERT_EQ(Count(out, "class=\"RTAttach\""), 1u) << out;
    const size_t after = out.find("after");
    for (const std::string tag : {"table", "tr", "td", "figure", "a"}) {
      const std::string closing = "</" + tag + ">";
      // Openings are counted with a space or ">" after the name, so that "a" does not take in
      // longer names such as "abbr".
      EXPECT_EQ(Count(out, "<" + tag + " ") + Count(out, "<" + tag + ">"), Count(out, closing)) << tag << "\n" << out;
      const size_t last = out.rfind(closing);
      // The two wrapper styles use different elements. A tag absent from the output has no last
      // closing position and is skipped.
      if (last != std::string::npos) {
        // Each closing tag must stand before the following text: the wrapper ends with its hotspot
        // and not only when the page is finished.
        EXPECT_LT(last, after) << tag << "\n" << out;
      }
    }
  }
}

// In Ravelmont mode an attachment in a caption wrapper shows its stored
// picture once, inside its link, with the caption after it: the drawn icon,
// which closes the link at once, is left for attachments without one.
TEST(Attachments, ARavelmontCaptionWrapperHoldsTheLinkedPictureOnce) {
  const std::string data("ATT1\0a.txt\0", 11);
  const std::vector<Bytes> picture = IconPicture();
  const struct {
    const char* options;
    const char* caption;  // what follows the picture inside the link
  } cases[] = {
      {"Ravelmont=Yes UseAttachCaption=Yes", ""},
      {"Ravelmont=Yes UseAttachCaption=Figure", "<figcaption>a.txt</figcaption>"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.options);
    RenderHarness h;
    CdStream stream;
    stream.Add(HotspotA9(4, 0, data));
    for (const Bytes& r : picture) stream.Add(r);
    stream.Add(HotspotEndRecord(false)).Add(TextRecord("after"));
    h.SetRecords(stream);
    ASSERT_NE(h.Prepare({"XHTML", k.options}), nullptr);
    const std::string out = h.Run().output;
    if (testsupport::HaveXmllint()) {
      EXPECT_EQ(testsupport::XmlBodyProblems(out), "") << out;
    }
    // Either the drawn icon or the stored picture may be shown, never both.
    EXPECT_EQ(Count(out, "<img"), 1u) << out;
    const size_t link = out.find("<a href="), image = out.find("<img"), close = out.find("</a>");
    ASSERT_NE(close, std::string::npos) << out;
    EXPECT_TRUE(Has(out, " title=\"a.txt\" target=\"_blank\">")) << out;
    EXPECT_LT(link, image) << out;
    EXPECT_LT(image, close) << out;
    // Compares the characters directly before the closing tag with the expected caption, which
    // proves that the caption stands last inside the link. The plain wrapper expects no caption
    // there, so its comparison covers zero characters.
    EXPECT_EQ(out.compare(close - std::strlen(k.caption), std::strlen(k.caption), k.caption), 0) << out;
    EXPECT_LT(close, out.find("after")) << out;
  }
}

// The XPage download link names the database by its path below the data
// directory, as the server's URLs do, never by where its file lies.
TEST(Attachments, TheXPageDownloadLinkNamesTheDatabaseByItsServerPath) {
  RenderHarness h;
  CdStream stream;
  for (const Bytes& r : {HotspotA9(4, 0, std::string("ATT1\0a.txt\0", 11)), TextRecord("i"), HotspotEndRecord(false)})
    stream.Add(r);
  h.SetRecords(stream);
  render_info* c = h.Prepare({"HTML", "AttachmentHandling=REF Ravelmont=Yes XPage=Yes", true});
  ASSERT_NE(c, nullptr);
  char path[1024] = "", file[1024] = "";
  ASSERT_EQ(plat::DbGetPath(h.item().DatabaseHandle, path, sizeof path), 0);
  ASSERT_EQ(plat::DbGetFilePath(h.item().DatabaseHandle, file, sizeof file), 0);
  // The two paths must differ for the test to tell them apart; the output is required to hold the
  // first and not the second.
  ASSERT_STRNE(path, file);
  const std::string out = h.Run().output;
  const std::string link = std::string("<a href=\"xsp/.ibmmodres/domino/OpenAttachment/") + path + "/";
  ASSERT_TRUE(Has(out, link)) << out;
  const std::string rest = out.substr(out.find(link) + link.size());
  // The first character that is not an upper-case hex digit must be at position 32, so the note's
  // UNID is exactly 32 digits long.
  EXPECT_EQ(rest.find_first_not_of("0123456789ABCDEF"), 32u) << rest;
  // The 12 characters after the UNID are the item's name, the stored attachment name, the closing
  // quote and a space.
  EXPECT_EQ(rest.compare(32, 12, "/Body/ATT1\" "), 0) << rest;
  EXPECT_FALSE(Has(out, file)) << out;
}

TEST(Attachments, PicturesGoToTheBottomUnderOneHeading) {
  std::vector<Bytes> records;
  for (const std::string name : {"photo.jpg", "b.png"}) {
    // The stored and the shown name are the same here, each with its zero byte.
    records.push_back(HotspotA9(4, 0, name + '\0' + name + '\0'));
    records.push_back(TextRecord("i"));
    records.push_back(HotspotEndRecord(false));
  }
  const std::string out = Render(records, "ImageAttachmentsAtBottom=Yes");
  // Anchor names are made from the file name with the dot turned into a dash. The icon in the text
  // links down to "photo-jpg" and is itself named "photo-jpg-icon", so that the two anchors do not
  // collide.
  EXPECT_TRUE(Has(out, "<a href=\"#photo-jpg\" name=\"photo-jpg-icon\"")) << out;
  EXPECT_EQ(Count(out, "<h2>Attached images</h2>"), 1u) << out;
  EXPECT_EQ(Count(out, "<a name=\"photo-jpg\" />"), 1u) << out;
  EXPECT_EQ(Count(out, "<a name=\"b-png\" />"), 1u) << out;
  EXPECT_LT(out.find("<h2>Attached images</h2>"), out.find("<a name=\"photo-jpg\" />")) << out;
  EXPECT_TRUE(Has(out, "/$FILE/photo.jpg\"")) << out;
}

// Every picture sent to the bottom gets its entry there, however many
// there are: each link in the body has its target in the appendix.
TEST(Attachments, EveryBottomPictureHasItsEntry) {
  testsupport::TempDataDir dir("bottom");
  // The disk variant ends inside an open quote because the temporary folder's path is known only
  // at run time; the path and the closing quote are added below.
  for (const char* mode : {"", "AttachmentHandling=DISK DataImages=No AttachmentDirectory='"}) {
    SCOPED_TRACE(*mode ? "disk" : "server");
    std::vector<Bytes> records;
    for (int i = 0; i < 40; ++i) {
      const std::string name = "p" + std::to_string(i) + ".jpg";
      records.push_back(HotspotA9(4, 0, name + '\0' + name + '\0'));
      records.push_back(TextRecord("i"));
      records.push_back(HotspotEndRecord(false));
    }
    records.push_back(TextRecord("end of body"));
    RenderHarness h;
    CdStream stream;
    for (const Bytes& r : records) stream.Add(r);
    h.SetRecords(stream);
    const std::string disk = *mode ? std::string(mode) + dir.path() + "/files'" : "";
    render_info* c = h.Prepare({"HTML", "ImageAttachmentsAtBottom=Yes " + disk});
    ASSERT_NE(c, nullptr);
    // Only the disk variant reads the attachments, so only there must the note really hold all 40
    // files before the run starts.
    if (*mode)
      for (int i = 0; i < 40; ++i) {
        const std::string name = "p" + std::to_string(i) + ".jpg";
        ASSERT_EQ(plat::AttachBytes(h.item().Handle, "DATA", 4, name.c_str(), 0), 0);
      }
    const testsupport::RenderResult r = h.Run();
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(Count(r.output, "<h2>Attached images</h2>"), 1u);
    for (int i = 0; i < 40; ++i) {
      const std::string anchor = "p" + std::to_string(i) + "-jpg";
      // The closing quote in both patterns keeps an anchor from matching its longer "-icon" form,
      // so each picture must have exactly one link in the text and one target at the bottom.
      EXPECT_EQ(Count(r.output, "<a href=\"#" + anchor + "\""), 1u) << anchor;
      EXPECT_EQ(Count(r.output, "<a name=\"" + anchor + "\" />"), 1u) << anchor;
    }
    // The heading must come after the last text of the body, so the pictures are collected and
    // written only when the records are finished.
    EXPECT_LT(r.output.find("end of body"), r.output.find("<h2>Attached images</h2>"));
  }
}

}  // namespace

