// Flushing the main block: the flush rule, the line wrapper, part files, the
// caller's file, an EPUB package entry, the event, pass-through records.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KavelRTChunk.h"
#include "platform/attach.h"
#include "platform/exclusive_files.h"
#include "platform/item.h"
#include "platform/status.h"
#include "render/line_wrapper.h"
#include "render/generation_run.h"
#include "render/option_flags.h"
#include "render/output_buffers.h"
#include "render/output_flush.h"
#include "render/part_files.h"
#include "richtext/engine/engine.h"
#include "richtext/model/rtbackend.h"
#include "tests/render/output_streams.h"
#include "tests/support/render_harness.h"
#include "tests/support/visible_words.h"
#include "zip/zip.h"
#include "richtext/model/action_context.h"

namespace {

using namespace outputtest;
using testsupport::CdStream;
using testsupport::RenderHarness;
using testsupport::RenderSetup;

// Points TMPDIR at a directory of its own while it lives, then puts the former value back. Declare
// it before the run that opens a part file, since the tests look for that file under path().
class ScopedTempDir {
 public:
  ScopedTempDir() : dir_("part-files") {
    const char* old = std::getenv("TMPDIR");
    // The value is copied before setenv, which may invalidate the pointer getenv gave. had_ keeps
    // a TMPDIR that was set but empty apart from one that was not set at all.
    if (old) old_ = old, had_ = true;
    setenv("TMPDIR", dir_.path().c_str(), 1);
  }
  ~ScopedTempDir() {
    if (had_)
      setenv("TMPDIR", old_.c_str(), 1);
    else
      unsetenv("TMPDIR");
  }
  const std::string& path() const { return dir_.path(); }

 private:
  testsupport::TempDataDir dir_;
  std::string old_;
  bool had_ = false;
};

uint16_t Collect(void* target, const char* text, uint32_t length) {
  static_cast<std::string*>(target)->append(text, length);
  return 0;
}

std::string Wrap(const wrap_settings& w, const std::string& text) {
  std::string out;
  char area[kMainBufferSize];
  EXPECT_EQ(WrapLines(w, text.data(), uint32_t(text.size()), area, sizeof area, Collect, &out), 0);
  return out;
}

// Splits the text at each end and keeps what follows the last one, even when empty, so n line ends
// give n + 1 entries. The end string must not be empty: it would match at start itself and the
// loop would not advance.
std::vector<std::string> Lines(const std::string& text, const std::string& end) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t at; (at = text.find(end, start)) != std::string::npos; start = at + end.size())
    lines.push_back(text.substr(start, at - start));
  lines.push_back(text.substr(start));
  return lines;
}

TEST(FlushRule, ABlockOf8192FlushesPast6147Characters) {
  // The two lengths stand on either side of the limit, (8192 + 4) / 4 * 3 = 6147. With 6000
  // characters nothing is flushed before the end, so one last block holds both paragraphs; with
  // 6300 the first paragraph leaves in an earlier block.
  for (size_t first : {6000u, 6300u}) {
    SCOPED_TRACE(first);
    RenderHarness h;
    h.SetRecords(CdStream::TextParagraphs({std::string(first, 'a'), "end"}));
    render_info* c = h.Prepare({"Plain Text", "OutputToEvent=Yes"});
    ASSERT_EQ(c->BlockSize, 8192u);
    KavelRTChunk chunk(&h.session(), &h.item());
    c->RenderedChunk = &chunk;  // blocks but the last go to the event
    const testsupport::RenderResult r = h.Run();
    EXPECT_EQ(r.status, 0);
    if (first < 6147)
      EXPECT_EQ(r.output, std::string(first, 'a') + "\r\nend");
    else
      EXPECT_EQ(r.output.find('a'), std::string::npos);
  }
}

