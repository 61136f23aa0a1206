// Pass-through HTML: marked text copied as it stands.
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KavelRTChunk.h"
#include "render/elements/table_internal.h"
#include "tests/render/elements/table_driver.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace tabletest;
using testsupport::RenderHarness;

// Feeds runs of pass-through records to ProcessXMLPassthru and checks both the text it writes and
// the record it leaves the context at. Most tests go through Copy, which loads the records into a
// harness, prepares a context, narrows the range if asked and gathers the outcome. Tests that need
// a chunk on the context prepare it themselves, and those about table cells go through the table
// driver instead. Record pointers in a result belong to the list loaded into the harness, so they
// are compared while that harness is alive and before it takes other records.
struct Copied {
  std::string output;
  cdrecord_info* stopped_at = nullptr;
  std::vector<cdrecord_info*> records;
};

Copied Copy(RenderHarness& h, const CdStream& records, const std::string& options = "",
            size_t last = std::string::npos, const std::string& flavour = "HTML") {
  h.SetRecords(records);
  render_info* c = h.Prepare({flavour, options});
  Copied result;
  result.records = h.Records();
  // The last index is inclusive: 2 on BEGIN, "one", "two", "three" copies "one" and "two" and
  // stops at index 3. With npos the range stays as Prepare set it.
  if (last != std::string::npos) h.SetRange(0, last);
  // ASSERT_EQ cannot stand in a function that returns a value, so a bad status is recorded here
  // and the result is still filled in.
  EXPECT_EQ(ProcessXMLPassthru(c, 0), 0);
  result.stopped_at = c->CurrentRecord;
  result.output = h.Output();
  return result;
}

Bytes Text(const std::string& text) { return testsupport::TextRecord(text); }

TEST(Passthru, MarkedTextIsCopiedAsItStands) {
  RenderHarness h;
  // "after" lies behind the end record and must not appear: one call handles one run. The
  // paragraph record between the two texts gives the newline.
  const Copied r = Copy(h, CdStream{testsupport::PassthruBeginRecord(), Text("<b>bold</b> & "),
                                    testsupport::ParagraphRecord(), Text("<i>x</i>"),
                                    testsupport::PassthruEndRecord(), Text("after")});
  EXPECT_EQ(r.output, "<b>bold</b> & \n<i>x</i>");
  EXPECT_EQ(r.stopped_at, r.records[4]);  // the HTML end
}

TEST(Passthru, ParagraphsOfAScriptStayOnTheirOwnLines) {
  // A line comment of a script ends at its line: the next paragraph or
  // stored line break starts a line of its own.
  struct Case {
    // AddNewlines=CRLF changes both kinds of break, NewlineOnParagraph=Yes only the paragraph
    // records: there the zero bytes inside a text still give a plain LF.
    const char* options;
    std::string expected;
  } cases[] = {
      {"", "<script>\n// one\nf();\n// two\ng();\n</script>"},
      {"AddNewlines=No", "<script>\n// one\nf();\n// two\ng();\n</script>"},
      {"AddNewlines=Yes", "<script>\n// one\nf();\n// two\ng();\n</script>"},
      {"AddNewlines=CRLF", "<script>\r\n// one\r\nf();\r\n// two\r\ng();\r\n</script>"},
      {"NewlineOnParagraph=Yes", "<script>\r\n// one\r\nf();\n// two\ng();\r\n</script>"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.options);
    RenderHarness h;
    // The middle text is built with its length of 16, because construction from a plain literal
    // would end at the first zero byte.
    const Copied r =
        Copy(h,
             CdStream{testsupport::PassthruBeginRecord(), Text("<script>"), testsupport::ParagraphRecord(),
                      Text("// one"), testsupport::ParagraphRecord(), Text(std::string("f();\0// two\0g();", 16)),
                      testsupport::ParagraphRecord(), Text("</script>"), testsupport::PassthruEndRecord()},
             k.options);
    EXPECT_EQ(r.output, k.expected);
  }
}

