// CSS fonts as font IDs: faces through the item's font table, sizes,
// attributes and colours, from style attributes and from rules.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "html/import/css_fonts.h"
#include "html/import/import_context.h"
#include "platform/note.h"
#include "richtext/construct/construct.h"
#include "richtext/engine/engine.h"
#include "tests/html/import/css_test_rules.h"
#include "tests/support/item_binding.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"
#include "richtext/model/action_context.h"

namespace {

// Font faces are looked up through a rich text item, so the fixture opens a new document in a test
// database and binds an item to its "Body". The action context carries that item to the functions
// under test, and the import holds the base sizes and the remembered faces.
class CssFonts : public testsupport::DataDirTest {
 protected:
  CssFonts() : db_("css_fonts.nsf") {
    const plat::NOTEID id = db_.AddDocument({testsupport::TextItem("Subject", "x")});
    testsupport::CheckStatus(plat::NoteOpen(db_.handle(), id, 0, &note_), "open note");
    item_ = std::make_unique<KavelRTItem>(&session_);
    testsupport::BindItem(*item_, note_, "Body");
    item_->IsConnected = 1;
    action_.reset(new rtaction_info{});
    action_->writer.item = item_.get();
    std::memset(&import_, 0, sizeof import_);
    // Has to follow the memset, which would wipe the unit factors again.
    SetImportUnitFactors(&import_, nullptr);
  }
  ~CssFonts() override {
    // Members are destroyed after this body has run, so without the explicit reset the item would
    // outlive the open note it is bound to.
    item_.reset();
    if (note_) plat::NoteClose(note_);
  }

  // The font ID of the n-th element of that name, from a reset start.
  uint32_t Font(const char* html, const char* element, ColorValue* colour = nullptr, int n = 0) {
    // The member keeps the tree alive while the style is read. The next call replaces it, so no
    // node may be kept from one call to the next.
    parsed_ = testsupport::ParseHtmlText(html);
    // A start value that no case expects, so a call that leaves the ID alone shows up as a
    // mismatch.
    uint32_t id = 0xFFFFFFFF;
    CalcFontIdFromStyle(action_.get(), &import_, csstest::FindElement(parsed_->root, element, n), &id, colour, 1);
    return id;
  }