TEST(FlushDestinations, OutputToEventKeepsTheLastBlockUnlessAllGoToTheEvent) {
  for (bool all : {false, true}) {
    RenderHarness h;
    render_info* c = h.Prepare(
        {"HTML", std::string("OutputToEvent=Yes") + (all ? " OutputAllToEvent=Yes" : "")});
    KavelRTChunk chunk(&h.session(), &h.item());
    c->RenderedChunk = &chunk;
    const std::string text = SeededText(1, 20000, "abc <>");
    ASSERT_EQ(StreamText(c, text, 100), 0);
    if (all) {
      EXPECT_EQ(h.Output(), "");
    } else {
      // StreamText adds 100 characters at a time, so at a block size of 8192 a block is flushed by
      // about 6147 + 100 = 6247 characters. The block kept for the caller must be there and stay
      // under 6300.
      EXPECT_FALSE(h.Output().empty());
      EXPECT_LT(h.Output().size(), 6300u);
      EXPECT_EQ(text.compare(text.size() - h.Output().size(), std::string::npos, h.Output()), 0);
    }
  }
}

TEST(FlushDestinations, TheCallersFileGetsLineFeedsAndAFullDiskIsReported) {
  RenderHarness h;
  testsupport::TempDataDir dir("output-file");
  const std::string path = dir.path() + "/out.htm";
  render_info* c = h.Prepare({"HTML", ""});
  c->OutputFile = std::fopen(path.c_str(), "wb");
  WriteOutputString(c, kMainOutput, "a\r\nb\r\n\r\nc\n");
  EXPECT_EQ(RunFlushSteps(c, 1, 1), 0);
  std::fclose(c->OutputFile);
  EXPECT_EQ(ReadFile(path), "a\nb\n\nc\n");
  EXPECT_EQ(h.Output(), "");

  // On Linux /dev/full opens normally but fails writes for lack of space, so the error appears
  // while flushing and has to come back as the status.
  c->OutputFile = std::fopen("/dev/full", "wb");
  ASSERT_NE(c->OutputFile, nullptr);
  WriteOutputString(c, kMainOutput, std::string(10000, 'x').c_str());
  EXPECT_EQ(RunFlushSteps(c, 1, 1), plat::ERR_IO);
  std::fclose(c->OutputFile);
  c->OutputFile = nullptr;
}

// The file gets plain text in runs that are scanned a word at a time: a line
// end, wherever it falls in a word, still turns into the file's own, and the
// edge bytes of plain text (blank, tilde, DEL) pass as they are.
TEST(FlushDestinations, EveryLineEndReachesTheFileWhereverItFallsInAWord) {
  RenderHarness h;
  testsupport::TempDataDir dir("block-file");
  const std::string path = dir.path() + "/out.htm";
  render_info* c = h.Prepare({"HTML", ""});
  // 24 bytes, the length of three eight-byte words. Putting the line end at each position from 0
  // to 24 covers every offset in a word, a pair split over two words, and both ends of the text.
  const std::string plain = "ab ~\x7f" + std::string(19, 'x');
  struct Case {
    const char* end;
    bool convert_pairs, crlf_lines;
    const char* written;
  };
  // In order: a pair becomes a line feed; a lone line feed becomes a pair; with both conversions
  // on, a pair stays one pair and does not grow to CR CR LF; a lone CR passes as it is; with both
  // off, a pair is unchanged.
  const Case cases[] = {
      {"\r\n", true, false, "\n"}, {"\n", false, true, "\r\n"}, {"\r\n", true, true, "\r\n"},
      {"\r", true, false, "\r"},    {"\r\n", false, false, "\r\n"},
  };
  for (const Case& k : cases) {
    for (size_t at = 0; at <= plain.size(); ++at) {
      const std::string text = plain.substr(0, at) + k.end + plain.substr(at);
      std::FILE* file = std::fopen(path.c_str(), "wb");
      ASSERT_NE(file, nullptr);
      EXPECT_EQ(WriteBlockToFile(c, file, text.data(), uint32_t(text.size()), k.convert_pairs, k.crlf_lines), 0);
      std::fclose(file);
      EXPECT_EQ(ReadFile(path), plain.substr(0, at) + k.written + plain.substr(at)) << "at " << at;
    }
  }
}