TEST(Passthru, StoredLineBreaks) {
  struct Case {
    // A zero byte inside the text is the stored line break, so each text carries its length: ten
    // characters, the zero and "b" make 12. The break has to come out in short and long texts,
    // before a full stop, at the very end, and even with AddNewlines=No.
    std::string text;
    const char* options;
    std::string expected;
  } cases[] = {
      {std::string("123456789a\0b", 12), "", "123456789a\nb"},
      {std::string("123456789a\0b", 12), "AddNewlines=CRLF", "123456789a\r\nb"},
      {std::string("a\0b", 3), "AddNewlines=Yes", "a\nb"},
      {std::string("a\0b", 3), "AddNewlines=CRLF", "a\r\nb"},
      {std::string("a\0b", 3), "AddNewlines=No", "a\nb"},
      {std::string("123456789a\0.", 12), "AddNewlines=Yes", "123456789a\n."},
      {std::string("123456789a\0", 11), "AddNewlines=Yes", "123456789a\n"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.options);
    RenderHarness h;
    const Copied r = Copy(h, CdStream{testsupport::PassthruBeginRecord(), Text(k.text), testsupport::PassthruEndRecord()},
                          k.options);
    EXPECT_EQ(r.output, k.expected);
  }
}

// The brackets are plain marked text around the computed record. They show that a list is joined
// with semicolons, that markup in a value is not escaped, and that a formula giving an error adds
// nothing yet lets the run go on to "]".
TEST(Passthru, ComputedTextIsEvaluatedAndCopied) {
  struct Case {
    const char* formula;
    const char* expected;
  } cases[] = {
      {"\"a\" : \"b\" : \"c\"", "[a;b;c]"},
      {"1.5", "[1.5]"},
      {"\"<p>\" + \"x\"", "[<p>x]"},
      {"@Error", "[]"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.formula);
    RenderHarness h;
    const Copied r = Copy(h, CdStream{testsupport::PassthruBeginRecord(), Text("["),
                                      testsupport::ComputedTextRecord(k.formula), Text("]"),
                                      testsupport::PassthruEndRecord()});
    EXPECT_EQ(r.output, k.expected);
  }
}

// A computed value longer than any one text of the note (a list of long
// entries, joined) is copied whole.
std::string* g_passed_blocks = nullptr;
// The handler reaches the test's string through the global pointer, which must be set before
// rendering starts. Blocks are appended by their length, in the order they are passed.
uint16_t KeepPassedBlock(void*, char* text, uint16_t length) {
  g_passed_blocks->append(text, length);
  return 0;
}

TEST(Passthru, ALongComputedValueIsCopiedWhole) {
  // Three entries and two separators make 90,002 bytes, more than the 65,535 that the handler's
  // 16-bit length can express, so the value cannot arrive in one block.
  const std::string entry(30000, 'x');
  // The first formula joins the entries itself, the second leaves a list for the renderer to join;
  // both must give the same text.
  for (const char* formula : {"v + \";\" + v + \";\" + v", "v : v : v"}) {
    SCOPED_TRACE(formula);
    RenderHarness h;
    h.SetRecords(CdStream{testsupport::PassthruBeginRecord(), Text("["),
                          testsupport::ComputedTextRecord("v := \"" + entry + "\"; " + formula), Text("]"),
                          testsupport::PassthruEndRecord()});
    render_info* c = h.Prepare({"HTML", "OutputToEvent=Yes OutputAllToEvent=Yes"});
    KavelRTChunk chunk(&h.session(), &h.item());
    chunk.SetActOnText(KeepPassedBlock);
    c->RenderedChunk = &chunk;
    std::string whole;
    g_passed_blocks = &whole;
    EXPECT_EQ(ProcessXMLPassthru(c, 0), 0);
    // The string and the chunk end with this pass of the loop, while the global lives on and the
    // harness, declared earlier, is destroyed after the chunk. Both pointers are cleared so that
    // neither outlives its target.
    g_passed_blocks = nullptr;
    c->RenderedChunk = nullptr;
    // What was not handed to the handler is still in the output buffer and forms the tail, so it
    // goes behind the passed blocks.
    whole += h.Output();
    // Two brackets, 90,000 characters and two separators give 90,004. The size is checked apart
    // from the text because a difference in length is easier to read than two long strings.
    EXPECT_EQ(whole.size(), 2 + 3 * entry.size() + 2);
    EXPECT_EQ(whole, "[" + entry + ";" + entry + ";" + entry + "]");
  }
}

