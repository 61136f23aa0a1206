// Text conversion, escaping and character sets, with the entity and
// symbol-font tables of the HTML parser: the cases in one table.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "html/parser/parser.h"
#include "platform/charset.h"
#include "platform/item.h"
#include "render/option_flags.h"
#include "render/output_buffers.h"
#include "render/output_flush.h"
#include "render/text_conversion.h"
#include "render/text_services.h"
#include "richtext/model/style_mapping.h"
#include "session/session.h"
#include "tests/render/output_streams.h"
#include "tests/support/render_harness.h"

namespace {

using namespace outputtest;
using testsupport::RenderHarness;

// Passes short texts through the conversion functions and compares the bytes that come back.
// Inputs are LMBCS while expected results are plain ASCII or UTF-8, which is why this helper turns
// readable UTF-8 literals into input. Most tests go through the fixture: Context prepares the
// harness's render_info for one option string, then Convert runs ConvertTextToHTML on it and
// returns the result. Others call the entity, escaping and translation functions directly, or
// append to the main output stream and read it back from the harness.
std::string Lmbcs(const std::string& utf8) { return plat::Utf8ToLmbcs(utf8); }

class TextConversionTest : public ::testing::Test {
 protected:
  // Runs before every test, so the tests that look up entities directly, without calling Context,
  // also find the table filled.
  void SetUp() override { InitEntityTable(); }
  // The harness owns the returned context and callers never free it. The character sets are loaded
  // after Prepare because Prepare is what receives the options that choose them.
  render_info* Context(const std::string& options, const std::string& flavour = "HTML") {
    render_info* c = h_.Prepare({flavour, options});
    LoadOutputCharsets(c);
    return c;
  }
  // The size is cast to 16 bits, so a text must stay below 65536 bytes. The result is read as a C
  // string and therefore ends at the first NUL in dest.
  std::string Convert(render_info* c, const std::string& text, int line_break = 0,
                      int formula = 0, const _StyleMapping_Info* mapping = nullptr) {
    char dest[4096];
    ConvertTextToHTML(c, text.data(), uint16_t(text.size()), mapping, dest, sizeof dest, 0, 0,
                      formula, 0, 0, line_break, 0);
    return dest;
  }
  RenderHarness h_;
};

TEST_F(TextConversionTest, CharacterTable) {
  const std::string e_acute = "\x82";  // LMBCS: e with acute accent
  ASSERT_EQ(plat::LmbcsToUtf8(e_acute), "\xC3\xA9");
  // With line_break 1, a CR LF pair and two LFs each give a single break tag; with 0 they pass
  // through unchanged. A character the output set cannot hold becomes one decimal reference:
  // U+4E2D gives &#20013;, and U+1D542, beyond 16 bits, gives &#120130; as a whole.
  struct Row {
    const char* options;
    std::string text;
    int line_break;
    std::string html;
  } rows[] = {
      {"CharsetNum=171", e_acute, 0, "&eacute;"},  // named even in UTF-8
      {"CharsetNum=171 UseXMLEntities=Yes", e_acute, 0, "\xC3\xA9"},
      {"CharsetNum=32 UseXMLEntities=Yes", e_acute, 0, "&#233;"},
      {"CharsetNum=171 UseXMLEntities=Yes", Lmbcs("\xE4\xB8\xAD"), 0, "\xE4\xB8\xAD"},
      {"CharsetNum=32", Lmbcs("\xE4\xB8\xAD"), 0, "&#20013;"},
      // Beyond 16 bits: one character, not two halves.
      {"CharsetNum=32", Lmbcs("\xF0\x9D\x95\x82 \xF0\x9F\x98\x80"), 0, "&#120130; &#128512;"},
      {"", Lmbcs("x\xF0\x9F\x98\x80\xF0\x90\x80\x80"), 0, "x&#128512;&#65536;"},
      {"CharsetNum=171 UseXMLEntities=Yes", Lmbcs("\xF0\x9F\x98\x80"), 0, "\xF0\x9F\x98\x80"},
      {"", "a<b>&\"c'", 0, "a&lt;b&gt;&amp;&quot;c'"},
      {"", "one\r\ntwo", 1, "one<br />two"},
      {"", "one\n\ntwo", 1, "one<br />two"},
      {"", "one\r\ntwo", 0, "one\r\ntwo"},
      {"PreserveTabs=3", "a\tb", 0, "a&nbsp;&nbsp;&nbsp;b"},
      {"", "a\tb", 0, "a b"},
      {"PreserveSpaces=Yes", "a  b ", 0, "a&nbsp;&nbsp;b&nbsp;"},
      {"", "a  b", 0, "a  b"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.options) + " " + row.text);
    render_info* c = Context(row.options);
    EXPECT_EQ(Convert(c, row.text, row.line_break), row.html);
  }
}