TEST(FlushDestinations, MimeRunsOpenAPartFileExclusively) {
  ScopedTempDir temp;
  RenderHarness h;
  render_info* c = h.Prepare({"HTML", "", true});
  c->OptionFlagsA &= ~genopt::Translation;
  c->MimePartNumber = 3;
  // Every name of the first number is taken: the next number is used, and
  // no file that was there is opened.
  for (int t = 0; t < 10000; ++t) {
    const std::string name = temp.path() + "/MP3_0_" + std::to_string(t) + ".htm";
    std::FILE* f = std::fopen(name.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("theirs", f);
    std::fclose(f);
  }
  WriteOutputString(c, kMainOutput, "one\ntwo\r\nthree");
  // Not the run's last flush (StreamText passes 1, 1 for that), so the part file is still open and
  // its name can be examined.
  ASSERT_EQ(RunFlushSteps(c, 0, 0), 0);
  ASSERT_NE(c->PartFile, nullptr);
  const std::string name = c->PartFileName;
  // A name is a prefix of 6 characters, 1 to 4 digits and a suffix of 4. Checking for more than 10
  // first keeps size() - 10 from wrapping around; MP3_1_482.htm has 13, which leaves the 3 digits
  // from position 6.
  ASSERT_GT(name.size(), 10u);
  EXPECT_EQ(name.substr(0, 6), "MP3_1_") << name;
  EXPECT_EQ(name.substr(name.size() - 4), ".htm") << name;
  const std::string number = name.substr(6, name.size() - 10);
  EXPECT_TRUE(number.size() >= 1 && number.size() <= 4 &&
              number.find_first_not_of("0123456789") == std::string::npos)
      << name;
  EXPECT_EQ(std::string(c->PartFilePath), temp.path() + "/" + c->PartFileName);
  struct stat info {};
  ASSERT_EQ(stat(c->PartFilePath, &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // Closing brings buffered text to the file before ReadFile looks at it; clearing the pointer
  // keeps the context from holding a closed stream.
  std::fclose(c->PartFile);
  c->PartFile = nullptr;
  // Lines end in CR LF in the part file; the wrapper (72 for MIME) ends them.
  const std::string written = ReadFile(c->PartFilePath);
  EXPECT_EQ(written.find("one\r\ntwo\r\nthree"), 0u) << written;
  EXPECT_EQ(ReadFile(temp.path() + "/MP3_0_0.htm"), "theirs");
}

// The part file of a MIME run becomes an attachment of the note only when
// its last block reached it: a partial one is removed, attached under no
// name, and the failure is the answer.
TEST(FlushDestinations, APartFileWhoseLastBlockFailedIsNotAttached) {
  ScopedTempDir temp;
  RenderHarness h;
  h.SetRecords(CdStream{});
  render_info* c = h.Prepare({"HTML", "", true});
  WriteOutputString(c, kMainOutput, "the first block");
  ASSERT_EQ(RunFlushSteps(c, 0, 0), 0);
  ASSERT_NE(c->PartFile, nullptr);
  const std::string path = c->PartFilePath;
  // The rest goes nowhere: the device is full.
  std::fclose(c->PartFile);
  // Only the stream is exchanged: PartFilePath still names the real file made by the first flush,
  // which the failure has to remove.
  c->PartFile = std::fopen("/dev/full", "wb");
  ASSERT_NE(c->PartFile, nullptr);
  WriteOutputString(c, kMainOutput, "the last block");
  char name[32];
  // The buffer starts as x's, so the eight zero bytes checked below can only come from
  // FinishMimeOutput clearing the name.
  std::memset(name, 'x', sizeof name);
  EXPECT_NE(FinishMimeOutput(&h.session(), c, h.item().Handle, nullptr, name), 0);
  EXPECT_EQ(c->PartFile, nullptr);
  EXPECT_EQ(std::string(name, 8), std::string(8, '\0'));
  EXPECT_FALSE(plat::ItemIsPresent(h.item().Handle, "$FILE", 5));
  struct stat info {};
  EXPECT_NE(stat(path.c_str(), &info), 0) << "the part file is left";
}

// Parts of two renderings into one note (two items, or one part number
// within the name's time cycle) may be given one file name: each becomes
// an attachment of its own name, and the name handed back finds its text.
TEST(FlushDestinations, TwoPartFilesOfOneNameBecomeTwoAttachments) {
  ScopedTempDir temp;
  RenderHarness h;
  h.SetRecords(CdStream{});
  std::vector<std::string> names;
  for (const char* text : {"the first part", "the second part"}) {
    render_info* c = h.Prepare({"HTML", "", true});
    WriteOutputString(c, kMainOutput, text);
    ASSERT_EQ(RunFlushSteps(c, 0, 0), 0);
    ASSERT_NE(c->PartFile, nullptr);
    // Both parts are given the same name by hand. PartFilePath is left alone, so each text is
    // still found at its real location while the attachment names collide.
    std::snprintf(c->PartFileName, sizeof c->PartFileName, "%s", "MP1_0_77.htm");
    char name[256] = {};
    ASSERT_EQ(FinishMimeOutput(&h.session(), c, h.item().Handle, nullptr, name), 0);
    names.push_back(name);
  }
  ASSERT_NE(names[0], names[1]);
  struct seen_names {
    std::vector<std::string> all;
  } seen;
  ASSERT_EQ(plat::AttachmentList(
                h.item().Handle,
                [](void* ctx, const plat::AttachmentInfo& info) -> plat::STATUS {
                  static_cast<seen_names*>(ctx)->all.push_back(info.name);
                  return 0;
                },
                &seen),
            0);
  // Both lists are sorted, so the test doesn't depend on the order in which AttachmentList reports
  // the attachments.
  std::sort(seen.all.begin(), seen.all.end());
  std::vector<std::string> expected = names;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(seen.all, expected);
  plat::AttachmentInfo second{};
  ASSERT_EQ(plat::AttachmentFind(h.item().Handle, names[1].c_str(), &second), 0);
  std::string content;
  ASSERT_EQ(plat::AttachmentExtract(
                h.item().Handle, second.item,
                [](void* ctx, const void* data, uint32_t length) -> plat::STATUS {
                  static_cast<std::string*>(ctx)->append(static_cast<const char*>(data), length);
                  return 0;
                },
                &content),
            0);
  EXPECT_NE(content.find("the second part"), std::string::npos) << content;
}

TEST(FlushDestinations, ExclusiveCreationNeverFollowsALink) {
  testsupport::TempDataDir dir("exclusive");
  const std::string target = dir.path() + "/target", link = dir.path() + "/link";
  std::FILE* f = std::fopen(target.c_str(), "wb");
  std::fputs("kept", f);
  std::fclose(f);
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  std::FILE* opened = nullptr;
  // The link's target exists, so a plain fopen for writing would follow the link and empty the
  // target. Exclusive creation has to refuse the link just as it refuses the file itself.
  EXPECT_EQ(plat::CreateFileExclusive(link.c_str(), &opened), plat::ERR_EXISTS);
  EXPECT_EQ(plat::CreateFileExclusive(target.c_str(), &opened), plat::ERR_EXISTS);
  EXPECT_EQ(opened, nullptr);
  EXPECT_EQ(ReadFile(target), "kept");
  EXPECT_EQ(plat::CreateFileExclusive((dir.path() + "/new").c_str(), &opened), plat::NOERROR);
  ASSERT_NE(opened, nullptr);
  std::fclose(opened);
}

TEST(FlushDestinations, EPubOutputFillsAnEntryOfARealPackage) {
  RenderHarness h;
  testsupport::TempDataDir dir("epub-output");
  const std::string path = dir.path() + "/book.epub";
  render_info* c = h.Prepare({"XHTML", ""});
  zipstorage zip(&h.session());
  ASSERT_EQ(zip.OpenZipForWriting(0, path.c_str()), 0);
  char entry[] = "OEBPS/chapter1.xhtml";
  c->EPubZip = &zip;
  c->EPubEntryName = entry;
  c->EPubFirstBlock = 1;
  const std::string text = SeededText(2, 60000, "abcdef <p></p>\r\n");
  // 60,000 bytes in pieces of 400 take several flushes, and the blocks must follow one another in
  // the single entry.
  ASSERT_EQ(StreamText(c, text, 400), 0);
  EXPECT_EQ(h.Output(), "");
  ASSERT_EQ(zip.AddDataToZip(entry, "", 0, 0, 1, 0), 0);
  ASSERT_EQ(zip.CloseZipWriter(), 0);
  // An independent reader checks the package: unzip -t verifies the stored checksums, and unzip -p
  // extracts the entry's bytes unchanged, so the CR and LF characters are compared too.
  EXPECT_EQ(std::system(("unzip -tq \"" + path + "\" > /dev/null").c_str()), 0);
  const std::string out = dir.path() + "/entry";
  ASSERT_EQ(std::system(("unzip -p \"" + path + "\" " + entry + " > \"" + out + "\"").c_str()), 0);
  EXPECT_EQ(ReadFile(out), text);
}

TEST(FlushDestinations, RecordOutputBecomesPassthroughRecords) {
  RenderHarness h;
  render_info* c = h.Prepare({"HTML", ""});
  auto action = std::make_unique<rtaction_info>();
  // The zeroing has to come before InitRecordWriter, or it would wipe the writer that call sets
  // up.
  std::memset(static_cast<void*>(action.get()), 0, sizeof(rtaction_info));
  ASSERT_EQ(InitRecordWriter(&action->writer, &h.session(), &h.item()), 0);
  action->paragraph_record[0] = 129;
  action->paragraph_record[1] = 2;
  c->RecordOutput = 1;
  c->ActionContext = action.get();
  // The definition made for the output takes the next ID, 5 + 1 = 6, so it doesn't clash with one
  // already in use.
  c->HighestParagraphDefId = 5;
  WriteOutputString(c, kMainOutput, "<b>bold</b>");
  ASSERT_EQ(FlushOutputBuffer(c, 0), 0);
  EXPECT_EQ(h.Output(), "");
  std::vector<uint16_t> types;
  std::string text;
  uint16_t reference = 0, definition = 0;
  for (cdrecord_info* r = h.item().Backend->OutputRecords->first_record; r; r = r->next) {
    types.push_back(r->record_type);
    if (r->record_type == kSigText) text.assign(reinterpret_cast<char*>(r->data) + 8, r->record_length - 8);
    // Where the ID stands depends on the record's header: a reference has one byte each for type
    // and length, so its ID is at offset 2; a definition has a word for each, so its ID is at
    // offset 4.
    if (r->record_type == kSigPabReference) reference = ReadWord(r->data + 2);
    if (r->record_type == kSigPabDefinition) definition = ReadWord(r->data + 4);
  }
  // The order matters: the paragraph, its definition and the reference to it come first, then the
  // text between the records 0xFFCC and 0xFFCD.
  EXPECT_EQ(types, (std::vector<uint16_t>{129, 0xFF82, 131, 0xFFCC, 0xFF85, 0xFFCD}));
  EXPECT_EQ(definition, 6);
  EXPECT_EQ(reference, 6);
  EXPECT_EQ(text, "<b>bold</b>");
}

TEST(LineWrapper, QuotedPrintableLinesStayWithin76) {
  wrap_settings w{76, true, true, false, false, false, false};
  // Text as the encoder leaves it: whole escapes, hard line breaks as CR LF.
  const char* tokens[] = {"abc", " ", "=3D", "=C3=A9", "<p>", "</b>", ";", "\r\n", "x", "=20"};
  std::string text;
  std::mt19937 random(9);
  while (text.size() < 20000) text += tokens[random() % 10];
  const std::string wrapped = Wrap(w, text);
  // Lines takes the CR LF off, so the limit of 76 covers the characters before it, including the
  // equals sign of a soft line break.
  for (const std::string& line : Lines(wrapped, "\r\n")) EXPECT_LE(line.size(), 76u) << line;
  std::string decoded;
  ASSERT_TRUE(ReadBack("qp", wrapped, &decoded)) << decoded;
  std::string plain;
  // The wrapped text can't be compared with its source directly, as soft breaks are added to it.
  // Both are decoded instead: a split escape or a lost blank would make the results differ.
  ASSERT_TRUE(ReadBack("qp-unwrapped", text, &plain)) << plain;
  EXPECT_EQ(decoded, plain);
}

TEST(LineWrapper, AQuotedPrintableLineEndingInABlankEndsInEquals20Equals) {
  wrap_settings w{20, true, true, false, false, false, false};
  // The x's offer no place to break, so the line ends before the tag start. The blank would then
  // be the last character, which quoted-printable forbids, so it becomes =20 and the soft break
  // follows: 6 characters, CR LF and the tag start make the 9 compared.
  const std::string wrapped = Wrap(w, "ab <" + std::string(40, 'x'));
  EXPECT_EQ(wrapped.substr(0, 9), "ab=20=\r\n<") << wrapped;
}

TEST(LineWrapper, HTMLWithoutBlanksBreaksAtTagsNeverInsideBr) {
  wrap_settings w{72, false, false, false, false, false, false};
  std::string html;
  for (int i = 0; i < 400; ++i)
    html += (i % 3 == 0) ? "<br><br/>" : (i % 3 == 1 ? "<b>word</b>" : "<p>text</p>");
  const std::string wrapped = Wrap(w, html);
  std::string joined;
  size_t at = 0;
  for (const std::string& line : Lines(wrapped, "\r\n")) {
    EXPECT_LE(line.size(), 72u + 100u);
    // Here at is the place in the source where this line began. The first line has no break before
    // it, and from 2 on the character at - 2 exists.
    if (at >= 2 && at < html.size()) {
      EXPECT_TRUE(html[at - 1] == '>' || html[at] == '<') << at;
      // A match from at - 1 would mean a break right after the opening bracket, and one from at -
      // 2 a break after the b; either would cut a br tag.
      EXPECT_NE(html.compare(at - 1, 3, "<br"), 0);
      EXPECT_NE(html.compare(at - 2, 3, "<br"), 0);
    }
    joined += line;
    at += line.size();
  }
  // The source has no line ends, so the lines joined without theirs must give it back byte for
  // byte.
  EXPECT_EQ(joined, html);
}

// A line end between a tag and the text beside it, or inside an entity's
// word, is white space a reader sees: lines end only where the words stay
// as they were.
TEST(LineWrapper, LinesNeverEndInsideTheWordsAReaderSees) {
  const char* tokens[] = {"caf&eacute;s<br>", "<b>wo</b>rd<br>", "<span style=\"a:b;c:d\">x</span><br>",
                          "<font color=\"#000000\" size=\"4\">&#x2302;</font>To<br>", "<p>z&nbsp;w</p>",
                          "Fran&ccedil;ais<br>", "a b<br>", "<td width=\'50%\' align=\'center\'>x</td>"};
  for (const bool mime : {true, false})
    for (const uint32_t length : {72u, 100u, 512u}) {
      SCOPED_TRACE(std::to_string(length) + (mime ? " MIME" : ""));
      wrap_settings w{length, false, mime, false, false, false, false};
      std::string html;
      std::mt19937 random(length);
      while (html.size() < 20000) html += tokens[random() % 8];
      const std::string wrapped = Wrap(w, html);
      const std::vector<std::string> words = testsupport::VisibleWords(html);
      const std::vector<std::string> read = testsupport::VisibleWords(wrapped);
      const size_t missing = testsupport::FirstWordMissingInOrder(words, read);
      EXPECT_EQ(missing, std::string::npos) << testsupport::WordsAround(words, missing);
      // A word split by a line end would count as two, so the number of words has to match as well
      // as their order.
      EXPECT_EQ(read.size(), words.size());
    }
}

TEST(LineWrapper, ALineFeedEarlyInALongLineDoesNotEndIt) {
  wrap_settings w{100, false, false, true, false, false, false};
  // The line feed is the third character, far short of the limit of 100. The break needed for the
  // 200 x's must come later and leave ab and cd joined by that line feed alone.
  const std::string text = "ab\ncd " + std::string(200, 'x');
  const std::string wrapped = Wrap(w, text);
  EXPECT_NE(wrapped.find("ab\ncd"), std::string::npos) << wrapped;
}

}  // namespace

// "AddNewlines=Yes" ends the wrapped lines with line feeds: a NUL byte would
// end the text handed back to the caller at its first line, and has no
// place in an HTML file or a package entry.
TEST(LineWrapper, NewlineLinesEndInLineFeeds) {
  wrap_settings w{30, false, false, false, false, false, true};
  std::string text;
  for (int i = 0; i < 40; ++i) text += "<div>word" + std::to_string(i) + " and more words</div>\r\n";
  const std::string wrapped = Wrap(w, text);
  EXPECT_EQ(wrapped.find('\0'), std::string::npos);
  // Only line feeds are taken out. The CRs of the source stay in both strings, so one added or
  // dropped by the wrapper would show.
  auto without_line_feeds = [](std::string s) {
    s.erase(std::remove(s.begin(), s.end(), '\n'), s.end());
    return s;
  };
  EXPECT_EQ(without_line_feeds(wrapped), without_line_feeds(text));
  EXPECT_GT(Lines(wrapped, "\n").size(), 40u);

  RenderHarness h;
  h.SetRecords(CdStream::TextParagraphs({"one two three four five six seven eight nine ten eleven",
                                         "the last paragraph of the body"}));
  const std::string out = h.Render({"HTML", "Generation=Fragment AddNewlines=Yes"}).output;
  EXPECT_NE(out.find("the last paragraph of the body"), std::string::npos) << out;
}

// "MaxLineLength=" keeps its number in 16 bits: 65,537 reads as a line of
// one byte. Every line still takes at least one byte, so the wrapper ends.
TEST(LineWrapper, ALineLengthOfOneStillEndsEveryBlock) {
  RenderHarness h;
  render_info* c = h.Prepare({"HTML", "MaxLineLength=65537"});
  ASSERT_EQ(c->MaxLineLength, 1);
  const std::string text = "<p>two words</p><br>" + std::string(300, 'z');
  ResetOutputBuffer(c, kMainOutput, 0);
  WriteOutputString(c, kMainOutput, text.c_str());
  EXPECT_EQ(FlushOutputBuffer(c, 0), 0);
  // The wrapped block is read straight from MainBuffer, where this flush leaves it. The source has
  // no CR or LF, so removing them all must give it back.
  std::string joined(c->MainBuffer, MainTextLength(c));
  joined.erase(std::remove_if(joined.begin(), joined.end(), [](char ch) { return ch == '\r' || ch == '\n'; }),
               joined.end());
  EXPECT_EQ(joined, text);
}