TEST(Passthru, StopsAtTheRangesEndAndCopiesTheLastRecordOfTheItem) {
  RenderHarness h;
  Copied r = Copy(h, CdStream{testsupport::PassthruBeginRecord(), Text("one"), Text("two"), Text("three")}, "", 2);
  EXPECT_EQ(r.output, "onetwo");
  EXPECT_EQ(r.stopped_at, r.records[3]);
  // Marked text that ends the item keeps its last record.
  r = Copy(h, CdStream{testsupport::PassthruBeginRecord(), Text("one"), Text("two")});
  EXPECT_EQ(r.output, "onetwo");
  // With no end record and nothing behind the last text, the renderer walks off the list and
  // leaves a null current record.
  EXPECT_EQ(r.stopped_at, nullptr);
}

TEST(Passthru, LongMarkedTextIsFlushedInBlocks) {
  RenderHarness h;
  CdStream records{testsupport::PassthruBeginRecord()};
  std::string text;
  // Forty records of 500 bytes give 20,000 bytes. The letter changes with each record, the last
  // one being "n", so a tail taken from the wrong place would not match.
  for (int i = 0; i < 40; ++i) {
    const std::string part(500, char('a' + i % 26));
    records.Add(Text(part));
    text += part;
  }
  records.Add(testsupport::PassthruEndRecord());
  h.SetRecords(records);
  render_info* c = h.Prepare({"HTML", "OutputToEvent=Yes"});
  KavelRTChunk chunk(&h.session(), &h.item());
  c->RenderedChunk = &chunk;
  ASSERT_GT(c->BlockSize, 0u);
  EXPECT_EQ(ProcessXMLPassthru(c, 0), 0);
  const std::string kept = h.Output();
  // Full blocks have left the buffer, so what is kept is shorter than one block. It must also be
  // exactly the end of the marked text, which shows that the last flush neither dropped nor
  // repeated anything.
  EXPECT_LT(kept.size(), c->BlockSize);
  EXPECT_FALSE(kept.empty());
  EXPECT_EQ(text.compare(text.size() - kept.size(), std::string::npos, kept), 0);
}

