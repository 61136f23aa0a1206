// The output encodings, over output split into several blocks, read back
// with independent decoders: base64 -d, Python's quopri, json and csv, and
// the icalendar package; formula-language strings by the formula language.
#include <algorithm>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "KavelCollection.h"
#include "platform/charset.h"
#include "platform/formula.h"
#include "platform/memory.h"
#include "render/option_flags.h"
#include "render/output_buffers.h"
#include "render/output_flush.h"
#include "format/statuses.h"
#include "tests/render/output_streams.h"
#include "tests/support/render_harness.h"

namespace {

using namespace outputtest;
using testsupport::RenderHarness;
using testsupport::RenderSetup;

// One block encoded as it stands in the main buffer.
std::string EncodeOne(render_info* c, const std::string& text) {
  // Empties the text but not the run's state: EncodedBlocks and ICSColumn carry over from call to
  // call, and tests that need them fresh set them by hand.
  ResetOutputBuffer(c, kMainOutput, 0);
  WriteOutputBytes(c, kMainOutput, text.data(), uint32_t(text.size()));
  EncodeOutputBuffer(c, 0);
  return std::string(c->MainBuffer, MainTextLength(c));
}

// Output text is LMBCS until it is translated, so non-ASCII samples are written as UTF-8 and
// converted here.
std::string Lmbcs(const std::string& utf8) { return plat::Utf8ToLmbcs(utf8); }

// Line ends as one LF each: CR LF, and a CR or LF alone.
std::string WithLF(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // Skips the CR of a pair and lets the LF stand for both: "a\r\nb\rc" becomes "a\nb\nc".
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i] == '\r' ? '\n' : text[i];
  }
  return out;
}

// One blank for each tab, which is what quoted-printable output holds when PreserveTabs is not
// given.
std::string TabsAsBlanks(std::string text) {
  for (char& ch : text)
    if (ch == '\t') ch = ' ';
  return text;
}

class EncodingTest : public ::testing::Test {
 protected:
  render_info* Context(const std::string& options, const char* flavour = "HTML",
                       bool mime = false) {
    render_info* c = h_.Prepare(RenderSetup{flavour, options, mime});
    // Runs after Prepare, once the options, CharsetNum among them, have been read into the
    // context.
    LoadOutputCharsets(c);
    return c;
  }
  RenderHarness h_;
};

