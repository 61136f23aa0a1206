// Input streams over memory, files and text records: decoding, tabs, line
// ends, replacements with their reports, and the push-back.
#include <string>
#include <vector>

#include "richtext/records/records.h"
#include "tests/html/parser/parser_fixture.h"
#include "tests/support/cd_records.h"

namespace parser_test {
namespace {

using InputTest = ParserTest;

// Result of one ReadAll run. The end marker is kept in the list, so a stream that stops early or
// runs on shows up as a plain difference from the expected characters.
struct Read {
  std::vector<int32_t> characters;  // up to and with -1
  int warnings = 0;
};

// Reads a memory stream to its end in `encoding` (at most 1,000 characters).
Read ReadAll(const std::string& bytes, int32_t encoding) {
  // The create call takes no encoding, so the global option carries it and has to be set first.
  g_parser_options.char_encoding = encoding;
  html_lexer lexer = NewTestLexer();
  html_input* input = CreateMemoryInputStream(bytes.data(), uint32_t(bytes.size()));
  // Replacement reports are counted in a lexer, so the stream needs one before its first read. The
  // stream holds only the address of this local, which is why it is freed before the function
  // returns.
  input->lexer = &lexer;
  Read read;
  // The bound turns a stream that never ends into a failed comparison, since the list then lacks
  // its end marker, and not into a hanging test.
  for (int i = 0; i < 1000; ++i) {
    const int32_t c = ReadInputChar(input);
    read.characters.push_back(c);
    if (c == kEndOfInput) break;
  }
  read.warnings = lexer.warnings;
  HtmlFree(input);
  return read;
}

// The input is a std::string so that it can hold a NUL. Such a row must give the length, as the
// three bytes of a, NUL and b do; from a bare literal the string would stop at the NUL.
struct EncodingCase {
  const char* label;
  std::string bytes;
  int32_t encoding;
  std::vector<int32_t> expected;  // without the final -1
  int warnings;
};

// Tab stops lie four columns apart: in the row with a tab at column 3, a and b take columns 1 and
// 2, the tab fills 3 and 4 with two blanks, and x lands at column 5. In the four-byte row, F0 9F
// 98 80 gives 0x1F000 + 0x600 + 0 = 0x1F600. The bytes ED A0 80 work out to 0xD800, a surrogate,
// so the whole sequence becomes a single 0xFFFD and the z after it survives.
TEST_F(InputTest, OneTableOverTheEncodings) {
  // Literals are split after an escape such as 1b where a letter from a to f follows, because a
  // hexadecimal escape would otherwise take in that letter as another digit. In the iso2022 row
  // the bytes between the two escape sequences come back with the high bit set, 0x30 as 0xB0 and
  // 0x21 as 0xA1, while z after the second sequence is left as it is.
  const EncodingCase cases[] = {
      {"tab at column 1", "\tx", kEncodingUtf8, {' ', ' ', ' ', ' ', 'x'}, 0},
      {"tab at column 3", "ab\tx", kEncodingLatin1, {'a', 'b', ' ', ' ', 'x'}, 0},
      {"tab after a line end", "abc\n\tx", kEncodingAscii, {'a', 'b', 'c', '\n', ' ', ' ', ' ', ' ', 'x'}, 0},
      {"CR LF in utf8", "a\r\nb", kEncodingUtf8, {'a', '\n', 'b'}, 0},
      {"CR LF in latin1", "a\r\nb", kEncodingLatin1, {'a', '\n', 'b'}, 0},
      {"CR LF in mac", "a\r\nb", kEncodingMac, {'a', '\n', 'b'}, 0},
      {"CR LF in iso2022", "a\r\nb", kEncodingIso2022, {'a', '\n', 'b'}, 0},
      {"lone CR dropped", "a\rb", kEncodingAscii, {'a', 'b'}, 0},
      {"lone CR kept in raw", "a\rb", kEncodingRaw, {'a', '\r', 'b'}, 0},
      {"other controls dropped", std::string("a\x01\x1F" "b", 4), kEncodingLatin1, {'a', 'b'}, 0},
      {"NUL dropped in raw", std::string("a\0b", 3), kEncodingRaw, {'a', 'b'}, 0},
      {"escape dropped in latin1", "a\x1b" "b", kEncodingLatin1, {'a', 'b'}, 0},
      {"escape dropped in utf8", "a\x1b" "b", kEncodingUtf8, {'a', 'b'}, 0},
      {"escape kept in raw", "a\x1b" "b", kEncodingRaw, {'a', 27, 'b'}, 0},
      {"latin1 0x93", "\x93", kEncodingLatin1, {0x201C}, 1},
      {"latin1 0x81 dropped", "a\x81" "b", kEncodingLatin1, {'a', 'b'}, 1},
      {"latin1 e acute", "\xE9", kEncodingLatin1, {0xE9}, 0},
      {"latin1 0xFF in memory is a letter", "\xFF", kEncodingLatin1, {0xFF}, 0},
      {"ascii 0x80", "\x80", kEncodingAscii, {0x20AC}, 1},
      {"utf8 two bytes", "\xC3\xA9", kEncodingUtf8, {0xE9}, 0},
      {"utf8 three bytes", "\xE2\x82\xAC", kEncodingUtf8, {0x20AC}, 0},
      {"utf8 four bytes", "\xF0\x9F\x98\x80", kEncodingUtf8, {0x1F600}, 0},
      {"utf8 lone continuation byte", "\x80", kEncodingUtf8, {0x20AC}, 1},
      {"utf8 sequence cut by the end", "a\xE2\x82", kEncodingUtf8, {'a'}, 0},
      {"utf8 0xFF is no no-break space", "\xFF", kEncodingUtf8, {0xFF}, 0},
      {"utf8 lead before text keeps the text", "\xF5" "e\xA0&", kEncodingUtf8, {0xF5, 'e', 0xA0, '&'}, 0},
      {"utf8 sequence broken after a continuation", "\xE2\x82" "ab", kEncodingUtf8, {0xFFFD, 'a', 'b'}, 0},
      {"utf8 beyond U+10FFFF", "\xF5\x80\x80\x80z", kEncodingUtf8, {0xFFFD, 'z'}, 0},
      {"utf8 surrogate", "\xED\xA0\x80z", kEncodingUtf8, {0xFFFD, 'z'}, 0},
      {"mac bullet", "\xA5", kEncodingMac, {0x2022}, 0},
      {"mac 0xFF in memory", "\xFF", kEncodingMac, {0x2C7}, 0},
      {"raw 0xFF is the Notes no-break space", "a\xFF" "b", kEncodingRaw, {'a', 0xFF, 'b'}, 0},
      {"raw high bytes stay", "\x82\x93", kEncodingRaw, {0x82, 0x93}, 0},
      {"iso2022 shift", "\x1b$B\x30\x21\x1b(Bz", kEncodingIso2022,
       {27, '$', 'B', 0xB0, 0xA1, 27, '(', 'B', 'z'}, 0},
  };
  for (const EncodingCase& c : cases) {
    SCOPED_TRACE(c.label);
    Read read = ReadAll(c.bytes, c.encoding);
    std::vector<int32_t> expected = c.expected;
    // Added here to a copy of the row's list, so that the comparison also proves where the stream
    // ends.
    expected.push_back(kEndOfInput);
    EXPECT_EQ(read.characters, expected);
    EXPECT_EQ(read.warnings, c.warnings);
  }
}

TEST_F(InputTest, ColumnsLinesAndPushBack) {
  html_input* input = CreateMemoryInputStream("\tab\ncd", 0);
  EXPECT_EQ(input->length, 6u);  // length 0 measures the text
  for (int i = 0; i < 4; ++i) EXPECT_EQ(ReadInputChar(input), ' ');
  EXPECT_EQ(input->column, 5);
  EXPECT_EQ(ReadInputChar(input), 'a');
  EXPECT_EQ(ReadInputChar(input), 'b');
  EXPECT_EQ(ReadInputChar(input), '\n');
  EXPECT_EQ(input->line, 2);
  EXPECT_EQ(input->column, 1);
  // The column before a line end can't be worked out from column 1 of the next line, so the stream
  // has to remember it: 7 here, after four blanks and two letters.
  UngetInputChar('\n', input);
  EXPECT_EQ(input->line, 1);
  EXPECT_EQ(input->column, 7);
  EXPECT_EQ(ReadInputChar(input), '\n');
  EXPECT_EQ(input->line, 2);
  EXPECT_EQ(input->column, 1);
  EXPECT_EQ(ReadInputChar(input), 'c');
  UngetInputChar('c', input);
  EXPECT_EQ(input->column, 1);
  EXPECT_EQ(ReadInputChar(input), 'c');
  EXPECT_EQ(input->column, 2);
  EXPECT_EQ(ReadInputChar(input), 'd');
  EXPECT_EQ(ReadInputChar(input), kEndOfInput);
  // The end marker can be pushed back like a character, and the next read gives the end again.
  UngetInputChar(kEndOfInput, input);
  EXPECT_EQ(ReadInputChar(input), kEndOfInput);
  HtmlFree(input);

  // Length 0 asks for the text to be measured, but with a null pointer there is nothing to
  // measure: the stream is empty and ends at its first read.
  html_input* empty = CreateMemoryInputStream(nullptr, 0);
  EXPECT_EQ(ReadInputChar(empty), kEndOfInput);
  HtmlFree(empty);
}

// With a tab size of 1 each column is a tab stop, so the tab gives one blank and x follows at
// column 2.
TEST_F(InputTest, ATabSizeBelowOneIsTakenAsOne) {
  g_parser_options.tab_size = 0;
  Read read = ReadAll("\tx", kEncodingUtf8);
  EXPECT_EQ(read.characters, (std::vector<int32_t>{' ', 'x', kEndOfInput}));
}

TEST_F(InputTest, FileSource) {
  std::FILE* file = std::tmpfile();
  std::fputs("a\xE9\r\n", file);
  // C requires a positioning call between writing to a file and reading from it; this one also
  // takes the reading back to the first byte.
  std::rewind(file);
  g_parser_options.char_encoding = kEncodingLatin1;
  html_input* input = CreateFileInputStream(file);
  EXPECT_EQ(ReadInputChar(input), 'a');
  // A byte above 0x7F must come out of the file as a positive value, or it could be mistaken for
  // the negative end marker.
  EXPECT_EQ(ReadInputChar(input), 0xE9);
  EXPECT_EQ(ReadInputChar(input), '\n');
  EXPECT_EQ(ReadInputChar(input), kEndOfInput);
  // The stream goes first, then the test closes the file, which it opened itself.
  HtmlFree(input);
  std::fclose(file);
}

// A text in memory (printable ASCII taken on a short path) and the same
// bytes from a file (every byte through the full path) read alike in every
// encoding: the same characters at the same lines and columns, and a
// character pushed back comes again at its column.
TEST_F(InputTest, MemoryAndFileReadAlike) {
  // The same bytes mean different things by encoding: C3 A9 is one character in UTF-8 and two in
  // Latin-1. Tabs, CR LF, escapes and controls stand between printable characters, so the memory
  // stream has to change between its short and its full path many times.
  const std::string bytes = "<p a=\"1\">x\ty\r\nz\x1b$B\x30\x21\x1b(B\x01~\x7f\xC3\xA9\x93 \t\tend\n";
  for (int32_t encoding : {kEncodingRaw, kEncodingAscii, kEncodingLatin1, kEncodingUtf8, kEncodingIso2022,
                           kEncodingMac}) {
    SCOPED_TRACE(encoding);
    g_parser_options.char_encoding = encoding;
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::rewind(file);
    html_input* from_file = CreateFileInputStream(file);
    html_input* from_memory = CreateMemoryInputStream(bytes.data(), uint32_t(bytes.size()));
    // Set on both streams directly as well, so that they can't differ in the encoding they read
    // with.
    from_file->encoding = from_memory->encoding = encoding;
    // The text gives far fewer than 200 characters even with its tabs filled, so the loop leaves
    // by the end marker; the bound stops it if a stream never ends.
    for (int i = 0; i < 200; ++i) {
      SCOPED_TRACE(i);
      const int32_t expected = ReadInputChar(from_file);
      ASSERT_EQ(ReadInputChar(from_memory), expected);
      ASSERT_EQ(from_memory->line, from_file->line);
      ASSERT_EQ(from_memory->column, from_file->column);
      ASSERT_EQ(from_memory->no_break, from_file->no_break);
      // Characters 0, 3, 6 and so on are pushed back and read again, with plain reads between
      // them. Both streams must do the same here, or they would be out of step in the next round.
      if (i % 3 == 0) {
        UngetInputChar(expected, from_file);
        UngetInputChar(expected, from_memory);
        ASSERT_EQ(from_memory->column, from_file->column);
        ASSERT_EQ(ReadInputChar(from_memory), ReadInputChar(from_file));
      }
      if (expected == kEndOfInput) break;
    }
    HtmlFree(from_file);
    HtmlFree(from_memory);
    std::fclose(file);
  }
}

// Records built from canonical bytes, linked as the loader links them, each
// with room for a side block.
class RecordList {
 public:
  // Appends a node and links it both ways with the one before it. The stream walks these links,
  // while the vector serves ownership and access by index.
  void Add(const testsupport::Bytes& record, uint16_t signature) {
    auto* node = NewLoadedRecordNode(nullptr, record.data(), signature, uint32_t(record.size()),
                                     uint32_t(record.size()), true);
    if (!nodes_.empty()) {
      nodes_.back()->next = node;
      node->prev = nodes_.back();
    }
    nodes_.push_back(node);
  }
  // Deletes by the vector, not by the links, so each node goes once whatever a test did to the
  // links. Pointers from First and At end here.
  ~RecordList() {
    for (cdrecord_info* node : nodes_) DeleteRecordNode(node);
  }
  // Needs at least one record: front of an empty vector is undefined, whereas At throws for a bad
  // index.
  cdrecord_info* First() { return nodes_.front(); }
  cdrecord_info* At(size_t i) { return nodes_.at(i); }

