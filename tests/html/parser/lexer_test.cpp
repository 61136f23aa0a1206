// The lexer: tokens of small inputs by mode, with the codes they report.
#include "tests/html/parser/tree_fixture.h"

namespace parser_test {
namespace {

using LexerTest = ParserTest;

// One row of the token table. The tokens are compared in printed form: text in double quotes, tags
// and other markup written out, and a bar between one token and the next. Report codes are listed
// in order with blanks between them, and an empty string means that no report may come.
struct LexCase {
  const char* name;
  const char* input;
  int32_t mode;
  const char* tokens;
  const char* reports;
  // Changes options for this row alone. A plain function pointer is enough because the rows'
  // lambdas capture nothing, and the default lets a row that runs on the standard options leave
  // the member out.
  void (*options)() = nullptr;
};

const LexCase kLexCases[] = {
    {"blanks, line end and tab between words in mode 1", "a \n\t b", kMixedContent, "\"a b\"", ""},
    {"the same kept in mode 2", "a \n\t b", kPreformatted, "\"a \\n     b\"", ""},
    {"blanks before text dropped in mode 0", "  x", kIgnoreWhitespace, "\"x\"", ""},
    {"text before an end tag loses its trailing blank in mode 0", "x </b>", kIgnoreWhitespace,
     "\"x\" | </b>", ""},
    {"a text that was only that blank gives no text", "&#32;</b>x", kIgnoreWhitespace, "</b> | \"x\"", ""},
    {"a line end after a p start tag is not content", "<p>\nword", kMixedContent, "<p> | \"word\"", ""},
    {"a blank after a p start tag is", "<p> word", kMixedContent, "<p> | \" word\"", ""},
    {"inner pair of hyphens, fixed", "<!--a -- b-->", kIgnoreWhitespace, "<!--a == b-->", "E24"},
    {"inner pair of hyphens, not fixed", "<!--a -- b-->", kIgnoreWhitespace, "<!--a -= b-->", "E24",
     [] { g_parser_options.fix_bad_comments = 0; }},
    {"a letter of several bytes after an inner pair of hyphens stays whole", "<!--a--\xC3\xA9" "b-->", kIgnoreWhitespace,
     "<!--a==\xC3\xA9" "b-->", "E24"},
    {"a doctype over two lines", "<!DOCTYPE html PUBLIC\n  \"-//W3C//DTD HTML 4.01//EN\">", kIgnoreWhitespace,
     "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01//EN\">", ""},
    {"... and a line end right before a word of it parts the words",
     "<!DOCTYPE html PUBLIC\n\"-//W3C//DTD HTML 4.01//EN\">", kIgnoreWhitespace,
     "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01//EN\">", ""},
    {"&amp; with quote-ampersand on", "a&amp;b", kMixedContent, "\"a&b\"", ""},
    {"&amp; with quote-ampersand off", "a&amp;b", kMixedContent, "\"a&amp;b\"", "",
     [] { g_parser_options.quote_ampersand = 0; }},
    {"an unknown entity stays", "a&zork;b", kMixedContent, "\"a&zork;b\"", "N2"},
    {"a lone ampersand", "a & b", kMixedContent, "\"a & b\"", "N3"},
    {"an ampersand and a semicolon stay as written", "a&;b", kMixedContent, "\"a&;b\"", "N3"},
    {"... in an attribute value too", "<a title=\"a&;b\">", kMixedContent, "<a title=\"a&;b\">", "N3"},
    {"a numeric reference past every code point names none", "a&#4294967361;b", kMixedContent,
     "\"a\xEF\xBF\xBD" "b\"", ""},
    {"an entity without semicolon", "&lt b", kMixedContent, "\"< b\"", "N1"},
    {"a url value ending in a slash", "<a href=x/>", kMixedContent, "<a href=\"x/\">", ""},
    {"br written with />", "<br/>", kMixedContent, "<br/>", ""},
    {"br with clear=all/>", "<br clear=all/>", kMixedContent, "<br clear=\"all\"/>", ""},
    {"an end tag of b inside a script stays", "<script>document.write(\"</b>\")</script>x", kMixedContent,
     "<script type=\"text/javascript\"> | \"document.write(\"<\\/b>\")\" | \"x\"", "E27 E27"},
    {"... with a backslash only in JavaScript", "<script type=\"text/vbscript\">a(\"</b>\")</script>",
     kMixedContent, "<script type=\"text/vbscript\"> | \"a(\"</b>\")\"", "E27 E27"},
    {"a comment inside a script may hold </", "<script><!-- a</b> --></script>", kMixedContent,
     "<script type=\"text/javascript\"> | \"<!-- a</b> -->\"", ""},
    {"a script's own end tag ends it even in a comment it left open", "<script><!-- a</script>b", kMixedContent,
     "<script type=\"text/javascript\"> | \"<!-- a\" | \"b\"", ""},
    {"a script without end", "<style>a{}", kMixedContent, "<style type=\"text/css\"> | \"a{}\"", "A2 E1"},
    {"server code among attributes keeps its text", "<p <% a %> class=x>text", kMixedContent,
     "<p <% a %> class=\"x\"> | \"text\"", ""},
    {"a quoted value with 11 < and > closed by its quote", "<a title=\"<<<<<<>>>>>\">x", kMixedContent,
     "<a title=\"<<<<<<>>>>>\"> | \"x\"", ""},
    {"... not in an event handler", "<a onclick=\"<<<<<<>>>>>\">x", kMixedContent,
     "<a onclick=\"<<<<<<>>>>>\"> | \"x\"", ""},
    {"... nor where the value ends as a value does: a blank, / or > after its quote",
     "<p title=\"<b><i><u>a</u></i></b>\" id=y>x<br title='<<<<<<>>>>>'/>", kMixedContent,
     "<p title=\"<b><i><u>a</u></i></b>\" id=\"y\"> | \"x\" | <br title=\"<<<<<<>>>>>\"/>", ""},
    {"... a value that runs on to the next value's quote", "<a title=\"x>a<b>c</b><i>d</i><u>e</u> <a href=\"y\">z",
     kMixedContent, "<a title=\"x>a<b>c</b><i>d</i><u>e</u> <a href=\"> | \"z\"", "X11 A4"},
    {"a missing > before the next tag", "<a href=x <b>y", kMixedContent, "<a href=\"x\"> | <b> | \"y\"", "A5"},
    {"a bad attribute name", "<p 1x=2>", kMixedContent, "<p>", "A4"},
    {"an attribute without a name is dropped, the tag read on", "<p =x class=y>z", kMixedContent,
     "<p class=\"y\"> | \"z\"", "A4"},
    {"... a blank after its sign makes what follows its value", "<p = class=y>z", kMixedContent, "<p> | \"z\"",
     "A4"},
    {"a valueless attribute right before />", "<input type=checkbox checked/>x", kMixedContent,
     "<input type=\"checkbox\" checked/> | \"x\"", ""},
    {"... on an option", "<option selected/>x", kMixedContent, "<option selected/> | \"x\"", ""},
    {"a slash inside a name is no end of the tag", "<p a/b=1>x", kMixedContent, "<p> | \"x\"", "A4"},
    {"upper-case names are lowered", "<P CLASS=A>", kMixedContent, "<p class=\"A\">", ""},
    {"unknown element", "<zork>", kMixedContent, "<zork>", "E17"},
    {"nobr is proprietary", "<nobr>", kMixedContent, "<nobr>", "E16"},
    {"a processing instruction", "<?xml version=\"1.0\"?>", kIgnoreWhitespace, "<?xml version=\"1.0\"?>", ""},
    {"a CDATA section", "<![CDATA[a<b]]>", kIgnoreWhitespace, "<![CDATA[a<b]]>", ""},
    {"a marked section", "<![if !IE]>", kIgnoreWhitespace, "<![if !IE]>", ""},
    {"a CDATA section ends at the ]]> of a run of brackets", "<![CDATA[a]]]>b", kIgnoreWhitespace,
     "<![CDATA[a]]]> | \"b\"", ""},
    {"an XML instruction ends at the ?> of a run of question marks", "<?a ?\?>b", kIgnoreWhitespace,
     "<?a ?\?> | \"b\"", "", [] { g_parser_options.assume_xml_procins = 1; }},
    {"ASP, JSTE and PHP blocks", "<% a %><# b #><?php c ?>", kIgnoreWhitespace, "<% a %> | <# b #> | <?php c ?>",
     ""},
    {"text before < at the end stays", "word <", kMixedContent, "\"word\"", ""},
    {"... also before </", "word </", kMixedContent, "\"word\"", ""},
    {"<! forms are skipped", "a<!foo>b", kMixedContent, "\"ab\"", ""},
    {"< and a blank are text", "a < b", kMixedContent, "\"a < b\"", ""},
    {"an unfinished comment", "<!--abc", kIgnoreWhitespace, "<!--abc>", "E24"},
    {"an end tag cut off", "</b", kIgnoreWhitespace, "", ""},
    {"name and id of an anchor differ", "<a name=x id=y>", kMixedContent, "<a name=\"x\" id=\"y\">", "A11"},
    {"an anchor's name gives an id for XML output", "<a name=x>", kMixedContent, "<a id=\"x\" name=\"x\">", "",
     [] { g_parser_options.output_xml = 1; }},
    {"a numeric reference without ; keeps the letters after it", "it&#8217s", kMixedContent,
     "\"it\xE2\x80\x99s\"", "N1"},
    {"... a hexadecimal one too", "&#x41g;", kMixedContent, "\"Ag;\"", "N1"},
    {"<!--> is a comment ended at once", "<!-->x<!--->y<!---->z", kIgnoreWhitespace,
     "<!----> | \"x\" | <!----> | \"y\" | <!----> | \"z\"", "E24 E24"},
    {"--!> ends a comment", "<!--a--!>b", kIgnoreWhitespace, "<!--a--> | \"b\"", "E24"},
    {"--! without > does not", "<!--a--!b-->c", kIgnoreWhitespace, "<!--a==!b--> | \"c\"", "E24"},
    {"an end tag with a blank ends a script", "<script>a</script >b", kMixedContent,
     "<script type=\"text/javascript\"> | \"a\" | \"b\"", ""},
    {"... so does one with a slash", "<style>a</style/>b", kMixedContent,
     "<style type=\"text/css\"> | \"a\" | \"b\"", "A2"},
    {"mode 3: only </ and a letter is markup", "<b>&amp;</i>", kRawText, "\"<b>&amp;\" | </i>", ""},
    {"mode 3: blanks are kept, line ends are not", "a \n\n b", kRawText, "\"a  b\"", ""},
};

// Runs each row in its mode and compares the printed tokens as well as the reports, so a row fails
// on a surplus report even where its tokens are right.
TEST_F(LexerTest, TokensByMode) {
  for (const LexCase& c : kLexCases) {
    SCOPED_TRACE(c.name);
    // Rows change global options, and the next row must not inherit them. The order matters:
    // defaults first, then the row's own changes, then the lexing that reads them.
    RestoreDefaultOptions();
    if (c.options) c.options();
    const LexedTokens lexed = LexText(c.input, c.mode);
    EXPECT_EQ(lexed.tokens, c.tokens);
    // Compared for rows with an empty list too, which is what proves that harmless input is not
    // reported.
    EXPECT_EQ(lexed.reports, c.reports);
  }
}

// The attribute list runs against the order in the source: for x=1 followed by y=2 the head is y
// and its next is x. Code that walks the list, or that wants the first of two attributes with the
// same name, has to reckon with this.
TEST_F(LexerTest, AttributesListedInReverse) {
  // The lexer is run inside a parser operation, whose result must be 0. A failed ASSERT in the
  // lambda leaves only the lambda, but the failure is still recorded for the test.
  ASSERT_EQ(RunHtmlParserOperation([] {
              html_input* input = CreateMemoryInputStream("<p x=1 y=2>", 0);
              html_lexer* lexer = CreateLexer(input);
              // Lexer and input point at each other. The lexer gets its input when it is created;
              // the way back is set by hand and must be in place before the first token, because
              // the input reaches warnings and character set data through it.
              input->lexer = lexer;
              html_node* node = ReadNextToken(lexer, kMixedContent);
              ASSERT_NE(node, nullptr);
              ASSERT_NE(node->attributes, nullptr);
              EXPECT_STREQ(node->attributes->name, "y");
              ASSERT_NE(node->attributes->next, nullptr);
              EXPECT_STREQ(node->attributes->next->name, "x");
              // Released from the outside in: the token the lexer made, then the lexer, then the
              // input it read from.
              DestroyNodeList(node);
              DestroyLexer(lexer);
              HtmlFree(input);
            }),
            0);
}

// "&nbsp;" (a no-break-flagged blank in the entity table) is the no-break
// space: U+00A0 wherever the text holds Unicode, a single-byte page's as a
// UTF-8 one's; a blank of its own in preformatted text.
TEST_F(LexerTest, NoBreakSpaces) {
  // The expected text includes the quotes of the printed form. C2 A0 is U+00A0 in UTF-8, and the
  // Latin-1 and ASCII rows want the same two bytes, so text in the lexer is UTF-8 whatever the
  // page's encoding was. Blanks on either side of a no-break space are both kept, since it does
  // not count as one of a run of blanks. Two blanks written as numeric references are not joined
  // into one either, unlike blanks typed in the source.
  struct Case {
    const char* input;
    int32_t encoding;
    int32_t mode;
    const char* text;
  } cases[] = {
      {"a&nbsp;b", kEncodingUtf8, kMixedContent, "\"a\xC2\xA0" "b\""},
      {"a&#160;b", kEncodingUtf8, kMixedContent, "\"a\xC2\xA0" "b\""},
      {"a&nbsp;b", kEncodingLatin1, kMixedContent, "\"a\xC2\xA0" "b\""},
      {"a &nbsp; b", kEncodingLatin1, kMixedContent, "\"a \xC2\xA0 b\""},
      {"a &#160; b", kEncodingLatin1, kMixedContent, "\"a \xC2\xA0 b\""},
      {"&nbsp;a", kEncodingAscii, kMixedContent, "\"\xC2\xA0" "a\""},
      {"a&nbsp;b", kEncodingUtf8, kPreformatted, "\"a b\""},
      {"a&#32;&#32;b", kEncodingUtf8, kMixedContent, "\"a  b\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input + std::string(" encoding ") + std::to_string(c.encoding));
    // The encoding is passed along here, while the token table leaves it to the default of
    // LexText.
    EXPECT_EQ(LexText(c.input, c.mode, c.encoding).tokens, c.text);
  }
}

// In raw encoding a reference is written as a byte of the host's set and not as UTF-8. The
// expected length is 4: two quotes, one byte for the accented letter, and A. With UTF-8 the
// accented letter would take two bytes and the length would be 5.
TEST_F(LexerTest, RawEncodingWritesReferencesInTheHostSet) {
  const LexedTokens lexed = LexText("&eacute;&#x41;", kMixedContent, kEncodingRaw);
  // LMBCS keeps é of Latin-1 in group 1 as one byte.
  EXPECT_EQ(lexed.tokens.size(), std::string("\"xA\"").size());
  // Skips the opening quote and the one byte of the accented letter, whose value is not checked;
  // what is left is A, from hexadecimal 41, and the closing quote.
  EXPECT_EQ(lexed.tokens.substr(2), "A\"");
}

// A pushed-back text waits behind an armed replay and comes once.
TEST_F(LexerTest, ReplayComesBeforeAPushedBackText) {
  // Both sources of waiting tokens are filled at once to fix their order: the replayed elements
  // come first, outermost before innermost, then the pushed-back text, and only then further
  // input.
  ASSERT_EQ(RunHtmlParserOperation([] {
              html_input* input = CreateMemoryInputStream("<b><i>text", 0);
              html_lexer* lexer = CreateLexer(input);
              input->lexer = lexer;
              html_node* b = ReadNextToken(lexer, kMixedContent);
              html_node* i = ReadNextToken(lexer, kMixedContent);
              PushInlineStack(lexer, b);
              PushInlineStack(lexer, i);
              // A second b is not stacked, so the depth stays at 2. The font element is treated
              // differently, as the test of the stack rules shows.
              PushInlineStack(lexer, b);  // b is there already
              EXPECT_EQ(lexer->stack_depth, 2u);
              html_node* text = ReadNextToken(lexer, kMixedContent);
              ASSERT_EQ(text->type, TextNode);
              // Arms the replay and returns how many elements it will deliver, here b and i.
              // Nothing is read yet; they come out of the next calls to ReadNextToken.
              EXPECT_EQ(ScheduleInlineReplay(lexer, nullptr), 2u);
              // Gives back the text, the token read last. This has to come before the next read,
              // which would make another token the last one.
              PushBackToken(lexer);
              html_node* first = ReadNextToken(lexer, kMixedContent);
              html_node* second = ReadNextToken(lexer, kMixedContent);
              EXPECT_STREQ(first->element, "b");
              // The implied mark tells a replayed element from one that stood in the source.
              EXPECT_EQ(first->implied, 1);
              EXPECT_STREQ(second->element, "i");
              // Compares pointers: the very node that was pushed back returns, not a new one with
              // the same content.
              EXPECT_EQ(ReadNextToken(lexer, kMixedContent), text);
              // The input ends after the text, so null here shows both that the end gives no token
              // and that the text is not delivered a second time.
              EXPECT_EQ(ReadNextToken(lexer, kMixedContent), nullptr);
              // The text came out of the lexer twice but is one node, so it is listed once. The
              // replayed elements are destroyed apart from the b and i that were pushed.
              for (html_node* node : {b, i, text, first, second}) DestroyNodeList(node);
              DestroyLexer(lexer);
              HtmlFree(input);
            }),
            0);
}

// Shows how far an end tag takes the stack down: the one for b removes a single entry, the one for
// a keeps removing until it meets an a or the stack is empty.
TEST_F(LexerTest, InlineStackRules) {
  ASSERT_EQ(RunHtmlParserOperation([] {
              html_input* input = CreateMemoryInputStream("<font><font><b><a href=x>", 0);
              html_lexer* lexer = CreateLexer(input);
              input->lexer = lexer;
              html_node* tokens[4];
              // All four tokens are read before the first is pushed, so the stack is still empty
              // while the lexer works and can't affect what it reads.
              for (html_node*& token : tokens) token = ReadNextToken(lexer, kMixedContent);
              for (html_node* token : tokens) PushInlineStack(lexer, token);
              // The second font is stacked on top of the first, although a repeated b is refused:
              // nested fonts can each carry attributes of their own.
              EXPECT_EQ(lexer->stack_depth, 4u);  // both fonts
              html_node* end_b = NewImpliedElement(lexer, "b");
              // NewImpliedElement serves as a quick way to get a named node; changing its type
              // makes it the end tag that the pop expects.
              end_b->type = CloseTag;
              // Depth 3 says only that one entry went. It was the top one, the a, and not the b
              // beneath it: had an a still been on top, the next pop would have stopped at it and
              // left the two fonts, a depth of 2 and not 0.
              PopInlineStack(lexer, end_b);
              EXPECT_EQ(lexer->stack_depth, 3u);
              html_node* end_a = NewImpliedElement(lexer, "a");
              end_a->type = CloseTag;
              PopInlineStack(lexer, end_a);  // down to the last a: all of them
              EXPECT_EQ(lexer->stack_depth, 0u);
              // Popping an entry does not destroy the token that was pushed, so the tokens are
              // still the test's to release, as are the two end tags made by hand.
              for (html_node* token : tokens) DestroyNodeList(token);
              DestroyNodeList(end_b);
              DestroyNodeList(end_a);
              DestroyLexer(lexer);
              HtmlFree(input);
            }),
            0);
}

}  // namespace
}  // namespace parser_test