  RAZAviZiredod session_;
  testsupport::TestDatabase db_;
  plat::NOTEHANDLE note_ = 0;
  std::unique_ptr<KavelRTItem> item_;
  std::unique_ptr<rtaction_info> action_;
  html_import_context import_;
  std::unique_ptr<testsupport::ParsedHtml> parsed_;
};

TEST_F(CssFonts, SizesOfTheStyleAttribute) {
  import_.base_point_size = 10;
  import_.text_point_size = 10;
  // A pixel counts three quarters of a point and the result is rounded: 13px is 9.75 and gives 10,
  // 12px gives 9. Points are cut instead: 9.9 gives 9, and 1e1pt gives 1 because the number ends
  // at the "e".
  struct Case {
    const char* size;
    uint8_t points;
  } cases[] = {
      {"13px", 10}, {"16px", 12}, {"2em", 20}, {"0.1em", 2}, {"150%", 15},
      {"12pt", 12}, {"2pc", 18}, {"9", 9},     {"1.5EM", 15},
      // Units in any case; points and bare numbers read as whole numbers.
      {"12PX", 9}, {"1e1pt", 1}, {"1.5pc", 14}, {"9.9", 9},
      // Sizes past any whole number keep to the largest one.
      {"1e30px", 255}, {"1e30em", 255}, {"1e30%", 255}, {"1e30pc", 255},
      // No size below a point: the size before (here the reset one, 10) stays.
      {"0px", 10}, {"-5px", 10}, {"0pt", 10}, {"-1e30px", 10}, {"0.5pt", 10}, {"0%", 10},
  };
  for (const Case& c : cases) {
    const std::string html = std::string("<p style='font-size: ") + c.size + "'>x</p>";
    const uint32_t id = Font(html.c_str(), "p");
    EXPECT_EQ(FontIdPointSize(id), c.points) << c.size;
    EXPECT_EQ(FontIdFace(id), 1) << c.size;
  }
  // Percentages follow the text size and not the base size, which is still 10 here: 150% of 20 is
  // 30.
  import_.text_point_size = 20;
  EXPECT_EQ(FontIdPointSize(Font("<p style='font-size: 150%'>x</p>", "p")), 30);
}

TEST_F(CssFonts, AttributesFromTheFirstChildAndTheDecoration) {
  // An underline or strike element counts when it is the first child of the paragraph. In "x
  // <u>y</u>" the first child is the text, so nothing is set, and a text-decoration of none on the
  // paragraph overrules the child.
  struct Case {
    const char* html;
    uint8_t attributes;
  } cases[] = {
      {"<p><u>x</u> y</p>", kFontUnderline},
      {"<p style='text-decoration: none'><u>x</u></p>", 0},
      {"<p><strike>x</strike></p>", kFontStrike},
      {"<p style='text-decoration: underline line-through'>x</p>", kFontUnderline | kFontStrike},
      {"<p>x <u>y</u></p>", 0},
      // Emphasis shows as italic.
      {"<p><em>x</em></p>", kFontItalic},
  };
  for (const Case& c : cases) EXPECT_EQ(FontIdAttributes(Font(c.html, "p")), c.attributes) << c.html;
}

TEST_F(CssFonts, ColoursGoIntoTheFontAndTheColourValue) {
  ColorValue colour{};
  const uint32_t id = Font("<p style='color: red'>x</p>", "p", &colour);
  // The font ID has room for just a palette index, and 2 is the entry for pure red. The exact
  // colour travels in the separate ColorValue.
  EXPECT_EQ(FontIdColor(id), 2);
  EXPECT_EQ(colour.red, 255);
  EXPECT_EQ(colour.green, 0);
  // The same ColorValue is passed again uncleared, so the components must be overwritten: 0a is 10
  // and 0c is 12.
  Font("<p style='color: #0a0b0c'>x</p>", "p", &colour);
  EXPECT_EQ(colour.flags & kColorRGB, kColorRGB);
  EXPECT_EQ(colour.red, 10);
  EXPECT_EQ(colour.blue, 12);
}

TEST_F(CssFonts, FamiliesMapToStandardFacesOrTheFontTable) {
  // The first family of the list decides, and its quotes are no part of the name that goes into
  // the font table.
  const uint8_t arial = FontIdFace(Font("<p style=\"font-family: 'Arial', sans-serif\">x</p>", "p"));
  EXPECT_EQ(arial, item_->DefineFont("Arial"));
  // Keeps Arial apart from the standard faces, such as 0 for serif and 4 for Courier below.
  EXPECT_GE(arial, 5);
  EXPECT_EQ(import_.face_count, 1);
  EXPECT_STREQ(import_.face_names[0], "Arial");
  // Another case of the name finds the remembered face, so the count stays at 1.
  EXPECT_EQ(FontIdFace(Font("<p style='font-family: arial'>x</p>", "p")), arial);
  EXPECT_EQ(import_.face_count, 1);
  const uint8_t monospace = FontIdFace(Font("<p style='font-family: monospace'>x</p>", "p"));
  EXPECT_EQ(monospace, item_->DefineFont("monospace"));
  EXPECT_EQ(import_.face_count, 2);
  // A standard face needs no font table entry and is not remembered either: the count is still 2
  // after these two look-ups.
  EXPECT_EQ(FontIdFace(Font("<p style='font-family: \"Courier\"'>x</p>", "p")), 4);
  EXPECT_EQ(FontIdFace(Font("<p style='font-family: serif, Arial'>x</p>", "p")), 0);
  EXPECT_EQ(import_.face_count, 2);
  // A full table still gives the face, without remembering it.
  for (int i = 0; i < 12; ++i) {
    const std::string html = "<p style='font-family: Face" + std::to_string(i) + "'>x</p>";
    // Defining the same name again gives the same face, which is why the test can ask the item for
    // the expected value.
    EXPECT_EQ(FontIdFace(Font(html.c_str(), "p")), item_->DefineFont(("Face" + std::to_string(i)).c_str()));
  }
  // Two faces were remembered before the loop and twelve more names follow; the count stops at the
  // size of the array and never runs past it.
  EXPECT_EQ(import_.face_count, kImportFaces);
}

TEST_F(CssFonts, NearestPaletteEntries) {
  // The second argument decides whether the colour itself is replaced. With 0 just the index of
  // the closest entry comes back; with 1 the colour also becomes that entry's own value, here pure
  // white.
  uint32_t colour = PackRGB(254, 255, 255);
  EXPECT_EQ(NearestPaletteColor(&colour, 0), 1);
  EXPECT_EQ(colour, PackRGB(254, 255, 255));
  EXPECT_EQ(NearestPaletteColor(&colour, 1), 1);
  EXPECT_EQ(colour, PackRGB(255, 255, 255));
  colour = PackRGB(255, 0, 0);
  EXPECT_EQ(NearestPaletteColor(&colour, 1), 2);
}

TEST_F(CssFonts, RulesOfHeadingsLinksAndDeclarations) {
  import_.base_point_size = 10;
  // Each rule is applied to plain 10 point text in face 1. The selector alone already brings a
  // look: h2 gives bold and 16 points, a link gives colour 4 without a single declaration.
  // Declarations then overrule it, as "normal" takes the bold from H1. The last column tells
  // whether the rule changed the font.
  struct Case {
    csstest::Simple selector;
    const char* declarations;
    uint32_t expected;
    int changed;
  } cases[] = {
      {csstest::Element("h2"), "color: #fe0101", MakeFontId(1, kFontBold, 2, 16), 1},
      {csstest::Element("H1"), "font-weight: normal", MakeFontId(1, 0, 0, 20), 1},
      {csstest::Element("a"), nullptr, MakeFontId(1, 0, 4, 10), 1},
      {csstest::Element("pre"), "font-size: 2pc; text-decoration: underline", MakeFontId(4, kFontUnderline, 0, 24), 1},
      {csstest::Element("div"), "font-style: italic; font-weight: bold", MakeFontId(1, kFontBold | kFontItalic, 0, 10), 1},
      {csstest::Element("div"), "font-family: Courier; margin: 0", MakeFontId(4, 0, 0, 10), 1},
      {csstest::Element("div"), "margin: 0", MakeFontId(1, 0, 0, 10), 0},
      // A rule's picas are whole ones, 12 points each.
      {csstest::Element("div"), "font-size: 1.5PC", MakeFontId(1, 0, 0, 12), 1},
      {csstest::Element("div"), "font-size: 1e1pt", MakeFontId(1, 0, 0, 1), 1},
      // An invalid size is ignored: the size before stays.
      {csstest::Element("div"), "font-size: 0px", MakeFontId(1, 0, 0, 10), 0},
      {csstest::Element("div"), "font-size: -5px; font-style: italic", MakeFontId(1, kFontItalic, 0, 10), 1},
  };
  for (const Case& c : cases) {
    css_rule* rule = csstest::MakeRule({c.selector}, c.declarations);
    uint32_t id = MakeFontId(1, 0, 0, 10);
    ColorValue colour{};
    EXPECT_EQ(CalcFontIdFromCssRule(&import_, action_.get(), rule, &id, &colour), c.changed) << c.declarations;
    // Streaming a null char pointer is not allowed, and the link case has no declarations, hence
    // the empty text.
    EXPECT_EQ(id, c.expected) << c.selector.element << " " << (c.declarations ? c.declarations : "");
    DeleteCssRule(rule);
  }
}

TEST_F(CssFonts, TheFontShorthand) {
  css_rule* rule = csstest::MakeRule({csstest::Element("p")}, "font: italic bold 12pt 'Times New Roman', serif");
  // Starts underlined to show that the shorthand adds bold and italic but leaves the decoration as
  // it was.
  uint32_t id = MakeFontId(1, kFontUnderline, 0, 10);
  ColorValue colour{};
  EXPECT_EQ(CalcFontIdFromCssRule(&import_, action_.get(), rule, &id, &colour), 1);
  EXPECT_EQ(id, MakeFontId(item_->DefineFont("Times New Roman"), kFontUnderline | kFontBold | kFontItalic, 0, 12));
  DeleteCssRule(rule);
  rule = csstest::MakeRule({csstest::Element("p")}, "font: normal 16px Verdana, sans-serif");
  // Starts bold and italic, both of which "normal" must clear; 16 pixels are 12 points.
  id = MakeFontId(1, kFontBold | kFontItalic, 0, 10);
  EXPECT_EQ(CalcFontIdFromCssRule(&import_, action_.get(), rule, &id, &colour), 1);
  EXPECT_EQ(id, MakeFontId(item_->DefineFont("Verdana"), 0, 0, 12));
  DeleteCssRule(rule);
}

// The shorthand's size is read by the first of pt, px, pc and em, in that
// order, that follows a number, wherever it stands in the text.
TEST_F(CssFonts, TheShorthandSizeUnitsInTheirOrder) {
  // The units are tried one after the other over the whole text, so 14pt wins on either side of
  // the slash. In "12px Optima" the "pt" follows a letter, is passed over, and the pixels give 9
  // points.
  struct Case {
    const char* declaration;
    uint8_t points;
  } cases[] = {
      {"font: 12px/14pt Arial", 14},
      {"font: 14pt/12px Arial", 14},
      {"font: 2em/13px Arial", 10},   // 13 pixels
      {"font: 12px Optima", 9},       // the "pt" of the family is no unit
      {"font: bold Optima", 10},      // no size: the one before stays
      {"font: 0px Arial", 10},        // nor does a size of 0
      {"font: -5px Arial", 10},       // nor a negative one
      {"font: bold -2em Arial", 10},
  };
  for (const Case& c : cases) {
    css_rule* rule = csstest::MakeRule({csstest::Element("p")}, c.declaration);
    // The size before is 10 in each case, so a declaration without a usable size must give 10
    // again.
    uint32_t id = MakeFontId(1, 0, 0, 10);
    (void)CalcFontIdFromCssRule(&import_, action_.get(), rule, &id, nullptr);
    EXPECT_EQ(FontIdPointSize(id), c.points) << c.declaration;
    DeleteCssRule(rule);
  }
}

}  // namespace