 private:
  std::vector<cdrecord_info*> nodes_;
};

// Collects the stream's text from the record after first to the end of the list. Characters are
// cut to a byte, which is enough for these tests: U+00A0 becomes the byte A0. The encoding stays
// set in the global options afterwards.
std::string ReadRecords(cdrecord_info* first, int32_t encoding = kEncodingRaw) {
  g_parser_options.char_encoding = encoding;
  html_record_cursor cursor{first, nullptr};
  html_input* input = CreateRichTextInputStream(&cursor);
  std::string text;
  for (int32_t c; (c = ReadInputChar(input)) != kEndOfInput;) text += char(c);
  // The stream moves the caller's own cursor, which has run off the list once the end is reached.
  EXPECT_EQ(cursor.record, nullptr);
  EXPECT_EQ(ReadInputChar(input), kEndOfInput);
  HtmlFree(input);
  return text;
}

// Raw text whose character set the caller or the page names is read in that
// set: there the host's no-break space is a blank marked as one.
TEST_F(InputTest, RawNoBreakSpaceOfANamedSetIsAMarkedBlank) {
  g_parser_options.char_encoding = kEncodingRaw;
  html_lexer lexer = NewTestLexer();
  lexer.charset_declared = 1;
  html_input* input = CreateMemoryInputStream("a\xFF", 0);
  // The stream learns of the declared character set through the lexer, so this comes before the
  // first read. In the table test, where the flag isn't set by the test, the same byte comes out
  // as 0xFF.
  input->lexer = &lexer;
  EXPECT_EQ(ReadInputChar(input), 'a');
  EXPECT_EQ(ReadInputChar(input), ' ');
  EXPECT_EQ(input->no_break, 1);
  HtmlFree(input);
}

// The first paragraph gives nothing, the second one blank, and the reference record and the empty
// text nothing at all, so a single blank parts one from two. The list is read three times over,
// which works only because reading leaves the records as they are.
TEST_F(InputTest, RichTextSourceReadsTextBlankText) {
  using namespace testsupport;
  RecordList list;
  list.Add(ParagraphRecord(), SIG_PARAGRAPH);
  list.Add(TextRecord("<b>one"), SIG_TEXT);
  list.Add(ParagraphRecord(), SIG_PARAGRAPH);
  list.Add(PabReferenceRecord(1), SIG_PAB_REFERENCE);
  list.Add(TextRecord(""), SIG_TEXT);
  list.Add(TextRecord("two\xFF</b>"), SIG_TEXT);
  // Raw, the text stays in the Notes character set; in any other encoding
  // it is translated, and the host's no-break space is U+00A0, no blank.
  EXPECT_EQ(ReadRecords(list.First()), "<b>one two\xFF</b>");
  EXPECT_EQ(ReadRecords(list.First(), kEncodingLatin1), "<b>one two\xA0</b>");
  EXPECT_EQ(ReadRecords(list.First(), kEncodingUtf8), "<b>one two\xA0</b>");
}

// The text in the cursor's own record is not read. The paragraph right after it gives no blank, as
// nothing has come before it in the stream; the one after x does, hence the trailing blank.
TEST_F(InputTest, RichTextSourceStartsAfterTheCursorsRecord) {
  using namespace testsupport;
  RecordList list;
  list.Add(TextRecord("skipped"), SIG_TEXT);
  list.Add(ParagraphRecord(), SIG_PARAGRAPH);
  list.Add(TextRecord("x"), SIG_TEXT);
  list.Add(ParagraphRecord(), SIG_PARAGRAPH);
  EXPECT_EQ(ReadRecords(list.First()), "x ");
  // The cursor stands on the last record, so nothing follows it.
  EXPECT_EQ(ReadRecords(list.At(3)), "");

  html_record_cursor none{nullptr, nullptr};
  html_input* input = CreateRichTextInputStream(&none);
  EXPECT_EQ(ReadInputChar(input), kEndOfInput);
  HtmlFree(input);
}

TEST_F(InputTest, RichTextSourceReadsSideTextsAndFileSegments) {
  using namespace testsupport;
  RecordList list;
  list.Add(ParagraphRecord(), SIG_PARAGRAPH);
  list.Add(TextRecord("record text"), SIG_TEXT);
  // The text of this record begins after 12 bytes of its body; the next record has only 4 and so
  // gives no text.
  list.Add(Record(96, ByteWriter().Zeros(12).Text("segment").Take(), testsupport::HeaderForm::Long), 96);
  list.Add(Record(96, ByteWriter().Zeros(4).Take(), testsupport::HeaderForm::Long), 96);  // shorter than its header
  char side_text[] = "side";
  text_side_block side{side_text, 4, {}};
  // A side block's text takes the place of the record's own, which is why record text doesn't show
  // in the result.
  SetSideBlock(list.At(1), &side);
  EXPECT_EQ(ReadRecords(list.First()), "sidesegment");
  // The side block and its text are declared after the list and so end before it. Taking the block
  // off here keeps the list's destructor from meeting a node that points at them.
  SetSideBlock(list.At(1), nullptr);
}

}  // namespace
}  // namespace parser_test