// XHTML is read by XML readers, which know no entity names without a DTD:
// every character goes out as itself or as a numeric reference.
TEST_F(TextConversionTest, XhtmlWritesNoEntityNames) {
  const std::string e_acute = "\x82";
  struct Row {
    const char* options;
    std::string text;
    // Zero means ordinary text. With the Greek symbol font the byte "A" stands for capital alpha,
    // U+0391, hence &#913;, while a blank stays a blank.
    int symbol_font;
    std::string xhtml;
  } rows[] = {
      {"CharsetNum=171", e_acute, 0, "\xC3\xA9"},
      {"CharsetNum=32", e_acute, 0, "&#233;"},
      {"PreserveTabs=3", "a\tb", 0, "a&#160;&#160;&#160;b"},
      {"PreserveSpaces=Yes", "a  b ", 0, "a&#160;&#160;b&#160;"},
      {"", "A", kSymbolGreekFont, "&#913;"},
      {"", " ", kSymbolGreekFont, " "},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.options) + " " + row.text);
    render_info* c = Context(row.options, "XHTML");
    c->SymbolFont = row.symbol_font;
    EXPECT_EQ(Convert(c, row.text), row.xhtml);
  }
}

// A mapping's own tab width takes the place of PreserveTabs=3: width 2 gives two non-breaking
// blanks, and 120 gives one plain blank instead of 120 or 3.
TEST_F(TextConversionTest, TabWidthOfAMapping) {
  render_info* c = Context("PreserveTabs=3");
  _StyleMapping_Info mapping{};
  mapping.tab_width = 120;
  EXPECT_EQ(Convert(c, "a\tb", 0, 0, &mapping), "a b");
  mapping.tab_width = 2;
  EXPECT_EQ(Convert(c, "a\tb", 0, 0, &mapping), "a&nbsp;&nbsp;b");
}

TEST_F(TextConversionTest, SymbolFontCharacters) {
  render_info* c = Context("");
  c->SymbolFont = kSymbolGreekFont;
  EXPECT_EQ(Convert(c, "A"), "&Alpha;");
  // Set on the context already in use, without a new Prepare, so the same byte must change from
  // its name to its number at the next conversion.
  c->OptionFlagsC |= genopt::UseXMLEntities;
  EXPECT_EQ(Convert(c, "A"), "&#913;");
  // The parser's table directly: kind 5 byte 0x41 in both forms.
  EXPECT_STREQ(EntityNameFromCodePageChar(0x41, 5, 1), "Alpha");
  // The last argument picks the form, 1 for the name and 0 for the number. Both come back without
  // the "&" and ";" that surround them in HTML.
  EXPECT_STREQ(EntityNameFromCodePageChar(0x41, 5, 0), "#913");
}

TEST_F(TextConversionTest, EntityTableLookups) {
  // One look-up delivers both forms: the name as the return value and the number in this buffer,
  // 0xE9 being 233.
  char numeric[16];
  EXPECT_STREQ(EntityNameFromChar(plat::NlsProcessInfo(), "\x82", 1, numeric), "eacute");
  EXPECT_STREQ(numeric, "#233");
  EXPECT_EQ(EntityCodeFromText("&#x41"), 65u);
  // Only a lower-case x introduces a hexadecimal reference; with a capital X the result is 0,
  // which stands for no character.
  EXPECT_EQ(EntityCodeFromText("&#X41"), 0u);
}

TEST_F(TextConversionTest, NumericReferences) {
  char out[32];
  struct Row {
    // The bytes of one UTF-8 character. E2 82 AC carries the bits 2, 02 and 2C, so 2 * 4096 + 2 *
    // 64 + 44 = 8364. A control character, a cut-off sequence and a five-byte lead all give "?"
    // without a reference.
    std::string bytes;
    std::string reference;
  } rows[] = {
      {"\xE2\x82\xAC", "&#8364;"},
      {"\x1F", "?"},
      {"\xE2", "?"},  // incomplete
      {"\xC3\xA9", "&#233;"},
      {"\xF0\x9F\x98\x80", "&#128512;"},
      {"\xF8\x80\x80\x80\x80", "?"},
  };
  for (const Row& row : rows) {
    WriteNumericCharRef(row.bytes.data(), uint32_t(row.bytes.size()), out);
    EXPECT_EQ(std::string(out), row.reference);
  }
  EXPECT_EQ(DecodeUTF8Char("\x80", 1), 0x80u);  // a stray continuation byte
}

