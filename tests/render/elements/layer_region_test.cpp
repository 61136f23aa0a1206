// Layers and layout regions through the record loop: the layer's div with
// its position, size and background in one style attribute and its content
// inside; the region's div and the absolutely placed divs of its fields,
// graphics and text boxes, in pixels.
#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/render/elements/picture_records.h"
#include "tests/support/cd_records.h"
#include "tests/support/cd_records_paragraphs.h"
#include "tests/support/cd_records_render.h"
#include "tests/support/render_harness.h"
#include "tests/support/temp_dir.h"
#include "tests/support/xml_body_check.h"

namespace {

using testsupport::Bytes;
using testsupport::ByteWriter;
using testsupport::CdStream;
using testsupport::Record;

// Signatures of the records that describe a layer. kLayer does double duty: it marks the layer
// record itself and is also the value given to BeginRecord and EndRecord, which sets a layer's
// begin and end apart from those of other groups, such as the 99 around a background.
constexpr uint16_t kLayer = 108, kPosition = 107, kSize = 106, kBackground = 114;
constexpr uint8_t kPixels = 2;

// The body of one length: a zero word, the eight bytes of the double, the unit and a zero byte, 12
// bytes in all. PositionRecord and SizeRecord count on these 12 bytes when they work out how many
// zeros to add.
Bytes Length(double value, uint8_t unit = kPixels) {
  ByteWriter w;
  w.U16(0).Raw(&value, sizeof value).U8(unit).U8(0);
  return w.Take();
}

Bytes LayerRecord() { return Record(kLayer, Bytes(16, 0)); }

// Writes 1 + 1 + 4 + 12 + 12 = 30 bytes and then 40 zeros, a body of 70. The 72 and the 32 both
// count two bytes more than are written here, so a field added to the body has to be added to the
// 32 as well, or the record grows. Top comes before left, in the parameters as in the record.
Bytes PositionRecord(uint8_t scheme, uint32_t z, double top, double left) {
  ByteWriter w;
  w.U8(scheme).U8(0).U32(z).Raw(Length(top)).Raw(Length(left)).Zeros(72 - 32);
  return Record(kPosition, w.Take());
}

// Two lengths make 24 bytes, and 64 zeros bring the body to 88, with the same two extra bytes in
// both numbers as in PositionRecord.
Bytes SizeRecord(double width, double height) {
  ByteWriter w;
  w.Raw(Length(width)).Raw(Length(height)).Zeros(90 - 26);
  return Record(kSize, w.Take());
}

// The tests expect a background-color only with flags 1; with flags 0 the same colour bytes must
// leave no trace in the style.
Bytes BackgroundRecord(uint16_t flags, uint8_t r, uint8_t g, uint8_t b) {
  ByteWriter w;
  w.U16(flags).U8(r).U8(g).U8(b).U8(0);
  return Record(kBackground, w.Take());
}

Bytes Text(const std::string& text) { return testsupport::TextRecord(text); }

// What a case can vary in the stream that LayerStream builds. The cases fill it by position as
// {scheme, before, content, after}, so the order of the fields matters: before and after have the
// same type, and swapping them would still compile while moving the records to the other side of
// the size record.
struct LayerParts {
  // The expected styles pair 0 with static, 2 with relative, 3 with fixed and 7 with absolute. The
  // default of 3 lets a test that sets only the content compare with kFixedStyle.
  uint8_t scheme = 3;
  std::vector<Bytes> before;   // after the layer record
  std::vector<Bytes> content;  // after the first paragraph
  std::vector<Bytes> after;    // after the size record
};

// Puts one layer between the texts "before" and "after", so a test can check that the div starts
// after the one and ends ahead of the other. The numbers for position and size are the ones
// kFixedStyle spells out; a change here has to be made there too.
CdStream LayerStream(const LayerParts& p) {
  CdStream s = CdStream::TextParagraphs({"before"});
  s.Add(testsupport::BeginRecord(kLayer)).Add(LayerRecord());
  for (const Bytes& r : p.before) s.Add(r);
  s.Add(PositionRecord(p.scheme, 5, 10, 20)).Add(SizeRecord(250, 150));
  for (const Bytes& r : p.after) s.Add(r);
  s.Add(testsupport::ParagraphRecord());
  for (const Bytes& r : p.content) s.Add(r);
  s.Add(testsupport::EndRecord(kLayer));
  // The closing paragraph names definition 1 itself, so a definition picked inside the layer, such
  // as the centred one with id 2, does not decide how "after" is set.
  s.Add(testsupport::ParagraphRecord()).Add(testsupport::PabReferenceRecord(1)).Add(Text("after"));
  return s;
}

// Each call has a harness of its own, so one rendering cannot lean on the state of another. The
// status is checked with EXPECT because ASSERT needs a function that returns void; after a failing
// run the output still goes back to the caller's own checks.
std::string Render(const CdStream& records, const std::string& options = "", const char* flavour = "HTML") {
  testsupport::RenderHarness h;
  h.SetRecords(records);
  const testsupport::RenderResult r = h.Render({flavour, options});
  EXPECT_EQ(r.status, 0) << r.output;
  return r.output;
}

bool Holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The style of a layer with scheme 3, up to the point where a background or the layer's own
// attributes may follow. The blank after the last semicolon is part of it, as the cases append the
// rest directly.
const char kFixedStyle[] =
    "position: fixed; top: 10px; left: 20px; z-index: 5; width: 250px; height: 150px; ";

TEST(Layers, StyleHoldsPositionSizeAndBackground) {
  struct Case {
    const char* name;
    LayerParts parts;
    std::string options;
    std::string opening;  // the div's opening as written
  };
  // Each opening is matched as exact text, so it also fixes the order: position, lengths,
  // background, and last the style from an attributes record. The openings that stop after top:
  // 10px; are there for the position keyword alone.
  const Case cases[] = {
      {"fixed", {3, {}, {Text("inside")}, {}}, "", std::string("<div style=\"") + kFixedStyle + "\">"},
      {"braces", {3, {}, {Text("inside")}, {}}, "UseCurlyBracesInline=Yes",
       std::string("<div style=\"{") + kFixedStyle + "}\">"},
      {"static", {0, {}, {Text("inside")}, {}}, "", "<div style=\"position: static; top: 10px;"},
      {"relative", {2, {}, {Text("inside")}, {}}, "", "<div style=\"position: relative; top: 10px;"},
      {"absolute", {7, {}, {Text("inside")}, {}}, "", "<div style=\"position: absolute; top: 10px;"},
      {"colour", {3, {}, {Text("inside")}, {testsupport::BeginRecord(99), BackgroundRecord(1, 1, 2, 3),
                                             testsupport::EndRecord(99)}}, "",
       std::string("<div style=\"") + kFixedStyle + "background-color: rgb(1,2,3); \">"},
      {"colour off", {3, {}, {Text("inside")}, {BackgroundRecord(0, 1, 2, 3)}}, "",
       std::string("<div style=\"") + kFixedStyle + "\">"},
      {"attributes", {3, {testsupport::HtmlAttributesRecord({"L1", "", "color:red", "", "", ""})}, {Text("inside")}, {}},
       "", std::string("<div id=\"L1\" style=\"") + kFixedStyle + "color:red\">"},
      {"attributes in content",
       {3, {}, {testsupport::HtmlAttributesRecord({"L2", "", "", "", "", ""}), Text("inside")}, {}}, "",
       std::string("<div style=\"") + kFixedStyle + "\">"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out = Render(LayerStream(c.parts), c.options);
    const size_t at = out.find(c.opening);
    ASSERT_NE(at, std::string::npos) << out;
    // The searches for "inside" and the closing tag start at the layer's div, so nothing written
    // earlier is taken for them. A text that is not found gives npos, the largest size_t, so a
    // missing "inside" fails the comparison with end.
    const size_t inside = out.find("inside", at), end = out.find("</div>", at), after = out.find("after");
    EXPECT_LT(out.find("before"), at) << out;
    EXPECT_LT(inside, end) << out;
    EXPECT_LT(end, after) << out;
    // The L2 record comes after the layer's first paragraph record and thus counts as content: its
    // id may show up neither on the layer's div nor on anything inside it.
    EXPECT_FALSE(Holds(out, "id=\"L2\"")) << out;
  }
}

TEST(Layers, EmptyLayerIsAnEmptyDivAndTheBodyGoesOn) {
  LayerParts p;
  // Both records only pick or define a paragraph layout and carry no text, so the closing tag has
  // to follow the opening one directly.
  p.content = {testsupport::PabReferenceRecord(1), testsupport::PabDefinitionRecord({})};
  const std::string out = Render(LayerStream(p));
  EXPECT_TRUE(Holds(out, std::string("<div style=\"") + kFixedStyle + "\"></div>")) << out;
  EXPECT_TRUE(Holds(out, "after")) << out;
  // A layer whose end follows its size records has no content either.
  CdStream bare = CdStream::TextParagraphs({"before"});
  bare.Add(testsupport::BeginRecord(kLayer)).Add(LayerRecord()).Add(PositionRecord(3, 5, 10, 20));
  // No paragraph record follows the end here, so after the empty layer the loop has to go on right
  // at the text.
  bare.Add(SizeRecord(250, 150)).Add(testsupport::EndRecord(kLayer)).Add(Text("after"));
  const std::string bare_out = Render(bare);
  EXPECT_TRUE(Holds(bare_out, "\"></div>")) << bare_out;
  EXPECT_LT(bare_out.find("</div>"), bare_out.find("after")) << bare_out;
}

// A layer whose content starts without a paragraph record (at its text, a
// paragraph reference, after its background group) still renders it inside
// its div.
TEST(Layers, ContentWithoutALeadingParagraphIsRendered) {
  const std::vector<Bytes> colour = {testsupport::BeginRecord(99), BackgroundRecord(1, 1, 2, 3),
                                     testsupport::EndRecord(99)};
  // The head takes the place that LayerParts::after has in LayerStream. That function is no use
  // here, because it puts a paragraph record ahead of the content, the very record these cases
  // leave out.
  struct Case {
    const char* name;
    std::vector<Bytes> head, content;
  } cases[] = {
      {"text right after the size", {}, {Text("inside")}},
      {"a reference, then text", {}, {testsupport::PabReferenceRecord(1), Text("inside")}},
      {"text after the background group", colour, {Text("inside")}},
      {"text, then an attributes record", {}, {Text("inside"), testsupport::HtmlAttributesRecord({"L3", "", "", "", "", ""})}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    CdStream s = CdStream::TextParagraphs({"before"});
    s.Add(testsupport::BeginRecord(kLayer)).Add(LayerRecord()).Add(PositionRecord(3, 5, 10, 20)).Add(SizeRecord(250, 150));
    for (const Bytes& r : k.head) s.Add(r);
    for (const Bytes& r : k.content) s.Add(r);
    s.Add(testsupport::EndRecord(kLayer)).Add(testsupport::ParagraphRecord()).Add(Text("after"));
    const std::string out = Render(s);
    const size_t at = out.find(std::string("<div style=\"") + kFixedStyle);
    ASSERT_NE(at, std::string::npos) << out;
    const size_t inside = out.find("inside", at), end = out.find("</div>", at);
    EXPECT_LT(inside, end) << out;
    EXPECT_LT(end, out.find("after")) << out;
    // When the L3 record is read the layer's text has already begun, so its id must not reach the
    // output.
    EXPECT_FALSE(Holds(out, "id=\"L3\"")) << out;
  }
}

// A layer stepped over as empty is left as the record loop leaves a full
// one: what follows is no longer inside a layer (paragraph margins and list
// indents read that depth).
TEST(Layers, AfterAnEmptyLayerTheBodyIsNoLongerInsideOne) {
  LayerParts empty;
  empty.content = {testsupport::PabReferenceRecord(1)};
  CdStream bare = CdStream::TextParagraphs({"before"});
  bare.Add(testsupport::BeginRecord(kLayer)).Add(LayerRecord()).Add(PositionRecord(3, 5, 10, 20));
  bare.Add(SizeRecord(250, 150)).Add(testsupport::EndRecord(kLayer)).Add(Text("after"));
  LayerParts full;
  full.content = {Text("inside")};
  // A layer whose content has no text, one with no content records at all, and a full one for
  // comparison: all three have to leave the same depth.
  for (const CdStream& records : {LayerStream(empty), bare, LayerStream(full)}) {
    testsupport::RenderHarness h;
    h.SetRecords(records);
    // Prepare and Run are called one by one, in place of Render, because the check needs the
    // context: c is read after the run, while h still exists.
    render_info* c = h.Prepare({"HTML", ""});
    const testsupport::RenderResult r = h.Run();
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(Holds(r.output, "after")) << r.output;
    EXPECT_EQ(c->LayerDepth, 0) << r.output;
  }
}

// A position or size record too short for its lengths writes no
// declaration without a value.
TEST(Layers, ALengthTheRecordDoesNotHoldIsLeftOut) {
  ByteWriter position;
  // The body ends after 18 bytes: two single bytes, the four of the z-index and one length of 12.
  // The top is whole and nothing of the left is there.
  position.U8(3).U8(0).U32(5).Raw(Length(10));  // the left length is missing
  ByteWriter size;
  // The height has 4 of its 12 bytes. A check that the record merely goes on after the width would
  // pass here; only one for the whole length leaves the height out.
  size.Raw(Length(250)).Zeros(4);  // the height is cut
  CdStream s = CdStream::TextParagraphs({"before"});
  s.Add(testsupport::BeginRecord(kLayer)).Add(LayerRecord()).Add(Record(kPosition, position.Take()));
  s.Add(Record(kSize, size.Take())).Add(testsupport::ParagraphRecord()).Add(Text("inside"));
  s.Add(testsupport::EndRecord(kLayer));
  const std::string out = Render(s);
  EXPECT_TRUE(Holds(out, "<div style=\"position: fixed; top: 10px; z-index: 5; width: 250px; \">")) << out;
  // Catches a property whose name was written before its value turned out to be missing.
  EXPECT_FALSE(Holds(out, ": ;")) << out;
}

// Text after a layer nested in another stays in the outer layer: the inner
// layer's end closes only what was opened inside it.
TEST(Layers, TextAfterANestedLayerStaysInTheOuterLayer) {
  LayerParts p;
  // The inner layer repeats the outer one's position and size, so the two divs carry the same
  // style text and differ only in their place in the output.
  p.content = {Text("first"), testsupport::BeginRecord(kLayer), LayerRecord(), PositionRecord(3, 5, 10, 20),
               SizeRecord(250, 150), testsupport::ParagraphRecord(), Text("inner"),
               testsupport::EndRecord(kLayer), testsupport::ParagraphRecord(), Text("second")};
  for (const char* flavour : {"HTML", "XHTML"}) {
    SCOPED_TRACE(flavour);
    const std::string out = Render(LayerStream(p), "", flavour);
    const size_t outer = out.rfind("<div", out.find(kFixedStyle)), nested = out.find(kFixedStyle, outer + 5);
    ASSERT_NE(nested, std::string::npos) << out;
    const size_t second = out.find("second"), after = out.find("after");
    ASSERT_NE(second, std::string::npos) << out;
    // Between the outer layer's opening and "after": the divs opened and
    // closed balance only once the outer layer is closed, after "second".
    int depth = 0;
    size_t outer_close = std::string::npos;
    // The scan starts on the outer div itself, so depth goes to 1, to 2 at the inner div, back to
    // 1 at the inner end and to 0 at the outer one. Had the inner end closed both, 0 would be
    // reached ahead of "second" and the last check would fail. The decrement runs only once a
    // closing tag has matched.
    for (size_t at = outer; at < after; ++at) {
      if (out.compare(at, 4, "<div") == 0) ++depth;
      if (out.compare(at, 6, "</div>") == 0 && --depth == 0) {
        outer_close = at;
        break;
      }
    }
    ASSERT_NE(outer_close, std::string::npos) << out;
    EXPECT_LT(out.find("inner"), outer_close) << out;
    EXPECT_LT(second, outer_close) << out;
  }
}

// A paragraph, list or list item still open when a layer ends is closed
// before the layer's div, also in a layer within a layer; what was open
// before the layer (the paragraph holding it) stays open after it.
TEST(Layers, WhatOpenedInsideALayerClosesBeforeItsDiv) {
  // The definitions made here take the ids 2 and 3, which leaves 1 to the paragraph LayerStream
  // adds after the layer.
  testsupport::ParagraphDefinition centred;
  centred.id = 2;
  centred.justification = 3;
  testsupport::ParagraphDefinition bullet;
  bullet.id = 3;
  bullet.flags = 0x0100 | 0x0400;
  const Bytes centre = testsupport::PabReferenceRecord(2);
  struct Case {
    const char* name;
    LayerParts parts;
  };
  // Each content ends with the text x2 and no paragraph record behind it, so whatever x2 stands in
  // is still open when the layer's end record comes. A definition record stands ahead of the first
  // reference to its id.
  const Case cases[] = {
      {"centred paragraph",
       {3, {}, {testsupport::PabDefinitionRecord(centred), centre, Text("x1"), testsupport::ParagraphRecord(), Text("x2")}, {}}},
      {"list item",
       {3, {}, {testsupport::PabDefinitionRecord(bullet), testsupport::PabReferenceRecord(3), Text("x1"),
                testsupport::ParagraphRecord(), Text("x2")}, {}}},
      {"nested layers",
       {3, {}, {testsupport::PabDefinitionRecord(centred), centre, Text("x1"), testsupport::BeginRecord(kLayer),
                LayerRecord(), PositionRecord(3, 5, 10, 20), SizeRecord(250, 150), testsupport::ParagraphRecord(), centre,
                Text("inner"), testsupport::EndRecord(kLayer), testsupport::ParagraphRecord(), Text("x2")}, {}}},
  };
  // The skip comes before the loop, so without xmllint the checks of the order and of ListDepth do
  // not run either.
  if (!testsupport::HaveXmllint()) GTEST_SKIP() << "xmllint is not installed";
  for (const Case& k : cases) {
    for (const char* options : {"", "UsePTags=Yes"}) {
      SCOPED_TRACE(testing::Message() << k.name << " " << options);
      testsupport::RenderHarness h;
      h.SetRecords(LayerStream(k.parts));
      render_info* c = h.Prepare({"XHTML", options});
      ASSERT_NE(c, nullptr);
      const testsupport::RenderResult r = h.Run();
      EXPECT_EQ(r.status, 0);
      // A paragraph or list closed only after the div would cross the tags, which XHTML does not
      // allow, so the check for well-formed output finds it.
      EXPECT_EQ(testsupport::XmlBodyProblems(r.output), "") << r.output;
      EXPECT_LT(r.output.find("x2"), r.output.find("after")) << r.output;
      EXPECT_EQ(c->ListDepth, 0) << r.output;
      // The paragraph that holds the layer ends after it.
      if (*options) {
        // The condition is false for the empty option string, so this holds for UsePTags=Yes only.
        // The order </div></p> shows that the end of the layer left the outer paragraph open, and
        // that the next paragraph record then closed it.
        EXPECT_TRUE(Holds(r.output, "</div></p><p align='left'")) << r.output;
      }
    }
  }
}

// An end record without its layer before it closes nothing: the body and
// what it holds go on.
TEST(Layers, AnEndWithoutItsLayerClosesNothing) {
  CdStream s = CdStream::TextParagraphs({"before"});
  s.Add(testsupport::EndRecord(kLayer)).Add(Text("stray"));
  // This layer gets no end record: the records run out while it is open, and its text still has to
  // come before the end of the body.
  s.Add(testsupport::BeginRecord(kLayer)).Add(LayerRecord()).Add(PositionRecord(3, 5, 10, 20)).Add(SizeRecord(250, 150));
  s.Add(testsupport::ParagraphRecord()).Add(Text("inside"));
  for (const char* options : {"", "UsePTags=Yes"}) {
    SCOPED_TRACE(options);
    const std::string out = Render(s, options, "XHTML");
    const size_t body_end = out.find("</body>");
    ASSERT_NE(body_end, std::string::npos) << out;
    EXPECT_LT(out.find("stray"), body_end) << out;
    EXPECT_LT(out.find("inside"), body_end) << out;
  }
}

TEST(Layers, ImageMapInsideALayerRendersItsAreas) {
  using namespace picturetest;
  LayerParts p;
  // A graphic group (153) with its picture, then a map group (0xFFF4) holding two area groups
  // (0xFFF5). Area 1 has corners and a link and must come out as a rect with coords and href; area
  // 4 has neither and must come out as the default shape.
  p.content = {testsupport::BeginRecord(153), Graphic()};
  for (const Bytes& r : Picture(1, GifBytes(100))) p.content.push_back(r);
  for (const Bytes& r : {testsupport::EndRecord(153), testsupport::BeginRecord(0xFFF4), MapRecord("nav"),
                         testsupport::BeginRecord(0xFFF5), Area(1, {0, 0, 10, 10}), UrlLink("http://a/"),
                         testsupport::EndRecord(0xFFF5), testsupport::BeginRecord(0xFFF5), Area(4, {}),
                         testsupport::EndRecord(0xFFF5), testsupport::EndRecord(0xFFF4)})
    p.content.push_back(r);
  for (const char* flavour : {"HTML", "XHTML"}) {
    const std::string out = Render(LayerStream(p), "", flavour);
    const size_t layer = out.find(kFixedStyle), map = out.find("<map name=\"nav\"");
    ASSERT_NE(map, std::string::npos) << out;
    EXPECT_LT(layer, map) << out;
    EXPECT_NE(out.find("<area style=\"cursor:pointer;\" shape=\"rect\" coords=\"0,0,10,10\" href=\"http://a/\"", map),
              std::string::npos) << out;
    EXPECT_NE(out.find("shape=\"default\"", map), std::string::npos) << out;
  }
}

// ---- layout regions

constexpr uint16_t kRegion = 183, kRegionEnd = 185, kTextBox = 184, kField = 186, kGraphic = 192;

// The expected pixels follow from 15 units to the pixel, 1440 to the inch at 96 pixels: a width of
// 4320 gives 288px and a height of 2880 gives 192px. A left of 1440 gives 0px, and 2160 gives
// (2160 - 1440) / 15 = 48px. Flags of 8 turn the white background into the grey 240,240,240.
Bytes RegionRecord(uint16_t left, uint16_t width, uint16_t height, uint32_t flags = 0) {
  ByteWriter w;
  w.U16(left).U16(width).U16(height).U32(flags).Zeros(16);
  return Record(kRegion, w.Take());
}

// With the defaults, top is 720 / 15 = 48px, width 192px and height 24px. The left depends on the
// kind of element: in a region that starts at 1440, 1800 gives (1800 - 1440) / 15 = 24px for a
// field or graphic, but 1800 / 15 = 120px for a text box.
struct Element {
  uint16_t left = 1800, top = 720, width = 2880, height = 360;
  // The cases expect the rgb bytes as the colour with 1 and a transparent background with 4.
  uint16_t background = 0;
  uint8_t rgb[3] = {9, 8, 7};
  uint32_t text_flags = 0;
  std::string own_text;
};

// The fixed part is 24 bytes of values and 16 zeros; 42 and 26 both count two bytes more, as in
// PositionRecord. The element's own text follows it directly, and an empty one adds nothing, so
// the text then has to come from the records after the element.
Bytes ElementRecord(uint16_t signature, const Element& e) {
  ByteWriter w;
  w.U16(e.left).U16(e.top).U16(e.width).U16(e.height).U8(1).U8(0).U8(0).U8(10).U16(0).U16(e.background);
  w.U8(e.rgb[0]).U8(e.rgb[1]).U8(e.rgb[2]).U8(0).U32(e.text_flags).Zeros(42 - 26).Text(e.own_text);
  return Record(signature, w.Take());
}

// Adds a single region end behind all the records. In the case with two regions the second thus
// begins while the first is open, and both divs are expected to close side by side ahead of
// "after".
CdStream RegionStream(const std::vector<Bytes>& records) {
  CdStream s = CdStream::TextParagraphs({"before"});
  s.Add(testsupport::ParagraphRecord());
  for (const Bytes& r : records) s.Add(r);
  s.Add(testsupport::PlainRecord(kRegionEnd, 16));
  s.Add(testsupport::ParagraphRecord()).Add(testsupport::PabReferenceRecord(1)).Add(Text("after"));
  return s;
}

TEST(LayoutRegions, RegionAndElementsArePlacedInPixels) {
  struct Case {
    const char* name;
    std::vector<Bytes> records;
    std::string options;
    std::vector<std::string> expected;  // in order
  };
  Element field;
  Element grey_box;
  // Not a multiple of 15: 1000 / 15 = 66.67 is cut to the expected 66px. It is also less than
  // 1440, so taking the margin off as for a field would give a negative left.
  grey_box.left = 1000;
  grey_box.background = 1;
  grey_box.text_flags = 0x20000000 | 0x80000000 | 0x01000000 | 1;
  // Holds all four characters the expected text shows as entities: the two angle brackets, the
  // ampersand and the quote.
  grey_box.own_text = "<b>&\"x\"";
  Element transparent_picture;
  transparent_picture.background = 4;
  const Case cases[] = {
      {"region", {RegionRecord(1440, 4320, 2880)}, "",
       {"<div class=\"RTLayout\" style=\"position:relative;top:0px;left:0px;z-index:1; "
        "background-color:rgb(255,255,255);width:288px;height:192px; \">",
        "</div>", "after"}},
      {"region moved, grey", {RegionRecord(2160, 4320, 2880, 8)}, "UseCurlyBracesInline=Yes",
       {"<div class=\"RTLayout\" style=\"{position:relative;top:0px;left:48px;z-index:1; "
        "background-color:rgb(240,240,240);width:288px;height:192px; }\">"}},
      {"field", {RegionRecord(1440, 4320, 2880), ElementRecord(kField, field), Text("value")}, "",
       {"<div class=\"RTLayoutFld\" style=\"position:absolute;top:48px;left:24px;z-index:2; width:192px;height:24px; ",
        "value", "</div></div>"}},
      {"field for mail clients", {RegionRecord(1440, 4320, 2880), ElementRecord(kField, field), Text("value")},
       "SupportOutlook=Yes",
       {"<div class=\"RTLayoutFld\" style=\"position:absolute;top:auto;left:24px;z-index:2;width:192px;", "value"}},
      {"text box", {RegionRecord(2160, 4320, 2880), ElementRecord(kTextBox, grey_box)}, "",
       {"<div class=\"RTLayoutTxt\" style=\"position:absolute;top:48px;left:66px;z-index:2; width:192px;height:24px; ",
        "background-color:rgb(9,8,7); text-align:center; vertical-align:middle; direction: ltr;"
        "border:1px solid black;\">&lt;b&gt;&amp;&quot;x&quot;</div>"}},
      {"text box from its text record",
       {RegionRecord(1440, 4320, 2880), ElementRecord(kTextBox, field), testsupport::PabReferenceRecord(1),
        Text("<boxed>")},
       "", {"left:120px;", "\">&lt;boxed&gt;</div>"}},
      {"graphic",
       {RegionRecord(1440, 4320, 2880), ElementRecord(kGraphic, transparent_picture)}, "",
       {"<div class=\"RTLayoutImg\" style=\"position:absolute;top:48px;left:24px;z-index:2; width:192px;height:24px; ",
        "background-color:transparent; \"></div>"}},
      {"two regions", {RegionRecord(1440, 4320, 2880), RegionRecord(1440, 1440, 1440)}, "",
       {"<div class=\"RTLayout\"", "<div class=\"RTLayout\"", "</div></div>", "after"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out = Render(RegionStream(c.records), c.options);
    // Moves past each part once it is found, so the parts must come in the order listed and cannot
    // overlap. A missing "before" gives npos, from which the next search finds nothing either.
    size_t at = out.find("before");
    for (const std::string& part : c.expected) {
      const size_t next = out.find(part, at);
      ASSERT_NE(next, std::string::npos) << part << "\n" << out;
      at = next + part.size();
    }
  }
}

TEST(LayoutRegions, HiddenElementWritesNothingAndTheNextOneRenders) {
  testsupport::ParagraphDefinition hidden;
  hidden.id = 2;
  hidden.flags = 0x0800;
  Element first, second;
  second.top = 1440;
  // The first field's text is in paragraph 2, which has the hide formula; the second field goes
  // back to paragraph 1. Their tops differ, 720 / 15 = 48px and 1440 / 15 = 96px, so the checks
  // can tell whose div was written.
  const CdStream records = RegionStream(
      {RegionRecord(1440, 4320, 2880), ElementRecord(kField, first), testsupport::PabDefinitionRecord(hidden),
       testsupport::HideFormulaRecord(2, "1"), testsupport::PabReferenceRecord(2), Text("secret"),
       ElementRecord(kField, second), testsupport::PabReferenceRecord(1), Text("shown")});
  const std::string out = Render(records, "RespectHiddenFormulas=Yes");
  EXPECT_FALSE(Holds(out, "secret")) << out;
  EXPECT_FALSE(Holds(out, "top:48px")) << out;
  EXPECT_TRUE(Holds(out, "top:96px")) << out;
  EXPECT_TRUE(Holds(out, "shown")) << out;
}

TEST(LayoutRegions, KeywordRecordInAFieldGoesToTheChoiceRenderer) {
  // The keyword record is the field's content: it is not rendered again by
  // the record loop after the region.
  ByteWriter keywords;
  keywords.U32(0x0A000001).U16(1).U16(1).U8('1').U16(1).U16(3).Text("Red");
  const CdStream records = RegionStream({RegionRecord(1440, 4320, 2880), ElementRecord(kField, Element{}),
                                         Record(0xFF8F, keywords.Take())});
  testsupport::RenderHarness h;
  h.SetRecords(records);
  const testsupport::RenderResult r = h.Render({"HTML", ""});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(Holds(r.output, "RTLayoutFld")) << r.output;
  // Without the two adjacent closings the left side would be npos and the check would fail; the
  // keyword record must not keep the field or the region from closing.
  EXPECT_LT(r.output.find("</div></div>"), r.output.find("after")) << r.output;
}

// A picture that cannot be saved fails the run as it does outside a region:
// the elements after it do not turn the failure into success.
TEST(LayoutRegions, AnElementThatFailsIsTheRegionsStatus) {
  const testsupport::TempDataDir images("layout-images");
  const std::string options = "ImageHandling=DISK ImageDirectory='" + images.path() + "/'";
  Element picture, field;
  field.top = 1440;
  const CdStream records = RegionStream(
      {RegionRecord(1440, 4320, 2880), ElementRecord(kGraphic, picture), testsupport::GraphicRecord(),
       testsupport::GifHeader(20), testsupport::ImageSegmentRecord(testsupport::GifData(20)),
       ElementRecord(kField, field), Text("shown")});
  {
    // The first run has to succeed: it shows that these records render while the file name is
    // free, and it leaves the picture on disk so that its name can be found. The block ends this
    // harness before the second run.
    testsupport::RenderHarness h;
    h.SetRecords(records);
    ASSERT_EQ(h.Render({"HTML", options}).status, 0);
  }
  // The picture's file name is taken by a folder: the picture cannot be saved.
  size_t blocked = 0;
  for (const auto& entry : std::filesystem::directory_iterator(images.path())) {
    // The file has to go first, as a folder cannot be created under a name that is in use.
    std::filesystem::remove(entry.path());
    std::filesystem::create_directory(entry.path());
    ++blocked;
  }
  // Exactly one picture must have been written; with none, no name would be blocked and the second
  // run would prove nothing.
  ASSERT_EQ(blocked, 1u);
  testsupport::RenderHarness h;
  h.SetRecords(records);
  const testsupport::RenderResult r = h.Render({"HTML", options});
  EXPECT_NE(r.status, 0) << r.output;
  // The failure also has to stop the record loop, so the paragraph after the region is not
  // reached.
  EXPECT_FALSE(Holds(r.output, "after")) << r.output;
}

}  // namespace

