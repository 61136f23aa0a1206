// Text records through the record loop and the dispatch: escapes, automatic
// links, blanks, tabs, line breaks, runs and their markup.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/charset.h"
#include "render/render_parts.h"
#include "tests/support/cd_records.h"
#include "tests/support/render_harness.h"

namespace {

using testsupport::Bytes;
using testsupport::CdStream;
using testsupport::FontId;
using testsupport::RenderHarness;

// Builds small streams of rich-text records, renders each one whole and compares the HTML
// fragment. The builders here return the bytes of single records, and a CdStream strings them
// together in order. Most tests hand the stream to RenderBody, which sets the records, renders and
// checks the status. Tests that need a state no option can give do the steps themselves: set the
// records, prepare, change the context, then run.
Bytes Text(const std::string& text, FontId font = {}) { return testsupport::TextRecord(text, font); }
// Only the first byte, part of the record's signature, differs from an ordinary text record; font
// and text keep their places.
Bytes RtlText(const std::string& text, FontId font = {}) {
  Bytes r = testsupport::TextRecord(text, font);
  r[0] = 0xE4;
  return r;
}
// The font record (0xFFC3) whose font stands for the text record's after it.
Bytes RunFont(FontId font) {
  // The empty text leaves just the header and the font, which is all this record has to carry.
  Bytes r = testsupport::TextRecord("", font);
  r[0] = 0xC3;
  return r;
}
Bytes Paragraph() { return testsupport::ParagraphRecord(); }
// The third byte switches the large paragraph on or off. While it is on, paragraph records write
// no break.
Bytes LargeParagraph(bool on) { return testsupport::Record(0xFF68, {0, 0, uint8_t(on), 0}); }
// A string made from the literal "\0" would be empty, and the NUL would vanish from the texts
// built with it.
std::string Nul() { return std::string(1, '\0'); }

// The options are added behind "Generation=Fragment ", so that the result can be compared without
// a page around it. A harness may be used for several calls; each returns the output of its own
// run. The status is checked with EXPECT because ASSERT cannot be used in a function that returns
// a value.
std::string RenderBody(RenderHarness& h, const CdStream& records, const std::string& options) {
  h.SetRecords(records);
  const testsupport::RenderResult r = h.Render({"HTML", "Generation=Fragment " + options});
  EXPECT_EQ(r.status, 0);
  return r.output;
}

// The search moves on by one character after a hit, so overlapping occurrences count too: "aa" is
// found twice in "aaa".
size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

struct Case {
  const char* name;
  CdStream records;
  std::string options;
  std::string expected;
};

// A URL ends at a blank, at the colon of a port or at a closing parenthesis, and what follows goes
// out as ordinary text. A NUL inside a URL is dropped so that the link joins up, whereas in other
// text it becomes a line break.
TEST(TextRecords, RecordSequencesWithoutFontMarkup) {
  // Keeps font tags out of the expected strings. The blank at the end is needed because the cases
  // append further options directly.
  const std::string plain = "SuppressFonts=all ";
  const std::string links = plain + "MakeURLHotspots=Yes ";
  // The tab cases count columns from 0. With PreserveTabs=3 a tab fills up to the next multiple of
  // 3: three blanks at column 0 and two at column 1. At column 2 only one would be left, so it
  // runs on to column 6 and gives four. Width 1 gives one blank, and width 0 turns the tab into a
  // plain blank.
  const std::vector<Case> cases = {
      {"escapes", CdStream{Text("a<b & \"c\" > d's")}, plain, "a&lt;b &amp; &quot;c&quot; &gt; d's"},
      {"link with a query",
       CdStream{Text("see http://x.example.com/a?b=1&c=2 now")}, links,
       "see <a href=\"http://x.example.com/a?b=1&amp;c=2\">http://x.example.com/a?b=1&amp;c=2</a> now"},
      {"a port ends the link", CdStream{Text("http://host.example:8080/x")}, links,
       "<a href=\"http://host.example\">http://host.example</a>:8080/x"},
      {"a closing parenthesis", CdStream{Text("(http://example.com/x)")}, links,
       "(<a href=\"http://example.com/x\">http://example.com/x</a>)"},
      {"too short to link", CdStream{Text("xx http://ab")}, links, "xx http://ab"},
      {"a blank after the scheme", CdStream{Text("http:// example.com")}, links,
       "http:// example.com"},
      {"links only when asked", CdStream{Text("see http://example.com")}, plain,
       "see http://example.com"},
      {"mail and extra parameters",
       CdStream{Text("mailto:someone@example.com or https://example.com/")},
       links + "ExtraURLHotspotParams=rel=nofollow",
       "<a href=\"mailto:someone@example.com\">mailto:someone@example.com</a> or "
       "<a rel=nofollow href=\"https://example.com/\">https://example.com/</a>"},
      {"a wrapped URL", CdStream{Text("http://example.com/a" + Nul() + "/b c")}, links,
       "<a href=\"http://example.com/a/b\">http://example.com/a/b</a> c"},
      {"two blanks kept", CdStream{Text("a  b c")}, plain + "PreserveSpaces=Yes",
       "a&nbsp;&nbsp;b c"},
      {"blanks without preservation", CdStream{Text("a  b")}, plain, "a  b"},
      {"every blank of face 4", CdStream{Text("a b", FontId{4, 0, 0, 10})},
       plain + "PreserveSpaces=Yes", "a&nbsp;b"},
      {"face 4 from the run's font record", CdStream{RunFont(FontId{4, 0, 0, 10}), Text("a b")},
       plain + "PreserveSpaces=Yes", "a&nbsp;b"},
      {"the run's font record of another face", CdStream{RunFont(FontId{0, 0, 0, 10}), Text("a b", FontId{4, 0, 0, 10})},
       plain + "PreserveSpaces=Yes", "a b"},
      {"tab at column 1", CdStream{Text("a\tb")}, plain + "PreserveTabs=3",
       "a&#8194;&#8194;b"},
      {"tab at column 2", CdStream{Text("ab\tc")}, plain + "PreserveTabs=3",
       "ab&#8194;&#8194;&#8194;&#8194;c"},
      {"tab at column 0", CdStream{Text("\tx")}, plain + "PreserveTabs=3",
       "&#8194;&#8194;&#8194;x"},
      {"tab width 1", CdStream{Text("a\tb")}, plain + "PreserveTabs=1", "a&#8194;b"},
      {"tab width 0", CdStream{Text("a\tb")}, plain + "PreserveTabs=0", "a b"},
      {"a paragraph of one NUL", CdStream{Text(Nul()), Paragraph()}, plain,
       "&nbsp;<br>"},
      {"text ending in NUL before the paragraph", CdStream{Text("ab" + Nul()), Paragraph()},
       plain, "ab<br><br>"},
      {"NUL inside the text", CdStream{Text("a" + Nul() + "b")}, plain, "a<br>b"},
      {"a paragraph record between texts", CdStream{Text("a"), Paragraph(), Text("b")}, plain,
       "a<br>b"},
      {"none in a large paragraph",
       CdStream{LargeParagraph(true), Text("a"), Paragraph(), Text("b")}, plain, "ab"},
      {"two records of one font", CdStream{Text("a"), Text("b")}, plain, "ab"},
      {"an empty record inside a run", CdStream{Text("a"), Text(""), Text("b")}, plain, "ab"},
  };
  for (const Case& c : cases) {
    // A new harness for each case, so that a large paragraph or an open run of one case cannot
    // reach the next.
    RenderHarness h;
    EXPECT_EQ(RenderBody(h, c.records, c.options), c.expected) << c.name;
  }
}

TEST(TextRecords, NoAutomaticLinkInsideAHotspot) {
  RenderHarness h;
  h.SetRecords(CdStream{Text("go to http://example.com/page")});
  render_info* c = h.Prepare({"HTML", "Generation=Fragment SuppressFonts=all MakeURLHotspots=Yes"});
  // Stands for text inside a hotspot that is already open. The options alone would make this URL a
  // link, and HTML does not allow one anchor inside another. It is set between Prepare and Run, on
  // the context the run uses.
  c->HotspotDepth = 1;
  EXPECT_EQ(h.Run().output, "go to http://example.com/page");
}

TEST(TextRecords, OneMarkupForARunOfOneFont) {
  RenderHarness h;
  // The lowest bit of the second field is bold, the 0x08 used further down is strike-through, and
  // the first field is the face.
  const FontId bold{1, 1, 0, 10};
  std::string out = RenderBody(h, CdStream{Text("a", bold), Text("b", bold)}, "");
  EXPECT_EQ(Count(out, "<b>"), 1u) << out;
  EXPECT_NE(out.find("<b>ab</b>"), std::string::npos) << out;
  // Right-to-left text of the same font starts a run of its own.
  out = RenderBody(h, CdStream{Text("a", bold), RtlText("b", bold)}, "");
  // One tag for each of the two runs: the font is the same, but the direction differs.
  EXPECT_EQ(Count(out, "<b>"), 2u) << out;
}

TEST(TextRecords, AStruckRunIsClosedAtItsEnd) {
  RenderHarness h;
  const std::string out =
      RenderBody(h, CdStream{Text("a", FontId{1, 0x08, 0, 10}), Text("b")}, "StandardFontTags=Yes");
  const size_t close = out.find("</strike>");
  ASSERT_NE(close, std::string::npos) << out;
  EXPECT_LT(out.find('a'), close);
  // Searched from the end, because a "b" may also occur in the markup before the text.
  EXPECT_GT(out.rfind('b'), close);
  // Every element opened for the run must be off the stack again when the rendering ends.
  EXPECT_EQ(h.context()->ElementStack, nullptr);
}

TEST(TextRecords, FontStyleMappingsFollowTheRunsFont) {
  // An active font mapping opens before the first run of its font, stays
  // open over the runs that still match and closes before the first that
  // does not; mappings that are inactive or bound to paragraphs stay out.
  RenderHarness h;
  const FontId face1{1, 0, 0, 10}, face1_bold{1, 1, 0, 10}, face2{2, 0, 0, 10};
  h.SetRecords(CdStream{Text("a", face1), Text("b", face2), Text("c", face1), Text("d", face1_bold)});
  // Only mappings whose flags are exactly 0x04 take part here. This one adds 0x02 and the next has
  // 0x01 alone, so neither writes its tags although both name face 1.
  h.AddFaceMapping(0x04 | 0x02, 1, "<q>", "</q>");
  h.AddFaceMapping(0x01, 1, "<kbd>", "</kbd>");
  h.AddFaceMapping(0x04, 1, "<mark>", "</mark>");
  h.AddFaceMapping(0x04, 2, "<ins>", "</ins>");
  h.Prepare({"HTML", "Generation=Fragment SuppressFonts=all"});
  // The match goes by face and not by style: bold "d" stays in the same mark element as "c", while
  // face 2 in between closes the first one.
  EXPECT_EQ(h.Run().output, "<mark>a</mark><ins>b</ins><mark>cd</mark>");
}

TEST(TextRecords, AtMostTenFontStyleMappingsAreOpen) {
  RenderHarness h;
  h.SetRecords(CdStream{Text("x")});
  std::string expected, closing;
  for (int i = 0; i < 11; ++i) {
    const std::string tag = "m" + std::to_string(i);
    h.AddFaceMapping(0x04, 1, "<" + tag + ">", "</" + tag + ">");
    // Eleven mappings match, but only m0 to m9 are expected; m10 is left out with both its tags.
    if (i < 10) {
      expected += "<" + tag + ">";
      // Put in front, so that the tags close in reverse order, from m9 back to m0.
      closing = "</" + tag + ">" + closing;
    }
  }
  h.Prepare({"HTML", "Generation=Fragment SuppressFonts=all"});
  EXPECT_EQ(h.Run().output, expected + "x" + closing);
}

TEST(TextRecords, ComputedTextTakesThePlaceOfTheRecordsText) {
  RenderHarness h;
  h.SetRecords(CdStream{Text("placeholder")});
  render_info* c = h.Prepare({"HTML", "Generation=Fragment SuppressFonts=all"});
  c->ComputedText = "computed & shown";
  // The length in bytes without a closing NUL: 8 for the first word, 3 for " & " and 5 for the
  // last.
  c->ComputedTextLength = 16;
  // Without this mark the record's own text would be shown. The replacement passes through the
  // same escaping, as its "&" shows.
  c->ComputedTextPending = 1;
  EXPECT_EQ(h.Run().output, "computed &amp; shown");
}

TEST(TextRecords, CharactersInTheOutputCharacterSet) {
  RenderHarness h;
  const std::string cafe = plat::Utf8ToLmbcs("caf\xC3\xA9");
  const std::string han = plat::Utf8ToLmbcs("\xE4\xB8\xAD");
  const std::string plain = "SuppressFonts=all ";
  EXPECT_EQ(RenderBody(h, CdStream{Text(cafe)}, plain + "CharsetNum=171 UseXMLEntities=Yes"),
            "caf\xC3\xA9");
  EXPECT_EQ(RenderBody(h, CdStream{Text(cafe)}, plain), "caf&eacute;");
  // Without XML entities the accented letter above goes out by name, but this character has none,
  // so it stays UTF-8 in set 171 and becomes a number in set 32.
  EXPECT_EQ(RenderBody(h, CdStream{Text(han)}, plain + "CharsetNum=171"), "\xE4\xB8\xAD");
  EXPECT_EQ(RenderBody(h, CdStream{Text(han)}, plain + "CharsetNum=32"), "&#20013;");
}

TEST(TextRecords, MailHeaderTabsUseEmSpaces) {
  RenderHarness h;
  h.SetRecords(CdStream{Text("To:\tsomeone")});
  render_info* c = h.Prepare({"HTML", "Generation=Fragment SuppressFonts=all PreserveTabs=3"});
  // Switches the tab from en spaces (8194) to em spaces (8195). After the three characters of
  // "To:" it yields six of them, twice the tab width.
  c->MailHeaderSection = 1;
  EXPECT_EQ(h.Run().output, "To:&#8195;&#8195;&#8195;&#8195;&#8195;&#8195;someone");
}

TEST(TextRecords, AFlushInsideALongRunKeepsEveryCharacter) {
  RenderHarness h;
  std::string text;
  // Each record holds 400 times 12 bytes, 4800 in all, and the escaping makes 12800 characters of
  // the two, far above the 1024 given in the options.
  for (int i = 0; i < 400; ++i) text += "word & more ";
  h.SetRecords(CdStream{Text(text), Text(text)});
  const testsupport::RenderResult r =
      h.Render({"HTML", "Generation=Fragment SuppressFonts=all OutputToEvent=1024", false, false, "", 1u << 18});
  EXPECT_EQ(r.status, 0);
  std::string expected;
  // Both records together give 800 repeats. A character lost, doubled or split where a block was
  // sent would break the comparison.
  for (int i = 0; i < 800; ++i) expected += "word &amp; more ";
  EXPECT_EQ(r.output, expected);
}

}  // namespace