TEST_F(TextConversionTest, EscapeTextForHTMLBySet) {
  const std::string text = "<\x82>";
  // The function appends to the string already in the buffer, so "x:" must survive in front of the
  // result. For the same reason the buffer is emptied before each later call.
  char out[64] = "x:";
  EscapeTextForHTML(&h_.session(), 171, text.data(), uint16_t(text.size()), out, sizeof out, 0,
                    0, 0, 0, 0);
  EXPECT_STREQ(out, "x:&lt;\xC3\xA9&gt;");
  out[0] = '\0';
  EscapeTextForHTML(&h_.session(), 32, text.data(), uint16_t(text.size()), out, sizeof out, 0, 0,
                    0, 0, 0);
  EXPECT_STREQ(out, "&lt;&#233;&gt;");
  out[0] = '\0';
  // A last argument of 1 switches the escaping off but not the translation: "<" stays as it is and
  // the accented letter still becomes UTF-8.
  EscapeTextForHTML(&h_.session(), 171, text.data(), uint16_t(text.size()), out, sizeof out, 0,
                    0, 0, 0, 1);
  EXPECT_STREQ(out, "<\xC3\xA9>");
  char small[8] = "";
  // Of the 8 bytes one is for the NUL. The first "&amp;" takes 5, and the 2 left cannot hold
  // another.
  EscapeTextForHTML(&h_.session(), 171, "&&&&", 4, small, sizeof small, 0, 0, 0, 0, 0);
  EXPECT_STREQ(small, "&amp;");  // pieces that do not fit are left out whole
  small[0] = '\0';
  EscapeTextForHTML(&h_.session(), 171, "abcdefghij", 10, small, sizeof small, 0, 0, 0, 0, 0);
  EXPECT_STREQ(small, "abcdefg");  // plain characters go one by one as far as they fit
  small[0] = '\0';
  EscapeTextForHTML(&h_.session(), 32, "\x82\x82", 2, small, sizeof small, 0, 0, 0, 0, 0);
  EXPECT_STREQ(small, "&#233;");  // a reference is whole or left out, never its "&" alone
  out[0] = '\0';
  // The 1 among the trailing flags makes the blank a non-breaking one, written by number and not
  // by name.
  EscapeTextForHTML(&h_.session(), 171, "a b\"c", 5, out, sizeof out, 0, 1, 0, 0, 0);
  EXPECT_STREQ(out, "a&#160;b&quot;c");
  out[0] = '\0';
  EscapeTextForHTML(&h_.session(), 171, "a b}~", 5, out, sizeof out, 0, 0, 0, 0, 0);
  EXPECT_STREQ(out, "a b}~");
}

// With the formula argument set, the text is evaluated and its result converted: a list is joined
// with ";" and the result is escaped like any other text.
TEST_F(TextConversionTest, FormulaResults) {
  render_info* c = Context("");
  EXPECT_EQ(Convert(c, "5/2", 0, 1), "2.5");
  EXPECT_EQ(Convert(c, "\"a\" : \"b\"", 0, 1), "a;b");
  EXPECT_EQ(Convert(c, "\"<x>\"", 0, 1), "&lt;x&gt;");
  EXPECT_EQ(Convert(c, "1 +", 0, 1), "1 +");  // does not compile: its own text
}

TEST_F(TextConversionTest, FormulasNeverChangeTheNote) {
  render_info* c = Context("");
  const plat::NOTEHANDLE note = h_.item().Handle;
  ASSERT_NE(note, 0u);
  ASSERT_EQ(plat::ItemSetText(note, "Subject", "kept", 4), 0);
  // The assignment is visible to the rest of the same formula, which returns "changed", while the
  // stored item must keep its value.
  EXPECT_EQ(Convert(c, "FIELD Subject := \"changed\"; Subject", 0, 1), "changed");
  EXPECT_EQ(Convert(c, "@SetField(\"Other\"; 1); \"x\"", 0, 1), "x");
  char value[32];
  plat::ItemGetText(note, "Subject", value, sizeof value);
  EXPECT_STREQ(value, "kept");
  EXPECT_FALSE(plat::ItemIsPresent(note, "Other", 5));
  // A fresh evaluation reads the stored value again, so nothing of the earlier assignment has
  // stayed behind.
  EXPECT_EQ(Convert(c, "Subject", 0, 1), "kept");
}