TEST_F(EncodingTest, QuotedPrintableCharacters) {
  render_info* c = Context("ContentTransferEncoding=quoted-printable PreserveTabs=3");
  // With translation off, the encoder sees the LMBCS bytes themselves, and the rows can state
  // their hexadecimal values.
  c->OptionFlagsA &= ~genopt::Translation;
  const std::string greek = Lmbcs("\xCE\x91");  // a two-byte LMBCS character
  // The row with this character expects two escapes, =02 and =A4, so a different length would make
  // it meaningless.
  ASSERT_EQ(greek.size(), 2u);
  struct Row {
    // "From" is escaped at its first letter, both at the start and after a blank. A blank is
    // escaped where a line or the text ends, since one standing there can be lost in transport. A
    // tab becomes three blanks because of PreserveTabs=3, and a lone LF becomes CR LF.
    std::string text, encoded;
  } rows[] = {
      {"From x", "=46rom x"},
      {"a From b", "a =46rom b"},
      {"a=b", "a=3Db"},
      {"a=\r\nb", "a=3D\r\nb"},  // content, not a soft break
      {"x" + greek + "y", "x=" + std::string("02") + "=A4y"},
      {"a\tb", "a   b"},
      {"end ", "end=20"},
      {"two \r\nlines", "two=20\r\nlines"},
      {"a\nb\r\nc", "a\r\nb\r\nc"},
      {"\x7F\xFF", "=7F=FF"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(EncodeOne(c, row.text), row.encoded);
  }
}

TEST_F(EncodingTest, QuotedPrintablePartFileReadsBackWithQuopri) {
  render_info* c = Context("ContentTransferEncoding=quoted-printable MaxLineLength=76", "HTML",
                           true);
  c->OptionFlagsA &= ~genopt::Translation;
  ASSERT_EQ(c->MaxLineLength, 76);
  // The 30,000 characters below fill this block size more than three times, so escapes and line
  // lengths have to hold across block borders.
  ASSERT_EQ(c->BlockSize, 8192u);
  const std::string alphabet = "abcdefgh  <>/=;:\"\tFrom" + Lmbcs("\xC3\xA9") + "\r\n";
  // The closing blank puts a character that needs escaping at the very end of the output.
  const std::string text = SeededText(7, 30000, alphabet) + " tail ";
  ASSERT_EQ(StreamText(c, text, 97), 0);
  ASSERT_NE(c->PartFile, nullptr);
  ASSERT_GT(c->PartFileCount, 0);
  // Closing writes out what stdio still holds, so it has to come before the file is read. The
  // pointer is then cleared so that the context does not keep a closed file.
  std::fclose(c->PartFile);
  c->PartFile = nullptr;
  const std::string written = ReadFile(c->PartFilePath);
  std::remove(c->PartFilePath);
  std::string decoded;
  ASSERT_TRUE(ReadBack("qp", written, &decoded)) << decoded;
  // Tabs and the kind of line end do not survive this encoding, so both sides are brought to one
  // form before they are compared.
  EXPECT_EQ(WithLF(decoded), WithLF(TabsAsBlanks(text)));
}

TEST_F(EncodingTest, Base64OverSeveralBlocksHasPaddingOnlyAtTheEnd) {
  render_info* c = Context("ContentTransferEncoding=base64");
  c->OptionFlagsA &= ~genopt::Translation;
  std::string alphabet;
  // Starts at 1, as a zero byte would end the text in a buffer.
  for (int b = 1; b < 256; ++b) alphabet += char(b);
  // 40,001 is 3 x 13,333 + 2, so the last group has two bytes and needs exactly one padding
  // character.
  const std::string bytes = SeededText(11, 40001, alphabet);
  ASSERT_EQ(StreamText(c, bytes, 1000), 0);
  const std::string encoded = h_.Output();
  // Without MIME the encoded text is one unbroken line; the next test covers the form with lines.
  EXPECT_EQ(encoded.find('\n'), std::string::npos);
  // Looks for the first "=", not the last: a block encoded on its own with a length not divisible
  // by three would leave padding in the middle.
  EXPECT_EQ(encoded.find('='), encoded.size() - 1);  // 40,001 bytes end in a group of two
  std::string decoded;
  ASSERT_TRUE(Base64Decode(encoded, &decoded));
  EXPECT_EQ(decoded, bytes);
}

TEST_F(EncodingTest, Base64OfMimeOutputGoesIntoThePartFileInLines) {
  render_info* c = Context("ContentTransferEncoding=base64", "HTML", true);
  c->OptionFlagsA &= ~genopt::Translation;
  const std::string text = SeededText(12, 50000, "abcdefghijklmnopqrstuvwxyz<>/ \r\n");
  ASSERT_EQ(StreamText(c, text, 333), 0);
  EXPECT_EQ(h_.Output(), "");  // the block went into the file
  ASSERT_NE(c->PartFile, nullptr);
  std::fclose(c->PartFile);
  c->PartFile = nullptr;
  const std::string written = ReadFile(c->PartFilePath);
  std::remove(c->PartFilePath);
  std::string decoded;
  ASSERT_TRUE(Base64Decode(written, &decoded));
  EXPECT_EQ(decoded, text);
  size_t longest = 0;
  for (size_t start = 0, end; start < written.size(); start = end + 1) {
    end = written.find('\n', start);
    // The last line may lack an LF and is then measured to the end of the text.
    if (end == std::string::npos) end = written.size();
    longest = std::max(longest, end - start);
  }
  EXPECT_LE(longest, 77u);  // 76 characters and the CR of a CR LF
}

TEST_F(EncodingTest, JSONStringsReadBackWithJson) {
  render_info* c = Context("JSON=Yes Translation=Yes CharsetNum=171");
  KavelCollection collection(&h_.session());
  c->CollectionBeingExported = &collection;
  // A value has to be opened for the output to read as a JSON string, so this is checked before
  // anything is written.
  ASSERT_EQ(c->DataOutput, 1);
  // Every piece begins with a quote, so that blocks begin with one too.
  std::string text;
  // Each round adds 61 ASCII characters and three others, which makes more than 24,400 bytes in
  // all.
  for (int i = 0; i < 400; ++i)
    text += "\"" + SeededText(i, 60, "ab /\\\t\r\n") + Lmbcs("\xC3\xA9\xCE\xB1\xE2\x82\xAC");
  ASSERT_EQ(StreamText(c, text, 70), 0);
  std::string decoded;
  // The stream does not write the closing quote of the JSON string, so one is added before
  // decoding.
  ASSERT_TRUE(ReadBack("json", h_.Output() + "\"", &decoded)) << decoded;
  EXPECT_EQ(decoded, plat::LmbcsToUtf8(text));
}

TEST_F(EncodingTest, JSONCharacters) {
  render_info* c = Context("JSON=Yes");
  struct Row {
    std::string text, encoded;
  } rows[] = {
      {"\"a\"", "\"a\\\""},  // the run's first quote opens the string
      {"a\t\n\f\rb\b", "a\\t\\n\\f\\rb\\b"},
      {"\x07\x1E", "\\u0007\\u001e"},
      {"a/b\\c", "a\\/b\\\\c"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    // Makes each row the first block of its run; otherwise a leading quote would be escaped as
    // content.
    c->EncodedBlocks = 0;
    EXPECT_EQ(EncodeOne(c, row.text), row.encoded);
  }
  // The count is not reset after the last row, so this block is a later one and its leading quote
  // is content: both quotes get a backslash.
  EXPECT_EQ(EncodeOne(c, "\"later\""), "\\\"later\\\"");  // not the run's first block
}

TEST_F(EncodingTest, CSVFieldsReadBackWithCsvAndAreCutPastTheLimit) {
  // One length well below the field limit of 32,667 bytes and one above it.
  for (size_t length : {1000u, 40000u}) {
    SCOPED_TRACE(length);
    render_info* c = Context("CSV=Yes");
    KavelCollection collection(&h_.session());
    // Needed for CSV quoting: without a collection the encoder leaves the text alone, as the next
    // test shows.
    c->CollectionBeingExported = &collection;
    ASSERT_TRUE(c->OutputFormat & genopt::CSVFieldSizeLimit);
    const std::string text = SeededText(unsigned(length), length, "abc \"',;\t");
    ASSERT_EQ(StreamText(c, text, 500), 0);
    std::string decoded;
    ASSERT_TRUE(ReadBack("csv", h_.Output(), &decoded)) << decoded;
    if (length < 32667) {
      EXPECT_EQ(decoded, text);
      EXPECT_EQ(collection.Error, 0);
    } else {
      EXPECT_EQ(collection.Error, kStatusCSVFieldCut);
      // The field's 32,667 bytes hold its opening quote and its content
      // with the quotes doubled.
      const size_t content = decoded.size() + size_t(std::count(decoded.begin(), decoded.end(), '"'));
      EXPECT_LE(1 + content, 32667u);
      // What is left has to be an unchanged beginning of the text, which also shows that the cut
      // did not fall between the two halves of a doubled quote.
      EXPECT_EQ(text.compare(0, decoded.size(), decoded), 0);
      // Guards against a cut far too early. Even content made of quotes alone would leave 16,333
      // characters, half of the 32,666 bytes after the opening quote.
      EXPECT_GT(decoded.size(), 15000u);
    }
  }
}

TEST_F(EncodingTest, CSVWithoutACollectionStaysAsItIs) {
  render_info* c = Context("CSV=Yes");
  EXPECT_EQ(EncodeOne(c, "a\"b"), "a\"b");
}

TEST_F(EncodingTest, ClosingQuotes) {
  {
    render_info* c = Context("FormulaLanguage=Yes", "Plain Text");
    EXPECT_EQ(StreamText(c, "", 10), 0);
    // Nothing was written, yet both quotes must appear, or the formula would lack an operand.
    EXPECT_EQ(h_.Output(), "\"\"");  // an empty string
  }
  {
    render_info* c = Context("FormulaLanguage=Yes", "Plain Text");
    c->DataOutput = 0;  // no value begins here
    EXPECT_EQ(StreamText(c, "", 10), 0);
    EXPECT_EQ(h_.Output(), "");
  }
  {
    render_info* c = Context("CSV=Yes", "Plain Text");
    KavelCollection collection(&h_.session());
    c->CollectionBeingExported = &collection;
    WriteOutputString(c, kMainOutput, "ab");
    EXPECT_EQ(RunFlushSteps(c, 0, 0), 0);
    // The closing quote belongs to the end of the run and not to any text, so it has to come
    // although "ab" left with the flush before.
    EXPECT_EQ(RunFlushSteps(c, 1, 1), 0);  // the last block is empty
    EXPECT_EQ(h_.Output(), "\"ab\"");
  }
}

TEST_F(EncodingTest, FormulaStringsReadBackAsFormulas) {
  render_info* c = Context("FormulaLanguage=Yes");
  // The alphabet mixes in quotes, backslashes and braces, characters that can delimit or escape
  // strings in the formula language.
  const std::string text = SeededText(5, 20000, "ab\"\\ {}x");
  ASSERT_EQ(StreamText(c, text, 200), 0);
  const std::string formula = h_.Output();
  plat::DHANDLE compiled = 0;
  uint32_t compiled_length = 0;
  // Compiling is the first half of the proof: a quote left unescaped would end the string early.
  // Evaluating then shows that the value is the text that went in.
  ASSERT_EQ(plat::FormulaCompile(formula.data(), uint32_t(formula.size()), &compiled,
                                 &compiled_length),
            0);
  plat::FORMULAHANDLE computation = 0;
  ASSERT_EQ(plat::FormulaComputeStart(plat::MemLock(compiled), compiled_length, &computation), 0);
  plat::FormulaResult result{};
  ASSERT_EQ(plat::FormulaComputeEvaluate(computation, 0, &result), 0);
  const char* value = static_cast<const char*>(plat::MemLock(result.value));
  // The text starts after the result's two leading bytes, and the result's length counts them.
  EXPECT_EQ(std::string(value + 2, result.length - 2), text);
  plat::MemFree(result.value);
  plat::FormulaComputeEnd(computation);
  // The compiled formula is freed last, as the computation was started on its locked memory.
  plat::MemFree(compiled);
}

TEST_F(EncodingTest, ICSTextReadsBackWithIcalendar) {
  for (const char* flavour : {"Plain Text", "HTML"}) {
    SCOPED_TRACE(flavour);
    render_info* c = Context("ICS=Yes Translation=Yes CharsetNum=171", flavour);
    // A small block size splits the 9,000 characters into several blocks, so folding and escaping
    // have to carry on across the borders.
    c->BlockSize = 2000;
    const bool plain = c->Flavour == genopt::FlavourPlain;
    // HTML leaves "," and ";" unescaped: its text here has none. A backslash
    // is left to ICSCharacters: icalendar 4 reads "\\\\" before ":" as one.
    const std::string alphabet = std::string("abcd efgh:\t\r\n") + (plain ? ",;" : "") +
                                 Lmbcs("\xC3\xA9\xE2\x82\xAC\xE4\xB8\xAD");
    const std::string text = SeededText(3, 9000, alphabet);
    ASSERT_EQ(StreamText(c, text, 150), 0);
    std::string decoded;
    ASSERT_TRUE(ReadBack("ics", h_.Output(), &decoded)) << decoded;
    // Control characters (here from broken LMBCS sequences) are left out.
    std::string expected;
    for (char ch : WithLF(plat::LmbcsToUtf8(text)))
      if (static_cast<unsigned char>(ch) >= 0x20 || ch == '\t' || ch == '\n') expected += ch;
    // Finds the first difference, so that a failure prints some 30 characters around it and not
    // two texts of thousands.
    size_t at = 0;
    while (at < decoded.size() && at < expected.size() && decoded[at] == expected[at]) ++at;
    EXPECT_EQ(at, expected.size()) << "decoded: " << decoded.substr(at > 10 ? at - 10 : 0, 30)
                                   << "\nexpected: " << expected.substr(at > 10 ? at - 10 : 0, 30);
    // The match above stops at the end of the expected text; comparing lengths catches anything
    // decoded beyond it.
    EXPECT_EQ(decoded.size(), expected.size());
  }
}

TEST_F(EncodingTest, ICSCharacters) {
  render_info* c = Context("ICS=Yes", "Plain Text");
  // No value begins here, so the expected texts hold escaped characters and folds alone, with no
  // opening part.
  c->DataOutput = 0;
  // The column runs on from one block to the next, and a fold depends on it, so each case starts
  // again at 0.
  c->ICSColumn = 0;
  EXPECT_EQ(EncodeOne(c, "a,b;c\\d"), "a\\,b\\;c\\\\d");
  c->ICSColumn = 0;
  EXPECT_EQ(EncodeOne(c, "a:b"), "a\r\n :b");  // every colon begins a folded line
  c->ICSColumn = 0;
  // CR LF, CR and LF each become one written "\n", and the two control characters at the end are
  // left out.
  EXPECT_EQ(EncodeOne(c, "x\r\ny\rz\x07\x0C"), "x\\ny\\nz");
  // Switches the flavour on the same context: commas are escaped in plain text but not in HTML.
  c->Flavour = genopt::FlavourHTML;
  c->ICSColumn = 0;
  EXPECT_EQ(EncodeOne(c, "a,b"), "a,b");
}

TEST_F(EncodingTest, EncodedBlocksNeverPassTheWorkBlock) {
  // 60,000 colons would grow to 240,000 octets: the flush steps send them in
  // slices; the encoder alone keeps within the work block and reports.
  render_info* c = Context("ICS=Yes", "Plain Text");
  c->DataOutput = 0;
  const std::string colons(60000, ':');
  ResetOutputBuffer(c, kMainOutput, 0);
  WriteOutputBytes(c, kMainOutput, colons.data(), uint32_t(colons.size()));
  EncodeOutputBuffer(c, 0);
  // The encoder stops short of the buffer's size and reports the loss in the status, where a
  // caller has to look for it.
  EXPECT_LT(MainTextLength(c), kMainBufferSize);
  EXPECT_EQ(c->WriteStatus, kStatusOutOfMemory);

  render_info* d = Context("ICS=Yes", "Plain Text");
  testsupport::TempDataDir dir("ics-slices");
  const std::string path = dir.path() + "/out.ics";
  // Gives the flush steps somewhere to send each slice, so that the buffer is free again for the
  // next one.
  d->OutputFile = std::fopen(path.c_str(), "wb");
  d->DataOutput = 0;
  WriteOutputBytes(d, kMainOutput, colons.data(), uint32_t(colons.size()));
  EXPECT_EQ(RunFlushSteps(d, 1, 1), 0);
  // The same text that overfilled the single block above passes in slices with no error reported.
  EXPECT_EQ(d->WriteStatus, 0);
  // The file is closed before it is read back, so that the bytes stdio still holds are counted
  // too.
  std::fclose(d->OutputFile);
  d->OutputFile = nullptr;
  const std::string written = ReadFile(path);
  size_t count = 0;
  for (char ch : written) count += ch == ':';
  // Folding adds line ends and blanks but no colons, so equal counts show that no slice was lost
  // or sent twice.
  EXPECT_EQ(count, colons.size());
}

}  // namespace
