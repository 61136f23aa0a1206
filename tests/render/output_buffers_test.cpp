// The output buffers, the element stacks and the small tag writers.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "KavelRTChunk.h"
#include "render/element_stack.h"
#include "render/option_flags.h"
#include "render/output_buffers.h"
#include "render/tag_writers.h"
#include "tests/support/render_harness.h"

namespace {

using testsupport::RenderHarness;

// Drives the buffer writers, the element stack and the tag writers on a prepared context and
// compares the resulting text, cursors, stack and status. Context prepares the harness for a case,
// Push fills stack 0, and Out and Stack read the results back. Text and closing tags meet in the
// main output: closing an element takes it off the stack and, when asked, writes its tag at the
// cursor. A test that needs a clean buffer and stack prepares a new context first.
class OutputTest : public ::testing::Test {
 protected:
  // Tests of cutting pass a capacity of 64 or 8 to get a small main buffer; the terminator takes
  // one byte of it.
  render_info* Context(const std::string& options = "", const char* flavour = "HTML",
                       uint32_t capacity = 0) {
    return h_.Prepare({flavour, options, false, false, "", capacity});
  }
  std::string Out() { return h_.Output(); }
  void Push(render_info* c, std::initializer_list<const char*> tags) {
    // Tags are pushed in list order, so the last one ends up on top. A failed ASSERT leaves this
    // helper but not the test that called it.
    for (const char* tag : tags) ASSERT_NE(PushOpenElement(c, 0, tag), nullptr);
  }
  std::string Stack(render_info* c) {
    std::string tags;
    // The list starts at the top, so pushing "</ul>", "</li>", "</td>" reads back as
    // "</td></li></ul>".
    for (const open_element_info* e = c->ElementStack; e; e = e->next) tags += e->closing;
    return tags;
  }
  RenderHarness h_;
};

TEST_F(OutputTest, WritersAtTheCursor) {
  render_info* c = Context();
  WriteOutputString(c, kMainOutput, "abc");
  c->MainCursor = c->MainBuffer + 1;  // a lagging cursor
  // The string append first moves to the end of the text standing at the cursor, so "de" lands
  // after "abc" although the cursor points at "b".
  AppendOutputString(c, kMainOutput, "de");
  EXPECT_EQ(Out(), "abcde");
  EXPECT_EQ(c->MainCursor, c->MainBuffer + 5);
  c->MainCursor = c->MainBuffer + 1;
  AppendOutputFormat(c, kMainOutput, "%d%s", 7, "x");  // over the text standing there
  EXPECT_EQ(Out(), "a7x");
  // A null text, and below it an unknown buffer number, leave the output unchanged.
  WriteOutputString(c, kMainOutput, nullptr);
  EXPECT_EQ(Out(), "a7x");
  WriteOutputString(c, 9, "ignored");
  EXPECT_EQ(Out(), "a7x");

  ResetOutputBuffer(c, kSideBuffer1, 0);
  AppendOutputFormat(c, kSideBuffer1, "name=\"%.*s\"", 2, "field");
  EXPECT_STREQ(c->SideBuffer1, "name=\"fi\"");
}

// The twins that leave the cursor, and the length-bounded text writers.
TEST_F(OutputTest, WritersThatLeaveTheCursorAndBoundedTexts) {
  render_info* c = Context();
  char* const start = c->MainBuffer;
  // The twins return the place where they wrote, which is the unmoved cursor; the advancing
  // writers further down return the new end.
  EXPECT_EQ(WriteOutputStringNoAdvance(c, kMainOutput, "abc"), start);
  EXPECT_EQ(c->MainCursor, start);
  EXPECT_EQ(Out(), "abc");
  EXPECT_EQ(AppendOutputStringNoAdvance(c, kMainOutput, "de"), start);  // after the text at the cursor
  EXPECT_EQ(c->MainCursor, start);
  EXPECT_EQ(Out(), "abcde");
  EXPECT_EQ(FormatOutputNoAdvance(c, kMainOutput, "%d", 42), start);  // over the text at the cursor
  EXPECT_EQ(c->MainCursor, start);
  EXPECT_EQ(Out(), "42");

  ResetOutputBuffer(c, kSideBuffer1, 0);
  EXPECT_EQ(WriteOutputText(c, kSideBuffer1, "abcdef", 4), c->SideBuffer1 + 4);
  EXPECT_STREQ(c->SideBuffer1, "abcd");
  EXPECT_EQ(WriteOutputText(c, kSideBuffer1, "xy", 10), c->SideBuffer1 + 6);  // a shorter text ends first
  EXPECT_STREQ(c->SideBuffer1, "abcdxy");
  // Back at the start, with "abcdxy" still standing there, to show what a write without a
  // terminator leaves behind.
  c->SideCursor1 = c->SideBuffer1;
  EXPECT_EQ(WriteOutputTextNoAdvance(c, kSideBuffer1, "QRSTUV", 2), c->SideBuffer1);
  EXPECT_STREQ(c->SideBuffer1, "QRcdxy") << "not terminated";
  EXPECT_EQ(c->SideCursor1, c->SideBuffer1);
  // An unknown buffer number gives null, whereas a null text for a known buffer gives that
  // buffer's cursor.
  EXPECT_EQ(WriteOutputText(c, 9, "ignored", 3), nullptr);
  EXPECT_EQ(WriteOutputTextNoAdvance(c, kSideBuffer2, nullptr, 3), c->SideCursor2);
}

// A twin that leaves the cursor never flushes the block under it: text that
// does not fit is cut and the write reported, the text before stays.
TEST_F(OutputTest, WritersThatLeaveTheCursorNeverFlushUnderIt) {
  render_info* c = Context("OutputToEvent=Yes");
  // A block size is needed for flushing to come into play at all; with 0 the test would prove
  // nothing.
  ASSERT_NE(c->BlockSize, 0u);
  KavelRTChunk chunk(&h_.session(), &h_.item());
  c->RenderedChunk = &chunk;  // a flush would hand the block to the event
  // Leaves 100 bytes of the buffer, far too few for the 1,000 written next.
  const std::string before(kMainBufferSize - 100, 'a');
  WriteOutputString(c, kMainOutput, before.c_str());
  char* const at = c->MainCursor;
  const std::string more(1000, 'b');
  EXPECT_EQ(WriteOutputStringNoAdvance(c, kMainOutput, more.c_str()), at);
  EXPECT_EQ(c->MainCursor, at);
  EXPECT_NE(c->WriteStatus, 0);
  // Part of the new text may follow, so the comparison takes in just the length written before.
  EXPECT_EQ(Out().substr(0, before.size()), before);
  EXPECT_EQ(c->FlushRunning, 0);
}

TEST_F(OutputTest, CapturedMarkupLandsInTheCallersBuffer) {
  render_info* c = Context();
  WriteOutputString(c, kMainOutput, "main");
  char own[8];
  char* saved = nullptr;
  // From here to EndCapture, writes to the main output land in own; saved keeps what EndCapture
  // needs to put the main output back.
  BeginCapture(c, own, sizeof own, &saved);
  AppendOutputString(c, kMainOutput, "captured text");  // cut at its end
  EndCapture(c, saved);
  // Eight bytes hold seven characters and the terminator, so "captured text" ends after "capture".
  EXPECT_STREQ(own, "capture");
  EXPECT_EQ(c->WriteStatus, 263);
  AppendOutputString(c, kMainOutput, "+");
  // The cut capture neither spilled into the main output nor moved its place: "+" follows "main"
  // directly.
  EXPECT_EQ(Out(), "main+");
}

TEST_F(OutputTest, WritesNeverPassTheBufferEnd) {
  render_info* c = Context("OutputToEvent=No", "HTML", 64);
  const std::string big(100, 'x');
  AppendOutputString(c, kMainOutput, big.c_str());
  EXPECT_EQ(Out(), std::string(63, 'x'));
  EXPECT_EQ(c->WriteStatus, 263);

  c = Context("", "HTML", 0);
  ResetOutputBuffer(c, kSideBuffer2, 0);
  const std::string side(5000, 's');
  AppendOutputString(c, kSideBuffer2, side.c_str());
  // The side buffer keeps 4,095 of the 5,000 characters, its terminator making 4,096.
  EXPECT_EQ(std::strlen(c->SideBuffer2), 4095u);
}

TEST_F(OutputTest, ACutNeverSplitsACharacter) {
  render_info* c = Context("OutputToEvent=No", "HTML", 8);
  AppendOutputString(c, kMainOutput, "abcde\x10\x41\x42z");  // a three-byte character at 5
  // Seven characters fit, which would take in two of the three bytes from 5 on. The whole
  // character is dropped instead, and the "z" after it is not moved up.
  EXPECT_EQ(Out(), "abcde");
}

TEST_F(OutputTest, TableAndListBoundCloses) {
  render_info* c = Context();
  Push(c, {"</div>", "</td>"});
  // The flags after the tag are, in order: write the tags, act only if the tag is open, stop above
  // it, and keep within a table or within a list.
  EXPECT_EQ(CloseOpenElementsNoText(c, 0, "</td>", 1, 1, 0, 1, 0), 0);  // no row or table open
  EXPECT_EQ(Out(), "");

  c = Context();
  Push(c, {"</ul>", "</li>", "</td>"});
  EXPECT_EQ(CloseOpenElementsNoText(c, 0, "</li>", 1, 1, 0, 0, 1), 0);  // a cell lies above
  // A refused close leaves the stack as it was; nothing above the tag is popped on the way.
  EXPECT_EQ(Stack(c), "</td></li></ul>");
  // With the write flag at 0 the cell is popped silently, which is why the output below holds
  // "</li>" alone.
  CloseOpenElementsNoText(c, 0, "</td>", 0, 0, 0, 0, 0);
  EXPECT_EQ(CloseOpenElementsNoText(c, 0, "</li>", 1, 1, 0, 0, 1), 1);
  EXPECT_EQ(Out(), "</li>");
  EXPECT_EQ(Stack(c), "</ul>");
}

TEST_F(OutputTest, CloseWithoutOnlyIfOpenEmptiesTheStack) {
  render_info* c = Context();
  Push(c, {"</span>", "</p>"});
  // "</div>" is not on the stack and the call does not ask for that to be checked, so the search
  // pops and writes its way to the bottom.
  EXPECT_EQ(CloseOpenElementsNoText(c, 0, "</div>", 1, 0, 0, 0, 0), 1);
  EXPECT_EQ(Out(), "</p></span>");
  EXPECT_EQ(c->ElementStack, nullptr);
}

TEST_F(OutputTest, ExclusiveCloseLeavesBodyOpen) {
  render_info* c = Context();
  Push(c, {"</html>", "</body>", "</div>", "</span>"});
  // The exclusive flag closes what lies above "</body>" and keeps "</body>" itself on the stack.
  EXPECT_EQ(CloseOpenElementsNoText(c, 0, "</body>", 1, 0, 1, 0, 0), 1);
  EXPECT_EQ(Out(), "</span></div>");
  EXPECT_EQ(Stack(c), "</body></html>");
}

TEST_F(OutputTest, LineEndsAfterBlockTags) {
  for (const char* newlines : {"AddNewlines=CRLF", "AddNewlines=NL"}) {
    render_info* c = Context(newlines);
    Push(c, {"</p>", "</span>"});
    CloseOpenElementsNoText(c, 0, "</span>", 1, 1, 0, 0, 0);
    CloseOpenElementsNoText(c, 0, "</p>", 1, 1, 0, 0, 0);
    // Both settings give CR LF, and it follows the paragraph but not the inline span.
    EXPECT_EQ(Out(), "</span></p>\r\n") << newlines;
  }
}

TEST_F(OutputTest, LongClosingTagsAreKeptWhole) {
  render_info* c = Context();
  const char* tag = "</span></div></section>";  // 23 characters, from a named style
  Push(c, {tag});
  EXPECT_EQ(IsElementOpen(c, 0, tag, 1), 1);
  EXPECT_EQ(CloseOpenElementsNoText(c, 0, tag, 1, 1, 0, 0, 0), 1);
  EXPECT_EQ(Out(), tag);
}

TEST_F(OutputTest, TagsAreMatchedWholeWhateverTheirLength) {
  render_info* c = Context();
  Push(c, {"</table>", "</span></div>", "</b>"});
  // Near misses differ by one character at the end, in both directions. "*" is no wildcard in this
  // test, though CloseOpenElements takes it as one.
  const struct {
    const char* tag;
    int open;
  } cases[] = {
      {"</table>", 1},      {"</span></div>", 1}, {"</b>", 1},  {"</span></p>", 0},
      {"</table", 0},       {"</table>x", 0},     {"</b", 0},   {"</span></div>>", 0},
      {"</span></div", 0},  {"", 0},              {"*", 0},
  };
  for (const auto& k : cases) EXPECT_EQ(IsElementOpen(c, 0, k.tag, 0), k.open) << k.tag;
  // The search runs from the top for whichever tag comes first. "</span></p>" is not open, so the
  // table is reached; "</span></div>" in the next call lies above the table and ends the search.
  EXPECT_EQ(IsElementOpenBefore(c, 0, "</table>", "</span></p>", nullptr, nullptr), 1);
  EXPECT_EQ(IsElementOpenBefore(c, 0, "</table>", "</span></div>", nullptr, nullptr), 0);
}

TEST_F(OutputTest, StackTestsAndValues) {
  render_info* c = Context();
  ASSERT_NE(PushOpenElementValue(c, 0, "</div>", 2), nullptr);
  Push(c, {"</div>", "</td>", "</li>"});
  EXPECT_EQ(GetOpenElementValue(c, 0, "</div>", 0), 2);  // passes the "</div>" pushed with 0
  EXPECT_EQ(GetOpenElementValue(c, 0, "</div>", 1), 0);
  // With 1 as the last argument the search is confined: both "</div>" entries lie beneath a cell
  // and a list item and are not found.
  EXPECT_EQ(IsElementOpen(c, 0, "</div>", 1), 0);
  EXPECT_EQ(IsElementOpenBefore(c, 0, "</div>", "</td>", nullptr, nullptr), 0);
  // The list item is above the cell, so it counts as inside it.
  EXPECT_EQ(IsElementOpenWithin(c, 0, "</li>", "</td>", "</th>"), 1);
  EXPECT_EQ(IsElementOpenBefore(c, 0, "</ol>", nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(CloseOpenElementsNoText(c, 0, nullptr, 1, 0, 0, 0, 0), 1);  // the top only
  EXPECT_EQ(Out(), "</li>");
  EXPECT_EQ(IsElementOpen(c, 1, "</div>", 0), 0);  // stack 1 is apart
  char text[16] = {};
  char* end = text;
  // The three tags left need 17 characters, 5 + 6 + 6; the 16 bytes hold 15 of them and the
  // terminator.
  EXPECT_EQ(CloseOpenElements(c, 0, "*", 1, 0, &end, text + sizeof text, 0, 0, 0), 1);
  EXPECT_STREQ(text, "</td></div></di");  // cut at the destination's end
}

TEST_F(OutputTest, LineBreakForms) {
  struct Row {
    const char* flavour;
    const char* options;
    // Clearing takes both float_pending and after_float: the third row asks for it with no float
    // pending, and the last has a float but does not ask. Neither gets a clear.
    int float_pending, after_float, tight;
    const char* out;
  } rows[] = {
      {"HTML", "", 0, 0, 0, "<br>"},
      {"HTML", "", 0, 0, 1, "<br style=\"line-height:1px;\">"},
      {"XHTML", "", 0, 1, 1, "<br style=\"line-height:1px;\" />"},
      {"Plain Text", "", 0, 0, 0, "<br />"},
      {"HTML", "", 1, 1, 1, "<br style=\"clear:both;line-height:1px;\">"},
      {"XHTML", "", 1, 1, 0, "<br style=\"clear:both;\"/>"},
      {"HTML", "StandardFontTags=Yes", 1, 1, 0, "<br clear=\"all\">"},
      {"XHTML", "StandardFontTags=Yes", 1, 1, 0, "<br clear=\"all\"/>"},
      {"HTML", "", 1, 0, 0, "<br>"},
  };
  for (const Row& row : rows) {
    render_info* c = Context(row.options, row.flavour);
    c->FloatPending = row.float_pending;
    WriteLineBreak(c, row.after_float, row.tight);
    EXPECT_EQ(Out(), row.out) << row.flavour << " " << row.options;
    // The pending mark goes once a break has cleared the float and stays set after a plain break,
    // so that a later one can still clear it.
    EXPECT_EQ(c->FloatPending, row.float_pending && !row.after_float);
  }
  render_info* c = Context("BrixLinks=Yes LogImprovements=Yes");
  c->FloatPending = 1;
  WriteLineBreak(c, 1, 0);
  EXPECT_EQ(c->ImprovementCount, 1);
}

TEST_F(OutputTest, OpenAndCloseTags) {
  render_info* c = Context("", "XHTML");
  WriteHTMLOpenTag(c, "i", nullptr, nullptr, 0);
  // An empty tag name writes nothing, even with attributes and a style given; a null name for a
  // closing tag does the same.
  WriteHTMLOpenTag(c, "", "a", "b", 1);
  WriteHTMLOpenTag(c, "input", "type=\"button\"", "color:red", 1);
  WriteHTMLCloseTag(c, "i");
  WriteHTMLCloseTag(c, nullptr);
  EXPECT_EQ(Out(), "<i><input type=\"button\" style=\"color:red\"/></i>");
}

}  // namespace