// XHTML is read by XML readers: marked text goes out through the HTML
// parser, well-formed, its text kept.
TEST(Passthru, InXhtmlMarkedTextIsMadeWellFormed) {
  struct Case {
    std::string marked;
    // Fragments to be found anywhere in the output; their order and what stands between them are
    // not checked.
    std::vector<std::string> expected;
  } cases[] = {
      {"<B>bold</B> &amp; <I>it", {"<b>bold</b> &amp; <i>it</i>"}},
      {"<IMG SRC=a.gif ALT=x><BR>", {"<img src=\"a.gif\" alt=\"x\" />", "<br />"}},
      {"a&nbsp;b &copy;", {"a&#160;b &#169;"}},
      {"one</td></tr>two</FONT>", {"onetwo"}},
      {"<p>one<p>two", {"<p>one</p>", "<p>two</p>"}},
      {"caf\x82 <a href=x?a=1&b=2>l</a>", {"caf&#233;", "<a href=\"x?a=1&amp;b=2\">l</a>"}},
      // XHTML 5 takes style sheets in the head only
      {"<style>p{color:red}</style><div>x</div>", {"<div>x</div>"}},
      {"<SCRIPT>if (a<b && c) f();</SCRIPT>", {"if (a<b && c) f();"}},
  };
  testsupport::TempDataDir dir("passthru-xhtml");
  for (const Case& k : cases) {
    SCOPED_TRACE(k.marked);
    RenderHarness h;
    const Copied r = Copy(h, CdStream{testsupport::PassthruBeginRecord(), Text(k.marked), testsupport::PassthruEndRecord()},
                          "", std::string::npos, "XHTML");
    for (const std::string& e : k.expected) EXPECT_NE(r.output.find(e), std::string::npos) << e << "\n" << r.output;
    EXPECT_EQ(r.stopped_at, r.records[2]);
    const std::string file = dir.File("fragment.xml");
    // The enclosing div gives the fragment the single root that XML demands, even when it is bare
    // text or several elements. The temporary stream closes at the end of this statement, so
    // xmllint reads a complete file.
    std::ofstream(file) << "<div>" << r.output << "</div>";
    // Zero needs xmllint to run and to accept the file. Its messages are dropped, and the rendered
    // text is shown on failure instead.
    EXPECT_EQ(std::system(("xmllint --noout '" + file + "' 2>/dev/null").c_str()), 0) << r.output;
  }
  // Web pages take it as it stands.
  RenderHarness h;
  const Copied page =
      Copy(h, CdStream{testsupport::PassthruBeginRecord(), Text("<B>x</td>"), testsupport::PassthruEndRecord()});
  EXPECT_EQ(page.output, "<B>x</td>");
}

TEST(Passthru, InACellUnlessSkipPassthruIsYes) {
  Table t = Grid(1, 1);
  t.cells[0].content = {testsupport::PassthruBeginRecord(), Text("<b>x</b>"), testsupport::PassthruEndRecord()};
  for (const char* options : {"", "SkipPassthru=Yes"}) {
    SCOPED_TRACE(options);
    RenderHarness h;
    const TableRun run = RenderTables(h, Stream(t), {"HTML", options});
    EXPECT_EQ(run.status, 0);
    // The first character of an empty string is its terminator, so the right side is true just for
    // the run without options, where the markup has to be present.
    EXPECT_EQ(run.output.find("<b>x</b>") != std::string::npos, *options == '\0') << run.output;
    // Copied or skipped, the run must not disturb the closing tags of its cell and table.
    EXPECT_EQ(Count(run.output, "</td></tr></table>"), 1u) << run.output;
  }
}

// Marked text without its HTML end in a cell ends with the cell: the next
// cell and the table's end keep their markup.
TEST(Passthru, AnUnendedRunInACellStopsAtTheCellsEnd) {
  struct Case {
    int rows, columns;
    size_t cells;
  } cases[] = {{1, 2, 2}, {2, 1, 2}, {1, 1, 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.rows << "x" << k.columns);
    Table t = Grid(k.rows, k.columns);
    t.cells[0].content = {testsupport::PassthruBeginRecord(), Text("<b>x</b>")};
    // In the 1 x 1 grid the last cell is also the first, so this text simply continues the unended
    // run; in the other grids it belongs to a later cell.
    t.cells.back().content.push_back(Text("after"));
    CdStream stream;
    AddTable(stream, t);
    stream.Add(Text("tail"));
    RenderHarness h;
    const TableRun run = RenderTables(h, stream, {"HTML", ""});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.output.find("<b>x</b>"), std::string::npos) << run.output;
    EXPECT_EQ(Count(run.output, "<td"), k.cells) << run.output;
    EXPECT_EQ(Count(run.output, "</table>"), 1u) << run.output;
    // The driver's loop passes over text outside tables, so "tail" could only appear if the
    // unended run had copied on past the table's end.
    EXPECT_EQ(run.output.find("tail"), std::string::npos) << run.output;
  }
}

}  // namespace