TEST_F(TextConversionTest, TranslateTextToCharsetModes) {
  RAZAviZiredod& session = h_.session();
  plat::NlsInfo* utf8 = nullptr;
  ASSERT_EQ(plat::NlsLoad(plat::CS_UTF8, &utf8), 0);
  session.Globals->export_converter = utf8;
  // The NUL is added as a character because a literal with a NUL inside would end there when
  // turned into a string. The mode decides what replaces it: LF, CR LF, nothing or a blank.
  const std::string text = std::string("one") + '\0' + "t\x82o";
  struct Row {
    uint16_t mode;
    std::string out;
  } rows[] = {
      {1, "one\nt\xC3\xA9o"}, {2, "one\r\nt\xC3\xA9o"}, {3, "onet\xC3\xA9o"}, {4, "one t\xC3\xA9o"}};
  for (const Row& row : rows) {
    char dest[64];
    // Goes in as the capacity and comes back as the length written, so it must be set again for
    // every row.
    uint32_t size = sizeof dest;
    EXPECT_EQ(TranslateTextToCharset(&session, text.data(), uint32_t(text.size()), dest, &size, row.mode), 0);
    EXPECT_EQ(std::string(dest, size), row.out) << row.mode;
  }
  char small[5];
  uint32_t size = sizeof small;
  // Five bytes of room yield four characters, and the cut is not reported as an error.
  EXPECT_EQ(TranslateTextToCharset(&session, "abcdefgh", 8, small, &size, 0), 0);
  EXPECT_EQ(std::string(small, size), "abcd");
  // The converter is taken out of the session's globals before it is unloaded; otherwise they
  // would keep a pointer to a released one.
  session.Globals->export_converter = nullptr;
  plat::NlsUnload(utf8);
}

TEST_F(TextConversionTest, UTF8OutputWithTranslationIsTranslatedOnce) {
  render_info* c = h_.Prepare({"HTML", "Charset=UTF-8 UseXMLEntities=Yes", true});
  LoadOutputCharsets(c);
  ASSERT_TRUE(c->OptionFlagsA & genopt::Translation);
  c->OutputFormat = 0;
  c->MaxLineLength = 0;
  c->OptionFlagsF |= genopt::RenderBegin;  // no part file: the block stays
  const std::string words = "\xCE\x9A\xCE\xB1\xCE\xBB\xCE\xB7\xCE\xBC\xCE\xAD\xCF\x81\xCE\xB1 "
                            "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xE4\xB8\xAD\xE6\x96\x87";
  const std::string text = Lmbcs(words);
  AppendTextAsHTML(c, text.data(), uint16_t(text.size()), nullptr, 0, 0, 0, 0, 0);
  EXPECT_EQ(RunFlushSteps(c, 1, 1), 0);
  // A second translation would read the UTF-8 bytes as LMBCS and garble these multi-byte
  // characters.
  EXPECT_EQ(h_.Output(), words);
}

TEST_F(TextConversionTest, StreamingFlushesAndFinishesAnAutomaticLink) {
  render_info* c = Context("OutputToEvent=Yes");
  KavelRTChunk chunk(&h_.session(), &h_.item());
  c->RenderedChunk = &chunk;
  const std::string long_text(20000, 'w');
  AppendTextAsHTML(c, long_text.data(), uint16_t(long_text.size()), nullptr, 0, 0, 0, 0, 0);
  EXPECT_LT(MainTextLength(c), 8192u);  // blocks went to the event on the way

  render_info* d = Context("");
  WriteOutputString(d, kMainOutput, "<a href=\"");
  // Marks the place right after the opening quote, so that what is written from here on counts as
  // the URL. The next append still adds its text to it, then closes the attribute and repeats the
  // URL as the link's text.
  d->PendingLinkStart = CatchUpMainCursor(d);
  WriteOutputString(d, kMainOutput, "http://x/?a=1&b=2");
  const std::string rest = " more";
  AppendTextAsHTML(d, rest.data(), uint16_t(rest.size()), nullptr, 0, 0, 0, 0, 0);
  EXPECT_EQ(h_.Output(), "<a href=\"http://x/?a=1&b=2 more\">http://x/?a=1&amp;b=2 more</a>");
  // A cleared start means that no link is pending, so later text is not taken for a URL.
  EXPECT_EQ(d->PendingLinkStart, nullptr);

  WriteOutputString(d, kMainOutput, "<a href=\"");
  d->PendingLinkStart = CatchUpMainCursor(d);
  WriteOutputString(d, kMainOutput, std::string(600, 'u').c_str());
  CloseAutomaticLink(d);
  const std::string out = h_.Output();
  // The output still holds the first link, so only the end is compared: 8 characters of "&hellip;"
  // and 4 of the closing tag.
  EXPECT_EQ(out.substr(out.size() - 12), "&hellip;</a>");  // a long URL is closed too
}

}  // namespace
